#pragma once
// The standard bit count and colours of an image type, asked of the image
// correction library's palette entry (icGetColorPalette), which is bound
// with that library at the library's start; until then there is none and
// every type answers 1405.
#include <retouch/ic_types.h>
#include <zelcmn/win32.h>

#include <cstdint>

namespace zel {

using PaletteEntry = uint8_t (*)(IC_PALINFO*);
void setPaletteEntry(PaletteEntry entry);

// 0 with the bit count, the colour count and that many entries (blue,
// green, red; the fourth byte is left as it is); 1405 for a type above 6
// (the bit count untouched) or when the palette cannot be had.
int32_t imgTypeColours(int32_t imgType, int32_t& bitCount, uint32_t& colorCount, RGBQUAD table[256]);

}  // namespace zel
