// The weighted kernels of GRAY256 and RGB16M, and the conversion of a BW
// area into grey levels at another size.
#include "resolution/kernels.h"
#include "resolution/runs.h"
#include "resolution/weighted.h"

#include <array>
#include <cstring>

using retouch::getBit;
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

// The pixels of bit 1 in each byte value.
constexpr auto kOnesOfByte = [] {
  std::array<uint8_t, 256> t{};
  for (unsigned b = 0; b < 256; ++b) t[b] = static_cast<uint8_t>((b & 1) + t[b >> 1]);
  return t;
}();

// BW pixels read as the grey levels a palette widens them to, with the
// terms of GreySource: the means of GreySource over the widened area,
// without the area.  ones() counts the pixels of bit 1 in columns
// [x, x + k) of a line, so that a block of levels 0 and L is counted, not
// summed.
struct BitLevelSource {
  static constexpr int kChannels = 1;
  uint64_t sx;
  int level[2];
  int at(const uint8_t* line, uint64_t c, int) const { return level[getBit(line, sx + c)]; }
  double term(int v, uint64_t n) const { return v / static_cast<double>(static_cast<float>(n)); }
  uint64_t ones(const uint8_t* line, uint64_t x, uint64_t k) const {
    uint64_t p = sx + x;
    const uint64_t end = p + k;
    uint64_t n = 0;
    while (p < end) {
      const unsigned from = static_cast<unsigned>(p & 7);
      const unsigned to = end - (p - from) < 8 ? static_cast<unsigned>(end - (p - from)) : 8u;
      const unsigned mask = (0xFFu >> from) & ~(0xFFu >> to);
      n += kOnesOfByte[line[p >> 3] & mask];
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
  const BitLevelSource in{src->dwX, {level0, level1}};
  Weighted<BitLevelSource>(*src, *dst, progress, in).run();
  return IC_OK;
}
