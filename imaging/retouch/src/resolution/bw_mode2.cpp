// The stroke-keeping BW kernel.  Shrinking, a destination pixel is black when
// any source pixel falling on it is black, so thin strokes survive; growing,
// each pixel takes the value of a straight line between two neighbouring
// source pixels (white 255, black 0) and is black below 128, which puts an
// edge in the middle of the enlarged pixels.
#include <algorithm>

#include "resolution/kernels.h"
#include "resolution/runs.h"
#include "resolution/rows.h"
#include "resolution/stepping.h"

using retouch::getBit;
using retouch::Lines;
using retouch::putBit;
using retouch::resolution::acceptable;
using retouch::resolution::bitSpan;
using retouch::resolution::copyBits;
using retouch::resolution::fillBits;
using retouch::resolution::Frame;
using retouch::resolution::Reporter;
using retouch::resolution::RowSteps;

namespace {

// The column values of a group of source lines: white when every line is
// white in that column.
class ColumnValues {
 public:
  ColumnValues(const Lines& s, uint64_t sx, uint64_t first, uint64_t lines, uint64_t width)
      : s_(s), sx_(sx), first_(first), lines_(lines), width_(width) {}
  bool white(uint64_t c) const {
    for (uint64_t r = first_; r < first_ + lines_; ++r)
      if (!getBit(s_[r], sx_ + c)) return false;
    return true;
  }
  // The first column from c on whose value is not the given colour, or the
  // width; eight columns at a time where they are all alike.
  uint64_t runEnd(uint64_t c, bool colour) const {
    const uint8_t same = colour ? 0xFF : 0x00;
    while (c < width_) {
      if (c + 8 <= width_ && eight(c) == same) {
        c += 8;
        continue;
      }
      if (white(c) != colour) break;
      ++c;
    }
    return c;
  }

 private:
  // Columns c to c + 7 (all inside the area) as one byte, leftmost in bit 7.
  uint8_t eight(uint64_t c) const {
    const uint64_t x = sx_ + c;
    const unsigned shift = x & 7;
    uint8_t v = 0xFF;
    for (uint64_t r = first_; r < first_ + lines_ && v; ++r) {
      const uint8_t* l = s_[r] + (x >> 3);
      v &= shift ? static_cast<uint8_t>(l[0] << shift | l[1] >> (8 - shift)) : l[0];
    }
    return v;
  }

  const Lines& s_;
  uint64_t sx_, first_, lines_, width_;
};

class StrokeKeeping : Frame {
 public:
  StrokeKeeping(const IC_MEMINFO& src, const IC_MEMINFO& dst, IcProgressProc proc)
      : Frame(src, dst), ratio_(static_cast<float>(static_cast<double>(dst.dwWidth) / src.dwWidth)), progress_(proc) {}

  void run() {
    if (v_.enlarge) {
      enlargeRows();
      return;
    }
    forEachGroup<float>(v_, sh_, [&](uint32_t t, uint64_t first, uint64_t lines) {
      drawLine(ColumnValues(s_, sx_, first, lines, sw_), d_[t]);
      progress_.report(t, v_.total, 50);
    });
  }

 private:
  void drawLine(const ColumnValues& values, uint8_t* o) const {
    if (h_.enlarge) expand(values, o);
    else shrink(values, o);
  }

  // Destination pixel t is black when a black column x has trunc(x * r) = t.
  // Found run by run: a white run only moves the position, a black run
  // clears the pixels it maps onto.
  void shrink(const ColumnValues& values, uint8_t* o) const {
    fillBits(o, dx_, dx_ + dw_, true);
    const double r = ratio_;
    uint64_t p = 0, b = 0;
    bool white = true;
    while (p < dw_) {
      b = values.runEnd(b, white);
      if (white) {
        const uint64_t e = static_cast<uint64_t>(b * r);
        p = e < dw_ ? std::max(p, e) : dw_;
      } else {
        const uint64_t e = static_cast<uint64_t>(b * r + (1.0 - r));
        const uint64_t end = std::min<uint64_t>(e, dw_);
        if (end > p) fillBits(o, dx_ + p, dx_ + end, false);
        p = std::max(p, end);
      }
      white = !white;
      if (b >= sw_) break;
    }
  }

