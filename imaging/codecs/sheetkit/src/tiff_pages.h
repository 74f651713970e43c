#pragma once
// What the TIFF entries do with a file image in memory: count its pages,
// judge whether the sender can send it, and prepare it for appending to
// another file.
#include <cstdint>
#include <span>

#include "bytes.h"

namespace sheetkit {

// The length of the page chain.  False when the chain leaves the image or
// comes back on itself.
bool countPages(std::span<const uint8_t> image, int32_t& pages);

// 1 when the image is a little-endian TIFF whose every page is a bilevel
// page coded one-dimensionally (compression 2, or 3 with bit 0 of T4Options
// clear) with the tags a fax page needs; 0 otherwise (also for a file
// without pages).
int32_t checkFaxTiff(std::span<const uint8_t> image);

// A source prepared for appending behind a destination of `destinationSize`
// bytes: its offsets moved by destinationSize - 8 and its pages numbered
// on from `pageCounter` (for a destination of 0 bytes the source stays as it
// is).
struct MergePlan {
  int32_t pages = 0;           // pages in the source
  uint32_t lastNextField = 0;  // of the source's last page, in the source (4 without pages)
  uint32_t firstIfd = 0;       // the source's first directory, relocated
};
bool planMerge(Bytes& source, uint32_t destinationSize, int32_t pageCounter, MergePlan& plan);

}  // namespace sheetkit
