#pragma once
// Rows of one-bit pixels (most significant bit leftmost) moved whole bytes
// at a time.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace plat::spool {

// out[i] takes the eight bits that start `left` bits (0 to 7) into from[i];
// from[n] is read only when `left` is not 0.
inline void copyShiftedBits(uint8_t* out, const uint8_t* from, unsigned left, size_t n) {
  if (left == 0) {
    std::memcpy(out, from, n);
    return;
  }
  size_t i = 0;
  // Eight bytes a step as one big-endian word.
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, from + i, 8);
    word = __builtin_bswap64(word) << left | from[i + 8] >> (8 - left);
    word = __builtin_bswap64(word);
    std::memcpy(out + i, &word, 8);
  }
  for (; i < n; ++i) out[i] = uint8_t(from[i] << left | from[i + 1] >> (8 - left));
}

// Each bit of out[0..n) becomes the bit of `ones` or of `zeros` at its
// place in the byte, as it was 1 or 0.
inline void mapBits(uint8_t* out, size_t n, uint8_t ones, uint8_t zeros) {
  if (ones == 0xFF && zeros == 0) return;
  const uint64_t ones8 = ones * 0x0101010101010101u, zeros8 = zeros * 0x0101010101010101u;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, out + i, 8);
    word = (word & ones8) | (~word & zeros8);
    std::memcpy(out + i, &word, 8);
  }
  for (; i < n; ++i) out[i] = uint8_t((out[i] & ones) | (~out[i] & zeros));
}

}  // namespace plat::spool
