// The standard font table: only fonts named here are recorded from a PPD.
// The Japanese rows are made from the family list, five forms a family.
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "ppd/ppd_model.h"

namespace ppd {
namespace {

struct FontRow {
  std::string name;
  uint16_t id;
};

const char* const kLatinFonts[] = {
    "Arial", "Arial-Bold", "Arial-BoldOblique", "Arial-Oblique", "Arial-Narrow", "Arial-Narrow-Bold",
    "Arial-Narrow-BoldOblique", "Arial-Narrow-Oblique", "AvantGarde-Book", "AvantGarde-BookOblique",
    "AvantGarde-Demi", "AvantGarde-DemiOblique", "Bookman-Demi", "Bookman-DemiItalic", "Bookman-Light",
    "Bookman-LightItalic", "Courier", "Courier-Bold", "Courier-BoldOblique", "Courier-Oblique", "Garamond-Bold",
    "Garamond-BoldItalic", "Garamond-Light", "Garamond-LightItalic", "Helvetica", "Helvetica-Black",
    "Helvetica-BlackOblique", "Helvetica-Bold", "Helvetica-BoldOblique", "Helvetica-Condensed",
    "Helvetica-Condensed-Bold", "Helvetica-Condensed-BoldObl", "Helvetica-Condensed-Oblique", "Helvetica-Light",
    "Helvetica-LightOblique", "Helvetica-Narrow", "Helvetica-Narrow-Bold", "Helvetica-Narrow-BoldOblique",
    "Helvetica-Narrow-Oblique", "Helvetica-Oblique", "Korinna-Bold", "Korinna-KursivBold",
    "Korinna-KursivRegular", "Korinna-Regular", "LubalinGraph-Book", "LubalinGraph-BookOblique",
    "LubalinGraph-Demi", "LubalinGraph-DemiOblique", "NewCenturySchlbk-Bold", "NewCenturySchlbk-BoldItalic",
    "NewCenturySchlbk-Italic", "NewCenturySchlbk-Roman", "Palatino-Bold", "Palatino-BoldItalic",
    "Palatino-Italic", "Palatino-Roman", "Souvenir-Demi", "Souvenir-DemiItalic", "Souvenir-Light",
    "Souvenir-LightItalic", "Symbol", "Times-Bold", "Times-BoldItalic", "Times-Italic", "Times-Roman",
    "Times-New-Roman", "Times-New-Roman-Bold", "Times-New-Roman-BoldItalic", "Times-New-Roman-Italic",
    "Varitimes#Bold", "Varitimes#BoldItalic", "Varitimes#Italic", "Varitimes#Roman", "ZapfCalligraphic-Bold",
    "ZapfCalligraphic-BoldItalic", "ZapfCalligraphic-Italic", "ZapfCalligraphic-Roman",
    "ZapfChancery-MediumItalic", "ZapfDingbats"};

const char* const kChineseFonts[] = {
    "Hei-Light-BIG5", "Kai-Light-BIG5", "Sung-Light-BIG5", "DFFangSong-W4-HK-BF", "DFGirl-W6-HK-BF",
    "DFGuYin-Md-HK-BF", "DFHei-Bd-HK-BF", "DFHei-Md-HK-BF", "DFHei-UB-HK-BF", "DFHei-XB-HK-BF",
    "DFKaiShu-W5-Estd-BF", "DFKaiShu-W5-HK-BF", "DFKanTingLiu-XB-HK-BF", "DFLiHei-Bd-HK-BF",
    "DFLiHei-Lt-HK-BF", "DFLiHei-Md-HK-BF", "DFLiKaiShu-Md-HK-BF", "DFLiKingHei-XB-HK-BF", "DFLiShu-W5-HK-BF",
    "DFLiSong-Bd-HK-BF", "DFLiSong-Lt-HK-BF", "DFLiSong-Md-HK-BF", "DFLiYeaSong-Bd-HK-BF", "DFLiYuan-Bd-HK-BF",
    "DFLiYuan-XB-HK-BF", "DFMing-Bd-HK-BF", "DFMing-Lt-HK-BF", "DFMing-Md-HK-BF", "DFMing-UB-HK-BF",
    "DFMing-XB-HK-BF", "DFPOP1-W7-HK-BF", "DFSong-W4-Estd-BF", "DFXingShu-Md-HK-BF", "DFYuan-Bd-HK-BF",
    "DFYuan-Lt-HK-BF", "DFYuan-XB-HK-BF", "DFZongYi-XB-HK-BF"};

const char* const kJapaneseFamilies[] = {
    "FutoGoB101-Bold", "FutoMinA101-Bold", "GothicBBB-Medium", "HeiseiKakuGo-W3", "HeiseiKakuGo-W5",
    "HeiseiKakuGo-W7", "HeiseiKakuGo-W9", "HeiseiMaruGo-W4", "HeiseiMin-W3", "HeiseiMin-W9", "Jun101-Light",
    "Jun34-Medium", "Jun501-Bold", "MidashiGo-MB31", "MidashiMin-MA31", "Ryumin-Bold", "Ryumin-heavy",
    "Ryumin-Light", "Ryumin-Medium", "Ryumin-regular", "Ryumin-Ultra", "ShinGo-Bold", "ShinGo-Light",
    "ShinGo-Medium", "ShinGo-regular", "ShinGo-Ultra", "ShinseiKai-CBSK1", "TypeBankG-b", "TypeBankG-hv",
    "TypeBankM-hv", "TypeBankM-m", "TypeBankM-M", "TypeBankM-H", "TypeBankG-B", "TypeBankG-H",
    "HeiseiKakuGothicW5-Medium", "HeiseiMinchoW3-Light", "NIS-M5", "NIS-R1", "NIS-S7", "KobunGothicB",
    "KobunGothicEB", "KobunGothicM", "KobunGyosho", "KobunKaisho", "KobunKyokasho", "KobunMGothicB",
    "KobunMGothicL", "KobunMGothicM", "KobunMinchoB", "KobunMinchoEB", "KobunMinchoL"};

std::vector<FontRow> makeFontRows() {
  std::vector<FontRow> rows;
  uint16_t id = 1;
  for (const char* n : kLatinFonts) rows.push_back({n, id++});
  id = 200;
  for (const char* n : kChineseFonts) {
    rows.push_back({n, id});
    if (std::string_view(n) != "DFKaiShu-W5-Estd-BF") ++id;  // shares 210 with the HK form
  }
  id = 100;
  for (const char* fam : kJapaneseFamilies) {
    const std::string f = fam;
    const bool upper90 = f == "TypeBankG-B" || f == "TypeBankG-H" || f == "TypeBankM-H" || f == "TypeBankM-M";
    const bool both90 = f == "GothicBBB-Medium" || f == "Ryumin-Light";
    const uint16_t v = uint16_t(id + 2000);
    rows.push_back({f + "-83pv-RKSJ-H", id});
    for (const char* ms : {"-90ms", "-90MS"}) {
      const bool isUpper = ms[3] == 'M';
      if (both90 || isUpper == upper90) {
        rows.push_back({f + ms + "-RKSJ-H", id});
        rows.push_back({f + ms + "-RKSJ-V", v});
      }
    }
    for (int twice = f == "Ryumin-Light" ? 2 : 1; twice > 0; --twice) {
      rows.push_back({f + "-Ext-RKSJ-H", id});
      rows.push_back({f + "-Ext-RKSJ-V", v});
    }
    ++id;
  }
  return rows;
}

// Sorted once, then searched by halving.
const std::vector<FontRow>& sortedFonts() {
  static std::once_flag once;
  static std::vector<FontRow> rows;
  std::call_once(once, [] {
    rows = makeFontRows();
    std::stable_sort(rows.begin(), rows.end(), [](const FontRow& a, const FontRow& b) { return a.name < b.name; });
  });
  return rows;
}

}  // namespace

size_t standardFontCount() { return makeFontRows().size(); }

std::optional<uint16_t> standardFontId(std::string_view name) {
  const auto& rows = sortedFonts();
  auto it = std::lower_bound(rows.begin(), rows.end(), name,
                             [](const FontRow& r, std::string_view n) { return r.name < n; });
  if (it == rows.end() || it->name != name) return std::nullopt;
  return it->id;
}

// The display names the driver ships for its East Asian fonts: the family
// name with spaces, vertical forms with a leading "@".
const FontNames& builtinFontNames() {
  static const FontNames names = [](uint16_t id) -> std::optional<std::string> {
    const bool vertical = id >= 2000;
    const uint16_t base = vertical ? uint16_t(id - 2000) : id;
    std::string family;
    if (base >= 100 && base < 100 + std::size(kJapaneseFamilies)) {
      family = kJapaneseFamilies[base - 100];
    } else if (base >= 200 && base <= 235) {
      family = kChineseFonts[base - 200 + (base > 210 ? 1 : 0)];
    } else {
      return std::nullopt;
    }
    std::replace(family.begin(), family.end(), '-', ' ');
    return vertical ? "@" + family : family;
  };
  return names;
}

}  // namespace ppd
