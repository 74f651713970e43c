#include <plat/file.h>
#include <plat/mapped_profile.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

namespace plat::profile {

namespace {

// Calls `each` with every line of `text` without its line end (LF, a CR
// before it dropped, or CR LF only), until it returns false.
template <class Each>
void eachCfgLine(std::string_view text, bool lineFeedEnds, Each each) {
  for (size_t at = 0; at < text.size();) {
    const size_t end = lineFeedEnds ? text.find('\n', at) : text.find("\r\n", at);
    std::string_view line = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    if (lineFeedEnds && end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    at = end == std::string_view::npos ? text.size() : end + (lineFeedEnds ? 1 : 2);
    if (!each(line)) return;
  }
}

// What follows every whole line of the text ends in CR LF: not read.
std::string_view wholeCrLfLines(std::string_view text) {
  const size_t lastEnd = text.rfind("\r\n");
  return lastEnd == std::string_view::npos ? std::string_view() : text.substr(0, lastEnd + 2);
}

}  // namespace

uint32_t getMappedString(std::string_view section, std::string_view key, std::string_view def, char* buffer,
                         uint32_t size, const std::string& path, MappedRules rules) {
  if (!buffer || size == 0) return 0;
  std::memset(buffer, 0, size);
  std::memcpy(buffer, def.data(), std::min<size_t>(def.size(), size - 1));
  file::File f;
  file::Mapping map;
  if (f.openRead(path) != file::Status::Ok || map.map(f, false) != file::Status::Ok) return 0;
  // Only lines that end in CR LF are seen.
  const std::optional<std::string_view> body = cfgSectionBody(
      wholeCrLfLines(std::string_view(reinterpret_cast<const char*>(map.data()), map.size())), section, false);
  if (!body) return 0;
  uint32_t found = 0;
  eachCfgLine(*body, false, [&](std::string_view line) {
    if (!line.starts_with(key) || line.size() == key.size()) return true;
    const char next = line[key.size()];
    if (next != '=' && next != ' ' && next != '\t') return true;
    size_t v = key.size();
    if (rules.equalsRequired) {
      v = line.find('=', key.size());
      if (v == std::string_view::npos) return false;
      ++v;
    } else {
      while (v < line.size() && (line[v] == ' ' || line[v] == '\t')) ++v;
      if (v < line.size() && line[v] == '=') ++v;
    }
    while (v < line.size() && (line[v] == ' ' || line[v] == '\t')) ++v;
    const std::string_view value = line.substr(v);
    if (rules.equalsRequired && value.empty()) return false;
    if (rules.valueMayFillBuffer ? value.size() > size - 1 : value.size() >= size - 1) return false;
    std::memset(buffer, 0, size);
    std::memcpy(buffer, value.data(), value.size());
    found = static_cast<uint32_t>(value.size());
    return false;
  });
  return found;
}

namespace {

// The key's value in the body of its section, by findCfgValue's rules.
size_t findInCfgSection(std::optional<std::string_view> body, std::string_view key, std::string& out,
                        CfgRules rules) {
  if (key.empty() || !body) return 0;
  size_t found = 0;
  eachCfgLine(*body, rules.lineFeedEnds, [&](std::string_view line) {
    if (line.size() <= key.size() || !line.starts_with(key)) return true;
    const char after = line[key.size()];
    if (after != '=' && after != ' ') return true;
    const size_t eq = line.find('=', key.size());
    if (eq == std::string_view::npos) return false;
    size_t v = eq + 1;
    while (v < line.size() && line[v] == ' ') ++v;
    if (v == line.size() && v != eq + 1 && !rules.blanksAreEmpty) return false;
    out.assign(line.substr(v));
    found = out.size();
    return false;
  });
  return found;
}

// The text as findCfgValue reads it by the rules.
std::string_view cfgReadText(std::string_view text, CfgRules rules) {
  return rules.lineFeedEnds ? text : wholeCrLfLines(text);
}

}  // namespace

size_t findCfgValue(std::string_view text, std::string_view section, std::string_view key, std::string& out,
                    CfgRules rules) {
  if (key.empty()) return 0;
  return findInCfgSection(cfgSectionBody(cfgReadText(text, rules), section, rules.lineFeedEnds), key, out, rules);
}

CfgSectionIndex indexCfgSections(std::string_view text, CfgRules rules) {
  return CfgSectionIndex(cfgReadText(text, rules), rules.lineFeedEnds);
}

size_t findCfgValue(const CfgSectionIndex& sections, std::string_view section, std::string_view key, std::string& out,
                    CfgRules rules) {
  if (key.empty()) return 0;
  return findInCfgSection(sections.body(section), key, out, rules);
}

}  // namespace plat::profile
