/*
 * Fills the fontconfig and harfbuzz tables; defining the macro before the include keeps the
 * header's redirects out of the filling.
 */
#define PLAT_GFX_FONT_LIBRARIES_SOURCE
#include "font_libraries.h"

namespace plat::gfx::detail {

PLAT_SYSTEM_LIBRARY(FontconfigLibrary, fontconfigLibrary, "libfontconfig.so.1", "libfontconfig1",
                    PLAT_GFX_FONTCONFIG_FUNCTIONS)
PLAT_SYSTEM_LIBRARY(HarfbuzzLibrary, harfbuzzLibrary, "libharfbuzz.so.0", "libharfbuzz0b",
                    PLAT_GFX_HARFBUZZ_FUNCTIONS)

}  // namespace plat::gfx::detail
