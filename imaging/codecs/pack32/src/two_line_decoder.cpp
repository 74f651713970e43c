// The two-line decoder.
#include "decoder.h"
#include "draw_run.h"
#include "two_line_code.h"

namespace pack32 {
namespace {

enum PairPhase : uint8_t { kPairStart = 1, kSeekFlag, kAfterFlag, kPairRuns };
// Where inside a run or transition code the decoder stands.
enum Step : uint8_t { kBit0, kBit1, kShortOrLong, kMoreBits, kValueBit, kUnary, kTransition1, kTransition2 };

class TwoLineDecoder : DecoderBase {
 public:
  TwoLineDecoder(PACK32STR& rec, bool merged) : DecoderBase(rec, true), merged_(merged) {}

  uint8_t run() {
    uint8_t status;
    if (!takeCommand(status)) return status;
    if (lineAbandoned_ && s_.phase == kPairRuns) s_.phase = kPairStart;
    const unsigned pairLines = merged_ ? 1 : 2;
    for (;;) {
      switch (s_.phase) {
        case kPairStart:
          if (room() < pairLines) return finish(CODEC_OUTPUT_FULL);
          in_.consume(in_.toByteBoundary());
          s_.phase = kSeekFlag;
          [[fallthrough]];
        case kSeekFlag:
          for (;;) {
            if (!in_.need(8)) return needInput();
            bool flag = in_.peek(8) == kFlag;
            in_.consume(8);
            if (flag) break;
          }
          s_.count = 1;
          s_.phase = kAfterFlag;
          [[fallthrough]];
        case kAfterFlag:
          for (;;) {
            if (!in_.need(8)) return needInput();
            if (in_.peek(8) != kFlag) break;
            in_.consume(8);
            if (++s_.count >= rec_.EolCount) return finish(CODEC_DONE);
          }
          clearPair();
          if (s_.count > 1) {  // the page was ending, but the end flags broke off
            pairDone(true);
            break;
          }
          s_.phase = kPairRuns;
          s_.column = 0;
          s_.ones = 0;
          startRun(0);
          [[fallthrough]];
        case kPairRuns:
          if (!decodeRuns()) return needInput();
          break;
        default:
          return finish(CODEC_BAD_COMMAND);
      }
    }
  }

 private:
  // The next bit of the pair's code with the inserted 0 bits taken out, or
  // -1 when the reserve and the buffer are used up.
  int nextBit() {
    for (;;) {
      if (!in_.need(1)) return -1;
      unsigned bit = in_.peek(1);
      in_.consume(1);
      if (s_.ones == 5) {
        s_.ones = 0;
        continue;
      }
      s_.ones = bit ? static_cast<uint8_t>(s_.ones + 1) : 0;
      return static_cast<int>(bit);
    }
  }

  void startRun(uint8_t state) {
    s_.colour = state;
    s_.value = 0;
    s_.run = 0;
    s_.step = (state == 0 || state == 3) ? kBit0 : kUnary;
  }

  // Decodes bits until the pair ends; false when the input runs out first.
  bool decodeRuns() {
    const uint32_t width = rec_.ImageWidth;
    for (;;) {
      int b = nextBit();
      if (b < 0) return false;
      switch (s_.step) {
        case kBit0:
          s_.value = static_cast<uint16_t>(b);
          s_.step = kBit1;
          break;
        case kBit1:
          s_.value = static_cast<uint16_t>(s_.value | b << 1);
          s_.step = kShortOrLong;
          break;
        case kShortOrLong:
          if (b) {
            if (endRun(s_.value + 1u)) return true;
          } else {
            s_.count = 2;
            s_.step = kMoreBits;
          }
          break;
        case kMoreBits:  // 1: bit `count` is the highest; 0: bit `count` follows
          if (b) {
            if (endRun((s_.value | 1u << s_.count) + 1u)) return true;
          } else if (s_.count == 15) {
            return badPair();  // more than 16 bits of value
          } else {
            s_.step = kValueBit;
          }
          break;
        case kValueBit:
          s_.value = static_cast<uint16_t>(s_.value | b << s_.count);
          ++s_.count;
          s_.step = kMoreBits;
          break;
        case kUnary:
          if (b) {
            if (endRun(s_.run + 1u)) return true;
          } else if (++s_.run >= width - s_.column) {
            return badPair();  // longer than what is left of the line
          }
          break;
        case kTransition1:
          if (b) {
            startRun(kNextState[s_.colour][0]);
          } else {
            s_.step = kTransition2;
          }
          break;
        case kTransition2:
          startRun(kNextState[s_.colour][b ? 1 : 2]);
          break;
      }
    }
  }

  // A run of `n` columns in the current state; true when the pair ends.
  bool endRun(uint32_t n) {
    if (n > uint32_t{rec_.ImageWidth} - s_.column) return badPair();
    drawPair(s_.colour, s_.column, n);
    s_.column = static_cast<uint16_t>(s_.column + n);
    if (s_.column == rec_.ImageWidth) {
      pairDone(false);
      return true;
    }
    s_.step = kTransition1;
    return false;
  }

  bool badPair() {
    pairDone(true);
    return true;
  }

  void pairDone(bool bad) {
    if (bad) badLine();
    lineWritten(merged_ ? 1 : 2);
    s_.phase = kPairStart;
  }

  void clearPair() {
    clearLine(outputLine(0));
    if (!merged_) clearLine(outputLine(1));
  }

  void drawPair(unsigned state, uint32_t column, uint32_t n) {
    if (state == 0) return;
    if (merged_) {
      drawRun(outputLine(0), column, n);
      return;
    }
    if (state & 2) drawRun(outputLine(0), column, n);
    if (state & 1) drawRun(outputLine(1), column, n);
  }

  bool merged_;
};

}  // namespace

uint8_t decodeTwoLine(PACK32STR& rec, bool merged) { return TwoLineDecoder(rec, merged).run(); }

}  // namespace pack32
