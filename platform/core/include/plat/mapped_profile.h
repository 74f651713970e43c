#pragma once
// GetMappedProfileString: one key of an INI-style file read through a
// read-only mapping of the whole file, with the strict rules the device
// stack's settings files are written to: names compared exactly (case
// included), lines ending in CR LF (a last line without them is not seen),
// no comments.  A section runs from its "[name]" line to the next line that
// begins with "["; a key's line begins with the key followed by "=" or a
// blank, and its value starts after the "=" and any blanks and ends at the
// CR.
//
// findCfgValue: the libraries' own readers of their configuration files
// (Scribe.cfg, Adjunct.cfg) over the file's text, with rules of the same
// family: names compared exactly, the first "[name]" line is the section and
// the next line that begins with "[" ends it; a key's line begins with the
// key followed by "=" or a space (not a tab), the first such line decides;
// the value runs from after the first "=" and the spaces after it to the end
// of the line, untrimmed.
//
// Both find their sections by the rule of plat/cfg_sections.h.
#include <plat/cfg_sections.h>
#include <plat/export.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plat::profile {

// Where the readers of mapped files differ.
struct MappedRules {
  // A value of size - 1 characters fits the buffer; otherwise the value
  // must be shorter.
  bool valueMayFillBuffer = false;
  // The key's line must hold an "=" (the value starts after the first one);
  // an empty or blank value is then not found and leaves the default.
  // Otherwise the "=" may be missing and an empty value reads as found.
  bool equalsRequired = false;
};

// The scanner's configuration reader, shared by the TWAIN source and the
// scanner host: both rules on.
inline constexpr MappedRules kScannerCfgRules{true, true};

// Clears `buffer`, copies `def` into it (at most size - 1 characters), then
// looks the key up.  Returns the value's length with the value in the
// buffer; 0 with the default there when the file cannot be opened, the
// section or key is missing, or the value is too long for the buffer (by
// the rules).
PLAT_EXPORT uint32_t getMappedString(std::string_view section, std::string_view key, std::string_view def,
                                     char* buffer, uint32_t size, const std::string& path, MappedRules rules = {});

// Where the readers differ.
struct CfgRules {
  // LF ends a line (a CR before it is not part of the line) and a last line
  // without a line end counts; otherwise only CR LF ends a line and what
  // follows the last CR LF is not read.
  bool lineFeedEnds = false;
  // A value of nothing but spaces reads as empty; otherwise the key then
  // counts as absent.  Nothing at all after "=" always reads as empty.
  bool blanksAreEmpty = false;
};

// Looks `key` up in `text`.  Returns the value's length with the value in
// `out`; 0 with `out` as it was when the section, the key, its "=" or (by the
// rules) its value is missing, and 0 with `out` empty for an empty value.
PLAT_EXPORT size_t findCfgValue(std::string_view text, std::string_view section, std::string_view key, std::string& out,
                                CfgRules rules = {});

// The sections of `text` as findCfgValue reads it by `rules`, for many
// lookups in one text: findCfgValue over the index with the same rules
// answers as over the text.
PLAT_EXPORT CfgSectionIndex indexCfgSections(std::string_view text, CfgRules rules = {});
PLAT_EXPORT size_t findCfgValue(const CfgSectionIndex& sections, std::string_view section, std::string_view key,
                                std::string& out, CfgRules rules = {});

}  // namespace plat::profile
