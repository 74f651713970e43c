#include <gtest/gtest.h>
#include <plat/gfx.h>

#include "golden.h"

namespace text = plat::gfx::text;
using plat::gfx::BackgroundMode;
using plat::gfx::Brush;
using plat::gfx::DeviceContext;
using plat::gfx::Font;
using plat::gfx::HatchStyle;
using plat::gfx::kBlack;
using plat::gfx::kWhite;
using plat::gfx::Pen;
using plat::gfx::PenStyle;
using plat::gfx::PixelFormat;
using plat::gfx::Point;
using plat::gfx::Rect;
using plat::gfx::RowOrder;
using plat::gfx::Surface;
using gfxtest::blackCount;
using gfxtest::inkBounds;
using gfxtest::picture;

namespace {

Surface page(int w, int h) { return Surface::create(w, h, PixelFormat::Mono1); }

}  // namespace

TEST(Shapes, RectangleOutlineAndInsideKeepTheirPixels) {
  Surface s = page(8, 6);
  DeviceContext dc(s);
  dc.setBrush(Brush::solid(kBlack));
  dc.rectangle({1, 1, 6, 5});
  EXPECT_EQ(picture(s, s.bounds()),
            "........\n"
            ".#####..\n"
            ".#####..\n"
            ".#####..\n"
            ".#####..\n"
            "........\n");
  s.fill(kWhite);
  dc.setBrush(Brush::hollow());
  dc.rectangle({6, 5, 1, 1});  // corners in any order
  EXPECT_EQ(picture(s, s.bounds()),
            "........\n"
            ".#####..\n"
            ".#...#..\n"
            ".#...#..\n"
            ".#####..\n"
            "........\n");
}

// Colour fills of every width from one pixel up cover their span exactly,
// each pixel in the brush's colour, and leave their neighbours.
TEST(Shapes, ColourFillsOfAnyWidthCoverTheirSpanExactly) {
  const plat::gfx::Rgb colour{12, 200, 77}, around{1, 2, 3};
  for (int width = 1; width <= 70; ++width) {
    Surface s = Surface::create(80, 3, PixelFormat::Bgr24);
    s.fill(around);
    DeviceContext dc(s);
    dc.fillRect({5, 1, 5 + width, 2}, Brush::solid(colour));
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 80; ++x) {
        const bool inside = y == 1 && x >= 5 && x < 5 + width;
        ASSERT_EQ(s.pixel(x, y), inside ? colour : around) << "width " << width << " at " << x << "," << y;
      }
  }
}

TEST(Shapes, WidePensAreCentredOrKeptInside) {
  Surface s = page(20, 20);
  DeviceContext dc(s);
  dc.setBrush(Brush::hollow());
  dc.setPen(Pen{PenStyle::Solid, 3, kBlack});
  dc.rectangle({5, 5, 15, 15});
  EXPECT_EQ(inkBounds(s), (Rect{4, 4, 16, 16}));
  EXPECT_EQ(blackCount(s, {7, 7, 13, 13}), 0);
  EXPECT_EQ(blackCount(s, {4, 4, 16, 7}), 12 * 3);

  s.fill(kWhite);
  dc.setPen(Pen{PenStyle::InsideFrame, 3, kBlack});
  dc.rectangle({5, 5, 15, 15});
  EXPECT_EQ(inkBounds(s), (Rect{5, 5, 15, 15}));
  EXPECT_EQ(blackCount(s, {8, 8, 12, 12}), 0);

  s.fill(kWhite);
  dc.ellipse({2, 3, 18, 13});
  EXPECT_EQ(inkBounds(s), (Rect{2, 3, 18, 13})) << "an inside-frame ellipse fills its box exactly";
}

TEST(Shapes, LinesLeaveOutTheirEndPointAndBrokenPensFollowTheirPattern) {
  Surface s = page(60, 5);
  DeviceContext dc(s);
  dc.moveTo(0, 0);
  dc.lineTo(5, 0);
  EXPECT_EQ(picture(s, {0, 0, 7, 1}), "#####..\n");
  EXPECT_EQ(dc.position(), (Point{5, 0}));

  struct Case {
    PenStyle style;
    const char* start;  // the first pixels of a 60-pixel line
  } cases[] = {
      {PenStyle::Dash, "##################......######"},
      {PenStyle::Dot, "###...###...###...###...###..."},
      {PenStyle::DashDot, "#########......###......######"},
      {PenStyle::DashDotDot, "#########...###...###...######"},
  };
  for (const Case& c : cases) {
    s.fill(kWhite);
    dc.setPen(Pen{c.style, 1, kBlack});
    dc.moveTo(0, 2);
    dc.lineTo(60, 2);
    EXPECT_EQ(picture(s, {0, 2, 30, 3}), std::string(c.start) + "\n") << int(c.style);
  }

  // A broken pen wider than one pixel draws solid; the null pen draws nothing.
  s.fill(kWhite);
  dc.setPen(Pen{PenStyle::Dash, 3, kBlack});
  dc.moveTo(2, 2);
  dc.lineTo(40, 2);
  EXPECT_EQ(blackCount(s, {3, 1, 39, 4}), 36 * 3);
  s.fill(kWhite);
  dc.setPen(Pen::fromStyleNumber(-1, 1, kBlack));
  EXPECT_EQ(dc.pen().style, PenStyle::Null);
  dc.lineTo(0, 0);
  EXPECT_EQ(blackCount(s, s.bounds()), 0);
}

