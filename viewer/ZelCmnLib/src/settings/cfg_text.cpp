// The own reader of the cfg file's list sections.
#include "settings/cfg_text.h"

#include <plat/text.h>
#include <zelcmn/errors.h>

#include "settings/menu_list.h"

namespace zel::cfg {
namespace {

// The body's lines without their line ends.
template <class Each>
void eachLine(std::string_view body, Each each) {
  size_t start = 0;
  while (start < body.size()) {
    size_t nl = body.find('\n', start);
    std::string_view line = body.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!each(line) || nl == std::string_view::npos) return;
    start = nl + 1;
  }
}

}  // namespace

SectionIndex::SectionIndex(std::string_view text) : text_(text.substr(0, text.find('\0'))) {
  for (size_t at = 0; at < text_.size();) {
    if (text_[at] == '[') bracketLines_.push_back(at);
    const size_t nl = text_.find('\n', at);
    if (nl == std::string_view::npos) break;
    at = nl + 1;
  }
}

// As plat::profile::cfgSectionBody with LF line ends: the first line that
// begins with "[section]" is the header, and the body ends where the next
// line beginning with '[' begins.
std::optional<std::string_view> SectionIndex::body(std::string_view section) const {
  for (size_t i = 0; i < bracketLines_.size(); ++i) {
    const std::string_view line = text_.substr(bracketLines_[i]);
    if (line.size() < section.size() + 2 || line.substr(1, section.size()) != section || line[section.size() + 1] != ']')
      continue;
    const size_t nl = text_.find('\n', bracketLines_[i]);
    if (nl == std::string_view::npos) return std::string_view();  // the header ends the text
    const size_t start = nl + 1;
    const size_t end = i + 1 < bracketLines_.size() ? bracketLines_[i + 1] : text_.size();
    return text_.substr(start, end - start);
  }
  return std::nullopt;
}

std::optional<std::string_view> sectionBody(std::string_view text, std::string_view section) {
  return SectionIndex(text).body(section);
}

std::optional<std::vector<std::string_view>> sectionEntries(std::string_view text, std::string_view section) {
  return sectionEntries(SectionIndex(text), section);
}

std::optional<std::vector<std::string_view>> sectionEntries(const SectionIndex& sections, std::string_view section) {
  std::optional<std::string_view> body = sections.body(section);
  if (!body) return std::nullopt;
  std::vector<std::string_view> entries;
  size_t used = 1;  // the closing NUL
  eachLine(*body, [&](std::string_view line) {
    if (line.find('=') == std::string_view::npos) return true;
    if (used + line.size() + 1 > menu::kSectionBytes) return false;
    used += line.size() + 1;
    entries.push_back(line);
    return true;
  });
  return entries;
}

namespace {

// The value of the first line of a section's body that starts with the key.
std::optional<std::string_view> valueInBody(std::string_view body, std::string_view key) {
  std::optional<std::string_view> found;
  eachLine(body, [&](std::string_view line) {
    size_t eq = line.find('=');
    if (line.substr(0, key.size()) != key || eq == std::string_view::npos) return true;
    found = line.substr(eq + 1);
    return false;
  });
  return found;
}

}  // namespace

std::optional<std::string_view> findValue(std::string_view text, std::string_view section, std::string_view key) {
  std::optional<std::string_view> body = sectionBody(text, section);
  if (!body) return std::nullopt;
  return valueInBody(*body, key);
}

int32_t listFromText(ZelMenuLst** out, std::string_view text, std::string_view section, bool readOnly) {
  return listFromText(out, SectionIndex(text), section, readOnly);
}

int32_t listFromText(ZelMenuLst** out, const SectionIndex& sections, std::string_view section, bool readOnly) {
  *out = nullptr;
  std::optional<std::vector<std::string_view>> lines;
  if (readOnly) lines = sectionEntries(sections, std::string(section) + "_ReadOnly");
  if (!lines) lines = sectionEntries(sections, section);
  if (!lines) return ZEL_CFG_NOT_FOUND;
  ZelMenuLst* l = nullptr;
  if (int32_t r = ZelCfgCreateMenuLstHandle(&l)) return r;
  // The tooltip and description sections, found once for all the entries.
  const std::optional<std::string_view> tooltips = sections.body(std::string(section) + "_Tooltip");
  const std::optional<std::string_view> descriptions = sections.body(std::string(section) + "_Description");
  auto text999 = [&](const std::optional<std::string_view>& body, const std::string& key) {
    const std::string_view value = body ? valueInBody(*body, key).value_or("") : std::string_view();
    return std::string(plat::text::cutAtBoundary(value, menu::kTextBytes));
  };
  for (std::string_view line : *lines) {
    menu::SectionEntry e;
    bool skip = false;
    if (!menu::takeEntry(line, e, skip)) break;
    if (skip) continue;
    int32_t r = ZelCfgAddMenuItemInfo(l, e.key.c_str(), e.value.c_str(), text999(tooltips, e.key).c_str(),
                                      text999(descriptions, e.key).c_str());
    if (r) {
      ZelCfgDeleteMenuLstHandle(l);
      return r;
    }
  }
  int32_t count = 0;
  ZelCfgGetMenuItemCount(l, &count);
  if (count == 0) {
    ZelCfgDeleteMenuLstHandle(l);
    return ZEL_CFG_NO_ENTRIES;
  }
  *out = l;
  return 0;
}

}  // namespace zel::cfg
