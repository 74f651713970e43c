// The designer's page geometry as tables: the hit test, the cursor display,
// the font and width rules, zoom with the rescale of every frame, the grid,
// the paper, the resize layout, scrolling and ClearSheet.
#include "support.h"

#include <gtest/gtest.h>

namespace coverlet::designer::testing {
namespace {

// The code groups the edges by direction: 9 for left and right, 7 for top and bottom, 8 for
// top-left and bottom-right, 6 for the other two corners. It can't tell which side was hit, so
// edgeHit carries that: both (2, 25) and (98, 25) give code 9, but edges 8 and 16. Code 100 is the
// inside and -1 the outside. Code 0 is a point within the frame that belongs to no band, such as
// the column x = 0, or (5, 2), which lies between the corner and the top band.
TEST(HitTest, BandsAndCornersOfAFrame) {
  struct Case {
    float w, h, x, y;
    int16_t code, edge;
  };
  const Case cases[] = {
      {100, 50, 2, 2, 8, 3},      {100, 50, 50, 2, 7, 5},   {100, 50, 98, 25, 9, 16},
      {100, 50, 2, 48, 6, 22},    {100, 50, 50, 25, 100, 0}, {100, 50, 0, 25, 0, 0},
      {100, 50, 5, 2, 0, 0},      {100, 50, 101, 25, -1, 0}, {100, 50, 98, 2, 6, 11},
      {100, 50, 98, 48, 8, 30},   {100, 50, 50, 48, 7, 24},  {100, 50, 2, 25, 9, 8},
      {8, 50, 4, 25, 9, 8},  // 8 wide: the left band wins and x = 4 is not inside
      {100, 50, -1, 25, -1, 0},
  };
  for (const Case& c : cases) {
    const HitResult r = hitTestFrame(c.w, c.h, c.x, c.y);
    EXPECT_EQ(r.code, c.code) << c.w << "x" << c.h << " at " << c.x << "," << c.y;
    EXPECT_EQ(r.edgeHit, c.edge) << c.w << "x" << c.h << " at " << c.x << "," << c.y;
  }
}

// The coordinates go in by reference and come back converted, so a caller must not convert them
// again: 30 / 15 = 2 and 750 / 15 = 50. The hit is then judged in pixels, and x = 2 falls in the
// left band, code 9.
TEST(HitTest, TwipsBecomePixelsInTheCallersVariables) {
  float x = 30, y = 750;  // 2 and 50 pixels at 15 twips a pixel
  const HitResult r = hitTestFrameTwips(100, 100, x, y, 15, 15);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 50);
  EXPECT_EQ(r.code, 9);
}

TEST(CursorDisplay, CentimetresCutToTheMillimetre) {
  struct Case {
    float pixels, zoom;
    const char* piece;
  };
  const Case cases[] = {{0, 1, "0.0"},     {400, 0.5f, "10.0"}, {39.9f, 1, "0.4"}, {400, 1, "5.0"},
                        {987, 1, "12.3"},  {7999, 1, "99.9"},   {100, 0.25f, "5.0"}, {-8, 1, "-0.1"},
                        {-3, 1, "0.0"}};
  for (const Case& c : cases) EXPECT_EQ(cursorPiece(c.pixels, c.zoom), c.piece) << c.pixels << " at " << c.zoom;
  EXPECT_EQ(cursorPositionText(400, 987, 0, 1), "X : Y 5.0 : 12.3");
  EXPECT_EQ(cursorPositionText(400, 987, 2, 1), "X : Y 5.0 : 12.3");
  // With 1 as the third argument there is no text at all, while 0 and 2 give the same one.
  EXPECT_FALSE(cursorPositionText(400, 987, 1, 1));
}

TEST(Rescale, FontSizesAndLineWidths) {
  struct FontCase {
    float size, zoom, prev, expect;
  };
  // The size is multiplied by zoom / prev. 60 doubled is 120 and is cut to 99, yet 50 doubled
  // stays at exactly 100. The cut isn't undone on the way back: 99 halved is 49.5, not the 60 it
  // came from.
  const FontCase fonts[] = {{60, 1, 0.5f, 99}, {99, 0.5f, 1, 49.5f}, {50, 1, 0.5f, 100}, {10.5f, 0.25f, 0.5f, 5.25f}};
  for (const FontCase& c : fonts)
    EXPECT_FLOAT_EQ(scaleFont({.name = "x", .size = c.size, .bold = true}, c.zoom, c.prev).size, c.expect)
        << c.size << " " << c.prev << "->" << c.zoom;
  EXPECT_TRUE(scaleFont({.name = "x", .size = 60, .bold = true}, 1, 0.5f).bold);

  struct WidthCase {
    int width, style;
    float zoom, prev;
    int expect;
  };
  // Halves round to the even neighbour, which is why 1.5 and 2.5 both give 2. The solid and
  // inside-solid styles keep a scaled width of at least 1; a dashed line is 1 wide even when the
  // zoom doesn't change.
  const WidthCase widths[] = {
      {3, kLineSolid, 0.25f, 0.5f, 2},  // 1.5 rounds to 2
      {3, kLineSolid, 1, 0.5f, 6},      {5, kLineSolid, 0.25f, 0.5f, 2},  // 2.5 rounds to 2
      {1, kLineSolid, 0.25f, 0.5f, 1},  // below 1
      {6, kLineDash, 1, 1, 1},          {4, kLineInsideSolid, 0.5f, 1, 2},
  };
  for (const WidthCase& c : widths)
    EXPECT_EQ(scaledBorderWidth(c.width, c.style, c.zoom, c.prev), c.expect) << c.width << " style " << c.style;
}

class ModelTest : public DesignerTest {};

TEST_F(ModelTest, StartsAsTheWindowLoadsIt) {
  SheetModel& m = model();
  EXPECT_EQ(m.paperWidth, 1728);
  EXPECT_EQ(m.paperHeight, 2340);
  EXPECT_EQ(m.zoomFactor, 0.5f);
  EXPECT_EQ(m.gridPitchPixels, 20);
  EXPECT_EQ(m.dateFormatNo, 23);  // label 500
  // The templates come first in the window's order.
  ASSERT_GE(m.order().size(), size_t(kKindCount));
  for (int k = 0; k < kKindCount; ++k) EXPECT_EQ(m.order()[k], (ControlRef{Kind(k), 0}));
}

// Each zoom step works on the values the previous step left, so rounding and cutting add up. The
// solid line goes 3, then 1.5 rounded to 2, then 2 x 4 = 8, where a direct step from 1/2 to 1:1
// would give 6. The font goes 60, 30, 120 and is cut to 99.
TEST_F(ModelTest, ZoomScalesEveryFrameFromItsCurrentValues) {
  SheetModel& m = model();
  Item& f = m.load(Kind::Text4, 100);
  f.visible = true;
  f.left = 50, f.top = 100, f.width = 60, f.height = 20;  // page (100, 200) at 1/2
  f.font.size = 60;
  Item& l = m.load(Kind::Line1, 100);
  l.visible = true;
  l.x1 = 10, l.y1 = 20, l.x2 = 110, l.y2 = 20;
  l.borderWidth = 3;
  l.borderStyle = kLineSolid;
  Item& d = m.load(Kind::Line1, 101);
  d.visible = true;
  d.borderWidth = 3;
  d.borderStyle = kLineDash;

  m.zoomCommand(2);  // 1/4
  EXPECT_FLOAT_EQ(f.left, 25);
  EXPECT_FLOAT_EQ(f.top, 50);
  EXPECT_FLOAT_EQ(f.font.size, 30);
  EXPECT_EQ(l.borderWidth, 2);
  EXPECT_EQ(d.borderWidth, 1);
  m.zoomCommand(0);  // 1:1, four times
  EXPECT_FLOAT_EQ(f.left, 100);
  EXPECT_FLOAT_EQ(f.top, 200);
  EXPECT_FLOAT_EQ(f.width, 120);
  EXPECT_FLOAT_EQ(l.x2, 220);
  EXPECT_EQ(l.borderWidth, 8);
  EXPECT_FLOAT_EQ(f.font.size, 99);  // 120 is cut to 99
  EXPECT_EQ(m.bandTop, 2340);
  EXPECT_FLOAT_EQ(m.vRulerLength, 3000);

  // Scaling starts from the current values, so a repeated command that applied its factor again
  // would make the frames grow with each click on the same menu item.
  const float before = f.left;
  m.zoomCommand(0);  // the same level again changes nothing
  EXPECT_FLOAT_EQ(f.left, before);
  EXPECT_EQ(m.zoomQuarters, 4);
}

// An off grid is a pitch of one pixel, which the zoom must leave alone: scaled like the others it
// would stop meaning off. Choosing a pitch again uses the zoom of that moment, 40 dots x 1/4 = 10
// pixels.
TEST_F(ModelTest, ZoomKeepsAnOffGridOff) {
  SheetModel& m = model();
  m.gridCommand(3);
  m.zoomCommand(2);
  EXPECT_EQ(m.gridPitchPixels, 1.0f);
  EXPECT_TRUE(m.gridLines(432, 585).xs.empty());
  m.gridCommand(1);
  EXPECT_EQ(m.gridPitchPixels, 10);
  EXPECT_EQ(m.gridPitchDots, 40);
}

TEST_F(ModelTest, GridLinesFollowThePitchAndTheScroll) {
  SheetModel& m = model();
  struct Case {
    int zoomItem, gridItem;
    float first, step;
  };
  // The step is the pitch in dots times the zoom: 20 x 1/4 = 5, 80 x 1 = 80 and 40 x 1/2 = 20.
  const Case cases[] = {{2, 0, 0, 5}, {0, 2, 0, 80}, {1, 1, 0, 20}};
  for (const Case& c : cases) {
    m.zoomCommand(c.zoomItem);
    m.gridCommand(c.gridItem);
    const GridLines g = m.gridLines(200, 200);
    ASSERT_GE(g.xs.size(), 2u);
    EXPECT_FLOAT_EQ(g.xs[0], c.first);
    EXPECT_FLOAT_EQ(g.xs[1] - g.xs[0], c.step);
    EXPECT_EQ(g.ys[1] - g.ys[0], int(c.step));
    EXPECT_LE(g.xs.back(), 210);  // only the visible part, 10 pixels past its edge
  }
  // Scrolled by 30 at a pitch of 20: lines at -10, 10, 30 ...
  m.setClientSize(300, 300, 0);
  // The layout gives the scroll bars their range; a position is held within it, so the layout has
  // to come before the scrolling.
  m.layout();
  m.setHScroll(30);
  m.setVScroll(30);
  const GridLines g = m.gridLines(m.canvas().width, m.canvas().height);
  EXPECT_FLOAT_EQ(g.xs[0], -10);
  EXPECT_FLOAT_EQ(g.xs[1], 10);
  EXPECT_EQ(g.ys[0], -10);
}

// The nested call is dropped rather than queued, so one outer call paints once. Without the guard
// the repaint handler would call itself without end. The flag must be set again afterwards, which
// the second outer call proves by painting.
TEST_F(ModelTest, DrawGridDropsANestedCall) {
  SheetModel& m = model();
  int painted = 0;
  m.onRepaint = [&] {
    ++painted;
    m.drawGrid();  // raised while the painting runs
  };
  m.drawGrid();
  EXPECT_EQ(painted, 1);
  EXPECT_TRUE(m.gridIdle);
  m.drawGrid();
  EXPECT_EQ(painted, 2);
}

TEST_F(ModelTest, PaperCommand) {
  SheetModel& m = model();
  // The client area is larger than either page at 1/2, so the canvas takes the size of the whole
  // page and shows the paper's size directly: 2780 / 2 = 1390.
  m.setClientSize(2000, 2000, 0);
  Item& f = m.load(Kind::Text4, 100);
  f.top = 1300;
  m.sheetSaved = true;
  m.paperCommand(1);
  EXPECT_EQ(m.canvas().width, 1024);
  EXPECT_EQ(m.canvas().height, 1390);
  EXPECT_EQ(m.bandTop, 1390);
  EXPECT_FALSE(m.sheetSaved);
  EXPECT_EQ(f.top, 1300);  // frames are not touched
  m.paperCommand(4);  // no such paper: kept, yet the band is placed again
  EXPECT_EQ(m.paperChecked, 1);
  EXPECT_EQ(m.paperHeight, 2780);
  // A wrong band position is planted here to show that the refused paper number still puts the
  // band back at the page's end.
  m.bandTop = 5;
  m.paperCommand(4);
  EXPECT_EQ(m.bandTop, 1390);
}

// At 1/2 the page is 864 x 1170 and fits the large client, so neither bar has a range. In the
// small one the canvas is 600 - 48 = 552 wide and 450 high, which leaves 1170 - 450 = 720 to
// scroll; the large change is half the visible width, 276. Showing the status bar takes 20 more
// from the height.
TEST_F(ModelTest, ResizeLayout) {
  SheetModel& m = model();
  m.setClientSize(2000, 2000, 0);
  ASSERT_TRUE(m.layout());
  EXPECT_EQ(m.canvas().width, 864);
  EXPECT_EQ(m.canvas().height, 1170);
  EXPECT_EQ(m.canvas().hMax, 0);
  EXPECT_EQ(m.canvas().vMax, 0);
  m.setClientSize(600, 500, 20);
  ASSERT_TRUE(m.layout());
  EXPECT_EQ(m.canvas().width, 552);
  EXPECT_EQ(m.canvas().height, 450);
  EXPECT_EQ(m.canvas().vMax, 720);
  EXPECT_EQ(m.canvas().hLargeChange, 276);
  m.statusBarVisible = true;
  ASSERT_TRUE(m.layout());
  EXPECT_EQ(m.canvas().height, 430);
  const CanvasLayout before = m.canvas();
  // 48 is just what the width loses around the canvas, so nothing would be left. layout() returns
  // false and the former canvas stays in force.
  m.setClientSize(48, 400, 0);  // too narrow: the layout stays
  EXPECT_FALSE(m.layout());
  EXPECT_EQ(m.canvas().width, before.width);
}

TEST_F(ModelTest, ScrollingMovesTheFramesThatFollowThePage) {
  SheetModel& m = model();
  m.setClientSize(400, 400, 0);
  m.layout();
  Item& shown = m.load(Kind::Text1, 100);
  shown.visible = true;
  shown.top = 100;
  // Being hidden doesn't exempt a field from scrolling: this one moves along with the shown frame,
  // while the hidden comment and the hidden line below keep their places.
  Item& hiddenField = m.load(Kind::Text2, 103);
  hiddenField.top = 100;
  Item& comment = m.at(Kind::Text5, 0);
  comment.top = 100;  // hidden: placed anew when turned on
  Item& line = m.load(Kind::Line1, 100);
  line.visible = true;
  line.y1 = 100, line.y2 = 120;
  Item& hiddenLine = m.load(Kind::Line1, 101);
  hiddenLine.y1 = 100;
  m.shape1Visible = true;

  m.setVScroll(40);
  EXPECT_EQ(shown.top, 60);
  EXPECT_EQ(hiddenField.top, 60);
  EXPECT_EQ(comment.top, 100);
  EXPECT_EQ(line.y1, 60);
  EXPECT_EQ(line.y2, 80);
  EXPECT_EQ(hiddenLine.y1, 100);
  // The band marks the end of the page and moves with it: 1170 - 40 = 1130. The selection mark is
  // hidden instead of being moved.
  EXPECT_EQ(m.bandTop, 1130);
  EXPECT_FALSE(m.shape1Visible);
  EXPECT_EQ(m.rulerTop, -40);
  EXPECT_EQ(m.lastVScroll, 40);
  EXPECT_GE(m.bandHeight, 1);

  // A dragged thumb moves the frames; the Change at its release moves nothing.
  m.setVScroll(80, true);
  EXPECT_EQ(shown.top, 20);
  m.setVScroll(80, true);
  EXPECT_EQ(shown.top, 20);
  // Beyond the range the bar stops at its maximum.
  m.setVScroll(100000);
  EXPECT_EQ(m.vScroll(), m.canvas().vMax);
  EXPECT_EQ(shown.top, 100 - float(m.canvas().vMax));
}

// Clearing removes the loaded items and leaves the template of each kind. The comment field is
// itself item 0 of its kind, so it can't be removed and is hidden and given its default width
// instead. The zoom survives and the scroll goes back to 0, so the band lies at 2340 / 4 = 585,
// and after the change to 1/2 at 1170.
TEST_F(ModelTest, ClearSheetEmptiesTheArraysAndKeepsTheGeometry) {
  SheetModel& m = model();
  m.setClientSize(400, 400, 0);
  m.layout();
  m.toggleRecipientField(3);
  m.toggleSenderField(0);
  m.showComment();
  m.load(Kind::Line1, 100);
  m.load(Kind::Shape3, 1);  // a buffer slot
  m.lineCount = 1;
  m.bufferKind[1] = "Line1";
  m.zoomCommand(2);
  m.at(Kind::Line1, 0).x2 = 77;
  m.setVScroll(20);

  m.clearSheet();
  for (int k = 0; k < kKindCount; ++k) EXPECT_EQ(m.itemCount(Kind(k)), 1u) << kindName(Kind(k));
  EXPECT_EQ(m.order().size(), size_t(kKindCount));
  EXPECT_FALSE(m.at(Kind::Text5, 0).visible);
  EXPECT_EQ(m.at(Kind::Text5, 0).width, 150);
  EXPECT_EQ(m.at(Kind::Line1, 0).x2, 77);  // the template of a line stays as it is
  EXPECT_FALSE(m.recipientChecked[3]);
  EXPECT_FALSE(m.senderChecked[0]);
  EXPECT_FALSE(m.commentChecked);
  EXPECT_EQ(m.bufferKind[1], "");
  EXPECT_EQ(m.lineCount, 0);
  EXPECT_EQ(m.vScroll(), 0);
  EXPECT_EQ(m.zoomFactor, 0.25f);
  EXPECT_EQ(m.bandTop, 585);
  m.zoomCommand(1);
  m.clearSheet();
  EXPECT_EQ(m.bandTop, 1170);
}

}  // namespace
}  // namespace coverlet::designer::testing