TEST(Shapes, GapsOfPensAndHatchesTakeTheOpaqueBackground) {
  Surface s = page(16, 16);
  s.fill(kBlack);
  DeviceContext dc(s);
  dc.setPen(Pen{PenStyle::Null, 1, kBlack});
  dc.setBrush(Brush::hatched(HatchStyle::Cross, kBlack));
  dc.setBackgroundMode(BackgroundMode::Transparent);
  dc.rectangle(s.bounds());
  EXPECT_EQ(blackCount(s, s.bounds()), 256) << "transparent gaps leave the page";
  dc.setBackgroundMode(BackgroundMode::Opaque);
  dc.rectangle(s.bounds());
  EXPECT_EQ(blackCount(s, s.bounds()), 2 * 16 + 2 * 16 - 4);
  EXPECT_EQ(picture(s, {0, 0, 9, 2}), "#########\n#.......#\n");
}

TEST(Shapes, HatchesAreAlignedToTheSurface) {
  struct Case {
    HatchStyle hatch;
    const char* rows;  // an 8 x 3 corner of a fill from (0, 0)
  } cases[] = {
      {HatchStyle::Horizontal, "########\n........\n........\n"},
      {HatchStyle::Vertical, "#.......\n#.......\n#.......\n"},
      {HatchStyle::FDiagonal, "#.......\n.#......\n..#.....\n"},
      {HatchStyle::BDiagonal, ".......#\n......#.\n.....#..\n"},
      {HatchStyle::Cross, "########\n#.......\n#.......\n"},
      {HatchStyle::DiagCross, "#......#\n.#....#.\n..#..#..\n"},
  };
  for (const Case& c : cases) {
    Surface s = page(24, 24);
    DeviceContext dc(s);
    dc.fillRect({0, 0, 24, 24}, Brush::hatched(c.hatch, kBlack));
    EXPECT_EQ(picture(s, {0, 0, 8, 3}), c.rows) << int(c.hatch);
    EXPECT_EQ(picture(s, {8, 8, 16, 11}), c.rows) << "repeats every 8 pixels";
  }
}

TEST(Shapes, ClipAndSurfaceEdgesLimitDrawing) {
  Surface s = page(20, 20);
  DeviceContext dc(s);
  dc.setClipRect({5, 5, 10, 10});
  dc.fillRect({0, 0, 20, 20}, Brush::solid(kBlack));
  EXPECT_EQ(inkBounds(s), (Rect{5, 5, 10, 10}));
  dc.clearClip();
  s.fill(kWhite);
  dc.setPen(Pen{PenStyle::Solid, 9, kBlack});
  dc.ellipse({-50, -50, 70, 70});
  dc.moveTo(-100, 10);
  dc.lineTo(100, 10);
  dc.setPen(Pen{PenStyle::Solid, 1 << 30, kBlack});
  dc.rectangle({-(1 << 28), 0, 1 << 28, 10});
  Font huge;
  huge.height = 1 << 30;
  dc.setFont(huge);
  Rect wide{0, 0, 1 << 30, 1 << 30};
  dc.drawText("A", wide, text::WordBreak);
  SUCCEED() << "drawing far outside the surface is cut, not a fault";
}

TEST(Shapes, PensAndBrushesGolden) {
  Surface s = Surface::create(160, 120, PixelFormat::Mono1, RowOrder::TopDown, 1);
  DeviceContext dc(s);
  for (int style = 0; style <= 4; ++style) {
    dc.setPen(Pen::fromStyleNumber(style, 1, kBlack));
    dc.moveTo(4, 4 + style * 5);
    dc.lineTo(76, 4 + style * 5 + (style == 4 ? 6 : 0));
  }
  dc.setPen(Pen{PenStyle::Solid, 4, kBlack});
  Point zigzag[] = {{84, 4}, {100, 24}, {116, 6}, {132, 26}, {150, 4}};
  dc.polyline(zigzag);
  dc.setPen(Pen{PenStyle::Solid, 1, kBlack});
  for (int h = 0; h < 6; ++h) {
    dc.setBrush(Brush::hatched(HatchStyle(h), kBlack));
    dc.rectangle({4 + h * 26, 36, 4 + h * 26 + 22, 62});
  }
  dc.setBrush(Brush::solid(kWhite));
  dc.setPen(Pen{PenStyle::Solid, 2, kBlack});
  dc.ellipse({4, 68, 54, 112});
  dc.setPen(Pen{PenStyle::Dot, 1, kBlack});
  dc.setBrush(Brush::hatched(HatchStyle::DiagCross, kBlack));
  dc.roundRect({60, 68, 110, 112}, 20, 14);
  dc.setPen(Pen{PenStyle::Solid, 1, kBlack});
  dc.setBrush(Brush::solid(kBlack));
  Point star[] = {{135, 68}, {146, 110}, {116, 82}, {154, 82}, {124, 110}};
  dc.polygon(star);
  EXPECT_TRUE(gfxtest::matchesGolden(s, "pens_and_brushes"));
}
