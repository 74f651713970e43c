// The colour matrix of the hue, saturation and luminance sliders, and its
// application to one pixel and to a 16M-colour image.
#include <cmath>

#include "image.h"

namespace {

using morph::Channels;

// A matrix sum + 0.5, limited to 0 .. 255 (not a number: 0), truncated.
inline uint8_t toComponent(double v) {
  v = v > 0 ? v : 0;
  v = v < 255 ? v : 255;
  return static_cast<uint8_t>(v);
}

// One matrix row applied to a colour, the sums taken left to right.
inline uint8_t applyRow(const double* m, double r, double g, double b) {
  return toComponent(r * m[0] + g * m[1] + b * m[2] + 0.5);
}

inline void applyMatrix(const double m[9], uint8_t& r, uint8_t& g, uint8_t& b) {
  double R = r, G = g, B = b;
  r = applyRow(m, R, G, B);
  g = applyRow(m + 3, R, G, B);
  b = applyRow(m + 6, R, G, B);
}

// A scale end of 0 used as a divisor makes its slider neutral.
double hueAngle(const ImgCvSlider& hue) {
  if (hue.value >= 0) return hue.top == 0 ? 360.0 : 360 - static_cast<double>(hue.value) / hue.top * 180;
  return hue.bottom == 0 ? 360.0 : -static_cast<double>(hue.value) / -static_cast<double>(hue.bottom) * 180;
}

double gain(const ImgCvSlider& s) { return s.top == 0 ? 1.0 : static_cast<double>(s.value) * 2 / s.top; }

}  // namespace

NV_ENTRY void ImgCvGetColorMatrix(const ImgCvSlider* hue, const ImgCvSlider* saturation, const ImgCvSlider* luminance,
                                  ImgCvColorMatrix* matrix) {
  plat::guardedEntry([&] {
    if (!hue || !saturation || !luminance || !matrix) return;
    // A rotation of the colour about the grey axis, scaled by s, plus l times the grey part.
    const double theta = hueAngle(*hue) / 180 * 3.1415;
    const double s = gain(*saturation);
    const double l = gain(*luminance);
    const double c = std::cos(theta), n = std::sin(theta), q = std::sqrt(3.0);
    const double a = 2 * s * c + l;
    const double b = (-s) * c + q * s * n + l;
    const double d = (-s) * c - q * s * n + l;
    const double rows[9] = {a, b, d, d, a, b, b, d, a};
    for (int i = 0; i < 9; ++i) matrix->m[i] = rows[i] / 3;
  });
}

NV_ENTRY void ImgCvCrt1Pixel(uint8_t* red, uint8_t* green, uint8_t* blue, const ImgCvColorMatrix* matrix) {
  plat::guardedEntry([&] {
    if (!red || !green || !blue || !matrix) return;
    double m[9];
    std::memcpy(m, matrix->m, sizeof m);
    applyMatrix(m, *red, *green, *blue);
  });
}

NV_ENTRY int32_t ImgCvColorCorrection(ImgCvConvRec* rec) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    if (!rec) return 0;
    ImgCvSettings& st = rec->settings;
    const ImgCvSlider hue{st.hue.value, st.hue.max, st.hue.min};
    const ImgCvSlider sat{st.saturation.value, st.saturation.max, st.saturation.min};
    const ImgCvSlider lum{st.luminance.value, st.luminance.max, st.luminance.min};
    ImgCvColorMatrix matrix;
    ImgCvGetColorMatrix(&hue, &sat, &lum, &matrix);
    st.colorMatrix = matrix;  // stored before the images are looked at

    const ImgCvImage& src = rec->src;
    const ImgCvImage& dst = rec->dst;
    if (src.type != IMGCV_16MRGB || dst.type != IMGCV_16MRGB) return 0;
    const morph::Extent e = morph::common(src, dst);
    if (!morph::fitsLines(src, e.height, 3ull * e.width) || !morph::fitsLines(dst, e.height, 3ull * e.width)) return 0;

    // The products of every component value with every element, made once:
    // a product is the same whether it comes from the table or is computed.
    double products[9][256];
    for (int k = 0; k < 9; ++k)
      for (int v = 0; v < 256; ++v) products[k][v] = v * matrix.m[k];
    const double(*p)[256] = products;
    const Channels sc = morph::channelsOf(src), dc = morph::channelsOf(dst);
    for (uint32_t y = 0; y < e.height; ++y) {
      const uint8_t* in = morph::rowAt(src, y, src.lines);
      uint8_t* out = morph::rowAt(dst, y, dst.lines);
      for (uint32_t x = 0; x < e.width; ++x, in += 3, out += 3) {
        const uint8_t r = in[sc.red], g = in[sc.green], b = in[sc.blue];
        out[dc.red] = toComponent(p[0][r] + p[1][g] + p[2][b] + 0.5);
        out[dc.green] = toComponent(p[3][r] + p[4][g] + p[5][b] + 0.5);
        out[dc.blue] = toComponent(p[6][r] + p[7][g] + p[8][b] + 0.5);
      }
    }
    return 1;
  });
}
