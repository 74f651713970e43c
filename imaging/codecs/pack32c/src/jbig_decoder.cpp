// The JBIG decoder: reads the bi-level image header, then the stripes with
// their markers, writing lines into the caller's blocks.  Headers that ask
// for more than single-layer sequential coding, or for lines that do not
// fit the caller's buffers, are refused before any line.
#include <plat/bytes.h>

#include <algorithm>

#include <pack32c/coders.h>
#include "jbig_arith.h"
#include "jbig_eight_x86.h"
#include "jbig_lines.h"

namespace pack32c {
namespace {

using jbig::Decoder;

enum Flag : uint8_t {
  kInputEnded = 1,     // the input call-back refused, or ABORT came
  kStripeEnded = 2,    // the stripe's end marker was read
  kResetNext = 4,      // SDRST: the next stripe starts afresh
  kStopAfterLine = 8,  // an adaptive pixel offset beyond what the decoder takes
};

struct AtMove {
  uint32_t line;  // within the stripe
  uint8_t tx;
};

struct JbigDecoderState {
  uint8_t tag;
  uint8_t flags;
  uint8_t notTypical;
  uint8_t validAbove;
  uint8_t tx;    // the adaptive pixel in force, 0 none
  uint8_t held;  // bytes read after a stripe end while looking for NEWLEN
  uint8_t heldBytes[2];
  uint8_t zerosPastEnd;  // 0 bytes made up after the input ended inside a stripe
  uint8_t moves;
  uint16_t unused;
  uint32_t pos;
  uint32_t stripeLine;
  uint32_t newLength;
  AtMove queue[2];
  Decoder::Registers arith;
};

// The bytes of the stripe data for the arithmetic decoder, with the markers
// taken out on the way: 0 bytes once the stripe has ended or the input has.
class StripeReader {
 public:
  StripeReader(ByteReader& in, JbigDecoderState& st) : in_(in), st_(st) {}

  uint8_t next() {
    uint8_t b;
    if (!(st_.held | (st_.flags & (kStripeEnded | kInputEnded))) && in_.getPlain(b)) return b;
    return nextSlowly();
  }

  // The next bytes that next() would give without reading a marker, up to
  // `most` of them (see jbig::ByteSource).
  unsigned plain(unsigned most, uint64_t& word) {
    if (st_.held | (st_.flags & (kStripeEnded | kInputEnded))) return 0;
    return in_.getPlainRun(most, word);
  }

  // Reads on to the stripe's end marker; false when the input ends first.
  bool toStripeEnd() {
    while (!(st_.flags & (kStripeEnded | kInputEnded))) next();
    return st_.flags & kStripeEnded;
  }

 private:
  // Markers, held bytes, the end of the buffer or of the stripe.
  [[gnu::noinline]] uint8_t nextSlowly() {
    if (st_.flags & kStripeEnded) return 0;
    for (;;) {
      uint8_t b, m;
      if (!raw(b) || (b == jbig::kEscape && !raw(m))) {
        if (st_.zerosPastEnd < 255) ++st_.zerosPastEnd;
        return 0;
      }
      if (b != jbig::kEscape) return b;
      switch (m) {
        case jbig::kStuff: return 0xFF;
        case jbig::kSdnorm:
        case jbig::kSdrst:
          st_.flags |= kStripeEnded | (m == jbig::kSdrst ? kResetNext : 0);
          lookForNewLength();
          return 0;
        case jbig::kAbort: st_.flags |= kStripeEnded | kResetNext | kInputEnded; return 0;
        case jbig::kNewlen: {
          uint32_t v;
          if (raw32(v)) st_.newLength = v;
          break;
        }
        case jbig::kAtmove: {
          uint32_t line;
          uint8_t tx, ty;
          if (raw32(line) && raw(tx) && raw(ty)) queueMove(line, tx);
          break;
        }
        case jbig::kComment: {
          uint32_t length;
          if (raw32(length)) skip(length);
          break;
        }
        default: break;  // an unknown marker: both bytes dropped
      }
    }
  }

