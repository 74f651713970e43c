// Regions as rows of spans.  Polygons are scanned at the centre of every
// pixel row; combinations walk the span edges of both operands row by row.
#include <plat/gfx/region.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace plat::gfx {

namespace {

using SpanRow = std::vector<Region::Span>;

// Appends a span, merging it with the last one when they touch.
void appendSpan(SpanRow& row, int left, int right) {
  // Callers add spans in order of their left edges, so looking at the last one is enough to keep
  // the row sorted and free of overlaps. Adding 5..8 after 2..5 leaves one span, 2..8; an empty or
  // reversed span is dropped.
  if (right <= left) return;
  if (!row.empty() && row.back().right >= left) {
    row.back().right = std::max(row.back().right, right);
    return;
  }
  row.push_back({left, right});
}

bool applyOp(RegionOp op, bool a, bool b) {
  switch (op) {
    case RegionOp::And: return a && b;
    case RegionOp::Or: return a || b;
    case RegionOp::Xor: return a != b;
    case RegionOp::Diff: return a && !b;
  }
  return false;
}

// Membership can change only at a span edge, so each stretch between neighbouring edges is tested
// once, at its left end. With a = 0..10, b = 4..6 and Diff, the edges 0, 4, 6, 10 give 0..4 and
// 6..10. Both rows must be sorted, since ia and ib only move forward.
SpanRow combineRows(std::span<const Region::Span> a, std::span<const Region::Span> b, RegionOp op) {
  std::vector<int> edges;
  edges.reserve(2 * (a.size() + b.size()));
  for (const auto& s : a) {
    edges.push_back(s.left);
    edges.push_back(s.right);
  }
  for (const auto& s : b) {
    edges.push_back(s.left);
    edges.push_back(s.right);
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  SpanRow out;
  size_t ia = 0, ib = 0;
  for (size_t i = 0; i + 1 < edges.size(); ++i) {
    int x = edges[i];
    while (ia < a.size() && a[ia].right <= x) ++ia;
    while (ib < b.size() && b[ib].right <= x) ++ib;
    bool inA = ia < a.size() && a[ia].left <= x;
    bool inB = ib < b.size() && b[ib].left <= x;
    if (applyOp(op, inA, inB)) appendSpan(out, x, edges[i + 1]);
  }
  return out;
}

// The first pixel whose centre is at or right of a crossing.
int firstPixelFrom(double x) {
  // A crossing at 2.5 lies on the centre of pixel 2 and gives 2, while 2.6 gives 3. The same
  // rounding serves both ends of a span, so shapes that share an edge neither overlap nor leave a
  // gap along it.
  double v = std::ceil(x - 0.5);
  constexpr double lo = -(1 << 30), hi = 1 << 30;
  return int(std::clamp(v, lo, hi));
}

}  // namespace

Region Region::fromRect(const Rect& r) {
  Region out;
  Rect n = r.normalized();
  if (n.empty()) return out;
  out.top_ = n.top;
  out.rows_.assign(size_t(n.height()), SpanRow{{n.left, n.right}});
  out.bounds_ = n;
  return out;
}

Region Region::fromPolygon(std::span<const Point> pts, PolyFillMode mode, const Rect& limit) {
  Region out;
  Rect lim = limit.normalized();
  if (pts.size() < 3 || lim.empty()) return out;
  int minY = pts[0].y, maxY = pts[0].y;
  for (const Point& p : pts) {
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  minY = std::max(minY, lim.top);
  maxY = std::min(maxY, lim.bottom);
  if (maxY <= minY) return out;
  struct Crossing {
    double x;
    int dir;
  };
  std::vector<Crossing> crossings;
  out.top_ = minY;
  out.rows_.resize(size_t(int64_t(maxY) - minY));
  for (int y = minY; y < maxY; ++y) {
    // Corners have whole coordinates, so a line at y + 0.5 never runs through one, and an edge is
    // either clearly crossed or clearly missed.
    double yc = y + 0.5;
    crossings.clear();
    for (size_t i = 0; i < pts.size(); ++i) {
      const Point& p0 = pts[i];
      const Point& p1 = pts[(i + 1) % pts.size()];
      if (p0.y == p1.y) continue;
      double lo = std::min(p0.y, p1.y), hi = std::max(p0.y, p1.y);
      if (yc < lo || yc >= hi) continue;
      // The differences are taken in 64 bits because two int coordinates can lie further apart
      // than an int can hold.
      double x = p0.x + (yc - p0.y) * double(int64_t(p1.x) - p0.x) / double(int64_t(p1.y) - p0.y);
      crossings.push_back({x, p1.y > p0.y ? 1 : -1});
    }
    std::sort(crossings.begin(), crossings.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
    SpanRow& row = out.rows_[size_t(y - minY)];
    int winding = 0;
    for (size_t i = 0; i + 1 < crossings.size(); ++i) {
      winding += crossings[i].dir;
      // Each crossing adds 1 or -1, so the low bit flips every time and serves as the even-odd
      // count. Two nested loops running the same way give 2 in the middle: inside for Winding,
      // outside otherwise.
      bool inside = mode == PolyFillMode::Winding ? winding != 0 : (winding & 1) != 0;
      if (inside) {
        appendSpan(row, std::max(firstPixelFrom(crossings[i].x), lim.left),
                   std::min(firstPixelFrom(crossings[i + 1].x), lim.right));
      }
    }
  }
  out.trim();
  return out;
}

Region Region::combine(const Region& a, const Region& b, RegionOp op) {
  if (a.empty() && b.empty()) return Region{};
  int top, bottom;
  // An empty region has no rows, and the top_ of 0 that trim gives it would stretch the range
  // towards row 0 for nothing.
  if (a.empty()) {
    top = b.top_;
    bottom = b.top_ + int(b.rows_.size());
  } else if (b.empty()) {
    top = a.top_;
    bottom = a.top_ + int(a.rows_.size());
  } else {
    top = std::min(a.top_, b.top_);
    bottom = std::max(a.top_ + int(a.rows_.size()), b.top_ + int(b.rows_.size()));
  }
  Region out;
  out.top_ = top;
  out.rows_.resize(size_t(bottom - top));
  for (int y = top; y < bottom; ++y) out.rows_[size_t(y - top)] = combineRows(a.row(y), b.row(y), op);
  out.trim();
  return out;
}

std::span<const Region::Span> Region::row(int y) const {
  if (y < top_ || y - top_ >= int64_t(rows_.size())) return {};
  return rows_[size_t(y - top_)];
}

bool Region::contains(int x, int y) const {
  for (const Span& s : row(y)) {
    if (x >= s.left && x < s.right) return true;
  }
  return false;
}

int64_t Region::area() const {
  int64_t n = 0;
  for (const SpanRow& r : rows_) {
    for (const Span& s : r) n += s.right - s.left;
  }
  return n;
}

Region Region::translated(int dx, int dy) const {
  Region out = *this;
  out.top_ += dy;
  for (SpanRow& r : out.rows_) {
    for (Span& s : r) {
      s.left += dx;
      s.right += dx;
    }
  }
  out.trim();
  return out;
}

// Restores the rules for the rows after a change: the first and last row hold a span, and bounds_
// fits tightly round them all. Empty rows in between stay, so top_ plus an index is still the
// row's y.
void Region::trim() {
  size_t first = 0, last = rows_.size();
  while (first < last && rows_[first].empty()) ++first;
  while (last > first && rows_[last - 1].empty()) --last;
  if (first == last) {
    rows_.clear();
    top_ = 0;
    bounds_ = Rect{};
    return;
  }
  // The tail goes first, because erasing the front would shift the rows and leave `last` pointing
  // at the wrong one.
  rows_.erase(rows_.begin() + std::ptrdiff_t(last), rows_.end());
  rows_.erase(rows_.begin(), rows_.begin() + std::ptrdiff_t(first));
  top_ += int(first);
  int left = std::numeric_limits<int>::max(), right = std::numeric_limits<int>::min();
  for (const SpanRow& r : rows_) {
    if (r.empty()) continue;
    left = std::min(left, r.front().left);
    right = std::max(right, r.back().right);
  }
  bounds_ = Rect{left, top_, right, top_ + int(rows_.size())};
}

}  // namespace plat::gfx
