#pragma once
// What every decoder shares: taking the buffers that a continue command
// names, the output block, and the return with its status.
#include "bit_reader.h"
#include "coder_state.h"

#include <cstdint>
#include <cstring>

namespace pack32 {

class DecoderBase {
 public:
  DecoderBase(PACK32STR& rec, bool lsbFirst) : rec_(rec), s_(loadState(rec)), in_(rec, s_, lsbFirst) {}

 protected:
  // Takes the command of this call.  Returns false when the call ends at
  // once with `status`: a continue code on an idle record (193), or the
  // caller's end of the input (192).  A start clears the state; a continue
  // code other than the one the last return asked for drops the line in
  // progress (`lineAbandoned_` tells the decoder to start the next line).
  bool takeCommand(uint8_t& status) {
    uint8_t command = rec_.Command;
    if (command == CODEC_START) {
      s_ = CoderState{};
      s_.phase = 1;
      rec_.PageLines = 0;
      return true;
    }
    if (s_.phase == 0) {
      status = finish(CODEC_BAD_COMMAND);
      return false;
    }
    if (command == CODEC_END) {
      status = finish(CODEC_DONE);
      return false;
    }
    if (command == CODEC_MORE_INPUT) {
      s_.offset = 0;
    } else {
      s_.lineInBlock = 0;
      lineAbandoned_ = s_.awaiting == CODEC_MORE_INPUT;
    }
    return true;
  }

  // Lines of room left in the block.
  unsigned room() const { return rec_.HeightIBuff > s_.lineInBlock ? rec_.HeightIBuff - s_.lineInBlock : 0; }
  uint8_t* outputLine(unsigned i = 0) const { return rec_.lpIBuff + size_t{s_.lineInBlock + i} * lineBytes(rec_); }
  void clearLine(uint8_t* line) const { std::memset(line, 0, wordBytes(rec_.ImageWidth)); }
  // A line (or pair) is complete: it counts as written.
  void lineWritten(unsigned lines) {
    s_.lineInBlock = static_cast<uint16_t>(s_.lineInBlock + lines);
    rec_.PageLines = static_cast<uint16_t>(rec_.PageLines + lines);
  }
  void badLine() { ++rec_.Error; }
  uint8_t needInput() { return finish(CODEC_MORE_INPUT); }
  uint8_t finish(uint8_t status) {
    s_.awaiting = status;
    if (status != CODEC_MORE_INPUT && status != CODEC_OUTPUT_FULL) s_.phase = 0;
    storeState(rec_, s_);
    rec_.Command = status;
    return status;
  }

  PACK32STR& rec_;
  CoderState s_;
  BitReader in_;
  bool lineAbandoned_ = false;
};

}  // namespace pack32
