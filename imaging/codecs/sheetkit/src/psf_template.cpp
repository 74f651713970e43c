#include "psf_template.h"

#include <plat/profile.h>

#include <algorithm>

namespace sheetkit {

namespace {

constexpr uint32_t kTextRoom = 260;

// A yes-or-no style key: -1 (or any value but 0) is yes, a missing key no.
bool flag(int32_t value) { return value != 0 && value != PsfTemplate::kMissing; }

}  // namespace

int32_t PsfTemplate::number(const char* section, const std::string& key) const {
  return plat::profile::getInt(section, key.c_str(), kMissing, path_);
}

std::string PsfTemplate::text(const char* section, const std::string& key) const {
  return plat::profile::getTextWithin(section, key, "", kTextRoom, path_);
}

std::optional<int32_t> PsfTemplate::required(const char* section, const char* word, int index) const {
  int32_t v = number(section, word, index);
  if (v == kMissing) return std::nullopt;
  return v;
}

plat::gfx::Size pageSizeOf(const PsfTemplate& t) {
  std::string size = t.text("FILEINFO", "Size");
  switch (size.empty() ? '0' : size[0]) {
    case '1': return {2048, 2803};  // B4
    case '2': return {1728, 2151};  // Letter
    case '3': return {1728, 2738};  // Legal
    default: return {1728, 2287};   // A4
  }
}

plat::gfx::Font frameFont(const PsfTemplate& t, const char* section, int index) {
  plat::gfx::Font f;
  f.face = t.text(section, "FONTNAME", index);
  // Sizes past any page are held to one that still fits the arithmetic.
  int32_t size = std::clamp(t.number(section, "FONTSIZE", index), -65536, 65536);
  f.height = size + size / 2;
  int32_t bold = t.number(section, "FONTBOLD", index);
  f.weight = bold == -1 ? 900 : bold > 0 ? std::min(bold, 900) : 400;
  f.italic = flag(t.number(section, "FONTITALIC", index));
  f.underline = flag(t.number(section, "FONTUNDER", index));
  f.strikeOut = flag(t.number(section, "FONTST", index));
  return f;
}

}  // namespace sheetkit
