#pragma once
// The imaging-kit back-end: BMP, JPEG and PNG files, and the TIFF pages
// that the TIFF back-end leaves to it, through plat::imagekit.  A page
// travels as a packed bitmap held per entry.
//
// The TIFF back-end hands a page over by calling this back-end's operations
// for the same entry (read-open, blocks, thumbnail, write-open, close,
// delete) and its three file questions (kind, page count, page
// information); every operation works from the entry's working values, so
// it serves any TIFF page whatever coding the file has.
#include <scribe/frame.h>

#include <plat/imagekit.h>

namespace scribe {

const Backend& kitBackend();

// The kit's coding of a page as the library's format and compression codes;
// false for a coding the library has no code for.
bool kitFormatCodes(const plat::imagekit::Probe& probe, uint8_t& format, uint8_t& compression, uint8_t& quality);

// What a write of `format` with `compression` saves as, for a bitmap of
// `bits` per pixel (1, 4, 8, 24) whose palette is grey or not.
struct KitSave {
  plat::imagekit::SaveOptions options;
  bool pages = false;  // a page of a multi-page TIFF document
};
KitSave kitSaveFor(uint8_t format, uint8_t compression, uint8_t quality, uint16_t bits, bool greyPalette);

// Bits per pixel as the library takes them: 1, 4, 8 and 24 stay, below 4
// becomes 4, 5-7 become 8, anything else 24.
uint16_t kitClampBits(uint32_t bits);

// The page type of a bitmap by its depth and palette (BW, GRAY16, RGB8,
// RGB16, GRAY256, RGB256, RGB16M); `rgb8` is the fixed RGB8 palette.
uint32_t kitImageType(const plat::imagekit::Bitmap& bmp, const IC_PALETTE& rgb8);

}  // namespace scribe
