#pragma once
// Path and string routines of the library.  Paths are native: '/' separates
// folders; a name in Windows form is mapped by the platform first.
#include <plat/text.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace scribe {

// A caller's path as the library works with it.
std::string nativePath(std::string_view path);

// A folder and a file name: a folder in Windows form gets a backslash, any
// other a '/'; an empty folder gives the name alone.
std::string joinFolder(std::string_view folder, std::string_view name);

// Index of the last occurrence of `c`, 0 when there is none.
size_t fioFindLastChar(std::string_view s, char c);

// The file-name part (after the last '/') and the folder part (up to and
// including it) of a path; a path without a folder has an empty folder part
// and is its own file-name part.
std::string fioGetFileNamePart(std::string_view path);
std::string fioGetFolderPart(std::string_view path);

// Complements `n` bytes of `src` into `dst` (the two may be one), eight at a time.
void fioInvertBytes(const uint8_t* src, uint8_t* dst, uint64_t n);

// Complements every byte of `lines` lines of `lineBytes` bytes.
uint32_t fioInvertLines(uint8_t* bits, uint64_t lineBytes, uint64_t lines, bool fromLast);

// Page-file names: the folder and base name of `name`, a dot, the page
// number with at least five digits, the extension with its dot.  With
// `renumber` the base ends at its own last dot, replacing the number a
// page-file name carries.  False for a name without a usable base.
bool fioMakePageFileName(std::string& out, std::string_view name, uint32_t page, bool renumber);
// The number of page files of `name` that exist.
uint32_t fioCountPageFiles(std::string_view name);
// The page number a page-file name carries, 0 when none.
uint32_t fioGetPageNoFromName(std::string_view name);

// The file name without folder and without any extension (cut before its
// first dot), and with its extensions.
std::string titleOf(std::string_view path);

}  // namespace scribe
