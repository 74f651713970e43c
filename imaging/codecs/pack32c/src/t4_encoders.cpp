// The MH, MR, MMR and MH-without-EOL encoders: the line framing (EOLs, tag
// bits, fill, end-of-page codes) around the shared line coders.
#include <faxcodec/run_coding.h>

#include <pack32c/coders.h>
#include "t4_lists.h"
#include "t4_writer.h"

namespace pack32c {
namespace {

struct T4EncoderState {
  uint8_t tag;
  uint8_t fill;       // bits waiting in the accumulator
  uint16_t kCounter;  // MR: the line is one-dimensional when it equals KFactor
  uint32_t pos;       // bytes used in the current output buffer
  uint32_t pending;   // the accumulator
};

constexpr faxcodec::Code kEolOneD{0x3, 13};  // EOL followed by the tag bit 1
constexpr faxcodec::Code kEolTwoD{0x2, 13};

// Pads a line that came out shorter than MinLineBits with whole zero words.
// Its length counts the bits that were waiting in the accumulator when it began.
void padLine(CodeWriter& out, uint64_t wordsAtStart, uint32_t minBits) {
  const uint64_t length = 32 * (out.words() - wordsAtStart) + out.fill();
  if (length >= minBits) return;
  const uint64_t missing = minBits - length;
  if (missing % 32) out.alignToWord();
  for (uint64_t n = missing / 32; n > 0; --n) out.put(0, 32);
}

// More than the codes of one line can take: a run of r pixels takes at most
// 25 bits and a 12-bit code for each 2560 in it, a two-dimensional mode at
// most a horizontal mode's 53 bits for two pixels or more, a pass code 4
// bits for two changes of the line above.
uint32_t lineCodeBound(uint32_t width) { return 8 * (width + 2) + 64; }

// The runs of a line straight from its pixels, in one dimension.
void putBitmapRuns(CodeWriter& out, const uint8_t* line, uint32_t width) {
  out.roomy(lineCodeBound(width), [&](auto& w) { faxcodec::encodeBitmapLine1D(w, line, width); });
}

void putRuns(CodeWriter& out, const uint16_t* cur, uint32_t width) {
  out.roomy(lineCodeBound(width), [&](auto& w) { faxcodec::encodeLine1D(w, cur, width); });
}

void putModes(CodeWriter& out, const uint16_t* cur, const uint16_t* above, uint32_t width) {
  out.roomy(lineCodeBound(width), [&](auto& w) { faxcodec::encodeLine2D(w, cur, above, width); });
}

void encodeLine(PACK32CSTR* rec, T4Coding coding, T4EncoderState& st, CodeWriter& out, const uint8_t* line) {
  const uint32_t width = rec->ImageWidth;
  const bool aligned = rec->CodingMethod & CODEC_ALIGNED_EOL;
  const uint64_t wordsAtStart = out.words();
  // One-dimensional coding needs no list of the line: no line refers to it.
  switch (coding) {
    case T4Coding::kMH:
      if (aligned) out.putZeros(4);
      faxcodec::putCode(out, faxcodec::kEolCode);
      putBitmapRuns(out, line, width);
      break;
    case T4Coding::kMR: {
      uint16_t* cur = listOfLine(rec, rec->LineCount);
      const uint16_t* above = listOfLine(rec, rec->LineCount + 1);
      faxcodec::lineToChanges(line, cur, width);
      const bool oneD = st.kCounter == rec->KFactor;
      st.kCounter = st.kCounter == 1 ? rec->KFactor : static_cast<uint16_t>(st.kCounter - 1);
      if (aligned) out.putZeros(3);
      faxcodec::putCode(out, oneD ? kEolOneD : kEolTwoD);
      if (oneD) {
        putRuns(out, cur, width);
      } else {
        putModes(out, cur, above, width);
      }
      break;
    }
    case T4Coding::kMMR: {
      uint16_t* cur = listOfLine(rec, rec->LineCount);
      faxcodec::lineToChanges(line, cur, width);
      putModes(out, cur, listOfLine(rec, rec->LineCount + 1), width);
      return;
    }
    case T4Coding::kMHNoEol:
      putBitmapRuns(out, line, width);
      out.alignToByte();
      return;
  }
  if (aligned) out.alignToByte();
  if (rec->MinLineBits) padLine(out, wordsAtStart, rec->MinLineBits);
}

void endPage(const PACK32CSTR* rec, T4Coding coding, CodeWriter& out) {
  const unsigned codes = rec->EolCount + 1u;
  switch (coding) {
    case T4Coding::kMH:
    case T4Coding::kMMR:
      for (unsigned i = 0; i < codes; ++i) faxcodec::putCode(out, faxcodec::kEolCode);
      break;
    case T4Coding::kMR:
      for (unsigned i = 0; i < codes; ++i) faxcodec::putCode(out, kEolOneD);
      break;
    case T4Coding::kMHNoEol: out.putZeros(32); break;
  }
  out.flush();
}

uint32_t done(PACK32CSTR* rec, const CodeWriter& out) {
  rec->lenCBuff = out.used();
  closeImage(rec);
  return status(rec, CODEC_DONE);
}

}  // namespace

uint32_t encodeT4(PACK32CSTR* rec, T4Coding coding) {
  const uint8_t tag = openTag(rec, false);
  T4EncoderState st;
  switch (rec->Command) {
    case CODEC_START:
      if (!usableT4(rec)) return status(rec, CODEC_BAD_COMMAND);
      st = {tag, 0, rec->KFactor, 0, 0};
      rec->LineCount = 0;
      startLists(rec);
      break;
    case CODEC_MORE_INPUT:
    case CODEC_END:
      st = loadState<T4EncoderState>(rec);
      if (st.tag != tag || !usableT4(rec)) return status(rec, CODEC_BAD_COMMAND);
      break;
    default: return status(rec, CODEC_BAD_COMMAND);
  }
  CodeWriter out(rec, st.pos, st.pending, st.fill);
  if (rec->Command != CODEC_END) {
    bool last = false;
    for (uint32_t i = 0; i < rec->HeightIBuff && !last; ++i) {
      encodeLine(rec, coding, st, out, blockLine(rec, i));
      if (out.refused()) return done(rec, out);
      ++rec->LineCount;
      last = rec->LineCount >= rec->ImageHeight;
    }
    if (!last) {
      st.pos = out.position();
      st.pending = out.pending();
      st.fill = static_cast<uint8_t>(out.fill());
      saveState(rec, st);
      rec->lenCBuff = out.position();
      return status(rec, CODEC_MORE_INPUT);
    }
  }
  endPage(rec, coding, out);
  return done(rec, out);
}

}  // namespace pack32c
