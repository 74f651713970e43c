#define PLAT_GFX_PANGO_LIBRARY_SOURCE
#include "pango_library.h"

namespace plat::gfx::detail {

const PangoLibrary& pangoLibrary() {
  // The cairo font map's library brings pango and its fontconfig back end
  // with it, and each function is found in one of the three.
  static const PangoLibrary bound = [] {
    PangoLibrary table;
    plat::bindSystemLibrary("libpangocairo-1.0.so.0", {PLAT_GFX_PANGO_FUNCTIONS(PLAT_SYSTEM_SLOT)});
    return table;
  }();
  return bound;
}

}  // namespace plat::gfx::detail
