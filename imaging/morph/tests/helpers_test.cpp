// Conversions into the work layouts, and black and white into grey by counting.
#include "helpers.h"

#include <gtest/gtest.h>

#include "images.h"

namespace {

using morph::test::paletteOf;
using morph::test::TestImage;

TEST(ToWorkLayouts, PalettesOrdersAndRows) {
  TestImage bw(IMGCV_BW, 9, 2);
  bw.setPixel(0, 0, 1);
  bw.setPixel(8, 1, 1);
  TestImage colour(IMGCV_16MRGB, 9, 2, 0, 0, 0xFF);
  colour->bgrOrder = 1;
  colour->bottomUp = 1;
  const ImgCvPalette p = paletteOf(IMGCV_BW);
  ASSERT_EQ(morph::ImgCvCnvTo16mRGBColor(&bw.desc(), &colour.desc(), &p), 1);
  EXPECT_EQ(colour.pixel(0, 0), 0xFFFFFFu);
  EXPECT_EQ(colour.pixel(1, 0), 0u);
  EXPECT_EQ(colour.pixel(8, 1), 0xFFFFFFu);
  EXPECT_EQ(colour.stored(0)[0], 0);  // picture row 1 is stored first

  // Colour types trade red and blue when the orders differ; a 4-bit source
  // of odd width ignores its last low nibble.
  TestImage rgb(IMGCV_2MRGB, 2, 1);
  rgb.setPixel(0, 0, 0x0A0B0C);
  rgb.setPixel(1, 0, 0x010203);
  TestImage out(IMGCV_16MRGB, 2, 1);
  out->bgrOrder = 1;
  ASSERT_EQ(morph::ImgCvCnvTo16mRGBColor(&rgb.desc(), &out.desc(), nullptr), 1);
  EXPECT_EQ(out.pixel(0, 0), 0x0C0B0Au);
  TestImage nib(IMGCV_16RGB, 3, 1, 0, 0, 0x9F);
  nib.setPixel(0, 0, 12);
  nib.setPixel(1, 0, 1);
  nib.setPixel(2, 0, 3);
  TestImage grey(IMGCV_256GRAY, 3, 1);
  const ImgCvPalette p16 = paletteOf(IMGCV_16RGB);
  ASSERT_EQ(morph::ImgCvCnvTo256Gray(&nib.desc(), &grey.desc(), &p16), 1);
  EXPECT_EQ(grey.pixel(0, 0), 28u);  // (0, 0, 255): 255 * 0.11 truncated
  EXPECT_EQ(grey.pixel(1, 0), 76u);  // (255, 0, 0)
  EXPECT_EQ(grey.pixel(2, 0), 226u);
}

TEST(ToWorkLayouts, NeutralGreysAndTooSmallDestinations) {
  TestImage src(IMGCV_256GRAY, 11, 1);
  for (uint32_t v = 0; v <= 10; ++v) src.setPixel(v, 0, v);
  TestImage dst(IMGCV_256GRAY, 11, 1);
  const ImgCvPalette p = paletteOf(IMGCV_256GRAY);
  ASSERT_EQ(morph::ImgCvCnvTo256Gray(&src.desc(), &dst.desc(), &p), 1);
  const unsigned want[] = {0, 0, 1, 3, 3, 4, 6, 7, 7, 9, 9};
  for (uint32_t v = 0; v <= 10; ++v) EXPECT_EQ(dst.pixel(v, 0), want[v]) << v;
  TestImage white(IMGCV_16MRGB, 1, 1, 0, 0, 0xFF);
  ASSERT_EQ(morph::ImgCvCnvTo256Gray(&white.desc(), &dst.desc(), nullptr), 1);
  EXPECT_EQ(dst.pixel(0, 0), 255u);

  TestImage small(IMGCV_16MRGB, 11, 1, 30, 1, 0x42);
  EXPECT_EQ(morph::ImgCvCnvTo16mRGBColor(&src.desc(), &small.desc(), &p), 0);
  EXPECT_EQ(+small->bytesPerLine, 33u);
  EXPECT_EQ(+small->lines, 1u);
  EXPECT_TRUE(small.guardsIntact());
  small->bytesPerLine = 30;
  EXPECT_EQ(small.bytes(), std::vector<uint8_t>(30, 0x42));
}

TEST(BwToGrey, CountsTheBlackSamplesOfTheWindow) {
  const ImgCvPalette bwPalette = paletteOf(IMGCV_BW);
  TestImage white(IMGCV_BW, 20, 20, 0, 0, 0xFF);
  TestImage black(IMGCV_BW, 20, 20, 0, 0, 0x00);
  for (uint8_t type : {1, 2, 3, 4, 5, 6, 7}) {
    const unsigned levels = 1u << (type + 1);
    TestImage out(type, 20, 20, 20, 0, 0x11);
    ASSERT_EQ(morph::ImgCvCnvBwToGray(&white.desc(), &bwPalette, &out.desc()), 1);
    EXPECT_EQ(out.pixel(3, 4), levels - 1) << int(type);
    ASSERT_EQ(morph::ImgCvCnvBwToGray(&black.desc(), &bwPalette, &out.desc()), 1);
    EXPECT_EQ(out.pixel(19, 19), 0u) << int(type);
  }
  // One black pixel in a 256-level picture: counted once in each window that
  // holds it, twice in its own column (both walks take the centre column).
  TestImage one(IMGCV_BW, 40, 40, 0, 0, 0xFF);
  one.setPixel(20, 20, 0);
  TestImage out(IMGCV_256GRAY, 40, 40);
  ASSERT_EQ(morph::ImgCvCnvBwToGray(&one.desc(), &bwPalette, &out.desc()), 1);
  EXPECT_EQ(out.pixel(20, 20), 254u);  // two samples, less one
  EXPECT_EQ(out.pixel(21, 20), 255u);  // one sample, less one
  EXPECT_EQ(out.pixel(27, 13), 255u);
  EXPECT_EQ(out.pixel(28, 20), 255u);
  EXPECT_EQ(out.pixel(20, 12), 254u);  // eight rows down reach it
  EXPECT_EQ(out.pixel(20, 11), 255u);
  EXPECT_EQ(out.pixel(20, 27), 254u);  // eight rows up, the pixel's own included
  EXPECT_EQ(out.pixel(20, 28), 255u);
  // Palettes with white at entry 0 count the set bits.
  ImgCvPalette inverted = bwPalette;
  std::swap(inverted.entries[0], inverted.entries[1]);
  ASSERT_EQ(morph::ImgCvCnvBwToGray(&white.desc(), &inverted, &out.desc()), 1);
  EXPECT_EQ(out.pixel(5, 5), 0u);

  TestImage narrow(IMGCV_4GRAY, 20, 20, 9, 0, 0x42);
  EXPECT_EQ(morph::ImgCvCnvBwToGray(&white.desc(), &bwPalette, &narrow.desc()), 0);
  EXPECT_EQ(narrow.bytes(), std::vector<uint8_t>(narrow.size(), 0x42));
}

}  // namespace
