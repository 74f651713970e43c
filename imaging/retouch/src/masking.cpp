// Painting an area in place with one colour: opaquely, or as a marker that
// darkens only what is lighter than the colour.
#include <retouch/ic_functions.h>

#include "pixels.h"

namespace {

using retouch::areaFits;
using retouch::BitWriter;
using retouch::getNibble;
using retouch::kGreyGreen;
using retouch::kGreyRed;
using retouch::Lines;
using retouch::linesOf;
using retouch::Progress;
using retouch::putNibble;
using retouch::RgbOrder;
using retouch::rgbOrder;

// Grey level of a colour: (red + blue) 0.33 + green 0.34 + 0.5, truncated.
unsigned greyLevel(const uint8_t* rgb) {
  double g = double(kGreyRed) * (rgb[0] + rgb[2]) + double(kGreyGreen) * rgb[1] + 0.5;
  return std::min(255u, static_cast<unsigned>(g));
}
// The corner of the colour cube nearest the colour, as an eight-colour value.
unsigned eightColour(const uint8_t* rgb) {
  return unsigned(rgb[0] >= 128) | unsigned(rgb[1] >= 128) << 1 | unsigned(rgb[2] >= 128) << 2;
}

// A marker channel: lighter values move three quarters of the way to c.
uint8_t marked(unsigned p, unsigned c) { return static_cast<uint8_t>(p > c ? c + (p - c) / 4 : p); }

template <class PerLine>
uint8_t eachLine(IC_MEMINFO& a, IcProgressProc progress, PerLine perLine) {
  const Lines lines = linesOf(a);
  Progress prog(progress, a.dwHeight);
  for (uint32_t r = 0; r < a.dwHeight; ++r) {
    perLine(lines[r]);
    prog.lineDone(r);
  }
  return IC_OK;
}

}  // namespace

NV_ENTRY uint8_t icMaskingBySpecificationColor(int16_t marker, const uint8_t* colour, IC_MEMINFO* a,
                                               IcProgressProc progress) {
  return plat::guardedEntry<uint8_t>(IC_REFUSED, [&]() -> uint8_t {
    if (a == nullptr || colour == nullptr) return IC_REFUSED;
    const uint16_t type = a->wImgType;
    if (type != IC_BW && type != IC_GRAY256 && type != IC_RGB8 && type != IC_RGB16M) return IC_REFUSED;
    if (!areaFits(a)) return IC_REFUSED;
    const uint32_t W = a->dwWidth;
    const uint64_t x0 = a->dwX;

    switch (type) {
      case IC_BW: {
        const unsigned bit = greyLevel(colour) >= 128;
        return eachLine(*a, progress, [&](uint8_t* line) {
          BitWriter out(line, x0);
          for (uint32_t c = 0; c < W; ++c) out.put(bit);
          out.flush();
        });
      }
      case IC_RGB8: {
        const unsigned k = eightColour(colour);
        return eachLine(*a, progress, [&](uint8_t* line) {
          for (uint64_t x = x0; x < x0 + W; ++x) putNibble(line, x, marker ? getNibble(line, x) & k : k);
        });
      }
      case IC_GRAY256: {
        // The marker keeps darker pixels and moves lighter ones three quarters
        // of the way to the colour's grey, as the full-colour marker does.
        const unsigned g = greyLevel(colour);
        uint8_t map[256];
        for (unsigned p = 0; p < 256; ++p) map[p] = marker ? marked(p, g) : static_cast<uint8_t>(g);
        return eachLine(*a, progress, [&](uint8_t* line) {
          for (uint8_t *p = line + x0, *end = p + W; p < end; ++p) *p = map[*p];
        });
      }
      default: {
        const RgbOrder o = rgbOrder(*a);
        uint8_t map[3][256];  // by byte position within the pixel
        const unsigned channelAt[3] = {o.red == 0 ? 0u : 2u, 1u, o.red == 0 ? 2u : 0u};
        for (unsigned b = 0; b < 3; ++b)
          for (unsigned p = 0; p < 256; ++p)
            map[b][p] = marker ? marked(p, colour[channelAt[b]]) : colour[channelAt[b]];
        return eachLine(*a, progress, [&](uint8_t* line) {
          uint8_t* p = line + x0 * 3;
          for (uint32_t c = 0; c < W; ++c, p += 3) p[0] = map[0][p[0]], p[1] = map[1][p[1]], p[2] = map[2][p[2]];
        });
      }
    }
  });
}
