// The send panel's layout: the panes from the window size and the
// splitters with their clamps, the resize rules, and in the window the
// drags and the placement kept per user.
#include "support.h"

#include <dispatcher/panel_layout.h>

#include <gtest/gtest.h>

namespace dispatcher {
namespace {

TEST(PaneLayout, SplittersAreClampedAndThePanesFollowThem) {
  struct Case {
    double x, y;
    int w, h;
    int wantX, wantY;
  } cases[] = {
      {4200, 2910, 9600, 6825, 4200, 2910},  // as wished
      {100, 100, 9600, 6825, 1730, 1000},    // below both lower bounds
      {9000, 9000, 9600, 6825, 7870, 5570},  // beyond W - 1730 and H - 1000 - 255
      {2000, 2000, 3000, 6825, 1270, 2000},  // narrower than twice the bound: the upper bound wins
      {2000, 999, 9600, 1500, 2000, 1000},   // a low window: 1000 even beyond H - 1255
      {2000, 1000, 9600, 1500, 2000, 245},   // ... but a wish of 1000 is pulled back
  };
  for (const Case& c : cases) {
    const PaneLayout l = arrangePanes(c.x, c.y, c.w, c.h);
    EXPECT_EQ(l.x, c.wantX) << c.x << " " << c.w;
    EXPECT_EQ(l.y, c.wantY) << c.y << " " << c.h;
  }
  const PaneLayout l = arrangePanes(4200, 2910, 9600, 6825);
  EXPECT_EQ(l.tabStrip, (TwipRect{795, 120, 3405, 2760}));
  EXPECT_EQ(l.splitter, (TwipRect{4200, 120, 120, 2760}));
  EXPECT_EQ(l.lower, (TwipRect{720, 3060, 8720, 2710}));
  EXPECT_EQ(l.comment, (TwipRect{120, 480, 8600, 1870}));
  EXPECT_EQ(l.coverList.top, 480 + 1870 + 75);
  EXPECT_EQ(l.lowerLabelsTop, 480 + 1870 + 165);
  EXPECT_EQ(l.recipientFrame, (TwipRect{4320, 120, 5180, 2760}));
  EXPECT_EQ(l.recipientList.width, 5180 - 420);
  EXPECT_EQ(l.bookFrame, (TwipRect{840, 480, 3280, 2260}));
  EXPECT_EQ(l.paneHeight, 2205);
  EXPECT_EQ(l.splitter2, (TwipRect{800, 2910, 8640, 120}));
  EXPECT_EQ(l.splitterLine, (TwipRect{800, 2910, 8620, 45}));
}

TEST(PaneLayout, TheTreeWidthAndTheResizeRules) {
  struct Tree {
    double x;
    int frame, width, listLeft, listWidth;
  } trees[] = {{100, 3280, 350, 390, 2790}, {3000, 3280, 2580, 2620, 560}, {1000, 3280, 1000, 1040, 2140},
               {400, 900, 200, 240, 560}};
  for (const Tree& t : trees) {
    const TreeLayout l = sizeTreeAndList(t.x, t.frame);
    EXPECT_EQ(l.treeWidth, t.width) << t.x;
    EXPECT_EQ(l.splitterLeft, t.width);
    EXPECT_EQ(l.listLeft, t.listLeft);
    EXPECT_EQ(l.listWidth, t.listWidth);
  }
  struct Resize {
    double left;
    int w, lastW;
    double x;
  } xs[] = {{4000, 1500, 1600, 1730}, {4000, 9000, 1000, 3635}, {4000, 10600, 9600, 4500}, {4000, 1600, 9600, 1730}};
  for (const Resize& r : xs) EXPECT_EQ(resizedSplitterX(r.left, r.w, r.lastW), r.x) << r.w << " " << r.lastW;
  struct ResizeY {
    double top;
    int h, lastH;
    double y;
  } ys[] = {{2910, 900, 800, 1000}, {2910, 3000, 900, 1000}, {2910, 7825, 6825, 3410}, {2910, 900, 6825, 1000}};
  for (const ResizeY& r : ys) EXPECT_EQ(resizedSplitterY(r.top, r.h, r.lastH), r.y) << r.h << " " << r.lastH;
  // A press and release without a move leaves the horizontal splitter where it was.
  EXPECT_EQ(releasedSplitterY(2910, 2910, false), 2910);
  EXPECT_EQ(releasedSplitterY(3500, 2910, true), 3440);
  EXPECT_EQ(barPosition(100, 9600), 500);
  EXPECT_EQ(barPosition(9500, 9600), 9100);
}

}  // namespace
}  // namespace dispatcher
