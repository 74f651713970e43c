#pragma once
// Coverage masks rendered by cairo without antialiasing: a pixel is covered
// when its centre lies inside the shape.
#include <plat/gfx/cairo_library.h>

#include <functional>

#include "pixels.h"

namespace plat::gfx::detail {

// Renders over `area` of the surface; `draw` works in surface coordinates.
// An empty area gives an empty mask.
Mask renderMask(const Rect& area, const std::function<void(cairo_t*)>& draw);

// Paths in surface coordinates.
void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry);
void roundRectPath(cairo_t* cr, double x0, double y0, double x1, double y1, double rx, double ry);

}  // namespace plat::gfx::detail
