#pragma once
// Geometry and colour values of page drawing.
#include <cstdint>
#include <utility>

namespace plat::gfx {

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// A rectangle in pixels; right and bottom are exclusive.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool empty() const { return right <= left || bottom <= top; }
  bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  // The same rectangle with left <= right and top <= bottom.
  Rect normalized() const;
  Rect intersected(const Rect& other) const;
  friend bool operator==(const Rect&, const Rect&) = default;
};

inline Rect Rect::normalized() const {
  Rect r = *this;
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return r;
}

inline Rect Rect::intersected(const Rect& o) const {
  Rect r{left > o.left ? left : o.left, top > o.top ? top : o.top, right < o.right ? right : o.right,
         bottom < o.bottom ? bottom : o.bottom};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// A colour.  The Win32 32-bit form is red + green * 256 + blue * 65536.
struct Rgb {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;

  static constexpr Rgb fromColorRef(uint32_t c) {
    return Rgb{uint8_t(c & 0xFF), uint8_t((c >> 8) & 0xFF), uint8_t((c >> 16) & 0xFF)};
  }
  constexpr uint32_t colorRef() const { return r | (uint32_t(g) << 8) | (uint32_t(b) << 16); }
  // Luminance 0..255 (ITU-R BT.601 weights, integer arithmetic).
  constexpr uint8_t luma() const { return uint8_t((r * 77 + g * 150 + b * 29 + 128) >> 8); }
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kWhite{255, 255, 255};

}  // namespace plat::gfx
