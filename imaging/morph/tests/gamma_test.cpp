// Tone tables and the gamma correction.
#include <gtest/gtest.h>

#include <array>

#include "images.h"

namespace {

using morph::test::TestImage;
using morph::test::TestRecord;
using Table = std::array<uint8_t, 256>;

// Pins the 256-entry tone tables at hand-computed entries, then runs the gamma correction that
// builds such a table from the record's settings and maps pixels through it. The tone functions
// change the table they are given in place, so a check starts from a fresh identity() unless the
// table is known to be unchanged. The correction stores its table in the record, which lets the
// tests inspect it even after a refusal.
Table identity() {
  Table t;
  EXPECT_EQ(ImgCvGetDefGamma(t.data()), 256);
  return t;
}

TEST(ToneTables, BrightnessAddsTheRoundedOffset) {
  Table t = identity();
  ImgCvRefBrightnessGamma(127, 0, 255, t.data());  // R(-0.502) = 0
  EXPECT_EQ(t, identity());
  ImgCvRefBrightnessGamma(128, 0, 255, t.data());  // R(0.502) = 1
  EXPECT_EQ(t[0], 1);
  EXPECT_EQ(t[254], 255);
  EXPECT_EQ(t[255], 255);
  t = identity();
  // The offset is value * 256 / span - 128, so 0 gives -128: entry 100 clips to 0 and entry 200
  // becomes 72.
  ImgCvRefBrightnessGamma(0, 0, 100, t.data());  // -128
  EXPECT_EQ(t[100], 0);
  EXPECT_EQ(t[200], 72);
}

TEST(ToneTables, ContrastAndGammaCurves) {
  Table t = identity();
  ImgCvRefContrastGamma(0, 0, 100, t.data());
  // A slope of tan(0) = 0 flattens the curve to 127.5, which rounds to 128.
  for (uint8_t v : t) ASSERT_EQ(v, 128);

  t = identity();
  ImgCvRefContrastGamma(75, 0, 100, t.data());  // g = tan(1.5 * 0.785)
  EXPECT_EQ(t[127], 126);                       // R(-0.5 * 2.4119 + 127.5)
  EXPECT_EQ(t[128], 129);
  EXPECT_EQ(t[100], 61);  // R(-27.5 * 2.4119 + 127.5)
  EXPECT_EQ(t[10], 0);

  t = identity();
  ImgCvRefGammaGamma(100, 0, 100, t.data());  // exponent 10
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[128], 0);
  EXPECT_EQ(t[255], 255);
  t = identity();
  ImgCvRefGammaGamma(0, 0, 100, t.data());  // exponent 0.1
  EXPECT_EQ(t[0], 0);
  // This is about 146.5, so the entry also shows that the curve rounds rather than truncates.
  EXPECT_EQ(t[1], 147);  // 255^0.9
  EXPECT_EQ(t[255], 255);
}

TEST(ToneTables, HighlightAndShadowRamps) {
  Table t = identity();
  ImgCvRefHighlightGamma(100, 0, 100, t.data());  // t = 128
  for (int i = 128; i < 256; ++i) ASSERT_EQ(t[i], 255) << i;
  // The ramp covers entries 96 to 127 in steps of 5: 100 + 5 * 16 = 180 at 112 and 100 + 5 * 31 =
  // 255 at 127.
  EXPECT_EQ(t[96], 100);
  EXPECT_EQ(t[112], 180);
  EXPECT_EQ(t[127], 255);
  for (int i = 0; i < 96; ++i) ASSERT_EQ(t[i], i);

  t = identity();
  ImgCvRefShadowGamma(100, 0, 100, t.data());
  for (int i = 0; i < 128; ++i) ASSERT_EQ(t[i], 0) << i;
  EXPECT_EQ(t[144], 72);
  EXPECT_EQ(t[159], 154);
  for (int i = 160; i < 256; ++i) ASSERT_EQ(t[i], i);

  // Positions far beyond the scale clip everything and read nothing outside the table.
  t = identity();
  ImgCvRefHighlightGamma(1000, 0, 100, t.data());
  for (uint8_t v : t) ASSERT_EQ(v, 255);
  t = identity();
  // A shadow position below the start of the scale darkens nothing.
  ImgCvRefShadowGamma(-5, 0, 100, t.data());
  EXPECT_EQ(t, identity());
}

