#pragma once
// Lines of palette pixels (1, 4 or 8 bits) written out through a table of
// the output bytes of each pixel value: one copy a pixel, and for 1-bit
// sources one copy of eight ready-made output pixels for each whole byte.
#include <cstdint>
#include <cstring>

#include "pixels.h"

namespace retouch {

template <unsigned OutBytes>
struct PaletteTables {
  uint8_t out[256][OutBytes] = {};      // output bytes of pixel value v
  uint8_t expanded[256][8 * OutBytes];  // output of a source byte, bit 7 first

  // Builds the byte expansion from out[0] and out[1]; call after filling out.
  void expandBits() {
    for (unsigned b = 0; b < 256; ++b)
      for (unsigned k = 0; k < 8; ++k) std::memcpy(expanded[b] + k * OutBytes, out[(b >> (7 - k)) & 1], OutBytes);
  }
};

// Writes W output pixels from the source line's pixels sx, sx + 1, ...
template <unsigned OutBytes>
void paletteLine(unsigned bits, const uint8_t* src, uint64_t sx, uint8_t* dst, uint32_t W,
                 const PaletteTables<OutBytes>& t) {
  uint32_t c = 0;
  if (bits == 1) {
    for (; c < W && ((sx + c) & 7) != 0; ++c, dst += OutBytes) std::memcpy(dst, t.out[getBit(src, sx + c)], OutBytes);
    for (const uint8_t* p = src + ((sx + c) >> 3); W - c >= 8; c += 8, dst += 8 * OutBytes)
      std::memcpy(dst, t.expanded[*p++], 8 * OutBytes);
    for (; c < W; ++c, dst += OutBytes) std::memcpy(dst, t.out[getBit(src, sx + c)], OutBytes);
  } else if (bits == 4) {
    for (; c < W; ++c, dst += OutBytes) std::memcpy(dst, t.out[getNibble(src, sx + c)], OutBytes);
  } else {
    for (const uint8_t* p = src + sx; c < W; ++c, dst += OutBytes) std::memcpy(dst, t.out[p[c]], OutBytes);
  }
}

}  // namespace retouch
