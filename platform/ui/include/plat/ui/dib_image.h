#pragma once
// Packed DIBs (a BITMAPINFO header, its colour table or masks, then the
// bits: a BMP file without its 14-byte file header) to and from images,
// for the clipboard and drags.  Bad input gives nothing, never a crash.
#include <plat/export.h>

#include <QImage>

#include <cstdint>
#include <span>
#include <vector>

namespace plat::ui {

// The image of a packed DIB (core, info, V4 and V5 headers); a null image
// for bytes that are no whole DIB.
PLAT_EXPORT QImage imageFromPackedDib(std::span<const uint8_t> dib);
// The image as a packed DIB (bottom-up, 1, 8, 24 or 32 bits a pixel, as
// the image needs); empty for a null image.
PLAT_EXPORT std::vector<uint8_t> packedDibFromImage(const QImage& image);
// The offset of the bits in a packed DIB (header, colour table, masks); 0
// when the header is not whole or not of a known size.
PLAT_EXPORT size_t packedDibBitsOffset(std::span<const uint8_t> dib);

}  // namespace plat::ui
