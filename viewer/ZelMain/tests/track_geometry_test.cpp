// The trackers' arithmetic as tables: handle and body hits of boxes, lines
// and areas, resizing past a corner, the 9-pixel minimums, and the arrow
// heads of new lines at their resolutions.
#include <gtest/gtest.h>

#include "track_geometry.h"

namespace track_geometry_test {

using zelmain::arrowHeadSizes;
using zelmain::hitArea;
using zelmain::hitBox;
using zelmain::hitLine;
using zelmain::kShapeBox;
using zelmain::kShapeLine;
using zelmain::trackAnchor;
using zelmain::TrackPoints;
using zelmain::trackRect;

TEST(TrackGeometry, HitsOfBoxesLinesAndAreas) {
  const RECT box{100, 100, 200, 150};
  struct Case {
    int32_t x, y, code;
  };
  // Handles reach 4 pixels beyond a corner (the square is [c-4, c+4)).
  for (const Case& c : {Case{96, 96, 1}, Case{103, 103, 1}, Case{95, 100, 0}, Case{96, 153, 2}, Case{203, 97, 3},
                        Case{203, 153, 4}, Case{204, 150, 0}, Case{150, 125, 9}, Case{150, 99, 0}}) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(hitBox(box, c.x, c.y), c.code);
  }
  EXPECT_EQ(hitBox(RECT{10, 10, 10, 40}, 10, 20), 0);  // an empty box is never hit
  // A slanted line is hit anywhere in its bounding box, a vertical one a
  // pixel either side, and its handles sit on its end points.
  const RECT slanted{200, 50, 100, 150}, vertical{50, 10, 50, 90};
  for (const Case& c : {Case{196, 46, 1}, Case{100, 150, 4}, Case{110, 60, 9}, Case{99, 100, 0}, Case{51, 50, 9},
                        Case{49, 50, 9}, Case{52, 50, 0}}) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(hitLine(c.x < 90 ? vertical : slanted, c.x, c.y), c.code);
  }
  // An area's edges within a pixel; never its body.
  const RECT area{0, 0, 300, 40};
  for (const Case& c : {Case{150, 0, 6}, Case{150, -1, 6}, Case{150, 1, 0}, Case{150, 39, 8}, Case{0, 20, 5},
                        Case{299, 20, 7}, Case{150, 20, 0}}) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(hitArea(area, c.x, c.y), c.code);
  }
}

RECT track(int32_t code, const RECT& item, int32_t pressX, int32_t pressY, int32_t x, int32_t y, int32_t shape,
           bool* accepted = nullptr, const RECT* grabbed = nullptr) {
  const RECT g = grabbed ? *grabbed : item;
  TrackPoints p{};
  trackAnchor(code, g, pressX, pressY, p.ax, p.ay);
  p.cx = x, p.cy = y;
  RECT out{-1, -1, -1, -1};
  const bool ok = trackRect(code, p, g, item, shape, out);
  if (accepted) *accepted = ok;
  return out;
}

bool same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(TrackGeometry, DragsByHandlesEdgesAndBody) {
  const RECT box{100, 100, 200, 150};
  struct Case {
    const char* what;
    int32_t code, x, y;
    RECT want;
  };
  for (const Case& c : {
           Case{"move", 9, 160, 140, RECT{110, 115, 210, 165}},
           Case{"top-left out", 1, 90, 80, RECT{90, 80, 200, 150}},
           Case{"top-left past the corner flips and keeps 9", 1, 202, 152, RECT{209, 159, 200, 150}},
           Case{"bottom-right in", 4, 180, 140, RECT{100, 100, 180, 140}},
           Case{"bottom-right onto the anchor", 4, 100, 100, RECT{100, 100, 109, 109}},
           Case{"bottom-left", 2, 80, 170, RECT{80, 100, 200, 170}},
           Case{"top-right", 3, 230, 90, RECT{100, 90, 230, 150}},
           Case{"left edge", 5, 120, 0, RECT{120, 100, 200, 150}},
           Case{"left edge past the right", 5, 195, 0, RECT{191, 100, 200, 150}},
           Case{"bottom edge", 8, 0, 170, RECT{100, 100, 200, 170}},
       }) {
    SCOPED_TRACE(c.what);
    const int32_t px = c.code == 9 ? 150 : 0, py = c.code == 9 ? 125 : 0;
    const RECT got = track(c.code, box, px, py, c.x, c.y, kShapeBox);
    EXPECT_TRUE(same(got, c.want)) << got.left << "," << got.top << "," << got.right << "," << got.bottom;
  }
}

TEST(TrackGeometry, LinesKeepNinePixels) {
  // A line from (100, 100) to (150, 100): its end dropped 5 pixels from
  // its start grows to 9 along its way; dropped on the start it goes 9
  // right and 9 down; its start dropped on its end likewise.
  const RECT line{100, 100, 150, 100};
  EXPECT_TRUE(same(track(4, line, 0, 0, 105, 100, kShapeLine), RECT{100, 100, 109, 100}));
  EXPECT_TRUE(same(track(4, line, 0, 0, 100, 100, kShapeLine), RECT{100, 100, 109, 109}));
  EXPECT_TRUE(same(track(1, line, 0, 0, 150, 100, kShapeLine), RECT{159, 109, 150, 100}));
  EXPECT_TRUE(same(track(4, line, 0, 0, 130, 120, kShapeLine), RECT{100, 100, 130, 120}));
  // A box's corner handle 2 dragged so that a selected line would be
  // shorter than 9: the line's step is refused.
  const RECT box{100, 100, 200, 200}, shortLine{190, 190, 200, 200};
  bool ok = true;
  track(2, shortLine, 0, 0, 199, 101, kShapeLine, &ok, &box);
  EXPECT_FALSE(ok);
}

TEST(TrackGeometry, ArrowHeadsFollowTheResolutions) {
  struct Case {
    uint32_t x, y;
    int32_t first, second;
  };
  for (const Case& c : {Case{400, 200, 90, 45}, Case{200, 400, 23, 180}, Case{400, 400, 45, 90}}) {
    int32_t a = 0, b = 0;
    arrowHeadSizes(c.x, c.y, a, b);
    EXPECT_EQ(std::pair(a, b), std::pair(c.first, c.second)) << c.x << " x " << c.y;
  }
}

}  // namespace track_geometry_test
