#pragma once
// The image correction library's operations on page memory blocks, for the
// page corrections, display images, thumbnails and page bundles: each maps
// what it needs of the source (and unmaps exactly that before it returns),
// points the descriptors straight into the mapped image bytes and makes its
// result as a new file-backed block (DIB layout) that the caller releases
// with ZelFLib5DeletePgImgInfoMem.  The out block is filled only on
// success; on a failure after it was made it is left zeroed.
//
// A rectangle is four i32 (left, top, right, bottom; right and bottom
// exclusive) in pixels of the source, null for the whole image.  One that
// reaches outside the image is cut to it, and one with nothing left inside
// is refused with the operation's code.  1433: the source has no view and
// none can be made.
#include <retouch/ic_types.h>
#include <zelcmn/document.h>
#include <zelcmn/win32.h>

#include <cstdint>

namespace zel {

// The whole image of a mapped page head and its palette (the head's type,
// colour count and entries), as the correction and drawing libraries take
// them.
IC_MEMINFO pageImageOf(const II_PGIMGINFO& head);
IC_PALINFO pagePaletteOf(const II_PGIMGINFO& head);

// Image-type conversions: a new block of the target type and the
// rectangle's size.
int32_t ZelILibPgMemConvertToBW(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, const int32_t* rect, int32_t level,
                                int32_t scale, IcProgressProc progress);
int32_t ZelILibPgMemConvertToBWDith(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, const int32_t* rect,
                                    int32_t matrixKind, IcProgressProc progress);
int32_t ZelILibPgMemConvertToBWErrDith(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, const int32_t* rect,
                                       int16_t random, IcProgressProc progress);
int32_t ZelILibPgMemConvertTo16Gray(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, const int32_t* rect,
                                    IcProgressProc progress);
int32_t ZelILibPgMemConvertTo256Gray(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, const int32_t* rect,
                                     uint32_t channel, IcProgressProc progress);
int32_t ZelILibPgMemConvertTo256GrayFromBW(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, const int32_t* rect,
                                           uint32_t window, IcProgressProc progress);
int32_t ZelILibPgMemConvertToGray(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, const int32_t* rect,
                                  IcProgressProc progress);
int32_t ZelILibPgMemConvertTo8RGB(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, const int32_t* rect, int32_t level,
                                  int32_t scale, IcProgressProc progress);
int32_t ZelILibPgMemConvertTo8RGBDith(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, const int32_t* rect,
                                      int32_t matrixKind, IcProgressProc progress);
int32_t ZelILibPgMemConvertTo8RGBErrDith(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, const int32_t* rect,
                                         int16_t random, IcProgressProc progress);
int32_t ZelILibPgMemConvertTo16RGB(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, const int32_t* rect,
                                   IcProgressProc progress);
int32_t ZelILibPgMemConvertTo256RGB(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, const int32_t* rect,
                                    IcProgressProc progress);
// The first `colorCount` palette entries of the new block become the
// caller's (the palette count stays 256).
int32_t ZelILibPgMemConvertTo256RGBEx(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, const int32_t* rect,
                                      uint32_t colorCount, const RGBQUAD* table, IcProgressProc progress);
int32_t ZelILibPgMemConvertTo16MRGB(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, const int32_t* rect,
                                    IcProgressProc progress);

// Operations that keep the image type.
int32_t ZelILibPgMemMTFCorrection(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, const int32_t* rect, int16_t mode,
                                  uint32_t strength, IcProgressProc progress);
int32_t ZelILibPgMemMedianFiltering(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, const int32_t* rect,
                                    uint32_t parameter, IcProgressProc progress);
// Quarter turns 1 and 3 swap the sizes and the resolutions.
int32_t ZelILibPgMemRotationBySimpleAngle(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, const int32_t* rect,
                                          uint32_t turn, IcProgressProc progress);
int32_t ZelILibPgMemRotationByAngle(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, double angle,
                                    IcProgressProc progress);
// Without a rectangle a byte-for-byte copy of the block.
int32_t ZelILibPgMemCopyArea(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, const int32_t* rect,
                             IcProgressProc progress);
int32_t ZelILibPgMemResolutionConvert(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, int32_t mode, uint32_t width,
                                      uint32_t height, IcProgressProc progress);
// Both rectangles are required; the destination one lies in the new
// block of width x height (white around it).
int32_t ZelILibPgMemCopyRectToRect(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, int32_t mode, uint32_t width,
                                   uint32_t height, const int32_t* sourceRect, const int32_t* destinationRect,
                                   IcProgressProc progress);

// Tone and colour corrections of a copy.
int32_t ZelILibPgMemGammaCorrection(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, const int32_t* rect,
                                    const IC_FRACTION* level1, const IC_FRACTION* level2, const IC_FRACTION* level3,
                                    const IC_FRACTION* level4, const IC_FRACTION* level5, IcProgressProc progress);
int32_t ZelILibPgMemInvert(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, const int32_t* rect,
                           IcProgressProc progress);
int32_t ZelILibPgMemColorCorrection(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, const int32_t* rect,
                                    const IC_FRACTION* level1, const IC_FRACTION* level2, const IC_FRACTION* level3,
                                    IcProgressProc progress);

// The skew angle of the whole image (0 on failure).
int32_t ZelILibPgMemDetectionSlantAngle(ZelPgImgInfoMem* source, double* angle, IcProgressProc progress);
// A thumbnail block fitted into the box, the page's proportions corrected
// for unequal resolutions; a BW page gives 256 greys.
int32_t ZelILibPgMemCreateThumb(ZelPgImgInfoMem* source, ZelThumbImgInfoMem* out, uint32_t maxWidth,
                                uint32_t maxHeight, IcProgressProc progress);
// The image or a rectangle of it as a DIB of width x height (0: the
// area's), resampled with `mode` (a plain copy at the area's own size):
// a BITMAPINFO and a bits block, both global memory the caller frees.
int32_t ZelILibPgMemToDib(ZelPgImgInfoMem* source, BITMAPINFOHEADER** info, void** bits, const int32_t* rect,
                          int32_t mode, uint32_t width, uint32_t height, IcProgressProc progress);
// A BW image or rectangle as an 8-bit grey DIB; other types give 1421.
int32_t ZelILibPgMemToGrayDib(ZelPgImgInfoMem* source, BITMAPINFOHEADER** info, void** bits, const int32_t* rect,
                              uint32_t width, uint32_t height, IcProgressProc progress);

// A DIB header of width x height and its colour table (2^bitCount
// entries below 16 bits, the first `colours` from the red, green, blue
// triples of `rgbPalette`), resolutions in pixels per metre of the dpi: a
// zeroed global block the caller frees; null when it cannot be had.
BITMAPINFOHEADER* newDibHeader(uint32_t width, uint32_t height, uint32_t bitCount, int32_t xres, int32_t yres,
                               uint32_t colours, const uint8_t* rgbPalette);

}  // namespace zel
