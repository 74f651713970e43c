#pragma once
// What every entry checks of the records it is given, and single bits of
// black-and-white lines (leftmost pixel in bit 7).
#include <tnlib/tnlib.h>

#include <cstdint>

namespace tnlib {

// A record whose lines hold `bitsPerPixel` pixels of its width, with memory
// for all its lines.
inline bool sound(const TNBITMAP* b, uint32_t bitsPerPixel) {
  return b && b->bits && b->width && b->height && b->lines >= b->height &&
         (uint64_t(b->width) * bitsPerPixel + 7) / 8 <= b->bytesPerLine;
}

inline uint8_t* lineOf(const TNBITMAP& b, uint64_t y) { return b.bits + y * b.bytesPerLine; }
inline bool bitAt(const uint8_t* line, uint32_t x) { return line[x >> 3] & (0x80u >> (x & 7)); }
inline void setBit(uint8_t* line, uint32_t x) { line[x >> 3] = uint8_t(line[x >> 3] | (0x80u >> (x & 7))); }

}  // namespace tnlib
