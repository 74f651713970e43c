// The trackers' hit tests and track steps.
#include "track_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zelmain {

RECT normalised(const RECT& r) {
  return RECT{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
              std::max(r.top, r.bottom)};
}

RECT unionRect(const RECT& a, const RECT& b) {
  const bool ea = a.right <= a.left || a.bottom <= a.top, eb = b.right <= b.left || b.bottom <= b.top;
  if (ea) return eb ? RECT{} : b;
  if (eb) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

RECT handleSquare(int32_t x, int32_t y) {
  const int32_t l = x - kHandleSize / 2, t = y - kHandleSize / 2;
  return RECT{l, t, l + kHandleSize, t + kHandleSize};
}

namespace {

bool inside(const RECT& r, int32_t x, int32_t y) { return r.left <= x && x < r.right && r.top <= y && y < r.bottom; }
bool emptyNorm(const RECT& r) {
  const RECT n = normalised(r);
  return n.right <= n.left || n.bottom <= n.top;
}
RECT inflated(const RECT& r, int32_t d) { return RECT{r.left - d, r.top - d, r.right + d, r.bottom + d}; }

// The factor of one axis: (cursor - anchor) / (grabbed corner - anchor),
// a zero divisor counting as `zero`.
double factor(int32_t numerator, int32_t divisor, int32_t zero) {
  return double(numerator) / double(divisor ? divisor : zero);
}

// a + trunc(f * (e - a)), a zero distance counting as 1 on the grabbed sides.
int32_t scaled(int32_t a, double f, int32_t e, bool grabbedSide) {
  int32_t d = e - a;
  if (d == 0 && grabbedSide) d = 1;
  return a + int32_t(std::trunc(f * d));
}

// Keeps the grabbed-side edge `moving` at least 9 from `other`, on its side.
void keepApart(int32_t& moving, int32_t other) {
  if (std::abs(moving - other) >= kMinimumSide) return;
  moving = moving < other ? other - kMinimumSide : other + kMinimumSide;
}

}  // namespace

int32_t hitBox(const RECT& r, int32_t x, int32_t y) {
  if (emptyNorm(r)) return kHitNone;
  if (inside(handleSquare(r.left, r.top), x, y)) return kHitTopLeft;
  if (inside(handleSquare(r.left, r.bottom), x, y)) return kHitBottomLeft;
  if (inside(handleSquare(r.right, r.top), x, y)) return kHitTopRight;
  if (inside(handleSquare(r.right, r.bottom), x, y)) return kHitBottomRight;
  return inside(normalised(r), x, y) ? kHitBody : kHitNone;
}

int32_t hitLine(const RECT& r, int32_t x, int32_t y) {
  if (inside(handleSquare(r.left, r.top), x, y)) return kHitTopLeft;
  if (inside(handleSquare(r.right, r.bottom), x, y)) return kHitBottomRight;
  const RECT n = normalised(r);
  if (n.left == n.right) return n.left - 1 <= x && x <= n.right + 1 && n.top <= y && y <= n.bottom ? kHitBody : kHitNone;
  if (n.top == n.bottom) return n.top - 1 <= y && y <= n.bottom + 1 && n.left <= x && x <= n.right ? kHitBody : kHitNone;
  return n.left <= x && x <= n.right && n.top <= y && y <= n.bottom ? kHitBody : kHitNone;
}

int32_t hitArea(const RECT& area, int32_t x, int32_t y) {
  const RECT r = normalised(area);
  constexpr int32_t t = 1;
  if (inside(RECT{r.left, r.top - t, r.right, r.top + t}, x, y)) return kHitTop;
  if (inside(RECT{r.left, r.bottom - t, r.right, r.bottom + t}, x, y)) return kHitBottom;
  if (inside(RECT{r.left - t, r.top, r.left + t, r.bottom}, x, y)) return kHitLeft;
  if (inside(RECT{r.right - t, r.top, r.right + t, r.bottom}, x, y)) return kHitRight;
  return kHitNone;
}

RECT redrawBox(const RECT& r) { return inflated(normalised(r), (kHandleSize + 1) / 2); }
RECT redrawLine(const RECT& r) { return inflated(normalised(r), (kHandleSize + 1) / 2 + 2); }
RECT redrawArea(const RECT& r) { return inflated(normalised(r), 1); }

void trackAnchor(int32_t code, const RECT& g, int32_t pressX, int32_t pressY, int32_t& ax, int32_t& ay) {
  switch (code) {
    case kHitTopLeft: case kHitLeft: case kHitTop: ax = g.right, ay = g.bottom; return;
    case kHitBottomLeft: ax = g.right, ay = g.top; return;
    case kHitTopRight: ax = g.left, ay = g.bottom; return;
    case kHitBottomRight: case kHitRight: case kHitBottom: ax = g.left, ay = g.top; return;
    default: ax = pressX, ay = pressY; return;
  }
}

namespace {

bool cornerRect(int32_t code, const TrackPoints& p, const RECT& g, const RECT& it, int32_t shape, RECT& out) {
  const bool leftSide = code == kHitTopLeft || code == kHitBottomLeft;
  const bool topSide = code == kHitTopLeft || code == kHitTopRight;
  const int32_t w = g.right - g.left, h = g.bottom - g.top;
  int32_t zeroW = 1, zeroH = 1;
  if (code == kHitTopLeft) {
    zeroW = it.left - p.ax < 1 ? -1 : 1;
    zeroH = it.top - p.ay < 1 ? -1 : 1;
  }
  const double fx = leftSide ? factor(p.ax - p.cx, w, zeroW) : factor(p.cx - p.ax, w, zeroW);
  const double fy = topSide ? factor(p.ay - p.cy, h, zeroH) : factor(p.cy - p.ay, h, zeroH);
  RECT r;
  r.left = scaled(p.ax, fx, it.left, leftSide);
  r.right = scaled(p.ax, fx, it.right, !leftSide);
  r.top = scaled(p.ay, fy, it.top, topSide);
  r.bottom = scaled(p.ay, fy, it.bottom, !topSide);
  if (shape == kShapeBox) {
    if (leftSide) keepApart(r.left, r.right); else keepApart(r.right, r.left);
    if (topSide) keepApart(r.top, r.bottom); else keepApart(r.bottom, r.top);
    out = r;
    return true;
  }
  const int32_t dx = r.left - r.right, dy = r.top - r.bottom;
  const int32_t n = int32_t(std::trunc(std::sqrt(double(dx) * dx + double(dy) * dy)));
  if (code == kHitTopLeft) {
    if (n == 0) r.left = r.right + kMinimumSide, r.top = r.bottom + kMinimumSide;
    else if (n < kMinimumSide) r.left = r.right + dx * kMinimumSide / n, r.top = r.bottom + dy * kMinimumSide / n;
  } else if (code == kHitBottomRight) {
    if (n == 0) r.right = r.left + kMinimumSide, r.bottom = r.top + kMinimumSide;
    else if (n < kMinimumSide) r.right = r.left - dx * kMinimumSide / n, r.bottom = r.top - dy * kMinimumSide / n;
  } else if (n < kMinimumSide) {
    return false;
  }
  out = r;
  return true;
}

}  // namespace

bool trackRect(int32_t code, const TrackPoints& p, const RECT& g, const RECT& it, int32_t shape, RECT& out) {
  switch (code) {
    case kHitBody:
      out = RECT{it.left + p.cx - p.ax, it.top + p.cy - p.ay, it.right + p.cx - p.ax, it.bottom + p.cy - p.ay};
      return true;
    case kHitTopLeft: case kHitBottomLeft: case kHitTopRight: case kHitBottomRight:
      return cornerRect(code, p, g, it, shape, out);
    default: break;
  }
  // The edges: only the dragged one moves.
  const int32_t w = g.right - g.left, h = g.bottom - g.top;
  const double fx = factor(p.ax - p.cx, w, 1), fy = factor(p.ay - p.cy, h, 1);
  auto dist = [](int32_t e, int32_t a) { return e - a ? e - a : 1; };
  RECT r = it;
  switch (code) {
    case kHitLeft:
      r.left = p.ax + int32_t(std::trunc(fx * dist(it.left, p.ax)));
      if (shape == kShapeBox) keepApart(r.left, r.right);
      break;
    case kHitTop:
      r.top = p.ay + int32_t(std::trunc(fy * dist(it.top, p.ay)));
      if (shape == kShapeBox) keepApart(r.top, r.bottom);
      break;
    case kHitRight:
      r.right = p.ax - int32_t(std::trunc(fx * dist(it.right, p.ax)));
      if (shape == kShapeBox) keepApart(r.right, r.left);
      break;
    case kHitBottom:
      r.bottom = p.ay - int32_t(std::trunc(fy * dist(it.bottom, p.ay)));
      if (shape == kShapeBox) keepApart(r.bottom, r.top);
      break;
    default: return false;
  }
  out = r;
  return true;
}

void arrowHeadSizes(uint32_t x, uint32_t y, int32_t& first, int32_t& second) {
  if (!x) x = 1;
  if (!y) y = 1;
  uint32_t l = 45, m = 90;
  if (x > y) l = (x * 450 / y + 5) / 10;
  if (y > x) m = (y * 900 / x + 5) / 10;
  first = int32_t((x * l * 10 / 400 + 5) / 10);
  second = int32_t((y * m * 10 / 400 + 5) / 10);
}

}  // namespace zelmain
