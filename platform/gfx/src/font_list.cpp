// The Win32 font records that programs read: the family list of
// EnumFontFamiliesEx over the current fontconfig set, the stock GUI font
// and point fonts.
#include <plat/gfx/fonts.h>
#include <plat/text.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <string>

#include "font_setup.h"

namespace plat::gfx::fonts {
namespace {

// Win32 character sets and a language of fontconfig that stands for each.
struct CharsetLanguage {
  uint8_t charSet;
  const char* language;
};
// The order fixes the order of a family's records, and Family::charsets uses the same indices.
constexpr CharsetLanguage kCharsets[] = {
    {0, "en"},      // ANSI_CHARSET
    {238, "pl"},    // EASTEUROPE_CHARSET
    {204, "ru"},    // RUSSIAN_CHARSET
    {161, "el"},    // GREEK_CHARSET
    {162, "tr"},    // TURKISH_CHARSET
    {186, "lt"},    // BALTIC_CHARSET
    {177, "he"},    // HEBREW_CHARSET
    {178, "ar"},    // ARABIC_CHARSET
    {163, "vi"},    // VIETNAMESE_CHARSET
    {222, "th"},    // THAI_CHARSET
    {128, "ja"},    // SHIFTJIS_CHARSET
    {129, "ko"},    // HANGUL_CHARSET
    {134, "zh-cn"}, // GB2312_CHARSET
    {136, "zh-tw"}, // CHINESEBIG5_CHARSET
};
constexpr uint8_t kSymbolCharset = 2;
constexpr uint8_t kDefaultCharset = 1;
constexpr uint8_t kOutStrokePrecis = 3, kClipStrokePrecis = 2, kDraftQuality = 1;
constexpr uint8_t kFixedPitch = 1, kVariablePitch = 2;
constexpr uint8_t kFamilyRoman = 0x10, kFamilySwiss = 0x20, kFamilyModern = 0x30;

// What the faces of one family have in common.
struct Family {
  bool charsets[std::size(kCharsets)] = {};
  bool monospaced = false;
  bool serif = false;
  int lightestWeight = FC_WEIGHT_BLACK;
};

// Merges one face into its family's entry. Flags are only ever set and the weight only falls, so
// the order of the faces does not matter.
void addFace(FcPattern* face, std::map<std::string, Family>& families) {
  FcChar8* name = nullptr;
  if (FcPatternGetString(face, FC_FAMILY, 0, &name) != FcResultMatch || !name || !*name) return;
  Family& f = families[reinterpret_cast<const char*>(name)];
  FcLangSet* langs = nullptr;
  if (FcPatternGetLangSet(face, FC_LANG, 0, &langs) == FcResultMatch && langs) {
    for (size_t i = 0; i < std::size(kCharsets); ++i) {
      if (FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>(kCharsets[i].language)) != FcLangDifferentLang)
        f.charsets[i] = true;
    }
  }
  int spacing = FC_PROPORTIONAL;
  // Character-cell fonts rank above FC_MONO and count as well; one such face marks the whole
  // family.
  if (FcPatternGetInteger(face, FC_SPACING, 0, &spacing) == FcResultMatch && spacing >= FC_MONO) f.monospaced = true;
  int weight = FC_WEIGHT_REGULAR;
  // Without a readable weight the face counts as regular.
  FcPatternGetInteger(face, FC_WEIGHT, 0, &weight);
  f.lightestWeight = std::min(f.lightestWeight, weight);
  std::string lower = reinterpret_cast<const char*>(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  // Judged by name alone: "DejaVu Serif" passes, "MS Sans Serif" does not.
  if ((lower.find("serif") != std::string::npos && lower.find("sans") == std::string::npos) ||
      lower.find("mincho") != std::string::npos || lower.find("times") != std::string::npos)
    f.serif = true;
}

// Names ordered with ASCII letters folded, then byte by byte.
bool familyBefore(const std::string& a, const std::string& b) {
  auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    int x = fold(static_cast<unsigned char>(a[i])), y = fold(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y;
  }
  // With a common start the shorter name goes first: "Arial" before "Arial Black".
  if (a.size() != b.size()) return a.size() < b.size();
  // Names that differ only in case still need a fixed order: "ARIAL" sorts before "Arial".
  return a < b;
}

LogFontA emptyRecord() {
  LogFontA lf;
  std::memset(&lf, 0, sizeof lf);
  return lf;
}

}  // namespace

void setFaceName(LogFontA& lf, std::string_view face) {
  // Zeroes the whole field first, because the copy below brings no terminator.
  std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
  // Without a NUL, find gives npos and min turns it into the full length. The limit leaves one
  // byte for the terminator.
  std::string_view cut = ::plat::text::cutAtBoundary(face.substr(0, std::min(face.find('\0'), face.size())),
                                             sizeof lf.lfFaceName - 1);
  std::memcpy(lf.lfFaceName, cut.data(), cut.size());
}

Font fromLogFont(const LogFontA& lf) {
  // The other overload reads little-endian fields at fixed byte offsets, such as the character set
  // at 23, so LogFontA's layout must match them.
  return fromLogFont(reinterpret_cast<const uint8_t*>(&lf), lf.lfFaceName, sizeof lf.lfFaceName);
}

std::vector<LogFontA> enumerateFamilies() {
  unsigned generation = 0;
  // Holds a reference that must be released below; with no configuration the list comes out empty.
  FcConfig* config = detail::currentFontConfig(generation);
  std::map<std::string, Family> families;
  if (config) {
    for (FcSetName set : {FcSetSystem, FcSetApplication}) {
      FcFontSet* faces = FcConfigGetFonts(config, set);
      for (int i = 0; faces && i < faces->nfont; ++i) addFace(faces->fonts[i], families);
    }
    FcConfigDestroy(config);
  }
  std::vector<std::string> names;
  for (const auto& [name, family] : families) names.push_back(name);
  std::sort(names.begin(), names.end(), familyBefore);

  std::vector<LogFontA> out;
  for (const std::string& name : names) {
    const Family& f = families[name];
    LogFontA lf = emptyRecord();
    lf.lfHeight = 16;
    // Bold only if even the lightest face is bold; a family with regular and bold faces gets 400.
    lf.lfWeight = f.lightestWeight >= FC_WEIGHT_BOLD ? 700 : 400;
    lf.lfOutPrecision = kOutStrokePrecis;
    lf.lfClipPrecision = kClipStrokePrecis;
    lf.lfQuality = kDraftQuality;
    lf.lfPitchAndFamily = f.monospaced ? uint8_t(kFixedPitch | kFamilyModern)
                                       : uint8_t(kVariablePitch | (f.serif ? kFamilyRoman : kFamilySwiss));
    setFaceName(lf, name);
    bool any = false;
    for (size_t i = 0; i < std::size(kCharsets); ++i) {
      // A family that covers "en" and "ru" yields two records, equal but for the character sets 0
      // and 204.
      if (!f.charsets[i]) continue;
      lf.lfCharSet = kCharsets[i].charSet;
      out.push_back(lf);
      any = true;
    }
    // A family with none of the listed languages still appears once, as a symbol font.
    if (!any) {
      lf.lfCharSet = kSymbolCharset;
      out.push_back(lf);
    }
  }
  return out;
}

LogFontA defaultGuiFont() {
  LogFontA lf = emptyRecord();
  lf.lfHeight = -11;
  lf.lfWeight = 400;
  setFaceName(lf, "MS Shell Dlg");
  return lf;
}

LogFontA pointFont(std::string_view face, int tenthsOfPoint) {
  constexpr int kScreenDpi = 96;
  LogFontA lf = emptyRecord();
  // 720 tenths of a point make an inch: 90 gives 90 * 96 / 720 = 12, and 85 gives 11 with the
  // fraction dropped. The product is taken in 64 bits so that it cannot overflow.
  int64_t height = int64_t(tenthsOfPoint) * kScreenDpi / 720;
  // Negative asks for the em height rather than the cell height; the sign of the input is ignored.
  lf.lfHeight = -int32_t(std::clamp<int64_t>(height < 0 ? -height : height, 0, INT32_MAX));
  lf.lfCharSet = kDefaultCharset;
  setFaceName(lf, face);
  return lf;
}

}  // namespace plat::gfx::fonts
