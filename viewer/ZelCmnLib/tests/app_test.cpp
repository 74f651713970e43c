// The library's start: the default font is the first family of the font
// set, captured anew at each start, and the library loads by name.
#include <gtest/gtest.h>
#include <plat/gfx/fonts.h>
#include <plat/library.h>

#include <cstring>

#include "base/app.h"

TEST(LibraryStart, TheDefaultFontIsTheFirstFamilyOfTheFontSet) {
  ASSERT_TRUE(plat::gfx::fonts::useOnlyFiles({"/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
                                              "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"}));
  zel::app::captureDefaultFont();
  LOGFONTA font = zel::app::defaultFont();
  EXPECT_STREQ(font.lfFaceName, "DejaVu Sans Mono");
  EXPECT_EQ(font.lfCharSet, 0);
  EXPECT_EQ(font.lfHeight, 16);

  // Without fonts it is all zero, and the next start takes the set anew.
  ASSERT_TRUE(plat::gfx::fonts::useOnlyFiles({}));
  zel::app::captureDefaultFont();
  font = zel::app::defaultFont();
  const LOGFONTA zero{};
  EXPECT_EQ(std::memcmp(&font, &zero, sizeof font), 0);
  ASSERT_TRUE(plat::gfx::fonts::useOnlyFiles({"/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"}));
  zel::app::captureDefaultFont();
  EXPECT_STREQ(zel::app::defaultFont().lfFaceName, "DejaVu Serif");
  plat::gfx::fonts::useSystemFonts();

  // The shared library starts when it is loaded by name, twice in a row.
  for (int i = 0; i < 2; ++i) {
    plat::Library lib = plat::Library::load("ZelCmnLib.dll");
    ASSERT_TRUE(lib.loaded()) << lib.error();
    EXPECT_NE(lib.symbol("ZelBmpCreateHandle"), nullptr);
  }
}
