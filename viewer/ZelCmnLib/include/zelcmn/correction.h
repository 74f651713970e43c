#pragma once
// The bridge to the image correction library: its binding, and the dither
// matrices and error-diffusion kernels that the halftone conversions pass.
#include <plat/export.h>
#include <retouch/ic_types.h>
#include <zelcmn/win32.h>

#include <cstdint>

struct ZelBmpHandle;

// Binds the library at the path: 1403 when it cannot be loaded, 1404 when
// one of its 36 entries is missing (nothing stays bound then).  Binding
// again lets the first binding go first.
NV_ENTRY int32_t ZelILibInitRetouch(const char* path);
NV_ENTRY void ZelILibExitRetouch(void);

// An ordered-dither matrix: thresholds of row r, column c at r * 16 + c.
struct ZelDitherMatrix {
  int16_t width;
  int16_t height;
  int16_t thresholds[16 * 16];
};
static_assert(sizeof(ZelDitherMatrix) == 516, "ZelDitherMatrix layout");

// Kind 1 a 4 x 4 matrix, kind 2 an 8 x 8 one, any other kind the standard
// 4 x 4 one.
NV_ENTRY void ZelILibGetDitherMtrix(int32_t kind, ZelDitherMatrix* matrix);

// --- Bitmap handles ----------------------------------------------------------------
//
// Every operation returns 0, a code of zelcmn/errors.h (1401 to 1433) or a
// bitmap-handle code passed on.  A new handle reaches its out-parameter
// (cleared first) only on success; a failed operation leaves none behind.
// Views an operation maps are unmapped before it returns; a view mapped on
// entry stays.  `progress` may be null.

// The descriptor of a mapped handle's whole image (rows bottom-up, 24-bit
// pixels blue, green, red), and its palette (entries only up to 256 colours).
NV_ENTRY int32_t ZelILibSetIC_MEMINFOFromBmpHandle(ZelBmpHandle* handle, IC_MEMINFO* out);
NV_ENTRY int32_t ZelILibSetIC_PALINFOFromBmpHandle(ZelBmpHandle* handle, IC_PALINFO* out);
// The standard bit count and colour table of an image type: 1405 for a type
// above 6 (the bit count untouched).
NV_ENTRY int32_t ZelILibGetBppAndColorByImgType(int32_t imgType, int32_t* bitCount, uint32_t* colorCount,
                                                RGBQUAD* table);
// Gives the handle the descriptor's area width, lines, type and bytes.
NV_ENTRY int32_t ZelILSetBmpHandleFromIC_MEMINFO(ZelBmpHandle* handle, const IC_MEMINFO* area);

// Image-type conversions into a new handle of the source's size.
NV_ENTRY int32_t ZelILibImgTypeConvertToBW(ZelBmpHandle* source, ZelBmpHandle** out, int32_t level, int32_t scale,
                                           IcProgressProc progress);
NV_ENTRY int32_t ZelILibImgTypeConvertToBWDith(ZelBmpHandle* source, ZelBmpHandle** out, int32_t matrixKind,
                                               IcProgressProc progress);
NV_ENTRY int32_t ZelILibImgTypeConvertToBWErrDith(ZelBmpHandle* source, ZelBmpHandle** out, int16_t random,
                                                  IcProgressProc progress);
NV_ENTRY int32_t ZelILibImgTypeConvertTo16Gray(ZelBmpHandle* source, ZelBmpHandle** out, IcProgressProc progress);
NV_ENTRY int32_t ZelILibImgTypeConvertTo256Gray(ZelBmpHandle* source, ZelBmpHandle** out, uint32_t channel,
                                                IcProgressProc progress);
NV_ENTRY int32_t ZelILibImgTypeConvertTo256GrayFromBW(ZelBmpHandle* source, ZelBmpHandle** out, uint32_t window,
                                                      IcProgressProc progress);
