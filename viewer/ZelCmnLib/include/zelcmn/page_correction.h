#pragma once
// Page n of an image drawn, corrected and previewed.  "full" non-zero asks
// for the full-resolution image, 0 for the display image of a
// high-resolution page (the full-resolution one of any other page);
// rectangles are in pixels of the chosen image (right and bottom exclusive,
// null for the whole image), cut to the image, and one with nothing inside
// is refused.  Results are 0 or a ZelILError code; out values are cleared
// first.  DIB results are a BITMAPINFO (header and colour table) and the
// bits, two global blocks the caller frees.
#include <plat/export.h>
#include <retouch/ic_types.h>
#include <zelcmn/document.h>
#include <zelcmn/win32.h>

#include <cstddef>
#include <cstdint>

// How a page becomes black and white: method 1 ordered dither (with the
// dither pattern), 2 error diffusion (random flag), any other a fixed
// threshold (level on the scale).
struct ZelBWMethodInfo {
  uint32_t method;
  uint32_t ditherPattern;
  uint32_t random;
  uint32_t thresholdScale;
  int32_t thresholdLevel;
};
static_assert(sizeof(ZelBWMethodInfo) == 20 && offsetof(ZelBWMethodInfo, thresholdLevel) == 16,
              "ZelBWMethodInfo layout");

// --- Drawing and information ----------------------------------------------------

// The rectangle scaled to width x height (0: its own size); `gray` gives a
// black-and-white image as 8-bit grey.
NV_ENTRY int32_t ZelILGetBitmapInfoFromImg(ZelImgHandle* image, int32_t pageNo, int32_t full, const RECT* rect,
                                           int32_t width, int32_t height, BITMAPINFOHEADER** info, void** bits,
                                           int32_t gray, ZelProgressProc progress);
// The chosen image in place: a new BITMAPINFO the caller frees, and bits
// inside the page's mapped file (valid until the page is unmapped).
NV_ENTRY int32_t ZelILGetDirectBitmapInfoFromImg(ZelImgHandle* image, int32_t pageNo, int32_t full,
                                                 BITMAPINFOHEADER** info, void** bits, ZelProgressProc progress);
// The thumbnail in the same way, loaded or built on demand.
NV_ENTRY int32_t ZelILGetThumbBitmapInfoFromImg(ZelImgHandle* image, int32_t pageNo, BITMAPINFOHEADER** info,
                                                void** bits, ZelProgressProc progress);
NV_ENTRY int32_t ZelILGetThumbBitmapInfoFromTrashBox(ZelImgHandle* image, int32_t pageNo, BITMAPINFOHEADER** info,
                                                     void** bits);
NV_ENTRY int32_t ZelILGetPageImageInfoFromImg(ZelImgHandle* image, int32_t pageNo, int32_t full, int32_t* imgType,
                                              int32_t* width, int32_t* height, int32_t* xDpi, int32_t* yDpi,
                                              uint32_t* imageBytes, ZelProgressProc progress);
// A new block of the full-resolution image's rectangle in square pixels at
// the higher resolution, with the page's and the image's common
// annotations drawn in when asked.
NV_ENTRY int32_t ZelILGetPgImgInfoMemInRect(ZelImgHandle* image, int32_t pageNo, const RECT* rect, int32_t annotations,
                                            ZelPgImgInfoMem* out);
// Through the outside resolution library (zelcmn/resolution.h).
NV_ENTRY int32_t ZelILResolutionConvertGrayFromBw(ZelImgHandle* image, int32_t pageNo, int32_t full,
                                                  BITMAPINFOHEADER** info, void** bits, int32_t factor);
NV_ENTRY int32_t ZelILResolutionConvertBw(ZelImgHandle* image, int32_t pageNo, int32_t full, int32_t width,
                                          int32_t height, BITMAPINFOHEADER** info, void** bits);

// --- Corrections ------------------------------------------------------------------
//
// Each replaces the page's full-resolution image (its display image and
// thumbnail rebuilt) and puts the records that undo it at the head of the
// undo list: a new list when `undo` is null or points to null, handed back
// through it or freed when it is null.  On failure the page and a list the
// caller gave are as they were.  1005: the page has the target type.

NV_ENTRY int32_t ZelILColorCorrection(ZelImgHandle* image, int32_t pageNo, const IC_FRACTION* level1,
                                      const IC_FRACTION* level2, const IC_FRACTION* level3, ZelIdxInfo** undo,
                                      ZelProgressProc progress);
