/*
 * Routes calls to pango through a table of functions. One macro list names the functions and gives
 * the table its members; below it, a define for each name turns an ordinary call such as
 * pango_layout_new(context) into a call through pangoLibrary(). The table is asked for again at
 * each use, so callers need no set-up step and the first use pays for the load. The source that
 * fills the table defines PLAT_GFX_PANGO_LIBRARY_SOURCE before the include, which leaves the names
 * alone there. pango's own headers come first, since the defines would otherwise rewrite their
 * declarations.
 */
#pragma once
// pango, its cairo drawing and its fontconfig font map, bound at the first
// text rather than at the start: a program whose first window draws no
// text of this library's own (the viewer draws its page first) starts
// without loading pango and the GIO libraries pango brings.  Every use of a
// pango function in this library goes through the table below; include
// this header in place of pango's.
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <plat/system_library.h>

#include <plat/gfx/cairo_library.h>

namespace plat::gfx::detail {

// With the two functions of GObject that its objects need, so that GObject
// too loads only with pango.
#define PLAT_GFX_PANGO_FUNCTIONS(X) \
  X(g_object_unref) \
  X(g_type_check_instance_cast) \
  X(pango_attr_insert_hyphens_new) \
  X(pango_attr_language_new) \
  X(pango_attr_list_insert) \
  X(pango_attr_list_new) \
  X(pango_attr_list_unref) \
  X(pango_cairo_context_set_font_options) \
  X(pango_cairo_font_map_new_for_font_type) \
  X(pango_cairo_show_layout_line) \
  X(pango_context_get_serial) \
  X(pango_context_load_font) \
  X(pango_context_set_base_dir) \
  X(pango_context_set_language) \
  X(pango_context_set_round_glyph_positions) \
  X(pango_fc_font_map_get_type) \
  X(pango_fc_font_map_set_config) \
  X(pango_font_describe) \
  X(pango_font_description_free) \
  X(pango_font_description_get_family) \
  X(pango_font_description_new) \
  X(pango_font_description_set_absolute_size) \
  X(pango_font_description_set_family) \
  X(pango_font_description_set_style) \
  X(pango_font_description_set_weight) \
  X(pango_font_get_hb_font) \
  X(pango_font_get_metrics) \
  X(pango_font_map_create_context) \
  X(pango_font_metrics_get_strikethrough_position) \
  X(pango_font_metrics_get_strikethrough_thickness) \
  X(pango_font_metrics_get_underline_position) \
  X(pango_font_metrics_get_underline_thickness) \
  X(pango_font_metrics_unref) \
  X(pango_language_from_string) \
  X(pango_layout_get_lines_readonly) \
  X(pango_layout_get_text) \
  X(pango_layout_line_get_extents) \
  X(pango_layout_line_get_pixel_extents) \
  X(pango_layout_line_index_to_x) \
  X(pango_layout_new) \
  X(pango_layout_set_attributes) \
  X(pango_layout_set_auto_dir) \
  X(pango_layout_set_font_description) \
  X(pango_layout_set_tabs) \
  X(pango_layout_set_text) \
  X(pango_layout_set_width) \
  X(pango_layout_set_wrap) \
  X(pango_tab_array_free) \
  X(pango_tab_array_new) \
  X(pango_tab_array_set_tab)

struct PangoLibrary {
  // A function added to the list also needs its define below; without it, a call would name the
  // library's symbol directly and bypass the table.
  PLAT_GFX_PANGO_FUNCTIONS(PLAT_SYSTEM_FUNCTION)
};

// The table, bound at the first call (from any thread).
const PangoLibrary& pangoLibrary();

}  // namespace plat::gfx::detail

