#pragma once
// fontconfig and harfbuzz, bound at the first font set-up or text rather
// than at the start: a program that loads this library and never lays out
// a text (a document copied through the image file library) starts
// without loading them, freetype and their other libraries.  Every use of
// their functions in this library goes through the tables below; include
// this header in place of theirs.
#include <fontconfig/fontconfig.h>
#include <hb.h>
#include <plat/system_library.h>

namespace plat::gfx::detail {

#define PLAT_GFX_FONTCONFIG_FUNCTIONS(X) \
  X(FcConfigAppFontAddFile) \
  X(FcConfigCreate) \
  X(FcConfigDestroy) \
  X(FcConfigGetFonts) \
  X(FcConfigParseAndLoadFromMemory) \
  X(FcConfigReference) \
  X(FcInit) \
  X(FcInitLoadConfigAndFonts) \
  X(FcLangSetHasLang) \
  X(FcPatternGetInteger) \
  X(FcPatternGetLangSet) \
  X(FcPatternGetString)

#define PLAT_GFX_HARFBUZZ_FUNCTIONS(X) \
  X(hb_blob_destroy) \
  X(hb_blob_get_data) \
  X(hb_face_get_upem) \
  X(hb_face_reference_table) \
  X(hb_font_create) \
  X(hb_font_destroy) \
  X(hb_font_get_face) \
  X(hb_font_get_h_extents)

struct FontconfigLibrary {
  PLAT_GFX_FONTCONFIG_FUNCTIONS(PLAT_SYSTEM_FUNCTION)
};
struct HarfbuzzLibrary {
  PLAT_GFX_HARFBUZZ_FUNCTIONS(PLAT_SYSTEM_FUNCTION)
};

// The tables, bound at the first call (from any thread).
const FontconfigLibrary& fontconfigLibrary();
const HarfbuzzLibrary& harfbuzzLibrary();

}  // namespace plat::gfx::detail

// The library's own table filling sees the names as they are.
#ifndef PLAT_GFX_FONT_LIBRARIES_SOURCE
#define FcConfigAppFontAddFile (::plat::gfx::detail::fontconfigLibrary().FcConfigAppFontAddFile)
#define FcConfigCreate (::plat::gfx::detail::fontconfigLibrary().FcConfigCreate)
#define FcConfigDestroy (::plat::gfx::detail::fontconfigLibrary().FcConfigDestroy)
#define FcConfigGetFonts (::plat::gfx::detail::fontconfigLibrary().FcConfigGetFonts)
#define FcConfigParseAndLoadFromMemory (::plat::gfx::detail::fontconfigLibrary().FcConfigParseAndLoadFromMemory)
#define FcConfigReference (::plat::gfx::detail::fontconfigLibrary().FcConfigReference)
#define FcInit (::plat::gfx::detail::fontconfigLibrary().FcInit)
#define FcInitLoadConfigAndFonts (::plat::gfx::detail::fontconfigLibrary().FcInitLoadConfigAndFonts)
#define FcLangSetHasLang (::plat::gfx::detail::fontconfigLibrary().FcLangSetHasLang)
#define FcPatternGetInteger (::plat::gfx::detail::fontconfigLibrary().FcPatternGetInteger)
#define FcPatternGetLangSet (::plat::gfx::detail::fontconfigLibrary().FcPatternGetLangSet)
#define FcPatternGetString (::plat::gfx::detail::fontconfigLibrary().FcPatternGetString)
#define hb_blob_destroy (::plat::gfx::detail::harfbuzzLibrary().hb_blob_destroy)
#define hb_blob_get_data (::plat::gfx::detail::harfbuzzLibrary().hb_blob_get_data)
#define hb_face_get_upem (::plat::gfx::detail::harfbuzzLibrary().hb_face_get_upem)
#define hb_face_reference_table (::plat::gfx::detail::harfbuzzLibrary().hb_face_reference_table)
#define hb_font_create (::plat::gfx::detail::harfbuzzLibrary().hb_font_create)
#define hb_font_destroy (::plat::gfx::detail::harfbuzzLibrary().hb_font_destroy)
#define hb_font_get_face (::plat::gfx::detail::harfbuzzLibrary().hb_font_get_face)
#define hb_font_get_h_extents (::plat::gfx::detail::harfbuzzLibrary().hb_font_get_h_extents)
#endif
