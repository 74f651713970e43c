/*
 * Instantiates the binding for libcairo.so.2 from the function list PLAT_GFX_CAIRO_FUNCTIONS.
 */
#define PLAT_GFX_CAIRO_LIBRARY_SOURCE
#include <plat/gfx/cairo_library.h>

namespace plat::gfx::detail {

PLAT_SYSTEM_LIBRARY(CairoLibrary, cairoLibrary, "libcairo.so.2", "libcairo2", PLAT_GFX_CAIRO_FUNCTIONS)

}  // namespace plat::gfx::detail
