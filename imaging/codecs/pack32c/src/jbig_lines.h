#pragma once
// What the JBIG encoder and decoder share about lines: the header, the
// markers, the lines above a line, and the context templates built from
// byte-wide shift registers of the line above (and the one above that).
#include <array>
#include <cstdint>
#include <cstring>

#include <pack32c/record.h>

namespace pack32c::jbig {

inline constexpr uint8_t kEscape = 0xFF;
enum Marker : uint8_t {
  kStuff = 0x00,
  kSdnorm = 0x02,
  kSdrst = 0x03,
  kAbort = 0x04,
  kNewlen = 0x05,
  kAtmove = 0x06,
  kComment = 0x07
};

inline constexpr size_t kHeaderBytes = 20;
enum HeaderOption : uint8_t {
  kLrlTwo = 0x40,
  kVLength = 0x20,
  kTpdOn = 0x10,
  kTpbOn = 0x08,
  kDpOn = 0x04,
  kDpPriv = 0x02,
  kDpLast = 0x01
};
inline constexpr uint8_t kLargestAtX = 16;  // the header's MX

// A line of the image as bytes, with every byte beyond the line and every
// bit beyond the width read as white.
class LineBytes {
 public:
  LineBytes(const uint8_t* line, uint32_t width)
      : line_(line), bytes_((width + 7) / 8), lastMask_(static_cast<uint8_t>(0xFF00u >> (((width + 7) & 7) + 1))) {}
  const uint8_t* data() const { return line_; }
  uint32_t at(uint32_t i) const {
    if (i + 1 < bytes_) return line_[i];
    return i + 1 == bytes_ ? line_[i] & lastMask_ : 0;
  }

