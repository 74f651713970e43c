#pragma once
// ".mvpf" document lists: an entry handed to the viewer window as its
// command text, and the page list dialog that shows the documents of a
// longer list.  The library keeps at most one such dialog.
#include <zelcmn/win32.h>

#include <cstdint>
#include <string>

namespace zel::mvpf {

struct Entry {
  std::string keyword, title, jump, path;
  bool sound = false;  // false: a damaged record, shown but not handed on
};

// Reads entry `record` (from 1) of an open list.
Entry readEntry(void* list, uint32_t record);

// The viewer's command text of an entry: /I"keyword" /T"title" "path",
// each part only when its value is not empty, quoted by the command line's
// rule.
std::string commandText(const Entry& entry);

// Sends the viewer window the entry's command text (12024) and, for a jump
// page other than 1, the page (12027).  No window: nothing is sent.
void handOn(const Entry& entry, HWND viewer);

// Shows the list at `path` in a new page list dialog owned by `viewer` at
// the kept rectangle; it replaces the dialog open before.
int32_t showPageList(const std::string& path, const char* caption, HWND viewer);

// Closes the kept dialog, if any (the library's stop).
void closePageList();

}  // namespace zel::mvpf
