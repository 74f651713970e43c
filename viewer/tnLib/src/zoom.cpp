// Black and white reduced to 16-level grey by a whole factor, and black and
// white resampled to a size (a destination pixel is set when any source
// pixel it covers is set, so thin set lines survive a reduction).
#include <algorithm>
#include <bit>
#include <new>
#include <vector>

#include "records.h"

namespace tnlib {
namespace {

bool listedFactor(int32_t f) {
  for (int32_t v : {1, 2, 3, 4, 6, 8, 16, 32, 64, 128})
    if (f == v) return true;
  return false;
}

// The bits of one source byte that fall into one destination column.
struct Segment {
  uint32_t column;
  uint8_t mask;
};

// Destination pixel (x, y) is the share of set bits in the f x f box at
// (x f, y f), 0 to 15; source pixels outside the source count as unset.
void reduceToGrey(const TNBITMAP& s, TNBITMAP& d, uint32_t f) {
  const uint32_t used = uint32_t(std::min<uint64_t>(s.width, uint64_t(d.width) * f));
  const uint32_t usedBytes = (used + 7) / 8;
  std::vector<uint32_t> first(usedBytes + 1);
  std::vector<Segment> segments;
  for (uint32_t b = 0; b < usedBytes; ++b) {
    first[b] = uint32_t(segments.size());
    const uint32_t lo = b * 8, hi = std::min(lo + 8, used);
    for (uint32_t x = lo; x < hi;) {
      const uint32_t column = x / f, end = std::min<uint32_t>(hi, (column + 1) * f);
      uint8_t mask = 0;
      for (uint32_t i = x; i < end; ++i) mask = uint8_t(mask | (0x80u >> (i - lo)));
      segments.push_back({column, mask});
      x = end;
    }
  }
  first[usedBytes] = uint32_t(segments.size());
  std::vector<uint32_t> counts(d.width);
  const uint64_t area = uint64_t(f) * f;
  for (uint32_t y = 0; y < d.height; ++y) {
    std::fill(counts.begin(), counts.end(), 0u);
    const uint64_t top = uint64_t(y) * f, bottom = std::min<uint64_t>(top + f, s.height);
    for (uint64_t r = top; r < bottom; ++r) {
      const uint8_t* line = lineOf(s, r);
      for (uint32_t b = 0; b < usedBytes; ++b) {
        const uint8_t v = line[b];
        if (!v) continue;
        for (uint32_t i = first[b]; i < first[b + 1]; ++i)
          counts[segments[i].column] += uint32_t(std::popcount(uint8_t(v & segments[i].mask)));
      }
    }
    uint8_t* out = lineOf(d, y);
    std::fill(out, out + (d.width + 1) / 2, uint8_t(0));
    for (uint32_t x = 0; x < d.width; ++x) {
      const uint8_t level = uint8_t((counts[x] * 15 + area / 2) / area);
      out[x / 2] = uint8_t(out[x / 2] | (x & 1 ? level : level << 4));
    }
  }
}

// Whether any bit of [a, b) is set.
bool anySet(const uint8_t* line, uint32_t a, uint32_t b) {
  while (a < b) {
    const uint32_t bit = a & 7, n = std::min(8 - bit, b - a);
    const uint8_t mask = uint8_t((0xFFu >> bit) & (0xFFu << (8 - bit - n)));
    if (line[a >> 3] & mask) return true;
    a += n;
  }
  return false;
}

// The source span [first, past) that destination index i of n covers in a
// source of `size`: at least one pixel.
void spanOf(uint64_t i, uint64_t n, uint64_t size, uint32_t& first, uint32_t& past) {
  first = uint32_t(std::min<uint64_t>(i * size / n, size - 1));
  past = uint32_t(std::clamp<uint64_t>((i + 1) * size / n, first + 1, size));
}

void resample(const TNBITMAP& s, TNBITMAP& d) {
  std::vector<uint32_t> x0(d.width), x1(d.width);
  for (uint32_t x = 0; x < d.width; ++x) spanOf(x, d.width, s.width, x0[x], x1[x]);
  const uint32_t sourceBytes = (s.width + 7) / 8;
  std::vector<uint8_t> merged(sourceBytes);
  for (uint32_t y = 0; y < d.height; ++y) {
    uint32_t r0 = 0, r1 = 0;
    spanOf(y, d.height, s.height, r0, r1);
    std::copy(lineOf(s, r0), lineOf(s, r0) + sourceBytes, merged.begin());
    for (uint32_t r = r0 + 1; r < r1; ++r) {
      const uint8_t* line = lineOf(s, r);
      for (uint32_t b = 0; b < sourceBytes; ++b) merged[b] = uint8_t(merged[b] | line[b]);
    }
    uint8_t* out = lineOf(d, y);
    std::fill(out, out + (d.width + 7) / 8, uint8_t(0));
    for (uint32_t x = 0; x < d.width; ++x)
      if (anySet(merged.data(), x0[x], x1[x])) setBit(out, x);
  }
}

}  // namespace
}  // namespace tnlib

TN_ENTRY int32_t TnZoomImgMM(const TNBITMAP* source, TNBITMAP* destination, int32_t mode, int32_t factor) {
  using namespace tnlib;
  if (!sound(source, 1)) return 0;
  try {
    if (mode == TN_ZOOM_GRAY16 && listedFactor(factor) && sound(destination, 4)) {
      reduceToGrey(*source, *destination, uint32_t(factor));
      return 1;
    }
    if (mode == TN_ZOOM_BW && factor == TN_ZOOM_BW_FACTOR && sound(destination, 1)) {
      resample(*source, *destination);
      return 1;
    }
  } catch (const std::bad_alloc&) {
  }
  return 0;
}

TN_ENTRY int32_t TnZoomImgMF(const TNBITMAP*, const char*, int32_t, int32_t) { return 0; }
TN_ENTRY int32_t TnZoomImgFM(const char*, TNBITMAP*, int32_t, int32_t) { return 0; }
TN_ENTRY int32_t TnZoomImgFF(const char*, const char*, int32_t, int32_t) { return 0; }
