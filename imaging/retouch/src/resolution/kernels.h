#pragma once
// The resolution kernels of Retouch, one per image type and mode.  Each
// scales the whole source area into the whole destination area (each axis by
// its own ratio), writes only the destination area's pixels and returns 0, or
// 255 with nothing written when either area is not of its type or either has
// no width or height.  They are not exported: icResolutionConvert picks one
// by type and mode, and the thumbnail and skew functions call them directly.
#include <retouch/ic_types.h>

#include <cstdint>

// Nearest neighbour: every destination pixel is one source pixel.
uint8_t icResolutionConvertBWMode0(const IC_MEMINFO* src, const IC_MEMINFO* dst, IcProgressProc progress);
uint8_t icResolutionConvert8RGBMode0(const IC_MEMINFO* src, const IC_MEMINFO* dst, IcProgressProc progress);
uint8_t icResolutionConvert16Gray(const IC_MEMINFO* src, const IC_MEMINFO* dst, IcProgressProc progress);
uint8_t icResolutionConvert16RGB(const IC_MEMINFO* src, const IC_MEMINFO* dst, IcProgressProc progress);
uint8_t icResolutionConvert256RGB(const IC_MEMINFO* src, const IC_MEMINFO* dst, IcProgressProc progress);
uint8_t icResolutionConvert256GrayMode0(const IC_MEMINFO* src, const IC_MEMINFO* dst, IcProgressProc progress);
uint8_t icResolutionConvert16MRGBMode0(const IC_MEMINFO* src, const IC_MEMINFO* dst, IcProgressProc progress);

// Weighted: linear interpolation where an axis grows, block means where it
// shrinks.
uint8_t icResolutionConvert256GrayMode1(const IC_MEMINFO* src, const IC_MEMINFO* dst, IcProgressProc progress);
uint8_t icResolutionConvert16MRGBMode1(const IC_MEMINFO* src, const IC_MEMINFO* dst, IcProgressProc progress);

// Black-and-white and eight colours where an axis shrinks: block means turned
// back into pixels by error diffusion along the line, the extra line or column
// of a fractional ratio placed by a random draw (see draws.h).
uint8_t icResolutionConvertBWMode1(const IC_MEMINFO* src, const IC_MEMINFO* dst, IcProgressProc progress);
uint8_t icResolutionConvert8RGBMode1(const IC_MEMINFO* src, const IC_MEMINFO* dst, IcProgressProc progress);

// Black-and-white keeping thin black strokes when shrinking and smoothing
// edges by thresholded interpolation when growing.
uint8_t icResolutionConvertBWMode2(const IC_MEMINFO* src, const IC_MEMINFO* dst, IcProgressProc progress);

namespace retouch::resolution {
// Scales a BW area into a GRAY256 area (the work of the exported
// icResolutionAndImageTypeConvertToGrayscaleFromBW).
uint8_t scaleBWToGrey(const IC_PALINFO* palette, const IC_MEMINFO* src, const IC_MEMINFO* dst, IcProgressProc progress);
// icResolutionConvert256GrayMode1 of the GRAY256 area a BW area widens to
// (pixels 0 and 1 becoming levels level0 and level1), with no such area.
uint8_t weighBWAsGrey(int level0, int level1, const IC_MEMINFO* src, const IC_MEMINFO* dst, IcProgressProc progress);
}  // namespace retouch::resolution
