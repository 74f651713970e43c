/*
 * Maps lengths and selections between millimetres of paper, pixels of the scan and pixels of the
 * preview. The resolution entry and the paper lead through PreviewSizeFor and ScaleOf to a
 * scan-per-preview factor, which AreaToRect and RectToArea apply in opposite directions. AreaDrag
 * edits the view rectangle: start comes first because it picks the edges from HitTest, apply
 * follows the pointer, and enforceMinimum runs at the end. The caller holds the rectangle and
 * bounds; the drag keeps flags and press positions between calls.
 */
#include "geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace operface {

namespace {

// Cuts towards zero, so Convert adds 0.005 first to round positive values: 1.238 becomes 1.243 and
// then 1.24.
double hundredths(double v) { return std::trunc(v * 100) * 0.01; }

// The remainder keeps the sign of v: 12.34 gives 34 and -0.5 gives -50, which fits a whole part
// that is also cut towards zero.
int fraction(double v) { return static_cast<int>(static_cast<int64_t>(std::trunc(v * 100)) % 100); }

}  // namespace

Converted Convert(double v, ConvKind kind, const scanner::ScanResEntry& r) {
  const double res = kind == kMmToPxX || kind == kPxToMmX ? r.XResolution : r.YResolution;
  // Unit 1 means dots per inch, and other values count as dots per millimetre. 210 mm at 300 per
  // inch is 2480.315, stored as 2480.32.
  const bool perInch = r.Unit == 1;
  Converted c;
  c.dpi = perInch ? res : res * 25.4;
  // A missing resolution leaves value at 0, so ScaleOf returns a scale that is not valid() and the
  // mappings return empty results.
  if (res <= 0) return c;
  if (kind == kMmToPxX || kind == kMmToPxY)
    c.value = hundredths(perInch ? v * res * kInchPerMm + 0.005 : v * res + 0.005);
  else
    c.value = hundredths(perInch ? v / res * 25.4 + 0.005 : v / res + 0.005);
  return c;
}

const scanner::ScanTypeEntry& CurrentType(const Panel& p) {
  const uint8_t t = p.manInfo.Head.ImageType;
  return p.table.Types[t < scanner::kMaxTypes ? t : 0];
}

const scanner::ScanResEntry& CurrentResolution(const Panel& p) {
  const scanner::ScanTypeEntry& e = CurrentType(p);
  const uint8_t r = p.manInfo.Head.Resolution;
  return e.Resolutions[r < scanner::kMaxResolutions ? r : 0];
}

PreviewSize PreviewSizeFor(const scanner::ScanConfigTable& t, uint8_t paper, uint32_t dpi) {
  PreviewSize s;
  if (paper >= t.PaperNum || paper >= scanner::kMaxPapers) return s;
  s.W = t.PaperWidth[paper];
  s.H = t.PaperHeight[paper];
  s.w = static_cast<int>(std::lround(s.W * dpi * kInchPerMm));
  s.h = static_cast<int>(std::lround(s.H * dpi * kInchPerMm));
  s.vw = static_cast<int>(std::lround(s.W * kPreviewScale));
  s.vh = static_cast<int>(std::lround(s.H * kPreviewScale));
  return s;
}

Scale ScaleOf(const PreviewSize& s, const scanner::ScanResEntry& r) {
  if (s.w <= 0 || s.h <= 0) return {};
  return {Convert(s.W, kMmToPxX, r).value / s.w, Convert(s.H, kMmToPxY, r).value / s.h};
}

SelRect AreaToRect(const WorkArea& a, const Scale& s) {
  SelRect r;
  if (!s.valid()) return r;
  const auto near = [](double edge, double scale, int& whole, int& f, int offset) {
    const double v = edge / scale;
    whole = static_cast<int>(std::trunc(v)) + offset;
    f = fraction(v);
  };
  near(a.left, s.sx, r.L, r.fL, kViewOrigin);
  near(a.top, s.sy, r.T, r.fT, kViewOrigin);
  // Right and bottom are inclusive, so the edge is mapped one past and stepped back: at scale 10 a
  // right of 999 becomes 1000 / 10 + 16 = 116, and RectToArea turns 116 into 999 again.
  near(a.right + 1, s.sx, r.R, r.fR, kViewOrigin - 1);
  near(a.bottom + 1, s.sy, r.B, r.fB, kViewOrigin - 1);
  return r;
}

