// The binary-object and journal tables (see device_tables.h).
#include <prefs/device_tables.h>
#include <prefs/setting_cfg.h>

namespace prefs {

namespace {

std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n\v\f";
  const size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

}  // namespace

KeyValue SplitKeyValue(std::string_view text) {
  const size_t eq = text.find('=');
  if (eq == std::string_view::npos) return {std::string(Trimmed(text)), {}};
  return {std::string(Trimmed(text.substr(0, eq))), std::string(Trimmed(text.substr(eq + 1)))};
}

int CMfpBinObjectTable::Parse(const std::vector<std::string>& lines) {
  ObjectNames.clear();
  SecondValues.clear();
  for (const std::string& line : lines) {
    const size_t blank = line.find(' ');
    const std::string_view whole(line);
    ObjectNames.push_back(SplitKeyValue(whole.substr(0, blank)).value);
    SecondValues.push_back(blank == std::string::npos ? std::string() : SplitKeyValue(whole.substr(blank + 1)).value);
  }
  return 1;
}

int CMfpJournalTable::Parse(const std::vector<std::string>& lines) {
  records_.clear();
  for (const std::string& line : lines) {
    JournalRecord& record = records_.emplace_back();
    std::string_view rest(line);
    while (true) {
      const size_t tab = rest.find('\t');
      KeyValue field = SplitKeyValue(rest.substr(0, tab));
      record.Keys.push_back(std::move(field.key));
      record.Values.push_back(std::move(field.value));
      if (tab == std::string_view::npos) break;
      rest.remove_prefix(tab + 1);
    }
  }
  return 1;
}

int CMfpJournalTable::FindField(int record, std::string_view key) const {
  if (record < 0 || record >= GetCount()) return -1;
  const std::vector<std::string>& keys = records_[static_cast<size_t>(record)].Keys;
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i] == key) return static_cast<int>(i);
  return -1;
}

std::string CMfpJournalTable::GetText(int record, std::string_view key) const {
  const int field = FindField(record, key);
  if (field < 0) return {};
  return setting_.GetJournalText(key, records_[static_cast<size_t>(record)].Values[static_cast<size_t>(field)]);
}

bool CMfpJournalTable::HasField(int record, std::string_view key) const { return FindField(record, key) >= 0; }

}  // namespace prefs
