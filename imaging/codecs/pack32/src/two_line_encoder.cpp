// The two-line encoder.
#include "line_words.h"
#include "two_line_code.h"

#include <bit>

namespace pack32 {
namespace {

// The bits of a transition code from state `from` to state `to` (MSB first).
struct Code {
  uint16_t bits;
  uint8_t len;
};
constexpr Code transitionCode(unsigned from, unsigned to) {
  if (kNextState[from][0] == to) return {1, 1};
  if (kNextState[from][1] == to) return {1, 2};
  return {0, 2};
}

// The run code of `n` columns in `state` when it has at most 14 bits (runs
// of 1 to 256 in states 0 and 3, of 1 to 14 in states 1 and 2), else {0, 0}.
Code shortRunCode(unsigned state, uint32_t n) {
  if (state == 1 || state == 2) return n <= 14 ? Code{1, static_cast<uint8_t>(n)} : Code{0, 0};
  const uint32_t v = n - 1;
  if (v > 255) return {0, 0};
  uint32_t code = (v & 1) << 1 | (v >> 1 & 1);
  if (v < 4) return {static_cast<uint16_t>(code << 1 | 1), 3};
  const unsigned k = static_cast<unsigned>(std::bit_width(v)) - 1;
  unsigned len = 3;
  code <<= 1;
  for (unsigned j = 2; j < k; ++j, len += 2) code = code << 2 | (v >> j & 1);
  return {static_cast<uint16_t>(code << 1 | 1), static_cast<uint8_t>(len + 1)};
}

void putLongRun(BitWriter& w, unsigned state, uint32_t n) {
  if (state == 1 || state == 2) {
    // n - 1 zeros, then 1; in pieces of up to 16 bits.
    uint32_t zeros = n - 1;
    for (; zeros >= 16; zeros -= 16) w.putStuffed(0, 16);
    w.putStuffed(1, zeros + 1);
    return;
  }
  const uint32_t v = n - 1;
  const unsigned k = static_cast<unsigned>(std::bit_width(v)) - 1;
  uint32_t code = ((v & 1) << 1 | (v >> 1 & 1)) << 1;
  for (unsigned j = 2; j < k; ++j) code = code << 2 | (v >> j & 1);
  code = code << 1 | 1;
  const unsigned len = 2 * k;  // at most 30 bits: the high part first
  w.putStuffed(code >> 16, len - 16);
  w.putStuffed(code & 0xFFFF, 16);
}

// A run, followed by the transition code `t` (length 0 for none).
void putRun(BitWriter& w, unsigned state, uint32_t n, Code t) {
  const Code r = shortRunCode(state, n);
  if (r.len != 0) {
    w.putStuffed(uint32_t{r.bits} << t.len | t.bits, r.len + t.len);
    return;
  }
  putLongRun(w, state, n);
  if (t.len) w.putStuffed(t.bits, t.len);
}

class TwoLineEncoder final : public LineEncoder {
 public:
  unsigned linesPerStep() const override { return 2; }
  bool badBlock(const PACK32STR& rec) const override { return rec.HeightIBuff % 2 != 0; }
  bool start(PACK32STR&, CoderState&) const override { return true; }

  void codeStep(PACK32STR& rec, CoderState&, BitWriter& w, const uint8_t* upper) const override {
    const uint8_t* lower = upper + lineBytes(rec);
    const uint32_t width = rec.ImageWidth;
    w.put(kFlag, 8);

    unsigned state = 0;  // column 0 is coded white in both lines
    uint32_t runStart = 0;
    uint64_t prevUpper = 0, prevLower = 0;  // the pixel left of the word
    for (uint32_t base = 0; base < width; base += 64) {
      uint64_t u = pixelWord(upper, width, base);
      uint64_t l = pixelWord(lower, width, base);
      if (base == 0) {
        u &= ~(uint64_t{1} << 63);
        l &= ~(uint64_t{1} << 63);
      }
      // A bit set where a column's state differs from the column before.
      uint64_t changes = (u ^ (u >> 1 | prevUpper << 63)) | (l ^ (l >> 1 | prevLower << 63));
      if (width - base < 64) changes &= ~(~uint64_t{0} >> (width - base));  // not the cleared tail
      prevUpper = u & 1;
      prevLower = l & 1;
      while (changes != 0) {
        unsigned bit = static_cast<unsigned>(std::countl_zero(changes));
        changes &= ~(uint64_t{1} << (63 - bit));
        uint32_t column = base + bit;
        unsigned next = static_cast<unsigned>((u >> (63 - bit) & 1) << 1 | (l >> (63 - bit) & 1));
        putRun(w, state, column - runStart, transitionCode(state, next));
        state = next;
        runStart = column;
      }
    }
    putRun(w, state, width - runStart, Code{0, 0});
    w.alignToByte();
  }

  void endCodes(PACK32STR& rec, BitWriter& w) const override {
    for (unsigned i = 0; i < rec.EolCount; ++i) w.put(kFlag, 8);
  }
};

}  // namespace

const LineEncoder& twoLineEncoder() {
  static const TwoLineEncoder coder;
  return coder;
}

}  // namespace pack32
