#pragma once
// Annotation trees in global-memory blocks, built for the tests.
#include <scribe/memblk.h>
#include <scribe/records.h>

#include <cstdint>
#include <string>
#include <vector>

namespace adjtest {

II_MEMBLK block(uint64_t size);
void release(II_MEMBLK& b);      // frees a whole annotation tree
void releaseItem(II_MEMBLK& b);  // frees an item with its parts

II_MEMBLK figure(int32_t x, int32_t y, int32_t w, int32_t h, int32_t lineWidth, int32_t style, const uint8_t line[3],
                 uint32_t flags, const uint8_t fill[3]);
II_MEMBLK text(const std::string& s, uint32_t placement, int32_t x, int32_t y, int32_t w, int32_t h, int32_t lfHeight,
               const uint8_t colour[3], const char* face = "DejaVu Sans");
// A 24-bit bottom-up stamp bitmap (blue, green, red) of w x h pixels.
II_MEMBLK stamp(int32_t x, int32_t y, int32_t w, int32_t h, const std::vector<uint8_t>& bgr, int bmpW, int bmpH,
                const uint8_t trans[3], uint8_t tolerance);
II_MEMBLK item(uint32_t kind, uint32_t layer, uint32_t rotation, int32_t x, int32_t y, int32_t w, int32_t h,
               std::vector<II_MEMBLK> parts);
II_MEMBLK area(uint32_t kind, int32_t x, int32_t y, int32_t w, int32_t h, std::vector<II_MEMBLK> items);
II_MEMBLK info(std::vector<II_MEMBLK> areas);

template <class T>
T* at(II_MEMBLK& b) {
  return static_cast<T*>(fioGetMemBlkData(&b));
}

}  // namespace adjtest
