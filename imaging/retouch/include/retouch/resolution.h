#pragma once
// Resolution conversion of image areas: the exported entries of Retouch.
#include <retouch/ic_types.h>

#include <cstdint>

// Scales the source area into the destination area (both of one ImgType) at
// the destination's width and height.  mode (its low 16 bits, signed) picks
// the method: BW 0 nearest neighbour, 1 averaging with error diffusion, any
// other value stroke-keeping; GRAY256, RGB8 and RGB16M 0 nearest neighbour,
// any other value weighted; GRAY16, RGB16 and RGB256 nearest neighbour in
// every mode.  Returns 0 when done, 255 (nothing written) when the types
// differ, are no ImgType, or either area has no width or height.
// progress, when not null, receives (step, 50) on the calling thread, only
// when the step grows.  Every destination line is addressed from the area's
// own origin and stride; pixels outside the area are left as they were.
// The averaging modes of BW and RGB8 draw random numbers seeded per call
// from the clock, or from NORVALENT_RETOUCH_SEED (a decimal number) when
// that variable is set, so that results can be reproduced.
NV_ENTRY uint8_t icResolutionConvert(int32_t mode, const IC_MEMINFO* src, const IC_MEMINFO* dst,
                                     IcProgressProc progress);

// Scales a BW area into a GRAY256 area: each pixel counts as the grey level
// of palette entry 0 (black bits) or 1 (white bits); a shrinking axis takes
// block means, a growing one interpolates linearly.  Returns 255, nothing
// written, unless src is BW and dst GRAY256 and both have pixels.
NV_ENTRY uint8_t icResolutionAndImageTypeConvertToGrayscaleFromBW(const IC_PALINFO* palette, const IC_MEMINFO* src,
                                                                  const IC_MEMINFO* dst, IcProgressProc progress);