WorkArea RectToArea(const SelRect& r, const Scale& s) {
  if (!s.valid()) return {};
  return {s.sx * (r.L - kViewOrigin + r.fL * 0.01), s.sy * (r.T - kViewOrigin + r.fT * 0.01),
          s.sx * (r.R - kViewOrigin + 1 + r.fR * 0.01) - 1, s.sy * (r.B - kViewOrigin + 1 + r.fB * 0.01) - 1};
}

Handle HitTest(int x, int y, const SelRect& r, const Bounds& b, bool locked) {
  // The zones reach 2 pixels outside and 4 inside an edge. Corners are tested before edges,
  // because both zones overlap there.
  const bool inL = x >= r.L - 2 && x <= r.L + 4, inR = x >= r.R - 4 && x <= r.R + 2;
  const bool inT = y >= r.T - 2 && y <= r.T + 4, inB = y >= r.B - 4 && y <= r.B + 2;
  const bool spanY = y >= r.T && y <= r.B, spanX = x >= r.L && x <= r.R;
  if (!locked) {
    if (inL && inT) return Handle::TopLeft;
    if (inR && inT) return Handle::TopRight;
    if (inR && inB) return Handle::BottomRight;
    if (inL && inB) return Handle::BottomLeft;
    if (inL && spanY) return Handle::Left;
    if (inT && spanX) return Handle::Top;
    if (inR && spanY) return Handle::Right;
    if (inB && spanX) return Handle::Bottom;
  }
  // A selection within one pixel of the bounds has no room to move, so a press inside it gives
  // None and an unlocked drag starts a new rectangle.
  const bool whole = r.L <= b.L + 1 && r.T <= b.T + 1 && r.R >= b.R - 1 && r.B >= b.B - 1;
  if (!whole && x > r.L && x < r.R && y > r.T && y < r.B) return Handle::Move;
  return Handle::None;
}

bool AreaDrag::start(int x, int y, SelRect& r, const Bounds& b, bool locked) {
  *this = {};
  pressX_ = x;
  pressY_ = y;
  const Handle h = HitTest(x, y, r, b, locked);
  switch (h) {
    case Handle::TopLeft: left_ = top_ = true; break;
    case Handle::TopRight: right_ = top_ = true; break;
    case Handle::BottomRight: right_ = bottom_ = true; break;
    case Handle::BottomLeft: left_ = bottom_ = true; break;
    case Handle::Left: left_ = true; break;
    case Handle::Top: top_ = true; break;
    case Handle::Right: right_ = true; break;
    case Handle::Bottom: bottom_ = true; break;
    case Handle::Move:
      move_ = true;
      // With the size unchanged since the press both anchors agree: edges 20 and 60, press 30,
      // pointer 35 give 35 - 10 and 35 + 30 - 40, both 25.
      anchorLeft_ = std::abs(x - r.L) <= std::abs(r.R - x);
      anchorTop_ = std::abs(y - r.T) <= std::abs(r.B - y);
      break;
    case Handle::None:
      if (locked) return false;
      // The new rectangle starts as a single point dragged by its bottom right corner; the swap in
      // apply lets it grow in the other directions.
      newRect_ = right_ = bottom_ = true;
      r = {x, y, x, y};
      break;
  }
  offL_ = x - r.L;
  offT_ = y - r.T;
  offR_ = r.R - x;
  offB_ = r.B - y;
  return true;
}

