#pragma once
// The two lists the device sends as text lines rather than setting values:
// its binary objects, one a line ("KEY=name" and, after a blank, a second
// "KEY=text"), and its journal, one record a line of tab-separated
// "KEY=VALUE" fields.  Each table is refilled whenever its page fetches the
// list.
#include <string>
#include <string_view>
#include <vector>

namespace prefs {

class CMfpSettingCfg;

// "KEY=VALUE": the text before the first "=" (all of it when there is
// none) and the text after it, both trimmed of white space.
struct KeyValue {
  std::string key, value;
};
KeyValue SplitKeyValue(std::string_view text);

class CMfpBinObjectTable {
 public:
  int Parse(const std::vector<std::string>& lines);
  std::vector<std::string> ObjectNames, SecondValues;
};

struct JournalRecord {
  std::vector<std::string> Keys, Values;
};

class CMfpJournalTable {
 public:
  explicit CMfpJournalTable(const CMfpSettingCfg& setting) : setting_(setting) {}
  int Parse(const std::vector<std::string>& lines);
  int GetCount() const { return static_cast<int>(records_.size()); }
  // The record's value of the first field with that key (exact), as the
  // [Journal] section's text for it; empty for no such field or record.
  std::string GetText(int record, std::string_view key) const;
  bool HasField(int record, std::string_view key) const;

 private:
  // The first field's position, -1 for none.
  int FindField(int record, std::string_view key) const;
  const CMfpSettingCfg& setting_;
  std::vector<JournalRecord> records_;
};

}  // namespace prefs
