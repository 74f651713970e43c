// Colour correction of full-colour areas by a 3 x 3 matrix built from a hue
// turn about the grey axis, a chroma gain and a brightness gain.
#include <retouch/ic_functions.h>

#include <cmath>

#include "pixels.h"

namespace {

// (2 (n + d)) / (2 d), the sum and doublings in 32-bit integers as the
// gains have always been computed (wrapping rather than overflowing).
double gain(const IC_FRACTION& f) {
  uint32_t n = static_cast<uint32_t>(f.lNumerator), d = static_cast<uint32_t>(f.lDenominator);
  auto num = static_cast<int32_t>(2u * (n + d));
  auto den = static_cast<int32_t>(2u * d);
  return static_cast<double>(num) / den;
}

// A matrix product bounded to a channel: rounded to single precision, then
// 255 and above give 255, 0 and below give 0, the rest is truncated.
uint8_t toChannel(double sum) {
  float f = static_cast<float>(sum);
  if (f >= 255.0f) return 255;
  if (!(f > 0.0f)) return 0;
  return static_cast<uint8_t>(f);
}

}  // namespace

NV_ENTRY uint8_t icCreateColorCorrectionMatrix(const IC_FRACTION* hue, const IC_FRACTION* chroma,
                                               const IC_FRACTION* bright, double* m) {
  return plat::guardedEntry<uint8_t>(IC_REFUSED, [&]() -> uint8_t {
    const double n = hue->lNumerator, d = hue->lDenominator;
    const double degrees = hue->lNumerator > 0 ? 360.0 - n / d * 180.0 : -n / d * 180.0;
    const double phi = degrees * (1.0 / 180.0) * 3.1415926535;
    const double s = gain(*chroma), g = gain(*bright);
    const double c = std::cos(phi), r = std::sin(phi), root3 = std::sqrt(3.0), third = 1.0 / 3.0;
    const double A = (g + 2.0 * s * c) * third;
    const double B = (g - s * c + root3 * s * r) * third;
    const double C = (g - s * c - root3 * s * r) * third;
    const double rows[9] = {A, B, C, C, A, B, B, C, A};
    for (int i = 0; i < 9; ++i) m[i] = rows[i];
    return IC_OK;
  });
}

NV_ENTRY uint8_t icColorCorrection(const double* matrix, IC_MEMINFO* area, IcProgressProc progress) {
  return plat::guardedEntry<uint8_t>(IC_REFUSED, [&]() -> uint8_t {
    using namespace retouch;
    if (area == nullptr || area->wImgType != IC_RGB16M || !areaFits(area)) return IC_REFUSED;

    // products[row][column][v]: element (row, column), held in single
    // precision, times the channel value v; the same products a pixel would
    // form, looked up instead of multiplied.
    static_assert(sizeof(double) == 8);
    double products[3][3][256];
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) {
        const double e = static_cast<float>(matrix[row * 3 + col]);
        for (int v = 0; v < 256; ++v) products[row][col][v] = e * v;
      }

    const RgbOrder o = rgbOrder(*area);
    const Lines lines = linesOf(*area);
    Progress prog(progress, area->dwHeight);
    for (uint32_t r = 0; r < area->dwHeight; ++r) {
      uint8_t* p = lines[r] + uint64_t(area->dwX) * 3;
      for (uint32_t c = 0; c < area->dwWidth; ++c, p += 3) {
        const uint8_t R = p[o.red], G = p[1], B = p[o.blue];
        const uint8_t nr = toChannel(products[0][0][R] + products[0][1][G] + products[0][2][B]);
        const uint8_t ng = toChannel(products[1][0][R] + products[1][1][G] + products[1][2][B]);
        const uint8_t nb = toChannel(products[2][0][R] + products[2][1][G] + products[2][2][B]);
        p[o.red] = nr;
        p[1] = ng;
        p[o.blue] = nb;
      }
      prog.lineDone(r);
    }
    return IC_OK;
  });
}
