#pragma once
// cairo, bound at the first shape, text or PDF page rather than at the
// start: a program whose first window draws no lines or curves of this
// library's own (the viewer's first page is pixels only) starts without
// loading cairo and pixman, and so does every program that links the
// spooler (its documents' PDF pages draw through this table too).  Every
// use of a cairo function in these libraries goes through the table below;
// include this header in place of cairo's.
#include <cairo-pdf.h>
#include <cairo.h>
#include <plat/export.h>
#include <plat/system_library.h>

namespace plat::gfx::detail {

#define PLAT_GFX_CAIRO_FUNCTIONS(X) \
  X(cairo_arc) \
  X(cairo_close_path) \
  X(cairo_create) \
  X(cairo_destroy) \
  X(cairo_fill) \
  X(cairo_font_options_create) \
  X(cairo_font_options_destroy) \
  X(cairo_font_options_set_antialias) \
  X(cairo_font_options_set_hint_metrics) \
  X(cairo_font_options_set_hint_style) \
  X(cairo_font_options_set_subpixel_order) \
  X(cairo_get_source) \
  X(cairo_image_surface_create) \
  X(cairo_image_surface_get_data) \
  X(cairo_image_surface_get_height) \
  X(cairo_image_surface_get_stride) \
  X(cairo_image_surface_get_width) \
  X(cairo_line_to) \
  X(cairo_move_to) \
  X(cairo_new_sub_path) \
  X(cairo_paint) \
  X(cairo_pattern_set_filter) \
  X(cairo_pdf_surface_create) \
  X(cairo_pdf_surface_set_metadata) \
  X(cairo_pdf_surface_set_size) \
  X(cairo_rectangle) \
  X(cairo_restore) \
  X(cairo_rotate) \
  X(cairo_save) \
  X(cairo_scale) \
  X(cairo_set_antialias) \
  X(cairo_set_dash) \
  X(cairo_set_fill_rule) \
  X(cairo_set_line_cap) \
  X(cairo_set_line_join) \
  X(cairo_set_line_width) \
  X(cairo_set_source_rgb) \
  X(cairo_set_source_surface) \
  X(cairo_show_page) \
  X(cairo_status) \
  X(cairo_stroke) \
  X(cairo_surface_destroy) \
  X(cairo_surface_finish) \
  X(cairo_surface_flush) \
  X(cairo_surface_mark_dirty) \
  X(cairo_surface_status) \
  X(cairo_translate)

struct CairoLibrary {
  PLAT_GFX_CAIRO_FUNCTIONS(PLAT_SYSTEM_FUNCTION)
};

// The table, bound at the first call (from any thread).
PLAT_EXPORT const CairoLibrary& cairoLibrary();

}  // namespace plat::gfx::detail

