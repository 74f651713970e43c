/*
 * Converts 16-bit and 32-bit numbers between host values and the bytes of a TIFF file. Bytes are
 * picked and joined by shifts, so neither the host's byte order nor the pointer's alignment
 * matters.
 */
#pragma once
// Numbers in a TIFF file's own byte order.
#include <cstdint>

namespace fxpages {

struct ByteOrder {
  bool big = false;

  uint16_t get16(const uint8_t* p) const {
    return big ? static_cast<uint16_t>(p[0] << 8 | p[1]) : static_cast<uint16_t>(p[1] << 8 | p[0]);
  }
  uint32_t get32(const uint8_t* p) const {
    // Widening before the shift keeps a top byte of 0x80 or more out of the sign bit of int.
    return big ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
               : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  }
  void put16(uint8_t* p, uint16_t v) const {
    if (big) {
      p[0] = uint8_t(v >> 8), p[1] = uint8_t(v);
    } else {
      p[0] = uint8_t(v), p[1] = uint8_t(v >> 8);
    }
  }
  void put32(uint8_t* p, uint32_t v) const {
    if (big) {
      p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
    } else {
      p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16), p[3] = uint8_t(v >> 24);
    }
  }
};

}  // namespace fxpages
