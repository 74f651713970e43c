#pragma once
// The threshold, ordered-dither and error-diffusion machinery shared by the
// black-and-white and the eight-colour conversions.
#include <retouch/ic_functions.h>

#include <cstring>

#include "pixels.h"
#include "resolution/draws.h"

namespace retouch {

// 256 / (2d) x (d + n) + 0.5, truncated, held within 0 to 255: 0/15 gives
// 128, 1 gives 255 and -1 gives 0.  Fractions beyond -1 and 1 keep those
// ends rather than wrapping round.
inline unsigned fractionThreshold(const IC_FRACTION& f) {
  return thresholdLevel(256.0 / (2.0 * f.lDenominator) * (static_cast<double>(f.lDenominator) + f.lNumerator) + 0.5);
}

// The dither matrix turned into thresholds, and the phases where the pattern
// goes on.  load() refuses matrices outside 1 to 16 each way and phases
// outside the matrix.
struct Dither {
  uint8_t level[16][16];
  unsigned columns = 0, rows = 0, cx = 0, cy = 0;

  bool load(const IC_DITHER* m, const int16_t* columnPhase, const int16_t* rowPhase) {
    if (m == nullptr || columnPhase == nullptr || rowPhase == nullptr) return false;
    if (m->wColumns < 1 || m->wColumns > 16 || m->wRows < 1 || m->wRows > 16) return false;
    if (*columnPhase < 0 || *columnPhase >= m->wColumns || *rowPhase < 0 || *rowPhase >= m->wRows) return false;
    columns = m->wColumns, rows = m->wRows, cx = static_cast<unsigned>(*columnPhase),
    cy = static_cast<unsigned>(*rowPhase);
    const double step = 256.0 / (columns * rows);
    for (unsigned j = 0; j < rows; ++j)
      for (unsigned k = 0; k < columns; ++k)
        level[j][k] = static_cast<uint8_t>(thresholdLevel(m->awMatrix[16 * j + k] * step + 0.5));
    return true;
  }
  // The threshold of the next pixel; the column phase runs on across lines.
  unsigned next() {
    unsigned t = level[cy][cx];
    if (++cx == columns) cx = 0;
    return t;
  }
  void endLine() {
    if (++cy == rows) cy = 0;
  }
  void store(int16_t* columnPhase, int16_t* rowPhase) const {
    *columnPhase = static_cast<int16_t>(cx);
    *rowPhase = static_cast<int16_t>(cy);
  }
};

// Error diffusion of C channels over the caller's buffer: a carry line and a
// work line of W + 2 slots of C doubles each, W being the source area's
// width.  The buffer need not be aligned; doubles are moved byte-wise.
template <unsigned C>
class Diffusion {
 public:
  static uint64_t bytesNeeded(uint32_t sourceWidth) { return (uint64_t(sourceWidth) + 2) * 2 * C * sizeof(double); }

  Diffusion(const IC_ERRBUF& buf, uint32_t sourceWidth, const IC_EDWEIGHT* sets, unsigned count, bool random)
      : carry_(buf.lpBuffer),
        work_(buf.lpBuffer + (uint64_t(sourceWidth) + 2) * C * sizeof(double)),
        sets_(sets),
        count_(count),
        random_(random) {}

  // Converts one line of n pixels; byteOf[k] is the source byte of the
  // channel drawn k-th (red, green, blue) and bit k of the output; pixel(x)
  // points at pixel x; put(x, value) stores the channels that are on.
  template <class Pixel, class Put>
  void line(uint32_t n, const unsigned* byteOf, Pixel pixel, Put put) {
    for (uint32_t x = 0; x < n; ++x) {
      const uint8_t* p = pixel(x);
      for (unsigned ch = 0; ch < C; ++ch) {
        const uint64_t i = uint64_t(x + 1) * C + ch;
        set(work_, i, clamp(p[ch] + get(carry_, i)));
        set(carry_, i, 0.0);
      }
    }
    double right[C] = {};
    for (uint32_t x = 0; x < n; ++x) {
      const IC_EDWEIGHT* w[C];
      for (unsigned k = 0; k < C; ++k) w[k] = &sets_[random_ ? rng_.next() % count_ : x % count_];
      unsigned value = 0;
      for (unsigned k = 0; k < C; ++k) {
        const unsigned ch = byteOf[k];
        const uint64_t i = uint64_t(x + 1) * C + ch;
        const double v = clamp(right[ch] + get(work_, i));
        const bool on = v >= 128.0;
        const double e = on ? v - 255.0 : v;
        value |= unsigned(on) << k;
        right[ch] = e * w[k]->dRight;
        add(i - C, e * w[k]->dBelowLeft);
        add(i, e * w[k]->dBelow);
        add(i + C, e * w[k]->dBelowRight);
      }
      put(x, value);
    }
  }

 private:
  static double clamp(double v) { return v < 0.0 ? 0.0 : v > 255.0 ? 255.0 : v; }
  static double get(const uint8_t* base, uint64_t i) {
    double v;
    std::memcpy(&v, base + i * sizeof(double), sizeof v);
    return v;
  }
  static void set(uint8_t* base, uint64_t i, double v) { std::memcpy(base + i * sizeof(double), &v, sizeof v); }
  void add(uint64_t i, double v) { set(carry_, i, get(carry_, i) + v); }

  uint8_t* carry_;
  uint8_t* work_;
  const IC_EDWEIGHT* sets_;
  unsigned count_;
  bool random_;
  resolution::Draws rng_ = resolution::Draws::forCall();  // seeded at the start of every call
};

// Error diffusion of the common rectangle of two areas whose types the
// caller has checked.  byteOf gives the source byte of each channel drawn
// (red, green, blue for full colour); put(line, x, value) stores a pixel.
// Refuses (255) an empty weight list or a
// buffer smaller than the source's width needs.
template <unsigned C, class Put>
uint8_t diffuseArea(uint32_t random, uint32_t count, const IC_EDWEIGHT* weights, const IC_ERRBUF* buffer,
                    const IC_MEMINFO& s, IC_MEMINFO& d, const unsigned* byteOf, IcProgressProc progress, Put put) {
  const unsigned sets = count & 0xFFFF;
  if (sets == 0 || weights == nullptr || buffer == nullptr || buffer->lpBuffer == nullptr ||
      buffer->dwSize < Diffusion<C>::bytesNeeded(s.dwWidth))
    return IC_REFUSED;
  Diffusion<C> ed(*buffer, s.dwWidth, weights, sets, (random & 0xFFFF) != 0);
  const Lines sl = linesOf(s), dl = linesOf(d);
  const uint32_t W = commonWidth(s, d), H = commonHeight(s, d);
  Progress prog(progress, H);
  for (uint32_t r = 0; r < H; ++r) {
    const uint8_t* src = sl[r] + uint64_t(s.dwX) * C;
    uint8_t* dst = dl[r];
    ed.line(
        W, byteOf, [&](uint32_t x) { return src + uint64_t(x) * C; },
        [&](uint32_t x, unsigned v) { put(dst, uint64_t(d.dwX) + x, v); });
    prog.lineDone(r);
  }
  return IC_OK;
}

}  // namespace retouch
