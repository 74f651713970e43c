#pragma once
// The one conversion rule between view pixels and stored annotation
// geometry, in 64 bits, for the parts, items, areas and bookmark labels.
#include <cstdint>

#include "records/ant_common.h"

namespace zel::units {

struct Pair {
  int32_t x = 0;
  int32_t y = 0;
};

struct View {
  uint32_t xres = 400;
  uint32_t yres = 400;
  uint32_t zoom = 10000;
};

// A box (offset and size) of a part record.
struct Box {
  int32_t x = 0, y = 0, width = 0, height = 0;
};

// Annotation units (1/400 inch) from view pixels and back.
Pair fromView(Pair v, View at);
Pair toView(Pair s, View at);

Box boxFromView(Box v, View at);
Box boxToView(Box s, View at);
// Writes the given outputs.
void put(Box b, int32_t* x, int32_t* y, int32_t* width, int32_t* height);

// The aspect steps alone: the axis of the smaller resolution scaled down
// (from view) or up (to view), on magnitudes, signs kept.
Pair aspectDown(Pair s, uint32_t xres, uint32_t yres);
Pair aspectUp(Pair s, uint32_t xres, uint32_t yres);

// Pixels at 100 percent from view pixels at a zoom, per axis, signs kept.
Pair unzoom(Pair v, uint32_t zoom);

// A 64-bit result held within 32 bits.
int32_t clamp32(int64_t v);
// 0 counts as 1.
inline int64_t atLeastOne(uint32_t v) { return v == 0 ? 1 : int64_t(v); }
// (a x b ± 5000) / 10000, halves away from zero.
int64_t scaleRounded(int64_t a, int64_t b);

// The box of a part record (a stamp's, a text's: x, y, width, height) as
// the parts' entries give and take it, in stored units or in view pixels;
// `missing` is the entry's result without a part.
template <class Part>
int32_t getPartBox(const Part* part, int32_t missing, int32_t* x, int32_t* y, int32_t* width, int32_t* height,
                   const View* view = nullptr) {
  clear(x, y, width, height);
  if (!part) return missing;
  const Box stored{part->x, part->y, part->width, part->height};
  put(view ? boxToView(stored, *view) : stored, x, y, width, height);
  return 0;
}
template <class Part>
int32_t setPartBox(Part* part, int32_t missing, Box box, const View* view = nullptr) {
  if (!part) return missing;
  const Box s = view ? boxFromView(box, *view) : box;
  part->x = s.x, part->y = s.y, part->width = s.width, part->height = s.height;
  return 0;
}

}  // namespace zel::units