// The library's own table filling sees the names as they are.
#ifndef PLAT_GFX_PANGO_LIBRARY_SOURCE
#define g_object_unref (::plat::gfx::detail::pangoLibrary().g_object_unref)
// GObject's checked cast macros expand to this name, and PANGO_TYPE_FC_FONT_MAP to
// pango_fc_font_map_get_type, so both need a redirect though callers may never spell them out.
#define g_type_check_instance_cast (::plat::gfx::detail::pangoLibrary().g_type_check_instance_cast)
#define pango_attr_insert_hyphens_new (::plat::gfx::detail::pangoLibrary().pango_attr_insert_hyphens_new)
#define pango_attr_language_new (::plat::gfx::detail::pangoLibrary().pango_attr_language_new)
// The list takes over the attribute, so the caller must not destroy it after this.
#define pango_attr_list_insert (::plat::gfx::detail::pangoLibrary().pango_attr_list_insert)
#define pango_attr_list_new (::plat::gfx::detail::pangoLibrary().pango_attr_list_new)
// A layout keeps its own reference to its list, so the creator still drops the first one.
#define pango_attr_list_unref (::plat::gfx::detail::pangoLibrary().pango_attr_list_unref)
#define pango_cairo_context_set_font_options (::plat::gfx::detail::pangoLibrary().pango_cairo_context_set_font_options)
// Gives null when cairo lacks the font back end asked for.
#define pango_cairo_font_map_new_for_font_type (::plat::gfx::detail::pangoLibrary().pango_cairo_font_map_new_for_font_type)
#define pango_cairo_show_layout_line (::plat::gfx::detail::pangoLibrary().pango_cairo_show_layout_line)
// Changes whenever the context changes; compare for inequality, since the number may wrap.
#define pango_context_get_serial (::plat::gfx::detail::pangoLibrary().pango_context_get_serial)
// May give null; a font it returns is released with g_object_unref.
#define pango_context_load_font (::plat::gfx::detail::pangoLibrary().pango_context_load_font)
#define pango_context_set_base_dir (::plat::gfx::detail::pangoLibrary().pango_context_set_base_dir)
#define pango_context_set_language (::plat::gfx::detail::pangoLibrary().pango_context_set_language)
#define pango_context_set_round_glyph_positions (::plat::gfx::detail::pangoLibrary().pango_context_set_round_glyph_positions)
#define pango_fc_font_map_get_type (::plat::gfx::detail::pangoLibrary().pango_fc_font_map_get_type)
// The font map takes its own reference to the configuration, so the one from currentFontConfig
// must still be released.
#define pango_fc_font_map_set_config (::plat::gfx::detail::pangoLibrary().pango_fc_font_map_set_config)
#define pango_font_describe (::plat::gfx::detail::pangoLibrary().pango_font_describe)
#define pango_font_description_free (::plat::gfx::detail::pangoLibrary().pango_font_description_free)
#define pango_font_description_get_family (::plat::gfx::detail::pangoLibrary().pango_font_description_get_family)
#define pango_font_description_new (::plat::gfx::detail::pangoLibrary().pango_font_description_new)
// Takes pango units, 1024 to a device unit: 16 pixels are 16384.
#define pango_font_description_set_absolute_size (::plat::gfx::detail::pangoLibrary().pango_font_description_set_absolute_size)
// Accepts a comma-separated list, the form familyList returns, and copies it.
#define pango_font_description_set_family (::plat::gfx::detail::pangoLibrary().pango_font_description_set_family)
#define pango_font_description_set_style (::plat::gfx::detail::pangoLibrary().pango_font_description_set_style)
#define pango_font_description_set_weight (::plat::gfx::detail::pangoLibrary().pango_font_description_set_weight)
// The harfbuzz font belongs to the pango font; the caller must not destroy it or use it after its
// owner is gone.
#define pango_font_get_hb_font (::plat::gfx::detail::pangoLibrary().pango_font_get_hb_font)
// The result is counted and released with pango_font_metrics_unref.
#define pango_font_get_metrics (::plat::gfx::detail::pangoLibrary().pango_font_get_metrics)
#define pango_font_map_create_context (::plat::gfx::detail::pangoLibrary().pango_font_map_create_context)
#define pango_font_metrics_get_strikethrough_position (::plat::gfx::detail::pangoLibrary().pango_font_metrics_get_strikethrough_position)
#define pango_font_metrics_get_strikethrough_thickness (::plat::gfx::detail::pangoLibrary().pango_font_metrics_get_strikethrough_thickness)
// pango measures upward from the baseline, the opposite of ResolvedFont's offsets: -2048 here
// means two pixels below.
#define pango_font_metrics_get_underline_position (::plat::gfx::detail::pangoLibrary().pango_font_metrics_get_underline_position)
#define pango_font_metrics_get_underline_thickness (::plat::gfx::detail::pangoLibrary().pango_font_metrics_get_underline_thickness)
#define pango_font_metrics_unref (::plat::gfx::detail::pangoLibrary().pango_font_metrics_unref)
// Returns a shared value that is never freed.
#define pango_language_from_string (::plat::gfx::detail::pangoLibrary().pango_language_from_string)
// The list and its lines belong to the layout and stop being valid once its text or attributes
// change.
#define pango_layout_get_lines_readonly (::plat::gfx::detail::pangoLibrary().pango_layout_get_lines_readonly)
#define pango_layout_get_text (::plat::gfx::detail::pangoLibrary().pango_layout_get_text)
#define pango_layout_line_get_extents (::plat::gfx::detail::pangoLibrary().pango_layout_line_get_extents)
// Whole pixels, where pango_layout_line_get_extents gives 1024ths.
#define pango_layout_line_get_pixel_extents (::plat::gfx::detail::pangoLibrary().pango_layout_line_get_pixel_extents)
// The index counts bytes of the UTF-8 text, not characters.
#define pango_layout_line_index_to_x (::plat::gfx::detail::pangoLibrary().pango_layout_line_index_to_x)
#define pango_layout_new (::plat::gfx::detail::pangoLibrary().pango_layout_new)
#define pango_layout_set_attributes (::plat::gfx::detail::pangoLibrary().pango_layout_set_attributes)
#define pango_layout_set_auto_dir (::plat::gfx::detail::pangoLibrary().pango_layout_set_auto_dir)
#define pango_layout_set_font_description (::plat::gfx::detail::pangoLibrary().pango_layout_set_font_description)
// The layout copies the tabs, so the caller frees its array.
#define pango_layout_set_tabs (::plat::gfx::detail::pangoLibrary().pango_layout_set_tabs)
// The length is in bytes; -1 reads up to the NUL.
#define pango_layout_set_text (::plat::gfx::detail::pangoLibrary().pango_layout_set_text)
// In pango units; -1 turns wrapping off.
#define pango_layout_set_width (::plat::gfx::detail::pangoLibrary().pango_layout_set_width)
#define pango_layout_set_wrap (::plat::gfx::detail::pangoLibrary().pango_layout_set_wrap)
#define pango_tab_array_free (::plat::gfx::detail::pangoLibrary().pango_tab_array_free)
#define pango_tab_array_new (::plat::gfx::detail::pangoLibrary().pango_tab_array_new)
#define pango_tab_array_set_tab (::plat::gfx::detail::pangoLibrary().pango_tab_array_set_tab)
#endif
