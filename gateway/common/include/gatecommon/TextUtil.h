#pragma once
// Small text helpers of the gateway manager's files and mailed replies.
#include <string>
#include <string_view>
#include <vector>

namespace gatedesk {

// The decimal value a text starts with, as the C library reads it: leading
// blanks, an optional sign, then digits (0 when there are none; held within
// the range of int).
int DecimalValue(std::string_view s);
// White space (blank, tab, CR, LF, VT, FF) removed from both ends, or only
// from the start or the end.
std::string_view Trim(std::string_view s);
std::string_view TrimLeft(std::string_view s);
std::string_view TrimRight(std::string_view s);
// ASCII upper case; other bytes stay.
std::string UpperAscii(std::string_view s);
// True when `s` holds a carriage return or a line feed.
bool HasLineBreak(std::string_view s);
// The text split at '\n'; each line loses its last character when that is a
// carriage return; empty lines are dropped.
std::vector<std::string> SplitReplyLines(std::string_view text);
// The non-empty runs of `s` between `sep` characters.
std::vector<std::string> SplitNonEmpty(std::string_view s, char sep);
// `path` with the extension of its file name (from its last '.') replaced by
// `ext` (".gwa"); appended when the file name has no extension.
std::string ReplaceExtension(std::string_view path, std::string_view ext);
// The extension of the file name (".txt"), "" when it has none.
std::string FileExtension(std::string_view path);
// A text file read whole as UTF-8 (8-bit text read through the legacy code
// page); false when it cannot be read.
bool ReadTextFile(const std::string& path, std::string& out);

}  // namespace gatedesk
