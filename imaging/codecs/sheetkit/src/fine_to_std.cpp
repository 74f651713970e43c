#include "fine_to_std.h"

#include <sheetkit/sheetkit.h>

#include <cmath>

namespace sheetkit {

namespace {

using plat::gfx::DeviceContext;
using plat::gfx::PixelFormat;
using plat::gfx::Rect;
using plat::gfx::Rop;
using plat::gfx::RowOrder;
using plat::gfx::Size;
using plat::gfx::StretchMode;
using plat::gfx::Surface;

struct ModeRow {
  int32_t mode;
  TargetResolution resolution;
};
constexpr ModeRow kModes[] = {
    {100, {203, 196}}, {101, {203, 98}},  {102, {203, 98}},  {200, {407, 391}}, {201, {407, 196}},
    {202, {407, 196}}, {300, {203, 391}}, {400, {200, 200}}, {401, {200, 100}}, {402, {200, 100}},
    {500, {400, 400}}, {501, {400, 200}}, {502, {400, 200}}, {600, {200, 400}},
};

int32_t roundToInt(double v) { return int32_t(std::floor(v + 0.5)); }

bool halves(int32_t mode) { return mode % 100 == 1 || mode % 100 == 2; }

}  // namespace

std::optional<TargetResolution> modeResolution(int32_t mode) {
  for (const ModeRow& row : kModes) {
    if (row.mode == mode) return row.resolution;
  }
  return std::nullopt;
}

bool knownMode(int32_t mode) { return mode == IMG_MODE_AS_SOURCE || modeResolution(mode).has_value(); }

Size targetSize(int32_t mode, int32_t width, int32_t length, int32_t xres, int32_t yres) {
  auto target = modeResolution(mode);
  if (!target) return Size{width, length};
  int32_t inches100 = roundToInt(double(width) * 100 / xres);
  int32_t w = inches100 == 1024 ? 2048 : inches100 == 1216 ? 2432 : 1728;
  double lines = double(target->y) / yres * length;
  if (halves(mode) && yres > 100) lines *= 2;
  return Size{w, roundToInt(lines)};
}

Surface stretchPage(const Surface& page, int32_t mode, Size target) {
  Surface out = Surface::create(target.width, target.height, PixelFormat::Mono1, RowOrder::TopDown, 1);
  if (!out) return out;
  DeviceContext dc(out);
  dc.setStretchMode(StretchMode::Halftone);
  int drawnWidth = mode >= 400 ? target.width : int(target.width * 1.02);
  if (!dc.stretchBlt(Rect{0, 0, drawnWidth, target.height}, page, page.bounds(), Rop::SrcCopy)) return Surface();
  return out;
}

}  // namespace sheetkit
