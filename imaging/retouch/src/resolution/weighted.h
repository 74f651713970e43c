#pragma once
// Weighted resolution conversion into byte channels (grey levels, or the
// three bytes of a full-colour pixel): where an axis grows, the pixels
// between two source pixels are interpolated linearly; where it shrinks, a
// pixel is the mean of the source pixels it stands for.  Intermediate rows
// live in the destination area itself, so nothing is allocated.
//
// A Source tells the value of channel ch of source pixel c on a line (at),
// and the term one pixel adds to the floating-point mean of n pixels (term).
#include <retouch/ic_types.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "resolution/rows.h"
#include "resolution/stepping.h"

namespace retouch::resolution {

// The single-precision constant nearest to one third.
inline constexpr float kThird = 1.0f / 3.0f;

// The n values of a run from a toward the next value b: put(k, value) for
// k = 0 .. n-1.  Values are truncated toward zero and always lie between a
// and b.
template <class Put>
inline void interpolate(int a, int b, uint64_t n, Put&& put) {
  put(0, a);
  if (n == 1) return;
  if (a == b) {
    for (uint64_t k = 1; k < n; ++k) put(k, a);
    return;
  }
  if (n == 2) {
    put(1, static_cast<int>(a + (b - a) * 0.5));
    return;
  }
  if (n == 3) {
    const double t = (b - a) * static_cast<double>(kThird);
    put(1, static_cast<int>(a + t));
    put(2, static_cast<int>(t + t + a));
    return;
  }
  const double t = static_cast<float>(static_cast<double>(b - a) / static_cast<double>(n));
  double v = a + t;
  for (uint64_t k = 1; k < n; ++k, v += t) put(k, static_cast<int>(v));
}

// The integer mean of a block of at most 4 x 4 samples, rounded down; each
// divisor a constant, so that no division instruction is needed.
inline int smallMean(int sum, uint64_t n) {
  switch (n) {
    case 1: return sum;
    case 2: return sum >> 1;
    case 3: return sum / 3;
    case 4: return sum >> 2;
    case 6: return sum / 6;
    case 8: return sum >> 3;
    case 9: return sum / 9;
    case 12: return sum / 12;
    case 16: return sum >> 4;
    default: return sum / static_cast<int>(n);
  }
}

// The terms that byte values add to the floating-point mean of n samples,
// kept for the last few block sizes (a walk alternates between two or
// three of them).
template <class Source>
class TermCache {
 public:
  explicit TermCache(const Source& in) : in_(in) {}
  const double* of(uint64_t n) {
    for (Entry& e : entries_)
      if (e.n == n) return e.term;
    Entry& e = entries_[next_++ % kEntries];
    e.n = n;
    for (int v = 0; v < 256; ++v) e.term[v] = in_.term(v, n);
    return e.term;
  }

 private:
  static constexpr unsigned kEntries = 4;
  struct Entry {
    uint64_t n = 0;
    double term[256];
  };
  const Source& in_;
  Entry entries_[kEntries];
  unsigned next_ = 0;
};

// The running sums of one term added again and again, from left to right
// in double precision: sum(t, n) is 0.0 + t + t + ... (n terms), the value
// a loop adding t n times comes to.  Kept for the last term asked.
class RepeatedTermSums {
 public:
  double sum(double term, uint64_t n) {
    if (n == 0) return 0.0;
    if (term != term_ || sums_.empty()) {
      term_ = term;
      sums_.assign(1, 0.0);
    }
    while (sums_.size() <= n) sums_.push_back(sums_.back() + term_);
    return sums_[n];
  }

 private:
  double term_ = 0.0;
  std::vector<double> sums_;
};

template <class Source>
class Weighted : Frame {
 public:
  static constexpr int C = Source::kChannels;

  // Pass 2 of a vertical enlargement reports after each span the lines
  // filled so far, or with spanStart the first line of the span just done
  // (which never reaches 50).
  enum class Pass2Count { Filled, SpanStart };

  Weighted(const IC_MEMINFO& src, const IC_MEMINFO& dst, IcProgressProc proc, const Source& in,
           Pass2Count count = Pass2Count::Filled)
      : Frame(src, dst), in_(in), count_(count), progress_(proc), terms_(in) {}

  void run() {
    if (v_.enlarge) enlargeRows();
    else if (h_.enlarge) meanColumnsThenExpand();
    else blockMeans();
  }

