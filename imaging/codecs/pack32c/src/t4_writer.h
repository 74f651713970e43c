#pragma once
// The bit writer of the MH, MR and MMR encoders: a 32-bit accumulator filled
// from its most significant bit, written four bytes at a time, most
// significant first (each byte bit-reversed in the LSB-first modes), into
// the caller's buffers, which the output call-back exchanges when full.
#include <faxcodec/bit_reverse.h>

#include <cstring>
#include <memory>

#include <pack32c/record.h>

namespace pack32c {

// The bit writer of a line known to fit the buffer: the accumulator's top
// word is stored after every code, most significant byte first, and the
// position moves on by whole words, with no test of the room or of the
// word being full.  The LSB-first modes turn the bytes of the line round
// once it is coded (turnBytes), not at every code.
class RoomyWriter {
 public:
  RoomyWriter(uint8_t* out, uint64_t acc, unsigned fill) : out_(out), acc_(acc), fill_(fill) {}

  // A code of 1 to 32 bits, right-aligned.
  void put(uint32_t bits, unsigned length) {
    acc_ |= static_cast<uint64_t>(bits) << (64 - fill_ - length);
    fill_ += length;
    const uint32_t w = __builtin_bswap32(static_cast<uint32_t>(acc_ >> 32));
    std::memcpy(out_, &w, 4);
    const unsigned whole = fill_ & 32;  // fill_ is below 64
    out_ += whole >> 3;
    acc_ <<= whole;
    fill_ &= 31;
  }

  uint8_t* out() const { return out_; }
  uint64_t acc() const { return acc_; }
  unsigned fill() const { return fill_; }

 private:
  uint8_t* out_;
  uint64_t acc_;
  unsigned fill_;
};

// Reverses the bits of each of `n` bytes (a multiple of 4) in place.
inline void turnBytes(uint8_t* p, size_t n) {
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    v = faxcodec::reverseBitsInBytes(v);
    std::memcpy(p, &v, 8);
  }
  if (n) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    v = faxcodec::reverseBitsInBytes(v);
    std::memcpy(p, &v, 4);
  }
}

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

  // Calls code(writer) with a RoomyWriter: into the current buffer when it
  // has room for `bytes` more (and the word stored past them), else into a
  // scratch area whose whole words then go out through the buffer
  // exchange, byte for byte as put() would send them (callers' buffers are
  // mostly a few kilobytes, far less than a line's bound, and a line's
  // codes mostly a few bytes).  The coder is made part of this function, so
  // that the writer, a local that no pointer reaches, stays in registers
  // (its stores of bytes could otherwise change it, for all the compiler
  // knows, and it would be read back after each).
  template <class Code>
  [[gnu::flatten]] void roomy(uint32_t bytes, Code code) {
    const bool direct = !room_.refused && room_.left() >= bytes + 4;
    uint8_t* start = direct ? room_.buf + room_.pos : scratch(bytes + 4);
    const uint32_t written = codeInto(start, code);
    words_ += written / 4;
    if (direct) {
      room_.pos += written;
    } else {
      putBytes(start, written);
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
  template <class Code>
  uint32_t codeInto(uint8_t* start, Code& code) {
    RoomyWriter w(start, acc_, fill_);
    code(w);
    acc_ = w.acc();
    fill_ = w.fill();
    const uint32_t bytes = static_cast<uint32_t>(w.out() - start);
    if (lsb_) turnBytes(start, bytes);
    return bytes;
  }

  uint8_t* scratch(uint32_t bytes) {
    if (scratchSize_ < bytes) {
      scratch_.reset(new uint8_t[bytes]);
      scratchSize_ = bytes;
    }
    return scratch_.get();
  }

  // Bytes in stream order, the buffers exchanged as they fill; after a
  // refusal the rest is dropped.
  void putBytes(const uint8_t* p, uint32_t n) {
    while (n) {
      if (!room_.left() && !room_.exchange(rec_)) return;
      const uint32_t k = n < room_.left() ? n : room_.left();
      std::memcpy(room_.buf + room_.pos, p, k);
      room_.pos += k;
      p += k;
      n -= k;
    }
  }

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
  std::unique_ptr<uint8_t[]> scratch_;
  uint32_t scratchSize_ = 0;
};

}  // namespace pack32c
