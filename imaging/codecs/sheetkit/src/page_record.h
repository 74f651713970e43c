#pragma once
// The page record that the page operations pass between them: the decoded
// page's size and resolutions, the coded strip, and where the next page of
// the destination file is linked in.
#include <cstdint>

namespace sheetkit {

struct IMT_PAGEREC {
  int32_t drawing[4] = {};   // drawing handles of the cover-sheet renderer; not used here
  int32_t width = 0;         // pixels
  int32_t height = 0;        // kept by the cover-sheet renderer only
  int32_t length = 0;        // lines
  int32_t xResolution = 0;   // dots per inch
  int32_t yResolution = 0;   // lines per inch
  int32_t blockSize = 0;     // size of the page block IMTTiffMake writes
  int32_t stripBytes = 0;    // coded bytes of the page's strip
  int32_t fileSize = 0;      // destination size before the page was added
  int32_t mode = 0;          // conversion mode (0 outside the conversion)
  int32_t invert = 0;        // 1: complement the bits before coding
  int32_t pageNumber = 0;    // from 1
  int32_t linkPosition = 0;  // next-directory field of the last page written
  int32_t noPage = 0;        // 1: the page asked for does not exist
};
static_assert(sizeof(IMT_PAGEREC) == 17 * 4);

}  // namespace sheetkit
