// The weighted kernels of GRAY256 and RGB16M, and the conversion of a BW
// area into grey levels at another size.
#include "resolution/kernels.h"
#include "resolution/runs.h"
#include "resolution/weighted.h"

#include <cstring>

using retouch::getBit;
using retouch::Lines;
using retouch::resolution::acceptable;
using retouch::resolution::ColourSource;
using retouch::resolution::GreySource;
using retouch::resolution::Weighted;

namespace {

// A BW pixel counts as the grey level of its palette entry.
struct BitGreySource {
  static constexpr int kChannels = 1;
  uint64_t sx;
  int level[2];
  // The levels of the eight pixels of each byte value.
  uint8_t eight[256][8];
  BitGreySource(uint64_t x, int level0, int level1) : sx(x), level{level0, level1} {
    for (int b = 0; b < 256; ++b)
      for (int k = 0; k < 8; ++k) eight[b][k] = static_cast<uint8_t>(level[(b >> (7 - k)) & 1]);
  }
  int at(const uint8_t* line, uint64_t c, int) const { return level[getBit(line, sx + c)]; }
  // A line at the same width: the levels of whole bytes eight at a time.
  void copyLine(const uint8_t* line, uint64_t width, uint8_t* o) const {
    uint64_t c = 0;
    for (; c < width && ((sx + c) & 7) != 0; ++c) o[c] = static_cast<uint8_t>(at(line, c, 0));
    for (; c + 8 <= width; c += 8) std::memcpy(o + c, eight[line[(sx + c) >> 3]], 8);
    for (; c < width; ++c) o[c] = static_cast<uint8_t>(at(line, c, 0));
  }
  // The term of a pixel is its level / n held in single precision.
  double term(int v, uint64_t n) const { return static_cast<float>(v / static_cast<double>(n)); }
};

// The pixels of bit 1 in a word.
inline uint64_t onesOfWord(uint64_t v) {
  v -= (v >> 1) & 0x5555555555555555ull;
  v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
  v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return (v * 0x0101010101010101ull) >> 56;
}

// BW pixels read as the grey levels a palette widens them to, with the
// terms of GreySource: the means of GreySource over the widened area,
// without the area.  onesInBlock() counts the pixels of bit 1 in a block,
// so that a block of levels 0 and L is counted, not summed.
struct BitLevelSource {
  static constexpr int kChannels = 1;
  uint64_t sx;
  int level[2];
  uint64_t edge;  // the bytes of a line up to the area's right edge
  int at(const uint8_t* line, uint64_t c, int) const { return level[getBit(line, sx + c)]; }
  double term(int v, uint64_t n) const { return v / static_cast<double>(static_cast<float>(n)); }

  // Lines [first, first + m), columns [x, x + k).  Blocks up to 8 wide
  // take each line's pixels from one 64-bit window, eight lines to a word
  // counted at once; wider blocks, and windows past the edge, a byte at a
  // time.
  uint64_t onesInBlock(const Lines& lines, uint64_t first, uint64_t m, uint64_t x, uint64_t k) const {
    const uint64_t p = sx + x;
    const uint64_t byte = p >> 3;
    uint64_t n = 0;
    if (k > 8 || byte + 8 > edge) {
      for (uint64_t r = 0; r < m; ++r) n += onesInLine(lines[static_cast<uint32_t>(first + r)], p, p + k);
      return n;
    }
    const unsigned shift = static_cast<unsigned>(p & 7);
    uint64_t packed = 0;
    unsigned lane = 0;
    for (uint64_t r = 0; r < m; ++r) {
      uint64_t w;
      std::memcpy(&w, lines[static_cast<uint32_t>(first + r)] + byte, 8);
      if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) w = __builtin_bswap64(w);
      packed |= ((w << shift) >> (64 - k)) << (8 * lane);
      if (++lane == 8) {
        n += onesOfWord(packed);
        packed = 0;
        lane = 0;
      }
    }
    return n + onesOfWord(packed);
  }

 private:
  // Pixels [p, end) of a line, a byte at a time.
  static uint64_t onesInLine(const uint8_t* line, uint64_t p, uint64_t end) {
    uint64_t n = 0;
    while (p < end) {
      const unsigned from = static_cast<unsigned>(p & 7);
      const unsigned to = end - (p - from) < 8 ? static_cast<unsigned>(end - (p - from)) : 8u;
      n += onesOfWord(line[p >> 3] & ((0xFFu >> from) & ~(0xFFu >> to)));
      p += to - from;
    }
    return n;
  }
};

// The grey level of a palette entry: each byte weighed 0.33, rounded.
int greyLevel(const IC_PALENTRY& e) {
  constexpr double w = 0.33f;
  return static_cast<int>(((e.blue * w + e.green * w) + e.red * w) + 0.5);
}

}  // namespace

uint8_t icResolutionConvert256GrayMode1(const IC_MEMINFO* src, const IC_MEMINFO* dst, IcProgressProc progress) {
  if (!acceptable(*src, *dst, IC_GRAY256)) return IC_REFUSED;
  const GreySource in{src->dwX};
  Weighted<GreySource>(*src, *dst, progress, in).run();
  return IC_OK;
}

uint8_t icResolutionConvert16MRGBMode1(const IC_MEMINFO* src, const IC_MEMINFO* dst, IcProgressProc progress) {
  if (!acceptable(*src, *dst, IC_RGB16M)) return IC_REFUSED;
  const ColourSource in(*src, *dst);
  Weighted<ColourSource>(*src, *dst, progress, in, Weighted<ColourSource>::Pass2Count::SpanStart).run();
  return IC_OK;
}

uint8_t retouch::resolution::scaleBWToGrey(const IC_PALINFO* palette, const IC_MEMINFO* src, const IC_MEMINFO* dst,
                                           IcProgressProc progress) {
  if (!acceptable(*src, *dst, IC_BW, IC_GRAY256)) return IC_REFUSED;
  const BitGreySource in(src->dwX, greyLevel(palette->aEntry[0]), greyLevel(palette->aEntry[1]));
  Weighted<BitGreySource>(*src, *dst, progress, in).run();
  return IC_OK;
}

uint8_t retouch::resolution::weighBWAsGrey(int level0, int level1, const IC_MEMINFO* src, const IC_MEMINFO* dst,
                                           IcProgressProc progress) {
  if (!acceptable(*src, *dst, IC_BW, IC_GRAY256)) return IC_REFUSED;
  const BitLevelSource in{src->dwX, {level0, level1}, (uint64_t(src->dwX) + src->dwWidth + 7) / 8};
  Weighted<BitLevelSource>(*src, *dst, progress, in).run();
  return IC_OK;
}
