// The answer assembler of a frame exchange.
#include <mfp/frame_assembler.h>

namespace mfp {

size_t FrameAssembler::frameLength() const {
  if (total_ < kFrameHeaderSize) return 0;
  return FrameDataLength(buffer_) + kFrameOverhead;
}

size_t FrameAssembler::wanted() const {
  const size_t n = total_;
  if (n == 0) return 1;
  switch (verdict()) {
    case Verdict::Ack:
    case Verdict::Nak:
    case Verdict::Cancel:
    case Verdict::Complete:
    case Verdict::BadFrame: return 0;
    default: break;
  }
  if (buffer_[0] == STX) return (n < kFrameHeaderSize ? kFrameHeaderSize : frameLength()) - n;
  bool cancelling = n < 3;
  for (size_t i = 0; i < n && cancelling; ++i) cancelling = buffer_[i] == CAN;
  return cancelling ? 3 - n : room();
}

FrameAssembler::Verdict FrameAssembler::verdict() const {
  const size_t n = total_;
  if (n == 0) return Verdict::Nothing;
  if (n < kFrameHeaderSize) {
    if (buffer_[0] == NAK) return Verdict::Nak;
    if (buffer_[0] == ACK) return Verdict::Ack;
    if (n == 3 && buffer_[0] == CAN && buffer_[1] == CAN && buffer_[2] == CAN) return Verdict::Cancel;
    return Verdict::Partial;
  }
  if (buffer_[0] != STX) return Verdict::BadFrame;
  const size_t length = frameLength();
  // A frame longer than the buffer can never be taken whole.
  if (length > capacity_) return Verdict::BadFrame;
  if (n < length) return Verdict::Partial;
  return FrameIsSound(buffer_, n) ? Verdict::Complete : Verdict::BadFrame;
}

}  // namespace mfp
