#pragma once
// QtxThk32 / QtxITh32: the 32-bit end of the older-system driver half.  On
// this platform there are no 16-bit drivers, so each entry is a plain
// function with the 32-bit arguments; the 16-bit record forms the old half
// hands over are still repacked into their 32-bit forms.
#include <pack32c/pack32c.h>
#include <plat/export.h>
#include <qtxdib/conv_record.h>

#include <cstdint>

extern "C" {

#pragma pack(push, 1)
// The image-area record as the 16-bit half holds it: three 16-bit fields
// followed directly by seven 32-bit fields.  The bits field is never read:
// each entry takes the bits pointer as its own argument.
struct IcImage16 {
  uint16_t wImgType;
  int16_t wBGROrder;
  int16_t wBottomUp;
  uint32_t dwX, dwY, dwWidth, dwHeight;
  uint32_t lpBits16;
  uint32_t dwBytesPerLine;
  uint32_t dwLines;
};
static_assert(sizeof(IcImage16) == 34);

// The conversion record of the bitmap library, 16-bit form.
struct ConvBitmapRecord16 {
  int16_t reserved0;
  int16_t x, y, width, height;
  int16_t trimColumn, trimRow, trimWidth, trimHeight;
  uint32_t reserved1;
  int16_t clip[4];  // left, top, right, bottom
};
static_assert(sizeof(ConvBitmapRecord16) == 30);
#pragma pack(pop)

// The old half's JBIG flow call-back: the copy of the control block and its
// coded-data buffer.  Its result is not used.
using JbigFlow1632 = uint32_t (*)(PACK32CSTR* block, uint8_t* coded);

// The size of the buffer of the connection test.
inline constexpr uint32_t kThunkTestBytes = 0xE00000;

// Connection test: checks that `buffer` holds 0xA1 throughout, then fills it
// with 0x06.  `size` is the caller's buffer size; a buffer smaller than
// kThunkTestBytes is refused (0) and left untouched.
NV_ENTRY uint32_t Thunk1632(uint8_t* buffer, uint32_t size);
// The driver's About dialog through the version-dialog library; always 1.
NV_ENTRY uint32_t ShowVersionDialog1632(uint32_t window, const char* driverName, uint16_t major, uint16_t minor);
// One step of a JBIG compression; `flow` is the old half's call-back.
// Compressions in one process run one after another.
NV_ENTRY uint32_t JbigCodec1632(PACK32CSTR* block, uint8_t* coded, uint8_t* line, uint32_t callerValue,
                                JbigFlow1632 flow);
// The colour library's ordered-dither conversion (ordinal 3).
NV_ENTRY uint32_t icImageTypeConvertToBWDitherHalftone1632(void* columnPhase, void* rowPhase, void* matrix,
                                                           const IcImage16* source, const IcImage16* destination,
                                                           uint8_t* sourceBits, uint8_t* destinationBits);
// The colour library's gamma correction (ordinal 9).
NV_ENTRY uint32_t icGammaCorrection1632(const uint8_t* table, const IcImage16* area, uint8_t* bits);
// Gamma tables from brightness (ordinal 21), contrast (22) and gamma (23).
NV_ENTRY uint32_t icBrightnessReflectionToGammaCorretionTable1632(const void* value, uint8_t* table);
NV_ENTRY uint32_t icContrastReflectionToGammaCorrectionTable1632(const void* value, uint8_t* table);
NV_ENTRY uint32_t icGammaReflectionToGammaCorrectionTable1632(const void* value, uint8_t* table);
NV_ENTRY void memset1632(uint8_t* buffer, uint32_t fill, uint32_t count);
NV_ENTRY void BitInvert1632(uint8_t* buffer, uint32_t count);
// Converts a bitmap file in place through the bitmap library (the record
// is copied back); 0 when that library or its entry is missing.
NV_ENTRY uint32_t LEAD_ConvBitmap1632(const char* fileName, ConvBitmapRecord16* record, uint16_t format,
                                      uint16_t bitsPerPixel, uint16_t quality);
}
