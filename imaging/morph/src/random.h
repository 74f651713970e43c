#pragma once
// The pseudo-random numbers of the error-diffusion halftones.
#include <cstdint>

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

}  // namespace morph
