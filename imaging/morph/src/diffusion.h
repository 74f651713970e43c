#pragma once
// The parts the error-diffusion halftones share: their pseudo-random
// numbers, their error lines and the step that thresholds a sample and
// passes its error on.
#include <cstddef>
#include <cstdint>

#include "image.h"

namespace morph {

// 15-bit numbers (0 .. 32767) from the portable linear congruential
// generator of the C standard.  Each diffusion call makes its own, seeded
// with the time in seconds, or with NORVALENT_MORPH_SEED when that holds an
// unsigned number, so that results can be reproduced.
class DiffusionRandom {
 public:
  DiffusionRandom();
  explicit DiffusionRandom(uint32_t seed) : state_(seed) {}
  unsigned next() {
    state_ = state_ * 1103515245u + 12345u;
    return (state_ >> 16) & 0x7FFF;
  }

 private:
  uint32_t state_;
};

// Lines of 16-bit error cells -1 .. width, allocated zeroed.
class ErrorLines {
 public:
  bool allocate(unsigned count, uint32_t width) {
    cells_ = uint64_t(width) + 2;
    return block_.allocate(product(product(cells_, count), sizeof(int16_t)), true);
  }
  // Cell 0 of line i; cell -1 lies before it.
  int16_t* line(unsigned i) const { return reinterpret_cast<int16_t*>(block_.data()) + i * cells_ + 1; }

 private:
  Buffer block_;
  uint64_t cells_ = 0;
};

// Thresholds a sample with the error it received: on above 127; `error`
// gets what the output missed.
inline bool threshold(int16_t v, int16_t& error) {
  const bool on = v > 127;
  error = static_cast<int16_t>(on ? v - 255 : v);
  return on;
}

// Passes an error to the next line below-left, below and below-right, by
// the weight set the lowest bit of `bits` picks (which it then drops):
// 32, 8, 8 or 8, 32, 8.  The neighbour to the right gets error x 16.
inline void spreadBelow(int16_t* next, uint32_t x, int16_t error, unsigned& bits) {
  const bool second = bits & 1;
  bits >>= 1;
  const ptrdiff_t i = x;
  next[i - 1] = static_cast<int16_t>(next[i - 1] + error * (second ? 8 : 32));
  next[i] = static_cast<int16_t>(next[i] + error * (second ? 32 : 8));
  next[i + 1] = static_cast<int16_t>(next[i + 1] + error * 8);
}

}  // namespace morph
