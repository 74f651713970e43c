#pragma once
// The bit reader of the MH, MR and MMR decoders: a reserve of up to 64 bits
// refilled from the caller's coded bytes (bit-reversed in the LSB-first
// modes), from which the decoders look at 13-bit windows and take codes.
// Bytes are fetched only when the window needs them, and the input
// call-back runs only when the reserve is short and the buffer used up;
// once it refuses, the last bits are used as far as they reach.
#include <faxcodec/bit_reverse.h>
#include <faxcodec/run_coding.h>

#include <cstring>

#include <pack32c/record.h>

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
        res_{s.fill ? s.bits & (~0ull << (64 - (s.fill > 64 ? 64 : s.fill))) : 0, s.fill > 64u ? 64u : s.fill},
        lsb_(lsbFirst(rec)) {}

  Saved save() const { return {res_.bits, in_.pos, static_cast<uint8_t>(res_.fill), static_cast<uint8_t>(in_.ended)}; }

  // The reserve lent to the line decoders.
  faxcodec::BitReserve reserve() const { return res_; }
  void keep(faxcodec::BitReserve r) { res_ = r; }
  faxcodec::BitReserve refill(faxcodec::BitReserve r) {
    if (in_.left() < 8 || r.fill > 56) return refillSlowly(r);
    uint64_t word;
    std::memcpy(&word, in_.buf + in_.pos, 8);
    word = __builtin_bswap64(word);
    if (lsb_) word = faxcodec::reverseBitsInBytes(word);
    const unsigned bytes = (64 - r.fill) >> 3;
    r.bits |= (word & (~0ull << (64 - 8 * bytes))) >> r.fill;
    in_.pos += bytes;
    r.fill += 8 * bytes;
    return r;
  }

  // The next 13 bits, 0 beyond the end of the data.
  uint32_t window() {
    if (res_.fill < 13) res_ = refill(res_);
    return static_cast<uint32_t>(res_.bits >> 51);
  }
  // Consumes n bits (at most 13); false when fewer are left.
  bool take(unsigned n) {
    if (n > res_.fill) {
      res_ = refill(res_);
      if (n > res_.fill) return false;
    }
    res_.bits <<= n;
    res_.fill -= n;
    return true;
  }
  // Bits from here to the next byte boundary of the stream.
  unsigned toByteBoundary() const { return res_.fill & 7; }
  bool ended() const { return in_.ended && res_.fill == 0; }
  // The input has ended and the window reaches beyond the data: whatever
  // stops a line here is the end of the data, not bad data.
  bool exhausted() const { return in_.ended && res_.fill < 13; }

 private:
  // Near the end of a buffer: byte by byte, and the call-back when the
  // reserve is short.
  [[gnu::noinline]] faxcodec::BitReserve refillSlowly(faxcodec::BitReserve r) {
    while (r.fill <= 56) {
      if (in_.left() >= 8) return refill(r);
      if (in_.left()) {
        uint8_t b = in_.buf[in_.pos++];
        if (lsb_) b = faxcodec::reverseBits(b);
        r.bits |= static_cast<uint64_t>(b) << (56 - r.fill);
        r.fill += 8;
        continue;
      }
      if (r.fill >= 13 || !in_.exchange(rec_)) return r;
    }
    return r;
  }

  PACK32CSTR* rec_;
  InputBytes in_;
  faxcodec::BitReserve res_;
  bool lsb_;
};

}  // namespace pack32c
