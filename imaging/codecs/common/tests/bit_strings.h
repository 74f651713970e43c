#pragma once
// A bit sink and a bit source over strings of '0' and '1', for the tests of
// the line coders.
#include <faxcodec/t4_codes.h>

#include <cstdint>
#include <string>

namespace faxcodec::testing {

struct StringSink {
  std::string bits;
  void put(uint32_t code, unsigned length) {
    for (unsigned i = length; i-- > 0;) bits += ((code >> i) & 1u) ? '1' : '0';
  }
};

struct StringSource {
  std::string bits;
  size_t at = 0;
  uint32_t window() const {
    uint32_t w = 0;
    for (size_t i = 0; i < 13; ++i) w = (w << 1) | (at + i < bits.size() && bits[at + i] == '1');
    return w;
  }
  bool take(unsigned n) {
    if (at + n > bits.size()) return false;
    at += n;
    return true;
  }
};

inline std::string codeBits(Code c) {
  StringSink s;
  s.put(c.bits, c.length);
  return s.bits;
}

}  // namespace faxcodec::testing
