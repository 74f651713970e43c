#pragma once
// The arithmetic of the annotation trackers, as plain functions on window
// rectangles: which handle or body a point hits on a box, a line or a
// header or footer area, and where a dragged handle, edge or body puts an
// item's rectangle (at least 9 pixels a side for boxes, 9 pixels long for
// lines).  Rectangles are kept as the items give them, not normalised:
// a line runs from (left, top) to (right, bottom).
#include <zelcmn/win32.h>

#include <cstdint>

namespace zelmain {

// ZelHitCode: 0 nothing, 1 to 4 the corner handles (left-top, left-bottom,
// right-top, right-bottom), 5 to 8 the edges (left, top, right, bottom),
// 9 the body.
enum ZelHitCode : int32_t {
  kHitNone = 0, kHitTopLeft = 1, kHitBottomLeft = 2, kHitTopRight = 3, kHitBottomRight = 4,
  kHitLeft = 5, kHitTop = 6, kHitRight = 7, kHitBottom = 8, kHitBody = 9
};

// The shapes a drag draws.
inline constexpr int32_t kShapeBox = 1, kShapeLine = 2;

inline constexpr int32_t kHandleSize = 8;
inline constexpr int32_t kMinimumSide = 9;

RECT normalised(const RECT& r);
RECT unionRect(const RECT& a, const RECT& b);

// The 8 x 8 handle square centred on a corner point.
RECT handleSquare(int32_t x, int32_t y);

int32_t hitBox(const RECT& r, int32_t x, int32_t y);
int32_t hitLine(const RECT& r, int32_t x, int32_t y);
// The edge bands of an area, 1 pixel either side; the body is never hit.
int32_t hitArea(const RECT& r, int32_t x, int32_t y);

// The rectangles a hit shape redraws: the normalised rectangle with the
// handles' margin (box 4, line 6, area 1).
RECT redrawBox(const RECT& r);
RECT redrawLine(const RECT& r);
RECT redrawArea(const RECT& r);

// One track step.  `code` is the hit code that started the drag, `anchor`
// and `current` the points, `grabbed` the rectangle of the item that was
// grabbed, `item` the rectangle of the item being dragged along (the same
// one or another selected item).  False when the step is refused (a line
// made too short by a box's handle 2 or 3): the shape stays as it was.
struct TrackPoints {
  int32_t ax, ay, cx, cy;
};
bool trackRect(int32_t code, const TrackPoints& p, const RECT& grabbed, const RECT& item, int32_t shape, RECT& out);

// The anchor of a resize: the grabbed rectangle's corner opposite the
// handle or edge (the press point for a move).
void trackAnchor(int32_t code, const RECT& grabbed, int32_t pressX, int32_t pressY, int32_t& ax, int32_t& ay);

// The arrow-head sizes of a new line on a page of xres x yres dpi.
void arrowHeadSizes(uint32_t xres, uint32_t yres, int32_t& first, int32_t& second);

}  // namespace zelmain
