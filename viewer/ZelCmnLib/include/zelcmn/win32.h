#pragma once
// The Win32 shapes that the viewer library's exports take: window, file,
// mapping and process handles as 32-bit values, the device-independent
// bitmap header and its colour entries, and the logical-font record.
#include <plat/gfx/fonts.h>
#include <plat/rect.h>

#include <cstdint>

// A window of plat::message (0: none).
using HWND = uint32_t;
// A file, file mapping or process handle of the viewer library (0: none).
using HANDLE = uint32_t;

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
