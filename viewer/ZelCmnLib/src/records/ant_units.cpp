// AntUnitFromView and AntUnitToView with their aspect steps.
#include "records/ant_units.h"

#include <plat/export.h>
#include <zelcmn/annotation_parts.h>

#include <cstdlib>
#include <limits>

namespace zel::units {
namespace {

int64_t magnitude(int32_t v) { return std::llabs(int64_t(v)); }
int32_t withSign(int64_t m, int32_t sign) { return clamp32(sign < 0 ? -m : m); }

// (num x m x 10 / den + 5) / 10
int64_t ratio(int64_t num, int64_t m, int64_t den) { return (num * m * 10 / den + 5) / 10; }

}  // namespace

int32_t clamp32(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return int32_t(v);
}

int64_t scaleRounded(int64_t a, int64_t b) {
  int64_t p = a * b;
  return p >= 0 ? (p + 5000) / 10000 : (p - 5000) / 10000;
}

Pair unzoom(Pair v, uint32_t zoom) {
  int64_t z = atLeastOne(zoom);
  return {withSign((magnitude(v.x) * 100000 / z + 5) / 10, v.x), withSign((magnitude(v.y) * 100000 / z + 5) / 10, v.y)};
}

Pair aspectDown(Pair s, uint32_t xres, uint32_t yres) {
  int64_t rx = atLeastOne(xres), ry = atLeastOne(yres);
  if (rx > ry) s.y = withSign(ratio(ry, magnitude(s.y), rx), s.y);
  if (rx < ry) s.x = withSign(ratio(rx, magnitude(s.x), ry), s.x);
  return s;
}

Pair aspectUp(Pair s, uint32_t xres, uint32_t yres) {
  int64_t rx = atLeastOne(xres), ry = atLeastOne(yres);
  if (ry < rx) s.y = withSign(ratio(rx, magnitude(s.y), ry), s.y);
  if (rx < ry) s.x = withSign(ratio(ry, magnitude(s.x), rx), s.x);
  return s;
}

Pair fromView(Pair v, View at) {
  int64_t z = atLeastOne(at.zoom);
  auto units = [z](int32_t v, int64_t r) { return ((magnitude(v) * 100000 / z + 5) / 10 * 4000 / r + 5) / 10; };
  int64_t rx = atLeastOne(at.xres), ry = atLeastOne(at.yres);
  int64_t x = units(v.x, rx), y = units(v.y, ry);
  if (rx > ry) y = ratio(ry, y, rx);
  if (rx < ry) x = ratio(rx, x, ry);
  return {withSign(x, v.x), withSign(y, v.y)};
}

Pair toView(Pair s, View at) {
  int64_t rx = atLeastOne(at.xres), ry = atLeastOne(at.yres), z = atLeastOne(at.zoom);
  int64_t x = magnitude(s.x), y = magnitude(s.y);
  if (ry < rx) y = ratio(rx, y, ry);
  if (rx < ry) x = ratio(ry, x, rx);
  auto pixels = [z](int64_t a, int64_t r) { return (z * ratio(r, a, 400) + 5000) / 10000; };
  return {withSign(pixels(x, rx), s.x), withSign(pixels(y, ry), s.y)};
}

Box boxFromView(Box v, View at) {
  Pair origin = fromView(Pair{v.x, v.y}, at), size = fromView(Pair{v.width, v.height}, at);
  return {origin.x, origin.y, size.x, size.y};
}

Box boxToView(Box s, View at) {
  Pair origin = toView(Pair{s.x, s.y}, at), size = toView(Pair{s.width, s.height}, at);
  return {origin.x, origin.y, size.x, size.y};
}

void put(Box b, int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
  if (x) *x = b.x;
  if (y) *y = b.y;
  if (width) *width = b.width;
  if (height) *height = b.height;
}

}  // namespace zel::units

NV_ENTRY void AntUnitFromView(int32_t vx, int32_t vy, uint32_t xres, uint32_t yres, uint32_t zoom, int32_t* sx,
                              int32_t* sy) {
  zel::units::Pair s = zel::units::fromView({vx, vy}, {xres, yres, zoom});
  if (sx) *sx = s.x;
  if (sy) *sy = s.y;
}

NV_ENTRY void AntUnitToView(int32_t sx, int32_t sy, uint32_t xres, uint32_t yres, uint32_t zoom, int32_t* vx,
                            int32_t* vy) {
  zel::units::Pair v = zel::units::toView({sx, sy}, {xres, yres, zoom});
  if (vx) *vx = v.x;
  if (vy) *vy = v.y;
}
