#pragma once
// The page view's arithmetic: image pixels to zoomed pixels at a zoom in
// 1/10000, halves away from zero, in 64 bits and held to the 32-bit range
// (a large page at a high zoom passes it), and the zoom factors of the two
// axes, the axis of the higher resolution at the zoom and the other
// stretched to square pixels.
#include <zelcmn/win32.h>

#include <algorithm>
#include <cstdint>

namespace zelmain {

inline int32_t clamp32(int64_t v) {
  return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// v × f / 10000 to the nearest integer, halves away from zero.
inline int32_t zoomed(int64_t v, int64_t f) {
  const int64_t p = v * f;
  return clamp32(p >= 0 ? (p + 5000) / 10000 : (p - 5000) / 10000);
}

// v × 10000 / z, z below 1 taken as 1 (integer division).
inline int32_t unzoomed(int64_t v, int64_t z) { return clamp32(v * 10000 / std::max<int64_t>(z, 1)); }

struct ZoomFactors {
  int32_t x = 10000;
  int32_t y = 10000;
};

// The axis of the lower resolution is stretched by the resolution ratio;
// a resolution that is not positive leaves both at the zoom.
inline ZoomFactors zoomFactors(int32_t zoom, int32_t xDpi, int32_t yDpi) {
  ZoomFactors f{zoom, zoom};
  if (xDpi <= 0 || yDpi <= 0 || zoom <= 0) return f;
  if (xDpi < yDpi) f.x = clamp32(int64_t(zoom) * yDpi / xDpi);
  if (yDpi < xDpi) f.y = clamp32(int64_t(zoom) * xDpi / yDpi);
  return f;
}

inline int32_t rectWidth(const RECT& r) { return r.right - r.left; }
inline int32_t rectHeight(const RECT& r) { return r.bottom - r.top; }
inline bool emptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
inline bool sameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline RECT intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}
inline RECT offsetRect(const RECT& r, int32_t dx, int32_t dy) {
  return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}
inline RECT deflateRect(const RECT& r, int32_t d) { return RECT{r.left + d, r.top + d, r.right - d, r.bottom - d}; }
// The point lies in the rectangle, the right and bottom edges included.
inline bool onRect(const RECT& r, int32_t x, int32_t y) {
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}
// A w x h rectangle at (left, top) shifted back inside `bounds` (to its
// top-left corner when it is larger).
inline RECT keptInside(int32_t left, int32_t top, int32_t w, int32_t h, const RECT& bounds) {
  const int32_t x = std::clamp(left, bounds.left, std::max(bounds.left, bounds.right - w));
  const int32_t y = std::clamp(top, bounds.top, std::max(bounds.top, bounds.bottom - h));
  return RECT{x, y, x + w, y + h};
}

// The rectangle with the corner of a drag kind (2 top-left, 3 top-right,
// 4 bottom-right, 5 bottom-left) moved to (x, y), kept inside `bounds` and
// 6 pixels or more from the opposite edges of `from` (the rectangle at the
// press).
inline RECT dragCorner(RECT r, int kind, int32_t x, int32_t y, const RECT& from, const RECT& bounds) {
  if (kind == 2 || kind == 5) r.left = std::clamp(x, bounds.left, std::max(bounds.left, from.right - 6));
  if (kind == 3 || kind == 4) r.right = std::clamp(x, std::min(from.left + 6, bounds.right), bounds.right);
  if (kind == 2 || kind == 3) r.top = std::clamp(y, bounds.top, std::max(bounds.top, from.bottom - 6));
  if (kind == 4 || kind == 5) r.bottom = std::clamp(y, std::min(from.top + 6, bounds.bottom), bounds.bottom);
  return r;
}

// The zoom (x 10000) that fits a w x h picture into aw x ah: one side
// fills its length (the width first when `widthFirst`), the other when the
// first would overflow.
inline int64_t fitZoom(int64_t w, int64_t h, int64_t aw, int64_t ah, bool widthFirst) {
  if (w <= 0 || h <= 0) return 0;
  if (widthFirst) {
    const int64_t z = aw * 10000 / w;
    return zoomed(h, z) > ah ? ah * 10000 / h : z;
  }
  const int64_t z = ah * 10000 / h;
  return zoomed(w, z) > aw ? aw * 10000 / w : z;
}

// A rectangle at (x, y) of the size.
inline RECT sized(int32_t x, int32_t y, int32_t w, int32_t h) { return RECT{x, y, x + w, y + h}; }

}  // namespace zelmain
