#pragma once
// Bit reversal of a byte, for the least-significant-bit-first streams.
#include <array>
#include <cstdint>

namespace pack32 {

inline constexpr std::array<uint8_t, 256> kReversed = [] {
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) {
    int r = 0;
    for (int b = 0; b < 8; ++b) r |= ((i >> b) & 1) << (7 - b);
    t[i] = static_cast<uint8_t>(r);
  }
  return t;
}();

}  // namespace pack32