 private:
  uint8_t* out(uint64_t row) const { return d_[row] + dx_ * C; }

  // The means of each channel over source lines [first, first + m) and
  // columns [x, x + k): integers when both sides are at most 4, otherwise
  // the truncated double-precision sum of each sample's term, row by row
  // and left to right.
  void blockMean(uint64_t first, uint64_t m, uint64_t x, uint64_t k, uint8_t* o) {
    if constexpr (requires { in_.onesInBlock(s_, first, m, x, k); }) {
      if (in_.level[0] == 0 || in_.level[1] == 0) return countedMean(first, m, x, k, o);
    }
    if (m <= 4 && k <= 4) {
      int sum[C] = {};
      for (uint64_t r = 0; r < m; ++r) {
        const uint8_t* line = s_[first + r];
        for (uint64_t c = 0; c < k; ++c)
          for (int ch = 0; ch < C; ++ch) sum[ch] += in_.at(line, x + c, ch);
      }
      for (int ch = 0; ch < C; ++ch) o[ch] = static_cast<uint8_t>(smallMean(sum[ch], m * k));
      return;
    }
    const double* term = terms_.of(m * k);
    double sum[C] = {};
    for (uint64_t r = 0; r < m; ++r) {
      const uint8_t* line = s_[first + r];
      for (uint64_t c = 0; c < k; ++c)
        for (int ch = 0; ch < C; ++ch) sum[ch] += term[in_.at(line, x + c, ch)];
    }
    for (int ch = 0; ch < C; ++ch) o[ch] = static_cast<uint8_t>(static_cast<int>(sum[ch]));
  }

  // The mean of a block of a two-level source with a level 0, from the
  // count of its pixels of the other level L: their sum as integers is
  // count x L; in floating point the terms of 0 are 0.0 and leave the sum
  // as it is, so it is term[L] added once for each, the same for the same
  // count (kept by count).
  void countedMean(uint64_t first, uint64_t m, uint64_t x, uint64_t k, uint8_t* o) {
    const int other = in_.level[0] == 0 ? 1 : 0;
    const int level = in_.level[other];
    uint64_t count = in_.onesInBlock(s_, first, m, x, k);
    if (other == 0) count = m * k - count;
    if (m <= 4 && k <= 4) {
      *o = static_cast<uint8_t>(smallMean(static_cast<int>(count) * level, m * k));
      return;
    }
    *o = static_cast<uint8_t>(static_cast<int>(repeated_.sum(terms_.of(m * k)[level], count)));
  }

  // One source line across a growing width; at the same width (runs of
  // one pixel each) every pixel as it is.
  void expandLine(const uint8_t* line, uint8_t* o) const {
    if (h_.ratio == 1 && h_.frac == 0 && h_.total == sw_) return copyLine(line, o);
    forEachRun<double>(h_, sw_, [&](uint32_t e, uint64_t p, uint64_t n, bool end) {
      for (int ch = 0; ch < C; ++ch) {
        const int a = in_.at(line, e, ch);
        const int b = end ? a : in_.at(line, e + 1, ch);
        interpolate(a, b, n, [&](uint64_t k, int v) { o[(p + k) * C + ch] = static_cast<uint8_t>(v); });
      }
    });
  }

  // A source line at the same width, by the source's own copy when it has one.
  void copyLine(const uint8_t* line, uint8_t* o) const {
    if constexpr (requires { in_.copyLine(line, uint64_t{}, o); }) {
      in_.copyLine(line, sw_, o);
    } else {
      for (uint64_t c = 0; c < sw_; ++c)
        for (int ch = 0; ch < C; ++ch) o[c * C + ch] = static_cast<uint8_t>(in_.at(line, c, ch));
    }
  }

  // One source line across a shrinking width: the mean of each group.
  void reduceLine(uint64_t r, uint8_t* o) {
    forEachGroup<double>(h_, sw_, [&](uint32_t t, uint64_t x, uint64_t n) { blockMean(r, 1, x, n, o + t * C); });
  }