// The library's own table filling sees the names as they are.
#ifndef PLAT_GFX_CAIRO_LIBRARY_SOURCE
#define cairo_arc (::plat::gfx::detail::cairoLibrary().cairo_arc)
#define cairo_close_path (::plat::gfx::detail::cairoLibrary().cairo_close_path)
#define cairo_create (::plat::gfx::detail::cairoLibrary().cairo_create)
#define cairo_destroy (::plat::gfx::detail::cairoLibrary().cairo_destroy)
#define cairo_fill (::plat::gfx::detail::cairoLibrary().cairo_fill)
#define cairo_font_options_create (::plat::gfx::detail::cairoLibrary().cairo_font_options_create)
#define cairo_font_options_destroy (::plat::gfx::detail::cairoLibrary().cairo_font_options_destroy)
#define cairo_font_options_set_antialias (::plat::gfx::detail::cairoLibrary().cairo_font_options_set_antialias)
#define cairo_font_options_set_hint_metrics (::plat::gfx::detail::cairoLibrary().cairo_font_options_set_hint_metrics)
#define cairo_font_options_set_hint_style (::plat::gfx::detail::cairoLibrary().cairo_font_options_set_hint_style)
#define cairo_font_options_set_subpixel_order (::plat::gfx::detail::cairoLibrary().cairo_font_options_set_subpixel_order)
#define cairo_get_source (::plat::gfx::detail::cairoLibrary().cairo_get_source)
#define cairo_image_surface_create (::plat::gfx::detail::cairoLibrary().cairo_image_surface_create)
#define cairo_image_surface_get_data (::plat::gfx::detail::cairoLibrary().cairo_image_surface_get_data)
#define cairo_image_surface_get_height (::plat::gfx::detail::cairoLibrary().cairo_image_surface_get_height)
#define cairo_image_surface_get_stride (::plat::gfx::detail::cairoLibrary().cairo_image_surface_get_stride)
#define cairo_image_surface_get_width (::plat::gfx::detail::cairoLibrary().cairo_image_surface_get_width)
#define cairo_line_to (::plat::gfx::detail::cairoLibrary().cairo_line_to)
#define cairo_move_to (::plat::gfx::detail::cairoLibrary().cairo_move_to)
#define cairo_new_sub_path (::plat::gfx::detail::cairoLibrary().cairo_new_sub_path)
#define cairo_paint (::plat::gfx::detail::cairoLibrary().cairo_paint)
#define cairo_pattern_set_filter (::plat::gfx::detail::cairoLibrary().cairo_pattern_set_filter)
#define cairo_pdf_surface_create (::plat::gfx::detail::cairoLibrary().cairo_pdf_surface_create)
#define cairo_pdf_surface_set_metadata (::plat::gfx::detail::cairoLibrary().cairo_pdf_surface_set_metadata)
#define cairo_pdf_surface_set_size (::plat::gfx::detail::cairoLibrary().cairo_pdf_surface_set_size)
#define cairo_rectangle (::plat::gfx::detail::cairoLibrary().cairo_rectangle)
#define cairo_restore (::plat::gfx::detail::cairoLibrary().cairo_restore)
#define cairo_rotate (::plat::gfx::detail::cairoLibrary().cairo_rotate)
#define cairo_save (::plat::gfx::detail::cairoLibrary().cairo_save)
#define cairo_scale (::plat::gfx::detail::cairoLibrary().cairo_scale)
#define cairo_set_antialias (::plat::gfx::detail::cairoLibrary().cairo_set_antialias)
#define cairo_set_dash (::plat::gfx::detail::cairoLibrary().cairo_set_dash)
#define cairo_set_fill_rule (::plat::gfx::detail::cairoLibrary().cairo_set_fill_rule)
#define cairo_set_line_cap (::plat::gfx::detail::cairoLibrary().cairo_set_line_cap)
#define cairo_set_line_join (::plat::gfx::detail::cairoLibrary().cairo_set_line_join)
#define cairo_set_line_width (::plat::gfx::detail::cairoLibrary().cairo_set_line_width)
#define cairo_set_source_rgb (::plat::gfx::detail::cairoLibrary().cairo_set_source_rgb)
#define cairo_set_source_surface (::plat::gfx::detail::cairoLibrary().cairo_set_source_surface)
#define cairo_show_page (::plat::gfx::detail::cairoLibrary().cairo_show_page)
#define cairo_status (::plat::gfx::detail::cairoLibrary().cairo_status)
#define cairo_stroke (::plat::gfx::detail::cairoLibrary().cairo_stroke)
#define cairo_surface_destroy (::plat::gfx::detail::cairoLibrary().cairo_surface_destroy)
#define cairo_surface_finish (::plat::gfx::detail::cairoLibrary().cairo_surface_finish)
#define cairo_surface_flush (::plat::gfx::detail::cairoLibrary().cairo_surface_flush)
#define cairo_surface_mark_dirty (::plat::gfx::detail::cairoLibrary().cairo_surface_mark_dirty)
#define cairo_surface_status (::plat::gfx::detail::cairoLibrary().cairo_surface_status)
#define cairo_translate (::plat::gfx::detail::cairoLibrary().cairo_translate)
#endif
