// The JBIG encoder: a single-layer bi-level image entity, a stripe of
// StripeLines lines at a time, each stripe's data ended by SDNORM, the last
// one carrying the final height in NEWLEN.
#include <plat/bytes.h>

#include <algorithm>

#include <pack32c/coders.h>
#include "jbig_arith.h"
#include "jbig_lines.h"

namespace pack32c {
namespace {

using jbig::Encoder;

struct EncoderState {
  uint8_t tag;
  uint8_t refused;
  uint8_t notTypical;  // the line before was not typical
  uint8_t validAbove;  // lines above the block that belong to the image (0 to 2)
  uint32_t pos;
  uint32_t stripeLine;
  Encoder::Registers arith;
};

void putHeader(const PACK32CSTR* rec, uint8_t* out) {
  uint8_t h[jbig::kHeaderBytes] = {0, 0, 1, 0};
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) h[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
  };
  put32(4, rec->ImageWidth);
  put32(8, rec->ImageHeight);
  put32(12, rec->StripeLines);
  h[16] = jbig::kLargestAtX;
  h[19] = jbig::kVLength | (rec->TemplateLines == 2 ? jbig::kLrlTwo : 0) | (rec->TypicalPred ? jbig::kTpbOn : 0);
  for (size_t i = 0; i < jbig::kHeaderBytes; ++i) out[i] = lsbFirst(rec) ? faxcodec::reverseBits(h[i]) : h[i];
}

void putMarker(ByteWriter& out, uint8_t marker, const uint8_t* data = nullptr, size_t size = 0) {
  out.put(jbig::kEscape);
  out.put(marker);
  for (size_t i = 0; i < size; ++i) out.put(data[i]);
}

void putAtMove(ByteWriter& out, uint8_t tx) {
  const uint8_t data[6] = {0, 0, 0, 0, tx, 0};  // from line 0 of the stripe, no vertical offset
  putMarker(out, jbig::kAtmove, data, sizeof data);
}

// Codes the pixels of one line.
template <bool kThreeLine, bool kAt>
void codeLine(Encoder& coder, uint8_t* contexts, const jbig::LineBytes& cur, const jbig::LineBytes& up1,
              const jbig::LineBytes& up2, uint32_t width, unsigned tx) {
  Encoder::Interval r = coder.interval();  // in locals for the line
  uint32_t h1 = 0;
  uint32_t h2 = up1.at(0) << 8 | up1.at(1);
  uint32_t h3 = kThreeLine ? (up2.at(0) << 8 | up2.at(1)) : 0;
  // Codes one byte of pixels (`count` of them, from the top bit).
  auto codeByte = [&](uint32_t pixels, unsigned count) {
    if (count == 8 && pixels == 0 && jbig::quietByte<kThreeLine, kAt>(h1, h2, h3, tx) &&
        Encoder::encodeEightWhite(r, contexts)) {
      h1 <<= 8;
    } else if (count == 8) {
      // Unrolled, every shift of the template is by a constant.
#pragma GCC unroll 8
      for (unsigned j = 0; j < 8; ++j) {
        const unsigned pixel = (pixels >> (7 - j)) & 1u;
        coder.encode(r, contexts, jbig::context<kThreeLine, kAt>(h1, h2, h3, j, tx), pixel);
        h1 = (h1 << 1) | pixel;
      }
    } else {
      for (unsigned j = 0; j < count; ++j) {
        const unsigned pixel = (pixels >> (7 - j)) & 1u;
        coder.encode(r, contexts, jbig::context<kThreeLine, kAt>(h1, h2, h3, j, tx), pixel);
        h1 = (h1 << 1) | pixel;
      }
    }
  };
  const uint32_t bytes = (width + 7) / 8;
  // Up to three bytes before the end every byte read lies inside the lines
  // and is whole: read straight, with fewer values kept live.
  const uint32_t inner = bytes > 3 ? bytes - 3 : 0;
  const uint8_t* line = cur.data();
  const uint8_t* above1 = up1.data();
  const uint8_t* above2 = up2.data();
  uint32_t bx = 0;
  if constexpr (kThreeLine && !kAt) {
    // The context stepped from pixel to pixel (every pixel is known here),
    // and A held as its excess over 0x8000, so that the usual case is one
    // subtraction and its sign.  h1 only needs the last two pixels when the
    // end of the line takes over.
    uint32_t cx = jbig::context<true, false>(0, h2, h3, 0, 0);
    int32_t over = static_cast<int32_t>(r.a) - 0x8000;
    for (; bx < inner; ++bx) {
      const uint8_t pixels = line[bx];
      const uint64_t entering = jbig::kPixelLanes[pixels] | jbig::enteringFromAbove(h2, h3);
      // A white byte that sees nothing black in the template, whose eight
      // pixels are all the usual case in context 0: one test, one branch.
      const int32_t left = jbig::eightWhiteLeft(over, contexts[0]);
      if (((entering << 8 | pixels | cx) == 0) & (left >= 0)) {
        over = left;
        cx = jbig::lane(entering, 7);
      } else {
#pragma GCC unroll 8
        for (unsigned j = 0; j < 8; ++j) {
          const uint32_t in = jbig::lane(entering, j);  // the pixel in bit 0
          const uint8_t entry = contexts[cx];
          over -= jbig::kContextStates[entry].qe;
          const bool mps = ((entry ^ in) & 1u) == 0;
          if (!mps || __builtin_expect(over < 0, 0)) {
            r.a = static_cast<uint32_t>(over + 0x8000);
            coder.encodeRest(r, contexts, cx, entry, mps);
            over = static_cast<int32_t>(r.a) - 0x8000;
          }
          cx = jbig::stepContext(cx, in);
        }
      }
      h2 = (h2 << 8) | above1[bx + 2];
      h3 = (h3 << 8) | above2[bx + 2];
    }
    r.a = static_cast<uint32_t>(over + 0x8000);
    h1 = cx & 3u;
  }
  for (; bx < inner; ++bx) {
    codeByte(line[bx], 8);
    h2 = (h2 << 8) | above1[bx + 2];
    if constexpr (kThreeLine) h3 = (h3 << 8) | above2[bx + 2];
  }
  for (; bx < bytes; ++bx) {
    codeByte(cur.at(bx), std::min<uint32_t>(8, width - 8 * bx));
    h2 = (h2 << 8) | up1.at(bx + 2);
    if constexpr (kThreeLine) h3 = (h3 << 8) | up2.at(bx + 2);
  }
  coder.setInterval(r);
}

using LineCoder = void (*)(Encoder&, uint8_t*, const jbig::LineBytes&, const jbig::LineBytes&, const jbig::LineBytes&,
                           uint32_t, unsigned);

LineCoder lineCoder(bool threeLine, bool at) {
  if (threeLine) return at ? codeLine<true, true> : codeLine<true, false>;
  return at ? codeLine<false, true> : codeLine<false, false>;
}

bool differs(const uint8_t* a, const uint8_t* b, uint32_t width) {
  const size_t full = width / 8;
  if (std::memcmp(a, b, full) != 0) return true;
  const uint8_t mask = static_cast<uint8_t>(0xFF00u >> (width % 8));
  return (width % 8) && ((a[full] ^ b[full]) & mask);
}

bool usable(const PACK32CSTR* rec) {
  return rec->ImageWidth && rec->lpContext && rec->lpWork1 && (rec->TemplateLines == 2 || rec->lpWork2) &&
         rec->StripeLines && rec->AtX <= jbig::kLargestAtX && usableBlock(rec, rec->ImageWidth);
}

}  // namespace