void AreaDrag::apply(int x, int y, SelRect& r, const Bounds& b) {
  if (move_) {
    const int width = r.R - r.L, height = r.B - r.T;
    int L = anchorLeft_ ? x - offL_ : x + offR_ - width;
    int T = anchorTop_ ? y - offT_ : y + offB_ - height;
    // The lower bound is applied last, so it wins for a rectangle larger than the bounds.
    L = std::max(b.L, std::min(L, b.R - width));
    T = std::max(b.T, std::min(T, b.B - height));
    r = {L, T, L + width, T + height, r.fL, r.fT, r.fR, r.fB};
    return;
  }
  // A dragged edge that crosses its opposite swaps roles with it.
  if (right_ && x < r.L) {
    // The swap comes before the edges are set: with edges 20 and 60, dragging the right one to 10
    // gives 10 and 20.
    r.R = r.L;
    r.fR = r.fL;
    right_ = false;
    left_ = true;
  } else if (left_ && x > r.R) {
    r.L = r.R;
    r.fL = r.fR;
    left_ = false;
    right_ = true;
  }
  if (bottom_ && y < r.T) {
    r.B = r.T;
    r.fB = r.fT;
    bottom_ = false;
    top_ = true;
  } else if (top_ && y > r.B) {
    r.T = r.B;
    r.fT = r.fB;
    top_ = false;
    bottom_ = true;
  }
  if (left_) r.L = x, r.fL = 0;
  if (right_) r.R = x, r.fR = 0;
  if (top_) r.T = y, r.fT = 0;
  if (bottom_) r.B = y, r.fB = 0;
  // std::clamp needs the lower bound not above the upper, which BoundsOf gives for previews of at
  // least 2 by 2 pixels.
  r.L = std::clamp(r.L, b.L, b.R);
  r.R = std::clamp(r.R, b.L, b.R);
  r.T = std::clamp(r.T, b.T, b.B);
  r.B = std::clamp(r.B, b.T, b.B);
}

bool AreaDrag::enforceMinimum(int x, int y, SelRect& r, const Bounds& b, int minW, int minH) const {
  if (move_) return false;
  bool grew = false;
  // One axis: grows the far edge (towards the pointer for a new rectangle,
  // else the dragged edge), set against the bound when it would cross it.
  const auto grow = [&grew](int& lo, int& hi, int& flo, int& fhi, bool towardsHi, int min, int bLo, int bHi) {
    // Edges 50 and 54 with a minimum of 10 grow to 50 and 59; with a bound of 57 they become 48
    // and 57. The opposite bound is not tested again, so the minimum must fit.
    if (min <= 0 || hi - lo + 1 >= min) return;
    grew = true;
    if (towardsHi) {
      hi = lo + min - 1;
      fhi = 0;
      if (hi > bHi) hi = bHi, lo = bHi - min + 1, flo = 0;
    } else {
      lo = hi - min + 1;
      flo = 0;
      if (lo < bLo) lo = bLo, hi = bLo + min - 1, fhi = 0;
    }
  };
  const bool towardsRight = newRect_ ? x >= pressX_ : !left_;
  const bool towardsBottom = newRect_ ? y >= pressY_ : !top_;
  if (newRect_ || left_ || right_) grow(r.L, r.R, r.fL, r.fR, towardsRight, minW, b.L, b.R);
  if (newRect_ || top_ || bottom_) grow(r.T, r.B, r.fT, r.fB, towardsBottom, minH, b.T, b.B);
  return grew;
}

Handle AreaDrag::corner() const {
  if (left_ && top_) return Handle::TopLeft;
  if (right_ && top_) return Handle::TopRight;
  if (right_ && bottom_) return Handle::BottomRight;
  if (left_ && bottom_) return Handle::BottomLeft;
  return Handle::None;
}

int CentredScroll(int lo, int hi, int visible, int extent) {
  // A span of 117 to 216 in 100 visible of 400 pixels scrolls to 117 + 50 - 50 - 17 = 100. An
  // image smaller than the visible part gives 0.
  const int pos = lo + (hi - lo + 1) / 2 - visible / 2 - kViewOrigin;
  return std::max(0, std::min(pos, extent - visible));
}

}  // namespace operface
