// The conversion rule between view pixels and annotation units, and the
// conversions of line weights, arrowheads and fonts that build on it.
#include <gtest/gtest.h>
#include <zelcmn/annotation_parts.h>

#include <climits>
#include <cstring>

namespace {

struct UnitCase {
  uint32_t xres, yres, zoom;
  int32_t vx, vy;  // view pixels
  int32_t sx, sy;  // stored units
  int32_t bx, by;  // view pixels read back
};

class UnitRule : public ::testing::TestWithParam<UnitCase> {};

TEST_P(UnitRule, ConvertsAndReadsBack) {
  const UnitCase& c = GetParam();
  int32_t sx = 0, sy = 0, bx = 0, by = 0;
  AntUnitFromView(c.vx, c.vy, c.xres, c.yres, c.zoom, &sx, &sy);
  EXPECT_EQ(sx, c.sx);
  EXPECT_EQ(sy, c.sy);
  AntUnitToView(sx, sy, c.xres, c.yres, c.zoom, &bx, &by);
  EXPECT_EQ(bx, c.bx);
  EXPECT_EQ(by, c.by);
}

INSTANTIATE_TEST_SUITE_P(Table, UnitRule,
                         ::testing::Values(
                             // 400 dpi at 100 percent: the identity, signs kept.
                             UnitCase{400, 400, 10000, 123, -45, 123, -45, 123, -45},
                             // Past 42950 the 32-bit products would overflow.
                             UnitCase{400, 400, 10000, 42950, -50000, 42950, -50000, 42950, -50000},
                             UnitCase{400, 400, 10000, 2000000, 7, 2000000, 7, 2000000, 7},
                             // The display uses square pixels at the larger resolution.
                             UnitCase{200, 100, 10000, 100, 100, 200, 200, 100, 100},
                             UnitCase{100, 200, 10000, 100, 100, 200, 200, 100, 100},
                             UnitCase{204, 196, 10000, 100, 100, 196, 196, 100, 100},
                             UnitCase{204, 196, 5000, 51, -51, 200, -200, 51, -51},
                             UnitCase{300, 300, 5000, 150, 75, 400, 200, 150, 75},
                             // At high zoom a view pixel is finer than a unit: the read-back
                             // is the nearest pixel of the stored unit.
                             UnitCase{600, 600, 40000, 1000, -1, 167, 0, 1004, 0},
                             // Zoom 0 counts as 1 (1/100 percent).
                             UnitCase{400, 400, 0, 1, 0, 10000, 0, 1, 0}));

TEST(UnitRule, HoldsResultsThatPass32BitsAtTheLimit) {
  int32_t sx = 0, sy = 0;
  AntUnitFromView(INT32_MAX, INT32_MIN, 400, 400, 1, &sx, &sy);
  EXPECT_EQ(sx, INT32_MAX);
  EXPECT_EQ(sy, INT32_MIN);
  // A resolution of 0 counts as 1 instead of dividing by it.
  AntUnitFromView(1, 1, 0, 0, 10000, &sx, &sy);
  EXPECT_EQ(sx, 400);
  EXPECT_EQ(sy, 400);
}

TEST(DrawForView, WeightIsNeverBelowOnePixel) {
  struct Case {
    int32_t weight;
    uint32_t zoom;
    int32_t expected;
  };
  for (Case c : {Case{1, 5000, 1}, Case{0, 10000, 1}, Case{-3, 10000, 1}, Case{3, 20000, 6}, Case{1, 1000, 1}}) {
    ZelAntDraw d{};
    d.lineWeight = c.weight;
    int32_t w = 0;
    ASSERT_EQ(AntGetDrawWeightForView(&d, c.zoom, &w), 0);
    EXPECT_EQ(w, c.expected) << c.weight << " at " << c.zoom;
  }
}

TEST(DrawForView, ArrowheadsStayWithinTheFileFormsFields) {
  ZelAntDraw d{};
  d.arrowStyle = 16;
  d.arrowHalfWidth = 1, d.arrowLength = 1;
  int32_t style = 0, h = 0, l = 0;
  ASSERT_EQ(AntGetDrawArrowForView(&d, 400, 400, 10000, &style, &h, &l), 0);
  EXPECT_EQ(style, 16);
  EXPECT_EQ(h, 3);
  EXPECT_EQ(l, 6);
  d.arrowHalfWidth = 5000, d.arrowLength = 5000;
  AntGetDrawArrowForView(&d, 400, 400, 10000, &style, &h, &l);
  EXPECT_EQ(h, 4095);
  EXPECT_EQ(l, 4095);
  // A heavy line widens the head by its weight less one.
  d.arrowHalfWidth = 45, d.arrowLength = 90, d.lineWeight = 5;
  AntGetDrawArrowForView(&d, 400, 400, 10000, &style, &h, &l);
  EXPECT_EQ(h, 49);
  EXPECT_EQ(l, 94);
  // Stored from view pixels at 200 x 100: each along its own axis, the
  // longer axis brought to the shorter's scale.
  ASSERT_EQ(AntSetDrawArrowFromView(&d, 16, 10, 10, 200, 100), 0);
  EXPECT_EQ(d.arrowLength, 20);
  EXPECT_EQ(d.arrowHalfWidth, 20);
}

TEST(TextForView, FontSizesScaleFromPointsAndKeepTheirSign) {
  ZelAntText part{};
  ASSERT_EQ(AntGetTextFontForView(&part, nullptr, 96, 96, 10000), 0);  // no font: nothing to do
  LOGFONTA font{};
  font.lfHeight = -10;
  font.lfWidth = 0;
  part.font = &font;
  LOGFONTA out{};
  ASSERT_EQ(AntGetTextFontForView(&part, &out, 96, 96, 10000), 0);
  EXPECT_EQ(out.lfHeight, -13);
  EXPECT_EQ(out.lfWidth, 0);
  // A size that scales to nothing stays one pixel, in its own sign.
  font.lfHeight = -1, font.lfWidth = 1;
  AntGetTextFontForView(&part, &out, 72, 72, 100);
  EXPECT_EQ(out.lfHeight, -1);
  EXPECT_EQ(out.lfWidth, 1);
  EXPECT_EQ(AntGetTextFontForView(nullptr, &out, 72, 72, 100), 502);
}

}  // namespace
