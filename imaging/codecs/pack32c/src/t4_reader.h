#pragma once
// The bit reader of the MH, MR and MMR decoders: a reserve of up to 64 bits
// refilled from the caller's coded bytes (bit-reversed in the LSB-first
// modes), from which the decoders look at 13-bit windows and take codes.
// Bytes are fetched only when the window needs them, and the input
// call-back runs only when the reserve is short and the buffer used up;
// once it refuses, the last bits are used as far as they reach.
#include <faxcodec/bit_reverse.h>

#include <cstring>

#include "record.h"

namespace pack32c {

class CodeReader {
 public:
  struct Saved {
    uint64_t bits;
    uint32_t pos;
    uint8_t fill;
    uint8_t ended;
  };

  CodeReader(PACK32CSTR* rec, const Saved& s)
      : rec_(rec),
        in_(rec, s.pos, s.ended != 0),
        bits_(s.fill ? s.bits & (~0ull << (64 - (s.fill > 64 ? 64 : s.fill))) : 0),
        fill_(s.fill > 64 ? 64 : s.fill),
        lsb_(lsbFirst(rec)) {}

  Saved save() const { return {bits_, in_.pos, static_cast<uint8_t>(fill_), static_cast<uint8_t>(in_.ended)}; }

  // The next 13 bits, 0 beyond the end of the data.
  uint32_t window() {
    if (fill_ < 13) refill();
    return static_cast<uint32_t>(bits_ >> 51);
  }
  // Consumes n bits (at most 13); false when fewer are left.
  bool take(unsigned n) {
    if (n > fill_) {
      refill();
      if (n > fill_) return false;
    }
    bits_ <<= n;
    fill_ -= n;
    return true;
  }
  // Bits from here to the next byte boundary of the stream.
  unsigned toByteBoundary() const { return fill_ & 7; }
  bool ended() const { return in_.ended && fill_ == 0; }
  // The input has ended and the window reaches beyond the data: whatever
  // stops a line here is the end of the data, not bad data.
  bool exhausted() const { return in_.ended && fill_ < 13; }

 private:
  void refill() {
    while (fill_ <= 56) {
      const uint32_t left = in_.left();
      if (left >= 8) {
        uint64_t word;
        std::memcpy(&word, in_.buf + in_.pos, 8);
        word = __builtin_bswap64(word);
        if (lsb_) word = faxcodec::reverseBitsInBytes(word);
        const unsigned bytes = (64 - fill_) >> 3;
        bits_ |= (word & (~0ull << (64 - 8 * bytes))) >> fill_;
        in_.pos += bytes;
        fill_ += 8 * bytes;
        return;
      }
      if (left) {
        uint8_t b = in_.buf[in_.pos++];
        if (lsb_) b = faxcodec::reverseBits(b);
        bits_ |= static_cast<uint64_t>(b) << (56 - fill_);
        fill_ += 8;
        continue;
      }
      if (fill_ >= 13 || !in_.exchange(rec_)) return;
    }
  }

  PACK32CSTR* rec_;
  InputBytes in_;
  uint64_t bits_;
  unsigned fill_;
  bool lsb_;
};

}  // namespace pack32c
