#pragma once
// The binding of the image file library: ten entries by name in one
// process-wide table, null while unbound.  Nothing calls through it unbound.
#include <scribe/records.h>
#include <zelcmn/document.h>

#include <cstdint>
#include <string>

namespace zel::flib5 {

struct Entries {
  uint32_t (*init)(void* owner, const char* config);
  uint32_t (*exit)();
  int8_t (*open)(ScribeOpenParam*);
  uint32_t (*read)(int8_t, ScribeAccessParam*);
  uint32_t (*write)(int8_t, ScribeAccessParam*);
  uint32_t (*close)(int8_t);
  uint32_t (*remove)(int8_t);
  uint32_t (*information)(ScribeInfoRequest*);
  int8_t (*selectOpenName)(ScribeOpenDlgParam*, ScribeOpenParam*);
  int8_t (*selectSaveName)(ScribeSaveDlgParam*, ScribeOpenParam*);
  // The page files of an Original document, bound when the library has
  // them (null otherwise): the file that holds a page, and a new one for it.
  uint32_t (*getPageFile)(const char* document, uint32_t page, char* buffer, uint32_t size);
  uint32_t (*setPageFile)(const char* document, uint32_t page, const char* pageFile);
};

// The bound entries, or null.
const Entries* bound();
int32_t initScribe(HWND owner, const std::string& libraryPath, const std::string& configPath);
void exitScribe();

// The line blocks of one page read or written in steps of `step` lines:
// the flags of the block that starts at `first` (1 first, 2 continuation,
// 4 last; `only` for a page of one block) and its last line.
uint8_t blockFlags(uint32_t first, uint32_t step, uint32_t lines, uint8_t only, uint32_t& last);

// Reads the lines of a page in blocks of `step` through the access record
// (its page image descriptor already set), `firstExtra` added to the first
// block's flags; progress after each block and (0, 0) at the end.  False at
// the first failed read.
bool readLines(int8_t entry, ScribeAccessParam& access, uint32_t lines, uint32_t step, uint8_t firstExtra,
               ZelProgressProc progress);

// Zeroed records with the given file name.
ScribeOpenParam openRecord(uint8_t access, const std::string& path);
ScribeInfoRequest infoRequest(uint8_t request, const std::string& path, uint32_t page);

// A bitmap handle of a page (or thumbnail) block in the DIB layout, with
// the block's image type and resolution and the title when one is given.
int32_t bitmapOf(II_MEMBLK& block, bool thumb, const std::string& title, ZelBmpHandle** out);

// File information (request 1): the number of pages, format and
// compression; 1602 when the call fails (1608 unbound).
int32_t fileInfo(const std::string& path, uint32_t& pages, uint8_t& format, uint8_t& compression);

}  // namespace zel::flib5
