// The exported entries of the resolution conversion.
#include <retouch/resolution.h>

#include "resolution/kernels.h"

namespace {

using Kernel = uint8_t (*)(const IC_MEMINFO*, const IC_MEMINFO*, IcProgressProc);

// Kernels by type for mode 0, mode 1 and every other mode.
constexpr Kernel kKernels[7][3] = {
    {icResolutionConvertBWMode0, icResolutionConvertBWMode1, icResolutionConvertBWMode2},
    {icResolutionConvert16Gray, icResolutionConvert16Gray, icResolutionConvert16Gray},
    {icResolutionConvert256GrayMode0, icResolutionConvert256GrayMode1, icResolutionConvert256GrayMode1},
    {icResolutionConvert8RGBMode0, icResolutionConvert8RGBMode1, icResolutionConvert8RGBMode1},
    {icResolutionConvert16RGB, icResolutionConvert16RGB, icResolutionConvert16RGB},
    {icResolutionConvert256RGB, icResolutionConvert256RGB, icResolutionConvert256RGB},
    {icResolutionConvert16MRGBMode0, icResolutionConvert16MRGBMode1, icResolutionConvert16MRGBMode1},
};

}  // namespace

// Checks what the table lookup depends on, then hands over to one kernel; areas without width or
// height pass here and are refused by the kernel.
uint8_t icResolutionConvert(int32_t mode, const IC_MEMINFO* src, const IC_MEMINFO* dst, IcProgressProc progress) {
  if (!src || !dst || !src->lpBits || !dst->lpBits) return IC_REFUSED;
  // As the types must be equal, testing the source's covers both and keeps the row index inside
  // kKernels.
  if (src->wImgType != dst->wImgType || src->wImgType > IC_RGB16M) return IC_REFUSED;
  // Only the low 16 bits of mode count: 65537 acts as mode 1, while -1 takes the last column, as 2
  // does.
  const int16_t m = static_cast<int16_t>(mode);
  return kKernels[src->wImgType][m == 0 ? 0 : m == 1 ? 1 : 2](src, dst, progress);
}

// The two types are not compared as in icResolutionConvert, since a BW source goes into a GRAY256
// destination.
uint8_t icResolutionAndImageTypeConvertToGrayscaleFromBW(const IC_PALINFO* palette, const IC_MEMINFO* src,
                                                         const IC_MEMINFO* dst, IcProgressProc progress) {
  if (!palette || !src || !dst || !src->lpBits || !dst->lpBits) return IC_REFUSED;
  return retouch::resolution::scaleBWToGrey(palette, src, dst, progress);
}
