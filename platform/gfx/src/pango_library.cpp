#define PLAT_GFX_PANGO_LIBRARY_SOURCE
#include "pango_library.h"

namespace plat::gfx::detail {

// The cairo font map's library brings pango and its fontconfig back end
// with it, and each function is found in one of the three (GObject's in
// the library beneath them).
PLAT_SYSTEM_LIBRARY(PangoLibrary, pangoLibrary, "libpangocairo-1.0.so.0", "libpangocairo-1.0-0",
                    PLAT_GFX_PANGO_FUNCTIONS)

}  // namespace plat::gfx::detail
