#pragma once
// What the section steps of both readers share: the entries of a section
// with their line numbers, the message formats, and the sections that hold
// nothing but texts.
#include <sentinel/sentinel_config.h>

#include <string>
#include <string_view>
#include <vector>

namespace sentinel {

inline constexpr const char* kGeneralSection = "General";

struct CfgEntry {
  std::string key, value;
  int line = 0;
};

// One text of a section: where it goes and the message when it is empty
// (null: none).
struct TextKey {
  const char* key;
  std::string* field;
  const char* missing;
};

struct TextSection {
  const char* name;
  const char* sectionMissing;
  std::vector<TextKey> keys;
  // The messages say whether the key occurs at all, not whether its text is empty.
  bool presenceOnly = false;
};

class CSentinelConfig::Reader {
 public:
  Reader(const CSentinelConfig& config, std::string_view file, std::vector<std::string> lines)
      : config_(config), file_(file), lines_(std::move(lines)) {}

  // The section's entries in file order; false when it is missing.
  bool Entries(std::string_view section, std::vector<CfgEntry>& out) const;

  // Shown always; shown only with ErrorDisp on.
  void Error(const std::string& text) const { config_.Message(text); }
  void Warn(const std::string& text) const {
    if (config_.ErrorDisp) config_.Message(text);
  }

  std::string AtSection(std::string_view text, std::string_view section) const;
  std::string AtLine(std::string_view text, std::string_view section, int line) const;
  std::string AtEntry(std::string_view text, std::string_view section, std::string_view entry) const;
  std::string AtEntryLine(std::string_view text, std::string_view section, std::string_view entry, int line) const;

  // [General]'s FormatVersion or ContentsVersion: false, after the message
  // at its line, when the value is no version.
  bool ReadVersion(const CfgEntry& e, CfgVersion& version) const;
  // A required entry of [General]: when it is missing, its message, and `failed`.
  void Require(bool missing, const char* text, const char* key, bool& failed) const;

  // Empties the texts, reads them, and warns for the missing section or
  // each empty (absent) text in the table's order.
  void ReadTexts(const TextSection& section) const;

 private:
  const CSentinelConfig& config_;
  std::string file_;
  std::vector<std::string> lines_;
};

}  // namespace sentinel
