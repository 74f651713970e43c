#pragma once
// A surface's pixels in a surface of their own (invalid for an invalid one),
// and a window's 24-bit paint surface made again when its size changed
// (false when it cannot be had).
#include <plat/gfx/surface.h>

#include <cstring>

namespace zelmain {

inline plat::gfx::Surface copySurface(const plat::gfx::Surface& s) {
  if (!s.valid()) return plat::gfx::Surface();
  plat::gfx::Surface c = plat::gfx::Surface::create(s.width(), s.height(), s.format(), s.rowOrder());
  if (!c.valid()) return c;
  const size_t bytes = plat::gfx::rowBytes(s.width(), s.format());
  for (int y = 0; y < s.height(); ++y) std::memcpy(c.row(y), s.row(y), bytes);
  return c;
}

inline bool fitSurface(plat::gfx::Surface& s, int width, int height) {
  if (!s.valid() || s.width() != width || s.height() != height)
    s = plat::gfx::Surface::create(width, height, plat::gfx::PixelFormat::Bgr24);
  return s.valid();
}

}  // namespace zelmain
