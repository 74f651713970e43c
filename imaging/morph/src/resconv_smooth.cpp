// Smooth kernels: each byte of a pixel is interpolated when enlarging and
// averaged when reducing, then quantised to its step; copied pixels are
// never quantised.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "resconv_kernels.h"
#include "resconv_schedule.h"

namespace morph::resconv {

namespace {

// Rounds down to a multiple of the step: 100 with step 17 gives 5 * 17 = 85. The step must not be
// 0, which would divide by zero.
inline uint8_t quantise(unsigned v, unsigned step) { return static_cast<uint8_t>(step == 1 ? v : v / step * step); }

// Step k of n from c towards d.
inline unsigned between(unsigned c, unsigned d, uint64_t k, uint64_t n) {
  // Taking d as a double keeps a falling slope negative where unsigned arithmetic would wrap: from
  // 200 to 100 in 3 steps is -33.3 each, so k = 1 gives 166.67, truncated to 166.
  const double step = (static_cast<double>(d) - c) / static_cast<double>(n);
  return static_cast<unsigned>(std::trunc(c + static_cast<double>(k) * step));
}

}  // namespace

void smoothHorizontal(const Format& f, const Pass& p) {
  const unsigned P = f.bits / 8;
  for (uint32_t y = 0; y < p.rows; ++y) {
    const uint8_t* in = p.inRow(y);
    uint8_t* out = p.outRow(y);
    if (p.from < p.to) {
      enlargeRuns(p.from, p.to, [&](uint32_t i, uint64_t first, uint64_t n) {
        const uint8_t* c = in + size_t(i) * P;
        // The last pixel has no right neighbour, so it serves as its own and its run stays flat.
        const uint8_t* d = i + 1 < p.from ? c + P : c;
        uint8_t* o = out + first * P;
        // enlargeRuns clips a run to the outputs left, so n can be 0, and the copy below would
        // then write past them.
        if (n == 0) return;
        std::memcpy(o, c, P);
        for (uint64_t k = 1; k < n; ++k)
          for (unsigned b = 0; b < P; ++b) o[k * P + b] = quantise(between(c[b], d[b], k, n), f.quant[b]);
      });
    } else {
      reduceGroups(p.from, p.to, [&](uint32_t j, uint64_t first, uint64_t n) {
        for (unsigned b = 0; b < P; ++b) {
          uint64_t sum = 0;
          for (uint64_t i = first; i < first + n; ++i) sum += in[i * P + b];
          // reduceGroups hands out no empty group, so n is at least 1 here.
          out[size_t(j) * P + b] = quantise(static_cast<unsigned>(sum / n), f.quant[b]);
        }
      });
    }
  }
}

void smoothVertical(const Format& f, const Pass& p) {
  const unsigned P = f.bits / 8;
  const size_t bytes = size_t(p.width) * P;
  if (p.from < p.to) {
    enlargeRuns(p.from, p.to, [&](uint32_t i, uint64_t first, uint64_t n) {
      if (n == 0) return;
      const uint8_t* c = p.inRow(i);
      const uint8_t* d = i + 1 < p.from ? p.inRow(i + 1) : c;
      std::memcpy(p.outRow(first), c, p.rowLength);
      for (uint64_t k = 1; k < n; ++k) {
        uint8_t* o = p.outRow(first + k);
        for (size_t x = 0; x < bytes; ++x) o[x] = quantise(between(c[x], d[x], k, n), f.quant[x % P]);
      }
    });
  } else {
    // Column sums a stretch of the row at a time, reading the rows in order.
    constexpr size_t kStretch = 3 * 512;
    // A fixed buffer of 1536 sums spares this reduction the allocation that can fail in
    // bilevelVertical.
    uint64_t sums[kStretch];
    reduceGroups(p.from, p.to, [&](uint32_t j, uint64_t first, uint64_t n) {
      uint8_t* o = p.outRow(j);
      for (size_t x0 = 0; x0 < bytes; x0 += kStretch) {
        const size_t len = std::min(kStretch, bytes - x0);
        // The sums are reused for each stretch and group, so old totals would leak into the next
        // mean.
        std::fill(sums, sums + len, 0);
        for (uint64_t i = first; i < first + n; ++i) {
          const uint8_t* row = p.inRow(i) + x0;
          for (size_t x = 0; x < len; ++x) sums[x] += row[x];
        }
        // x restarts at 0 in each stretch, so the component's step is chosen by x0 + x.
        for (size_t x = 0; x < len; ++x)
          o[x0 + x] = quantise(static_cast<unsigned>(sums[x] / n), f.quant[(x0 + x) % P]);
      }
    });
  }
}

}  // namespace morph::resconv
