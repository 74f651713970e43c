#pragma once
// Decoding one MH page of a fax TIFF image into rows, with the halving of
// fine pages that the conversion modes ask for.
#include <cstdint>
#include <string>
#include <vector>

#include "bytes.h"
#include "page_record.h"

namespace sheetkit {

// A decoded page: rows of the width rounded up to 16 pixels, 1 = black.
struct DecodedPage {
  std::vector<uint8_t> bits;
  size_t rowBytes = 0;
  int32_t rows = 0;
};

// The page buffer is sized for an A4 fine page first and grows for larger
// pages up to this size; a page that needs more is refused.
inline constexpr size_t kInitialPageBytes = 216 * 2287;
inline constexpr size_t kMaxPageBytes = size_t(64) << 20;

// IMTImageDec: decodes page rec.pageNumber of the TIFF image read from
// `path` into `page` and sets the record's width, length (halved when the
// mode halves lines of a page finer than 100 lines per inch) and
// resolutions.  When the file has fewer pages, rec.noPage stays 1 and the
// result is IMG_OK.  IMG_ERR_READ, IMG_ERR_MEMORY, IMG_ERR_DECODE.
int32_t IMTImageDec(const std::string& path, const Bytes& image, IMT_PAGEREC& rec, DecodedPage& page);

}  // namespace sheetkit
