// The MH, MR and MH-without-EOL decoders.  MH and MR lines follow an EOL;
// bits between lines that are not an EOL are skipped, so a bad line costs
// that line only.  Bad lines keep their place in the block undrawn and are
// counted in Error.
#include <faxcodec/run_coding.h>

#include <pack32c/coders.h>
#include "t4_decoder_loop.h"

namespace pack32c {
namespace {

enum class Found { kOneD, kTwoD, kPageEnd, kEnded };

// Looks for the EOL before the next line: eleven or more 0 bits and a 1.
// Zero fill is skipped; a 1 after fewer 0 bits is garbage, skipped too, and
// ends a row of EOLs.  `eolCount` EOLs in a row (EOL+1 codes in MR, whose
// EOLs carry the tag bit) end the page.  After an EOL the line follows
// unless the next bits begin with eight 0 bits (more fill or EOLs).
[[gnu::always_inline]] inline Found findLine(CodeReader& in, unsigned eolCount, bool tagged) {
  unsigned zeros = 0, eols = 0;
  for (;;) {
    const uint32_t w = in.window();
    if (w == 0) {
      if (!in.take(13)) return Found::kEnded;
      zeros = 11;
      continue;
    }
    const unsigned lead = static_cast<unsigned>(__builtin_clz(w)) - 19;  // zeros in the 13-bit window
    if (!in.take(lead + 1)) return Found::kEnded;
    if (zeros + lead < 11) {
      zeros = eols = 0;
      continue;
    }
    zeros = 0;
    bool oneD = true;
    if (tagged) {
      oneD = in.window() >> 12;
      if (!in.take(1)) return Found::kEnded;
    }
    if (!oneD) {
      eols = 0;
    } else if (++eols == eolCount) {
      return Found::kPageEnd;
    }
    if (in.window() >> 5) return oneD ? Found::kOneD : Found::kTwoD;
  }
}

// kTagged: MR.  Its one-dimensional lines are decoded looking for rows of
// pairs of runs of 1, which MH lines go without.
template <bool kTagged>
uint32_t decodeWithEols(DecoderCall& call, unsigned eolCount) {
  CodeReader& in = call.in();
  DecoderState& st = call.state();
  for (;;) {
    const Found found = findLine(in, eolCount, kTagged);
    if (found == Found::kEnded || found == Found::kPageEnd) return call.finish(CODEC_DONE);
    // A two-dimensional line without a good line above is skipped unread.
    if (found == Found::kTwoD && !st.haveReference) continue;
    const faxcodec::LineResult r =
        call.cutAtTheEnd(found == Found::kOneD ? faxcodec::decodeLine1D<kTagged>(in, call.list(), call.width())
                                               : faxcodec::decodeLine2D(in, call.list(), call.above(), call.width()));
    if (r == faxcodec::LineResult::kCut) return call.finish(CODEC_DONE);
    const bool good = r == faxcodec::LineResult::kComplete;
    if (!good) call.countBad();
    st.haveReference = good;
    call.placeLine(good);
    if (uint32_t code = call.afterLine()) return code;
  }
}

// Lines start at byte boundaries.  No line code begins with eight 0 bits,
// so such bytes between lines are fill (the encoder's closing zeros among
// them) and make no line.
uint32_t decodeWithoutEols(DecoderCall& call) {
  CodeReader& in = call.in();
  for (;;) {
    in.take(in.toByteBoundary());
    if ((in.window() >> 5) == 0) {
      if (!in.take(8)) return call.finish(CODEC_DONE);
      continue;
    }
    const faxcodec::LineResult r = call.cutAtTheEnd(faxcodec::decodeLine1D(in, call.list(), call.width()));
    if (r == faxcodec::LineResult::kCut) return call.finish(CODEC_DONE);
    const bool good = r == faxcodec::LineResult::kComplete;
    if (!good) call.countBad();
    call.placeLine(good);
    if (uint32_t code = call.afterLine()) return code;
  }
}

}  // namespace

uint32_t decodeT4(PACK32CSTR* rec, T4Coding coding) {
  DecoderCall call(rec);
  if (!call.begin()) return call.result();
  if (coding == T4Coding::kMHNoEol) return decodeWithoutEols(call);
  if (coding == T4Coding::kMR) return decodeWithEols<true>(call, rec->EolCount);
  return decodeWithEols<false>(call, rec->EolCount);
}

}  // namespace pack32c
