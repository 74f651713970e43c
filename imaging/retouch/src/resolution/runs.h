#pragma once
// Runs of packed pixels in one line: filling and copying single bits (1
// white, the leftmost pixel in bit 7) and nibbles (even x in the high
// nibble).  Every write changes only the bits or nibbles it names, so that
// areas which share a byte with pixels outside them leave those pixels
// alone.  Positions are absolute pixel indices within the line (the area's
// dwX included).
#include <cstdint>
#include <cstring>

#include "../pixels.h"  // the library's pixel access (not resolution/pixels.h)

namespace retouch::resolution {

// Bytes of a line are filled or copied a few at a time when the run is short.
inline void fillBytes(uint8_t* d, uint8_t v, uint64_t n) {
  switch (n) {
    case 3: d[2] = v; [[fallthrough]];
    case 2: d[1] = v; [[fallthrough]];
    case 1: d[0] = v; [[fallthrough]];
    case 0: return;
    default: std::memset(d, v, n);
  }
}

// ---- single bits -------------------------------------------------------

// Mask of the bits of a byte from bit position a to b - 1 (0 is bit 7).
inline uint8_t bitSpan(unsigned a, unsigned b) { return static_cast<uint8_t>((0xFF >> a) & ~(0xFF >> b)); }

// Sets pixels [a, b) of a line to white or black.
inline void fillBits(uint8_t* line, uint64_t a, uint64_t b, bool white) {
  if (a >= b) return;
  uint64_t first = a >> 3, last = (b - 1) >> 3;
  const uint8_t v = white ? 0xFF : 0x00;
  if (first == last) {
    const uint8_t m = bitSpan(a & 7, ((b - 1) & 7) + 1);
    line[first] = static_cast<uint8_t>((line[first] & ~m) | (v & m));
    return;
  }
  const uint8_t head = bitSpan(a & 7, 8), tail = bitSpan(0, ((b - 1) & 7) + 1);
  line[first] = static_cast<uint8_t>((line[first] & ~head) | (v & head));
  fillBytes(line + first + 1, v, last - first - 1);
  line[last] = static_cast<uint8_t>((line[last] & ~tail) | (v & tail));
}

// Copies pixels [a, b) from one line to another at the same positions.
inline void copyBits(const uint8_t* from, uint8_t* to, uint64_t a, uint64_t b) {
  if (a >= b) return;
  uint64_t first = a >> 3, last = (b - 1) >> 3;
  if (first == last) {
    const uint8_t m = bitSpan(a & 7, ((b - 1) & 7) + 1);
    to[first] = static_cast<uint8_t>((to[first] & ~m) | (from[first] & m));
    return;
  }
  const uint8_t head = bitSpan(a & 7, 8), tail = bitSpan(0, ((b - 1) & 7) + 1);
  to[first] = static_cast<uint8_t>((to[first] & ~head) | (from[first] & head));
  std::memcpy(to + first + 1, from + first + 1, last - first - 1);
  to[last] = static_cast<uint8_t>((to[last] & ~tail) | (from[last] & tail));
}

// ---- nibbles -----------------------------------------------------------

// Sets pixels [a, b) of a line to the 4-bit value v.
inline void fillNibbles(uint8_t* line, uint64_t a, uint64_t b, uint8_t v) {
  if (a >= b) return;
  if (a & 1) putNibble(line, a++, v);
  const uint64_t whole = (b - a) / 2;
  fillBytes(line + (a >> 1), static_cast<uint8_t>(v * 0x11), whole);
  a += 2 * whole;
  if (a < b) putNibble(line, a, v);
}

// Copies pixels [a, b) from one line to another at the same positions.
inline void copyNibbles(const uint8_t* from, uint8_t* to, uint64_t a, uint64_t b) {
  if (a >= b) return;
  if (a & 1) {
    putNibble(to, a, from[a >> 1] & 0x0Fu);
    ++a;
  }
  const uint64_t whole = (b - a) / 2;
  std::memcpy(to + (a >> 1), from + (a >> 1), whole);
  a += 2 * whole;
  if (a < b) putNibble(to, a, from[a >> 1] >> 4);
}

}  // namespace retouch::resolution
