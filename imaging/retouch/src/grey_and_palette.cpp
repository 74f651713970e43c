// Conversions that need no dithering: 256 to 16 grey levels, full colour to
// grey and to the fixed 16- and 256-colour palettes, and the window-count
// expansions of black-and-white to grey and of eight colours to full colour.
#include <retouch/ic_functions.h>

#include "pixels.h"

namespace {

using retouch::areaFits;
using retouch::commonHeight;
using retouch::commonWidth;
using retouch::getBit;
using retouch::getNibble;
using retouch::kGreyBlue;
using retouch::kGreyGreen;
using retouch::kGreyRed;
using retouch::Lines;
using retouch::linesOf;
using retouch::Progress;
using retouch::putNibble;
using retouch::rgbOrder;
using retouch::RgbOrder;

// Runs perLine(sourceLine, destinationLine) over the common rectangle of two
// areas, from the top, with progress after each line.
template <class PerLine>
uint8_t eachLine(const IC_MEMINFO& s, IC_MEMINFO& d, IcProgressProc progress, PerLine perLine) {
  const Lines sl = linesOf(s), dl = linesOf(d);
  const uint32_t H = commonHeight(s, d);
  Progress prog(progress, H);
  for (uint32_t r = 0; r < H; ++r) {
    perLine(sl[r], dl[r]);
    prog.lineDone(r);
  }
  return IC_OK;
}

bool typesFit(const IC_MEMINFO* s, uint16_t sType, const IC_MEMINFO* d, uint16_t dType) {
  return s && d && s->wImgType == sType && d->wImgType == dType && areaFits(s) && areaFits(d);
}

// Full colour to one byte per pixel through a per-call table of the byte of
// each (red, green, blue) cell, computed by `level`.
template <class Level>
uint8_t colourToIndex(const IC_MEMINFO* s, IC_MEMINFO* d, uint16_t dType, IcProgressProc progress, Level level) {
  if (!typesFit(s, IC_RGB16M, d, dType)) return IC_REFUSED;
  const RgbOrder o = rgbOrder(*s);
  const uint32_t W = commonWidth(*s, *d);
  const bool nibbles = dType == IC_RGB16;
  return eachLine(*s, *d, progress, [&](const uint8_t* src, uint8_t* dst) {
    const uint8_t* p = src + uint64_t(s->dwX) * 3;
    for (uint32_t c = 0; c < W; ++c, p += 3) {
      unsigned v = level(p[o.red], p[1], p[o.blue]);
      if (nibbles) putNibble(dst, uint64_t(d->dwX) + c, v);
      else dst[d->dwX + c] = static_cast<uint8_t>(v);
    }
  });
}

// The window expansions: each destination pixel counts the set pixels (of
// each colour bit) in the n x n window whose top-left corner is the pixel,
// cut short at the right and bottom edges of the processed rectangle.  The
// counts of a line slide along it: a column's count over the window's lines
// enters when the window reaches it and leaves when the window passes it.
template <unsigned Channels>
struct Counts {
  uint64_t v[Channels] = {};
  void add(const Counts& o) {
    for (unsigned k = 0; k < Channels; ++k) v[k] += o.v[k];
  }
  void take(const Counts& o) {
    for (unsigned k = 0; k < Channels; ++k) v[k] -= o.v[k];
  }
};

// columnCounts(lines, first, count, x) counts over `count` lines from line
// `first`; write(dstLine, c, counts, cells) stores a destination pixel.
template <unsigned Channels, class ColumnCounts, class Write>
uint8_t expandWindows(uint32_t n, const IC_MEMINFO& s, IC_MEMINFO& d, IcProgressProc progress,
                      ColumnCounts columnCounts, Write write) {
  const Lines sl = linesOf(s), dl = linesOf(d);
  const uint32_t W = commonWidth(s, d), H = commonHeight(s, d);
  Progress prog(progress, H);
  for (uint32_t r = 0; r < H; ++r) {
    const uint32_t wh = std::min(n, H - r);
    Counts<Channels> sum;
    for (uint32_t x = 0; x < std::min(n, W); ++x) sum.add(columnCounts(sl, r, wh, x));
    uint8_t* dst = dl[r];
    for (uint32_t c = 0; c < W; ++c) {
      const uint64_t cells = uint64_t(std::min(n, W - c)) * wh;
      write(dst, c, sum, cells);
      sum.take(columnCounts(sl, r, wh, c));
      if (uint64_t(c) + n < W) sum.add(columnCounts(sl, r, wh, c + n));
    }
    prog.lineDone(r);
  }
  return IC_OK;
}

}  // namespace

NV_ENTRY uint8_t icImageTypeConvertTo16Gray(const IC_MEMINFO* s, IC_MEMINFO* d, IcProgressProc progress) {
  return plat::guardedEntry<uint8_t>(IC_REFUSED, [&]() -> uint8_t {
    if (!typesFit(s, IC_GRAY256, d, IC_GRAY16)) return IC_REFUSED;
    const uint32_t W = commonWidth(*s, *d);
    return eachLine(*s, *d, progress, [&](const uint8_t* src, uint8_t* dst) {
      const uint8_t* p = src + s->dwX;
      for (uint32_t c = 0; c < W; ++c) putNibble(dst, uint64_t(d->dwX) + c, p[c] / 17u);
    });
  });
}

