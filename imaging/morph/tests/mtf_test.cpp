// Sharpening filters and the copy of the MTF correction.
#include <gtest/gtest.h>
#include <testkit/pages.h>

#include <algorithm>
#include <cmath>

#include "images.h"

namespace {

using morph::test::TestImage;
using morph::test::TestRecord;

// Checks the sharpening filter in three ways: single centre samples worked by hand, whole images
// against a plain reimplementation, and the modes that only copy. grey3x3 and centre reduce a
// filter run to nine inputs and one output, on the smallest area the correction accepts. reference
// recomputes any pixel from the settings, including the border rule, and must stay independent of
// the library for the comparison to mean anything.
TestImage grey3x3(std::array<unsigned, 9> v) {
  TestImage im(IMGCV_256GRAY, 3, 3);
  for (uint32_t i = 0; i < 9; ++i) im.setPixel(i % 3, i / 3, v[i]);
  return im;
}

// The centre sample after the filter.
unsigned centre(std::array<unsigned, 9> v, uint8_t mode, float k1, float k2, float k3, float k4) {
  TestRecord r(grey3x3(v), TestImage(IMGCV_256GRAY, 3, 3, 0, 0, 0xFF));
  r.rec.settings.mtfMode = mode;
  r.rec.settings.K1 = k1, r.rec.settings.K2 = k2, r.rec.settings.K3 = k3, r.rec.settings.K4 = k4;
  EXPECT_EQ(ImgCvMtfCorrection(r.bind()), 1);
  return r.dst.pixel(1, 1);
}

TEST(Mtf, WorkedSamples) {
  // Mode 2 adds a horizontal and a vertical difference, each scaled by K / 8. Here 2 * 100 - (90 +
  // 90) = 20 and the vertical one is 0, giving 120.
  EXPECT_EQ(centre({100, 100, 100, 90, 100, 90, 100, 100, 100}, 2, 8, 8, 8, 8), 120u);
  // A negative horizontal difference uses K3 instead of K1: -20 * 4 / 8 = -10.
  EXPECT_EQ(centre({100, 100, 100, 110, 100, 110, 100, 100, 100}, 2, 8, 8, 4, 8), 90u);
  EXPECT_EQ(centre({250, 250, 250, 200, 250, 200, 250, 250, 250}, 2, 8, 8, 8, 8), 255u);
  EXPECT_EQ(centre({5, 5, 5, 50, 5, 50, 5, 5, 5}, 2, 8, 8, 8, 8), 0u);
  // Mode 3 weighs the corners by K2 / 16 when the difference is positive: 4 * 100 - 4 * 90 = 40.
  // With K1 at 0 the edge neighbours must not matter.
  for (unsigned edge : {0u, 100u, 255u})
    EXPECT_EQ(centre({90, edge, 90, edge, 100, edge, 90, edge, 90}, 3, 0, 16, 8, 0), 140u) << edge;
  // Only the edge neighbours count here: (440 - 400) * 16 / 16 = 40.
  EXPECT_EQ(centre({100, 110, 100, 110, 100, 110, 100, 110, 100}, 3, 16, 0, 0, 0), 140u);
  // Coefficients that make no number give 0 rather than garbage.
  EXPECT_EQ(centre({100, 110, 100, 110, 100, 110, 100, 110, 100}, 3, INFINITY, 0, 0, 0), 255u);
  // A flat area makes the edge sum 0, and 0 times infinity is not a number. In the check above the
  // sum is 40, so the result is infinite and clips to 255.
  EXPECT_EQ(centre({100, 100, 100, 100, 100, 100, 100, 100, 100}, 3, INFINITY, 0, 0, 0), 0u);
}

// A plain filter with the border rule written out, to compare against.
unsigned reference(const TestImage& src, uint32_t W, uint32_t H, uint32_t x, uint32_t y, unsigned ch,
                   const ImgCvSettings& st) {
  // Neighbours outside the area repeat its border pixels. W and H are the processed size, which
  // may be smaller than the source, so source columns beyond W are never read.
  auto N = [&](int dx, int dy) {
    const uint32_t xx = std::clamp<int>(int(x) + dx, 0, int(W) - 1), yy = std::clamp<int>(int(y) + dy, 0, int(H) - 1);
    return int(src.desc().type == IMGCV_256GRAY ? src.pixel(xx, yy) : src.pixel(xx, yy) >> (8 * ch) & 0xFF);
  };
  const int c = N(0, 0);
  double w;
  if (st.mtfMode == 2) {
    const int h = 2 * c - (N(1, 0) + N(-1, 0)), v = 2 * c - (N(0, -1) + N(0, 1));
    // The coefficients are widened to double before the division, and the terms are added in a
    // fixed order, because the results are compared exactly.
    const double a = h >= 0 ? h * (double(st.K1) / 8) : h * (double(st.K3) / 8);
    const double b = v >= 0 ? v * (double(st.K2) / 8) : v * (double(st.K4) / 8);
    w = ((a + b) + c) + 0.5;
  } else {
    const int e = 4 * c - (N(-1, -1) + N(1, -1) + N(-1, 1) + N(1, 1));
    const double a = e >= 0 ? e * (double(st.K2) / 16) : e * (double(st.K3) / 16);
    const double b = ((N(0, -1) + N(0, 1) + N(-1, 0) + N(1, 0)) - 4 * c) * (double(st.K1) / 16);
    w = ((a + b) + c) + 0.5;
  }
  // Clipping comes before the conversion, as converting a negative or too large double to unsigned
  // is undefined. The 0.5 added above turns the truncation into rounding.
  return w > 255 ? 255 : w < 0 ? 0 : unsigned(w);
}

TEST(Mtf, EveryPixelFollowsTheBorderRule) {
  const testkit::Page page = testkit::colourPage(23, 11, 5, testkit::ColourOrder::RGB);
  for (uint8_t type : {IMGCV_256GRAY, IMGCV_16MRGB}) {
    for (uint8_t mode : {2, 3}) {
      // A source wider than the destination: the last processed column is its own right neighbour.
      TestImage src(type, 23, 11);
      for (uint32_t y = 0; y < 11; ++y)
        for (uint32_t x = 0; x < 23; ++x) {
          const uint8_t* p = page.row(y) + 3 * x;
          // The grey image takes the middle byte of each page pixel.
          src.setPixel(x, y, type == IMGCV_256GRAY ? p[1] : p[0] | p[1] << 8 | p[2] << 16);
        }
      TestRecord r(src, TestImage(type, 20, 11, 0, 0, 0x77));
      r.rec.settings.mtfMode = mode;
      // Fractional and negative coefficients exercise rounding and signs that whole multiples
      // would miss.
      r.rec.settings.K1 = mode == 2 ? 6.5f : -3.25f;
      r.rec.settings.K2 = 5, r.rec.settings.K3 = 2.75f, r.rec.settings.K4 = 9;
      ASSERT_EQ(ImgCvMtfCorrection(r.bind()), 1);
      const unsigned channels = type == IMGCV_256GRAY ? 1 : 3;
      for (uint32_t y = 0; y < 11; ++y)
        for (uint32_t x = 0; x < 20; ++x)
          for (unsigned ch = 0; ch < channels; ++ch)
            ASSERT_EQ(r.dst.pixel(x, y) >> (8 * ch) & 0xFF, reference(src, 20, 11, x, y, ch, r.rec.settings))
                << int(type) << " mode " << int(mode) << " at " << x << "," << y << " channel " << ch;
    }
  }
}

TEST(Mtf, CopiesAndOrders) {
  TestImage src(IMGCV_16MRGB, 4, 3);
  // The source is bottom-up with the colour order reversed while the destination is neither, so
  // even a copy has to turn rows and swap bytes.
  src->bottomUp = 1;
  src->bgrOrder = 1;
  for (uint32_t y = 0; y < 3; ++y)
    for (uint32_t x = 0; x < 4; ++x) src.setPixel(x, y, (x + 1) | (y + 1) << 8 | 200 << 16);
  for (uint8_t mode : {0, 1, 255, 2}) {
    // A row of 13 bytes leaves one beyond the four pixels, to catch writes past the last one.
    TestRecord r(src, TestImage(IMGCV_16MRGB, 4, 3, 13, 0, 0xEE));
    r.rec.settings.mtfMode = mode;  // mode 2 with zero coefficients changes nothing
    ASSERT_EQ(ImgCvMtfCorrection(r.bind()), 1) << int(mode);
    for (uint32_t y = 0; y < 3; ++y) {
      for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(r.dst.pixel(x, y), 200 | (y + 1) << 8 | (x + 1) << 16);
      EXPECT_EQ(r.dst.stored(y)[12], 0xEE);  // bytes beyond the pixels are not touched
    }
  }
  // Grey copies take whole stored rows, padding included.
  TestImage grey(IMGCV_256GRAY, 3, 3, 5, 0, 0x31);
  // Source rows hold 5 bytes and destination rows 4, and the copy fills all 4 although the picture
  // is 3 wide. The colour path above leaves its padding alone.
  TestRecord g(grey, TestImage(IMGCV_256GRAY, 3, 3, 4, 0, 0));
  ASSERT_EQ(ImgCvMtfCorrection(g.bind()), 1);
  EXPECT_EQ(g.dst.bytes(), std::vector<uint8_t>(12, 0x31));
}

TEST(Mtf, RefusesSmallAreasAndMixedTypes) {
  struct Case {
    uint8_t srcType, dstType;
    uint32_t w, h;
  };
  // The first two cases have a side of 2, too short for a 3 by 3 neighbourhood; the next two mix
  // grey and 24-bit types, and the last two use types the correction does not take.
  for (const Case& c : {Case{7, 7, 2, 5}, Case{22, 22, 5, 2}, Case{7, 22, 5, 5}, Case{22, 7, 5, 5}, Case{6, 6, 5, 5},
                        Case{0, 0, 8, 8}}) {
    TestRecord r(TestImage(c.srcType, c.w, c.h), TestImage(c.dstType, c.w, c.h, 0, 0, 0x3C));
    // Mode 0 would only copy, yet the same limits apply.
    r.rec.settings.mtfMode = 0;
    EXPECT_EQ(ImgCvMtfCorrection(r.bind()), 0);
    EXPECT_EQ(r.dst.bytes(), std::vector<uint8_t>(r.dst.size(), 0x3C));
  }
  EXPECT_EQ(ImgCvMtfCorrection(nullptr), 0);
}

}  // namespace
