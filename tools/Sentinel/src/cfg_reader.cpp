/*
 * Turns the lines of a loaded CFG file into section entries and reports what is wrong with them.
 * Entries finds a section and splits its lines; ReadTexts builds on it to fill text fields from a
 * table of keys. The At functions add the file, section, entry and line to a message, which then
 * goes through CSentinelConfig::Message to the sink or, without one, to a message box.
 */
#include "cfg_reader.h"

#include <plat/ui/message_box.h>

namespace sentinel {

CSentinelConfig::CSentinelConfig() = default;
CSentinelConfig::~CSentinelConfig() = default;

void CSentinelConfig::Message(const std::string& text) const {
  if (sink_) sink_(text);
  else plat::ui::messageBox(nullptr, text, kMessageCaption, plat::ui::mb::Ok);
}

bool CSentinelConfig::Reader::Entries(std::string_view section, std::vector<CfgEntry>& out) const {
  out.clear();
  int line = 0;
  const long first = FindSection(lines_, section, line);
  if (first < 0) return false;
  for (size_t i = static_cast<size_t>(first); i < lines_.size() && !IsSectionLine(lines_[i]); ++i, ++line) {
    CfgEntry e;
    e.line = line;
    // Blank and comment lines have an empty key and are dropped here.
    if (SplitKeyValue(lines_[i], e.key, e.value)) out.push_back(std::move(e));
  }
  return true;
}

std::string CSentinelConfig::Reader::AtSection(std::string_view text, std::string_view section) const {
  return std::string(text) + "\nFile = " + file_ + ", Section = " + std::string(section);
}

std::string CSentinelConfig::Reader::AtLine(std::string_view text, std::string_view section, int line) const {
  return AtSection(text, section) + ", Line = " + std::to_string(line);
}

std::string CSentinelConfig::Reader::AtEntry(std::string_view text, std::string_view section,
                                             std::string_view entry) const {
  return AtSection(text, section) + ", Entry = " + std::string(entry);
}

std::string CSentinelConfig::Reader::AtEntryLine(std::string_view text, std::string_view section,
                                                 std::string_view entry, int line) const {
  return AtEntry(text, section, entry) + ", Line = " + std::to_string(line);
}

bool CSentinelConfig::Reader::ReadVersion(const CfgEntry& e, CfgVersion& version) const {
  // A value without a point is accepted with minor 0: "3" reads as 3.0. On failure the version
  // keeps its former value.
  if (ParseVersion(e.value, version.major, version.minor)) return true;
  Error(AtEntryLine("Config File Illegal Version No", kGeneralSection, e.key, e.line));
  return false;
}

void CSentinelConfig::Reader::Require(bool missing, const char* text, const char* key, bool& failed) const {
  if (!missing) return;
  Error(AtEntry(text, kGeneralSection, key));
  // Set but never cleared, so several checks can share one flag and each missing entry gets its
  // own message.
  failed = true;
}

void CSentinelConfig::Reader::ReadTexts(const TextSection& s) const {
  // Cleared first, so that a second read leaves no text from the one before.
  for (const TextKey& k : s.keys) k.field->clear();
  std::vector<CfgEntry> entries;
  if (!Entries(s.name, entries)) {
    // One warning stands for the whole section; the keys are not reported one by one.
    Warn(AtSection(s.sectionMissing, s.name));
    return;
  }
  std::vector<bool> present(s.keys.size());
  for (const CfgEntry& e : entries)
    for (size_t i = 0; i < s.keys.size(); ++i)
      if (e.key == s.keys[i].key) {
        *s.keys[i].field = e.value;
        // A repeated key overwrites the earlier text, so the last one wins; keys outside the table
        // are ignored.
        present[i] = true;
      }
  for (size_t i = 0; i < s.keys.size(); ++i) {
    const TextKey& k = s.keys[i];
    // With presenceOnly, a key that occurs with an empty value raises no warning; otherwise it
    // counts as missing.
    const bool missing = s.presenceOnly ? !present[i] : k.field->empty();
    if (k.missing && missing) Warn(AtEntry(k.missing, s.name, k.key));
  }
}

}  // namespace sentinel
