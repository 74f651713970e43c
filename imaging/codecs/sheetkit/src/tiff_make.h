#pragma once
// Writing one MH-coded fax page into a TIFF file: the first page creates the
// file, later pages are appended and linked behind the page before.
#include <array>
#include <cstdint>
#include <string>

#include "page_record.h"

namespace sheetkit {

// The page block: header, 17 directory entries, next-directory field and
// the two resolutions (the header's 8 bytes are left out for later pages).
inline constexpr size_t kPageBlockBytes = 234;
inline constexpr size_t kLaterPageBlockBytes = kPageBlockBytes - 8;
// The coded-data and image buffers of the coder.
inline constexpr size_t kCodeBufferBytes = 65232;

using PageBlock = std::array<uint8_t, kPageBlockBytes>;

// The block of the page in `rec` whose first byte would be at `base` in the
// file (the header's place: 0 for page 1, the file size - 8 for later pages).
PageBlock buildPageIfd(const IMT_PAGEREC& rec, uint32_t base);

// Rows of a page of `width` pixels handed to the coder at a time.
uint32_t rowsPerBlock(int32_t width);

// IMTTiffMake: codes the page `bits` (rows of (width + 7) / 8 bytes, 1 =
// black in the file unless rec.invert) into `path`.  Updates the record's
// strip size, file size and link position.  IMG_OK, IMG_ERR_WRITE,
// IMG_ERR_MEMORY, IMG_ERR_ENCODE.  A failed page is taken out again: page 1
// leaves no file, a later page leaves the pages before it as they were.
int32_t IMTTiffMake(const std::string& path, IMT_PAGEREC& rec, const uint8_t* bits);

}  // namespace sheetkit
