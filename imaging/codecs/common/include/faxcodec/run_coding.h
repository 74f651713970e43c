#pragma once
// Coding of one line in one dimension (runs) and in two dimensions (modes
// against the line above), between changing-element lists and a bit stream.
//
// The coders are templates over the bit stream so that each codec library
// brings its own buffer handling:
//  - a BitSink takes codes: put(bits, length), bits right-aligned, length
//    1 to 16, sent most significant first;
//  - a BitSource lends the decoder its reserve of bits (reserve()), takes it
//    back at the end of the line (keep()) and refills it (refill(), whole
//    bytes while it holds at most 56 bits; at the end of the data it may
//    come back with fewer than asked for, which cuts the line short).  The
//    reserve travels by value, so that the decoder keeps it in registers.
#include <faxcodec/t4_codes.h>

#include <concepts>
#include <cstddef>
#include <cstdint>

namespace faxcodec {

template <class S>
concept BitSink = requires(S s, uint32_t bits, unsigned length) {
  s.put(bits, length);
};

// The next `fill` bits of the stream, the first in bit 63; 0 beyond.
struct BitReserve {
  uint64_t bits;
  unsigned fill;
};

template <class S>
concept BitSource = requires(S s, BitReserve r) {
  { s.reserve() } -> std::same_as<BitReserve>;
  s.keep(r);
  { s.refill(r) } -> std::same_as<BitReserve>;
};

// How decoding a line ended.  After kBad and kEol the bits that stopped the
// line are still in the stream (a code that overran the line is consumed).
enum class LineResult {
  kComplete,  // the line reached W + 1 exactly
  kBad,       // an invalid code, a run or mode beyond the line, a misplaced change
  kCut,       // the data ended inside the line
  kEol,       // an EOL in place of a mode code
};

template <BitSink Sink>
inline void putCode(Sink& sink, Code c) {
  sink.put(c.bits, c.length);
}

// Puts a run: the 2560 make-up code while the run is at least 2560, the
// make-up code of the largest multiple of 64 not above it, the terminating
// code of the rest.
template <BitSink Sink>
inline void putRun(Sink& sink, unsigned colour, uint32_t run) {
  while (run >= kLongestMakeUp) {
    putCode(sink, kExtendedMakeUpCode[12]);
    run -= kLongestMakeUp;
  }
  if (run >= 64) {
    unsigned m = run >> 6;
    putCode(sink, m >= 28 ? kExtendedMakeUpCode[m - 28] : kMakeUpCode[colour][m - 1]);
    run &= 63;
  }
  putCode(sink, kTerminatingCode[colour][run]);
}

template <BitSink Sink>
void encodeLine1D(Sink& sink, const uint16_t* list, uint32_t width) {
  const uint32_t end = width + 1;
  uint32_t at = 1;
  unsigned colour = kWhite;
  for (const uint16_t* p = list + 1;; ++p) {
    putRun(sink, colour, p[0] - at);
    at = p[0];
    if (at >= end) return;
    colour ^= 1;
  }
}

namespace detail {

// Pixels 64 × w on of a bitmap line, pixel 64 × w + i in bit i: the bytes
// in memory order, each with its bits turned round.  `bytes` counts the
// line's bytes from the word on; beyond them the word is 0.
inline uint64_t pixelsLowFirst(const uint8_t* p, size_t bytes) {
  uint64_t v = 0;
  if (bytes >= 8) {
    __builtin_memcpy(&v, p, 8);
    if constexpr (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__) v = __builtin_bswap64(v);
  } else {
    for (size_t i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
  }
  v = ((v >> 1) & 0x5555555555555555ull) | ((v & 0x5555555555555555ull) << 1);
  v = ((v >> 2) & 0x3333333333333333ull) | ((v & 0x3333333333333333ull) << 2);
  return ((v >> 4) & 0x0F0F0F0F0F0F0F0Full) | ((v & 0x0F0F0F0F0F0F0F0Full) << 4);
}

}  // namespace detail

// Codes a bitmap line (W pixels, the bits beyond W ignored) in one
// dimension, as encodeLine1D codes its list, with no list between: the
// changes are found 64 pixels at a time, lowest first, each taken off the
// word with one step, so that pages whose every pixel changes (halftones)
// pay little more than the codes.
template <BitSink Sink>
void encodeBitmapLine1D(Sink& sink, const uint8_t* line, uint32_t width) {
  const size_t bytes = (width + 7) / 8;
  uint32_t at = 1;
  unsigned colour = kWhite;
  uint64_t before = 0;  // the pixel left of the word, in bit 0
  for (size_t w = 0; 8 * w < bytes; ++w) {
    const uint64_t word = detail::pixelsLowFirst(line + 8 * w, bytes - 8 * w);
    uint64_t diff = word ^ ((word << 1) | before);
    before = word >> 63;
    const uint32_t left = width - static_cast<uint32_t>(64 * w);  // pixels of the line from bit 0 on
    if (left < 64) diff &= (1ull << left) - 1;
    const uint32_t base = static_cast<uint32_t>(64 * w + 1);
    while (diff) {
      const uint32_t pos = base + static_cast<uint32_t>(__builtin_ctzll(diff));
      diff &= diff - 1;
      putRun(sink, colour, pos - at);
      at = pos;
      colour ^= 1;
    }
  }
  putRun(sink, colour, width + 1 - at);
}

// `cur` is the line to code, `ref` the line above.  a0 starts as the
// imaginary white element left of the line (0); b1 is the first change of
// the reference line right of a0 whose colour is opposite to a0's, found by
// stepping two entries at a time, since the list alternates colours.
template <BitSink Sink>
void encodeLine2D(Sink& sink, const uint16_t* cur, const uint16_t* ref, uint32_t width) {
  const uint32_t end = width + 1;
  uint32_t a0 = 0;
  unsigned colour = kWhite;
  const uint16_t* pa = cur + 1;
  const uint16_t* pb = ref + 1;
  for (;;) {
    while (*pb <= a0) pb += 2;
    const uint32_t a1 = pa[0], b1 = pb[0], b2 = pb[1];
    if (b2 < a1) {
      putCode(sink, kPassCode);
      a0 = b2;
      pb += 2;
      continue;
    }
    const int32_t d = static_cast<int32_t>(a1) - static_cast<int32_t>(b1);
    if (d >= -3 && d <= 3) {
      putCode(sink, kVerticalCode[d + 3]);
      a0 = a1;
      colour ^= 1;
      ++pa;
      --pb;
    } else {
      const uint32_t a2 = pa[1];
      putCode(sink, kHorizontalCode);
      putRun(sink, colour, a1 - (a0 ? a0 : 1));
      putRun(sink, colour ^ 1, a2 - a1);
      a0 = a2;
      pa += 2;
    }
    if (a0 >= end) return;
  }
}

namespace detail {

// The decoders' view of a source: 13-bit windows and codes taken from a
// reserve held in local variables.
template <BitSource Source>
struct Bits {
  Source& src;
  BitReserve r;

