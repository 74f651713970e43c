#pragma once
// Text helpers the panel's windows share.
#include <QString>

#include <cstring>
#include <string>

namespace operface {

// A fixed-size field of a device record as text: up to its first NUL.
inline std::string field(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

// The characters of a UTF-8 text, as the layout counts them.
inline int chars(const std::string& s) { return static_cast<int>(QString::fromStdString(s).size()); }

}  // namespace operface
