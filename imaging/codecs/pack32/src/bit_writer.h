#pragma once
// The encoders' bit writer.  Codes collect in a 64-bit accumulator, most
// significant bit first; whenever 32 bits are waiting they are stored as one
// word (four bytes, or byte by byte when less room is left).  When the room
// runs out with a whole word still waiting, the writer stops: the rest of
// the current step is ignored, the caller gets CODEC_OUTPUT_FULL, and the
// next call replays the step, skipping the codes that were already put.
// Each step (a line, the end codes) must therefore put the same codes every
// time it runs.
#include <faxcodec/bit_reverse.h>
#include "coder_state.h"

#include <bit>
#include <cstdint>

namespace pack32 {

class BitWriter {
 public:
  BitWriter(PACK32STR& rec, CoderState& s, bool lsbFirst)
      : rec_(rec), s_(s), lsbFirst_(lsbFirst), toSkip_(s.replayed) {}

  // Appends the low `len` bits of `code` (len 0 to 32).
  void put(uint32_t code, unsigned len) {
    if (!begin()) return;
    append(code, len);
    s_.ones = 0;
    end();
  }

  // Appends a code of up to 16 bits, inserting a 0 bit after every five
  // consecutive 1 bits (the count runs on from the previous stuffed code).
  void putStuffed(uint32_t code, unsigned len) {
    if (!begin()) return;
    // The 1 bits still counting, then the code.  Bit i of `five` is set
    // where bits i .. i + 4 are all 1: a run of five ends at bit i.
    uint32_t x = ((1u << s_.ones) - 1) << len | code;
    for (;;) {
      const uint32_t five = x & x >> 1 & x >> 2 & x >> 3 & x >> 4;
      if (five == 0) {
        append(code, len);
        s_.ones = static_cast<uint8_t>(std::countr_one(x));
        break;
      }
      const unsigned at = 31 - static_cast<unsigned>(std::countl_zero(five));  // the first run in the stream
      append(code >> at, len - at);
      append(0, 1);
      len = at;
      code &= (1u << at) - 1;
      x = code;
      if (len == 0) {
        s_.ones = 0;
        break;
      }
    }
    end();
  }

  // 0 bits up to the next byte, or 32-bit word, of the stream.
  void alignToByte() { put(0, (8 - (s_.bitPhase & 7)) & 7); }
  void alignToWord() { put(0, (32 - s_.bitPhase) & 31); }

  bool stopped() const { return stopped_; }

  // Ends a step that ran to its end: the next step starts afresh.
  bool finishStep() {
    if (stopped_) return false;
    s_.replayed = 0;
    return true;
  }

  // Stores the bits still waiting (the stream is word-aligned by then).
  // False when the room runs out first.
  bool flush() {
    if (!drain()) return false;
    while (s_.fill >= 8) {
      if (room() == 0) return false;
      storeByte();
    }
    return true;
  }

  // Stores whole words while the room allows; false when a word is still
  // waiting and no room is left.
  bool drain() {
    while (s_.fill >= 32) {
      if (room() >= 4) {
        storeWord();
      } else if (room() > 0) {
        storeByte();
      } else {
        return false;
      }
    }
    return true;
  }

 private:
  bool begin() {
    if (toSkip_ > 0) {
      --toSkip_;
      return false;
    }
    return !stopped_;
  }
  void end() {
    ++s_.replayed;
    if (s_.fill >= 32 && !drain()) stopped_ = true;
  }
  void append(uint32_t code, unsigned len) {
    if (len == 0) return;
    s_.bits |= static_cast<uint64_t>(code & (0xFFFFFFFFu >> (32 - len))) << (64 - s_.fill - len);
    s_.fill = static_cast<uint8_t>(s_.fill + len);
    s_.bitPhase = static_cast<uint8_t>((s_.bitPhase + len) & 31);
  }
  uint32_t room() const { return rec_.szCBuff - s_.offset; }
  void storeByte() {
    uint8_t b = static_cast<uint8_t>(s_.bits >> 56);
    rec_.lpCBuff[s_.offset++] = lsbFirst_ ? faxcodec::kBitReverse[b] : b;
    s_.bits <<= 8;
    s_.fill = static_cast<uint8_t>(s_.fill - 8);
  }
  void storeWord() {
    uint8_t* p = rec_.lpCBuff + s_.offset;
    for (int i = 0; i < 4; ++i) {
      uint8_t b = static_cast<uint8_t>(s_.bits >> (56 - 8 * i));
      p[i] = lsbFirst_ ? faxcodec::kBitReverse[b] : b;
    }
    s_.offset += 4;
    s_.bits <<= 32;
    s_.fill = static_cast<uint8_t>(s_.fill - 32);
  }

  PACK32STR& rec_;
  CoderState& s_;
  bool lsbFirst_;
  uint32_t toSkip_;
  bool stopped_ = false;
};

}  // namespace pack32
