// The weighted kernels of GRAY256 and RGB16M, and the conversion of a BW
// area into grey levels at another size.
#include "resolution/kernels.h"
#include "resolution/runs.h"
#include "resolution/weighted.h"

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
  int at(const uint8_t* line, uint64_t c, int) const { return level[getBit(line, sx + c)]; }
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
  const BitGreySource in{src->dwX, {greyLevel(palette->aEntry[0]), greyLevel(palette->aEntry[1])}};
  Weighted<BitGreySource>(*src, *dst, progress, in).run();
  return IC_OK;
}
