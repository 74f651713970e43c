#pragma once
// Bilevel lines read 64 pixels at a time, and the black runs of a line.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace pack32 {

// Up to eight bytes of a line as one big-endian word (the leftmost pixel in
// bit 63); bytes past `size` read 0.
inline uint64_t loadWord(const uint8_t* p, size_t size) {
  uint8_t b[8] = {};
  std::memcpy(b, p, size < 8 ? size : 8);
  uint64_t w = 0;
  for (uint8_t x : b) w = w << 8 | x;
  return w;
}

// The pixels base .. base + 63 of a line of `width` pixels, those past the
// width cleared.
inline uint64_t pixelWord(const uint8_t* line, uint32_t width, uint32_t base) {
  size_t at = base / 8;
  uint64_t w = loadWord(line + at, (width + 7) / 8 - at);
  if (width - base < 64) w &= ~(~uint64_t{0} >> (width - base));
  return w;
}

// Calls run(x0, x1) for every black run [x0, x1) among the first `width`
// pixels of `line`, ORed with `other` when that is not null.  Whole white or
// black stretches are passed 64 pixels at a time.
template <class Run>
void forEachBlackRun(const uint8_t* line, const uint8_t* other, uint32_t width, Run run) {
  bool black = false;
  uint32_t start = 0;
  uint64_t prev = 0;  // the pixel left of the word, in bit 63
  for (uint32_t base = 0; base < width; base += 64) {
    uint64_t w = pixelWord(line, width, base);
    if (other) w |= pixelWord(other, width, base);
    uint64_t changes = w ^ (w >> 1 | prev);
    prev = w << 63;
    while (changes != 0) {
      unsigned bit = static_cast<unsigned>(std::countl_zero(changes));
      changes &= ~(uint64_t{1} << (63 - bit));
      uint32_t x = base + bit;
      if (black) run(start, x);
      start = x;
      black = !black;
    }
  }
  if (black) run(start, width);
}

}  // namespace pack32
