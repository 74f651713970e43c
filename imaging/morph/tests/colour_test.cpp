// The colour matrix, one-pixel correction and the colour correction.
#include <gtest/gtest.h>

#include "images.h"

namespace {

using morph::test::TestImage;
using morph::test::TestRecord;

// Checks that three sliders turn into a 3 by 3 colour matrix and that the matrix acts as expected
// on single pixels and whole images. matrixFor and apply wrap the library calls and return by
// value, so a check reads as input and result. The last test goes through a TestRecord, where
// bind() must run before the conversion so that the record sees the images as edited.
ImgCvColorMatrix matrixFor(ImgCvSlider hue, ImgCvSlider sat, ImgCvSlider lum) {
  ImgCvColorMatrix m{};
  ImgCvGetColorMatrix(&hue, &sat, &lum, &m);
  return m;
}

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

Rgb apply(const ImgCvColorMatrix& m, Rgb c) {
  ImgCvCrt1Pixel(&c.r, &c.g, &c.b, &m);
  return c;
}

TEST(ColorMatrix, MiddleOfTheScalesIsAlmostTheIdentity) {
  const ImgCvColorMatrix m = matrixFor({0, 100, -100}, {50, 100, -100}, {50, 100, -100});
  for (int i = 0; i < 9; ++i) {
    // Indices 0, 4 and 8 are the diagonal. The other terms are tiny but not zero, so only their
    // size is checked, and rounding to whole bytes has to hide them.
    if (i % 4 == 0) EXPECT_NEAR(+m.m[i], 0.99999999, 1e-8) << i;
    else EXPECT_NEAR(std::abs(m.m[i]), 0.000107, 0.000001) << i;
  }
  EXPECT_EQ(apply(m, {255, 0, 0}), (Rgb{255, 0, 0}));
  EXPECT_EQ(apply(m, {12, 130, 250}), (Rgb{12, 130, 250}));
}

TEST(ColorMatrix, SaturationLuminanceAndHueEnds) {
  const ImgCvColorMatrix grey = matrixFor({0, 100, -100}, {0, 100, -100}, {50, 100, -100});
  for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(+grey.m[i], 1.0 / 3);
  EXPECT_EQ(apply(grey, {30, 60, 90}), (Rgb{60, 60, 60}));

  const ImgCvColorMatrix bright = matrixFor({0, 100, -100}, {0, 100, -100}, {100, 100, -100});
  // Full luminance doubles the mean: 150 / 3 = 50 becomes 100. Below, 200 becomes 400 and clips to
  // 255.
  EXPECT_EQ(apply(bright, {100, 50, 0}), (Rgb{100, 100, 100}));
  EXPECT_EQ(apply(bright, {200, 200, 200}), (Rgb{255, 255, 255}));

  for (int hue : {100, -100}) {
    const ImgCvColorMatrix turned = matrixFor({hue, 100, -100}, {50, 100, -100}, {50, 100, -100});
    EXPECT_NEAR(+turned.m[0], -1.0 / 3, 1e-4);
    EXPECT_NEAR(+turned.m[1], 2.0 / 3, 1e-3);
    // Both scale ends give the same half turn. Red yields 255 * -1/3 = -85, clipped to 0, and 255
    // * 2/3 = 170 in the other two components.
    EXPECT_EQ(apply(turned, {255, 0, 0}), (Rgb{0, 170, 170})) << hue;
  }
  // A scale end of 0 that would divide makes its slider neutral.
  const ImgCvColorMatrix neutral = matrixFor({5, 0, 0}, {5, 0, -100}, {5, 0, -100});
  EXPECT_EQ(apply(neutral, {12, 130, 250}), (Rgb{12, 130, 250}));
}

TEST(ColorCorrection, StoresTheMatrixAndSwapsColourOrder) {
  TestImage src(IMGCV_16MRGB, 3, 2);
  src->bgrOrder = 1;
  for (uint32_t y = 0; y < 2; ++y)
    for (uint32_t x = 0; x < 3; ++x) src.setPixel(x, y, 10 * x | (100 + y) << 8 | 200 << 16);
  TestRecord r(src, TestImage(IMGCV_16MRGB, 3, 2));
  ASSERT_EQ(ImgCvColorCorrection(r.bind()), 1);
  EXPECT_NEAR(+r.rec.settings.colorMatrix.m[0], 1.0, 1e-7);
  for (uint32_t y = 0; y < 2; ++y)
    for (uint32_t x = 0; x < 3; ++x) EXPECT_EQ(r.dst.pixel(x, y), 200 | (100 + y) << 8 | 10 * x << 16);

  TestRecord grey(src, TestImage(IMGCV_256GRAY, 3, 2, 0, 0, 0x42));
  grey.rec.settings.saturation.value = 0;
  EXPECT_EQ(ImgCvColorCorrection(grey.bind()), 0);
  EXPECT_DOUBLE_EQ(+grey.rec.settings.colorMatrix.m[1], 1.0 / 3);  // stored before the types are tested
  EXPECT_EQ(grey.dst.bytes(), std::vector<uint8_t>(grey.dst.size(), 0x42));
}

}  // namespace
