/*
 * Checks how fractions for hue, chroma and brightness become nine matrix coefficients, and how
 * these change the pixels of a full colour area in place. Matrix builds the coefficients and
 * apply() runs them over a single pixel. The tests go from results that can be worked out by hand
 * to a random picture, whose plain result is the reference for the other layouts.
 */
#include <gtest/gtest.h>
#include <retouch/ic_functions.h>

#include <cmath>

#include "test_areas.h"

namespace {

struct Matrix {
  double m[9];
  Matrix(IC_FRACTION hue, IC_FRACTION chroma, IC_FRACTION bright) {
    EXPECT_EQ(icCreateColorCorrectionMatrix(&hue, &chroma, &bright, m), IC_OK);
  }
};

uint32_t apply(const Matrix& mx, uint32_t colour, const ictest::Layout& l = {}) {
  ictest::Area a(IC_RGB16M, 1, 1, l);
  a.set(0, 0, colour);
  EXPECT_EQ(icColorCorrection(mx.m, &a.info, nullptr), IC_OK);
  return a.get(0, 0);
}

TEST(ColourMatrix, IdentityGreyAndHalfTurn) {
  Matrix id({0, 1}, {0, 1}, {0, 1});
  EXPECT_DOUBLE_EQ(id.m[0], 1.0);
  EXPECT_DOUBLE_EQ(id.m[1], 0.0);
  EXPECT_DOUBLE_EQ(id.m[2], 0.0);

  Matrix grey({0, 1}, {-1, 1}, {0, 1});
  for (double e : grey.m) EXPECT_DOUBLE_EQ(e, 1.0 / 3.0);
  EXPECT_EQ(apply(grey, 0x102030), 0x202020u);  // the mean of the three channels

  Matrix half({1, 1}, {0, 1}, {0, 1});
  // At 180 degrees the diagonal is (1 - 2) / 3 = -1/3 and the other entries are 2/3. Red 255 gives
  // -85, held at 0, and 170 = 0xAA in green and blue.
  EXPECT_EQ(apply(half, 0xFF0000), 0x00AAAAu);

  // A quarter of a turn each way: -1/2 is 90 degrees, 1/2 is 270.
  Matrix ninety({-1, 2}, {0, 1}, {0, 1}), twoSeventy({1, 2}, {0, 1}, {0, 1});
  double c = std::cos(90 * (1.0 / 180.0) * 3.1415926535), s = std::sin(90 * (1.0 / 180.0) * 3.1415926535);
  EXPECT_DOUBLE_EQ(ninety.m[0], (1 + 2 * c) / 3);
  EXPECT_DOUBLE_EQ(ninety.m[1], (1 - c + std::sqrt(3.0) * s) / 3);
  EXPECT_NEAR(twoSeventy.m[1], (1 - std::sqrt(3.0)) / 3, 1e-9);
}

TEST(ColourCorrection, RoundsToSinglePrecisionThenTruncates) {
  Matrix m({0, 1}, {0, 1}, {0, 1});
  // Each row makes one output channel. Floats near 255 are about 0.000015 apart, so 254.999999
  // becomes 255 before truncation, while 254.99 stays below and gives 254 = 0xFE.
  double near[9] = {254.999999 / 255, 0, 0, 254.99 / 255, 0, 0, 0, 0, 0};
  ictest::Area a(IC_RGB16M, 1, 1);
  a.set(0, 0, 0xFF0000);
  ASSERT_EQ(icColorCorrection(near, &a.info, nullptr), IC_OK);
  EXPECT_EQ(a.get(0, 0), 0xFFFE00u);
}

TEST(ColourCorrection, EveryLayoutGivesTheSameColours) {
  Matrix m({1, 5}, {1, 3}, {-1, 4});
  ictest::Picture pic = ictest::randomPicture(IC_RGB16M, 9, 4, 3);
  ictest::Area ref(pic);
  ASSERT_EQ(icColorCorrection(m.m, &ref.info, nullptr), IC_OK);
  ictest::Picture want = ref.read();
  // Makes sure the matrix changes something; otherwise the layouts would agree even if nothing
  // were written.
  EXPECT_NE(want, pic);
  for (const auto& l : ictest::allLayouts()) {
    ictest::Area a(pic, l);
    ASSERT_EQ(icColorCorrection(m.m, &a.info, nullptr), IC_OK);
    EXPECT_EQ(a.read(), want) << ictest::describe(l);
    EXPECT_TRUE(a.outsideIntact()) << ictest::describe(l);
  }
  ictest::Area grey(IC_GRAY256, 3, 3);
  EXPECT_EQ(icColorCorrection(m.m, &grey.info, nullptr), IC_REFUSED);
  EXPECT_TRUE(grey.unchanged());
}

}  // namespace
