#include <faxcodec/bit_reverse.h>
#include <faxcodec/changes.h>

#include <array>
#include <cstring>

namespace faxcodec {
namespace {

inline void storeWord(uint8_t* p, uint64_t v) {
  v = __builtin_bswap64(v);
  std::memcpy(p, &v, 8);
}

inline void storeTail(uint8_t* p, size_t bytes, uint64_t v) {
  for (size_t i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (56 - 8 * i));
}

// The line as 64-bit words, the leftmost pixel in the top bit of word 0;
// the last word may be partial (1 to 7 bytes).
class LineWords {
 public:
  LineWords(uint8_t* line, uint32_t width)
      : line_(line), fullWords_((width + 7) / 8 / 8), tailBytes_((width + 7) / 8 % 8) {}

  void store(size_t index, uint64_t v) const {
    if (index < fullWords_) {
      storeWord(line_ + 8 * index, v);
    } else if (index == fullWords_ && tailBytes_) {
      storeTail(line_ + 8 * index, tailBytes_, v);
    }
  }
  // Words first + 1 .. last - 1, all whole words of the line, made black.
  void fillBetween(size_t first, size_t last) const {
    if (last > first + 1) std::memset(line_ + 8 * (first + 1), 0xFF, 8 * (last - first - 1));
  }

 private:
  uint8_t* line_;
  size_t fullWords_;
  size_t tailBytes_;
};

// The pixels of a word from change p (1-based) on, by p mod 64: a table
// read in place of a shift whose count would first lose the 1.
constexpr std::array<uint64_t, 64> kFromChange = [] {
  std::array<uint64_t, 64> t{};
  for (unsigned p = 0; p < 64; ++p) t[p] = ~0ull >> ((p + 63) & 63);
  return t;
}();

// Draws black runs from left to right into a line it clears: a run within
// the word held in `word_` is one mask ORed in; the word is stored when a
// run leaves it.
class RunPainter {
 public:
  RunPainter(uint8_t* line, uint32_t width) : words_(line, width) { std::memset(line, 0, (width + 7) / 8); }

  // Pixels [from, to) (0-based, to at most W), right of every run before.
  void paint(uint32_t from, uint32_t to) {
    if ((to >> 6) == at_) {  // from lies in that word too
      word_ |= (~0ull >> (from & 63)) & ~(~0ull >> (to & 63));
      return;
    }
    if (from >> 6 != at_) {
      words_.store(at_, word_);
      at_ = from >> 6;
      word_ = 0;
    }
    word_ |= ~0ull >> (from & 63);
    if (to >> 6 != at_) {
      words_.store(at_, word_);
      words_.fillBetween(at_, to >> 6);
      at_ = to >> 6;
      word_ = ~0ull;
    }
    word_ &= ~(~0ull >> (to & 63));  // white from `to` on
  }
  // True when pixel x (0-based) lies in the word being drawn.
  bool holds(uint32_t x) const { return (x >> 6) == at_; }
  // Two runs between changes a, b and c, d (1-based) in the word being
  // drawn, right of every run before: each change turns the colour of the
  // pixels from it on.
  void paintTwo(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    word_ ^= (kFromChange[a & 63] ^ kFromChange[b & 63]) ^ (kFromChange[c & 63] ^ kFromChange[d & 63]);
  }
  // Stores the last word, white beyond pixel W - 1.
  void finish(uint32_t width) {
    if (holds(width)) word_ &= ~(~0ull >> (width & 63));
    words_.store(at_, word_);
  }
  void finish() { words_.store(at_, word_); }

