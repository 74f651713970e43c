#pragma once
// Paths as the fax tools pass them: Windows paths map into the suite root,
// native paths stay as they are, and relative paths are taken from the
// current folder.
#include <string>

namespace sheetkit {

// The native absolute path of a caller's path text, or "" for a null or
// empty text.
std::string nativePath(const char* text);

// The process's current folder ("" when it cannot be had).
std::string currentFolder();

// True when a regular file exists at the native path.
bool fileExists(const std::string& path);

}  // namespace sheetkit
