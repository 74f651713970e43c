#pragma once
// A surface's pixels in a surface of their own (invalid for an invalid one).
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

}  // namespace zelmain
