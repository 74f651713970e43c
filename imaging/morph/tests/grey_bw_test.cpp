// 16M colours to 256 greys, and 256 greys to black and white and fewer greys.
#include "grey_bw.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "diffusion.h"
#include "images.h"
#include "tables.h"

namespace {

using morph::test::TestImage;
using morph::test::TestRecord;

// Checks the conversions from colour to 256 greys and from 256 greys to black and white or fewer
// grey levels, together with the threshold and level tables behind them. Small images are built
// with known greys, bound into a TestRecord, converted, and compared as packed bytes. Destinations
// are often prefilled with a pattern, so bits that a conversion must not touch show up in the
// result. Conversions report the final type and resolution in the record's descriptor, not in the
// test image, so those are read from rec.dst.
TestImage greyRow(std::initializer_list<unsigned> values, uint8_t bottomUp = 0) {
  TestImage im(IMGCV_256GRAY, static_cast<uint32_t>(values.size()), 1);
  im->bottomUp = bottomUp;
  uint32_t x = 0;
  for (unsigned v : values) im.setPixel(x++, 0, v);
  return im;
}

TestImage flatGrey(uint32_t w, uint32_t h, uint8_t v) { return TestImage(IMGCV_256GRAY, w, h, 0, 0, v); }

// Sets NORVALENT_MORPH_SEED while it lives.
class SeedScope {
 public:
  // The value replaces one already set, and the destructor removes the variable instead of
  // restoring it. After a nested scope ends, the outer seed is therefore gone.
  explicit SeedScope(const char* seed) { ::setenv("NORVALENT_MORPH_SEED", seed, 1); }
  ~SeedScope() { ::unsetenv("NORVALENT_MORPH_SEED"); }
};

TEST(ToGrey, WeightsTruncationAndDropOut) {
  TestImage src(IMGCV_16MRGB, 4, 2);
  src->bgrOrder = 1;
  src->bottomUp = 1;
  // With bgrOrder set the low byte is blue, so the third pixel is red 10, green 200, blue 30.
  // Weighted, that is 3 + 118 + 3.3 = 124.3, truncated to 124.
  const unsigned bgr[4] = {128 | 128 << 8 | 128 << 16, 255 | 255 << 8 | 255 << 16, 30 | 200 << 8 | 10 << 16, 0};
  for (uint32_t x = 0; x < 4; ++x) src.setPixel(x, 0, bgr[x]), src.setPixel(x, 1, 7 << 16);
  struct Case {
    uint8_t dropOut;
    unsigned row0[4];
    unsigned red;
  };
  // Settings 1, 2 and 3 take red, green or blue alone as the grey. In the weighted case grey 128
  // comes out as 127, because the floating-point sum falls just short and is truncated.
  for (const Case& c : {Case{0, {127, 255, 124, 0}, 2}, Case{1, {128, 255, 10, 0}, 7}, Case{2, {128, 255, 200, 0}, 0},
                        Case{3, {128, 255, 30, 0}, 0}}) {
    TestRecord r(src, TestImage(IMGCV_256GRAY, 4, 2));
    r.rec.settings.dropOutColor = c.dropOut;
    ASSERT_EQ(ImgCvCnv16mRGBColorTo256Gray(r.bind()), 1);
    for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(r.dst.pixel(x, 0), c.row0[x]) << int(c.dropOut) << "/" << x;
    // Top-down result of a bottom-up source: the picture stays upright.
    EXPECT_EQ(r.dst.stored(1)[0], c.red);
  }
  TestRecord wrong(src, TestImage(IMGCV_8GRAY, 4, 2));
  EXPECT_EQ(ImgCvCnv16mRGBColorTo256Gray(wrong.bind()), 0);
}

TEST(ToBw, ThresholdFromTheSlider) {
  struct Case {
    ImgCvRange threshold;
    unsigned bits;  // of greys 0, 127, 128, 254, 255
  };
  // A grey at or above the threshold is white. Values off the scale stop at its ends, so -9 makes
  // even 0 white and 300 leaves only 255. The last scale runs backwards, which puts its 0 at the
  // far end, 255.
  for (const Case& c : {Case{{128, 0, 255}, 0b00111}, Case{{-9, 0, 255}, 0b11111}, Case{{300, 0, 255}, 0b00001},
                        Case{{50, 0, 100}, 0b00111}, Case{{0, 100, 0}, 0b00001}}) {
    // The destination starts as another type with one byte a row, to show that the conversion sets
    // the type itself.
    TestRecord r(greyRow({0, 127, 128, 254, 255}), TestImage(IMGCV_8GRAY, 5, 1, 1, 0, 0x07));
    r.src->resolution = 300;
    r.rec.settings.threshold = c.threshold;
    ASSERT_EQ(ImgCvCnv256GrayToBw(r.bind()), 1);
    EXPECT_EQ(r.dst.stored(0)[0], c.bits << 3 | 0x07) << c.threshold.value;
    EXPECT_EQ(r.rec.dst.type, IMGCV_BW);
    EXPECT_EQ(+r.rec.dst.resolution, 300u);
  }
  TestRecord none(greyRow({0}), TestImage(IMGCV_BW, 1, 1));
  // A scale without span gives no threshold, so the conversion refuses; the tone tables treat such
  // a slider as neutral instead.
  none.rec.settings.threshold = {3, 5, 5};
  EXPECT_EQ(ImgCvCnv256GrayToBw(none.bind()), 0);
}

TEST(ToBw, PartialLastByteKeepsItsOtherBits) {
  TestRecord r(flatGrey(10, 2, 200), TestImage(IMGCV_BW, 10, 2, 3, 0, 0x15));
  ASSERT_EQ(ImgCvCnv256GrayToBw(r.bind()), 1);
  for (uint32_t y = 0; y < 2; ++y) {
    EXPECT_EQ(r.dst.stored(y)[0], 0xFF);
    // Ten pixels use two bits of the second byte: 0xC0 is new and the low six bits keep the fill.
    EXPECT_EQ(r.dst.stored(y)[1], 0xC0 | 0x15);
    EXPECT_EQ(r.dst.stored(y)[2], 0x15);  // padding
  }
}

TEST(ToBw, ThresholdMatrices) {
  uint8_t m[256];
  // Matrices are 16 by 16, stored row by row, with smaller patterns repeated to fill them.
  ASSERT_EQ(morph::BuildThresholdMatrix(0, m), 1);
  EXPECT_EQ(m[255], 128);
  ASSERT_EQ(morph::BuildThresholdMatrix(1, m), 1);
  // The 2 by 2 pattern uses 64 * rank + 32, so ranks 0, 2 and 3 give 32, 160 and 224.
  EXPECT_EQ(m[0], 32);
  EXPECT_EQ(m[1], 160);
  EXPECT_EQ(m[16], 224);
  EXPECT_EQ(m[2 * 16 + 3], 160);  // tiled
  ASSERT_EQ(morph::BuildThresholdMatrix(3, m), 1);
  EXPECT_EQ(m[1 * 16 + 0], 194);  // 4 * 48 + 2
  ASSERT_EQ(morph::BuildThresholdMatrix(6, m), 1);
  // Rank 0 of an 8 by 8 pattern: 4 * 0 + 2. Likewise 118 is 4 * 29 + 2 and 174 is 4 * 43 + 2.
  EXPECT_EQ(m[3 * 16 + 3], 2);
  EXPECT_EQ(m[5 * 16 + 5], 118);  // 29 once more
  EXPECT_EQ(m[7 * 16 + 2], 174);  // 43 once more
  EXPECT_EQ(m[13 * 16 + 13], 118);
  ASSERT_EQ(morph::BuildThresholdMatrix(5, m), 1);
  EXPECT_EQ(m[2 * 16 + 1], 216);  // 16 * 13 + 8
  // Kind 7 has no matrix; the halftone conversion handles it by error diffusion.
  EXPECT_EQ(morph::BuildThresholdMatrix(7, m), 0);
}

TEST(ToBw, OrderedDither) {
  TestRecord flat(greyRow({128, 129, 128, 129}), TestImage(IMGCV_BW, 4, 1, 0, 0, 0x0F));
  ASSERT_EQ(ImgCvCnv256GrayToBwHalftone(flat.bind()), 1);  // kind 0: strictly above 128
  EXPECT_EQ(flat.dst.stored(0)[0], 0b01011111);

  TestRecord kind1(flatGrey(8, 2, 100), TestImage(IMGCV_BW, 8, 2));
  kind1.dst->halftone = 1;
  ASSERT_EQ(ImgCvCnv256GrayToBwHalftone(kind1.bind()), 1);
  // Grey 100 is above 32 but not 160, so pixels alternate starting with white; the next row has
  // 100 below 224 and above 96.
  EXPECT_EQ(kind1.dst.stored(0)[0], 0b10101010);  // thresholds 32, 160
  EXPECT_EQ(kind1.dst.stored(1)[0], 0b01010101);  // 224, 96

  TestRecord unknown(flatGrey(8, 1, 100), TestImage(IMGCV_BW, 8, 1, 0, 0, 0x33));
  unknown.dst->halftone = 8;
  EXPECT_EQ(ImgCvCnv256GrayToBwHalftone(unknown.bind()), 0);
  EXPECT_EQ(unknown.dst.stored(0)[0], 0x33);
}

// Black and white pixels of a diffused flat grey.
std::vector<uint8_t> diffuse(uint8_t grey, uint32_t w, uint32_t h) {
  TestRecord r(flatGrey(w, h, grey), TestImage(IMGCV_BW, w, h, 0, 0, 0x5A));
  r.dst->halftone = 7;
  EXPECT_EQ(ImgCvCnv256GrayToBwHalftone(r.bind()), 1);
  EXPECT_TRUE(r.dst.guardsIntact());
  return r.dst.bytes();
}

TEST(ToBw, ErrorDiffusion) {
  SeedScope seed("12345");
  // 13 pixels: the second byte of a row keeps its three low bits (0x5A).
  const std::vector<uint8_t> white = diffuse(255, 13, 5);
  for (size_t i = 0; i < white.size(); ++i) EXPECT_EQ(white[i], i % 2 ? 0xFA : 0xFF);
  std::vector<uint8_t> black = diffuse(0, 13, 5);
  // The mask drops the three low bits that the last byte of a row keeps from the fill.
  for (uint8_t b : black) EXPECT_EQ(b & 0xF8, 0);

  // The density follows the grey level, and a seed reproduces the result.
  const std::vector<uint8_t> first = diffuse(64, 64, 64);
  unsigned on = 0;
  for (uint8_t b : first) on += __builtin_popcount(b);
  // 64 / 255 of 4096 pixels is about 1028 white ones, with some 82 allowed either way. A width of
  // 64 fills whole bytes, so no leftover fill bits are counted.
  EXPECT_NEAR(on / 4096.0, 64 / 255.0, 0.02);
  EXPECT_EQ(diffuse(64, 64, 64), first);
  SeedScope other("999");
  EXPECT_NE(diffuse(64, 64, 64), first);
}

TEST(ToBw, DiffusionMatchesAWorkedRow) {
  // One row, seed 1: the first number of the generator is 16838 (binary
  // ...0110), so pixels 0 to 3 use the weight sets 0, 1, 1, 0.  Grey 100:
  // v = 100, e = 100, carry 1600; v = 125, carry 2000; v = 131 white,
  // e = -124, carry -1984; v = 69 ...
  SeedScope seed("1");
  // The generator is pinned separately, so a changed number sequence can be told apart from a
  // changed diffusion.
  morph::DiffusionRandom check(1);
  EXPECT_EQ(check.next(), 16838u);
  TestRecord r(flatGrey(4, 1, 100), TestImage(IMGCV_BW, 4, 1, 0, 0, 0x0F));
  r.dst->halftone = 7;
  ASSERT_EQ(ImgCvCnv256GrayToBwHalftone(r.bind()), 1);
  EXPECT_EQ(r.dst.stored(0)[0], 0b00100000 | 0x0F);
}

TEST(ToGreyLevels, BoundariesAndPacking) {
  uint8_t t[256];
  ASSERT_EQ(morph::BuildLevelIndexTable(8, t), 1);
  // Boundaries are the midpoints between levels, rounded: 255 / 14 = 18.2 gives 18. Rounding the
  // index instead would differ, since 18 * 7 / 255 = 0.49 would still be level 0.
  const unsigned bounds8[] = {18, 55, 91, 128, 164, 200, 237};
  for (unsigned k = 0; k < 7; ++k) {
    EXPECT_EQ(t[bounds8[k] - 1], k);
    EXPECT_EQ(t[bounds8[k]], k + 1);
  }
  ASSERT_EQ(morph::BuildLevelValueTable(8, t), 1);
  EXPECT_EQ(t[17], 0);
  EXPECT_EQ(t[18], 36);
  // Level 4 of 0 to 7 is 4 * 255 / 7 = 145.7, rounded.
  EXPECT_EQ(t[128], 146);
  EXPECT_EQ(t[237], 255);
  EXPECT_EQ(morph::BuildLevelIndexTable(0, t), 0);
  EXPECT_EQ(morph::BuildLevelIndexTable(257, t), 0);
  ASSERT_EQ(morph::BuildLevelIndexTable(256, t), 1);
  EXPECT_EQ(t[77], 77);

  TestRecord four(greyRow({42, 43, 127, 128, 212, 213}), TestImage(IMGCV_16RGB, 6, 1));
  // Four levels still take a nibble a pixel, first pixel high, so indices 0,1 1,2 2,3 pack to the
  // bytes below.
  ASSERT_EQ(ImgCvCnv256GrayTo4Gray(four.bind()), 1);
  EXPECT_EQ(four.dst.stored(0)[0], 0x01);
  EXPECT_EQ(four.dst.stored(0)[1], 0x12);
  EXPECT_EQ(four.dst.stored(0)[2], 0x23);
  EXPECT_EQ(four.rec.dst.type, IMGCV_4GRAY);

  TestRecord sixteen(greyRow({255, 17, 34}), TestImage(IMGCV_16GRAY, 3, 1, 0, 0, 0xAB));
  ASSERT_EQ(ImgCvCnv256GrayTo16Gray(sixteen.bind()), 1);
  EXPECT_EQ(sixteen.dst.stored(0)[0], 0xF1);
  EXPECT_EQ(sixteen.dst.stored(0)[1], 0x2B);  // the low nibble is kept

  TestRecord many(greyRow({0, 100, 255}), TestImage(IMGCV_256GRAY, 3, 1));
  ASSERT_EQ(ImgCvCnv256GrayTo128Gray(many.bind()), 1);
  // 100 * 127 / 255 = 49.8, rounded.
  EXPECT_EQ(many.dst.pixel(1, 0), 50u);
  EXPECT_EQ(many.dst.pixel(2, 0), 127u);
  EXPECT_EQ(many.rec.dst.type, IMGCV_128GRAY);
  struct White {
    int32_t (*conv)(ImgCvConvRec*);
    uint8_t type, byte0;
  };
  for (const White& w :
       {White{ImgCvCnv256GrayTo8Gray, IMGCV_8GRAY, 0x77}, White{ImgCvCnv256GrayTo32Gray, IMGCV_32GRAY, 31},
        White{ImgCvCnv256GrayTo64Gray, IMGCV_64GRAY, 63}}) {
    // Three bytes a row suffice for both the nibble format of 8 levels and the byte format of 32
    // and 64.
    TestRecord white(greyRow({255, 255, 255}), TestImage(IMGCV_32GRAY, 3, 1));
    ASSERT_EQ(w.conv(white.bind()), 1);
    EXPECT_EQ(white.dst.stored(0)[0], w.byte0);
    EXPECT_EQ(white.rec.dst.type, w.type);
  }
}

TEST(ToGreyLevels, RefusesMissingBuffersAndOtherSources) {
  TestRecord r(greyRow({1, 2}), TestImage(IMGCV_4GRAY, 2, 1, 0, 0, 0x66));
  // Each bind() restores the descriptors from the images first, so only one defect is present in
  // each call.
  r.bind()->src.bits = nullptr;
  EXPECT_EQ(ImgCvCnv256GrayTo4Gray(&r.rec), 0);
  r.bind()->dst.bits = nullptr;
  EXPECT_EQ(ImgCvCnv256GrayToBw(&r.rec), 0);
  r.bind()->src.type = IMGCV_16MRGB;
  EXPECT_EQ(ImgCvCnv256GrayTo64Gray(&r.rec), 0);
  EXPECT_EQ(ImgCvCnv256GrayToBwHalftone(nullptr), 0);
  EXPECT_EQ(r.dst.stored(0)[0], 0x66);
}

}  // namespace