uint32_t encodeJbig(PACK32CSTR* rec) {
  const uint8_t tag = openTag(rec, false);
  EncoderState st;
  switch (rec->Command) {
    case CODEC_START:
      if (!rec->lpCBuff || rec->szCBuff < jbig::kHeaderBytes) return CODEC_BAD_COMMAND;
      putHeader(rec, rec->lpCBuff);
      if ((rec->TemplateLines != 2 && rec->TemplateLines != 3) || !usable(rec)) return CODEC_BAD_COMMAND;
      std::memset(rec->lpContext, 0, 2048);
      std::memset(rec->lpWork1, 0, lineBytes(rec->ImageWidth));
      if (rec->lpWork2) std::memset(rec->lpWork2, 0, lineBytes(rec->ImageWidth));
      rec->LineCount = 0;
      st = {tag, 0, 1, 0, uint32_t(jbig::kHeaderBytes), 0, Encoder::stripeStart()};
      break;
    case CODEC_MORE_INPUT:
    case CODEC_END:
      st = loadState<EncoderState>(rec);
      if (st.tag != tag || !usable(rec)) return status(rec, CODEC_BAD_COMMAND);
      break;
    default: return status(rec, CODEC_BAD_COMMAND);
  }
  const bool threeLine = rec->TemplateLines == 3;
  const uint32_t width = rec->ImageWidth;
  ByteWriter out(rec, st.pos, st.refused, lsbFirst(rec));
  if (rec->Command == CODEC_START && rec->AtX) putAtMove(out, rec->AtX);
  Encoder coder(out, st.arith);
  const LineCoder code = lineCoder(threeLine, rec->AtX != 0);
  bool last = rec->Command == CODEC_END;
  for (uint32_t i = 0; i < rec->HeightIBuff && !last; ++i) {
    if (st.stripeLine == rec->StripeLines) {
      coder.flush();
      putMarker(out, jbig::kSdnorm);
      coder.restart(Encoder::stripeStart());
      if (rec->AtX) putAtMove(out, rec->AtX);
      st.stripeLine = 0;
    }
    const uint8_t* line = blockLine(rec, i);
    const jbig::LinesAbove above = jbig::linesAbove(rec, i, threeLine, st.validAbove);
    bool typical = false;
    if (rec->TypicalPred) {
      const uint8_t notTypical = differs(line, above.up1, width);
      coder.encode(rec->lpContext, jbig::kTypicalContext, notTypical == st.notTypical);
      st.notTypical = notTypical;
      typical = !notTypical;
    }
    if (!typical) {
      code(coder, rec->lpContext, jbig::LineBytes(line, width), jbig::LineBytes(above.up1, width),
           jbig::LineBytes(above.up2, width), width, rec->AtX);
    }
    ++st.stripeLine;
    st.validAbove = std::min<uint8_t>(2, st.validAbove + 1);
    ++rec->LineCount;
    last = rec->LineCount >= rec->ImageHeight;
  }
  if (!last) {
    jbig::keepLinesAbove(rec, rec->HeightIBuff, threeLine);
    st.arith = coder.save();
    st.pos = out.position();
    st.refused = out.refused();
    saveState(rec, st);
    rec->lenCBuff = out.used();
    return status(rec, CODEC_MORE_INPUT);
  }
  coder.flush();
  // The final height: the lines coded when the caller ended the image early.
  const uint32_t height = std::min(rec->ImageHeight, rec->LineCount);
  uint8_t newlen[4];
  plat::bytes::putBe32(newlen, height);
  putMarker(out, jbig::kNewlen, newlen, sizeof newlen);
  putMarker(out, jbig::kSdnorm);
  rec->lenCBuff = out.used();
  closeImage(rec);
  return status(rec, CODEC_DONE);
}

}  // namespace pack32c
