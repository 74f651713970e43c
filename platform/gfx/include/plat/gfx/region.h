#pragma once
// Regions: sets of pixels kept as sorted spans per row, made from
// rectangles and polygons and combined as the Win32 region calls combined
// them.  A drawing context can clip to a region and fill one.
#include <plat/export.h>
#include <plat/gfx/types.h>

#include <cstdint>
#include <span>
#include <vector>

namespace plat::gfx {

enum class PolyFillMode : int32_t { Alternate = 1, Winding = 2 };

// The combinations, with the Win32 numbers.
enum class RegionOp : int32_t { And = 1, Or = 2, Xor = 3, Diff = 4 };

class PLAT_EXPORT Region {
 public:
  struct Span {
    int left;
    int right;  // exclusive
    friend bool operator==(const Span&, const Span&) = default;
  };

  Region() = default;
  static Region fromRect(const Rect& r);
  // The pixels whose centres lie inside the polygon (vertices at pixel
  // corners, so the polygon of a rectangle's corners covers that
  // rectangle), with the crossings counted by the fill mode.  Only the
  // part inside `limit` is kept (by default as far as a surface reaches).
  static constexpr Rect kPlane{-(1 << 21), -(1 << 21), 1 << 21, 1 << 21};
  static Region fromPolygon(std::span<const Point> points, PolyFillMode mode, const Rect& limit = kPlane);
  // a And b, a Or b, a Xor b, a less b.
  static Region combine(const Region& a, const Region& b, RegionOp op);

  bool empty() const { return rows_.empty(); }
  // The smallest rectangle holding every pixel (empty when none).
  Rect bounds() const { return bounds_; }
  bool contains(int x, int y) const;
  // The spans of row y, left to right (none outside the region's rows).
  std::span<const Span> row(int y) const;
  // Number of pixels.
  int64_t area() const;
  Region translated(int dx, int dy) const;
  friend bool operator==(const Region& a, const Region& b) { return a.top_ == b.top_ && a.rows_ == b.rows_; }

 private:
  void trim();  // drops empty rows at both ends and sets the bounds
  int top_ = 0;
  std::vector<std::vector<Span>> rows_;
  Rect bounds_;
};

}  // namespace plat::gfx
