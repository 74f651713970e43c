#include <gtest/gtest.h>
#include <retouch/ic_functions.h>

#include <cmath>
#include <vector>

#include "test_areas.h"

namespace {

struct Work {
  IC_MEMINFO area[3]{};
  std::vector<uint8_t> mem[3];
  uint8_t code = 0;
  explicit Work(const IC_MEMINFO& page) {
    for (auto& a : area) a = {page.wImgType, page.wBGROrder, page.wBottomUp, 0, 0, 0, 0, nullptr, 0, 0};
    code = icCalculateMemorySizeForDetectionSlantAngle(&page, &area[0], &area[1], &area[2]);
    for (int i = 0; i < 3; ++i) {
      mem[i].assign(size_t(area[i].dwBytesPerLine) * area[i].dwLines, 0);
      area[i].lpBits = mem[i].empty() ? nullptr : mem[i].data();
    }
  }
  uint8_t detect(const IC_MEMINFO& page, const IC_PALINFO* pal, double& angle) {
    return icDetectionSlantAngle(&angle, &page, pal, &area[0], &area[1], &area[2], nullptr);
  }
};

TEST(SkewSizes, WorkAreasByPageTypeAndSize) {
  IC_MEMINFO grey{IC_GRAY256, 0, 1, 0, 0, 2480, 3508, nullptr, 2480, 3508};
  Work g(grey);
  EXPECT_EQ(g.code, 5);
  EXPECT_EQ(g.area[0].dwWidth, 500u);
  EXPECT_EQ(g.area[0].dwHeight, 707u);
  EXPECT_EQ(g.area[0].dwBytesPerLine, 63u);
  EXPECT_EQ(g.area[0].wBottomUp, 0);
  EXPECT_EQ(g.area[2].wImgType, IC_BW);
  EXPECT_EQ(g.area[2].dwBytesPerLine, 310u);
  EXPECT_EQ(g.area[2].dwLines, 3508u);
  EXPECT_EQ(g.area[1].wImgType, IC_GRAY256);
  EXPECT_EQ(g.area[1].dwWidth | g.area[1].dwHeight | g.area[1].dwBytesPerLine | g.area[1].dwLines, 0u);

  IC_MEMINFO fax{IC_BW, 0, 0, 0, 0, 1728, 2200, nullptr, 216, 2200};
  Work f(fax);
  EXPECT_EQ(f.code, 4);
  EXPECT_EQ(f.area[1].dwWidth, 2000u);
  EXPECT_EQ(f.area[1].dwHeight, 2546u);
  EXPECT_EQ(f.area[1].dwBytesPerLine, 250u);
  fax.dwWidth = 2480, fax.dwHeight = 3508;
  EXPECT_EQ(Work(fax).code, 1);
  IC_MEMINFO colour{IC_RGB16M, 0, 0, 0, 0, 2000, 3000, nullptr, 6000, 3000};
  EXPECT_EQ(Work(colour).code, 7);
}

// The worked stroke of the reduced picture (500 pixels across): a line of
// 100 pixels in line 10 whose staircase climbs down to the left for four
// lines, drawn at `scale` page pixels a reduced pixel, mirrored if asked.
void drawStroke(ictest::Area& page, uint32_t scale, bool mirror, uint32_t black) {
  auto run = [&](uint32_t line, uint32_t from, uint32_t to) {
    for (uint32_t c = from; c <= to; ++c) {
      uint32_t col = mirror ? 499 - c : c;
      for (uint32_t y = 0; y < scale; ++y)
        for (uint32_t x = 0; x < scale; ++x) page.set(col * scale + x, line * scale + y, black);
    }
  };
  run(10, 300, 399);
  for (uint32_t k = 1; k <= 4; ++k) run(10 + k, 300 - 20 * k, 319 - 20 * k);
}

TEST(SkewDetection, MeasuresTheStaircaseThroughEveryRoad) {
  const double want = std::atan(4.0 / 81.0) * 57.29577951471995;
  IC_PALINFO greyPal{};
  greyPal.wImgType = IC_GRAY256;
  icGetColorPalette(&greyPal);
  struct Road {
    uint16_t type;
    uint32_t width, height, scale;
    ictest::Layout layout;
  };
  // Large pages are reduced directly; a smaller one is scaled to 2000 first.
  for (const Road& road : {Road{IC_BW, 2500, 2500, 5, {}}, Road{IC_GRAY256, 2500, 2500, 5, {true, 3, 0}},
                           Road{IC_BW, 1000, 1400, 2, {true, 5, 1}}}) {
    for (bool mirror : {false, true}) {
      SCOPED_TRACE(testing::Message() << road.type << " " << road.width << (mirror ? " mirrored" : ""));
      ictest::Area page(road.type, road.width, road.height, road.layout);
      page.fill(road.type == IC_BW ? 1 : 255);
      drawStroke(page, road.scale, mirror, 0);
      Work w(page.info);
      double angle = 99;
      ASSERT_EQ(w.detect(page.info, &greyPal, angle), IC_OK);
      EXPECT_NEAR(angle, mirror ? -want : want, 1e-12);
      EXPECT_NEAR(std::fabs(angle), 2.8271, 1e-4);
    }
  }
}

TEST(SkewDetection, NoInkOrNoLongStrokeGivesZero) {
  ictest::Area page(IC_BW, 2500, 2500);
  page.fill(1);
  Work w(page.info);
  double angle = 5;
  ASSERT_EQ(w.detect(page.info, nullptr, angle), IC_OK);
  EXPECT_EQ(angle, 0.0);
  // A staircase of only two lines below its stroke (minimum rise 2) and a
  // stroke starting at column 0 give nothing.
  ictest::Area short_(IC_BW, 2500, 2500);
  short_.fill(1);
  for (uint32_t c = 0; c < 100 * 5; ++c)
    for (uint32_t y = 0; y < 5; ++y) short_.set(c, 50 + y, 0);
  for (uint32_t k = 1; k <= 2; ++k)
    for (uint32_t c = (300 - 20 * k) * 5; c < (320 - 20 * k) * 5; ++c)
      for (uint32_t y = 0; y < 5; ++y) short_.set(c, (20 + k) * 5 + y, 0);
  for (uint32_t c = 300 * 5; c < 400 * 5; ++c)
    for (uint32_t y = 0; y < 5; ++y) short_.set(c, 20 * 5 + y, 0);
  Work s(short_.info);
  ASSERT_EQ(s.detect(short_.info, nullptr, angle), IC_OK);
  EXPECT_EQ(angle, 0.0);
}

TEST(SkewDetection, FailuresLeaveTheAngleZero) {
  ictest::Area page(IC_GRAY256, 300, 200);
  Work w(page.info);
  w.area[2].wImgType = IC_GRAY256;  // not black and white
  double angle = 7;
  EXPECT_EQ(w.detect(page.info, nullptr, angle), IC_REFUSED);
  EXPECT_EQ(angle, 0.0);
  // A first work area that is not smaller than the picture.
  ictest::Area bw(IC_BW, 2500, 2500);
  Work big(bw.info);
  big.area[0].dwWidth = 2500;
  big.mem[0].assign(size_t(2500) * big.area[0].dwLines, 0);
  big.area[0].dwBytesPerLine = 313;
  big.area[0].lpBits = big.mem[0].data();
  angle = 7;
  EXPECT_EQ(big.detect(bw.info, nullptr, angle), IC_REFUSED);
  EXPECT_EQ(angle, 0.0);
}

}  // namespace
