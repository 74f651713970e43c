// The conversion pipeline from end to end.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <testkit/pages.h>

#include "images.h"

namespace {

using morph::test::TestImage;
using morph::test::TestRecord;

// Red is the low byte of rgb and blue the third: 0x0000FF is red, 0x00FF00 is green.
TestImage flatColour(uint32_t w, uint32_t h, unsigned rgb) {
  TestImage im(IMGCV_16MRGB, w, h);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) im.setPixel(x, y, rgb);
  return im;
}

TEST(Pipeline, ColourCorrectionOnlyBetweenColourTypes) {
  // The same grey, 100 or 0x64, goes in twice with the same luminance setting. From a grey source
  // it must come out unchanged; from a colour source it doubles to 200, which is 0xC8.
  TestRecord grey(TestImage(IMGCV_256GRAY, 4, 4, 0, 0, 100), TestImage(IMGCV_16MRGB, 4, 4));
  grey.rec.settings.luminance.value = 100;  // doubles the grey part
  ImgCvGetPalette(IMGCV_256GRAY, &grey.rec.srcPalette);
  ASSERT_EQ(ImgCvImgConv(grey.bind()), 1);
  EXPECT_EQ(grey.dst.pixel(2, 2), 0x646464u);

  TestRecord colour(flatColour(4, 4, 0x646464), TestImage(IMGCV_16MRGB, 4, 4));
  colour.rec.settings.luminance.value = 100;
  ASSERT_EQ(ImgCvImgConv(colour.bind()), 1);
  EXPECT_EQ(colour.dst.pixel(2, 2), 0xC8C8C8u);
}

TEST(Pipeline, FewerGreysTurnGreyBeforeSharpening) {
  // A red centre among green pixels: sharpened in colour it stays red (grey
  // 76); turned grey first, the sharpening darkens it to black.
  TestImage src = flatColour(3, 3, 0x00FF00);
  src.setPixel(1, 1, 0x0000FF);
  // Both runs use the same picture and settings, so the destination type alone decides the order
  // of the steps. Pure red weighs 0.299 * 255, about 76, and green about 150; a grey centre of 76
  // among 150s is pushed below 0 and clamped.
  auto run = [&](uint8_t type) {
    TestRecord r(src, TestImage(type, 3, 3));
    r.rec.settings.mtfMode = 2;
    r.rec.settings.K1 = r.rec.settings.K2 = r.rec.settings.K3 = r.rec.settings.K4 = 8;
    EXPECT_EQ(ImgCvImgConv(r.bind()), 1);
    return r.dst.pixel(1, 1);
  };
  EXPECT_EQ(run(IMGCV_256GRAY), 76u);
  EXPECT_EQ(run(IMGCV_128GRAY), 0u);
}

TEST(Pipeline, BlackAndWhiteByThresholdOrHalftone) {
  TestImage src = flatColour(8, 4, 0x646464);  // grey 100
  struct Case {
    uint8_t halftone;
    int32_t result;
    uint8_t row0;
  };
  for (const Case& c : {Case{0, 1, 0x00}, Case{1, 1, 0xAA}, Case{7, 1, 0}, Case{8, 0, 0x00}}) {
    // The fill 0x42 is neither black nor white, so an 0xFF found later was written by the call.
    TestRecord r(src, TestImage(IMGCV_BW, 8, 4, 0, 0, 0x42));
    r.dst->halftone = c.halftone;
    // The halftone mode belongs to the destination image, while the threshold belongs to the
    // settings.
    r.rec.settings.threshold = {101, 0, 255};  // t = 101: grey 100 is black
    ::setenv("NORVALENT_MORPH_SEED", "3", 1);
    ASSERT_EQ(ImgCvImgConv(r.bind()), c.result) << int(c.halftone);
    ::unsetenv("NORVALENT_MORPH_SEED");
    if (c.halftone == 7) {
      unsigned on = 0;
      // Eight one-bit pixels by four rows make 32 bits. Grey 100 should set about 100 / 255 = 0.39
      // of them, and the tolerance accepts 10 to 15 set bits. The pattern itself is not compared,
      // so row0 is unused for this mode.
      for (uint8_t b : r.dst.bytes()) on += __builtin_popcount(b);
      EXPECT_NEAR(on / 32.0, 100 / 255.0, 0.1);
    } else {
      // A failing final conversion leaves the white fill behind.
      EXPECT_EQ(r.dst.stored(0)[0], c.halftone == 8 ? 0xFF : c.row0) << int(c.halftone);
    }
  }
}

