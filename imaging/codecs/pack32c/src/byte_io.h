#pragma once
// Single-byte access to the caller's coded buffers for the byte-oriented
// coders (JBIG, PackBits): the output call-back runs when the room is used
// up, the input call-back when the bytes are.  After a refusal, written
// bytes are dropped and read bytes are missing.
#include <faxcodec/bit_reverse.h>

#include "record.h"

namespace pack32c {

class ByteWriter {
 public:
  ByteWriter(PACK32CSTR* rec, uint32_t pos, bool refused, bool reverse)
      : rec_(rec),
        buf_(refused ? nullptr : rec->lpCBuff),
        size_(buf_ ? rec->szCBuff : 0),
        pos_(pos < size_ ? pos : size_),
        refused_(refused),
        reverse_(reverse) {}

  void put(uint8_t b) {
    if (pos_ == size_ && !exchange()) return;
    buf_[pos_++] = reverse_ ? faxcodec::reverseBits(b) : b;
  }
  bool refused() const { return refused_; }
  uint32_t position() const { return pos_; }
  // Bytes in the current buffer: after a refusal, the whole buffer offered.
  uint32_t used() const { return refused_ ? rec_->lenCBuff : pos_; }

 private:
  bool exchange() {
    if (refused_) return false;
    rec_->lenCBuff = size_;
    if (!exchangeBuffer(rec_, CODEC_OUTPUT_FULL)) {
      refused_ = true;
      return false;
    }
    buf_ = rec_->lpCBuff;
    size_ = rec_->szCBuff;
    pos_ = 0;
    return true;
  }

  PACK32CSTR* rec_;
  uint8_t* buf_;
  uint32_t size_;
  uint32_t pos_;
  bool refused_;
  bool reverse_;
};

class ByteReader {
 public:
  ByteReader(PACK32CSTR* rec, uint32_t pos, bool ended, bool reverse)
      : rec_(rec),
        buf_(ended ? nullptr : rec->lpCBuff),
        size_(buf_ ? rec->szCBuff : 0),
        pos_(pos < size_ ? pos : size_),
        ended_(ended),
        reverse_(reverse) {}

  // The next byte; false when the input has ended.
  bool get(uint8_t& b) {
    if (pos_ == size_ && !exchange()) return false;
    b = buf_[pos_++];
    if (reverse_) b = faxcodec::reverseBits(b);
    return true;
  }
  // Skips up to n bytes; the number skipped.
  uint32_t skip(uint32_t n) {
    uint32_t done = 0;
    while (done < n) {
      if (pos_ == size_ && !exchange()) break;
      uint32_t step = size_ - pos_ < n - done ? size_ - pos_ : n - done;
      pos_ += step;
      done += step;
    }
    return done;
  }
  bool ended() const { return ended_; }
  uint32_t position() const { return pos_; }

 private:
  bool exchange() {
    if (ended_) return false;
    if (!exchangeBuffer(rec_, CODEC_MORE_INPUT)) {
      ended_ = true;
      return false;
    }
    buf_ = rec_->lpCBuff;
    size_ = rec_->szCBuff;
    pos_ = 0;
    return true;
  }

  PACK32CSTR* rec_;
  const uint8_t* buf_;
  uint32_t size_;
  uint32_t pos_;
  bool ended_;
  bool reverse_;
};

}  // namespace pack32c
