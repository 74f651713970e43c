#pragma once
// cairo, bound at the first page made into a PDF rather than at the start:
// every program that links the spooler (the document manager among them)
// would otherwise load cairo, pixman and their X libraries before its
// `main`, though only a print to a file or a printer's page calls it.
// Every use of a cairo function in this library goes through the table
// below; include this header in place of cairo's own.
#include <cairo-pdf.h>
#include <cairo.h>
#include <plat/system_library.h>

namespace plat::spool::detail {

#define PLAT_SPOOL_CAIRO_FUNCTIONS(X) \
  X(cairo_create) \
  X(cairo_destroy) \
  X(cairo_get_source) \
  X(cairo_image_surface_create) \
  X(cairo_image_surface_get_data) \
  X(cairo_image_surface_get_height) \
  X(cairo_image_surface_get_stride) \
  X(cairo_image_surface_get_width) \
  X(cairo_paint) \
  X(cairo_pattern_set_filter) \
  X(cairo_pdf_surface_create) \
  X(cairo_pdf_surface_set_metadata) \
  X(cairo_pdf_surface_set_size) \
  X(cairo_restore) \
  X(cairo_save) \
  X(cairo_scale) \
  X(cairo_set_source_rgb) \
  X(cairo_set_source_surface) \
  X(cairo_show_page) \
  X(cairo_status) \
  X(cairo_surface_destroy) \
  X(cairo_surface_finish) \
  X(cairo_surface_flush) \
  X(cairo_surface_mark_dirty) \
  X(cairo_surface_status)

struct SpoolCairo {
  PLAT_SPOOL_CAIRO_FUNCTIONS(PLAT_SYSTEM_FUNCTION)
};

// The table, bound at the first call (from any thread).
const SpoolCairo& spoolCairo();

}  // namespace plat::spool::detail

// The table's own source sees the names as they are.
#ifndef PLAT_SPOOL_CAIRO_LIBRARY_SOURCE
#define cairo_create (::plat::spool::detail::spoolCairo().cairo_create)
#define cairo_destroy (::plat::spool::detail::spoolCairo().cairo_destroy)
#define cairo_get_source (::plat::spool::detail::spoolCairo().cairo_get_source)
#define cairo_image_surface_create (::plat::spool::detail::spoolCairo().cairo_image_surface_create)
#define cairo_image_surface_get_data (::plat::spool::detail::spoolCairo().cairo_image_surface_get_data)
#define cairo_image_surface_get_height (::plat::spool::detail::spoolCairo().cairo_image_surface_get_height)
#define cairo_image_surface_get_stride (::plat::spool::detail::spoolCairo().cairo_image_surface_get_stride)
#define cairo_image_surface_get_width (::plat::spool::detail::spoolCairo().cairo_image_surface_get_width)
#define cairo_paint (::plat::spool::detail::spoolCairo().cairo_paint)
#define cairo_pattern_set_filter (::plat::spool::detail::spoolCairo().cairo_pattern_set_filter)
#define cairo_pdf_surface_create (::plat::spool::detail::spoolCairo().cairo_pdf_surface_create)
#define cairo_pdf_surface_set_metadata (::plat::spool::detail::spoolCairo().cairo_pdf_surface_set_metadata)
#define cairo_pdf_surface_set_size (::plat::spool::detail::spoolCairo().cairo_pdf_surface_set_size)
#define cairo_restore (::plat::spool::detail::spoolCairo().cairo_restore)
#define cairo_save (::plat::spool::detail::spoolCairo().cairo_save)
#define cairo_scale (::plat::spool::detail::spoolCairo().cairo_scale)
#define cairo_set_source_rgb (::plat::spool::detail::spoolCairo().cairo_set_source_rgb)
#define cairo_set_source_surface (::plat::spool::detail::spoolCairo().cairo_set_source_surface)
#define cairo_show_page (::plat::spool::detail::spoolCairo().cairo_show_page)
#define cairo_status (::plat::spool::detail::spoolCairo().cairo_status)
#define cairo_surface_destroy (::plat::spool::detail::spoolCairo().cairo_surface_destroy)
#define cairo_surface_finish (::plat::spool::detail::spoolCairo().cairo_surface_finish)
#define cairo_surface_flush (::plat::spool::detail::spoolCairo().cairo_surface_flush)
#define cairo_surface_mark_dirty (::plat::spool::detail::spoolCairo().cairo_surface_mark_dirty)
#define cairo_surface_status (::plat::spool::detail::spoolCairo().cairo_surface_status)
#endif
