// Threshold, brightness and contrast settings from the histogram of an
// area of a prescanned image.
#include <cmath>
#include <cstdlib>

#include "image.h"
#include "tables.h"

namespace {

using morph::Buffer;
using morph::fitsLines;
using morph::product;
using morph::roundTenths;
using morph::rowAt;

// What the area shows: the mean, darkest and lightest of its detail pixels
// (those outside the band of background levels around the histogram peak).
struct Measure {
  unsigned mean = 128, darkest = 128, lightest = 128;
};

bool measure(const ImgCvImage& grey, const ImgCvRect& area, Measure& out) {
  const uint32_t left = static_cast<uint32_t>(area.left);
  const uint32_t columns = static_cast<uint32_t>(area.right - area.left) + 1;
  const uint32_t rows = static_cast<uint32_t>(area.bottom - area.top) + 1;
  auto areaRow = [&](uint32_t j) { return rowAt(grey, static_cast<uint32_t>(area.top) + j, grey.lines) + left; };

  uint64_t histogram[256] = {};
  for (uint32_t j = 0; j < rows; ++j) {
    const uint8_t* row = areaRow(j);
    for (uint32_t i = 0; i < columns; ++i) ++histogram[row[i]];
  }
  unsigned peak = 0;
  for (unsigned v = 1; v < 256; ++v)
    if (histogram[v] > histogram[peak]) peak = v;
  const unsigned lo = peak <= 48 ? 0 : peak >= 208 ? 208 : peak - 5;
  const unsigned hi = peak <= 48 ? 48 : peak >= 208 ? 255 : peak + 5;
  auto detail = [&](unsigned v) { return v < lo || v > hi; };

  // The mean of the row means of the detail rows, each quotient added in turn.
  Buffer means;
  if (!means.allocate(product(rows, sizeof(double)))) return false;
  double* rowMean = reinterpret_cast<double*>(means.data());
  uint32_t detailRows = 0;
  for (uint32_t j = 0; j < rows; ++j) {
    const uint8_t* row = areaRow(j);
    uint32_t k = 0;
    for (uint32_t i = 0; i < columns; ++i) {
      const unsigned v = row[i];
      if (!detail(v)) continue;
      ++k;
      out.darkest = std::min(out.darkest, v);
      out.lightest = std::max(out.lightest, v);
    }
    if (k == 0) continue;
    double sum = 0;
    for (uint32_t i = 0; i < columns; ++i)
      if (detail(row[i])) sum += static_cast<double>(row[i]) / k;
    rowMean[detailRows++] = sum;
  }
  if (detailRows > 0) {
    double mean = 0;
    for (uint32_t j = 0; j < detailRows; ++j) mean += rowMean[j] / detailRows;
    out.mean = static_cast<unsigned>(mean);
  }
  return true;
}

// The brightness position of a mean: keeps x between 96 and 128.
double brightnessLevel(unsigned m) {
  if (m >= 225) return 352.0 - m;
  if (m >= 193) return 320.0 - m;
  if (m >= 161) return 288.0 - m;
  if (m >= 129) return 256.0 - m;
  if (m >= 97) return m;
  if (m >= 65) return m + 32.0;
  if (m >= 33) return m + 64.0;
  return m + 96.0;
}

// Sets a slider to min + offset - 1, unless its ends meet; `offset` gets the
// number of slider steps.
template <class Offset>
void place(ImgCvRange& r, Offset offset) {
  const int64_t span = std::llabs(int64_t(r.max) - r.min);
  if (span == 0) return;
  const int64_t v = int64_t(r.min) + offset(span + 1) - 1;
  r.value = static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

void setSliders(const Measure& m, ImgCvSettings& st) {
  const unsigned M = m.mean, D = m.darkest, L = m.lightest;
  const bool flat = M == 0 || M == 255;
  place(st.threshold, [&](int64_t steps) {
    const double s = static_cast<double>(steps);
    return roundTenths(flat ? s / 2 : (M - 1.0) / (256 / s));
  });
  place(st.brightness, [&](int64_t steps) {
    const double s = static_cast<double>(steps);
    return roundTenths(flat ? s / 2 : brightnessLevel(M) / (256 / s));
  });
  place(st.contrast, [&](int64_t steps) {
    const double s = static_cast<double>(steps);
    if (L == D || (L == 255 && D == 0)) return roundTenths(s / 2);
    // The extreme farther from its end of the scale: the darkest from black
    // or the lightest from white.
    const double x = L == 255 ? D : D == 0 ? 255.0 - L : D >= 255 - L ? D : 255.0 - L;
    const double e = (s / 2) * (std::atan2(127.0, 127 - x) / 0.785 - 1);
    return steps / 2 + roundTenths(e);
  });
}

}  // namespace

NV_ENTRY int32_t ImgCvAutoExposure(const ImgCvImage* image, const ImgCvRect* area, ImgCvSettings* settings) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    if (!image || !area || !settings) return 0;
    const ImgCvImage& im = *image;
    if (im.type != IMGCV_256GRAY && im.type != IMGCV_16MRGB) return 0;
    const ImgCvRect a = *area;
    if (a.left < 0 || a.top < 0 || a.left > a.right || a.top > a.bottom || uint32_t(a.right) >= im.width ||
        uint32_t(a.bottom) >= im.height)
      return 0;
    const unsigned pixel = im.type == IMGCV_16MRGB ? 3 : 1;
    if (!fitsLines(im, im.height, uint64_t(pixel) * im.width)) return 0;

    ImgCvImage grey = im;
    Buffer greyBits;
    if (im.type == IMGCV_16MRGB) {
      // A 256-grey copy by the colour-to-grey conversion, so that the drop-out colour applies.
      if (!greyBits.allocate(product(im.width, im.height))) return 0;
      std::memset(greyBits.data(), 0xFF, greyBits.size());
      ImgCvConvRec work{};
      work.src = im;
      work.dst = {IMGCV_256GRAY, 0,           im.resolution,   im.width, im.height,
                  im.bgrOrder,   im.bottomUp, greyBits.data(), im.width, im.height};
      ImgCvGetPalette(IMGCV_256GRAY, &work.dstPalette);
      work.settings = *settings;
      work.area = a;
      if (ImgCvCnv16mRGBColorTo256Gray(&work) != 1) return 0;
      grey = work.dst;
    }
    Measure m;
    if (!measure(grey, a, m)) return 0;
    setSliders(m, *settings);
    return 1;
  });
}
