// The MMR decoder: every line two-dimensional against the line above, no
// EOLs between lines.  MMR cannot resynchronise, so the first bad line ends
// the image with CODEC_BAD_DATA.
#include <faxcodec/run_coding.h>

#include <pack32c/coders.h>
#include "t4_decoder_loop.h"

namespace pack32c {
namespace {

bool isEol(uint32_t window) { return (window >> 1) == 1; }

// An EOL in place of a mode code ends the image; with EolCount above 1 the
// next EolCount - 1 codes must be EOLs too.
uint32_t endOfImage(DecoderCall& call, unsigned eolCount) {
  CodeReader& in = call.in();
  for (unsigned i = 0; i < (eolCount > 1 ? eolCount : 1u); ++i) {
    const uint32_t w = in.window();
    if (!isEol(w)) {
      if (in.ended()) return call.finish(CODEC_DONE);
      call.countBad();
      return call.finish(CODEC_BAD_DATA);
    }
    if (!in.take(12)) return call.finish(CODEC_DONE);
  }
  return call.finish(CODEC_DONE);
}

}  // namespace

uint32_t decodeMMR(PACK32CSTR* rec) {
  DecoderCall call(rec);
  if (!call.begin()) return call.result();
  for (;;) {
    switch (call.cutAtTheEnd(faxcodec::decodeLine2D(call.in(), call.list(), call.above(), call.width()))) {
      case faxcodec::LineResult::kComplete:
        call.placeLine(true);
        if (uint32_t code = call.afterLine()) return code;
        break;
      case faxcodec::LineResult::kCut: return call.finish(CODEC_DONE);
      case faxcodec::LineResult::kEol: return endOfImage(call, rec->EolCount);
      case faxcodec::LineResult::kBad: call.countBad(); return call.finish(CODEC_BAD_DATA);
    }
  }
}

}  // namespace pack32c