NV_ENTRY uint8_t icImageTypeConvertTo256Gray(uint32_t mode, const IC_MEMINFO* s, IC_MEMINFO* d,
                                             IcProgressProc progress) {
  return plat::guardedEntry<uint8_t>(IC_REFUSED, [&]() -> uint8_t {
    float wr = kGreyRed, wg = kGreyGreen, wb = kGreyBlue;
    switch (mode & 0xFFFF) {
      case 1: wr = 1, wg = 0, wb = 0; break;
      case 2: wr = 0, wg = 1, wb = 0; break;
      case 3: wr = 0, wg = 0, wb = 1; break;
      default: break;
    }
    double red[256], green[256], blue[256];
    for (int v = 0; v < 256; ++v) red[v] = double(wr) * v, green[v] = double(wg) * v, blue[v] = double(wb) * v;
    return colourToIndex(s, d, IC_GRAY256, progress, [&](uint8_t R, uint8_t G, uint8_t B) -> unsigned {
      float sum = static_cast<float>(red[R] + green[G] + blue[B]);
      if (sum >= 255.0f) return 255;
      if (!(sum > 0.0f)) return 0;
      return static_cast<unsigned>(sum);
    });
  });
}

NV_ENTRY uint8_t icImageTypeConvertTo16RGB(const IC_MEMINFO* s, IC_MEMINFO* d, IcProgressProc progress) {
  return plat::guardedEntry<uint8_t>(IC_REFUSED, [&]() -> uint8_t {
    // The palette index of each cell of three levels a channel, cell 9b + 3g + r.
    static const uint8_t kCell[27] = {0,  1,  2,  3,  7, 8,  4,  8,  8,  6,  12, 12, 9, 15,
                                      15, 10, 15, 15, 6, 12, 12, 10, 15, 14, 10, 14, 14};
    return colourToIndex(s, d, IC_RGB16, progress, [](uint8_t R, uint8_t G, uint8_t B) -> unsigned {
      return kCell[9 * (B / 86) + 3 * (G / 86) + R / 86];
    });
  });
}

NV_ENTRY uint8_t icImageTypeConvertTo256RGB(const IC_MEMINFO* s, IC_MEMINFO* d, IcProgressProc progress) {
  return plat::guardedEntry<uint8_t>(IC_REFUSED, [&]() -> uint8_t {
    return colourToIndex(s, d, IC_RGB256, progress, [](uint8_t R, uint8_t G, uint8_t B) -> unsigned {
      return 36 * (B / 43) + 6 * (G / 43) + R / 43;
    });
  });
}

NV_ENTRY uint8_t icImageTypeConvertToGrayscaleFromBW(uint32_t window, const IC_MEMINFO* s, IC_MEMINFO* d,
                                                     IcProgressProc progress) {
  return plat::guardedEntry<uint8_t>(IC_REFUSED, [&]() -> uint8_t {
    const uint32_t n = window & 0xFFFF;
    if (!typesFit(s, IC_BW, d, IC_GRAY256) || n == 0) return IC_REFUSED;
    const double twoN = 2.0 * n, levels = twoN - 1.0;
    return expandWindows<1>(
        n, *s, *d, progress,
        [&](const Lines& sl, uint32_t first, uint32_t count, uint32_t x) {
          Counts<1> k;
          for (uint32_t i = 0; i < count; ++i) k.v[0] += getBit(sl[first + i], uint64_t(s->dwX) + x);
          return k;
        },
        [&](uint8_t* dst, uint32_t c, const Counts<1>& k, uint64_t cells) {
          double v = static_cast<double>(k.v[0]) * twoN / static_cast<double>(cells);
          if (v >= 1.0) v -= 1.0;
          dst[d->dwX + c] = static_cast<uint8_t>(std::min(255.0, v * 255.0 / levels + 0.5));
        });
  });
}

NV_ENTRY uint8_t icImageTypeConvertTo16MRGBFrom8RGB(uint32_t window, const IC_MEMINFO* s, IC_MEMINFO* d,
                                                    IcProgressProc progress) {
  return plat::guardedEntry<uint8_t>(IC_REFUSED, [&]() -> uint8_t {
    const uint32_t n = window & 0xFFFF;
    if (!typesFit(s, IC_RGB8, d, IC_RGB16M) || n == 0) return IC_REFUSED;
    const double twoN = 2.0 * n, scale = 255.0 / (twoN - 1.0);
    const RgbOrder o = rgbOrder(*d);
    auto channel = [&](uint64_t count, double q) {
      float v = static_cast<float>(static_cast<double>(count) * q);
      if (v >= 1.0f) v -= 1.0f;
      return static_cast<uint8_t>(std::min(255.0, static_cast<double>(v) * scale));
    };
    return expandWindows<3>(
        n, *s, *d, progress,
        [&](const Lines& sl, uint32_t first, uint32_t count, uint32_t x) {
          Counts<3> k;
          for (uint32_t i = 0; i < count; ++i) {
            unsigned v = getNibble(sl[first + i], uint64_t(s->dwX) + x);
            k.v[0] += v & 1, k.v[1] += (v >> 1) & 1, k.v[2] += (v >> 2) & 1;
          }
          return k;
        },
        [&](uint8_t* dst, uint32_t c, const Counts<3>& k, uint64_t cells) {
          // Red takes the share per cell in double precision, green and blue
          // the share rounded to single precision first.
          const double q = twoN / static_cast<double>(cells);
          const double qSingle = static_cast<float>(q);
          uint8_t* p = dst + (uint64_t(d->dwX) + c) * 3;
          p[o.red] = channel(k.v[0], q);
          p[1] = channel(k.v[1], qSingle);
          p[o.blue] = channel(k.v[2], qSingle);
        });
  });
}