TEST(Pipeline, WhiteFillPaddingAndPalette) {
  // Four greys three pixels wide in two bytes a row: the white fill 0x33 stays
  // in the last low nibble.
  TestRecord four(flatColour(3, 3, 0), TestImage(IMGCV_4GRAY, 3, 3, 2, 0, 0x00));
  // A recognisable fill shows that the count and the cleared entries after the fourth come from
  // the conversion.
  std::memset(&four.rec.dstPalette, 0x77, sizeof four.rec.dstPalette);
  ASSERT_EQ(ImgCvImgConv(four.bind()), 1);
  // The second byte holds the third pixel, black 0, in its high nibble and the white 3 in the low
  // one.
  for (uint32_t y = 0; y < 3; ++y) EXPECT_EQ(four.dst.stored(y)[1], 0x03);
  EXPECT_EQ(+four.rec.dstPalette.count, 4);
  EXPECT_EQ(four.rec.dstPalette.entries[3].red, 255);
  EXPECT_EQ(four.rec.dstPalette.entries[4].red, 0);
  EXPECT_EQ(four.rec.dst.type, IMGCV_4GRAY);  // the caller's descriptor is not changed

  // A 16M-colour destination gets its pixels only; the padding keeps its bytes.
  TestRecord wide(flatColour(3, 3, 0x102030), TestImage(IMGCV_16MRGB, 3, 3, 11, 0, 0xEE));
  ASSERT_EQ(ImgCvImgConv(wide.bind()), 1);
  for (uint32_t y = 0; y < 3; ++y) {
    EXPECT_EQ(wide.dst.pixel(2, y), 0x102030u);
    // Three pixels take bytes 0 to 8 of an 11-byte row, so 9 and 10 are the padding.
    EXPECT_EQ(wide.dst.stored(y)[9], 0xEE);
    EXPECT_EQ(wide.dst.stored(y)[10], 0xEE);
  }
  EXPECT_EQ(+wide.rec.dstPalette.count, 0);
}

TEST(Pipeline, SettingsStayAsTheCallerLeftThem) {
  TestRecord r(flatColour(5, 5, 0x804020), TestImage(IMGCV_16MRGB, 5, 5));
  r.rec.settings.invert = 1;
  r.rec.settings.hue.value = 30;
  // A filled gamma table would show it if the conversion worked in the caller's copy, and memcmp
  // covers the whole settings record.
  std::memset(r.rec.settings.gammaTable, 0x12, 256);
  const ImgCvSettings before = r.rec.settings;
  ASSERT_EQ(ImgCvImgConv(r.bind()), 1);
  EXPECT_EQ(std::memcmp(&before, &r.rec.settings, sizeof before), 0);
}

TEST(Pipeline, ScalesAndKeepsEachImagesOwnOrder) {
  // A 6 x 6 colour source, blue-green-red and bottom-up, into a 3 x 3
  // red-green-blue top-down destination: each destination pixel averages a
  // 2 x 2 block, and the picture stays upright.
  TestImage src(IMGCV_16MRGB, 6, 6);
  src->bgrOrder = 1;
  // Set before the pixels are written, since setPixel places rows by this flag; setting it
  // afterwards would turn the picture over.
  src->bottomUp = 1;
  for (uint32_t y = 0; y < 6; ++y)
    for (uint32_t x = 0; x < 6; ++x) src.setPixel(x, y, 40 * x | 40 * y << 8 | 10 << 16);  // bytes b, g, r
  TestRecord r(src, TestImage(IMGCV_16MRGB, 3, 3, 0, 4));
  ASSERT_EQ(ImgCvImgConv(r.bind()), 1);
  // Destination column x averages source columns 2x and 2x + 1: (80x + 80x + 40) / 2 = 80x + 20.
  // Pixel (2, 1) is therefore red 10, green 100 and blue 180, with red now in the low byte.
  for (uint32_t y = 0; y < 3; ++y)
    for (uint32_t x = 0; x < 3; ++x)
      EXPECT_EQ(r.dst.pixel(x, y), 10 | (80 * y + 20) << 8 | (80 * x + 20) << 16) << x << "," << y;
  EXPECT_EQ(r.dst.pixel(0, 3), 0u);  // the row below the picture is not written
}