  // Each run goes from its column's value toward the next column's; the
  // last two columns are not interpolated toward each other, and the column
  // where the walk stops fills the rest of the line.
  void expand(const ColumnValues& values, uint8_t* o) const {
    forEachRun<double>(h_, sw_, [&](uint32_t e, uint64_t p, uint64_t n, bool end) {
      const bool v = values.white(e);
      const bool next = end || e + 2 >= sw_ ? v : values.white(e + 1);
      if (v == next) {
        fillBits(o, dx_ + p, dx_ + p + n, v);
        return;
      }
      const double s = static_cast<float>((next ? 255.0 : -255.0) / static_cast<double>(n));
      double x = v ? 255 : 0;
      for (uint64_t k = 0; k < n; ++k, x += s) putBit(o, dx_ + p + k, !(x < 128));
    });
  }

  // Pass 1 draws each source line into the first line of its group
  // (progress 0-25); pass 2 fills the lines between two drawn lines by the
  // same thresholded interpolation, column by column, and repeats the last
  // drawn line to the end (progress 25-50).
  void enlargeRows() {
    uint64_t lastRow = 0;
    const uint32_t written = spreadRows(v_, sh_, progress_, 25, lastRow, [&](uint64_t r, uint64_t i) {
      drawLine(ColumnValues(s_, sx_, r, 1, sw_), d_[i]);
    });
    const uint64_t width = h_.enlarge ? h_.total : dw_;
    RowSteps steps(v_);
    uint64_t d = 0;
    for (uint32_t k = 0; d < v_.total; ++k) {
      const uint32_t n = steps.next();
      const uint64_t end = std::min<uint64_t>(d + n, v_.total);
      if (k + 1 < written) interpolateLines(d, n, width);
      else
        for (uint64_t r = d; r < end; ++r)
          if (r != lastRow) copyBits(d_[lastRow], d_[r], dx_, dx_ + width);
      d = end;
      progress_.report(d, v_.total, 25, 25);
    }
  }

  // Lines d + 1 .. d + n - 1 between lines d and d + n: where the two agree
  // the pixel keeps their colour; where they differ, line d + k is white
  // when the running value from the upper colour toward the lower one is
  // at least 128.  Whether it is depends only on k and the direction, so
  // whole bytes are combined at once.
  void interpolateLines(uint64_t d, uint64_t n, uint64_t width) const {
    const uint8_t* a = d_[d];
    const uint8_t* b = d_[d + n];
    const double fall = static_cast<float>(-255.0 / static_cast<double>(n));
    const double rise = static_cast<float>(255.0 / static_cast<double>(n));
    double fromWhite = 255 + fall, fromBlack = rise;
    const uint64_t x0 = dx_, x1 = dx_ + width;
    for (uint64_t k = 1; k < n; ++k, fromWhite += fall, fromBlack += rise) {
      const uint8_t whiteToBlack = fromWhite < 128 ? 0x00 : 0xFF;
      const uint8_t blackToWhite = fromBlack < 128 ? 0x00 : 0xFF;
      uint8_t* o = d_[d + k];
      for (uint64_t i = x0 >> 3; i <= (x1 - 1) >> 3; ++i) {
        const uint8_t v =
            static_cast<uint8_t>((a[i] & b[i]) | (a[i] & ~b[i] & whiteToBlack) | (~a[i] & b[i] & blackToWhite));
        const uint8_t m = bitSpan(i == x0 >> 3 ? x0 & 7 : 0, i == (x1 - 1) >> 3 ? ((x1 - 1) & 7) + 1 : 8);
        o[i] = static_cast<uint8_t>((o[i] & ~m) | (v & m));
      }
    }
  }

  float ratio_;
  Reporter progress_;
};

}  // namespace

uint8_t icResolutionConvertBWMode2(const IC_MEMINFO* src, const IC_MEMINFO* dst, IcProgressProc progress) {
  if (!acceptable(*src, *dst, IC_BW)) return IC_REFUSED;
  StrokeKeeping(*src, *dst, progress).run();
  return IC_OK;
}
