#pragma once
// Single-byte access to the caller's coded buffers for the byte-oriented
// coders (JBIG, PackBits): the output call-back runs when the room is used
// up, the input call-back when the bytes are.  After a refusal, written
// bytes are dropped and read bytes are missing.
#include <faxcodec/bit_reverse.h>

#include <cstring>

#include <pack32c/record.h>

namespace pack32c {

class ByteWriter {
 public:
  ByteWriter(PACK32CSTR* rec, uint32_t pos, bool refused, bool reverse)
      : rec_(rec), room_(rec, pos, refused), reverse_(reverse) {}

  void put(uint8_t b) {
    if (!room_.left() && !room_.exchange(rec_)) return;
    room_.buf[room_.pos++] = reverse_ ? faxcodec::reverseBits(b) : b;
  }
  bool refused() const { return room_.refused; }
  uint32_t position() const { return room_.pos; }
  uint32_t used() const { return room_.used(rec_); }

 private:
  PACK32CSTR* rec_;
  OutputRoom room_;
  bool reverse_;
};

class ByteReader {
 public:
  ByteReader(PACK32CSTR* rec, uint32_t pos, bool ended, bool reverse)
      : rec_(rec), in_(rec, pos, ended), reverse_(reverse) {}

  // The next byte; false when the input has ended.
  bool get(uint8_t& b) {
    if (!in_.left() && !in_.exchange(rec_)) return false;
    b = in_.buf[in_.pos++];
    if (reverse_) b = faxcodec::reverseBits(b);
    return true;
  }
  // The next byte when it is in the buffer and not 0xFF; false otherwise,
  // with nothing taken.
  bool getPlain(uint8_t& b) {
    if (!in_.left() || in_.buf[in_.pos] == 0xFF) return false;
    b = in_.buf[in_.pos++];
    if (reverse_) b = faxcodec::reverseBits(b);
    return true;
  }
  // Up to `most` (at most 7) next bytes at once where getPlain() would give
  // each of them: their count, the bytes in `word`, the first highest.
  unsigned getPlainRun(unsigned most, uint64_t& word) {
    if (reverse_ || in_.left() < 8) {
      unsigned n = 0;
      for (uint8_t b; n < most && getPlain(b); ++n) word = word << 8 | b;
      return n;
    }
    uint64_t next8;
    std::memcpy(&next8, in_.buf + in_.pos, 8);
    next8 = __builtin_bswap64(next8);  // the first byte highest
    // Bytes of 0xFF as the high bits of their bytes in `ff`; the count of
    // whole bytes above the first of them.
    const uint64_t inv = ~next8;
    const uint64_t ff = (inv - 0x0101010101010101u) & ~inv & 0x8080808080808080u;
    const unsigned free = ff ? static_cast<unsigned>(__builtin_clzll(ff)) / 8 : 8;
    const unsigned n = free < most ? free : most;
    if (n == 0) return 0;
    word = next8 >> (64 - 8 * n);
    in_.pos += n;
    return n;
  }
  // Gives back the last n bytes taken, all from the buffer in hand.
  void unread(uint32_t n) { in_.pos -= n; }
  // Skips up to n bytes; the number skipped.
  uint32_t skip(uint32_t n) {
    uint32_t done = 0;
    while (done < n && (in_.left() || in_.exchange(rec_))) {
      const uint32_t step = in_.left() < n - done ? in_.left() : n - done;
      in_.pos += step;
      done += step;
    }
    return done;
  }
  bool ended() const { return in_.ended; }
  uint32_t position() const { return in_.pos; }

 private:
  PACK32CSTR* rec_;
  InputBytes in_;
  bool reverse_;
};

}  // namespace pack32c