  // A destination line whose values sit at the starts of the runs of a
  // growing width is filled between them in place.
  void expandInPlace(uint8_t* o) const {
    forEachRun<double>(h_, sw_, [&](uint32_t, uint64_t p, uint64_t n, bool end) {
      uint8_t* run = o + p * C;
      const bool last = end || p + n >= h_.total;
      for (int ch = 0; ch < C; ++ch) {
        const int a = run[ch];
        const int b = last ? a : run[n * C + ch];
        interpolate(a, b, n, [&](uint64_t k, int v) { run[k * C + ch] = static_cast<uint8_t>(v); });
      }
    });
  }

  // Vertical enlargement: pass 1 converts each source line into the first
  // line of its group (progress 0-25); pass 2 interpolates the lines between
  // two converted lines and repeats the last one (progress 25-50).
  void enlargeRows() {
    uint64_t lastRow = 0;
    const uint32_t written = spreadRows(v_, sh_, progress_, 25, lastRow, [&](uint64_t r, uint64_t i) {
      if (h_.enlarge) expandLine(s_[r], out(i));
      else reduceLine(r, out(i));
    });
    const uint64_t bytes = (h_.enlarge ? h_.total : dw_) * C;
    RowSteps steps(v_);
    uint64_t d = 0;
    for (uint32_t k = 0; d < v_.total; ++k) {
      const uint32_t n = steps.next();
      const uint64_t end = std::min<uint64_t>(d + n, v_.total);
      if (k + 1 < written) {
        const uint8_t* a = out(d);
        const uint8_t* b = out(d + n);
        for (uint64_t x = 0; x < bytes; ++x)
          interpolate(a[x], b[x], n, [&](uint64_t row, int v) {
            if (row) out(d + row)[x] = static_cast<uint8_t>(v);
          });
      } else {
        for (uint64_t r = d; r < end; ++r)
          if (r != lastRow) std::memcpy(out(r), out(lastRow), bytes);
      }
      progress_.report(count_ == Pass2Count::Filled ? end : d, v_.total, 25, 25);
      d = end;
    }
  }

  // Horizontal enlargement, vertical reduction: pass A writes the mean of
  // each source column over the line's group at the start of the column's
  // run; pass B fills between them (progress 0-25, 25-50).
  void meanColumnsThenExpand() {
    uint32_t rows = 0;
    const uint64_t dh = v_.total;
    forEachGroup<float>(v_, sh_, [&](uint32_t i, uint64_t first, uint64_t m) {
      uint8_t* o = out(i);
      forEachRun<double>(h_, sw_,
                         [&](uint32_t e, uint64_t p, uint64_t, bool) { blockMean(first, m, e, 1, o + p * C); });
      progress_.report(i, 2 * dh, 50);
      rows = i + 1;
    });
    for (uint32_t i = 0; i < rows; ++i) {
      expandInPlace(out(i));
      progress_.report(dh + i, 2 * dh, 50);
    }
  }

  // Both axes reduced: each pixel is the mean of its block.
  void blockMeans() {
    forEachGroup<float>(v_, sh_, [&](uint32_t i, uint64_t first, uint64_t m) {
      uint8_t* o = out(i);
      forEachGroup<double>(h_, sw_, [&](uint32_t t, uint64_t x, uint64_t k) { blockMean(first, m, x, k, o + t * C); });
      progress_.report(i, v_.total, 50);
    });
  }

  const Source& in_;
  Pass2Count count_;
  Reporter progress_;
  TermCache<Source> terms_;
  RepeatedTermSums repeated_;
};

// Grey levels, one byte a pixel.
struct GreySource {
  static constexpr int kChannels = 1;
  uint64_t sx;
  int at(const uint8_t* line, uint64_t c, int) const { return line[sx + c]; }
  double term(int v, uint64_t n) const { return v / static_cast<double>(static_cast<float>(n)); }
};

// Full colour, three bytes a pixel, read in the destination's byte order.
struct ColourSource {
  static constexpr int kChannels = 3;
  uint64_t sx;
  unsigned map[3];
  ColourSource(const IC_MEMINFO& s, const IC_MEMINFO& d) : sx(s.dwX) {
    const bool swap = (s.wBGROrder != 0) != (d.wBGROrder != 0);
    map[0] = swap ? 2 : 0;
    map[1] = 1;
    map[2] = swap ? 0 : 2;
  }
  int at(const uint8_t* line, uint64_t c, int ch) const { return line[3 * (sx + c) + map[ch]]; }
  double term(int v, uint64_t n) const { return v / static_cast<double>(static_cast<float>(n)); }
};

}  // namespace retouch::resolution
