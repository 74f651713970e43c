// Lines and figures.  One-pixel pens (and every broken style) are drawn
// here pixel by pixel; wide pens, ellipses, rounded corners and polygon
// insides go through cairo coverage masks.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "mask.h"
#include "state.h"

namespace plat::gfx {

using detail::Paint;

namespace {

// Patterns of the broken pen styles, in pixels: on, off, on, off, ...
constexpr int kDash[] = {18, 6};
constexpr int kDot[] = {3, 3};
constexpr int kDashDot[] = {9, 6, 3, 6};
constexpr int kDashDotDot[] = {9, 3, 3, 3, 3, 3};

// What one drawing call needs of the pen, with its colours already converted for the target
// surface. In drawPath the kind picks the route, thinLine pixel by pixel or widePath through a
// mask; curvedFigure strokes both kinds with cairo.
struct PenShape {
  enum class Kind { None, Thin, Wide } kind = Kind::None;
  int width = 1;
  bool inside = false;
  const int* pattern = nullptr;
  int patternLength = 0;
  Paint ink;
  Paint gap;  // paint of the pattern's gaps (none unless the background is opaque)

  int patternTotal() const {
    int t = 0;
    for (int i = 0; i < patternLength; ++i) t += pattern[i];
    return t;
  }
  // True when pixel number `step` of a path has ink.
  bool inkAt(int step) const {
    if (!pattern) return true;
    // The total for kDash is 24. Step 20 leaves 2 after the 18 inked pixels and falls in the gap;
    // step 30 wraps to 6 and has ink again. Even entries are ink, so a pattern needs an even
    // length to keep alternating across the wrap.
    int pos = step % patternTotal();
    for (int i = 0; i < patternLength; ++i) {
      if (pos < pattern[i]) return (i % 2) == 0;
      pos -= pattern[i];
    }
    return true;
  }
};

PenShape resolvePen(const Surface& s, const DeviceContext::State& st) {
  PenShape p;
  const Pen& pen = st.pen;
  if (pen.style == PenStyle::Null) return p;
  p.ink = st.clipped(detail::solidPaint(s, pen.colour));
  p.width = std::max(pen.width, 1);
  p.inside = pen.style == PenStyle::InsideFrame;
  auto broken = [&](const int* pattern, int n) {
    p.pattern = pattern;
    p.patternLength = n;
    if (st.opaque()) p.gap = st.clipped(detail::solidPaint(s, st.backgroundColour));
  };
  // Only one-pixel pens are broken up: a Dash pen of width 3 keeps a null pattern and is drawn as
  // an unbroken line.
  if (p.width == 1) {
    switch (pen.style) {
      case PenStyle::Dash: broken(kDash, 2); break;
      case PenStyle::Dot: broken(kDot, 2); break;
      case PenStyle::DashDot: broken(kDashDot, 4); break;
      case PenStyle::DashDotDot: broken(kDashDotDot, 6); break;
      default: break;
    }
  }
  p.kind = p.width == 1 ? PenShape::Kind::Thin : PenShape::Kind::Wide;
  return p;
}

void plot(Surface& s, const Rect& clip, int x, int y, const Paint& paint) {
  // Clipping happens for each pixel rather than by shortening the line, so the slope and the
  // pattern count stay the same however much of the line is hidden.
  if (clip.contains(x, y)) detail::paintSpan(s, y, x, x + 1, paint);
}

// A one-pixel line from a to b without b itself; `step` counts the pixels
// of the path for the pen's pattern.
void thinLine(Surface& s, const Rect& clip, Point a, Point b, const PenShape& pen, int& step) {
  int dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
  int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  int n = std::max(dx, dy);
  int x = a.x, y = a.y;
  // Bresenham's method, with err weighing steps in x against steps in y. From (0, 0) to (3, 1) err
  // starts at 1, the pixels are (0, 0), (1, 0) and (2, 1), and step grows by 3. When a equals b, n
  // is 0 and nothing is drawn.
  int err = (dx > dy ? dx : -dy) / 2;
  for (int i = 0; i < n; ++i, ++step) {
    if (pen.inkAt(step)) plot(s, clip, x, y, pen.ink);
    else if (!pen.gap.none()) plot(s, clip, x, y, pen.gap);
    int e = err;
    if (e > -dx) {
      err -= dy;
      x += sx;
    }
    if (e < dy) {
      err += dx;
      y += sy;
    }
  }
}

// Reads pts[0] straight away, so pts must not be empty. The extra 1 makes the right and bottom
// edges exclusive: a single point at (5, 5) with margin 0 gives 5..6 both ways.
Rect pointsBounds(std::span<const Point> pts, int margin) {
  Rect r{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
  for (const Point& p : pts) {
    r.left = std::min(r.left, p.x);
    r.top = std::min(r.top, p.y);
    r.right = std::max(r.right, p.x);
    r.bottom = std::max(r.bottom, p.y);
  }
  return Rect{r.left - margin, r.top - margin, r.right + margin + 1, r.bottom + margin + 1};
}

// A wide pen along a path through the centres of the given pixels.
void widePath(Surface& s, const Rect& clip, std::span<const Point> pts, bool closed, const PenShape& pen) {
  if (pts.empty()) return;
  detail::Mask m = detail::renderMask(pointsBounds(pts, pen.width).intersected(clip), [&](cairo_t* cr) {
    cairo_move_to(cr, pts[0].x + 0.5, pts[0].y + 0.5);
    for (size_t i = 1; i < pts.size(); ++i) cairo_line_to(cr, pts[i].x + 0.5, pts[i].y + 0.5);
    if (closed) cairo_close_path(cr);
    cairo_set_line_width(cr, pen.width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
  });
  detail::paintMask(s, m, clip, pen.ink);
}

void drawPath(Surface& s, const Rect& clip, std::span<const Point> pts, bool closed, const PenShape& pen, int& step) {
  if (pen.kind == PenShape::Kind::None || pts.size() < 2) return;
  if (pen.kind == PenShape::Kind::Wide) {
    widePath(s, clip, pts, closed, pen);
    return;
  }
  // Each segment leaves out its end, which the next one paints as its start, so a corner is not
  // painted twice. The shared step carries the pattern round corners. The last point of an open
  // path stays unpainted.
  for (size_t i = 1; i < pts.size(); ++i) thinLine(s, clip, pts[i - 1], pts[i], pen, step);
  if (closed) thinLine(s, clip, pts.back(), pts.front(), pen, step);
}

// The outline and inside of a curved figure whose path `shape` is laid
// through the centres of the outline's pixels (inset by `inset`).
template <class PathFn>
void curvedFigure(Surface& s, const Rect& clip, const Rect& box, const PenShape& pen, const Paint& fill, PathFn shape) {
  if (pen.kind == PenShape::Kind::None) {
    // Without a pen the inside fills the whole box.
    detail::Mask m = detail::renderMask(box.intersected(clip), [&](cairo_t* cr) {
      // An inset of -0.5 undoes the half pixel by which the paths are set in: an ellipse in a box
      // 10 wide grows from radius 4.5 to 5 and reaches the box's edges.
      shape(cr, -0.5);
      cairo_fill(cr);
    });
    detail::paintMask(s, m, clip, fill);
    return;
  }
  // A stroke reaches half its width to each side of its path. With width 5 the inset is 2, which
  // puts the path 2.5 from the box edge, and the stroke's outer half just touches that edge.
  double inset = pen.inside ? (pen.width - 1) / 2.0 : 0.0;
  Rect area{box.left - pen.width, box.top - pen.width, box.right + pen.width, box.bottom + pen.width};
  area = area.intersected(clip);
  if (!fill.none()) {
    detail::Mask m = detail::renderMask(area, [&](cairo_t* cr) {
      shape(cr, inset);
      cairo_fill(cr);
    });
    detail::paintMask(s, m, clip, fill);
  }
  auto stroke = [&](bool dashed) {
    return detail::renderMask(area, [&](cairo_t* cr) {
      shape(cr, inset);
      cairo_set_line_width(cr, pen.width);
      if (dashed) {
        std::vector<double> d(pen.pattern, pen.pattern + pen.patternLength);
        cairo_set_dash(cr, d.data(), int(d.size()), 0);
      }
      cairo_stroke(cr);
    });
  };
  if (pen.pattern) {
    // The unbroken stroke lays down the gap colour first and the dashes then cover it; the other
    // order would hide the ink.
    if (!pen.gap.none()) detail::paintMask(s, stroke(false), clip, pen.gap);
    detail::paintMask(s, stroke(true), clip, pen.ink);
  } else {
    detail::paintMask(s, stroke(false), clip, pen.ink);
  }
}

}  // namespace

void DeviceContext::moveTo(int x, int y) {
  state_->position = {x, y};
  // Restarts the pattern. Later lineTo calls count on from here, so a chain of lines shares one
  // run of dashes.
  state_->penStep = 0;
}

Point DeviceContext::position() const { return state_->position; }

void DeviceContext::lineTo(int x, int y) {
  Point pts[] = {state_->position, {x, y}};
  drawPath(*target_, state_->drawable(*target_), pts, false, resolvePen(*target_, *state_), state_->penStep);
  // The position moves even when the pen draws nothing. A thin pen leaves (x, y) itself unpainted,
  // and the next lineTo starts with it.
  state_->position = {x, y};
}

void DeviceContext::polyline(std::span<const Point> points) {
  // A local count, so neither the current position nor penStep changes.
  int step = 0;
  drawPath(*target_, state_->drawable(*target_), points, false, resolvePen(*target_, *state_), step);
}

void DeviceContext::fillRect(const Rect& r, const Brush& brush) {
  detail::paintRect(*target_, r, state_->drawable(*target_),
                    state_->clipped(detail::brushPaint(*target_, brush, state_->backgroundColour, state_->opaque())));
}

void DeviceContext::rectangle(const Rect& r) {
  Rect box = r.normalized();
  if (box.empty()) return;
  Surface& s = *target_;
  Rect clip = state_->drawable(s);
  PenShape pen = resolvePen(s, *state_);
  Paint fill = state_->clipped(detail::brushPaint(s, state_->brush, state_->backgroundColour, state_->opaque()));
  if (pen.kind == PenShape::Kind::None) {
    detail::paintRect(s, box, clip, fill);
    return;
  }
  if (pen.kind == PenShape::Kind::Thin) {
    detail::paintRect(s, Rect{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, clip, fill);
    int step = 0;
    int l = box.left, t = box.top, rr = box.right - 1, b = box.bottom - 1;
    if (rr == l || b == t) {
      Point line[] = {{l, t}, {rr == l ? l : box.right, b == t ? t : box.bottom}};
      drawPath(s, clip, line, false, pen, step);
    } else {
      Point loop[] = {{l, t}, {rr, t}, {rr, b}, {l, b}};
      drawPath(s, clip, loop, true, pen, step);
    }
    return;
  }
  // A wide pen is centred on the outline, or kept inside it.
  int before = pen.inside ? 0 : (pen.width - 1) / 2;
  // Without InsideFrame, width 4 gives before = 1: one pixel of the frame lies outside the box and
  // three inside. With it, all four lie inside.
  Rect outer{box.left - before, box.top - before, box.right + before, box.bottom + before};
  Rect inner{outer.left + pen.width, outer.top + pen.width, outer.right - pen.width, outer.bottom - pen.width};
  if (inner.empty()) {
    detail::paintRect(s, outer, clip, pen.ink);
    return;
  }
  detail::paintRect(s, inner, clip, fill);
  // Top and bottom take the full width and the sides fit between them, so no pixel is painted
  // twice and the corners stay square, unlike the round joins of widePath.
  detail::paintRect(s, Rect{outer.left, outer.top, outer.right, inner.top}, clip, pen.ink);
  detail::paintRect(s, Rect{outer.left, inner.bottom, outer.right, outer.bottom}, clip, pen.ink);
  detail::paintRect(s, Rect{outer.left, inner.top, inner.left, inner.bottom}, clip, pen.ink);
  detail::paintRect(s, Rect{inner.right, inner.top, outer.right, inner.bottom}, clip, pen.ink);
}

void DeviceContext::ellipse(const Rect& r) {
  Rect box = r.normalized();
  if (box.empty()) return;
  Surface& s = *target_;
  double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
  // One less than the box size, because the path joins pixel centres: a box from 0 to 10 has cx =
  // 5 and rx = 4.5, so the path runs from 0.5 to 9.5, the centres of pixels 0 and 9.
  double rx = (box.width() - 1) / 2.0, ry = (box.height() - 1) / 2.0;
  curvedFigure(s, state_->drawable(s), box, resolvePen(s, *state_),
               state_->clipped(detail::brushPaint(s, state_->brush, state_->backgroundColour, state_->opaque())),
               [&](cairo_t* cr, double inset) { detail::ellipsePath(cr, cx, cy, rx - inset, ry - inset); });
}

void DeviceContext::roundRect(const Rect& r, int ellipseWidth, int ellipseHeight) {
  Rect box = r.normalized();
  if (box.empty()) return;
  Surface& s = *target_;
  double rx = std::abs(ellipseWidth) / 2.0, ry = std::abs(ellipseHeight) / 2.0;
  curvedFigure(s, state_->drawable(s), box, resolvePen(s, *state_),
               state_->clipped(detail::brushPaint(s, state_->brush, state_->backgroundColour, state_->opaque())),
               [&](cairo_t* cr, double inset) {
                 // With inset -0.5 this is 0 and the path follows the box itself. The radii shrink
                 // by the same inset, so the corner curves keep their centres.
                 double in = 0.5 + inset;
                 detail::roundRectPath(cr, box.left + in, box.top + in, box.right - in, box.bottom - in, rx - inset,
                                       ry - inset);
               });
}

void DeviceContext::polygon(std::span<const Point> points) {
  if (points.size() < 2) return;
  Surface& s = *target_;
  Rect clip = state_->drawable(s);
  Paint fill = state_->clipped(detail::brushPaint(s, state_->brush, state_->backgroundColour, state_->opaque()));
  if (!fill.none() && points.size() >= 3) {
    detail::Mask m = detail::renderMask(pointsBounds(points, 1).intersected(clip), [&](cairo_t* cr) {
      // The fill takes the points as pixel corners, the outline as whole pixels. A square from (0,
      // 0) to (4, 4) fills pixels 0 to 3 each way, and a thin outline, drawn afterwards, adds row
      // and column 4.
      cairo_move_to(cr, points[0].x, points[0].y);
      for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].x, points[i].y);
      cairo_close_path(cr);
      cairo_set_fill_rule(
          cr, state_->polyFillMode == PolyFillMode::Winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
      cairo_fill(cr);
    });
    detail::paintMask(s, m, clip, fill);
  }
  int step = 0;
  drawPath(s, clip, points, true, resolvePen(s, *state_), step);
}

}  // namespace plat::gfx
