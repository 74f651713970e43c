// Edge sharpening of grey and full-colour areas by a 3 x 3 filter: the axis
// filter (horizontal and vertical second differences) or the
// cross-and-diagonal filter.
#include <retouch/ic_functions.h>

#include "pixels.h"

namespace {

using retouch::areaFits;
using retouch::commonHeight;
using retouch::commonWidth;
using retouch::Lines;
using retouch::linesOf;
using retouch::Progress;
using retouch::RgbOrder;
using retouch::rgbOrder;

uint8_t toLevel(double y) {
  float f = static_cast<float>(y);
  if (f >= 255.0f) return 255;
  if (!(f > 0.0f)) return 0;
  return static_cast<uint8_t>(f);
}

struct Gains {
  double g1, g2, g3, g4;
};

// One filtered value from the 3 x 3 neighbourhood (U above, D below).
struct Axis {
  Gains k;
  double operator()(int X, int U, int D, int L, int R, int, int, int, int) const {
    const int h = 2 * X - (L + R), v = 2 * X - (U + D);
    const double ht = h >= 0 ? h * k.g1 : h * k.g3;
    const double vt = v >= 0 ? v * k.g2 : v * k.g4;
    return X + (vt + ht);
  }
};
struct CrossDiagonal {
  Gains k;
  double operator()(int X, int U, int D, int L, int R, int UL, int UR, int DL, int DR) const {
    const int d = 4 * X - (UL + UR + DL + DR);
    const double dt = d >= 0 ? d * k.g2 : d * k.g3;
    const double e = ((U + D + L + R) - 4 * X) * k.g1;
    return X + (e + dt);
  }
};

// Filters the common rectangle, channel by channel; neighbours beyond the
// rectangle's edges are replaced by the pixel's own row or column.
template <unsigned Channels, class Filter>
void filterArea(const Filter& f, const IC_MEMINFO& s, IC_MEMINFO& d, IcProgressProc progress) {
  const Lines sl = linesOf(s), dl = linesOf(d);
  const uint32_t W = commonWidth(s, d), H = commonHeight(s, d);
  unsigned sByte[Channels], dByte[Channels];  // where each channel lies in each area
  if constexpr (Channels == 3) {
    const RgbOrder so = rgbOrder(s), dor = rgbOrder(d);
    sByte[0] = so.red, sByte[1] = 1, sByte[2] = so.blue;
    dByte[0] = dor.red, dByte[1] = 1, dByte[2] = dor.blue;
  } else {
    sByte[0] = dByte[0] = 0;
  }
  Progress prog(progress, H);
  for (uint32_t r = 0; r < H; ++r) {
    const uint8_t* up = sl[r == 0 ? r : r - 1] + uint64_t(s.dwX) * Channels;
    const uint8_t* mid = sl[r] + uint64_t(s.dwX) * Channels;
    const uint8_t* down = sl[r + 1 >= H ? r : r + 1] + uint64_t(s.dwX) * Channels;
    uint8_t* out = dl[r] + uint64_t(d.dwX) * Channels;
    auto pixel = [&](uint64_t c, uint64_t cl, uint64_t cr) {
      for (unsigned ch = 0; ch < Channels; ++ch) {
        const unsigned b = sByte[ch];
        const uint64_t i = c * Channels + b, il = cl * Channels + b, ir = cr * Channels + b;
        out[c * Channels + dByte[ch]] =
            toLevel(f(mid[i], up[i], down[i], mid[il], mid[ir], up[il], up[ir], down[il], down[ir]));
      }
    };
    if (W == 1) {
      pixel(0, 0, 0);
    } else if (W > 1) {
      pixel(0, 0, 1);
      for (uint64_t c = 1; c + 1 < W; ++c) pixel(c, c - 1, c + 1);
      pixel(W - 1, W - 2, W - 1);
    }
    prog.lineDone(r);
  }
}

}  // namespace

NV_ENTRY uint8_t icMTFCorrection(const IC_MTFPARAM* par, const IC_MEMINFO* s, IC_MEMINFO* d, IcProgressProc progress) {
  return plat::guardedEntry<uint8_t>(IC_REFUSED, [&]() -> uint8_t {
    if (par == nullptr || s == nullptr || d == nullptr || s->wImgType != d->wImgType) return IC_REFUSED;
    const uint16_t type = s->wImgType;
    if ((type != IC_GRAY256 && type != IC_RGB16M) || !areaFits(s) || !areaFits(d)) return IC_REFUSED;
    // The gains are the coefficients scaled once and held in single precision.
    const bool cross = par->wFilter == 1;
    const double scale = cross ? 0.0625 : 0.125;
    auto gain = [&](double coef) { return static_cast<double>(static_cast<float>(coef * scale)); };
    const Gains k{gain(par->dCoef1), gain(par->dCoef2), gain(par->dCoef3), cross ? 0.0 : gain(par->dCoef4)};
    if (type == IC_GRAY256) {
      if (cross) filterArea<1>(CrossDiagonal{k}, *s, *d, progress);
      else filterArea<1>(Axis{k}, *s, *d, progress);
    } else {
      if (cross) filterArea<3>(CrossDiagonal{k}, *s, *d, progress);
      else filterArea<3>(Axis{k}, *s, *d, progress);
    }
    return IC_OK;
  });
}
