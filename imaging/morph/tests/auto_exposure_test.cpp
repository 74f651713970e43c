// Automatic exposure from the histogram of a prescan area.
#include <gtest/gtest.h>

#include "images.h"

namespace {

using morph::test::TestImage;

ImgCvSettings fullScales() {
  ImgCvSettings st{};
  st.threshold = {-1, 0, 255};
  st.brightness = {-1, 0, 255};
  st.contrast = {-1, 0, 255};
  return st;
}

// A 10 x 6 grey picture of background 250 with detail pixels 0, 200, 187 in
// row 2 and 129 in row 4 (mean 129, darkest 0, lightest 200).
TestImage prescan() {
  TestImage im(IMGCV_256GRAY, 10, 6, 0, 0, 250);
  im.setPixel(3, 2, 0);
  im.setPixel(4, 2, 200);
  im.setPixel(8, 2, 187);
  im.setPixel(1, 4, 129);
  im.setPixel(9, 5, 3);  // outside the area
  return im;
}

TEST(AutoExposure, SlidersFromMeanAndExtremes) {
  const TestImage im = prescan();
  const ImgCvRect area{0, 1, 8, 4};
  ImgCvSettings st = fullScales();
  ASSERT_EQ(ImgCvAutoExposure(&im.desc(), &area, &st), 1);
  EXPECT_EQ(+st.threshold.value, 127);
  EXPECT_EQ(+st.brightness.value, 126);
  EXPECT_EQ(+st.contrast.value, 171);  // 128 + R(128 * (atan2(127, 72) / 0.785 - 1)) - 1

  // The same picture in the red components of a colour prescan, measured with
  // the red drop-out.
  TestImage colour(IMGCV_16MRGB, 10, 6);
  colour->bgrOrder = 1;
  colour->bottomUp = 1;
  for (uint32_t y = 0; y < 6; ++y)
    for (uint32_t x = 0; x < 10; ++x) colour.setPixel(x, y, (x * 25) | (y * 40) << 8 | im.pixel(x, y) << 16);
  ImgCvSettings cs = fullScales();
  cs.dropOutColor = 1;
  ASSERT_EQ(ImgCvAutoExposure(&colour.desc(), &area, &cs), 1);
  EXPECT_EQ(+cs.threshold.value, 127);
  EXPECT_EQ(+cs.brightness.value, 126);
  EXPECT_EQ(+cs.contrast.value, 171);
  EXPECT_EQ(cs.dropOutColor, 1);
}

TEST(AutoExposure, UniformAreasAndBackgroundBands) {
  TestImage flat(IMGCV_256GRAY, 4, 4, 0, 0, 77);
  const ImgCvRect all{0, 0, 3, 3};
  ImgCvSettings st = fullScales();
  st.brightness = {5, 9, 9};  // a slider whose ends meet keeps its value
  ASSERT_EQ(ImgCvAutoExposure(&flat.desc(), &all, &st), 1);
  EXPECT_EQ(+st.threshold.value, 126);  // mean 128: R(127 * 256 / 256) - 1
  EXPECT_EQ(+st.contrast.value, 127);   // R(256 / 2) - 1
  EXPECT_EQ(+st.brightness.value, 5);

  // Peak 100: the band is 95 to 105, so 96 and 104 are background and 90 is detail.
  TestImage band(IMGCV_256GRAY, 4, 4, 0, 0, 100);
  band.setPixel(0, 0, 96);
  band.setPixel(1, 0, 104);
  band.setPixel(2, 1, 90);
  band.setPixel(3, 3, 90);
  ImgCvSettings bs = fullScales();
  bs.threshold = {0, 10, 10 + 255};
  ASSERT_EQ(ImgCvAutoExposure(&band.desc(), &all, &bs), 1);
  EXPECT_EQ(+bs.threshold.value, 10 + 89 - 1);

  // Peak 30: the band is 0 to 48, so only the 60 is detail.
  TestImage dark(IMGCV_256GRAY, 4, 4, 0, 0, 30);
  dark.setPixel(0, 0, 0);
  dark.setPixel(1, 1, 48);
  dark.setPixel(2, 2, 60);
  ImgCvSettings ds = fullScales();
  ASSERT_EQ(ImgCvAutoExposure(&dark.desc(), &all, &ds), 1);
  EXPECT_EQ(+ds.threshold.value, 58);
}

TEST(AutoExposure, RefusesOtherTypesAndAreasOutsideTheImage) {
  const TestImage im = prescan();
  const ImgCvSettings before = fullScales();
  for (const ImgCvRect& bad : {ImgCvRect{-1, 0, 3, 3}, ImgCvRect{0, 0, 10, 3}, ImgCvRect{0, 0, 3, 6},
                               ImgCvRect{5, 0, 4, 3}, ImgCvRect{0, 4, 3, 3}}) {
    ImgCvSettings st = before;
    EXPECT_EQ(ImgCvAutoExposure(&im.desc(), &bad, &st), 0);
    EXPECT_EQ(std::memcmp(&st, &before, sizeof st), 0);
  }
  TestImage other(IMGCV_128GRAY, 4, 4);
  ImgCvSettings st = before;
  const ImgCvRect area{0, 0, 1, 1};
  EXPECT_EQ(ImgCvAutoExposure(&other.desc(), &area, &st), 0);
  EXPECT_EQ(ImgCvAutoExposure(&im.desc(), nullptr, &st), 0);
  EXPECT_EQ(std::memcmp(&st, &before, sizeof st), 0);
}

}  // namespace
