#pragma once
// Annotations drawn into a page block (a square-pixel copy of a page whose
// own resolutions and size are given), as the page copies with annotations
// burnt in need them.
#include <scribe/records.h>

#include <cstdint>

struct ZelAntInfo;

namespace zel::antburn {

// Draws every item of the record over the whole block at scale 10000; a
// null record or one without items draws nothing.  Items are drawn by the
// common sub-routine library's annotation drawing: while that is not bound,
// a record with items answers 1502 and the block is left as it was.
int32_t draw(ZelAntInfo* info, II_MEMBLK& block, uint32_t xres, uint32_t yres, uint32_t width, uint32_t height);

}  // namespace zel::antburn
