// Noise removal: every N-th pixel of every N-th line becomes the median of
// itself, the pixel above it and the pixel to its left; the rest is copied.
#include <retouch/ic_functions.h>
#include <plat/bytes.h>

#include <cstring>

#include "pixels.h"

namespace {

using retouch::areaFits;
using retouch::commonHeight;
using retouch::commonWidth;
using retouch::getBit;
using retouch::getNibble;
using retouch::Lines;
using retouch::linesOf;
using retouch::Progress;
using retouch::putBit;
using retouch::putNibble;
using retouch::rgbOrder;
using retouch::RgbOrder;

unsigned median3(unsigned a, unsigned b, unsigned c) {
  if (a > b) std::swap(a, b);
  return c <= a ? a : c >= b ? b : c;
}
// Per bit: set when at least two of the three have it set.
unsigned majority(unsigned a, unsigned b, unsigned c) { return (a & b) | (a & c) | (b & c); }

// Reads and writes pixels of one type family between two areas.
struct BitPixels {
  static unsigned get(const uint8_t* line, uint64_t x) { return getBit(line, x); }
  static void put(uint8_t* line, uint64_t x, unsigned v) { putBit(line, x, v); }
  static unsigned median(unsigned X, unsigned U, unsigned L) { return majority(X, U, L); }
};
struct EightColourPixels {
  static unsigned get(const uint8_t* line, uint64_t x) { return getNibble(line, x); }
  static void put(uint8_t* line, uint64_t x, unsigned v) { putNibble(line, x, v); }
  static unsigned median(unsigned X, unsigned U, unsigned L) { return majority(X, U, L) & 7; }
};
struct GreyPixels {
  static unsigned get(const uint8_t* line, uint64_t x) { return line[x]; }
  static void put(uint8_t* line, uint64_t x, unsigned v) { line[x] = static_cast<uint8_t>(v); }
  static unsigned median(unsigned X, unsigned U, unsigned L) { return median3(X, U, L); }
};
// Full colour is handled as 0xRRGGBB values, each channel by its own median.
struct ColourPixels {
  RgbOrder so, dor;
  unsigned get(const uint8_t* line, uint64_t x) const {
    // Blue first (red at byte 2) reads little-endian, red first big-endian.
    const uint8_t* p = line + 3 * x;
    return so.red == 2 ? plat::bytes::le24(p) : plat::bytes::be24(p);
  }
  void put(uint8_t* line, uint64_t x, unsigned v) const {
    uint8_t* p = line + 3 * x;
    dor.red == 2 ? plat::bytes::putLe24(p, v) : plat::bytes::putBe24(p, v);
  }
  static unsigned median(unsigned X, unsigned U, unsigned L) {
    unsigned v = 0;
    for (unsigned shift = 0; shift < 24; shift += 8)
      v |= median3((X >> shift) & 255, (U >> shift) & 255, (L >> shift) & 255) << shift;
    return v;
  }
};

// Copies W pixels of a line unchanged (full colour into its new byte order).
template <class Pixels>
void copyLine(const Pixels& px, const uint8_t* src, uint64_t sx, uint8_t* dst, uint64_t dx, uint32_t W) {
  for (uint32_t c = 0; c < W; ++c) px.put(dst, dx + c, px.get(src, sx + c));
}

template <class Pixels>
void filter(const Pixels& px, unsigned N, const IC_MEMINFO& s, IC_MEMINFO& d, IcProgressProc progress) {
  const Lines sl = linesOf(s), dl = linesOf(d);
  const uint32_t W = commonWidth(s, d), H = commonHeight(s, d);
  const uint64_t sx = s.dwX, dx = d.dwX;
  Progress prog(progress, H);
  for (uint32_t r = 0; r < H; ++r) {
    const uint8_t* src = sl[r];
    uint8_t* dst = dl[r];
    if (r % N != 0) {
      copyLine(px, src, sx, dst, dx, W);
      prog.report(static_cast<uint32_t>(static_cast<double>(r) / H * 50.0 + 0.5));
      continue;
    }
    const uint8_t* above = r == 0 ? src : sl[r - 1];
    for (uint32_t c = 0; c < W; ++c) {
      const unsigned X = px.get(src, sx + c);
      if (c % N != 0) {
        px.put(dst, dx + c, X);
        continue;
      }
      const unsigned U = px.get(above, sx + c), L = c == 0 ? X : px.get(src, sx + c - 1);
      px.put(dst, dx + c, px.median(X, U, L));
    }
    prog.report(static_cast<uint32_t>(static_cast<double>(r + 1) / H * 50.0 + 0.5));
  }
}

}  // namespace

NV_ENTRY uint8_t icMedianFiltering(uint32_t interval, const IC_MEMINFO* s, IC_MEMINFO* d, IcProgressProc progress) {
  return plat::guardedEntry<uint8_t>(IC_REFUSED, [&]() -> uint8_t {
    if (s == nullptr || d == nullptr || s->wImgType != d->wImgType) return IC_REFUSED;
    const uint16_t type = s->wImgType;
    if (type != IC_BW && type != IC_GRAY256 && type != IC_RGB8 && type != IC_RGB16M) return IC_REFUSED;
    if (!areaFits(s) || !areaFits(d)) return IC_REFUSED;
    const unsigned N = (interval & 0xFF) == 0 ? 1 : interval & 0xFF;
    switch (type) {
      case IC_BW: filter(BitPixels{}, N, *s, *d, progress); break;
      case IC_RGB8: filter(EightColourPixels{}, N, *s, *d, progress); break;
      case IC_GRAY256: filter(GreyPixels{}, N, *s, *d, progress); break;
      default: filter(ColourPixels{rgbOrder(*s), rgbOrder(*d)}, N, *s, *d, progress); break;
    }
    return IC_OK;
  });
}
