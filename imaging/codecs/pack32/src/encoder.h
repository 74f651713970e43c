#pragma once
// The step loop that every encoder shares: lines are coded one step (one
// line, or one pair for the two-line code) at a time, then the end codes,
// the padding to a 32-bit word and the last bytes.  A step that runs out of
// room is replayed by the next call (see BitWriter).
#include "bit_writer.h"
#include "coder_state.h"

#include <cstdint>

namespace pack32 {

class LineEncoder {
 public:
  virtual ~LineEncoder() = default;
  // Lines coded by one step.
  virtual unsigned linesPerStep() const { return 1; }
  // Checks the options and sets up the coder's state; false refuses the
  // start command.
  virtual bool start(PACK32STR& rec, CoderState& s) const = 0;
  // Puts the codes of the step whose first line is `line` (the line after
  // it, `line` + PitchIBuff / 8, for the two-line code).
  virtual void codeStep(PACK32STR& rec, CoderState& s, BitWriter& w, const uint8_t* line) const = 0;
  // Moves the coder's own counters on after a completed step.
  virtual void stepDone(PACK32STR&, CoderState&) const {}
  // Puts the codes that close the page (before the padding to a word).
  virtual void endCodes(PACK32STR& rec, BitWriter& w) const = 0;
  // True when the block of lines cannot be coded (an odd block for pairs).
  virtual bool badBlock(const PACK32STR&) const { return false; }
};

uint8_t runEncoder(PACK32STR& rec, const LineEncoder& coder, bool lsbFirst);

}  // namespace pack32
