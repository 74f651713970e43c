#pragma once
// The parameter record of the band rotation entries of both codec
// libraries.  Packed, little-endian; the pointers are native.
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// One band of eight bilevel source lines to turn.  The caller fills it for
// every call; the rotation writes nothing into it.
struct RAW2ROTATESTR {
  uint16_t Reserved;
  uint16_t Angle;          // 90, 180 or 270 degrees clockwise
  uint8_t* lpSrcBuff;      // first line of the source band
  uint16_t PitchSrcBuff;   // distance between source lines in bits, a multiple of 8
  uint16_t HeightSrcBuff;  // lines in the band (8); not read
  uint8_t* lpDstBuff;      // where the band's destination block starts
  uint16_t PitchDstBuff;   // distance between destination lines in bits, a multiple of 8
  uint16_t RotateWidth;    // 90 degrees: pixels of each source line to turn, a multiple of 8
};
#pragma pack(pop)
// Each pointer adds sizeof(void*) - 4 bytes to the offsets of a 32-bit layout.
static_assert(offsetof(RAW2ROTATESTR, Angle) == 2);
static_assert(offsetof(RAW2ROTATESTR, lpSrcBuff) == 4);
static_assert(offsetof(RAW2ROTATESTR, PitchSrcBuff) == 8 + (sizeof(void*) - 4));
static_assert(offsetof(RAW2ROTATESTR, lpDstBuff) == 12 + (sizeof(void*) - 4));
static_assert(offsetof(RAW2ROTATESTR, PitchDstBuff) == 16 + 2 * (sizeof(void*) - 4));
static_assert(offsetof(RAW2ROTATESTR, RotateWidth) == 18 + 2 * (sizeof(void*) - 4));
static_assert(sizeof(RAW2ROTATESTR) == 20 + 2 * (sizeof(void*) - 4));
