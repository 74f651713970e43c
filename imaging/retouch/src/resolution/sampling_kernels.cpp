// The nearest-neighbour kernels of the seven image types.
#include "resolution/kernels.h"
#include "resolution/sampling.h"

using retouch::resolution::acceptable;
using retouch::resolution::BitPixels;
using retouch::resolution::BytePixels;
using retouch::resolution::NibblePixels;
using retouch::resolution::sample;
using retouch::resolution::TriplePixels;

namespace {

// Checks both areas, then hands them to the sampler for one pixel packing; each entry point below
// only picks the packing and the type code. A width going from 3 to 7 gives runs of 2, 2 and 3
// pixels, and 7 to 3 keeps pixels 0, 2 and 4.
template <class Pixels>
uint8_t run(const IC_MEMINFO* src, const IC_MEMINFO* dst, IcProgressProc progress, uint16_t type) {
  // Must come before sample, which divides by the smaller size of each axis and never looks at the
  // image type itself.
  if (!acceptable(*src, *dst, type)) return IC_REFUSED;
  sample<Pixels>(*src, *dst, progress);
  return IC_OK;
}

}  // namespace

uint8_t icResolutionConvertBWMode0(const IC_MEMINFO* src, const IC_MEMINFO* dst, IcProgressProc progress) {
  return run<BitPixels>(src, dst, progress, IC_BW);
}
uint8_t icResolutionConvert8RGBMode0(const IC_MEMINFO* src, const IC_MEMINFO* dst, IcProgressProc progress) {
  return run<NibblePixels>(src, dst, progress, IC_RGB8);
}
uint8_t icResolutionConvert16Gray(const IC_MEMINFO* src, const IC_MEMINFO* dst, IcProgressProc progress) {
  return run<NibblePixels>(src, dst, progress, IC_GRAY16);
}
uint8_t icResolutionConvert16RGB(const IC_MEMINFO* src, const IC_MEMINFO* dst, IcProgressProc progress) {
  return run<NibblePixels>(src, dst, progress, IC_RGB16);
}
uint8_t icResolutionConvert256RGB(const IC_MEMINFO* src, const IC_MEMINFO* dst, IcProgressProc progress) {
  return run<BytePixels>(src, dst, progress, IC_RGB256);
}
uint8_t icResolutionConvert256GrayMode0(const IC_MEMINFO* src, const IC_MEMINFO* dst, IcProgressProc progress) {
  return run<BytePixels>(src, dst, progress, IC_GRAY256);
}
// Bytes 0 and 2 are swapped only when exactly one area has a nonzero wBGROrder.
uint8_t icResolutionConvert16MRGBMode0(const IC_MEMINFO* src, const IC_MEMINFO* dst, IcProgressProc progress) {
  return run<TriplePixels>(src, dst, progress, IC_RGB16M);
}
