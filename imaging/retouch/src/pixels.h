#pragma once
// Pixel access inside area lines, shared by the image correction functions.
// A line pointer is the start of a buffer line; x counts pixels from the
// left of the image (the area's dwX plus the column).
#include <retouch/ic_types.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "area.h"
#include "resolution/pixels.h"

namespace retouch {

// The lines of an area: its top line and the signed step to the next one
// down, whatever the storage order.
struct Lines {
  uint8_t* top;
  int64_t step;
  uint8_t* operator[](uint32_t r) const { return top + step * static_cast<int64_t>(r); }
};
inline Lines linesOf(const IC_MEMINFO& a) { return {lineStart(a, 0), lineStep(a)}; }

// The common rectangle of two areas.
inline uint32_t commonWidth(const IC_MEMINFO& a, const IC_MEMINFO& b) { return std::min(a.dwWidth, b.dwWidth); }
inline uint32_t commonHeight(const IC_MEMINFO& a, const IC_MEMINFO& b) { return std::min(a.dwHeight, b.dwHeight); }

inline unsigned getBit(const uint8_t* line, uint64_t x) { return (line[x >> 3] >> (7 - (x & 7))) & 1u; }
inline void putBit(uint8_t* line, uint64_t x, unsigned bit) {
  uint8_t mask = static_cast<uint8_t>(0x80u >> (x & 7));
  uint8_t& b = line[x >> 3];
  b = static_cast<uint8_t>((b & ~mask) | (bit ? mask : 0));
}
inline unsigned getNibble(const uint8_t* line, uint64_t x) { return (line[x >> 1] >> ((~x & 1) << 2)) & 15u; }
inline void putNibble(uint8_t* line, uint64_t x, unsigned v) {
  unsigned shift = static_cast<unsigned>((~x & 1) << 2);
  uint8_t& b = line[x >> 1];
  b = static_cast<uint8_t>((b & ~(15u << shift)) | ((v & 15u) << shift));
}

// Writes black-and-white pixels one after another from pixel x of a line,
// a byte at a time, keeping the bits outside the run (flush() or the end of
// its life writes the last byte).
using resolution::BitWriter;

// Byte offsets of red and blue inside a full-colour pixel (green is byte 1).
struct RgbOrder {
  unsigned red, blue;
};
inline RgbOrder rgbOrder(const IC_MEMINFO& a) { return a.wBGROrder != 0 ? RgbOrder{2, 0} : RgbOrder{0, 2}; }

// The grey weights of red, green and blue, held in single precision.
inline constexpr float kGreyRed = 0.33f;
inline constexpr float kGreyGreen = 0.34f;
inline constexpr float kGreyBlue = 0.33f;

// Truncation toward zero of a double into a range, with NaN giving lo;
// for values inside the range it is the plain truncation.
inline int64_t truncInto(double v, int64_t lo, int64_t hi) {
  if (!(v >= static_cast<double>(lo))) return lo;
  if (v >= static_cast<double>(hi)) return hi;
  return static_cast<int64_t>(v);
}

// A threshold level from its double-precision value: truncated toward zero
// and held within 0 to 255 (negative values give 0, large ones 255).
inline unsigned thresholdLevel(double v) { return static_cast<unsigned>(truncInto(v, 0, 255)); }

// Both descriptors of a one-to-one mapping fit their buffers.
inline bool bothFit(const IC_MEMINFO* s, unsigned sBits, const IC_MEMINFO* d, unsigned dBits) {
  return areaFits(s, sBits) && areaFits(d, dBits);
}

}  // namespace retouch
