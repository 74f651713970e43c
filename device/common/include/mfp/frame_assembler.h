#pragma once
// Collects the device's answer to a frame in one buffer: reads append after
// the bytes received since the last write, and never past the buffer.
#include <mfp/command_block.h>

#include <cstddef>
#include <cstdint>

namespace mfp {

class FrameAssembler {
 public:
  FrameAssembler(uint8_t* buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) {}

  // After a write: the next answer starts at the buffer's start.
  void reset() { total_ = 0; }
  // Where the next read goes and how much it may bring.
  uint8_t* writePointer() const { return buffer_ + total_; }
  size_t room() const { return capacity_ - total_; }
  // Counts `n` bytes read at writePointer() (never more than the room).
  void appended(size_t n) { total_ += n > room() ? room() : n; }
  size_t total() const { return total_; }
  const uint8_t* data() const { return buffer_; }

  enum class Verdict {
    Nothing,   // no bytes yet
    Partial,   // the start of something; read on
    Ack,       // ACK: the frame arrived, ask with BEL
    Nak,       // NAK: resend
    Cancel,    // CAN CAN CAN: the exchange is aborted
    Complete,  // a whole response frame with a sound checksum
    BadFrame,  // a whole frame with a bad checksum, or bytes that are no frame
  };
  Verdict verdict() const;
  // The length of the frame that is being received (0 before 4 bytes).
  size_t frameLength() const;
  // How many bytes the next read is to ask for: one at the start (it tells
  // what comes), the rest of a CAN CAN CAN, of a frame's head, then of the
  // frame; 0 once the answer is whole; all the room for bytes that are no
  // answer.  A read that asks no more than this never waits for bytes that
  // are not coming.
  size_t wanted() const;

 private:
  uint8_t* buffer_;
  size_t capacity_;
  size_t total_ = 0;
};

}  // namespace mfp
