#pragma once
// Packing of 1-bit and 4-bit pixels into a row, first pixel in the most
// significant bits.  The pixel functions are called once a pixel, from the
// first to the last, so they may keep state.  A last partial byte keeps the
// bits that no pixel of the row reaches.
#include <cstdint>

namespace morph {

template <class Bit>
void packBits(uint8_t* out, uint32_t width, Bit bit) {
  uint32_t x = 0;
  for (; x + 8 <= width; x += 8) {
    unsigned byte = 0;
    for (unsigned k = 0; k < 8; ++k) byte |= (bit(x + k) ? 0x80u : 0u) >> k;
    *out++ = static_cast<uint8_t>(byte);
  }
  if (x < width) {
    const unsigned r = width - x;
    unsigned byte = 0;
    for (unsigned k = 0; k < r; ++k) byte |= (bit(x + k) ? 0x80u : 0u) >> k;
    *out = static_cast<uint8_t>(byte | (*out & (0xFFu >> r)));
  }
}

template <class Nibble>
void packNibbles(uint8_t* out, uint32_t width, Nibble nibble) {
  uint32_t x = 0;
  for (; x + 2 <= width; x += 2) {
    const unsigned high = nibble(x);
    *out++ = static_cast<uint8_t>(high << 4 | nibble(x + 1));
  }
  if (x < width) *out = static_cast<uint8_t>(nibble(x) << 4 | (*out & 0x0F));
}

// Pixel x of a packed row.
inline unsigned bitAt(const uint8_t* row, uint32_t x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }
inline unsigned nibbleAt(const uint8_t* row, uint32_t x) { return x & 1 ? row[x >> 1] & 0x0F : row[x >> 1] >> 4; }
inline void setBit(uint8_t* row, uint32_t x, unsigned v) {
  const uint8_t mask = static_cast<uint8_t>(0x80u >> (x & 7));
  row[x >> 3] = static_cast<uint8_t>(v ? row[x >> 3] | mask : row[x >> 3] & ~mask);
}
inline void setNibble(uint8_t* row, uint32_t x, unsigned v) {
  uint8_t& b = row[x >> 1];
  b = static_cast<uint8_t>(x & 1 ? (b & 0xF0) | (v & 0x0F) : (b & 0x0F) | (v << 4));
}

}  // namespace morph
