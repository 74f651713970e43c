#pragma once
// The forms' small helpers: files tested and deleted by path, the folder
// tree's "open" image, the whole text of the focused box selected, and the
// busy pointer of a form.
#include <cstdint>
#include <string>
#include <string_view>

class QTreeWidget;
class QWidget;

namespace dispatcher {

// FileExists: a file (not a folder) of that path.
bool fileExists(const std::string& path);
// KillFileIfExists: deletes the file when the path is set and it exists.
void killFileIfExists(const std::string& path);
// A file's length and last write time (nanoseconds since the epoch), by
// which a watcher tells a changed file from one it has seen.
struct DocumentStamp {
  bool exists = false;
  uint64_t length = 0;
  int64_t time = 0;
};
DocumentStamp documentStamp(const std::string& path);

// The image key of a tree item ("closed", "group", "open", ...) is kept
// under this role of its column 0.
inline constexpr int kImageKeyRole = 0x0100 + 1;  // Qt::UserRole + 1
void setImageKey(QTreeWidget* tree, int index, std::string_view key);
// MarkOpenFolderNode: every node whose image is "open" gets "closed"
// (other images stay), then node `index` (counted over the whole tree in
// display order, from 0) gets "open".
void markOpenFolderNode(QTreeWidget* tree, int index);

// SelectActiveText: the whole text of the focused box of `window` selected.
void selectActiveText(QWidget* window);
// ToggleBusyCursor: a form showing the hourglass gets the normal pointer
// and is enabled; one showing the normal pointer gets the hourglass and is
// disabled; any other pointer stays.
void toggleBusyCursor(QWidget* form);

}  // namespace dispatcher
