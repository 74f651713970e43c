#pragma once
// Pixel movers of the rotations: copy one pixel of a source area to a
// position of a destination area of the same type, the value unchanged
// (full colour keeps its colour across byte orders).
#include "pixels.h"

namespace retouch {

struct BitMover {
  static void move(const uint8_t* src, uint64_t sx, uint8_t* dst, uint64_t dx) { putBit(dst, dx, getBit(src, sx)); }
};
struct NibbleMover {
  static void move(const uint8_t* src, uint64_t sx, uint8_t* dst, uint64_t dx) {
    putNibble(dst, dx, getNibble(src, sx));
  }
};
struct ByteMover {
  static void move(const uint8_t* src, uint64_t sx, uint8_t* dst, uint64_t dx) { dst[dx] = src[sx]; }
};
struct ColourMover {
  bool swap;  // the two areas store red and blue at opposite ends
  void move(const uint8_t* src, uint64_t sx, uint8_t* dst, uint64_t dx) const {
    const uint8_t* s = src + 3 * sx;
    uint8_t* d = dst + 3 * dx;
    d[0] = s[swap ? 2 : 0];
    d[1] = s[1];
    d[2] = s[swap ? 0 : 2];
  }
};

// Calls f(mover) with the mover of the areas' type.
template <class F>
void withMover(const IC_MEMINFO& s, const IC_MEMINFO& d, F f) {
  switch (bitsPerPixel(s.wImgType)) {
    case 1: f(BitMover{}); break;
    case 4: f(NibbleMover{}); break;
    case 8: f(ByteMover{}); break;
    default: f(ColourMover{(s.wBGROrder != 0) != (d.wBGROrder != 0)}); break;
  }
}

}  // namespace retouch
