// The weighted kernels of GRAY256 and RGB16M, and the conversion of a BW
// area into grey levels at another size.
#include "resolution/kernels.h"
#include "resolution/runs.h"
#include "resolution/weighted.h"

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
