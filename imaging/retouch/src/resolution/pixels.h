#pragma once
// Writing packed BW pixels one after another, shared by every function of
// the library that produces BW lines.
#include <cstdint>

namespace retouch::resolution {

// Writes successive pixels from position x on, a byte at a time; bits of the
// first and last byte outside the run keep their values.  flush(), or the
// end of the writer's life, writes the last, partly filled byte.
class BitWriter {
 public:
  BitWriter(uint8_t* line, uint64_t x) : p_(line + (x >> 3)), bit_(7 - static_cast<int>(x & 7)) {}
  ~BitWriter() { flush(); }
  BitWriter(const BitWriter&) = delete;
  BitWriter& operator=(const BitWriter&) = delete;
  void put(bool white) {
    const uint8_t m = static_cast<uint8_t>(1u << bit_);
    mask_ |= m;
    if (white) value_ |= m;
    if (--bit_ < 0) {
      *p_ = mask_ == 0xFF ? value_ : static_cast<uint8_t>((*p_ & ~mask_) | value_);
      ++p_;
      bit_ = 7;
      mask_ = value_ = 0;
    }
  }
  void flush() {
    if (mask_) *p_ = static_cast<uint8_t>((*p_ & ~mask_) | value_);
    mask_ = value_ = 0;
  }

 private:
  uint8_t* p_;
  int bit_;
  uint8_t mask_ = 0, value_ = 0;
};

}  // namespace retouch::resolution
