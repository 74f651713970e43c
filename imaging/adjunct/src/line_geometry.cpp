// Angles go to degrees and back with pi taken as 3.1415926535, as the
// stored annotations were measured with it; every conversion to an integer
// saturates, so coordinates near the ends of the 32-bit range cannot
// overflow.
#include "line_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace adjunct {

namespace {

constexpr double kPi = 3.1415926535;

// Casting a double outside the int32_t range is undefined, so the limits are tested first. NaN
// fails both comparisons and needs its own test; computeLineGeometry relies on the 0 it gives for
// a line without length.
int32_t saturate(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return int32_t(v);
}

// Cut towards zero.
int32_t truncated(double v) { return saturate(v); }
// Half away from zero.
int32_t rounded(double v) { return saturate(v >= 0 ? v + 0.5 : v - 0.5); }
// (int)(v + 0.5) whatever the sign.
int32_t plusHalf(double v) { return saturate(v + 0.5); }

int32_t addClamped(int64_t a, int64_t b) { return int32_t(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX)); }

double degrees(double y, double x) {
  double d = std::atan2(y, x) * 180.0 / kPi;
  return d < 0 ? d + 360.0 : d;
}

// Turns a point from the line's frame, x along the line and y across it, and moves it to an end
// point. The turned offset is made an integer before the shift, so rounding does not depend on
// where the line lies.
struct Turn {
  double s, c;
  GeoPoint truncatedAt(double x, double y, GeoPoint shift) const {
    return {addClamped(truncated(x * c - y * s), shift.x), addClamped(truncated(x * s + y * c), shift.y)};
  }
  GeoPoint roundedAt(double x, double y, GeoPoint shift) const {
    return {addClamped(rounded(x * c - y * s), shift.x), addClamped(rounded(x * s + y * c), shift.y)};
  }
};

struct Box {
  int64_t left, top, right, bottom;
  static Box of(const GeoPoint* pts, int n) {
    Box b{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
    for (int i = 1; i < n; ++i) b.include(pts[i]);
    return b;
  }
  void include(const GeoPoint& p) {
    left = std::min<int64_t>(left, p.x);
    top = std::min<int64_t>(top, p.y);
    right = std::max<int64_t>(right, p.x);
    bottom = std::max<int64_t>(bottom, p.y);
  }
  void include(const Box& o) {
    left = std::min(left, o.left);
    top = std::min(top, o.top);
    right = std::max(right, o.right);
    bottom = std::max(bottom, o.bottom);
  }
};

int32_t edgeOffset(int64_t edge, int64_t point) {
  return int32_t(std::clamp<int64_t>(edge - point, INT32_MIN, INT32_MAX));
}

}  // namespace

