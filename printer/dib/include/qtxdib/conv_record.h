#pragma once
// The bitmap conversion's record, shared with the thunk library that
// repacks the older driver half's 16-bit form into it.
#include <cstdint>

extern "C" {

// The conversion record, 32-bit form (naturally aligned: two bytes of
// padding after the nine 16-bit fields).
struct ConvBitmapRecord {
  int16_t reserved0;
  int16_t x, y;           // the converted area's top left in page coordinates
  int16_t width, height;  // the size the cut-out is scaled to
  int16_t trimColumn, trimRow, trimWidth, trimHeight;  // the first cut-out in the loaded bitmap
  uint32_t reserved1;
  int32_t clip[4];  // clipping rectangle in page coordinates: left, top, right, bottom
};
static_assert(sizeof(ConvBitmapRecord) == 40);
}
