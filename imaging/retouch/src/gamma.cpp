// Tone correction through a 256-entry look-up table built from brightness,
// contrast, gamma, highlight and shadow adjustments.
#include <retouch/ic_functions.h>

#include <cmath>
#include <cstring>

#include "pixels.h"

namespace {

using retouch::truncInto;

// A value brought to a table entry: above 255 gives 255, below 0 (or not a
// number) gives 0, anything else is rounded half up.
uint8_t toByte(double v) {
  if (v > 255.0) return 255;
  if (!(v >= 0.0)) return 0;
  return static_cast<uint8_t>(v + 0.5);
}

double ratio(const IC_FRACTION& f) { return static_cast<double>(f.lNumerator) / f.lDenominator; }

// 128 times the fraction, rounded half up; the highlight and shadow levels.
int64_t level128(const IC_FRACTION& f) {
  return truncInto(128.0 / f.lDenominator * f.lNumerator + 0.5, INT32_MIN, INT32_MAX);
}

void brightness(uint8_t* t, const IC_FRACTION& f) {
  double k = 128.0 / f.lDenominator * f.lNumerator;
  for (int v = 0; v < 256; ++v) t[v] = toByte(t[v] + k);
}

void contrast(uint8_t* t, const IC_FRACTION& f) {
  // A quarter of the ten-decimal pi, as the tables have always been built.
  double slope = std::tan((ratio(f) + 1.0) * 0.785398163375);
  for (int v = 0; v < 256; ++v) t[v] = toByte((t[v] - 127.5) * slope + 127.5);
}

void gamma(uint8_t* t, const IC_FRACTION& f) {
  double p = f.lNumerator >= 0 ? 9.0 / f.lDenominator * f.lNumerator + 1.0 : 0.9 / f.lDenominator * f.lNumerator + 1.0;
  double scale = std::pow(255.0, p - 1.0);
  for (int v = 0; v < 256; ++v) t[v] = toByte(std::pow(static_cast<double>(t[v]), p) / scale);
}

// Entries from L on become white; the 32 entries below L climb toward white.
// Where the climb's partner entry copy[i + L] lies beyond the table, the
// entry's own value stands in for it, so the zone still rises smoothly from
// the untouched entries to white.
void highlight(uint8_t* t, const IC_FRACTION& f) {
  if (f.lNumerator <= 0) return;
  const int L = static_cast<int16_t>(static_cast<uint16_t>(255 - level128(f)));
  uint8_t copy[256];
  std::memcpy(copy, t, sizeof copy);
  for (int i = 0; i < 256; ++i) {
    if (i >= L) {
      t[i] = 255;
    } else if (i >= L - 32) {
      int partner = i + L <= 255 ? copy[i + L] : copy[i];
      t[i] = toByte(copy[i] + static_cast<double>(255 - partner) * (i - L + 32) / 32.0);
    }
  }
}

// Entries up to s become black; the 32 entries above s climb from black to
// their own values.
void shadow(uint8_t* t, const IC_FRACTION& f) {
  if (f.lNumerator <= 0) return;
  const int s = static_cast<int16_t>(static_cast<uint16_t>(level128(f)));
  uint8_t copy[256];
  std::memcpy(copy, t, sizeof copy);
  for (int i = 0; i < 256; ++i) {
    if (i <= s) t[i] = 0;
    else if (i <= s + 32) t[i] = toByte(copy[i] - static_cast<double>(copy[i]) * (s + 32 - i) / 32.0);
  }
}

}  // namespace

NV_ENTRY uint8_t icCreateGammaCorrectionTable(const IC_FRACTION* bright, const IC_FRACTION* contr,
                                              const IC_FRACTION* gam, const IC_FRACTION* high, const IC_FRACTION* shad,
                                              const int32_t* invert, uint8_t* table) {
  return plat::guardedEntry<uint8_t>(IC_REFUSED, [&]() -> uint8_t {
    for (int v = 0; v < 256; ++v) table[v] = static_cast<uint8_t>(v);
    brightness(table, *bright);
    contrast(table, *contr);
    gamma(table, *gam);
    highlight(table, *high);
    shadow(table, *shad);
    if (*invert > 0)
      for (int v = 0; v < 256; ++v) table[v] = static_cast<uint8_t>(255 - table[v]);
    return IC_OK;
  });
}

NV_ENTRY uint8_t icGammaCorrection(const uint8_t* table, IC_MEMINFO* area, IcProgressProc progress) {
  return plat::guardedEntry<uint8_t>(IC_REFUSED, [&]() -> uint8_t {
    using namespace retouch;
    if (area == nullptr) return IC_REFUSED;
    const uint16_t type = area->wImgType;
    if (type != IC_BW && type != IC_GRAY256 && type != IC_RGB16M) return IC_REFUSED;
    if (!areaFits(area)) return IC_REFUSED;

    const Lines lines = linesOf(*area);
    const uint32_t W = area->dwWidth, H = area->dwHeight;
    Progress prog(progress, H);
    if (type == IC_BW) {
      // Only black (level 0) and white (level 255) occur: a bit stays, flips,
      // or becomes constant, which whole bytes do at once under a mask.
      const uint8_t keepWhite = table[255] >= 128 ? 0xFF : 0x00;
      const uint8_t blackToWhite = table[0] >= 128 ? 0xFF : 0x00;
      const uint64_t x0 = area->dwX, x1 = x0 + W;
      for (uint32_t r = 0; r < H; ++r) {
        uint8_t* line = lines[r];
        for (uint64_t byte = x0 >> 3; W != 0 && byte < (x1 + 7) >> 3; ++byte) {
          uint64_t from = std::max<uint64_t>(x0, byte * 8), to = std::min<uint64_t>(x1, byte * 8 + 8);
          uint8_t mask = static_cast<uint8_t>((0xFFu >> (from & 7)) & ~(0xFFu >> (((to - 1) & 7) + 1)));
          uint8_t b = line[byte];
          uint8_t mapped = static_cast<uint8_t>((b & keepWhite) | (~b & blackToWhite));
          line[byte] = static_cast<uint8_t>((b & ~mask) | (mapped & mask));
        }
        prog.lineDone(r);
      }
      return IC_OK;
    }
    const uint64_t bytesPerPixel = type == IC_RGB16M ? 3 : 1;
    for (uint32_t r = 0; r < H; ++r) {
      uint8_t* p = lines[r] + area->dwX * bytesPerPixel;
      for (uint64_t i = 0, n = W * bytesPerPixel; i < n; ++i) p[i] = table[p[i]];
      prog.lineDone(r);
    }
    return IC_OK;
  });
}
