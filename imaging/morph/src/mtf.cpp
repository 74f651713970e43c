// Sharpening (MTF correction) of 256-grey and 16M-colour images by one of
// two 3 x 3 filters, or a plain copy.
#include <cmath>

#include "image.h"

namespace {

using namespace morph;

// The four coefficients as the filters use them: widened and divided by 8
// (horizontal and vertical filter) or by 16 (diagonal filter).
struct Gains {
  double k1, k2, k3, k4;
};

inline uint8_t toSample(double w) {
  if (w > 255) return 255;
  if (!(w >= 0)) return 0;  // negative or not a number
  return static_cast<uint8_t>(w);
}

// Horizontal and vertical second differences, each with a gain for
// positive and one for negative values.
struct CrossFilter {
  Gains g;
  uint8_t operator()(int c, int left, int right, int up, int down, int, int, int, int) const {
    const int h = 2 * c - (right + left);
    const int v = 2 * c - (up + down);
    const double a = h >= 0 ? h * g.k1 : h * g.k3;
    const double b = v >= 0 ? v * g.k2 : v * g.k4;
    return toSample(((a + b) + c) + 0.5);
  }
};

// The diagonal second difference with a gain for each sign, plus a term on
// the four edge neighbours.
struct DiagonalFilter {
  Gains g;
  uint8_t operator()(int c, int left, int right, int up, int down, int upLeft, int upRight, int downLeft,
                     int downRight) const {
    const int e = 4 * c - (upLeft + upRight + downLeft + downRight);
    const double a = e >= 0 ? e * g.k2 : e * g.k3;
    const int f = (up + down + left + right) - 4 * c;
    const double b = f * g.k1;
    return toSample(((a + b) + c) + 0.5);
  }
};

// Runs `filter` over the W x H area.  Neighbours outside the area are the
// nearest samples inside it; interior pixels need no such tests.
template <class Filter>
void runFilter(const ImgCvImage& src, const ImgCvImage& dst, Extent e, unsigned pixel, Filter filter) {
  const Channels sc = channelsOf(src), dc = channelsOf(dst);
  const unsigned srcChannel[3] = {sc.red, sc.green, sc.blue};
  const unsigned dstChannel[3] = {dc.red, dc.green, dc.blue};
  const unsigned channels = pixel == 3 ? 3 : 1;
  const uint32_t lastX = e.width - 1, lastY = e.height - 1;
  for (uint32_t y = 0; y < e.height; ++y) {
    const uint8_t* above = rowAt(src, y == 0 ? 0 : y - 1, src.lines);
    const uint8_t* here = rowAt(src, y, src.lines);
    const uint8_t* below = rowAt(src, y == lastY ? lastY : y + 1, src.lines);
    uint8_t* out = rowAt(dst, y, dst.lines);
    for (unsigned ch = 0; ch < channels; ++ch) {
      const unsigned s = pixel == 3 ? srcChannel[ch] : 0;
      const unsigned d = pixel == 3 ? dstChannel[ch] : 0;
      auto sample = [&](uint32_t x, uint32_t left, uint32_t right) {
        const size_t l = size_t(left) * pixel + s, m = size_t(x) * pixel + s, r = size_t(right) * pixel + s;
        out[size_t(x) * pixel + d] = filter(here[m], here[l], here[r], above[m], below[m], above[l], above[r],
                                            below[l], below[r]);
      };
      sample(0, 0, 1);
      for (uint32_t x = 1; x < lastX; ++x) sample(x, x - 1, x + 1);
      sample(lastX, lastX - 1, lastX);
    }
  }
}

void copyImage(const ImgCvImage& src, const ImgCvImage& dst, Extent e, unsigned pixel) {
  if (pixel == 1) {
    const size_t bytes = std::min(src.bytesPerLine, dst.bytesPerLine);
    for (uint32_t y = 0; y < e.height; ++y) std::memcpy(rowAt(dst, y, dst.lines), rowAt(src, y, src.lines), bytes);
    return;
  }
  const Channels sc = channelsOf(src), dc = channelsOf(dst);
  for (uint32_t y = 0; y < e.height; ++y) {
    const uint8_t* in = rowAt(src, y, src.lines);
    uint8_t* out = rowAt(dst, y, dst.lines);
    if (sc.red == dc.red) {
      std::memcpy(out, in, 3 * size_t(e.width));
      continue;
    }
    for (uint32_t x = 0; x < e.width; ++x, in += 3, out += 3) {
      out[dc.red] = in[sc.red];
      out[dc.green] = in[sc.green];
      out[dc.blue] = in[sc.blue];
    }
  }
}

}  // namespace

NV_ENTRY int32_t ImgCvMtfCorrection(ImgCvConvRec* rec) {
  if (!rec) return 0;
  const ImgCvImage& src = rec->src;
  const ImgCvImage& dst = rec->dst;
  const Extent e = common(src, dst);
  if (e.width < 3 || e.height < 3) return 0;
  unsigned pixel;
  if (src.type == IMGCV_16MRGB && dst.type == IMGCV_16MRGB) pixel = 3;
  else if (src.type == IMGCV_256GRAY && dst.type == IMGCV_256GRAY) pixel = 1;
  else return 0;
  const uint64_t rowLength = uint64_t(pixel) * e.width;
  if (!fitsLines(src, e.height, rowLength) || !fitsLines(dst, e.height, rowLength)) return 0;

  const ImgCvSettings& st = rec->settings;
  switch (st.mtfMode) {
    case 2: {
      const Gains g{double(st.K1) / 8, double(st.K2) / 8, double(st.K3) / 8, double(st.K4) / 8};
      runFilter(src, dst, e, pixel, CrossFilter{g});
      break;
    }
    case 3: {
      const Gains g{double(st.K1) / 16, double(st.K2) / 16, double(st.K3) / 16, 0};
      runFilter(src, dst, e, pixel, DiagonalFilter{g});
      break;
    }
    default: copyImage(src, dst, e, pixel); break;
  }
  return 1;
}
