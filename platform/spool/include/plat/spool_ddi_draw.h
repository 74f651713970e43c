#pragma once
// The engine's drawing services a graphics driver hooks into: halftoned
// stretches with a colour adjustment, raster-operation blits on one-bit and
// 24-bit surfaces, engine bitmaps, brushes and colour translation.
//
// Halftoning is deterministic: every source pixel is turned into a grey
// level 0..255 through the colour adjustment (below) and compared with an
// 8 x 8 ordered-dither threshold (Bayer matrix, level 4k + 2 for matrix
// value k) anchored at the halftone origin; a level below the threshold
// prints black.  Black (0) always prints black and white (255) never does.
//
// The colour adjustment, applied to each of red, green and blue (0..1):
//   1. gamma: c^(10000 / gamma) (10000 leaves the value; more brightens);
//   2. reference black and white (1/10000): (c - black) / (white - black),
//      clipped to 0..1;
//   3. colourfulness: each channel moved from the pixel's grey
//      (0.299 R + 0.587 G + 0.114 B) by the factor 1 + colourfulness / 100;
//   4. tint: red raised and green lowered by tint / 1000 times the pixel's
//      saturation (largest less smallest channel), so greys keep their level;
//   5. contrast: grey level g becomes (g - 0.5) (1 + contrast / 100) + 0.5;
//   6. brightness: brightness / 200 added;
//   7. the negative flag (1) turns the result over.
// A null adjustment or one whose size is not 24 leaves every colour as it
// is.  The grey level is taken from the adjusted channels as in step 3.
//
// A 24-bit destination (blue, green, red bytes, rows padded to 4) gets
// colour, not halftone: each destination pixel takes the nearest source
// pixel's colour through the same steps 1-7 applied to red, green and blue
// each (each channel clipped to 0..1 after step 4, then steps 5-7 on the
// channel in place of the grey level), rounded to 0..255, with no reduction
// to grey and no dither.  An identity adjustment therefore copies colours
// exactly.
#include <plat/export.h>
#include <plat/spool_ddi.h>

#include <cstddef>
#include <cstdint>

namespace plat::ddi {

// Source formats besides BMF_1BPP and BMF_24BPP (blue, green, red bytes):
// 8-bit grey (0 black, or palette indices through the translation), 16-bit
// 5-6-5 and 32-bit (blue, green, red, unused).
inline constexpr uint32_t BMF_8BPP = 3, BMF_16BPP = 5, BMF_32BPP = 6;

struct COLORADJUSTMENT {
  uint16_t caSize = 24, caFlags = 0, caIlluminantIndex = 0, caRedGamma = 10000, caGreenGamma = 10000,
           caBlueGamma = 10000, caReferenceBlack = 0, caReferenceWhite = 10000;
  int16_t caContrast = 0, caBrightness = 0, caColorfulness = 0, caRedGreenTint = 0;
};
static_assert(sizeof(COLORADJUSTMENT) == 24);
inline constexpr uint16_t CA_NEGATIVE = 1;

// Stretch modes; the renderer always asks for halftoning.
inline constexpr uint32_t HALFTONE = 4;

// A clip rectangle (exclusive right and bottom).
struct CLIPOBJ {
  RECTL rclBounds{};
};

// Colour translation of source pixels: a table of 0x00RRGGBB entries for
// indexed sources, or none (the pixel's own colour).
struct XLATEOBJ {
  uint32_t cEntries = 0;
  const uint32_t* pulXlate = nullptr;
};
// The 0x00RRGGBB colour of a source pixel value of the given format.
PLAT_EXPORT uint32_t XLATEOBJ_iXlate(const XLATEOBJ* xlate, uint32_t format, uint32_t pixel);

// A brush: a solid colour, or kHalftoneBrush with eight pattern rows (1
// white, most significant bit leftmost) that repeat from the brush origin.
// On a one-bit destination a solid colour is a palette index (0 black, 1
// white); on a 24-bit one it is a 0x00RRGGBB colour, and a halftone brush's
// bits are white and black pixels.  A driver's realized brush hangs on
// pvRbrush, allocated through BRUSHOBJ_pvAllocRbrush and freed with the
// brush.
inline constexpr uint32_t kHalftoneBrush = 0xFFFFFFFF;
struct PLAT_EXPORT BRUSHOBJ {
  uint32_t iSolidColor = 0;
  uint8_t pattern[8]{};
  void* pvRbrush = nullptr;
  ~BRUSHOBJ();
};
PLAT_EXPORT void* BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* brush, size_t size);
// The halftone pattern of a solid colour (a driver's DrvDitherColor answer 2).
PLAT_EXPORT void engHalftoneBrush(BRUSHOBJ* brush, uint32_t rgb, const COLORADJUSTMENT* ca);
// The brush a solid colour is drawn with after DrvDitherColor's answer 2 on
// a surface of the given format: on a 24-bit surface the colour adjusted as
// a 24-bit destination's pixels are (a solid brush, never halftoned); on
// any other the halftone pattern of engHalftoneBrush.
PLAT_EXPORT void engDitherBrush(BRUSHOBJ* brush, uint32_t rgb, const COLORADJUSTMENT* ca, uint32_t targetFormat);

