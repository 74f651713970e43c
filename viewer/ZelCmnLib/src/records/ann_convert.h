#pragma once
// What the export and the import of annotation records share: colour
// bytes, the child slots of a record and the orientation transform.
#include <plat/bytes.h>
#include <scribe/records.h>

#include <cstdint>

namespace zel::anncv {

inline void toBytes(uint32_t colorref, uint8_t out[3]) { plat::bytes::putLe24(out, colorref); }
inline uint32_t fromBytes(const uint8_t in[3]) { return plat::bytes::le24(in); }

// A slot holding a child record of global memory.
inline void hang(II_MEMBLK& slot, void* child) {
  slot.dwSize = II_MEMBLK_SIZE;
  slot.dwKind = child ? II_MEMBLK_GLOBAL : 0;
  slot.hGlobal = slot.lpData = child;
}
// The child of a slot in use; other slots, and kinds that hold no global
// block, have none.
inline void* childOf(const II_MEMBLK& slot) {
  if (slot.dwKind != II_MEMBLK_GLOBAL) return nullptr;
  return slot.lpData ? slot.lpData : slot.hGlobal;
}

struct Rect {
  int32_t x = 0, y = 0, width = 0, height = 0;
};

// An item's rectangle in the frame its orientation names, in an area of
// width w and height h.
inline Rect toFile(Rect r, int32_t orientation, int32_t w, int32_t h) {
  switch (orientation) {
    case 1: return {r.y, w - r.width - r.x, r.height, r.width};
    case 2: return {w - r.width - r.x, h - r.height - r.y, r.width, r.height};
    case 3: return {h - r.height - r.y, r.x, r.height, r.width};
    default: return r;
  }
}
// And back, with the area's origin (ax, ay).
inline Rect fromFile(Rect f, int32_t orientation, int32_t ax, int32_t ay, int32_t w, int32_t h) {
  switch (orientation) {
    case 1: return {w - f.y - f.height, f.x + ay, f.height, f.width};
    case 2: return {w - f.x - f.width, h - f.y - f.height, f.width, f.height};
    case 3: return {f.y + ax, h - f.x - f.width, f.height, f.width};
    default: return f;
  }
}

// The two corner offsets of a drawn line with arrow heads, from the common
// sub-routine library; zeros while it is not bound.
void lineDrawOffsets(const II_ANNOFIG& figure, int32_t a[2], int32_t b[2]);

}  // namespace zel::anncv
