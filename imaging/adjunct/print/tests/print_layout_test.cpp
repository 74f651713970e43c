// The sheet layout: page areas for one, two and four pages a sheet, the
// placement of a page in its area, the position tables and white fills.
#include <gtest/gtest.h>

#include "print_state.h"

namespace {

using adjunct::print::DeviceGeometry;
using adjunct::print::halfTurnPosition;
using adjunct::print::PageArea;
using adjunct::print::pageAreaOf;
using adjunct::print::placeImage;
using adjunct::print::Placement;
using adjunct::print::quarterTurnPosition;
using adjunct::print::whiteFillByte;

TEST(PrintLayout, PageAreasOfOneTwoAndFourPagesASheet) {
  const DeviceGeometry d{4800, 6600, 100, 100, 600, 600};
  PageArea one = pageAreaOf(d, 0, 0);
  EXPECT_EQ((std::array{one.left, one.top, one.right, one.bottom, one.hRes, one.vRes}),
            (std::array{1, 1, 4799, 6599, 600, 600}));
  // half = 2350, q = min(3231, 3250).
  struct Case {
    uint32_t slot;
    std::array<int32_t, 4> ltrb;
  } four[] = {{0, {1, 1, 2349, 3230}}, {1, {2450, 1, 4798, 3230}}, {2, {1, 3369, 2349, 6598}},
              {3, {2450, 3369, 4798, 6598}}};
  for (const Case& c : four) {
    PageArea a = pageAreaOf(d, 2, c.slot);
    EXPECT_EQ((std::array{a.left, a.top, a.right, a.bottom}), c.ltrb) << c.slot;
    EXPECT_EQ(a.hRes, 294);  // rnd(600 * 2350 / 4800)
    EXPECT_EQ(a.vRes, 294);  // rnd(600 * 3231 / 6600)
  }
  // Two a sheet on portrait paper: the first page below, the second above.
  PageArea lower = pageAreaOf(d, 1, 0), upper = pageAreaOf(d, 1, 1);
  EXPECT_EQ(upper.top, 1);
  EXPECT_EQ(lower.top, 6600 - 3250);
  EXPECT_EQ(lower.right - lower.left, upper.right - upper.left);
  // On landscape paper: side by side.
  const DeviceGeometry wide{6600, 4800, 100, 100, 600, 600};
  EXPECT_EQ(pageAreaOf(wide, 1, 0).left, 1);
  EXPECT_EQ(pageAreaOf(wide, 1, 1).left, 6600 - 3250);
  // A device without pixels gives an empty area.
  PageArea none = pageAreaOf(DeviceGeometry{}, 0, 0);
  EXPECT_EQ(none.right - none.left, 0);
}

TEST(PrintLayout, FittedAndFullScalePlacement) {
  const PageArea area{1, 1, 801, 1001, 100, 100};
  // A page in the area's proportions fills it at every position.
  for (uint8_t p = 0; p < 9; ++p) {
    Placement pl = placeImage(area, 400, 500, 50, 50, p, 0, 0);
    EXPECT_EQ((std::array{pl.dx, pl.dy, pl.dw, pl.dh}), (std::array{0, 0, 800, 1000})) << int(p);
    EXPECT_EQ((std::array{pl.sx, pl.sy, pl.sw, pl.sh}), (std::array{0, 0, 400, 500}));
  }
  // A wide page fitted: full width, placed by row.
  Placement wide = placeImage(area, 800, 200, 100, 100, 1, 0, 0);
  EXPECT_EQ((std::array{wide.dx, wide.dy, wide.dw, wide.dh}), (std::array{0, 400, 800, 200}));
  Placement wideLow = placeImage(area, 800, 200, 100, 100, 2, 0, 0);
  EXPECT_EQ(wideLow.dy, 800);
  // Full scale, smaller than the area: unscaled at the position.
  Placement small = placeImage(area, 200, 100, 100, 100, 8, 1, 0);
  EXPECT_EQ((std::array{small.dx, small.dy, small.dw, small.dh}), (std::array{600, 900, 200, 100}));
  Placement centre = placeImage(area, 200, 100, 100, 100, 4, 1, 0);
  EXPECT_EQ((std::array{centre.dx, centre.dy}), (std::array{300, 450}));
  // Full scale, larger than the area: cut; position 8 prints the lower
  // right part.
  Placement cut = placeImage(area, 1000, 1200, 100, 100, 8, 1, 0);
  EXPECT_EQ((std::array{cut.sx, cut.sy, cut.sw, cut.sh}), (std::array{200, 200, 800, 1000}));
  EXPECT_EQ((std::array{cut.dx, cut.dy, cut.dw, cut.dh}), (std::array{0, 0, 800, 1000}));
  // A page resolution twice the area's: half the pixels on the device.
  Placement fine = placeImage(area, 400, 400, 200, 200, 0, 1, 0);
  EXPECT_EQ((std::array{fine.dw, fine.dh}), (std::array{200, 200}));
  // Centring a size that rounds one pixel above its room starts at 0
  // rather than wrapping.
  const PageArea odd{0, 0, 3, 3, 3, 2};
  Placement over = placeImage(odd, 1, 1, 1, 1, 4, 1, 0);
  EXPECT_GE(over.dx, 0);
  EXPECT_GE(over.dy, 0);
  EXPECT_LE(over.dy, 3);
  // Nothing divides by zero.
  Placement zero = placeImage(PageArea{0, 0, 10, 10, 0, 0}, 10, 10, 100, 100, 0, 0, 0);
  EXPECT_EQ(zero.dw, 0);
  EXPECT_EQ(placeImage(area, 10, 10, 0, 100, 0, 1, 0).dw, 0);
}

TEST(PrintLayout, PositionTablesAndWhiteFills) {
  const uint8_t quarter[9] = {2, 5, 8, 1, 4, 7, 0, 3, 6};
  for (uint8_t p = 0; p < 9; ++p) {
    EXPECT_EQ(quarterTurnPosition(p), quarter[p]);
    EXPECT_EQ(halfTurnPosition(p), 8 - p);
  }
  uint8_t pal[768] = {};
  EXPECT_EQ(whiteFillByte(1, 2, pal), 0xFF);  // no white entry
  pal[3] = pal[4] = pal[5] = 255;              // entry 1 white
  EXPECT_EQ(whiteFillByte(1, 2, pal), 0xFF);
  EXPECT_EQ(whiteFillByte(4, 16, pal), 0x11);
  EXPECT_EQ(whiteFillByte(8, 256, pal), 1);
  pal[0] = pal[1] = pal[2] = 255;  // entries 0 and 1 white: 1-bit fills 0, the last white counts otherwise
  EXPECT_EQ(whiteFillByte(1, 2, pal), 0x00);
  EXPECT_EQ(whiteFillByte(8, 256, pal), 1);
  EXPECT_EQ(whiteFillByte(24, 0, pal), 0xFF);
}

}  // namespace
