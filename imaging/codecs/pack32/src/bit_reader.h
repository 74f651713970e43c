#pragma once
// The decoders' bit reader.  Bits are read ahead into a 64-bit reserve, most
// significant bit first: four bytes at a time, and the last one to three
// bytes of a buffer singly.  The reserve lives in the coder state, so bits
// of a code word that began in the previous buffer wait there for the rest.
#include <faxcodec/bit_reverse.h>
#include "coder_state.h"

#include <cstdint>

namespace pack32 {

class BitReader {
 public:
  BitReader(const PACK32STR& rec, CoderState& s, bool lsbFirst) : rec_(rec), s_(s), lsbFirst_(lsbFirst) {}

  // True when at least `n` bits (up to 32) are in the reserve, reading more
  // from the buffer as needed.
  bool need(unsigned n) {
    if (s_.fill < n) refill();
    return s_.fill >= n;
  }
  unsigned available() const { return s_.fill; }
  bool atEndOfBuffer() const { return s_.offset >= rec_.szCBuff; }

  // The next `n` bits (1 to 32) without consuming them; bits beyond the
  // reserve read as 0.
  uint32_t peek(unsigned n) const { return static_cast<uint32_t>(s_.bits >> (64 - n)); }
  void consume(unsigned n) {
    s_.bits <<= n;
    s_.fill = static_cast<uint8_t>(s_.fill - n);
  }
  // Bits left of the current byte of the stream.
  unsigned toByteBoundary() const { return s_.fill & 7u; }

  void refill() {
    uint32_t left = rec_.szCBuff - s_.offset;
    const uint8_t* p = rec_.lpCBuff + s_.offset;
    if (s_.fill <= 32 && left >= 4) {
      uint64_t word = 0;
      for (int i = 0; i < 4; ++i) word = word << 8 | byte(p[i]);
      s_.bits |= word << (32 - s_.fill);
      s_.fill = static_cast<uint8_t>(s_.fill + 32);
      s_.offset += 4;
      return;
    }
    while (s_.fill <= 56 && left > 0) {
      s_.bits |= static_cast<uint64_t>(byte(*p++)) << (56 - s_.fill);
      s_.fill = static_cast<uint8_t>(s_.fill + 8);
      ++s_.offset;
      --left;
    }
  }

 private:
  uint8_t byte(uint8_t b) const { return lsbFirst_ ? faxcodec::kBitReverse[b] : b; }

  const PACK32STR& rec_;
  CoderState& s_;
  bool lsbFirst_;
};

}  // namespace pack32
