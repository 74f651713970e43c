#pragma once
// The Win32 shapes that the viewer library's exports take: window, file,
// mapping and process handles as 32-bit values, the device-independent
// bitmap header and its colour entries, and the logical-font record.
#include <plat/gfx/fonts.h>

#include <cstdint>

// A window of plat::message (0: none).
using HWND = uint32_t;
// A file, file mapping or process handle of the viewer library (0: none).
using HANDLE = uint32_t;

#ifndef NV_RECT_DEFINED
#define NV_RECT_DEFINED
// A rectangle in pixels: right and bottom exclusive.
struct RECT {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};
#endif

#ifndef NV_POINT_DEFINED
#define NV_POINT_DEFINED
struct POINT {
  int32_t x;
  int32_t y;
};
#endif

using LOGFONTA = plat::gfx::fonts::LogFontA;

#pragma pack(push, 1)
struct BITMAPINFOHEADER {
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight;
  uint16_t biPlanes;
  uint16_t biBitCount;
  uint32_t biCompression;
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  uint32_t biClrImportant;
};
struct RGBQUAD {
  uint8_t rgbBlue;
  uint8_t rgbGreen;
  uint8_t rgbRed;
  uint8_t rgbReserved;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER layout");
static_assert(sizeof(RGBQUAD) == 4, "RGBQUAD layout");
