#pragma once
// The bit writer of the MH, MR and MMR encoders: a 32-bit accumulator filled
// from its most significant bit, written four bytes at a time, most
// significant first (each byte bit-reversed in the LSB-first modes), into
// the caller's buffers, which the output call-back exchanges when full.
#include <faxcodec/bit_reverse.h>

#include <cstring>

#include <pack32c/record.h>

namespace pack32c {

class CodeWriter {
 public:
  CodeWriter(PACK32CSTR* rec, uint32_t pos, uint32_t pending, unsigned fill)
      : rec_(rec),
        room_(rec, pos, false),
        acc_(static_cast<uint64_t>(pending) << 32),
        fill_(fill & 31),
        lsb_(lsbFirst(rec)) {}

  // A code of 1 to 32 bits, right-aligned.
  void put(uint32_t bits, unsigned length) {
    acc_ |= static_cast<uint64_t>(bits) << (64 - fill_ - length);
    fill_ += length;
    if (fill_ >= 32) emitWord();
  }
  void putZeros(unsigned n) {
    for (; n >= 32; n -= 32) put(0, 32);
    if (n) put(0, n);
  }
  void alignToByte() { putZeros((8 - (fill_ & 7)) & 7); }
  void alignToWord() { putZeros((32 - fill_) & 31); }
  // Writes the last partial word with its unused bits 0.
  void flush() {
    if (fill_) {
      fill_ = 32;
      emitWord();
    }
  }

  // Words written so far and bits waiting: the stream length is 32 × words + fill.
  uint64_t words() const { return words_; }
  unsigned fill() const { return fill_; }
  bool refused() const { return room_.refused; }
  // Bytes in the current buffer; after a refusal, the whole buffer offered.
  uint32_t used() const { return room_.used(rec_); }
  uint32_t position() const { return room_.pos; }
  uint32_t pending() const { return static_cast<uint32_t>(acc_ >> 32); }

 private:
  void emitWord() {
    uint32_t w = static_cast<uint32_t>(acc_ >> 32);
    acc_ <<= 32;
    fill_ -= 32;
    ++words_;
    if (lsb_) w = faxcodec::reverseBitsInBytes(w);
    if (room_.left() >= 4) {
      w = __builtin_bswap32(w);
      std::memcpy(room_.buf + room_.pos, &w, 4);
      room_.pos += 4;
      return;
    }
    for (int shift = 24; shift >= 0; shift -= 8) putByte(static_cast<uint8_t>(w >> shift));
  }

  void putByte(uint8_t b) {
    if (!room_.left() && !room_.exchange(rec_)) return;
    room_.buf[room_.pos++] = b;
  }

  PACK32CSTR* rec_;
  OutputRoom room_;
  uint64_t acc_;
  unsigned fill_;
  bool lsb_;
  uint64_t words_ = 0;
};

}  // namespace pack32c
