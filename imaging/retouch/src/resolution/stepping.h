#pragma once
// The stepping shared by every resolution kernel: per axis a whole ratio plus
// a single-precision fraction that an accumulator adds up step by step, so
// that now and then a step takes one element more.  Columns accumulate in
// double precision and restart on every line; rows accumulate in single
// precision and restart on every pass.  These roundings decide, for some
// sizes, which step gets the extra element, so they are kept exactly.
#include <retouch/ic_types.h>

#include <algorithm>
#include <cstdint>

#include "area.h"

namespace retouch::resolution {

// The scale of one axis.
struct AxisScale {
  bool enlarge = true;  // source size <= destination size (equal sizes enlarge)
  uint32_t ratio = 1;   // larger size / smaller size
  float frac = 0;       // exact quotient - ratio, held in single precision
  uint32_t total = 0;   // elements the walk produces: the destination size
};

inline AxisScale axisScale(uint32_t source, uint32_t destination) {
  AxisScale a;
  a.enlarge = source <= destination;
  const uint32_t big = a.enlarge ? destination : source;
  const uint32_t small = a.enlarge ? source : destination;
  a.ratio = big / small;
  const double d = static_cast<double>(big) / small - a.ratio;
  a.frac = static_cast<float>(d);
  if (a.enlarge) {
    // Equals the destination size except through rounding far beyond any page.
    const uint64_t t = static_cast<uint64_t>(small) * a.ratio + static_cast<uint64_t>(d * small + 0.5);
    a.total = static_cast<uint32_t>(std::min<uint64_t>(t, big));
  } else {
    a.total = destination;
  }
  return a;
}

// The step sequence of an axis: ratio, or ratio + 1 once the accumulator has
// reached 1.0.  Acc is double for columns and float for rows.
template <class Acc>
class Steps {
 public:
  explicit Steps(const AxisScale& a) : ratio_(a.ratio), frac_(static_cast<Acc>(a.frac)) {}
  uint32_t next() {
    uint32_t n = ratio_;
    if (acc_ >= Acc(1)) {
      ++n;
      acc_ = acc_ - Acc(1);
    }
    acc_ = acc_ + frac_;
    return n;
  }

 private:
  uint32_t ratio_;
  Acc frac_;
  Acc acc_ = 0;
};
using ColumnSteps = Steps<double>;
using RowSteps = Steps<float>;

// Walks an enlarging axis over the source elements: f(e, start, count, end)
// for each source element e with the destination run it covers.  The walk
// stops at the last element, or earlier at the first one whose step would
// pass the total; the element where it stopped covers everything up to the
// total, and that last call has end set.
template <class Acc, class F>
inline void forEachRun(const AxisScale& a, uint32_t sourceSize, F&& f) {
  Steps<Acc> steps(a);
  uint64_t p = 0;
  uint32_t e = 0;
  for (; e + 1 < sourceSize; ++e) {
    const uint32_t n = steps.next();
    if (p + n > a.total) break;
    f(e, p, static_cast<uint64_t>(n), false);
    p += n;
  }
  if (p < a.total) f(e, p, a.total - p, true);
}

// Walks a reducing axis over the destination elements: f(t, first, count)
// for each destination element with its group of source elements, the last
// group cut at the end of the source.
template <class Acc, class F>
inline void forEachGroup(const AxisScale& a, uint32_t sourceSize, F&& f) {
  Steps<Acc> steps(a);
  uint64_t s = 0;
  for (uint32_t t = 0; t < a.total && s < sourceSize; ++t) {
    const uint32_t n = steps.next();
    f(t, s, std::min<uint64_t>(n, sourceSize - s));
    s += n;
  }
}

// Progress reports (step, 50), made only when the step grows:
// step = trunc(count / total * scale + 0.5) + offset.
class Reporter {
 public:
  explicit Reporter(IcProgressProc proc) : proc_(proc) {}
  void report(uint64_t count, uint64_t total, float scale, uint32_t offset = 0) {
    if (!proc_) return;
    const double value = static_cast<double>(count) / static_cast<double>(total) * scale + 0.5;
    const uint32_t step = static_cast<uint32_t>(value) + offset;
    if (step > last_) {
      last_ = step;
      proc_(static_cast<int32_t>(step), 50);
    }
  }

 private:
  IcProgressProc proc_;
  uint32_t last_ = 0;
};

// The lines of an area: the address of its first line and the signed stride.
struct Lines {
  uint8_t* first;
  int64_t stride;
  explicit Lines(const IC_MEMINFO& a) : first(lineStart(a, 0)), stride(lineStep(a)) {}
  uint8_t* operator[](uint64_t r) const { return first + static_cast<int64_t>(r) * stride; }
};

// True when both areas are of the kernel's type and have pixels to work on.
inline bool acceptable(const IC_MEMINFO& src, const IC_MEMINFO& dst, uint16_t type) {
  return src.wImgType == type && dst.wImgType == type && src.dwWidth && src.dwHeight && dst.dwWidth &&
         dst.dwHeight;
}

}  // namespace retouch::resolution
