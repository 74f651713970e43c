/*
 * Lets a caller's cairo drawing fill a one-channel surface and copies the result into a Mask; the
 * path helpers only add outlines and leave the filling to the caller.
 */
#include "mask.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plat::gfx::detail {

Mask renderMask(const Rect& area, const std::function<void(cairo_t*)>& draw) {
  Mask m;
  m.area = area;
  if (area.empty()) {
    m.area = Rect{};
    return m;
  }
  cairo_surface_t* cs = cairo_image_surface_create(CAIRO_FORMAT_A8, area.width(), area.height());
  // cairo returns an error surface rather than null, and that must be destroyed too; the caller
  // sees the same empty mask as for an empty area.
  if (cairo_surface_status(cs) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(cs);
    m.area = Rect{};
    return m;
  }
  cairo_t* cr = cairo_create(cs);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_translate(cr, -area.left, -area.top);
  draw(cr);
  cairo_destroy(cr);
  cairo_surface_flush(cs);
  // Rows may be padded, so a row is found by stride, not width.
  m.stride = cairo_image_surface_get_stride(cs);
  const uint8_t* data = cairo_image_surface_get_data(cs);
  m.bits.assign(data, data + size_t(m.stride) * size_t(area.height()));
  cairo_surface_destroy(cs);
  return m;
}

void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry) {
  // A zero scale would put the context into an error state.
  rx = std::max(rx, 0.01);
  ry = std::max(ry, 0.01);
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_close_path(cr);
  cairo_restore(cr);
}

void roundRectPath(cairo_t* cr, double x0, double y0, double x1, double y1, double rx, double ry) {
  rx = std::clamp(rx, 0.0, (x1 - x0) / 2);
  ry = std::clamp(ry, 0.0, (y1 - y0) / 2);
  if (rx < 0.01 || ry < 0.01) {
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    return;
  }
  auto corner = [&](double cx, double cy, double a0) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, a0, a0 + M_PI / 2);
    cairo_restore(cr);
  };
  cairo_new_sub_path(cr);
  // Clockwise from the top right; cairo_arc joins each corner to the last with a straight edge.
  corner(x1 - rx, y0 + ry, -M_PI / 2);
  corner(x1 - rx, y1 - ry, 0);
  corner(x0 + rx, y1 - ry, M_PI / 2);
  corner(x0 + rx, y0 + ry, M_PI);
  cairo_close_path(cr);
}

}  // namespace plat::gfx::detail
