// 16M colours to the other colour types.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>

#include "images.h"

namespace {

using morph::test::TestImage;
using morph::test::TestRecord;

// A one-row 16M-colour image of (red, green, blue) triples in red-green-blue order.
TestImage colours(std::initializer_list<std::array<unsigned, 3>> pixels, uint8_t bgrOrder = 0) {
  TestImage im(IMGCV_16MRGB, static_cast<uint32_t>(pixels.size()), 1);
  im->bgrOrder = bgrOrder;
  uint32_t x = 0;
  for (const auto& p : pixels) {
    uint8_t* q = im.row(0) + 3 * x++;
    // With bgrOrder set, red goes to the third byte and blue to the first, so callers list colours
    // as red, green, blue either way.
    q[bgrOrder ? 2 : 0] = static_cast<uint8_t>(p[0]);
    q[1] = static_cast<uint8_t>(p[1]);
    q[bgrOrder ? 0 : 2] = static_cast<uint8_t>(p[2]);
  }
  return im;
}

using Conversion = int32_t (*)(ImgCvConvRec*);

// Converts a single pixel and returns what was stored. A refused conversion is reported but does
// not stop the test, so the value check that follows runs as well.
unsigned convertOne(Conversion conv, uint8_t type, std::array<unsigned, 3> rgb) {
  TestRecord r(colours({rgb}), TestImage(type, 1, 1));
  EXPECT_EQ(conv(r.bind()), 1);
  return r.dst.pixel(0, 0);
}

TEST(ColourDepth, PackedIndices) {
  // Red fills the lowest bits: 200 is level 2 of 4, 100 is level 3 of 8 and 50 is level 1 of 8, so
  // 2 + (3 << 2) + (1 << 5) = 46.
  EXPECT_EQ(convertOne(ImgCvCnv16mRGBColorTo256RGB233Color, 11, {200, 100, 50}), 46u);
  EXPECT_EQ(convertOne(ImgCvCnv16mRGBColorTo64RGBColor, 10, {200, 100, 50}), 22u);
  EXPECT_EQ(convertOne(ImgCvCnv16mRGBColorTo16RGBColor, 9, {200, 100, 50}), 5u);
  // 200 sits exactly on the boundary between levels 5 and 6 of 8, (182.14 + 218.57) / 2 + 0.5
  // truncated, and a boundary belongs to the upper level, hence 6.
  EXPECT_EQ(convertOne(ImgCvCnv16mRGBColorTo256RGB323Color, 12, {200, 100, 50}), 6u | 1 << 3 | 1 << 5);
  EXPECT_EQ(convertOne(ImgCvCnv16mRGBColorTo256RGB332Color, 13, {255, 255, 255}), 255u);
  EXPECT_EQ(convertOne(ImgCvCnv16mRGBColorTo8RGBColor, 8, {128, 129, 255}), 6u);  // t = 128, strictly above
}

TEST(ColourDepth, SnappedComponents) {
  // Splits the stored pixel into its bytes, lowest first, which is red first for these
  // destinations.
  auto snap = [](Conversion conv, uint8_t type, std::array<unsigned, 3> rgb) {
    const unsigned v = convertOne(conv, type, rgb);
    return std::array<unsigned, 3>{v & 0xFF, v >> 8 & 0xFF, v >> 16};
  };
  using A = std::array<unsigned, 3>;
  // Inputs lie on either side of a level boundary. With 8 levels the first boundary is 18, so 17
  // drops to 0 and 18 rises to 36; 128 reaches level 4, 145.7 rounded to 146.
  EXPECT_EQ(snap(ImgCvCnv16mRGBColorTo512RGBColor, 14, {17, 18, 128}), (A{0, 36, 146}));
  EXPECT_EQ(snap(ImgCvCnv16mRGBColorTo512RGBColor, 14, {237, 236, 255}), (A{255, 219, 255}));
  // In the next three lines only the component with 64 levels moves: its first boundary is 2,
  // while with 32 levels it is 4, so the same input 2 stays 0 there.
  EXPECT_EQ(snap(ImgCvCnv16mRGBColorTo65tRGB655Color, 17, {2, 2, 2}), (A{4, 0, 0}));
  EXPECT_EQ(snap(ImgCvCnv16mRGBColorTo65tRGB565Color, 18, {2, 2, 2}), (A{0, 4, 0}));
  EXPECT_EQ(snap(ImgCvCnv16mRGBColorTo65tRGB556Color, 19, {2, 2, 2}), (A{0, 0, 4}));
  EXPECT_EQ(snap(ImgCvCnv16mRGBColorTo4tRGBColor, 15, {8, 9, 250}), (A{0, 17, 255}));
  EXPECT_EQ(snap(ImgCvCnv16mRGBColorTo32tRGBColor, 16, {3, 5, 128}), (A{0, 8, 132}));
  EXPECT_EQ(snap(ImgCvCnv16mRGBColorTo262tRGBColor, 20, {1, 3, 254}), (A{0, 4, 255}));
  EXPECT_EQ(snap(ImgCvCnv16mRGBColorTo2mRGBColor, 21, {1, 2, 128}), (A{2, 2, 129}));

  // Red is where each image's order puts it.
  TestRecord r(colours({{200, 20, 10}}, 1), TestImage(IMGCV_512RGB, 1, 1));
  ASSERT_EQ(ImgCvCnv16mRGBColorTo512RGBColor(r.bind()), 1);
  // Red 200 was the third byte of the source and becomes 219 in the lowest byte here; 20 becomes
  // 36 and 10 becomes 0.
  EXPECT_EQ(r.dst.pixel(0, 0), 219u | 36u << 8);
}

TEST(ColourDepth, OddWidthKeepsTheLastLowNibble) {
  TestRecord r(colours({{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {255, 255, 0}}),
               TestImage(IMGCV_8RGB, 5, 1, 4, 0, 0x0C));
  ASSERT_EQ(ImgCvCnv16mRGBColorTo8RGBColor(r.bind()), 1);
  // Red, green, blue, white and yellow are 1, 2, 4, 7 and 3. The fifth pixel fills only a high
  // nibble, so the C beside it and the padding byte 0x0C must survive from the fill.
  EXPECT_EQ(r.dst.bytes(), (std::vector<uint8_t>{0x12, 0x47, 0x3C, 0x0C}));
  TestRecord zero(colours({{1, 1, 1}}), TestImage(IMGCV_8RGB, 1, 1));
  // The slider's ends meet, so no threshold can be derived and the conversion is refused.
  zero.rec.settings.threshold = {1, 4, 4};
  EXPECT_EQ(ImgCvCnv16mRGBColorTo8RGBColor(zero.bind()), 0);
}

TEST(ColourDepth, OrderedHalftoneOfKindZeroEqualsThePlainThreshold) {
  TestImage src(IMGCV_16MRGB, 37, 9);
  for (uint32_t y = 0; y < 9; ++y)
    for (uint32_t x = 0; x < 37; ++x)
      src.setPixel(x, y, (x * 53 + y * 7) % 256 | (x * y * 31 % 256) << 8 | (x + 120) << 16);
  TestRecord plain(src, TestImage(IMGCV_8RGB, 37, 9, 0, 0, 0x99));
  // This slider works out to 128, the value that fills the whole matrix of kind 0.
  plain.rec.settings.threshold = {128, 0, 255};
  ASSERT_EQ(ImgCvCnv16mRGBColorTo8RGBColor(plain.bind()), 1);
  TestRecord halftone(src, TestImage(IMGCV_8RGB, 37, 9, 0, 0, 0x99));
  halftone.rec.settings.threshold = {1, 2, 2};  // not read
  ASSERT_EQ(ImgCvCnv16mRGBColorTo8RGBHalftone(halftone.bind()), 1);
  EXPECT_EQ(halftone.dst.bytes(), plain.dst.bytes());

  TestRecord kind2(colours({{100, 200, 0}, {100, 200, 0}}), TestImage(IMGCV_8RGB, 2, 1));
  kind2.dst->halftone = 2;  // thresholds 8 and 136 on row 0
  ASSERT_EQ(ImgCvCnv16mRGBColorTo8RGBHalftone(kind2.bind()), 1);
  // Red 100 passes 8 but not 136, green 200 passes both and blue 0 neither, so the pixels are 3
  // and 2.
  EXPECT_EQ(kind2.dst.stored(0)[0], 0x32);
  TestRecord unknown(colours({{1, 1, 1}}), TestImage(IMGCV_8RGB, 1, 1));
  unknown.dst->halftone = 9;
  EXPECT_EQ(ImgCvCnv16mRGBColorTo8RGBHalftone(unknown.bind()), 0);
}

TEST(ColourDepth, ErrorDiffusionOfEightColours) {
  ::setenv("NORVALENT_MORPH_SEED", "77", 1);
  auto diffuse = [](unsigned rgb, uint32_t w, uint32_t h) {
    TestImage src(IMGCV_16MRGB, w, h);
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) src.setPixel(x, y, rgb);
    // The 0x0F fill shows up in the spare low nibble of rows with an odd width.
    TestRecord r(src, TestImage(IMGCV_8RGB, w, h, 0, 0, 0x0F));
    r.dst->halftone = 7;
    EXPECT_EQ(ImgCvCnv16mRGBColorTo8RGBHalftone(r.bind()), 1);
    return r.dst.bytes();
  };
  EXPECT_EQ(diffuse(0xFFFFFF, 5, 3), (std::vector<uint8_t>{0x77, 0x77, 0x7F, 0x77, 0x77, 0x7F, 0x77, 0x77, 0x7F}));
  EXPECT_EQ(diffuse(0, 5, 3), (std::vector<uint8_t>{0, 0, 0x0F, 0, 0, 0x0F, 0, 0, 0x0F}));
  // Red at 25 %, green at 75 %, blue full: each plane keeps its own density.
  const std::vector<uint8_t> mixed = diffuse(64 | 191 << 8 | 255 << 16, 32, 32);
  // Counts the set bits of each plane in both nibbles; the width of 32 leaves no spare nibble to
  // distort the count of 1024 pixels.
  unsigned on[3] = {};
  for (uint8_t b : mixed)
    for (unsigned c = 0; c < 3; ++c) on[c] += (b >> c & 1) + (b >> (4 + c) & 1);
  EXPECT_NEAR(on[0] / 1024.0, 0.25, 0.03);
  EXPECT_NEAR(on[1] / 1024.0, 0.75, 0.03);
  EXPECT_EQ(on[2], 1024u);
  // A second run under the same seed setting must give identical bytes.
  EXPECT_EQ(diffuse(64 | 191 << 8 | 255 << 16, 32, 32), mixed);
  ::unsetenv("NORVALENT_MORPH_SEED");
}

TEST(ColourDepth, RefusesOtherSourcesAndMissingBuffers) {
  TestRecord r(TestImage(IMGCV_256GRAY, 2, 1), TestImage(IMGCV_64RGB, 2, 1, 0, 0, 0x44));
  EXPECT_EQ(ImgCvCnv16mRGBColorTo64RGBColor(r.bind()), 0);
  EXPECT_EQ(ImgCvCnv16mRGBColorTo8RGBHalftone(&r.rec), 0);
  // The source type is made acceptable so that it no longer explains the refusal when the
  // destination buffer is null.
  r.bind()->src.type = IMGCV_16MRGB;
  r.rec.dst.bits = nullptr;
  EXPECT_EQ(ImgCvCnv16mRGBColorTo2mRGBColor(&r.rec), 0);
  EXPECT_EQ(ImgCvCnv16mRGBColorTo16RGBColor(nullptr), 0);
  // The fill byte is still there, so the refused calls left it unwritten.
  EXPECT_EQ(r.dst.stored(0)[0], 0x44);
}

}  // namespace