NV_ENTRY int32_t ZelILGammaCorrection(ZelImgHandle* image, int32_t pageNo, const IC_FRACTION* level1,
                                      const IC_FRACTION* level2, const IC_FRACTION* level3, const IC_FRACTION* level4,
                                      const IC_FRACTION* level5, ZelIdxInfo** undo, ZelProgressProc progress);
NV_ENTRY int32_t ZelILMTFCorrection(ZelImgHandle* image, int32_t pageNo, int32_t mode, int32_t strength,
                                    ZelIdxInfo** undo, ZelProgressProc progress);
NV_ENTRY int32_t ZelILMedianFiltering(ZelImgHandle* image, int32_t pageNo, int32_t parameter, ZelIdxInfo** undo,
                                      ZelProgressProc progress);
// Turn 1 a quarter turn right, 2 a half turn, 3 a quarter turn left; the
// page's annotations turn with it.
NV_ENTRY int32_t ZelILRotation(ZelImgHandle* image, int32_t pageNo, int32_t turn, ZelIdxInfo** undo,
                               ZelProgressProc progress);
NV_ENTRY int32_t ZelILConvertToBW(ZelImgHandle* image, int32_t pageNo, const ZelBWMethodInfo* method, ZelIdxInfo** undo,
                                  ZelProgressProc progress);
NV_ENTRY int32_t ZelILConvertTo256Gray(ZelImgHandle* image, int32_t pageNo, ZelIdxInfo** undo,
                                       ZelProgressProc progress);
NV_ENTRY int32_t ZelILConvertTo16MRGB(ZelImgHandle* image, int32_t pageNo, ZelIdxInfo** undo, ZelProgressProc progress);
NV_ENTRY int32_t ZelILInvert(ZelImgHandle* image, int32_t pageNo, ZelIdxInfo** undo, ZelProgressProc progress);
NV_ENTRY int32_t ZelILRotationByAngle(ZelImgHandle* image, int32_t pageNo, double angle, ZelIdxInfo** undo,
                                      ZelProgressProc progress);
// Measures the skew in degrees; the page is not changed.
NV_ENTRY int32_t ZelILDetectionSlantAngle(ZelImgHandle* image, int32_t pageNo, double* angle, ZelProgressProc progress);

// --- Previews -------------------------------------------------------------------
//
// The correction of the chosen image's rectangle as a DIB of width x height;
// the page is not changed.

NV_ENTRY int32_t ZelILColorCorrectionForPreview(ZelImgHandle* image, int32_t pageNo, int32_t full, const RECT* rect,
                                                int32_t width, int32_t height, BITMAPINFOHEADER** info, void** bits,
                                                const IC_FRACTION* level1, const IC_FRACTION* level2,
                                                const IC_FRACTION* level3, ZelProgressProc progress);
NV_ENTRY int32_t ZelILGammaCorrectionForPreview(ZelImgHandle* image, int32_t pageNo, int32_t full, const RECT* rect,
                                                int32_t width, int32_t height, BITMAPINFOHEADER** info, void** bits,
                                                const IC_FRACTION* level1, const IC_FRACTION* level2,
                                                const IC_FRACTION* level3, const IC_FRACTION* level4,
                                                const IC_FRACTION* level5, ZelProgressProc progress);
NV_ENTRY int32_t ZelILMTFCorrectionForPreview(ZelImgHandle* image, int32_t pageNo, int32_t full, const RECT* rect,
                                              int32_t width, int32_t height, BITMAPINFOHEADER** info, void** bits,
                                              int32_t mode, int32_t strength, ZelProgressProc progress);
// `gray` shows a black-and-white page as 256 greys.
NV_ENTRY int32_t ZelILMedianFilteringForPreview(ZelImgHandle* image, int32_t pageNo, int32_t full, const RECT* rect,
                                                int32_t width, int32_t height, BITMAPINFOHEADER** info, void** bits,
                                                int32_t parameter, int32_t gray, ZelProgressProc progress);
NV_ENTRY int32_t ZelILConvertToBWForPreview(ZelImgHandle* image, int32_t pageNo, int32_t full, const RECT* rect,
                                            int32_t width, int32_t height, BITMAPINFOHEADER** info, void** bits,
                                            const ZelBWMethodInfo* method, ZelProgressProc progress);
// The whole chosen image turned, then the rectangle taken.
NV_ENTRY int32_t ZelILRotationByAngleForPreview(ZelImgHandle* image, int32_t pageNo, int32_t full, const RECT* rect,
                                                int32_t width, int32_t height, BITMAPINFOHEADER** info, void** bits,
                                                double angle, int32_t gray, ZelProgressProc progress);
