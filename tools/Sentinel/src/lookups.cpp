// The lookups of the configuration tables: a reported status code to its
// status text, comment, level and special colour, a configuration value to
// its text, a configuration key to its tray.  The first matching entry in
// list order wins; a missing entry gives an empty answer, never an error.
// Patterns are compared character by character, a multibyte character
// being one character.
#include <sentinel/cfg_format.h>
#include <sentinel/sentinel_config.h>

#include <toollib/cfg_text.h>

namespace sentinel {

namespace {

std::vector<std::string_view> characters(std::string_view s) {
  std::vector<std::string_view> out;
  for (size_t i = 0; i < s.size();) {
    const size_t n = toollib::MfpCharBytes(s, i);
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

bool isDigit(std::string_view c) { return c.size() == 1 && c[0] >= '0' && c[0] <= '9'; }

template <class List>
auto findByName(const List& list, std::string_view name) -> decltype(&list.front()) {
  for (const auto& s : list)
    if (s.name == name) return &s;
  return nullptr;
}

// The text of the section's first key equal to `key`; empty for none.
std::string textOfKey(const EnumSection* s, std::string_view key) {
  if (!s) return {};
  for (size_t i = 0; i < s->keys.size(); ++i)
    if (s->keys[i] == key) return s->texts[i];
  return {};
}

}  // namespace

bool CSentinelConfig::MatchDispatch(std::string_view pattern, std::string_view code, std::string& detail) {
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '*') {
      detail = code.substr(i);
      return true;
    }
    if (i >= code.size() || pattern[i] != code[i]) return false;
  }
  detail = code;
  return true;
}

bool CSentinelConfig::MatchWildcard(std::string_view pattern, std::string_view code) {
  const auto p = characters(pattern), c = characters(code);
  if (p.size() < c.size()) return false;
  for (size_t i = 0; i < p.size(); ++i)
    if (p[i] != "?" && (i >= c.size() || p[i] != c[i])) return false;
  return true;
}

int CSentinelConfig::LevelStrength(std::string_view level) {
  if (level == "P") return 4;
  if (level == "E") return 3;
  if (level == "W") return 2;
  if (level == "N") return 1;
  return 0;
}

void CSentinelConfig::KeepStronger(std::string& kept, std::string_view level) {
  if (LevelStrength(level) > LevelStrength(kept)) kept = level;
}

std::string CSentinelConfig::ErrorMessage(std::string_view key) const {
  for (const CodeText& m : ErrorMessages)
    if (m.code == key) return m.text;
  return {};
}

std::string CSentinelConfig::StringsText(const std::vector<StringSection>& sections, bool comment,
                                         std::string_view code) const {
  std::string detail;
  const DispatchEntry* entry = nullptr;
  for (const DispatchEntry& d : Dispatch)
    if (MatchDispatch(d.pattern, code, detail)) {
      entry = &d;
      break;
    }
  if (!entry) return {};
  const std::string& name = comment ? entry->commentSection : entry->statusSection;
  const StringSection* s = name.empty() ? nullptr : findByName(sections, name);
  if (!s) return {};
  const auto d = characters(detail);
  for (size_t k = 0; k < s->keys.size(); ++k) {
    const std::string& key = s->keys[k];
    const std::string& text = s->texts[k];
    if (s->format == "sss") {
      if (key == detail) return text;
    } else if (s->format == "nns") {
      const auto kc = characters(key);
      if (kc.size() == 3 && d.size() == 3 && key.starts_with("nn") && isDigit(d[0]) && isDigit(d[1]) && kc[2] == d[2])
        return FormatCfgText(text, {(d[0][0] - '0') * 10 + (d[1][0] - '0')});
    } else if (s->format == "tmm") {
      if (key == "tmm" && d.size() == 3 && isDigit(d[0]) && isDigit(d[1]) && isDigit(d[2])) {
        std::string_view tray, media;
        for (const InTrayEntry& t : Trays)
          if (t.trayCode == detail.substr(0, 1)) {
            tray = t.trayName;
            break;
          }
        for (const CodeText& m : MediaNames)
          if (m.code == detail.substr(1)) {
            media = m.text;
            break;
          }
        return FormatCfgText(text, {tray, media});
      }
    }
  }
  return {};
}

std::string CSentinelConfig::StatusText(std::string_view code) const { return StringsText(StatusStrings, false, code); }

std::string CSentinelConfig::CommentText(std::string_view code) const {
  return StringsText(CommentStrings, true, code);
}

std::string CSentinelConfig::Level(std::string_view code) const {
  if (code == PowerSaveCode) return "P";
  for (const CodeLevel& l : ErrorLevels)
    if (MatchWildcard(l.pattern, code)) return l.level;
  return "N";
}

std::string CSentinelConfig::SpecialColor(std::string_view code) const {
  for (const CodeLevel& l : SpecialColors)
    if (MatchWildcard(l.pattern, code)) return l.level;
  return {};
}

std::string CSentinelConfig::ConfigText(std::string_view code, std::string_view value) const {
  for (const ConfigCodeEntry& c : ConfigItems) {
    if (c.code != code) continue;
    if (c.type == "FixString") return c.name;
    if (c.type == "Integer") {
      std::string text = c.name;
      toollib::MfpReplaceAll(text, "%d", value);
      return text;
    }
    const std::string valueText = textOfKey(findByName(Enumerations, c.enumSection), value);
    return FormatCfgText(c.name, {std::string_view(valueText)});
  }
  return {};
}

const InTrayEntry* CSentinelConfig::TrayOfConfigKey(std::string_view key) const {
  for (const InTrayEntry& t : Trays)
    if (t.code == key) return &t;
  return nullptr;
}

std::string CSentinelConfig::PaperSizeText(const InTrayEntry& tray, std::string_view value) const {
  return textOfKey(findByName(PaperSizes, tray.paperSizeSection), value);
}

}  // namespace sentinel