  bool raw(uint8_t& b) {
    if (st_.held) {
      b = st_.heldBytes[0];
      st_.heldBytes[0] = st_.heldBytes[1];
      --st_.held;
      return true;
    }
    if (st_.flags & kInputEnded) return false;
    if (in_.get(b)) return true;
    st_.flags |= kInputEnded;
    return false;
  }
  bool raw32(uint32_t& v) {
    uint8_t b[4];
    for (auto& x : b)
      if (!raw(x)) return false;
    v = plat::bytes::be32(b);
    return true;
  }
  void skip(uint32_t n) {
    for (; n && st_.held; --n) {
      uint8_t b;
      raw(b);
    }
    if (n && !(st_.flags & kInputEnded) && in_.skip(n) < n) st_.flags |= kInputEnded;
  }
  void queueMove(uint32_t line, uint8_t tx) {
    if (tx > jbig::kLargestAtX || st_.moves == std::size(st_.queue)) {
      st_.flags |= kStopAfterLine;
      return;
    }
    st_.queue[st_.moves++] = {line, tx};
  }
  // A NEWLEN that follows a stripe's end marker may cut that stripe short,
  // so it is read at once; other bytes are held for the next stripe.
  void lookForNewLength() {
    uint8_t b1, b2;
    if (!raw(b1)) return;
    if (b1 != jbig::kEscape || !raw(b2)) {
      hold(b1);
      return;
    }
    if (b2 != jbig::kNewlen) {
      hold(b1);
      hold(b2);
      return;
    }
    uint32_t v;
    if (raw32(v)) st_.newLength = v;
  }
  void hold(uint8_t b) { st_.heldBytes[st_.held++] = b; }

