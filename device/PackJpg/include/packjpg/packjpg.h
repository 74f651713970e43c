#pragma once
// PackJpg: the JPEG decoder of the scan data, over libjpeg-turbo.  A page
// arrives through the caller's read callback, optionally after a table
// stream of its own (quantisation and Huffman tables); three-component
// pages are T.42 CIELAB, turned into RGB with the context's L*, a*, b*
// ranges, primaries and white point (the sRGB tone curve); one-component
// pages are L*, turned into grey levels the same way.
//
// The context is the caller's, zero-filled, with the fields below in this
// order; pointers are native, so offsets from the first pointer on differ
// from a 32-bit layout.  The decoder keeps its state in `DecoderArea`.
#include <plat/export.h>

#include <cstddef>
#include <cstdint>

struct JpegDecodeContext;
// Copies the next page bytes, at most `InputBufferSize`, to `destination`;
// returns their count, 0 when there are no more.
using JpegReadCallback = uint32_t (*)(JpegDecodeContext* context, uint8_t* destination);

#pragma pack(push, 1)
struct JpegDecodeContext {
  JpegReadCallback ReadCallback;
  uint32_t InputBufferSize;
  uint32_t Reserved1;
  uint32_t Reserved2;
  uint32_t TableLength;  // 0: the page stream holds its own tables
  const uint8_t* Table;
  // L*, a*, b*: lowest and highest value each as numerator and denominator.
  int16_t Ranges[12];
  // Red, green, blue chromaticities x, y; white point x, y; one unused.
  double Chromaticities[9];
  uint8_t Reserved3[36];
  uint32_t LineCount;  // lines of the page, filled by JpegDecodeOpen
  uint8_t DecoderArea[316];
};
#pragma pack(pop)
inline constexpr size_t kJpegPointerGrowth = sizeof(void*) - 4;
static_assert(offsetof(JpegDecodeContext, InputBufferSize) == 4 + kJpegPointerGrowth);
static_assert(offsetof(JpegDecodeContext, TableLength) == 16 + kJpegPointerGrowth);
static_assert(offsetof(JpegDecodeContext, Ranges) == 24 + 2 * kJpegPointerGrowth);
static_assert(offsetof(JpegDecodeContext, Chromaticities) == 48 + 2 * kJpegPointerGrowth);
static_assert(offsetof(JpegDecodeContext, LineCount) == 156 + 2 * kJpegPointerGrowth);
static_assert(sizeof(JpegDecodeContext) == 476 + 2 * kJpegPointerGrowth);

// The colour description of a T.42 page in its default gamut: L* 0 to 100,
// a* -85.33 to 84.67, b* -75.29 to 124.71 (in 255ths), the BT.709
// primaries and the D50 white point.
inline constexpr int16_t kT42DefaultRanges[12] = {0, 1, 100, 1, -21760, 255, 21590, 255, -19200, 255, 31800, 255};
inline constexpr double kT42DefaultChromaticities[9] = {0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3457, 0.3585, 0};
inline void JpegSetT42Defaults(JpegDecodeContext& context) {
  for (int i = 0; i < 12; ++i) context.Ranges[i] = kT42DefaultRanges[i];
  for (int i = 0; i < 9; ++i) context.Chromaticities[i] = kT42DefaultChromaticities[i];
}

// Reads the tables and the page header: 1 on success, 0 on failure (the
// context then holds nothing to close, though closing does no harm).
NV_ENTRY int JpegDecodeOpen(JpegDecodeContext* context);
// Decodes up to `lineCount` lines into `lines`, `bytesPerLine` apart, each
// cut to `bytesPerLine`; returns the lines produced (0 at the page's end or
// on bad data).
NV_ENTRY int JpegDecodeLines(JpegDecodeContext* context, uint8_t* lines, uint32_t bytesPerLine, uint32_t lineCount);
// Frees the decoder's state.
NV_ENTRY void JpegDecodeClose(JpegDecodeContext* context);
