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
#include "../pixels.h"  // the library's pixel access (not resolution/pixels.h)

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
  explicit Reporter(IcProgressProc proc) : progress_(proc, 1), on_(proc != nullptr) {}
  void report(uint64_t count, uint64_t total, float scale, uint32_t offset = 0) {
    if (!on_) return;
    const double value = static_cast<double>(count) / static_cast<double>(total) * scale + 0.5;
    progress_.report(static_cast<uint32_t>(value) + offset);
  }

 private:
  Progress progress_;
  bool on_;
};

// True when both areas are of the kernel's type, have pixels to work on and
// lie inside their buffers as far as their descriptors tell.
inline bool acceptable(const IC_MEMINFO& src, const IC_MEMINFO& dst, uint16_t srcType, uint16_t dstType) {
  return src.wImgType == srcType && dst.wImgType == dstType && src.dwWidth && src.dwHeight && dst.dwWidth &&
         dst.dwHeight && areaFits(&src) && areaFits(&dst);
}
inline bool acceptable(const IC_MEMINFO& src, const IC_MEMINFO& dst, uint16_t type) {
  return acceptable(src, dst, type, type);
}

// What every kernel knows of a call: the scale of both axes, the lines and
// first pixels of both areas, and their sizes.  The kernels' classes build
// on it.
class Frame {
 protected:
  Frame(const IC_MEMINFO& src, const IC_MEMINFO& dst)
      : h_(axisScale(src.dwWidth, dst.dwWidth)),
        v_(axisScale(src.dwHeight, dst.dwHeight)),
        s_(linesOf(src)),
        d_(linesOf(dst)),
        sx_(src.dwX),
        dx_(dst.dwX),
        sw_(src.dwWidth),
        sh_(src.dwHeight),
        dw_(dst.dwWidth) {}

  AxisScale h_, v_;
  Lines s_, d_;
  uint64_t sx_, dx_;
  uint32_t sw_, sh_, dw_;
};

}  // namespace retouch::resolution
