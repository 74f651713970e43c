#pragma once
// The random draws of the library (the resolution kernels that place the
// extra line or column of a fractional reduction at random, the halftones
// that pick weights at random): integers from 0 to 32767, from a generator
// of the call's own (so that calls on several threads never share one),
// seeded at each call from the clock in seconds, or from the environment
// variable NORVALENT_RETOUCH_SEED (a decimal number) when it is set, so that
// a conversion can be reproduced.
#include <cstdint>

namespace retouch::resolution {

class Draws {
 public:
  explicit Draws(uint32_t seed) : state_(seed) {}
  // A generator seeded for one kernel call.
  static Draws forCall();
  uint32_t next() {
    state_ = state_ * 1103515245u + 12345u;
    return (state_ >> 16) & 0x7FFF;
  }

 private:
  uint32_t state_;
};

}  // namespace retouch::resolution
