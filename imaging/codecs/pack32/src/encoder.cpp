/*
 * Each call loads the saved state, lets the command adjust it, then runs the phases `kLines`,
 * `kEnd` and `kFlush` until a buffer is used up or the page is closed. `finish` saves the state
 * with the status, so the next call re-enters the same phase. A line step cut off by full output
 * leaves the line counters alone, so its replay needs the same image block.
 */
#include "encoder.h"

namespace pack32 {
namespace {

enum EncoderPhase : uint8_t { kIdle = 0, kLines, kEnd, kFlush };

uint8_t finish(PACK32STR& rec, CoderState& s, uint8_t status) {
  rec.lenCBuff = s.offset;
  s.awaiting = status;
  // Any other status idles the coder, and continue commands are then refused until a new start.
  if (status != CODEC_MORE_INPUT && status != CODEC_OUTPUT_FULL) s.phase = kIdle;
  storeState(rec, s);
  rec.Command = status;
  return status;
}

// Drops what is left of a suspended step: its codes so far stay in the
// stream, the rest is not coded.
void dropStep(CoderState& s, unsigned lines) {
  if (s.replayed == 0) return;
  s.replayed = 0;
  s.linesDone = static_cast<uint16_t>(s.linesDone + lines);
}

}  // namespace

uint8_t runEncoder(PACK32STR& rec, const LineEncoder& coder, bool lsbFirst) {
  uint8_t command = rec.Command;
  CoderState s = loadState(rec);
  if (command == CODEC_START) {
    s = CoderState{};
    if (coder.badBlock(rec) || !coder.start(rec, s)) return finish(rec, s, CODEC_BAD_COMMAND);
    s.phase = kLines;
  } else {
    if (s.phase == kIdle) return finish(rec, s, CODEC_BAD_COMMAND);
    if (command == CODEC_MORE_INPUT || command == CODEC_END) {
      if (coder.badBlock(rec)) {
        // Bypasses `finish`, which would idle the coder: the saved state stays as it was, and the
        // caller can still continue with a usable block.
        rec.Command = CODEC_BAD_COMMAND;
        return CODEC_BAD_COMMAND;
      }
    }
    if (command == CODEC_MORE_INPUT) {
      s.lineInBlock = 0;
      if (s.phase == kLines) dropStep(s, coder.linesPerStep());
    } else if (command == CODEC_OUTPUT_FULL) {
      s.offset = 0;
    } else {  // CODEC_END: the rest of the page is not coded
      if (s.phase == kLines) {
        s.replayed = 0;
        s.phase = kEnd;
      }
    }
  }

  // Built only now because the writer copies `s.replayed`, the number of codes to skip, which the
  // commands above may clear.
  BitWriter w(rec, s, lsbFirst);
  // Brings `fill` below 32, so that a 32-bit code still fits the 64-bit accumulator.
  if (!w.drain()) return finish(rec, s, CODEC_OUTPUT_FULL);
  const unsigned step = coder.linesPerStep();
  for (;;) {
    switch (s.phase) {
      case kLines: {
        // Tested before the block, so a page that ends exactly with its block asks for no more
        // input.
        if (s.linesDone >= rec.PageLines) {
          s.phase = kEnd;
          break;
        }
        if (s.lineInBlock + step > rec.HeightIBuff) return finish(rec, s, CODEC_MORE_INPUT);
        const uint8_t* line = rec.lpIBuff + size_t{s.lineInBlock} * lineBytes(rec);
        coder.codeStep(rec, s, w, line);
        if (!w.finishStep()) return finish(rec, s, CODEC_OUTPUT_FULL);
        s.lineInBlock = static_cast<uint16_t>(s.lineInBlock + step);
        s.linesDone = static_cast<uint16_t>(s.linesDone + step);
        coder.stepDone(rec, s);
        break;
      }
      case kEnd:
        coder.endCodes(rec, w);
        w.alignToWord();
        if (!w.finishStep()) return finish(rec, s, CODEC_OUTPUT_FULL);
        s.phase = kFlush;
        break;
      case kFlush:
        if (!w.flush()) return finish(rec, s, CODEC_OUTPUT_FULL);
        return finish(rec, s, CODEC_DONE);
      default:
        return finish(rec, s, CODEC_BAD_COMMAND);
    }
  }
}

}  // namespace pack32
