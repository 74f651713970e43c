#pragma once
// The library's own reader of the cfg file's list sections, over the whole
// file held in memory (the text ends at its first NUL):
//  - a section header is "[name]" exactly (letter case counts) at the start
//    of the text or right after a line end; the first such one counts;
//  - its body runs from the line after the header to a line end followed
//    by '[' (the next header), or to the end of the text;
//  - every body line with '=' is an entry, key before the first '=' and
//    value after it, nothing trimmed, in file order; the entries of a
//    section take at most 32000 bytes as "key=value" strings with their
//    NULs and the closing one, and later entries are left out;
//  - a key's value in a section is that of the first body line that begins
//    with the key (also a longer key beginning so) and has '=' on it.
// Lines end with LF, or CR LF.
#include <zelcmn/menu_list.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zel::cfg {

// The lines of a text that begin with '[', found in one pass: each section
// is then found among them instead of by reading the whole text again (the
// cfg's eighty or so lists each look up four sections in a 33 KB file).
class SectionIndex {
 public:
  explicit SectionIndex(std::string_view text);
  // The body of a section; nothing when the text has no such section.
  std::optional<std::string_view> body(std::string_view section) const;

 private:
  std::string_view text_;
  std::vector<size_t> bracketLines_;  // where each line beginning with '[' begins
};

// The body of a section; nothing when the text has no such section.
std::optional<std::string_view> sectionBody(std::string_view text, std::string_view section);
// The "key=value" entries of a section; nothing when it is not there.
std::optional<std::vector<std::string_view>> sectionEntries(std::string_view text, std::string_view section);
std::optional<std::vector<std::string_view>> sectionEntries(const SectionIndex& sections, std::string_view section);
// The value of a key; nothing when the section or the key is not there.
std::optional<std::string_view> findValue(std::string_view text, std::string_view section, std::string_view key);

// A menu list of a section (in read-only mode its "_ReadOnly" form when
// there is one), with tooltips and descriptions from the plain section's
// "_Tooltip" and "_Description" sections.  22 when neither section is
// there, 5 when it gives no entry.
int32_t listFromText(ZelMenuLst** out, std::string_view text, std::string_view section, bool readOnly);
int32_t listFromText(ZelMenuLst** out, const SectionIndex& sections, std::string_view section, bool readOnly);

}  // namespace zel::cfg
