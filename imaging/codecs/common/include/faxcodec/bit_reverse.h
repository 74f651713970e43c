#pragma once
// Bit reversal of the bytes of a coded stream: the LSB-first fax modes store
// every byte of the MSB-first stream with its bits in reverse order.
#include <array>
#include <cstdint>

namespace faxcodec {

inline constexpr std::array<uint8_t, 256> kBitReverse = [] {
  std::array<uint8_t, 256> t{};
  for (unsigned b = 0; b < 256; ++b) {
    unsigned r = 0;
    for (unsigned i = 0; i < 8; ++i) r |= ((b >> i) & 1u) << (7 - i);
    t[b] = static_cast<uint8_t>(r);
  }
  return t;
}();

inline uint8_t reverseBits(uint8_t b) { return kBitReverse[b]; }

// Reverses the bits inside each byte of a word, leaving the byte order alone.
inline uint64_t reverseBitsInBytes(uint64_t x) {
  x = ((x >> 1) & 0x5555555555555555ull) | ((x & 0x5555555555555555ull) << 1);
  x = ((x >> 2) & 0x3333333333333333ull) | ((x & 0x3333333333333333ull) << 2);
  return ((x >> 4) & 0x0F0F0F0F0F0F0F0Full) | ((x & 0x0F0F0F0F0F0F0F0Full) << 4);
}
inline uint32_t reverseBitsInBytes(uint32_t x) {
  x = ((x >> 1) & 0x55555555u) | ((x & 0x55555555u) << 1);
  x = ((x >> 2) & 0x33333333u) | ((x & 0x33333333u) << 2);
  return ((x >> 4) & 0x0F0F0F0Fu) | ((x & 0x0F0F0F0Fu) << 4);
}

}  // namespace faxcodec