// An engine bitmap, zero-filled, rows padded to 4 bytes; null when it
// cannot be had or the format is unknown.
PLAT_EXPORT SURFOBJ* EngCreateBitmap(SIZEL size, uint32_t format);
PLAT_EXPORT void EngDeleteSurface(SURFOBJ* surface);

// The source rectangle stretched onto the destination rectangle of a
// one-bit surface (nearest source pixel), halftoned with the adjustment, or
// of a 24-bit surface, each colour adjusted (above); pixels outside the
// clip, the destination surface or where the mask (one bit, from maskPt) is
// 0 are left alone.  False for a destination that is neither, an unknown
// source format or empty rectangles.
PLAT_EXPORT int EngStretchBlt(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, const CLIPOBJ* clip, const XLATEOBJ* xlate,
                              const COLORADJUSTMENT* ca, const POINTL* htOrg, const RECTL* dstRect,
                              const RECTL* srcRect, const POINTL* maskPt, uint32_t mode);

// A raster operation on a one-bit destination: rop4's low byte is the
// three-operand operation (pattern, source, destination bits) where the
// mask is 1 (or everywhere without a mask), its high byte where it is 0.
// The source, when the operation reads one, must be one-bit.  On a 24-bit
// destination the operation works on every bit of the pixel's three bytes;
// the source may be of any format above, its pixels taken as
// XLATEOBJ_iXlate gives their colour (24-bit pixels as they are), and a
// source pixel outside the source bitmap counts as black.
PLAT_EXPORT int EngBitBlt(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, const CLIPOBJ* clip, const XLATEOBJ* xlate,
                          const RECTL* dstRect, const POINTL* srcPt, const POINTL* maskPt, const BRUSHOBJ* brush,
                          const POINTL* brushOrg, uint32_t rop4);

// True when a three-operand operation reads the source.
inline bool ropReadsSource(uint8_t rop3) { return ((rop3 >> 2) & 0x33) != (rop3 & 0x33); }

// The driver's drawing entries the engine and the host call.
using PFN_DrvBitBlt = int (*)(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                              RECTL* dstRect, POINTL* srcPt, POINTL* maskPt, BRUSHOBJ* brush, POINTL* brushOrg,
                              uint32_t rop4);
using PFN_DrvCopyBits = int (*)(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect,
                                POINTL* srcPt);
using PFN_DrvStretchBlt = int (*)(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                                  COLORADJUSTMENT* ca, POINTL* htOrg, RECTL* dstRect, RECTL* srcRect, POINTL* maskPt,
                                  uint32_t mode);
using PFN_DrvRealizeBrush = int (*)(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask,
                                    XLATEOBJ* xlate, uint32_t hatch);

}  // namespace plat::ddi
