#pragma once
// A bit sink and a bit source over strings of '0' and '1', for the tests of
// the line coders.
#include <faxcodec/run_coding.h>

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
  size_t at = 0;  // bits consumed, as of the last keep()
  size_t loaded = 0;

  BitReserve reserve() {
    loaded = at;
    return {0, 0};
  }
  void keep(BitReserve r) { at = loaded - r.fill; }
  BitReserve refill(BitReserve r) {
    while (r.fill < 64 && loaded < bits.size()) {
      if (bits[loaded++] == '1') r.bits |= 1ull << (63 - r.fill);
      ++r.fill;
    }
    return r;
  }
};

inline std::string codeBits(Code c) {
  StringSink s;
  s.put(c.bits, c.length);
  return s.bits;
}

}  // namespace faxcodec::testing