 private:
  const uint8_t* line_;
  uint32_t bytes_;
  uint8_t lastMask_;
};

// A white line to stand above the first line, or after a stripe reset.
inline const uint8_t* whiteLine() {
  static constexpr uint8_t kWhite[8192 + 8] = {};
  return kWhite;
}

// The lines above line i of the block: from the block itself, or from the
// two lines the coder kept in lpWork1 (the line two above) and lpWork2 (the
// line above; lpWork1 with the two-line template) at the last return, or
// white where the image or the stripe reset begins (`valid` lines above
// count).
struct LinesAbove {
  const uint8_t* up1;
  const uint8_t* up2;
};

inline LinesAbove linesAbove(const PACK32CSTR* rec, uint32_t i, bool threeLine, uint32_t valid) {
  const uint8_t* kept1 = threeLine ? rec->lpWork2 : rec->lpWork1;
  const uint8_t* kept2 = rec->lpWork1;
  LinesAbove l{i >= 1 ? blockLine(rec, i - 1) : kept1, i >= 2 ? blockLine(rec, i - 2) : (i == 1 ? kept1 : kept2)};
  if (valid < 1) l.up1 = whiteLine();
  if (valid < 2) l.up2 = whiteLine();
  return l;
}

// Keeps the last line(s) of the block for the next call.
inline void keepLinesAbove(PACK32CSTR* rec, uint32_t lines, bool threeLine) {
  const size_t bytes = lineBytes(rec->ImageWidth);
  if (!threeLine) {
    std::memcpy(rec->lpWork1, blockLine(rec, lines - 1), bytes);
  } else if (lines >= 2) {
    std::memcpy(rec->lpWork1, blockLine(rec, lines - 2), bytes);
    std::memcpy(rec->lpWork2, blockLine(rec, lines - 1), bytes);
  } else {
    std::memcpy(rec->lpWork1, rec->lpWork2, bytes);
    std::memcpy(rec->lpWork2, blockLine(rec, 0), bytes);
  }
}

// The context of pixel x = 8 × bx + j.  `up1` and `up2` hold the bytes
// bx - 1, bx and bx + 1 of the line above and the line two above (byte bx
// in bits 8 to 15), `cur` the pixels of the line before x (x - 1 in bit 0).
// Bits 0 and 1 are (x - 1, y) and (x - 2, y); bits 2 to 6 the line above
// from x + 2 down to x - 2, bit 2 being the adaptive pixel (x - tx, y) while
// one is in force; the three-line template has (x + 1, x, x - 1) of the line
// two above in bits 7 to 9, the two-line template (x - 3, y), (x - 4, y) in
// bits 7 and 8 and (x - 3, y - 1) in bit 9.
template <bool kThreeLine, bool kAt>
inline uint32_t context(uint32_t cur, uint32_t up1, uint32_t up2, unsigned j, unsigned tx) {
  uint32_t cx = cur & 3u;
  if constexpr (kAt) {
    cx |= ((up1 >> (14 - j)) & 0xFu) << 3;
    cx |= ((cur >> (tx - 1)) & 1u) << 2;
  } else {
    cx |= ((up1 >> (13 - j)) & 0x1Fu) << 2;
  }
  if constexpr (kThreeLine) {
    cx |= ((up2 >> (14 - j)) & 7u) << 7;
  } else {
    cx |= ((cur >> 2) & 3u) << 7;
    cx |= ((up1 >> (18 - j)) & 1u) << 9;
  }
  return cx;
}

// True when no pixel of byte bx can see anything black in the template:
// its eight contexts are 0 if its own pixels are white.
template <bool kThreeLine, bool kAt>
inline bool quietByte(uint32_t cur, uint32_t up1, uint32_t up2, unsigned tx) {
  const uint32_t curMask = (kThreeLine ? 3u : 0xFu) | (kAt ? (1u << tx) - 1 : 0u);
  if (cur & curMask) return false;
  if constexpr (kThreeLine) return ((up1 >> 6) & 0xFFFu) == 0 && ((up2 >> 7) & 0x3FFu) == 0;
  return ((up1 >> 6) & 0x1FFFu) == 0;
}

// The three-line template without an adaptive pixel, stepped along a line:
// the context of x + 1 is the context of x with each of its three fields
// moved up by one bit (what leaves a field falls out) and the pixels that
// enter it set: (x, y) in bit 0, (x + 3, y - 1) in bit 2 and (x + 2, y - 2)
// in bit 7.  The pixels entering after each pixel of a byte come from a
// few table reads a byte, with no shift by the pixel's place.
// The fields are masked before the shift and the entering bits added (they
// fall on bits the shift left free), so that a step is two operations long
// (an AND and an LEA); the empty asm keeps the compiler from turning it
// back into a shift, a mask and an OR, three long.
inline uint32_t stepMasked(uint32_t v, uint32_t keep, uint32_t entering) {
  v &= keep;
  asm("" : "+r"(v));
  return (v << 1) + entering;
}
inline uint32_t stepContext(uint32_t cx, uint32_t entering) { return stepMasked(cx, 0x1BDu, entering); }
// The same step for the bits from the lines above alone (bits 2 to 9).
inline uint32_t stepAbove(uint32_t up, uint32_t entering) { return stepMasked(up, 0x1BCu, entering); }

// Bit 7 - j of a byte (pixel j) in bit 8 × j: one byte lane a pixel.
inline constexpr std::array<uint64_t, 256> kPixelLanes = [] {
  std::array<uint64_t, 256> t{};
  for (unsigned b = 0; b < 256; ++b)
    for (unsigned j = 0; j < 8; ++j) t[b] |= static_cast<uint64_t>((b >> (7 - j)) & 1u) << (8 * j);
  return t;
}();

// Lane j: the pixels of the lines above that enter the context after pixel
// j of byte bx, from the windows `up1` and `up2` of context().
inline uint64_t enteringFromAbove(uint32_t up1, uint32_t up2) {
  return kPixelLanes[(up1 >> 5) & 0xFFu] << 2 | kPixelLanes[(up2 >> 6) & 0xFFu] << 7;
}
inline uint32_t lane(uint64_t lanes, unsigned j) { return static_cast<uint32_t>(lanes >> (8 * j)) & 0xFFu; }

}  // namespace pack32c::jbig
