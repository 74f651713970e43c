// The Win32 font records: the family list over a fixed font set, the stock
// GUI font and point fonts.
#include <gtest/gtest.h>
#include <plat/gfx.h>

#include <algorithm>
#include <string>
#include <vector>

namespace fonts = plat::gfx::fonts;

namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/";

class FontList : public ::testing::Test {
 protected:
  void TearDown() override { fonts::useSystemFonts(); }
};

std::vector<std::string> namesOf(const std::vector<fonts::LogFontA>& list) {
  std::vector<std::string> names;
  for (const fonts::LogFontA& lf : list) {
    if (names.empty() || names.back() != lf.lfFaceName) names.push_back(lf.lfFaceName);
  }
  return names;
}

}  // namespace

TEST_F(FontList, FamiliesComeInNameOrderWithEachCharacterSetTheyCover) {
  // Given in an order of their own, with a symbol font that covers no language.
  ASSERT_TRUE(fonts::useOnlyFiles({"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
                                   std::string(kDejaVu) + "DejaVuSerif.ttf",
                                   "/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf",
                                   std::string(kDejaVu) + "DejaVuSansMono-Bold.ttf",
                                   std::string(kDejaVu) + "DejaVuSansMono.ttf"}));
  std::vector<fonts::LogFontA> list = fonts::enumerateFamilies();
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(namesOf(list), (std::vector<std::string>{"DejaVu Sans Mono", "DejaVu Serif", "FontAwesome", "IPAGothic"}));

  const fonts::LogFontA& first = list.front();
  EXPECT_STREQ(first.lfFaceName, "DejaVu Sans Mono");
  EXPECT_EQ(first.lfCharSet, 0);  // ANSI comes first
  EXPECT_EQ(first.lfHeight, 16);
  EXPECT_EQ(first.lfWeight, 400);  // the family has a regular face beside its bold one
  EXPECT_EQ(first.lfPitchAndFamily, 0x31);
  EXPECT_EQ(first.lfOutPrecision, 3);

  auto charsetsOf = [&](const std::string& name) {
    std::vector<int> sets;
    for (const fonts::LogFontA& lf : list) {
      if (name == lf.lfFaceName) sets.push_back(lf.lfCharSet);
    }
    return sets;
  };
  EXPECT_EQ(charsetsOf("FontAwesome"), std::vector<int>{2});
  std::vector<int> ipa = charsetsOf("IPAGothic");
  EXPECT_NE(std::find(ipa.begin(), ipa.end(), 128), ipa.end());
  EXPECT_EQ(ipa.front(), 0);
  std::vector<int> serif = charsetsOf("DejaVu Serif");
  EXPECT_NE(std::find(serif.begin(), serif.end(), 204), serif.end());
  for (const fonts::LogFontA& lf : list) {
    if (std::string(lf.lfFaceName) == "DejaVu Serif") {
      EXPECT_EQ(lf.lfPitchAndFamily, 0x12);
    }
  }

  // The same set given in another order lists the same way.
  ASSERT_TRUE(fonts::useOnlyFiles({std::string(kDejaVu) + "DejaVuSansMono.ttf",
                                   "/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf",
                                   std::string(kDejaVu) + "DejaVuSerif.ttf",
                                   "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
                                   std::string(kDejaVu) + "DejaVuSansMono-Bold.ttf"}));
  std::vector<fonts::LogFontA> again = fonts::enumerateFamilies();
  ASSERT_EQ(again.size(), list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_STREQ(again[i].lfFaceName, list[i].lfFaceName);
    EXPECT_EQ(again[i].lfCharSet, list[i].lfCharSet);
  }

  ASSERT_TRUE(fonts::useOnlyFiles({std::string(kDejaVu) + "DejaVuSans-Bold.ttf"}));
  list = fonts::enumerateFamilies();
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list.front().lfWeight, 700);  // bold faces only

  ASSERT_TRUE(fonts::useOnlyFiles({}));
  EXPECT_TRUE(fonts::enumerateFamilies().empty());
}

TEST(FontRecords, StockAndPointFontsAndFaceNames) {
  fonts::LogFontA gui = fonts::defaultGuiFont();
  EXPECT_EQ(gui.lfHeight, -11);
  EXPECT_EQ(gui.lfWeight, 400);
  EXPECT_EQ(gui.lfCharSet, 0);
  EXPECT_STREQ(gui.lfFaceName, "MS Shell Dlg");
  EXPECT_EQ(fonts::fromLogFont(gui).face, "MS Shell Dlg");

  struct Case {
    int tenths;
    int height;
  } cases[] = {{80, -10}, {90, -12}, {100, -13}, {120, -16}, {0, 0}, {-90, -12}};
  for (const Case& c : cases) {
    fonts::LogFontA lf = fonts::pointFont("Arial", c.tenths);
    EXPECT_EQ(lf.lfHeight, c.height) << c.tenths;
    EXPECT_EQ(lf.lfCharSet, 1);
    EXPECT_EQ(lf.lfWeight, 0);
  }

  // Faces are cut to 31 bytes, never inside a character.
  fonts::LogFontA lf = fonts::pointFont(std::string(30, 'x') + "\xc3\xa9" + "tail", 80);
  EXPECT_EQ(std::string(lf.lfFaceName), std::string(30, 'x'));
  EXPECT_EQ(lf.lfFaceName[31], '\0');
  fonts::setFaceName(lf, "MS Gothic");
  EXPECT_STREQ(lf.lfFaceName, "MS Gothic");
  EXPECT_EQ(lf.lfFaceName[10], '\0');
}
