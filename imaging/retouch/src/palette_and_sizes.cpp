/*
 * Fills an image type's palette, computes the bytes of lines, areas and error buffers, and clears
 * an error buffer. The functions share no state. An area's size is its line size times the line
 * count, so a type with no line size gives 0 for both; the error buffer size is worked out for BW
 * and RGB8 alone and is 0 otherwise.
 */
#include <retouch/ic_types.h>

#include <cstring>

#include "area.h"

namespace {

// Indexed by pixel value, so the order matters: white is entry 14 and the lighter grey entry 15.
const IC_PALENTRY kRgb16[16] = {{0, 0, 0},     {128, 0, 0},     {255, 0, 0},     {0, 128, 0},
                                {0, 255, 0},   {0, 0, 128},     {0, 0, 255},     {128, 128, 0},
                                {255, 255, 0}, {0, 128, 128},   {0, 255, 255},   {128, 0, 128},
                                {255, 0, 255}, {128, 128, 128}, {255, 255, 255}, {192, 192, 192}};

// wColors bounds the loop, so it must be set before the call.
void fillWhite(IC_PALINFO* p, int from) {
  for (int n = from; n < p->wColors; ++n) p->aEntry[n] = {255, 255, 255};
}

}  // namespace

NV_ENTRY uint8_t icGetColorPalette(IC_PALINFO* p) {
  return plat::guardedEntry<uint8_t>(IC_REFUSED, [&]() -> uint8_t {
    switch (p->wImgType) {
      case IC_BW:
        p->wColors = 2;
        p->aEntry[0] = {0, 0, 0};
        p->aEntry[1] = {255, 255, 255};
        return IC_OK;
      case IC_GRAY16:
        p->wColors = 16;
        for (int n = 0; n < 16; ++n) {
          uint8_t v = static_cast<uint8_t>(17 * n);
          p->aEntry[n] = {v, v, v};
        }
        return IC_OK;
      case IC_GRAY256:
        p->wColors = 256;
        for (int n = 0; n < 256; ++n) p->aEntry[n] = {uint8_t(n), uint8_t(n), uint8_t(n)};
        return IC_OK;
      case IC_RGB8: {
        p->wColors = 16;
        // Red varies fastest, making it bit 0 of the index, green bit 1 and blue bit 2: entry 3 is
        // {255, 255, 0}. Entries 8 to 15 become white.
        int n = 0;
        for (int b = 0; b < 2; ++b)
          for (int g = 0; g < 2; ++g)
            for (int r = 0; r < 2; ++r) p->aEntry[n++] = {uint8_t(r * 255), uint8_t(g * 255), uint8_t(b * 255)};
        fillWhite(p, n);
        return IC_OK;
      }
      case IC_RGB16:
        p->wColors = 16;
        std::memcpy(p->aEntry, kRgb16, sizeof kRgb16);
        return IC_OK;
      case IC_RGB256: {
        p->wColors = 256;
        // The index is r + 6 * g + 36 * b, so r = 1, g = 2, b = 3 gives entry 121. The 216 colours
        // leave entries 216 to 255 white.
        int n = 0;
        for (int b = 0; b < 6; ++b)
          for (int g = 0; g < 6; ++g)
            for (int r = 0; r < 6; ++r) p->aEntry[n++] = {uint8_t(51 * r), uint8_t(51 * g), uint8_t(51 * b)};
        fillWhite(p, n);
        return IC_OK;
      }
      case IC_RGB16M: p->wColors = 0; return IC_OK;
      default: return IC_REFUSED;
    }
  });
}

NV_ENTRY uint32_t icCalculateBytesOf1Line(uint32_t imgType, uint32_t width) {
  return plat::guardedEntry<uint32_t>(0u, [&]() -> uint32_t {
    switch (imgType & 0xFFFF) {
      // Dividing before rounding up cannot overflow, even at the largest width: 9 pixels give 1 +
      // 1 = 2 bytes.
      case IC_BW: return width / 8 + (width % 8 != 0);
      case IC_GRAY16:
      case IC_RGB8:
      case IC_RGB16: return width / 2 + (width % 2);
      case IC_GRAY256:
      case IC_RGB256: return width;
      case IC_RGB16M: return 3u * width;
      default: return 0;
    }
  });
}

NV_ENTRY uint32_t icCalculateMemorySize(uint32_t imgType, uint32_t width, uint32_t lines) {
  return plat::guardedEntry<uint32_t>(0u,
                                      [&]() -> uint32_t { return icCalculateBytesOf1Line(imgType, width) * lines; });
}

NV_ENTRY uint32_t icCalculateErrorBufferSize(uint32_t imgType, uint32_t width) {
  return plat::guardedEntry<uint32_t>(0u, [&]() -> uint32_t {
    switch (imgType & 0xFFFF) {
      case IC_BW: return (width + 2) * 16;
      case IC_RGB8: return (3 * width + 6) * 16;
      default: return 0;
    }
  });
}

NV_ENTRY void icClearErrorBuffer(IC_ERRBUF* b) {
  plat::guardedEntry([&] {
    for (uint32_t off = 0; off < b->dwSize; off += 8) std::memset(b->lpBuffer + off, 0, 8);
  });
}
