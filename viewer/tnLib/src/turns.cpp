// Quarter and half turns of black-and-white images, line 0 taken as the top.
#include "records.h"

// Walks the destination pixel by pixel and fetches the source pixel for each. The two images must
// not share memory, as destination lines are cleared while the source is still being read.
TN_ENTRY int32_t TnRotImgMM(const TNBITMAP* source, TNBITMAP* destination, int32_t turn) {
  using namespace tnlib;
  if (!sound(source, 1) || !sound(destination, 1) || turn < 1 || turn > 3) return 0;
  const uint32_t w = source->width, h = source->height;
  const bool quarter = turn != 2;
  // The caller sets the destination's size beforehand; a quarter turn swaps width and height, and
  // any mismatch is refused before a byte is written.
  if (destination->width != (quarter ? h : w) || destination->height != (quarter ? w : h)) return 0;
  for (uint32_t y = 0; y < destination->height; ++y) {
    uint8_t* out = lineOf(*destination, y);
    // Clears the bytes that hold pixels, so only set bits need writing; further padding up to
    // bytesPerLine keeps its contents.
    for (uint32_t b = 0; b < (destination->width + 7) / 8; ++b) out[b] = 0;
    for (uint32_t x = 0; x < destination->width; ++x) {
      // The source pixel that lands at (x, y).
      uint32_t sx, sy;
      // For a source 3 wide and 2 high, destination pixel (0, 0) comes from (0, 1) in turn 1, from
      // (2, 0) in turn 3 and from (2, 1) in turn 2.
      if (turn == 1) sx = y, sy = h - 1 - x;
      else if (turn == 3) sx = w - 1 - y, sy = x;
      else sx = w - 1 - x, sy = h - 1 - y;
      if (bitAt(lineOf(*source, sy), sx)) setBit(out, x);
    }
  }
  return 1;
}

TN_ENTRY int32_t TnRotImgMF(const TNBITMAP*, const char*, int32_t) { return 0; }
TN_ENTRY int32_t TnRotImgFM(const char*, TNBITMAP*, int32_t) { return 0; }
TN_ENTRY int32_t TnRotImgFF(const char*, const char*, int32_t) { return 0; }

// Run-length images and bitmap files are not kept here.
TN_ENTRY int32_t TnRl2BmpMM(const void*, TNBITMAP*) { return 0; }
TN_ENTRY int32_t TnRl2BmpMF(const void*, const char*) { return 0; }
TN_ENTRY int32_t TnRl2BmpFM(const char*, TNBITMAP*) { return 0; }
TN_ENTRY int32_t TnRl2BmpFF(const char*, const char*) { return 0; }
TN_ENTRY int32_t TnBm_open(const char*, int32_t) { return 0; }
TN_ENTRY int32_t TnBm_close(int32_t) { return 0; }
TN_ENTRY int32_t TnBm_read(int32_t, TNBITMAP*) { return 0; }
TN_ENTRY int32_t TnBm_hread(int32_t, TNBITMAP*) { return 0; }
TN_ENTRY int32_t TnBm_write(int32_t, const TNBITMAP*) { return 0; }
TN_ENTRY int32_t TnRl_open(const char*, int32_t) { return 0; }
TN_ENTRY int32_t TnRl_close(int32_t) { return 0; }
TN_ENTRY int32_t TnRl_hread(int32_t, void*) { return 0; }