  uint32_t window() {
    if (r.fill < 13) r = src.refill(r);
    return static_cast<uint32_t>(r.bits >> 51);
  }
  bool take(unsigned n) {
    if (n > r.fill) {
      r = src.refill(r);
      if (n > r.fill) return false;
    }
    r.bits <<= n;
    r.fill -= n;
    return true;
  }
  // True when the reserve holds a whole window, so that any code read from
  // it can be taken unchecked (skip).  False only near the end of the data.
  bool whole() {
    if (r.fill < 13) r = src.refill(r);
    return r.fill >= 13;
  }
  uint32_t peek() const { return static_cast<uint32_t>(r.bits >> 51); }
  void skip(unsigned n) {
    r.bits <<= n;
    r.fill -= n;
  }
};

// Appends a change to a list under construction.  A change at the same
// place as the one before cancels it (a run of length 0 between two runs of
// one colour), so that lists stay strictly increasing; the line end itself
// is not stored.
struct ListWriter {
  uint16_t* start;
  uint16_t* out;
  uint32_t end;

  void add(uint32_t pos) {
    if (pos >= end) return;
    if (out - start > 1 && out[-1] == pos) {
      --out;
    } else {
      *out++ = static_cast<uint16_t>(pos);
    }
  }
  // A change right of every change stored and left of the line end.
  void push(uint32_t pos) { *out++ = static_cast<uint16_t>(pos); }
  void close() {
    out[0] = out[1] = static_cast<uint16_t>(end);
    out[2] = out[3] = static_cast<uint16_t>(end + 1);
  }
};

inline constexpr int32_t kRunBad = -1;
inline constexpr int32_t kRunCut = -2;

// Decodes one run of make-up and terminating codes, at most `limit` long.
template <class Source>
inline int32_t decodeRun(Source& src, unsigned colour, uint32_t limit) {
  const uint16_t* table = kRunDecode[colour].data();
  uint32_t run = 0;
  for (;;) {
    const uint16_t e = table[src.window()];
    const uint32_t value = runEntryValue(e);
    if (value >= kRunZeroWindow) return kRunBad;
    if (!src.take(runEntryLength(e))) return kRunCut;
    run += value;
    if (run > limit) return kRunBad;
    if (value < 64) return static_cast<int32_t>(run);
  }
}

// Two runs from `from` in one look-up, when the window holds both as short
// terminating codes that end inside the line (the second may end at its
// end): the changes go to the list and the new a0 comes back; 0 otherwise,
// with nothing taken.
template <class Source>
[[gnu::always_inline]] inline uint32_t decodeRunPair(Source& src, ListWriter& w, unsigned colour, uint32_t from) {
  if (!src.whole()) return 0;
  const uint16_t e = kRunPairDecode[colour][src.peek()];
  const uint32_t a1 = from + runPairFirst(e);
  const uint32_t a2 = a1 + runPairSecond(e);
  if (e == 0 || a2 > w.end) return 0;
  src.skip(runPairLength(e));
  w.push(a1);
  if (a2 < w.end) w.push(a2);
  return a2;
}

// White run of 1, black run of 1, repeated from bit 63 down.
inline constexpr uint64_t kOnesRowPattern = 0x1D0E8743A1D0E874ull;

// Takes the pairs of a white and a black run of 1 at the head of the
// reserve, as halftones have them, while they end left of the line end:
// two changes a pair, the pixels one after another.  False when the head
// is no such pair.
template <class Source>
[[gnu::always_inline]] inline bool takeOnesPairs(Source& src, ListWriter& w, uint32_t& at) {
  if ((src.r.bits >> 46) != (kOnesRowPattern >> 46)) return false;
  unsigned matched = static_cast<unsigned>(__builtin_clzll((src.r.bits ^ kOnesRowPattern) | 1u));
  if (matched > src.r.fill) matched = src.r.fill;
  unsigned pairs = matched / 9;
  if (at + 2 * pairs >= w.end) pairs = (w.end - 1 - at) / 2;
  if (pairs == 0) return false;
  for (unsigned t = 0; t < 2 * pairs; ++t) w.out[t] = static_cast<uint16_t>(at + 1 + t);
  w.out += 2 * pairs;
  at += 2 * pairs;
  src.skip(9 * pairs);
  return true;
}

// kPairRows: look for rows of (white 1, black 1) pairs too.  Worth it on
// the one-dimensional lines of two-dimensional coding, where halftones
// leave them; pages coded one-dimensionally only would pay the check on
// every look-up, so their decoders go without.
template <bool kPairRows, class Source>
[[gnu::always_inline]] inline LineResult decodeRuns(Source& src, uint16_t* list, uint32_t width) {
  ListWriter w{list, list + 1, width + 1};
  list[0] = 1;
  uint32_t at = 1;
  unsigned colour = kWhite;
  for (;;) {
    // Lines alternate white and black runs; mostly two or four of them fit
    // one look-up.  Four are taken only when they end left of the line end,
    // else the first two as far as they lie in the line.
    if (colour == kWhite) {
      uint32_t e = 0;
      while (src.whole() && (e = kRunQuadDecode[src.peek()]) != 0) {
        const uint32_t a1 = at + runQuadRun(e, 0);
        const uint32_t a2 = a1 + runQuadRun(e, 1);
        const uint32_t a4 = a2 + runQuadRun(e, 2) + runQuadRun(e, 3);
        if (runQuadLength(e) && a4 < w.end) {
          src.skip(runQuadLength(e));
          w.out[0] = static_cast<uint16_t>(a1);
          w.out[1] = static_cast<uint16_t>(a2);
          w.out[2] = static_cast<uint16_t>(a2 + runQuadRun(e, 2));
          w.out[3] = static_cast<uint16_t>(a4);
          w.out += 4;
          at = a4;
          continue;
        }
        // No four runs of 1 fit the window, so a row of pairs is looked for
        // only here, where four runs were not taken.
        if constexpr (kPairRows) {
          if (takeOnesPairs(src, w, at)) continue;
        }
        if (a2 > w.end) break;
        src.skip(runQuadFirstLength(e));
        w.push(a1);
        if (a2 == w.end) {
          w.close();
          return LineResult::kComplete;
        }
        w.push(a2);
        at = a2;
      }
    }
    const int32_t run = decodeRun(src, colour, w.end - at);
    if (run < 0) return run == kRunCut ? LineResult::kCut : LineResult::kBad;
    at += static_cast<uint32_t>(run);
    if (at == w.end) break;
    w.add(at);
    colour ^= 1;
  }
  w.close();
  return LineResult::kComplete;
}

// Refills the reserve held in locals inside a step loop, so that the loop
// goes on without leaving; false when the data has fewer than 13 bits left.
template <class Source>
[[gnu::always_inline]] inline bool topUp(Source& src, uint64_t& bits, unsigned& fill) {
  const BitReserve r = src.src.refill(BitReserve{bits, fill});
  bits = r.bits;
  fill = r.fill;
  return fill >= 13;
}

// The number of V0 codes (single 1 bits) at the head of the reserve, at
// most 63 so that taking them is one shift; the bits beyond the reserve are
// 0, so they are all in it.
inline unsigned leadingV0(uint64_t bits) { return static_cast<unsigned>(__builtin_clzll(~bits | 1u)); }

// Takes a row of one code repeated (kind from kModeRowStart) at the head
// of the reserve, as far as it lies in the reserve and its changes lie
// right of a0 and left of the line end, with pb at b1 and `colour` a0's;
// the bits taken come back (0: none, nothing changed).  Each VL1 takes b1
// less one and makes the next change above b1; each pass takes b2 as a0
// and makes the change after it b1; each horizontal mode of two runs of 1
// adds the next two pixels.  The list above is read no further than its
// first closing entry.
[[gnu::always_inline]] inline unsigned takeRow(unsigned kind, uint64_t bits, unsigned fill, uint32_t& a0,
                                               const uint16_t*& pb, uint16_t*& out, unsigned colour,
                                               uint32_t end) {
  unsigned matched = static_cast<unsigned>(__builtin_clzll((bits ^ kModeRowPattern[kind]) | 1u));
  if (matched > fill) matched = fill;
  if (kind == kRowVL1) {
    const unsigned codes = matched / 3;
    if (static_cast<uint32_t>(pb[0] - 1) <= a0) return 0;
    unsigned j = 0;
    for (; j < codes; ++j) {
      const uint32_t b1 = pb[j];
      if (b1 >= end) break;
      out[j] = static_cast<uint16_t>(b1 - 1);
    }
    if (j == 0) return 0;
    out += j;
    pb += j;
    a0 = out[-1];
    return 3 * j;
  }
  if (kind == kRowPass) {
    const unsigned codes = matched / 4;
    unsigned j = 0;
    while (j < codes && pb[2 * j + 1] < end) ++j;
    if (j == 0) return 0;
    a0 = pb[2 * j - 1];
    pb += 2 * j;
    return 4 * j;
  }
  if (colour != kind - kRowWhiteBlack1) return 0;
  const uint32_t from = a0 ? a0 : 1;
  unsigned j = matched / 12;
  if (from + 2 * j >= end) j = (end - 1 - from) / 2;
  if (j == 0) return 0;
  for (unsigned t = 0; t < 2 * j; ++t) out[t] = static_cast<uint16_t>(from + 1 + t);
  out += 2 * j;
  a0 = from + 2 * j;
  while (*pb <= a0) pb += 2;
  return 12 * j;
}

template <class Source>
[[gnu::always_inline]] inline LineResult decodeModes(Source& src, uint16_t* cur, const uint16_t* ref, uint32_t width) {
  ListWriter w{cur, cur + 1, width + 1};
  cur[0] = 1;
  uint32_t a0 = 0;
  unsigned colour = kWhite;
  const uint16_t* pb = ref + 1;
  for (;;) {
    // b1: the first change right of a0 with the colour opposite to a0's.
    while (*pb <= a0) pb += 2;
    if (src.whole()) {
      // Vertical and pass modes whose a1 lies between a0 and the line end,
      // one look-up each and no branch on which mode it is, mostly two a
      // step, and horizontal modes of two short runs, with the state in
      // locals; anything else leaves for the steps below.
      uint64_t bits = src.r.bits;
      unsigned fill = src.r.fill;
      uint16_t* out = w.out;
      // Rows of one code are looked for where the loop starts and after each
      // refill, not at every step: a row is long and mostly spans a refill,
      // and the steps of pages without rows pay nothing.  False when the data
      // ran out.
      auto rows = [&]() __attribute__((always_inline)) {
        while (const unsigned kind = kModeRowStart[bits >> 52]) {
          const unsigned colourHere = colour ^ (static_cast<unsigned>(out - w.out) & 1u);
          const unsigned taken = takeRow(kind, bits, fill, a0, pb, out, colourHere, w.end);
          if (taken == 0) break;
          bits <<= taken;
          fill -= taken;
          if (fill < 13 && !topUp(src, bits, fill)) return false;
        }
        return true;
      };
      auto refill = [&]() __attribute__((always_inline)) { return topUp(src, bits, fill) && rows(); };
      for (const bool going = rows(); going;) {
        const unsigned i = static_cast<unsigned>(bits >> 57);
        const uint32_t a1 = static_cast<uint32_t>(pb[kModeSteps.reference[i]] + kModeSteps.delta[i]);
        if (a1 <= a0 || a1 >= w.end) {  // not a0 < a1 < W + 1 (or no such mode)
          // A horizontal mode whose two runs are short terminating codes
          // that end inside the line: from one look-up after its code.
          if ((bits >> 61) != 1 || fill < 16) break;
          const unsigned colourHere = colour ^ (static_cast<unsigned>(out - w.out) & 1u);
          const uint16_t e = kRunPairDecode[colourHere][static_cast<uint32_t>(bits >> 48) & 0x1FFFu];
          const uint32_t h1 = (a0 ? a0 : 1) + runPairFirst(e);
          const uint32_t h2 = h1 + runPairSecond(e);
          if (e == 0 || h2 >= w.end) break;
          bits <<= 3 + runPairLength(e);
          fill -= 3 + runPairLength(e);
          out[0] = static_cast<uint16_t>(h1);
          out[1] = static_cast<uint16_t>(h2);
          out += 2;
          a0 = h2;
          while (*pb <= a0) pb += 2;
          if (fill < 13 && !refill()) break;
          continue;
        }
        const unsigned both = kModePairLength[bits >> 52];
        const unsigned first = kModeSteps.length[i];
        *out = static_cast<uint16_t>(a1);
        out += kModeSteps.vertical[i];
        a0 = a1;
        pb += kModeSteps.referenceStep[i];
        while (*pb <= a0) pb += 2;
        // Mostly a second such mode follows in the window: the bits move on
        // by both codes at once.
        const unsigned k = static_cast<unsigned>((bits << first) >> 57);
        const uint32_t next = static_cast<uint32_t>(pb[kModeSteps.reference[k]] + kModeSteps.delta[k]);
        if (both != 0 && next > a0 && next < w.end) {
          *out = static_cast<uint16_t>(next);
          out += kModeSteps.vertical[k];
          a0 = next;
          pb += kModeSteps.referenceStep[k];
          while (*pb <= a0) pb += 2;
          bits <<= both;
          fill -= both;
        } else {
          bits <<= first;
          fill -= first;
        }
        if (fill < 13 && !refill()) break;
      }
      colour ^= static_cast<unsigned>(out - w.out) & 1;
      src.r.bits = bits;
      src.r.fill = fill;
      w.out = out;
      if (fill < 13) continue;
    }
    if (src.whole() && (src.r.bits >> 63)) {
      // A row of V0 codes copies the changes of the line above from b1 on:
      // after each, b1 is the next change there.  The list above ends with
      // W + 1, where the line ends.
      const unsigned k = leadingV0(src.r.bits);
      unsigned i = 0;
      uint32_t b1 = pb[0];
      while (b1 < w.end) {
        w.push(b1);
        if (++i == k) break;
        b1 = pb[i];
      }
      if (i < k) {  // the line ended at code i
        src.skip(i + 1);
        break;
      }
      src.skip(k);
      a0 = pb[k - 1];
      colour ^= k & 1;
      pb += k;
      continue;
    }
    const uint32_t window = src.window();
    uint32_t mode, length;
    if (window & 0x1000) {
      mode = kModeV0;
      length = 1;
    } else {
      const uint8_t e = kModeDecode[window & 0xFFF];
      mode = modeEntryMode(e);
      length = modeEntryLength(e);
    }
    if (mode <= kModeVR3) {
      const int32_t a1 = static_cast<int32_t>(pb[0]) + static_cast<int32_t>(mode) - kModeV0;
      if (a1 < static_cast<int32_t>(a0 ? a0 : 1) || a1 > static_cast<int32_t>(w.end)) return LineResult::kBad;
      if (!src.take(length)) return LineResult::kCut;
      w.add(static_cast<uint32_t>(a1));
      a0 = static_cast<uint32_t>(a1);
      colour ^= 1;
      --pb;
    } else if (mode == kModePass) {
      if (pb[1] > w.end) return LineResult::kBad;
      if (!src.take(length)) return LineResult::kCut;
      a0 = pb[1];
      pb += 2;
    } else if (mode == kModeHorizontal) {
      if (!src.take(length)) return LineResult::kCut;
      const uint32_t from = a0 ? a0 : 1;
      if (const uint32_t a2 = decodeRunPair(src, w, colour, from)) {
        a0 = a2;
      } else {
        const int32_t first = decodeRun(src, colour, w.end - from);
        if (first < 0) return first == kRunCut ? LineResult::kCut : LineResult::kBad;
        const uint32_t a1 = from + static_cast<uint32_t>(first);
        const int32_t second = decodeRun(src, colour ^ 1, w.end - a1);
        if (second < 0) return second == kRunCut ? LineResult::kCut : LineResult::kBad;
        w.add(a1);
        a0 = a1 + static_cast<uint32_t>(second);
        w.add(a0);
      }
    } else {
      return mode == kModeEol ? LineResult::kEol : LineResult::kBad;
    }
    if (a0 >= w.end) break;
  }
  w.close();
  return LineResult::kComplete;
}

}  // namespace detail

// Decodes the runs of one line into `list` (W + 5 entries of room).
// kPairRows: the line may hold rows of (white 1, black 1) pairs, as the
// one-dimensional lines of halftones coded two-dimensionally do.
template <bool kPairRows = false, BitSource Source>
LineResult decodeLine1D(Source& src, uint16_t* list, uint32_t width) {
  detail::Bits<Source> bits{src, src.reserve()};
  const LineResult r = detail::decodeRuns<kPairRows>(bits, list, width);
  src.keep(bits.r);
  return r;
}

// Decodes the modes of one line against the reference list `ref` (a
// complete list of the line above) into `cur`.
template <BitSource Source>
LineResult decodeLine2D(Source& src, uint16_t* cur, const uint16_t* ref, uint32_t width) {
  detail::Bits<Source> bits{src, src.reserve()};
  const LineResult r = detail::decodeModes(bits, cur, ref, width);
  src.keep(bits.r);
  return r;
}

}  // namespace faxcodec
