#include <plat/file.h>
#include <plat/mapped_profile.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace plat::profile {

uint32_t getMappedString(std::string_view section, std::string_view key, std::string_view def, char* buffer,
                         uint32_t size, const std::string& path, MappedRules rules) {
  if (!buffer || size == 0) return 0;
  std::memset(buffer, 0, size);
  std::memcpy(buffer, def.data(), std::min<size_t>(def.size(), size - 1));
  file::File f;
  file::Mapping map;
  if (f.openRead(path) != file::Status::Ok || map.map(f, false) != file::Status::Ok) return 0;
  const std::string_view text(reinterpret_cast<const char*>(map.data()), map.size());
  const std::string header = "[" + std::string(section) + "]";
  bool inSection = false;
  // Only lines that end in CR LF are seen.
  for (size_t at = 0;;) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string_view::npos) return 0;
    const std::string_view line = text.substr(at, end - at);
    at = end + 2;
    if (line.starts_with('[')) {
      if (inSection) return 0;  // the section ended without the key
      inSection = line.starts_with(header);
      continue;
    }
    if (!inSection || !line.starts_with(key) || line.size() == key.size()) continue;
    const char next = line[key.size()];
    if (next != '=' && next != ' ' && next != '\t') continue;
    size_t v = key.size();
    if (rules.equalsRequired) {
      v = line.find('=', key.size());
      if (v == std::string_view::npos) return 0;
      ++v;
    } else {
      while (v < line.size() && (line[v] == ' ' || line[v] == '\t')) ++v;
      if (v < line.size() && line[v] == '=') ++v;
    }
    while (v < line.size() && (line[v] == ' ' || line[v] == '\t')) ++v;
    const std::string_view value = line.substr(v);
    if (rules.equalsRequired && value.empty()) return 0;
    if (rules.valueMayFillBuffer ? value.size() > size - 1 : value.size() >= size - 1) {
      std::memset(buffer, 0, size);
      std::memcpy(buffer, def.data(), std::min<size_t>(def.size(), size - 1));
      return 0;
    }
    std::memset(buffer, 0, size);
    std::memcpy(buffer, value.data(), value.size());
    return static_cast<uint32_t>(value.size());
  }
}

size_t findCfgValue(std::string_view text, std::string_view section, std::string_view key, std::string& out,
                    CfgRules rules) {
  if (key.empty()) return 0;
  if (!rules.lineFeedEnds) {
    const size_t lastEnd = text.rfind("\r\n");
    if (lastEnd == std::string_view::npos) return 0;
    text = text.substr(0, lastEnd + 2);
  }
  bool inSection = false;
  for (size_t at = 0; at < text.size();) {
    std::string_view line;
    if (rules.lineFeedEnds) {
      const size_t end = text.find('\n', at);
      line = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
      if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
      at = end == std::string_view::npos ? text.size() : end + 1;
    } else {
      const size_t end = text.find("\r\n", at);
      line = text.substr(at, end - at);
      at = end + 2;
    }
    if (!inSection) {
      inSection = line.size() >= section.size() + 2 && line[0] == '[' && line.substr(1, section.size()) == section &&
                  line[section.size() + 1] == ']';
      continue;
    }
    if (line.starts_with('[')) return 0;  // the section ended without the key
    if (line.size() <= key.size() || !line.starts_with(key)) continue;
    const char after = line[key.size()];
    if (after != '=' && after != ' ') continue;
    const size_t eq = line.find('=', key.size());
    if (eq == std::string_view::npos) return 0;
    size_t v = eq + 1;
    while (v < line.size() && line[v] == ' ') ++v;
    if (v == line.size() && v != eq + 1 && !rules.blanksAreEmpty) return 0;
    out.assign(line.substr(v));
    return out.size();
  }
  return 0;
}

}  // namespace plat::profile