 private:
  LineWords words_;
  size_t at_ = 0;
  uint64_t word_ = 0;
};

// Draws the black runs of a list in any order into the cleared line, each
// ORed in on its own: for lists no decoder makes, whose runs go backwards
// or overlap.  Fails at a run that ends beyond W + 1 or left of its start,
// with the runs before it drawn.
bool drawRuns(uint8_t* line, const uint16_t* list, uint32_t width) {
  std::memset(line, 0, (width + 7) / 8);
  const uint32_t end = width + 1;
  for (const uint16_t* p = list + 1; p[0] < end; p += 2) {
    if (p[1] > end || p[1] < p[0]) return false;
    for (uint32_t x = p[0] - 1u; x < p[1] - 1u; ++x) line[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7));
  }
  return true;
}

// Pixels 64 × w on of a line, pixel 64 × w + i in bit i, from the word's
// eight bytes as loaded: the bytes in memory order, each with its bits
// turned round.
inline uint64_t pixelsLowFirst(uint64_t raw) {
  if constexpr (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__) raw = __builtin_bswap64(raw);
  return reverseBitsInBytes(raw);
}
// The same of the last, partial word: `bytes` (1 to 7) bytes, 0 beyond.
inline uint64_t pixelsLowFirstOfTail(const uint8_t* p, size_t bytes) {
  uint64_t v = 0;
  for (size_t i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
  return reverseBitsInBytes(v);
}

}  // namespace

size_t lineToChanges(const uint8_t* line, uint16_t* list, uint32_t width) {
  uint16_t* out = list;
  *out++ = 1;
  const size_t bytes = (width + 7) / 8;
  const size_t fullWords = bytes / 8;
  uint64_t before = 0;  // the pixel left of the current word, in bit 0
  for (size_t w = 0; w * 8 < bytes; ++w) {
    uint64_t word;
    if (w < fullWords) {
      std::memcpy(&word, line + 8 * w, 8);
      if (word == (before ? ~0ull : 0)) continue;  // no change in the word, whatever the bit order
      word = pixelsLowFirst(word);
    } else {
      word = pixelsLowFirstOfTail(line + 8 * w, bytes - 8 * w);
    }
    const uint64_t left = width - 64 * w;                   // pixels of the line from bit 0 on
    if (left < 64) word &= (1ull << left) - 1;              // drop bits beyond W
    if (word == (before ? ~0ull : 0)) continue;
    uint64_t diff = word ^ ((word << 1) | before);
    before = word >> 63;
    // Four changes a step and one branch: each is stored where the next
    // one goes, and the place moves on only while changes are left, so
    // that the steps past the last change store there what the end or
    // the next word then overwrites.  The top bit in the scan keeps it
    // defined when no change is left.
    const uint32_t base = static_cast<uint32_t>(w * 64 + 1);
    do {
#pragma GCC unroll 4
      for (int k = 0; k < 4; ++k) {
        *out = static_cast<uint16_t>(base + static_cast<uint32_t>(__builtin_ctzll(diff | (1ull << 63))));
        out += diff != 0;
        diff &= diff - 1;
      }
    } while (diff);
  }
  // The masked tail can only add a change at W + 1, when pixel W is black.
  if (out - list > 1 && out[-1] > width) --out;
  const uint16_t end = static_cast<uint16_t>(width + 1);
  out[0] = out[1] = end;
  out[2] = out[3] = static_cast<uint16_t>(end + 1);
  return static_cast<size_t>(out - list) + 4;
}

void decodedChangesToLine(uint8_t* line, const uint16_t* list, uint32_t width) {
  RunPainter painter(line, width);
  const uint32_t end = width + 1;
  const uint16_t* p = list + 1;
  while (p[0] < end) {
    // Mostly two runs lie in the word being drawn.  Where the line ends
    // after the first, the second is made of the list's closing entries:
    // W + 1 twice or W + 2 twice, which turn nothing, or W + 1 and W + 2
    // after a run that reaches the line end, which turns pixel W, beyond
    // the line, that finish() clears.
    if (painter.holds(p[3] - 1u)) {
      painter.paintTwo(p[0], p[1], p[2], p[3]);
      p += 4;
    } else {
      painter.paint(p[0] - 1u, p[1] - 1u);
      p += 2;
    }
  }
  painter.finish(width);
}

void whiteChanges(uint16_t* list, uint32_t width) {
  list[0] = 1;
  list[1] = list[2] = static_cast<uint16_t>(width + 1);
  list[3] = list[4] = static_cast<uint16_t>(width + 2);
}

bool changesToLine(uint8_t* line, const uint16_t* list, uint32_t width) {
  // The black runs one by one, in one pass with the list's checks.  A list
  // that goes backwards, or goes on after a run that ends at the line end,
  // is drawn by drawRuns instead.
  RunPainter painter(line, width);
  const uint32_t end = width + 1;
  uint32_t before = 1;  // where the run before ended
  bool ok = true;
  for (const uint16_t* p = list + 1; p[0] < end; p += 2) {
    const uint32_t start = p[0], stop = p[1];
    // One test for the usual run, before <= start <= stop < W + 1.
    if (start - before > stop - before || stop - before >= end - before) {
      if (start < before || stop < start) return drawRuns(line, list, width);
      if (stop > end) {  // a black run beyond the line: white instead
        ok = false;
        break;
      }
      if (p[2] < end) return drawRuns(line, list, width);  // runs after the line end
    }
    before = stop;
    painter.paint(start - 1u, stop - 1u);
  }
  painter.finish();
  return ok;
}

}  // namespace faxcodec
