#pragma once
// The codec test bench: synthetic pages coded and decoded in one mode and
// compared byte by byte, every step reported in a message box.
#include <cstdint>

#include "boxes.h"
#include "codec.h"
#include "viewer_state.h"

namespace pageglass {

enum class TestPattern {
  Pair,      // even lines the byte, odd lines its complement
  Reversed,  // even lines the byte, odd lines the byte with its bits reversed
  Counting,  // byte k of the page holds k modulo 253
};

// EndOnFullBuffer: the call-back of both records; ends the image, so that
// neither coder goes past the buffer it has.
void EndOnFullBuffer(PACK32CSTR* rec);

// One round trip; reports its own failure.  True when it passed.
bool RunCodecRoundTrip(const CodecEntries& codec, const Boxes& boxes, const JbigOptions& jbig, uint8_t mode,
                       uint8_t pattern, TestPattern kind);

// The sequence of a bench command (90 to 100: modes 0 to 10); the JBIG
// options of the last run stay in `jbig`.
void RunCodecTestBench(const CodecEntries& codec, const Boxes& boxes, JbigOptions& jbig, int command);

}  // namespace pageglass
