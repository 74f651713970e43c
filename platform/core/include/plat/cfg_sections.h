#pragma once
// The sections of the suite's settings files: the strict files of the
// device stack and the libraries and the setting tools' CFG files all find
// their sections by one rule.  A line that begins with "[" is a section
// header and ends the section before it, well-formed or not; it opens the
// section whose bracketed name ("[General]") begins the line: names compare
// byte for byte, case included, and anything after the "]" is ignored.
// A file is read in one of two ways:
//   - one section looked up: the first header of its name opens it
//     (`cfgSectionBody` over a file's text, `cfgSectionLine` over its
//     lines);
//   - every line in turn, each falling in the section of the last header
//     (`cfgSectionAfter`); what a header that names none of the file's
//     sections does is the file's own rule.
#include <plat/export.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat::profile {

inline bool isCfgHeader(std::string_view line) { return line.starts_with('['); }

// True when the header line opens the section of `bracketed` ("[General]").
inline bool opensCfgSection(std::string_view line, std::string_view bracketed) { return line.starts_with(bracketed); }

// The body of the first section `section` (its name without brackets): from
// the line after its header to the next header line or the end of the text;
// empty when the header ends the text, nothing when there is no such header.
// Lines end with LF (`lineFeedEnds`) or with CR LF only.
PLAT_EXPORT std::optional<std::string_view> cfgSectionBody(std::string_view text, std::string_view section,
                                                           bool lineFeedEnds);

// The header lines of one text, found once for many lookups of sections:
// `body` answers as `cfgSectionBody` over the same text and line ends, the
// text read once rather than once a lookup.  It refers to the text, which
// must outlive it unchanged.
class PLAT_EXPORT CfgSectionIndex {
 public:
  CfgSectionIndex() = default;
  CfgSectionIndex(std::string_view text, bool lineFeedEnds);

  std::optional<std::string_view> body(std::string_view section) const;

 private:
  struct Header {
    size_t at;         // where the header line begins
    size_t bodyStart;  // npos when the header ends the text
    size_t bodyEnd;
  };
  std::string_view text_;
  std::vector<Header> headers_;
};

// The index of the first of `lines` that opens `section` (its name without
// brackets); nothing when none does.  Its body runs up to the next line
// that `isCfgHeader`.
PLAT_EXPORT std::optional<size_t> cfgSectionLine(std::span<const std::string> lines, std::string_view section);

// What a header line that names none of a file's sections does.
enum class UnknownHeader {
  KeepsSection,  // the lines after it still fall in the section before it
  EndsSection,   // the lines after it fall in no section
};

// The section in force after the header line `line`: the index of the
// first of `headers` (bracketed names, in the order the file's rule tries
// them) that the line opens; for a line that opens none, `current` or -1 as
// `unknown` says.
PLAT_EXPORT int cfgSectionAfter(std::string_view line, std::span<const std::string_view> headers, int current,
                                UnknownHeader unknown);

}  // namespace plat::profile
