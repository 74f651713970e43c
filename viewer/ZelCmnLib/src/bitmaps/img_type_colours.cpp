/*
 * Answers an image type's bit count and colours through one palette function held in an atomic
 * pointer; each query loads that pointer once, so the null test and the call see the same function
 * even if another thread swaps it.
 */
#include "bitmaps/img_type_colours.h"

#include <zelcmn/errors.h>

#include <atomic>

namespace zel {
namespace {

std::atomic<PaletteEntry> paletteEntry{nullptr};

constexpr int32_t kTypeBits[] = {1, 4, 8, 4, 4, 8, 24};

}  // namespace

void setPaletteEntry(PaletteEntry entry) { paletteEntry.store(entry); }

int32_t imgTypeColours(int32_t imgType, int32_t& bitCount, uint32_t& colorCount, RGBQUAD table[256]) {
  if (imgType < 0 || imgType > 6) return ZEL_ILIB_NO_PALETTE;
  bitCount = kTypeBits[imgType];
  PaletteEntry entry = paletteEntry.load();
  IC_PALINFO palette{};
  palette.wImgType = uint16_t(imgType);
  // The caller's table has 256 places, so a larger count is refused.
  if (!entry || entry(&palette) != IC_OK || palette.wColors > 256) return ZEL_ILIB_NO_PALETTE;
  colorCount = palette.wColors;
  for (uint32_t i = 0; i < colorCount; ++i) {
    table[i].rgbBlue = palette.aEntry[i].blue;
    table[i].rgbGreen = palette.aEntry[i].green;
    table[i].rgbRed = palette.aEntry[i].red;
  }
  return 0;
}

}  // namespace zel
