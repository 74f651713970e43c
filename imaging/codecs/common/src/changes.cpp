#include <faxcodec/changes.h>

#include <cstring>

namespace faxcodec {
namespace {

inline uint64_t loadWord(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return __builtin_bswap64(v);
}

inline void storeWord(uint8_t* p, uint64_t v) {
  v = __builtin_bswap64(v);
  std::memcpy(p, &v, 8);
}

// The last, partial word of a line: `bytes` (1 to 7) bytes, most significant first.
inline uint64_t loadTail(const uint8_t* p, size_t bytes) {
  uint64_t v = 0;
  for (size_t i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(p[i]) << (56 - 8 * i);
  return v;
}

inline void storeTail(uint8_t* p, size_t bytes, uint64_t v) {
  for (size_t i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (56 - 8 * i));
}

// Writes the words of one line in order; every byte of the line is written
// exactly once, the partial last word byte by byte.
class LineWords {
 public:
  LineWords(uint8_t* line, uint32_t width)
      : line_(line), fullWords_((width + 7) / 8 / 8), tailBytes_((width + 7) / 8 % 8) {}

  // Stores the pending word and moves on to `word`, storing white between.
  void moveTo(size_t word) {
    while (index_ < word) {
      store(pending_);
      pending_ = 0;
      ++index_;
    }
  }
  void set(uint64_t bits) { pending_ |= bits; }
  // Stores the pending word and whites the rest of the line.
  void finish() { moveTo(fullWords_ + (tailBytes_ ? 1 : 0)); }

 private:
  void store(uint64_t v) {
    if (index_ < fullWords_) {
      storeWord(line_ + 8 * index_, v);
    } else if (index_ == fullWords_ && tailBytes_) {
      storeTail(line_ + 8 * index_, tailBytes_, v);
    }
  }

  uint8_t* line_;
  size_t fullWords_;
  size_t tailBytes_;
  size_t index_ = 0;
  uint64_t pending_ = 0;
};

}  // namespace

size_t lineToChanges(const uint8_t* line, uint16_t* list, uint32_t width) {
  uint16_t* out = list;
  *out++ = 1;
  const size_t bytes = (width + 7) / 8;
  const size_t fullWords = bytes / 8;
  uint64_t before = 0;  // the pixel left of the current word, in bit 63
  for (size_t w = 0; w * 8 < bytes; ++w) {
    uint64_t word = w < fullWords ? loadWord(line + 8 * w) : loadTail(line + 8 * w, bytes - 8 * w);
    if ((w + 1) * 64 > width) word &= ~0ull << ((w + 1) * 64 - width);  // drop bits beyond W
    uint64_t diff = word ^ ((word >> 1) | before);
    before = word << 63;
    const uint32_t base = static_cast<uint32_t>(w * 64 + 1);
    while (diff) {
      unsigned at = static_cast<unsigned>(__builtin_clzll(diff));
      diff ^= 0x8000000000000000ull >> at;
      uint32_t pos = base + at;
      if (pos > width) break;  // the masked tail can only add a change at W + 1
      *out++ = static_cast<uint16_t>(pos);
    }
  }
  const uint16_t end = static_cast<uint16_t>(width + 1);
  out[0] = out[1] = end;
  out[2] = out[3] = static_cast<uint16_t>(end + 1);
  return static_cast<size_t>(out - list) + 4;
}

void whiteChanges(uint16_t* list, uint32_t width) {
  list[0] = 1;
  list[1] = list[2] = static_cast<uint16_t>(width + 1);
  list[3] = list[4] = static_cast<uint16_t>(width + 2);
}

bool changesToLine(uint8_t* line, const uint16_t* list, uint32_t width) {
  LineWords words(line, width);
  const uint32_t end = width + 1;
  bool ok = true;
  for (const uint16_t* p = list + 1; p[0] < end; p += 2) {
    uint32_t from = p[0] - 1u;  // 0-based, inclusive
    uint32_t to = p[1] - 1u;    // 0-based, exclusive
    if (p[1] > end || p[1] < p[0]) {
      ok = false;
      break;
    }
    if (from == to) continue;
    size_t first = from >> 6, last = (to - 1) >> 6;
    words.moveTo(first);
    if (first == last) {
      words.set((~0ull >> (from & 63)) & (~0ull << (63 - ((to - 1) & 63))));
      continue;
    }
    words.set(~0ull >> (from & 63));
    for (size_t w = first + 1; w < last; ++w) {
      words.moveTo(w);
      words.set(~0ull);
    }
    words.moveTo(last);
    words.set(~0ull << (63 - ((to - 1) & 63)));
  }
  words.finish();
  return ok;
}

}  // namespace faxcodec