TEST(ToneTables, InvertAndSlidersWithoutSpan) {
  Table t = identity();
  ImgCvRefInvertGamma(0, t.data());
  EXPECT_EQ(t, identity());
  ImgCvRefInvertGamma(2, t.data());
  EXPECT_EQ(t[0], 255);
  EXPECT_EQ(t[255], 0);
  t = identity();
  // With both ends at 7 the span is 0 and cannot be divided by, so each of the five calls has to
  // leave the table alone.
  ImgCvRefBrightnessGamma(5, 7, 7, t.data());
  ImgCvRefContrastGamma(5, 7, 7, t.data());
  ImgCvRefGammaGamma(5, 7, 7, t.data());
  ImgCvRefHighlightGamma(5, 7, 7, t.data());
  ImgCvRefShadowGamma(5, 7, 7, t.data());
  EXPECT_EQ(t, identity());
  // A null table has to be tolerated; the check is simply that the call returns.
  ImgCvRefBrightnessGamma(1, 0, 2, nullptr);
}

TEST(GammaCorrection, BuildsTheTableAndMapsEveryComponent) {
  TestImage src(IMGCV_16MRGB, 4, 3);
  for (uint32_t y = 0; y < 3; ++y)
    for (uint32_t x = 0; x < 4; ++x) src.setPixel(x, y, (x * 40) | (y * 50) << 8 | (x + y) * 20 << 16);
  src->bgrOrder = 1;
  TestImage dst(IMGCV_16MRGB, 4, 3, 0, 0, 0xEE);
  TestRecord r(src, dst);
  r.rec.settings.invert = 1;
  ASSERT_EQ(ImgCvGammaCorrection(r.bind()), 1);
  EXPECT_EQ(r.rec.settings.gammaTable[0], 255);
  EXPECT_EQ(r.rec.settings.gammaTable[200], 55);
  for (uint32_t y = 0; y < 3; ++y)
    for (uint32_t x = 0; x < 4; ++x) {
      // Read from r.dst, because TestRecord holds copies and the local dst is never written.
      const unsigned in = src.pixel(x, y), out = r.dst.pixel(x, y);
      // Inverted, and the first and third bytes change places.
      EXPECT_EQ(out & 0xFF, 255 - (in >> 16));
      EXPECT_EQ(out >> 8 & 0xFF, 255 - (in >> 8 & 0xFF));
      EXPECT_EQ(out >> 16, 255 - (in & 0xFF));
    }
}

TEST(GammaCorrection, GreyCopyAndRefusedPairs) {
  TestImage src(IMGCV_256GRAY, 5, 2);
  for (uint32_t x = 0; x < 5; ++x) src.setPixel(x, 0, x * 50), src.setPixel(x, 1, 255 - x);
  TestRecord r(src, TestImage(IMGCV_256GRAY, 5, 2));
  // The middle contrast slope is tan(0.785), about 0.9992. At the ends that shifts an entry by
  // only 0.1, which rounding removes.
  ASSERT_EQ(ImgCvGammaCorrection(r.bind()), 1);  // neutral settings: the identity
  EXPECT_EQ(r.dst.bytes(), src.bytes());

  TestRecord mixed(src, TestImage(IMGCV_16MRGB, 5, 2, 0, 0, 0x11));
  mixed.rec.settings.invert = 1;
  EXPECT_EQ(ImgCvGammaCorrection(mixed.bind()), 0);
  EXPECT_EQ(mixed.rec.settings.gammaTable[0], 255);  // the table is stored before the types are tested
  EXPECT_EQ(mixed.dst.bytes(), std::vector<uint8_t>(mixed.dst.size(), 0x11));
}

}  // namespace
