#pragma once
// The line reader of the address-book editor's files (its two CFG files and
// the address file).  Lines are taken whole, whatever their length, so that
// a long line is never cut into lines of its own.
#include <toollib/cfg_text.h>

#include <string>
#include <string_view>
#include <vector>

namespace dialbook {

// The lines of `bytes`, each without its line feed and the carriage return
// before it; a line feed at the very end opens no further line.  The bytes
// are kept as they stand.  `lastLineEnded` tells whether the last line had
// a line feed (true for no line at all).
void SplitTextLines(std::string_view bytes, std::vector<std::string>& lines, bool& lastLineEnded);

// The same on a file.  On a read error `lines` holds the whole lines read
// before it; a file that cannot be opened leaves `lines` empty.  `missing`,
// when given, tells an absent file from one that cannot be opened.
toollib::CfgRead ReadTextLines(const std::string& path, std::vector<std::string>& lines, bool& lastLineEnded,
                               bool* missing = nullptr);

// One line as the editor's text: UTF-8 as it stands, any other line read in
// the Japanese code page; a leading byte-order mark dropped.
std::string DecodeLine(std::string_view raw);

}  // namespace dialbook
