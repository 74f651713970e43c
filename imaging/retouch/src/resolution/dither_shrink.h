#pragma once
// Reduction of BW and eight-colour areas that keeps the density of what it
// drops: the source pixels falling onto one destination pixel are counted
// as a block, the block's share of each colour is turned back into a pixel
// by an error diffusion along the destination line (half of each error
// carries to the next pixel), and where the ratio of a shrinking axis is
// fractional, the extra source line or column is sometimes taken early, at
// a place chosen by a random draw.  Axes that grow repeat pixels and lines.
#include <retouch/ic_types.h>

#include <algorithm>
#include <cstdint>

#include "resolution/draws.h"
#include "resolution/rows.h"
#include "resolution/stepping.h"

namespace retouch::resolution {

// Period of the early extra: trunc(1 / f) of the stored fraction, 0 for a
// whole ratio (no draws).
inline uint32_t drawPeriod(float f) {
  if (f == 0.0f) return 0;
  return static_cast<uint32_t>(std::min(1.0 / static_cast<double>(f), 4294967295.0));
}

// The step rule of a shrinking axis.  A step takes ratio + 1 elements either
// early, when no extra is pending and the first unused source position
// matches the drawn offset modulo the period, or when the accumulator
// reaches 1.0 without an early extra pending; steps are cut at the end of
// the source.  The position modulo the period is kept as the steps go.
template <class Acc>
class ShrinkSteps {
 public:
  ShrinkSteps(const AxisScale& a, uint32_t sourceSize)
      : ratio_(a.ratio), frac_(static_cast<Acc>(a.frac)), size_(sourceSize), period_(drawPeriod(a.frac)) {}
  uint32_t period() const { return period_; }
  bool extraPending() const { return early_; }
  void draw(uint32_t d) {
    if (period_) offset_ = d % period_;
  }
  // The next step from the first unused source position.
  uint64_t next() {
    uint64_t n = ratio_;
    if (!early_ && period_ && phase_ == offset_) {
      n = ratio_ + 1ull;
      early_ = true;
    }
    if (acc_ >= Acc(1)) {
      acc_ = acc_ - Acc(1);
      if (early_) early_ = false;
      else n = ratio_ + 1ull;
    }
    if (pos_ + n >= size_) n = size_ - pos_;
    acc_ = acc_ + frac_;
    pos_ += n;
    if (period_) {
      phase_ += n;
      if (phase_ >= period_) phase_ = n < period_ ? phase_ - period_ : static_cast<uint32_t>(pos_ % period_);
    }
    return n;
  }

 private:
  uint32_t ratio_;
  Acc frac_;
  uint64_t size_;
  uint32_t period_;
  uint32_t offset_ = 0;
  uint64_t pos_ = 0;
  uint64_t phase_ = 0;  // pos_ modulo the period
  bool early_ = false;
  Acc acc_ = 0;
};

// Policy: Value (a pixel), Diffusion (reset, decide(source lines, first
// line, lines, first column, columns)), put/fill/copy of pixels, the Writer
// of successive pixels, and the progress scale of the first pass of a
// horizontal reduction with vertical enlargement.
template <class Policy>
class DitherShrink : Frame {
 public:
  DitherShrink(const IC_MEMINFO& src, const IC_MEMINFO& dst, IcProgressProc proc, Draws& draws)
      : Frame(src, dst), progress_(proc), draws_(draws) {}

  // At least one axis shrinks.
  void run() {
    if (h_.enlarge) shrinkLines();
    else if (v_.enlarge) shrinkColumns();
    else shrinkBoth();
  }

 private:
  using Diffusion = typename Policy::Diffusion;

  // Width grows or stays, height shrinks: each line's blocks are source
  // columns over the line's group of source lines, and each decision covers
  // its column's run (progress 0-25 for the decisions, 25-50 for the runs).
  void shrinkLines() {
    ShrinkSteps<float> rows(v_, sh_);
    const uint64_t dh = v_.total;
    uint64_t s = 0;
    uint32_t j = 0;
    for (; j < dh && s < sh_; ++j) {
      if (!rows.extraPending() && rows.period()) rows.draw(draws_.next());
      const uint64_t g = rows.next();
      Diffusion diffusion;
      uint8_t* o = d_[j];
      forEachRun<double>(h_, sw_, [&](uint32_t e, uint64_t p, uint64_t n, bool) {
        Policy::fill(o, dx_ + p, dx_ + p + n, diffusion.decide(s_, sx_, s, g, e, 1));
      });
      s += g;
      progress_.report(j, 2 * dh, 50);
    }
    for (uint32_t i = 0; i < j; ++i) progress_.report(dh + i, 2 * dh, 50);
  }

  // Destination line from source lines [first, first + lines), its columns
  // shrunk by the step rule with the line's draw.
  void shrinkLine(uint64_t first, uint64_t lines, uint32_t draw, uint8_t* o) {
    ShrinkSteps<double> cols(h_, sw_);
    cols.draw(draw);
    Diffusion diffusion;
    typename Policy::Writer out{o, dx_};
    uint64_t x = 0;
    for (uint32_t t = 0; t < dw_ && x < sw_; ++t) {
      const uint64_t n = cols.next();
      out.put(diffusion.decide(s_, sx_, first, lines, x, n));
      x += n;
    }
    out.flush();
  }

  // Width shrinks, height grows or stays: each source line is shrunk into
  // the first line of its group, then lines are repeated (progress up to
  // the policy's scale, then 45-50).
  void shrinkColumns() {
    const bool drawing = drawPeriod(h_.frac) != 0;
    uint64_t lastRow = 0;
    const uint32_t written = spreadRows(v_, sh_, progress_, Policy::kSpreadScale, lastRow, [&](uint64_t r, uint64_t i) {
      shrinkLine(r, 1, drawing ? draws_.next() : 0, d_[i]);
    });
    repeatRows(v_, written, lastRow, progress_,
               [&](uint64_t from, uint64_t to) { Policy::copy(d_[from], d_[to], dx_, dx_ + dw_); });
  }

  // Both shrink: one draw a line serves both axes.
  void shrinkBoth() {
    ShrinkSteps<float> rows(v_, sh_);
    const bool drawing = rows.period() || drawPeriod(h_.frac);
    uint64_t s = 0;
    for (uint32_t j = 0; j < v_.total && s < sh_; ++j) {
      uint32_t d = 0;
      if (drawing) {
        d = draws_.next();
        rows.draw(d);
      }
      const uint64_t g = rows.next();
      shrinkLine(s, g, d, d_[j]);
      s += g;
      progress_.report(j, v_.total, 50);
    }
  }

  Reporter progress_;
  Draws& draws_;
};

}  // namespace retouch::resolution
