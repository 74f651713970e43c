// Records, palettes and the exports of the library.
#include <gtest/gtest.h>
#include <morph/imgcv.h>
#include <plat/library.h>

#include <cstring>

namespace {

// Pins the byte layout of the settings with literal offsets, then reads the same field through its
// member. The integer at 73 and the float at 119 lie 46 bytes apart, so they cannot both sit on a
// 4-byte boundary; a change of packing or field order moves them and fails here.
TEST(Records, UnalignedFieldsReadWhatWasStored) {
  ImgCvConvRec rec{};
  rec.settings.hue = {-7, -100, 100};
  rec.settings.K3 = 2.5f;
  const auto* raw = reinterpret_cast<const uint8_t*>(&rec);
  int32_t hue;
  // memcpy reads four bytes from any address, whereas dereferencing a cast int32_t pointer would
  // need an aligned one.
  std::memcpy(&hue, raw + offsetof(ImgCvConvRec, settings) + 73, 4);
  EXPECT_EQ(hue, -7);
  float k3;
  std::memcpy(&k3, raw + offsetof(ImgCvConvRec, settings) + 119, 4);
  EXPECT_EQ(k3, 2.5f);
  // Unary plus makes a temporary int, because EXPECT_EQ takes its arguments by reference and a
  // reference cannot bind to a misaligned packed member.
  EXPECT_EQ(+rec.settings.hue.value, -7);
}

TEST(Palette, EntriesOfEveryPaletteType) {
  struct Case {
    unsigned type, count, entry;
    ImgCvRgb want;
  };
  // Levels spread over 0 to 255 and round to the nearest: entry 33 of 64 greys is 33 * 255 / 63 =
  // 133.6, so 134. Types 10 to 13 keep red in the lowest bits: 0x39 in type 10 is 11 10 01 in
  // binary, so blue 3, green 2 and red 1 give 255, 170 and 85. In type 11, 0x14 holds green 5 of
  // 7, which is 182. The last case, 0x107, expects the same grey ramp as type 7.
  const Case cases[] = {
      {0, 2, 0, {0, 0, 0}},           {0, 2, 1, {255, 255, 255}},
      {1, 4, 2, {170, 170, 170}},     {2, 8, 3, {109, 109, 109}},
      {2, 8, 7, {255, 255, 255}},     {3, 16, 15, {255, 255, 255}},
      {4, 32, 1, {8, 8, 8}},          {4, 32, 31, {255, 255, 255}},
      {5, 64, 33, {134, 134, 134}},   {6, 128, 127, {255, 255, 255}},
      {7, 256, 200, {200, 200, 200}}, {8, 8, 5, {255, 0, 255}},
      {9, 16, 12, {0, 0, 255}},       {9, 16, 4, {0, 0, 85}},
      {10, 64, 0x39, {85, 170, 255}}, {11, 256, 255, {255, 255, 255}},
      {11, 256, 1, {85, 0, 0}},       {11, 256, 0x14, {0, 182, 0}},
      {12, 256, 0x0C, {146, 85, 0}},  {13, 256, 0xC9, {36, 36, 255}},
      {0x107, 256, 9, {9, 9, 9}},
  };
  for (const Case& c : cases) {
    ImgCvPalette p;
    // The nonzero fill exposes entries that the call leaves untouched.
    std::memset(&p, 0x5A, sizeof p);
    ImgCvGetPalette(c.type, &p);
    EXPECT_EQ(+p.count, c.count) << c.type;
    const ImgCvRgb& e = p.entries[c.entry];
    EXPECT_EQ(e.red, c.want.red) << c.type << "/" << c.entry;
    EXPECT_EQ(e.green, c.want.green) << c.type << "/" << c.entry;
    EXPECT_EQ(e.blue, c.want.blue) << c.type << "/" << c.entry;
    // The OR is 0 just when all three channels are 0, so the entries from count up to 255 must
    // have been cleared.
    for (unsigned k = c.count; k < 256; ++k) ASSERT_EQ(p.entries[k].red | p.entries[k].green | p.entries[k].blue, 0);
  }
}

TEST(Palette, DirectAndUnknownTypes) {
  ImgCvPalette p;
  std::memset(&p, 0x5A, sizeof p);
  ImgCvGetPalette(IMGCV_512RGB, &p);
  EXPECT_EQ(+p.count, 0);
  p.count = 77;
  ImgCvGetPalette(23, &p);
  EXPECT_EQ(+p.count, 77);  // an unknown type keeps the count and clears the entries
  for (const ImgCvRgb& e : p.entries) ASSERT_EQ(e.red | e.green | e.blue, 0);
  // Nothing is compared here: the call passes by returning from a null palette.
  ImgCvGetPalette(IMGCV_BW, nullptr);
}

TEST(Exports, EveryEntryResolvesByNameFromTheLibrary) {
  plat::Library lib = plat::Library::load("Morph.dll");
  ASSERT_TRUE(lib) << lib.error();
  const char* names[] = {"ImgCvImgConv",
                         "ImgCvGetPalette",
                         "ImgCvAutoExposure",
                         "ImgCvGetColorMatrix",
                         "ImgCvCrt1Pixel",
                         "ImgCvColorCorrection",
                         "ImgCvGetDefGamma",
                         "ImgCvRefBrightnessGamma",
                         "ImgCvRefContrastGamma",
                         "ImgCvRefGammaGamma",
                         "ImgCvRefHighlightGamma",
                         "ImgCvRefShadowGamma",
                         "ImgCvRefInvertGamma",
                         "ImgCvGammaCorrection",
                         "ImgCvCnv16mRGBColorTo256Gray",
                         "ImgCvCnv256GrayToBw",
                         "ImgCvCnv256GrayToBwHalftone",
                         "ImgCvCnv256GrayTo4Gray",
                         "ImgCvCnv256GrayTo8Gray",
                         "ImgCvCnv256GrayTo16Gray",
                         "ImgCvCnv256GrayTo32Gray",
                         "ImgCvCnv256GrayTo64Gray",
                         "ImgCvCnv256GrayTo128Gray",
                         "ImgCvCnv16mRGBColorTo8RGBColor",
                         "ImgCvCnv16mRGBColorTo8RGBHalftone",
                         "ImgCvCnv16mRGBColorTo16RGBColor",
                         "ImgCvCnv16mRGBColorTo64RGBColor",
                         "ImgCvCnv16mRGBColorTo256RGB233Color",
                         "ImgCvCnv16mRGBColorTo256RGB323Color",
                         "ImgCvCnv16mRGBColorTo256RGB332Color",
                         "ImgCvCnv16mRGBColorTo512RGBColor",
                         "ImgCvCnv16mRGBColorTo4tRGBColor",
                         "ImgCvCnv16mRGBColorTo32tRGBColor",
                         "ImgCvCnv16mRGBColorTo65tRGB655Color",
                         "ImgCvCnv16mRGBColorTo65tRGB565Color",
                         "ImgCvCnv16mRGBColorTo65tRGB556Color",
                         "ImgCvCnv16mRGBColorTo262tRGBColor",
                         "ImgCvCnv16mRGBColorTo2mRGBColor",
                         "ImgCvMtfCorrection",
                         "ImgCvResConv",
                         "ImgCvRotate"};
  // Ties the list to a fixed number, so a name lost or added in an edit fails until the number is
  // changed too.
  EXPECT_EQ(std::size(names), 41u);
  for (const char* name : names) EXPECT_NE(lib.symbol(name), nullptr) << name;
  // Internal steps stay inside the library.
  EXPECT_EQ(lib.symbol("_ZN5morph21ImgCvCnvTo16mRGBColorEPK10ImgCvImagePS0_PK12ImgCvPalette"), nullptr);

  // Calling through the looked-up pointer shows that the symbol is the working function. The
  // compiler cannot check this type against the library, so it has to follow the declared
  // signature by hand.
  auto getPalette = lib.function<void (*)(uint32_t, ImgCvPalette*)>("ImgCvGetPalette");
  ImgCvPalette p{};
  getPalette(IMGCV_4GRAY, &p);
  EXPECT_EQ(+p.count, 4);
  EXPECT_EQ(p.entries[3].green, 255);
}

}  // namespace