TEST(Pipeline, PaletteSourcesAndEveryDestinationType) {
  const testkit::Page page = testkit::colourPage(40, 30, 9, testkit::ColourOrder::BGR);
  TestImage src(IMGCV_16MRGB, 40, 30);
  src->bgrOrder = 1;
  for (int y = 0; y < 30; ++y) std::memcpy(src.stored(uint32_t(y)), page.row(y), 120);
  for (uint8_t type = 0; type < IMGCV_TYPE_COUNT; ++type) {
    for (uint8_t halftone : {0, 2, 7}) {
      // 40 x 30 becomes 33 x 41, so one call reduces the width and enlarges the height, and the
      // odd width ends packed rows inside a byte.
      TestRecord r(src, TestImage(type, 33, 41, 0, 0, 0x5A));
      r.dst->halftone = halftone;
      r.rec.settings.mtfMode = 3;
      r.rec.settings.K1 = -4, r.rec.settings.K2 = 6, r.rec.settings.K3 = 3;
      ASSERT_EQ(ImgCvImgConv(r.bind()), 1) << int(type) << "/" << int(halftone);
      EXPECT_TRUE(r.dst.guardsIntact());
      // Only black-and-white and 8-colour results go back, because their palette channels are all
      // 0 or 255. The return trip keeps the size, so no scaling can mix in other values.
      if (type > IMGCV_BW && type != IMGCV_8RGB) continue;
      // And back from the palette type to 16M colours.
      TestRecord back(r.dst, TestImage(IMGCV_16MRGB, 33, 41));
      back.rec.srcPalette = r.rec.dstPalette;
      ASSERT_EQ(ImgCvImgConv(back.bind()), 1);
      for (uint32_t x = 0; x < 33; ++x) {
        const unsigned v = back.dst.pixel(x, 7);
        for (unsigned shift : {0, 8, 16}) ASSERT_TRUE((v >> shift & 0xFF) == 0 || (v >> shift & 0xFF) == 255);
      }
    }
  }
}

TEST(Pipeline, RefusesBadRecordsWithoutWriting) {
  auto refused = [](TestRecord& r) {
    std::memset(&r.rec.dstPalette, 0x33, sizeof r.rec.dstPalette);
    // bind comes after the spoiling, so that the record carries the spoiled descriptors.
    r.bind();
    const std::vector<uint8_t> before = r.dst.bytes();
    EXPECT_EQ(ImgCvImgConv(&r.rec), 0);
    EXPECT_EQ(r.dst.bytes(), before);
    // Two untouched bytes of the 0x33 fill read as 0x3333, so the destination palette was left
    // alone as well.
    EXPECT_EQ(+r.rec.dstPalette.count, 0x3333);
    EXPECT_TRUE(r.dst.guardsIntact());
  };
  struct Case {
    const char* what;
    uint8_t dstType;
    uint32_t width, height;
    void (*spoil)(TestRecord&);
  };
  // Each entry breaks one condition of an otherwise usable record, so a 0 can be traced to it. For
  // example, four 24-bit pixels need 12 bytes a row and the short row offers 11.
  const Case cases[] = {
      {"unknown destination type", IMGCV_16MRGB, 4, 4, [](TestRecord& r) { r.dst->type = 23; }},
      {"unknown source type", IMGCV_16MRGB, 4, 4, [](TestRecord& r) { r.src->type = 200; }},
      {"destination below 3 x 3", IMGCV_256GRAY, 2, 5, [](TestRecord&) {}},
      {"empty source", IMGCV_256GRAY, 4, 4, [](TestRecord& r) { r.src->width = 0; }},
      {"destination rows too short", IMGCV_16MRGB, 4, 4, [](TestRecord& r) { r.dst->bytesPerLine = 11; }},
      {"destination lines too few", IMGCV_BW, 4, 4, [](TestRecord& r) { r.dst->lines = 3; }},
      {"source without pixels", IMGCV_BW, 4, 4, [](TestRecord& r) { r.src->bits = nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestRecord r(flatColour(4, 4, 1), TestImage(c.dstType, c.width, c.height, 0, 0, 0x42));
    c.spoil(r);
    refused(r);
  }
  EXPECT_EQ(ImgCvImgConv(nullptr), 0);
}

}  // namespace