LineGeometry computeLineGeometry(const LineFields& f, GeometryUse use) {
  LineGeometry g;
  g.start = {f.x, f.y};
  g.end = {addClamped(f.x, f.width), addClamped(f.y, f.height)};
  double theta = degrees(f.height, f.width);
  Turn t{std::sin(theta * kPi / 180.0), std::cos(theta * kPi / 180.0)};
  // A width of 30 and a height of 40 have a cosine of 0.6 and give 50. A vertical line gives 0
  // here, so its length comes from height and sine; with both sizes 0 that is 0 / 0, which
  // saturate turns into 0.
  int32_t len = plusHalf(f.width / t.c);
  if (len == 0) len = plusHalf(f.height / t.s);
  int64_t a = std::llabs(int64_t(f.lineWidth));
  int odd = int(a & 1);
  int32_t h = plusHalf(double(a) / 2.0);
  if (use == GeometryUse::Renderer) h = std::max(h, 3);
  else h = std::max(h, 1);
  // The half width h rounds up, and an odd width adds one more pixel on the high side: width 5
  // gives -3 to 4. Width 4 gives -2 to 2 for extents and -3 to 3 for the renderer, whose h is at
  // least 3.
  double lo = -double(h), hi = double(h) + odd;
  g.body[0] = t.truncatedAt(0, lo, g.start);    // Pa
  g.body[1] = t.truncatedAt(len, lo, g.start);  // Pb
  g.body[2] = t.truncatedAt(len, hi, g.start);  // Pd
  g.body[3] = t.truncatedAt(0, hi, g.start);    // Pc

  uint32_t bits = f.figFlags & 0xF0;
  // The head's length and half width are packed above the arrow bits: 0x00A01410 gives L = 20 and
  // W = 10. If the arrow bits, L or W are 0, no arrow points are computed.
  double L = (f.figFlags >> 8) & 0xFFF, W = f.figFlags >> 20;
  g.arrows = bits != 0 && L != 0 && W != 0;
  if (!g.arrows) return g;
  double phi = degrees(W, L) * kPi / 180.0;
  double s2 = std::sin(phi), t2 = std::tan(phi);
  double u = plusHalf(f.lineWidth / 2.0);
  // Moves the tip out so that the head's slanted edges shift by half the line width: with W 3, L 4
  // and line width 5, u is 3, the sine 0.6 and k 5.
  double k = plusHalf(u / s2);
  double m = double(plusHalf(u * t2)) + 1.0;
  bool extent = use == GeometryUse::Extent;
  double es = extent || (f.figFlags & kOpenStartArrow) ? 1 : 0;
  double ee = extent || (f.figFlags & kOpenEndArrow) ? 1 : 0;
  g.startPlain[0] = t.roundedAt(0, 0, g.start);
  g.startPlain[1] = t.roundedAt(L, W, g.start);
  g.startPlain[2] = t.roundedAt(L, -W, g.start);
  g.endPlain[0] = t.roundedAt(0, 0, g.end);
  g.endPlain[1] = t.roundedAt(-L, -W, g.end);
  g.endPlain[2] = t.roundedAt(-L, W, g.end);
  g.startGrown[0] = t.roundedAt(-(k + es), 0, g.start);
  g.startGrown[1] = t.roundedAt(L + u + es, W + u + m + es, g.start);
  g.startGrown[2] = t.roundedAt(L + u + es, -(W + u + m + es), g.start);
  g.endGrown[0] = t.roundedAt(k + ee, 0, g.end);
  g.endGrown[1] = t.roundedAt(-(L + u + ee), -(W + u + m + ee), g.end);
  g.endGrown[2] = t.roundedAt(-(L + u + ee), W + u + m + ee, g.end);
  return g;
}

// The extents on one axis: from the point to the low or high edge of its
// side, by the direction the line runs in.
static void axisExtents(int64_t p0, int64_t p1, int64_t startLow, int64_t startHigh, int64_t endLow, int64_t endHigh,
                        int32_t& start, int32_t& end) {
  // The start takes the edge behind it and the end the edge ahead, so a line from 10 to 110 with
  // edges 7 and 113 gives -3 and 3; run backwards it gives 3 and -3.
  bool forward = p0 <= p1;
  start = edgeOffset(forward ? startLow : startHigh, p0);
  end = edgeOffset(forward ? endHigh : endLow, p1);
}

void lineDrawExtent(const LineFields& f, int32_t startExtent[2], int32_t endExtent[2]) {
  LineGeometry g = computeLineGeometry(f, GeometryUse::Extent);
  const GeoPoint &pa = g.body[0], &pb = g.body[1], &pd = g.body[2], &pc = g.body[3];
  const GeoPoint &p0 = g.start, &p1 = g.end;
  if (!g.arrows) {
    axisExtents(p0.x, p1.x, std::min(pa.x, pc.x), std::max(pa.x, pc.x), std::min(pb.x, pd.x), std::max(pb.x, pd.x),
                startExtent[0], endExtent[0]);
    axisExtents(p0.y, p1.y, std::min(pa.y, pc.y), std::max(pa.y, pc.y), std::min(pb.y, pd.y), std::max(pb.y, pd.y),
                startExtent[1], endExtent[1]);
    return;
  }
  GeoPoint startSide[2] = {pa, pc}, endSide[2] = {pb, pd};
  Box s = f.figFlags & (kOpenStartArrow | kFilledStartArrow) ? Box::of(g.startGrown, 3) : Box::of(startSide, 2);
  Box e = f.figFlags & (kOpenEndArrow | kFilledEndArrow) ? Box::of(g.endGrown, 3) : Box::of(endSide, 2);
  // Both ends are measured against the joint box, since an arrow head larger than the line can
  // reach past the opposite end.
  s.include(e);
  axisExtents(p0.x, p1.x, s.left, s.right, s.left, s.right, startExtent[0], endExtent[0]);
  axisExtents(p0.y, p1.y, s.top, s.bottom, s.top, s.bottom, startExtent[1], endExtent[1]);
}

}  // namespace adjunct
