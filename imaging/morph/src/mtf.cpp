// Sharpening (MTF correction) of 256-grey and 16M-colour images by one of
// two 3 x 3 filters, or a plain copy.
#include "mtf.h"

#include <cmath>

#include "image.h"

namespace {

using morph::Channels;
using morph::channelsOf;
using morph::common;
using morph::copyColourRow;
using morph::Extent;
using morph::MtfAccepts;
using morph::MtfSharpens;
using morph::rowAt;
using morph::smaller;

// The four coefficients as the filters use them: widened and divided by 8
// (horizontal and vertical filter) or by 16 (diagonal filter).
struct Gains {
  double k1, k2, k3, k4;
};

inline uint8_t toSample(double w) {
  w = w > 0 ? w : 0;  // negative or not a number
  w = w < 255 ? w : 255;
  return static_cast<uint8_t>(w);
}

// The product of each possible difference with its gain, made once a call
// (a product is the same whether it comes from the table or is computed).
template <int Range>
struct GainTable {
  double products[2 * Range + 1];
  GainTable(double positive, double negative) {
    for (int d = -Range; d <= Range; ++d) products[d + Range] = d >= 0 ? d * positive : d * negative;
  }
  double operator()(int d) const { return products[d + Range]; }
};

// Horizontal and vertical second differences, each with a gain for
// positive and one for negative values.
struct CrossFilter {
  GainTable<510> horizontal, vertical;
  explicit CrossFilter(const Gains& g) : horizontal(g.k1, g.k3), vertical(g.k2, g.k4) {}
  uint8_t operator()(int c, int left, int right, int up, int down, int, int, int, int) const {
    const int h = 2 * c - (right + left);
    const int v = 2 * c - (up + down);
    return toSample(((horizontal(h) + vertical(v)) + c) + 0.5);
  }
};

// The diagonal second difference with a gain for each sign, plus a term on
// the four edge neighbours.
struct DiagonalFilter {
  GainTable<1020> diagonal, edge;
  explicit DiagonalFilter(const Gains& g) : diagonal(g.k2, g.k3), edge(g.k1, g.k1) {}
  uint8_t operator()(int c, int left, int right, int up, int down, int upLeft, int upRight, int downLeft,
                     int downRight) const {
    const int e = 4 * c - (upLeft + upRight + downLeft + downRight);
    const int f = (up + down + left + right) - 4 * c;
    return toSample(((diagonal(e) + edge(f)) + c) + 0.5);
  }
};

// Runs `filter` over the W x H area.  Neighbours outside the area are the
// nearest samples inside it; interior pixels need no such tests.
template <class Filter>
void runFilter(const ImgCvImage& src, const ImgCvImage& dst, Extent e, unsigned pixel, const Filter& filter) {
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
        out[size_t(x) * pixel + d] =
            filter(here[m], here[l], here[r], above[m], below[m], above[l], above[r], below[l], below[r]);
      };
      sample(0, 0, 1);
      for (uint32_t x = 1; x < lastX; ++x) sample(x, x - 1, x + 1);
      sample(lastX, lastX - 1, lastX);
    }
  }
}

void copyImage(const ImgCvImage& src, const ImgCvImage& dst, Extent e, unsigned pixel) {
  if (pixel == 1) {
    const size_t bytes = smaller(src.bytesPerLine, dst.bytesPerLine);
    for (uint32_t y = 0; y < e.height; ++y) std::memcpy(rowAt(dst, y, dst.lines), rowAt(src, y, src.lines), bytes);
    return;
  }
  const Channels sc = channelsOf(src), dc = channelsOf(dst);
  for (uint32_t y = 0; y < e.height; ++y)
    copyColourRow(rowAt(src, y, src.lines), sc, rowAt(dst, y, dst.lines), dc, e.width);
}

}  // namespace

namespace morph {

bool MtfSharpens(const ImgCvSettings& settings) { return settings.mtfMode == 2 || settings.mtfMode == 3; }

unsigned MtfAccepts(const ImgCvConvRec& rec) {
  const ImgCvImage& src = rec.src;
  const ImgCvImage& dst = rec.dst;
  const Extent e = common(src, dst);
  if (e.width < 3 || e.height < 3) return 0;
  unsigned pixel;
  if (src.type == IMGCV_16MRGB && dst.type == IMGCV_16MRGB) pixel = 3;
  else if (src.type == IMGCV_256GRAY && dst.type == IMGCV_256GRAY) pixel = 1;
  else return 0;
  const uint64_t rowLength = uint64_t(pixel) * e.width;
  return fitsLines(src, e.height, rowLength) && fitsLines(dst, e.height, rowLength) ? pixel : 0;
}

}  // namespace morph

NV_ENTRY int32_t ImgCvMtfCorrection(ImgCvConvRec* rec) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    const unsigned pixel = rec ? MtfAccepts(*rec) : 0;
    if (!pixel) return 0;
    const ImgCvImage& src = rec->src;
    const ImgCvImage& dst = rec->dst;
    const Extent e = common(src, dst);

    const ImgCvSettings& st = rec->settings;
    if (!MtfSharpens(st)) {
      copyImage(src, dst, e, pixel);
      return 1;
    }
    if (st.mtfMode == 2) {
      const Gains g{double(st.K1) / 8, double(st.K2) / 8, double(st.K3) / 8, double(st.K4) / 8};
      const CrossFilter filter(g);
      runFilter(src, dst, e, pixel, filter);
    } else {
      const Gains g{double(st.K1) / 16, double(st.K2) / 16, double(st.K3) / 16, 0};
      const DiagonalFilter filter(g);
      runFilter(src, dst, e, pixel, filter);
    }
    return 1;
  });
}
