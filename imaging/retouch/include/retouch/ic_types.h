#pragma once
// The image areas, types, palettes and small records shared by every ic
// function of Retouch, and the five palette and size functions.
#include <plat/export.h>

#include <cstdint>

// Image type codes (ImgType).
enum : uint16_t {
  IC_BW = 0,       // 1 bit a pixel, 1 white, 0 black, leftmost pixel in bit 7
  IC_GRAY16 = 1,   // 4 bits, even x in the high nibble
  IC_GRAY256 = 2,  // 8 bits
  IC_RGB8 = 3,     // 4 bits: bit 0 red, bit 1 green, bit 2 blue
  IC_RGB16 = 4,    // 4 bits, index into the fixed 16-colour palette
  IC_RGB256 = 5,   // 8 bits, index into the fixed 256-colour palette
  IC_RGB16M = 6,   // 24 bits, byte order by wBGROrder
};

// Result codes of the image functions.
enum : uint8_t { IC_OK = 0, IC_REFUSED = 255 };

// The image-area descriptor: a rectangle inside a buffer of whole lines.
struct IC_MEMINFO {
  uint16_t wImgType;
  int16_t wBGROrder;  // RGB16M: 0 red-green-blue, else blue-green-red
  int16_t wBottomUp;  // 0: first line in memory is the top line
  uint32_t dwX;
  uint32_t dwY;  // from the top of the image in both orientations
  uint32_t dwWidth;
  uint32_t dwHeight;
  uint8_t* lpBits;
  uint32_t dwBytesPerLine;
  uint32_t dwLines;  // lines of the whole buffer, read when bottom-up
};
using IC_IMAGE = IC_MEMINFO;

struct IC_PALENTRY {
  uint8_t red, green, blue;
};

struct IC_PALINFO {
  uint16_t wImgType;
  uint16_t wColors;
  IC_PALENTRY aEntry[256];
};
using IC_PALETTE = IC_PALINFO;
static_assert(sizeof(IC_PALINFO) == 4 + 256 * 3, "IC_PALINFO layout");

// A real number passed as numerator and denominator.
struct IC_FRACTION {
  int32_t lNumerator;
  int32_t lDenominator;
};

// Work buffer of the error-diffusion conversions.
struct IC_ERRBUF {
  uint8_t* lpBuffer;
  uint32_t dwSize;
};

// Progress callback: (step, total), total always 50.
using IcProgressProc = void (*)(int32_t step, int32_t total);

NV_ENTRY uint8_t icGetColorPalette(IC_PALINFO* palette);
NV_ENTRY uint32_t icCalculateBytesOf1Line(uint32_t imgType, uint32_t width);
NV_ENTRY uint32_t icCalculateMemorySize(uint32_t imgType, uint32_t width, uint32_t lines);
NV_ENTRY uint32_t icCalculateErrorBufferSize(uint32_t imgType, uint32_t width);
NV_ENTRY void icClearErrorBuffer(IC_ERRBUF* buffer);