NV_ENTRY int32_t ZelILibImgTypeConvertToGray(ZelBmpHandle* source, ZelBmpHandle** out, IcProgressProc progress);
NV_ENTRY int32_t ZelILibImgTypeConvertTo8RGB(ZelBmpHandle* source, ZelBmpHandle** out, int32_t level, int32_t scale,
                                             IcProgressProc progress);
NV_ENTRY int32_t ZelILibImgTypeConvertTo8RGBDith(ZelBmpHandle* source, ZelBmpHandle** out, int32_t matrixKind,
                                                 IcProgressProc progress);
NV_ENTRY int32_t ZelILibImgTypeConvertTo8RGBErrDith(ZelBmpHandle* source, ZelBmpHandle** out, int16_t random,
                                                    IcProgressProc progress);
NV_ENTRY int32_t ZelILibImgTypeConvertTo16RGB(ZelBmpHandle* source, ZelBmpHandle** out, IcProgressProc progress);
NV_ENTRY int32_t ZelILibImgTypeConvertTo256RGB(ZelBmpHandle* source, ZelBmpHandle** out, IcProgressProc progress);
NV_ENTRY int32_t ZelILibImgTypeConvertTo256RGBEx(ZelBmpHandle* source, ZelBmpHandle** out, uint32_t colorCount,
                                                 const RGBQUAD* table, IcProgressProc progress);
NV_ENTRY int32_t ZelILibImgTypeConvertTo16MRGB(ZelBmpHandle* source, ZelBmpHandle** out, IcProgressProc progress);

// Resampling to a size (resolution values kept), and the copy of a
// rectangle (clipped to the image; an empty one gives 1432).
NV_ENTRY int32_t ZelILibResolutionConvert(ZelBmpHandle* source, ZelBmpHandle** out, int32_t mode, uint32_t width,
                                          uint32_t height, IcProgressProc progress);
NV_ENTRY int32_t ZelILibGetSpecificationArea(ZelBmpHandle* source, ZelBmpHandle** out, uint32_t x, uint32_t y,
                                             uint32_t width, uint32_t height, IcProgressProc progress);
// In place.
NV_ENTRY int32_t ZelILibGammaCorrection(ZelBmpHandle* handle, const IC_FRACTION* level1, const IC_FRACTION* level2,
                                        const IC_FRACTION* level3, const IC_FRACTION* level4,
                                        const IC_FRACTION* level5, IcProgressProc progress);
NV_ENTRY int32_t ZelILibInvert(ZelBmpHandle* handle, IcProgressProc progress);
NV_ENTRY int32_t ZelILibColorCorrection(ZelBmpHandle* handle, const IC_FRACTION* level1, const IC_FRACTION* level2,
                                        const IC_FRACTION* level3, IcProgressProc progress);
// Into a new handle like the source.
NV_ENTRY int32_t ZelILibMTFCorrection(ZelBmpHandle* source, ZelBmpHandle** out, int16_t mode, uint32_t strength,
                                      IcProgressProc progress);
NV_ENTRY int32_t ZelILibMedianFiltering(ZelBmpHandle* source, ZelBmpHandle** out, uint32_t parameter,
                                        IcProgressProc progress);
// Turn 1 a quarter turn clockwise, 2 a half turn, 3 counter-clockwise;
// quarter turns swap the sizes and the resolutions.
NV_ENTRY int32_t ZelILibRotationBySimpleAngle(ZelBmpHandle* source, ZelBmpHandle** out, uint32_t turn,
                                              IcProgressProc progress);
NV_ENTRY int32_t ZelILibDetectionSlantAngle(ZelBmpHandle* handle, double* angle, IcProgressProc progress);
NV_ENTRY int32_t ZelILibRotationByAngle(ZelBmpHandle* source, ZelBmpHandle** out, double angle,
                                        IcProgressProc progress);
// A thumbnail fitted into maximum width x height (a BW source gives 256
// greys).
NV_ENTRY int32_t ZelILibCreateThumbBmpHandle(ZelBmpHandle* source, ZelBmpHandle** out, uint32_t maxWidth,
                                             uint32_t maxHeight, IcProgressProc progress);