  ByteReader& in_;
  JbigDecoderState& st_;
};

struct Header {
  uint32_t width, height, stripeLines;
  bool threeLine, typicalPrediction;
};

// The header of a single-layer image the decoder takes, whose lines fit
// the caller's buffers.
bool readHeader(const PACK32CSTR* rec, Header& h) {
  uint8_t b[jbig::kHeaderBytes];
  for (size_t i = 0; i < sizeof b; ++i) b[i] = lsbFirst(rec) ? faxcodec::reverseBits(rec->lpCBuff[i]) : rec->lpCBuff[i];
  const uint8_t refused = 0x80 | jbig::kTpdOn | jbig::kDpOn | jbig::kDpPriv | jbig::kDpLast;
  if (b[0] != 0 || b[1] != 0 || b[2] != 1 || b[18] != 0 || (b[19] & refused)) return false;
  h = {plat::bytes::be32(b + 4), plat::bytes::be32(b + 8), plat::bytes::be32(b + 12), !(b[19] & jbig::kLrlTwo),
       (b[19] & jbig::kTpbOn) != 0};
  if (h.width == 0 || h.width > 0xFFFF || h.height == 0 || h.stripeLines == 0) return false;
  if (rec->ImageWidth && h.width > rec->ImageWidth) return false;  // the work lines are that wide
  return lineBytes(h.width) <= rec->PitchIBuff / 8u;
}

template <bool kThreeLine, bool kAt>
void decodeLine(Decoder& registers, StripeReader& in, uint8_t* contexts, uint8_t* out, const jbig::LineBytes& up1,
                const jbig::LineBytes& up2, uint32_t width, unsigned tx) {
  uint32_t a, threshold;  // the registers in locals for the line
  uint64_t c;
  unsigned ct, fed;
  const Decoder::Live r{a, c, ct, threshold, fed};
  registers.lend(r);
  uint32_t h1 = 0;
  uint32_t h2 = up1.at(0) << 8 | up1.at(1);
  uint32_t h3 = kThreeLine ? (up2.at(0) << 8 | up2.at(1)) : 0;
  // The context bits that pixel x - 1 sets in the context of x.
  const uint32_t lastPixelBits = 1u | (kAt && tx == 1 ? 4u : 0u);
  // Decodes one byte of pixels (`count` of them, from the top bit).
  auto decodeByte = [&](unsigned count) {
    uint32_t pixels = 0;
    if (count == 8 && jbig::quietByte<kThreeLine, kAt>(h1, h2, h3, tx) && Decoder::decodeEightWhite(r, contexts)) {
      h1 <<= 8;
    } else if (count == 8) {
      // Unrolled, every shift of the template is by a constant.  Each pixel
      // waits for the one before it through its context; so that the wait
      // is not a table read, the entries of both contexts the next pixel
      // may have are read while this one decodes, and its own picked by it.
      uint32_t cx = jbig::context<kThreeLine, kAt>(h1, h2, h3, 0, tx);
      uint8_t entry = contexts[cx];
#pragma GCC unroll 8
      for (unsigned j = 0; j < 8; ++j) {
        uint32_t next = 0;
        uint8_t ifWhite = 0, ifBlack = 0;
        if (j < 7) {
          next = jbig::context<kThreeLine, kAt>(h1 << 1, h2, h3, j + 1, tx);
          ifWhite = contexts[next];
          ifBlack = contexts[next | lastPixelBits];
        }
        unsigned pixel;
        if (Decoder::decodeQuickly(r, entry)) {
          pixel = jbig::moreProbable(entry);
        } else {
          pixel = Decoder::decodeRest(r, in, contexts, cx, entry);
          if (j < 7) {  // the symbol may have changed either entry
            ifWhite = contexts[next];
            ifBlack = contexts[next | lastPixelBits];
          }
        }
        h1 = (h1 << 1) | pixel;
        if (j < 7) {
          cx = next | (lastPixelBits & (0u - pixel));
          entry = pixel ? ifBlack : ifWhite;
        }
      }
      pixels = h1 & 0xFF;
    } else {
      for (unsigned j = 0; j < count; ++j) {
        const unsigned pixel = Decoder::decode(r, in, contexts, jbig::context<kThreeLine, kAt>(h1, h2, h3, j, tx));
        h1 = (h1 << 1) | pixel;
        pixels |= pixel << (7 - j);
      }
    }
    return static_cast<uint8_t>(pixels);
  };
  const uint32_t bytes = (width + 7) / 8;
  // Up to three bytes before the end every byte read above lies inside the
  // lines and is whole: read straight.
  const uint32_t inner = bytes > 3 ? bytes - 3 : 0;
  const uint8_t* above1 = up1.data();
  const uint8_t* above2 = up2.data();
  uint32_t bx = 0;
  if constexpr (kThreeLine && !kAt) {
    // The context stepped from pixel to pixel.  Each pixel waits for the
    // one before it through its context; so that the wait is short, the
    // entries of both contexts the next pixel may have are read while this
    // one decodes, and its own picked by it.  Those two entries lie at the
    // bits of the lines above (stepped without any decoded pixel) plus the
    // pixel before this one, so that a pixel waits for the one two before
    // through one read and for the one before through one select.  h1 only
    // needs the last two pixels when the end of the line takes over.
    // A is held as its excess over the bound of the usual case, so that the
    // usual case is one subtraction and its sign.
    // The registers in locals of this loop alone: A as `over` with the
    // pixels' state, and in `iv` C, ct and the bound, which only the symbols
    // outside the usual case use (the written-out bytes keep them in memory).
    uint32_t la;
    unsigned lfed = fed;
    jbig::Interval iv{c, threshold, ct};
    const Decoder::Live lr{la, iv.c, iv.ct, iv.threshold, lfed};
    uint32_t up = jbig::context<true, false>(0, h2, h3, 0, 0);  // the bits from above of this pixel
    uint32_t pixels = 0;  // those decoded, the one before this one in bit 0
    uint32_t entry = contexts[up];
    int32_t over = static_cast<int32_t>(a - threshold) - 1;
    for (; bx < inner; ++bx) {
      const uint64_t entering = jbig::enteringFromAbove(h2, h3);
      // A byte that sees nothing black in the template, whose eight pixels
      // are all the usual case in context 0: one test, one branch.
      const int32_t left = jbig::eightWhiteLeft(over, entry);
      if (((entering << 8 | up | (pixels & 3u)) == 0) & (left >= 0)) {
        over = left;
        pixels <<= 8;
        up = jbig::lane(entering, 7);
        entry = contexts[up];
      } else {
#if PACK32C_JBIG_EIGHT_X86
        jbig::EightState eight{over, entry, up, pixels};
        const unsigned decoded = jbig::decodeEight(eight, iv, contexts, entering);
        over = eight.over;
        entry = eight.entry;
        up = eight.up;
        pixels = eight.pixels;
        if (decoded) {
          // The last symbol needs bytes for its renormalisation: it and the
          // rest of the byte the portable way.
          la = static_cast<uint32_t>(over);
          Decoder::renormaliseAndBound(lr, in);
          for (unsigned j = decoded; j < 8; ++j)
            pixels = pixels << 1 | Decoder::decode(lr, in, contexts, jbig::context<true, false>(pixels, h2, h3, j, 0));
          up = jbig::context<true, false>(0, h2, h3, 8, 0);
          entry = contexts[up | (pixels & 3u)];
          over = static_cast<int32_t>(la - iv.threshold) - 1;
        }
#else
#pragma GCC unroll 8
        for (unsigned j = 0; j < 8; ++j) {
          const uint32_t upNext = jbig::stepAbove(up, jbig::lane(entering, j));
          // The next pixel's context is upNext with the pixel before this
          // one in bit 1 and this one in bit 0.
          const uint8_t* row = contexts + upNext;
          asm("" : "+r"(row));  // keeps the pixel out of the sum before the read
          const size_t before = pixels & 1u;
          uint32_t ifWhite = row[2 * before], ifBlack = (row + 1)[2 * before];
          unsigned pixel;
          over -= jbig::kContextStates[entry].qe;
          if (__builtin_expect(over >= 0, 1)) {
            pixel = jbig::moreProbable(entry);
          } else {
            const uint32_t cx = up | (pixels & 3u);
            la = static_cast<uint32_t>(over + 1) + iv.threshold;
            uint32_t changed;
            pixel = Decoder::decodeRest(lr, in, contexts, cx, entry, changed);
            over = static_cast<int32_t>(la - iv.threshold) - 1;
            // The symbol changed its own entry, which may be either of these.
            const uint32_t next = upNext + 2 * before;
            if (cx == next) ifWhite = changed;
            if (cx == next + 1) ifBlack = changed;
          }
          pixels = (pixels << 1) | pixel;
          up = upNext;
          entry = pixel ? ifBlack : ifWhite;
        }
#endif
      }
      out[bx] = static_cast<uint8_t>(pixels);
      h2 = (h2 << 8) | above1[bx + 2];
      h3 = (h3 << 8) | above2[bx + 2];
    }
    a = static_cast<uint32_t>(over + 1) + iv.threshold;
    c = iv.c;
    ct = iv.ct;
    fed = lfed;
    threshold = iv.threshold;
    h1 = pixels & 3u;
  }
  for (; bx < inner; ++bx) {
    out[bx] = decodeByte(8);
    h2 = (h2 << 8) | above1[bx + 2];
    if constexpr (kThreeLine) h3 = (h3 << 8) | above2[bx + 2];
  }
  for (; bx < bytes; ++bx) {
    out[bx] = decodeByte(std::min<uint32_t>(8, width - 8 * bx));
    h2 = (h2 << 8) | up1.at(bx + 2);
    if constexpr (kThreeLine) h3 = (h3 << 8) | up2.at(bx + 2);
  }
  registers.keep(r);
}

using LineDecoder = void (*)(Decoder&, StripeReader&, uint8_t*, uint8_t*, const jbig::LineBytes&,
                             const jbig::LineBytes&, uint32_t, unsigned);

LineDecoder lineDecoder(bool threeLine, bool at) {
  if (threeLine) return at ? decodeLine<true, true> : decodeLine<true, false>;
  return at ? decodeLine<false, true> : decodeLine<false, false>;
}

bool usable(const PACK32CSTR* rec, bool threeLine) {
  return rec->lpContext && rec->lpWork1 && (!threeLine || rec->lpWork2) && rec->lpIBuff && rec->HeightIBuff;
}

void clearForImage(PACK32CSTR* rec) {
  std::memset(rec->lpContext, 0, 2048);
  std::memset(rec->lpWork1, 0, lineBytes(rec->ImageWidth));
  if (rec->TemplateLines == 3) std::memset(rec->lpWork2, 0, lineBytes(rec->ImageWidth));
}

uint32_t finish(PACK32CSTR* rec, uint8_t code) {
  closeImage(rec);
  return status(rec, code);
}

}  // namespace

uint32_t decodeJbig(PACK32CSTR* rec) {
  rec->LineIBuff = 0;
  const uint8_t tag = openTag(rec, true);
  JbigDecoderState st;
  switch (rec->Command) {
    case CODEC_START: {
      Header h;
      if (!rec->lpCBuff || rec->szCBuff < jbig::kHeaderBytes || !readHeader(rec, h)) return CODEC_BAD_DATA;
      if (!usable(rec, h.threeLine)) return status(rec, CODEC_BAD_COMMAND);
      rec->ImageWidth = static_cast<uint16_t>(h.width);
      rec->ImageHeight = h.height;
      rec->StripeLines = h.stripeLines;
      rec->TemplateLines = h.threeLine ? 3 : 2;
      rec->TypicalPred = h.typicalPrediction;
      rec->LineCount = 0;
      clearForImage(rec);
      st = {};
      st.tag = tag;
      st.notTypical = 1;
      st.pos = jbig::kHeaderBytes;
      st.newLength = 0xFFFFFFFF;
      break;
    }
    case CODEC_OUTPUT_FULL:
      st = loadState<JbigDecoderState>(rec);
      if (st.tag != tag || !usable(rec, rec->TemplateLines == 3) || lineBytes(rec->ImageWidth) > rec->PitchIBuff / 8u)
        return status(rec, CODEC_BAD_COMMAND);
      break;
    case CODEC_END: return finish(rec, CODEC_DONE);
    default: return status(rec, CODEC_BAD_COMMAND);
  }
  const bool threeLine = rec->TemplateLines == 3;
  const uint32_t width = rec->ImageWidth;
  ByteReader bytes(rec, st.pos, st.flags & kInputEnded, lsbFirst(rec));
  StripeReader in(bytes, st);
  if (rec->Command == CODEC_START) st.arith = Decoder::stripeStart(in);
  Decoder coder(st.arith);
  for (;;) {
    if (st.stripeLine == rec->StripeLines) {
      if (!in.toStripeEnd()) return finish(rec, CODEC_BAD_DATA);
      if (st.flags & kResetNext) {
        std::memset(rec->lpContext, 0, 2048);
        st.validAbove = 0;
        st.tx = 0;
        st.moves = 0;
        st.notTypical = 1;
      }
      st.flags &= static_cast<uint8_t>(~(kStripeEnded | kResetNext));
      st.stripeLine = 0;
      st.zerosPastEnd = 0;
      coder.restart(Decoder::stripeStart(in));
    }
    if (rec->LineCount >= st.newLength) return finish(rec, CODEC_DONE);
    // Input gone, no end marker, and the image goes on past this stripe:
    // the stripe cannot end well, and the lines left have no data.
    const uint32_t imageLeft = std::min(rec->ImageHeight, st.newLength) - rec->LineCount;
    if ((st.flags & kInputEnded) && !(st.flags & kStripeEnded) && st.zerosPastEnd >= 3 &&
        imageLeft > rec->StripeLines - st.stripeLine)
      return finish(rec, CODEC_BAD_DATA);
    while (st.moves && st.queue[0].line <= st.stripeLine) {
      st.tx = st.queue[0].tx;
      st.queue[0] = st.queue[1];
      --st.moves;
    }

    uint8_t* line = blockLine(rec, rec->LineIBuff);
    const jbig::LinesAbove above = jbig::linesAbove(rec, rec->LineIBuff, threeLine, st.validAbove);
    bool typical = false;
    if (rec->TypicalPred) {
      const bool same = coder.decode(in, rec->lpContext, jbig::kTypicalContext);
      st.notTypical = same ? st.notTypical : !st.notTypical;
      typical = !st.notTypical;
    }
    if (typical) {
      std::memcpy(line, above.up1, lineBytes(width));
    } else {
      lineDecoder(threeLine, st.tx != 0)(coder, in, rec->lpContext, line, jbig::LineBytes(above.up1, width),
                                         jbig::LineBytes(above.up2, width), width, st.tx);
    }
    if (st.flags & kStopAfterLine) return finish(rec, CODEC_BAD_DATA);
    ++st.stripeLine;
    st.validAbove = static_cast<uint8_t>(std::min(2, st.validAbove + 1));
    ++rec->LineIBuff;
    ++rec->LineCount;
    if (rec->LineCount == rec->ImageHeight || rec->LineCount >= st.newLength) return finish(rec, CODEC_DONE);
    if (rec->LineIBuff == rec->HeightIBuff) {
      jbig::keepLinesAbove(rec, rec->HeightIBuff, threeLine);
      st.arith = coder.save();
      bytes.unread(coder.bytesAhead());
      st.pos = bytes.position();
      saveState(rec, st);
      return status(rec, CODEC_OUTPUT_FULL);
    }
  }
}

}  // namespace pack32c
