#define PLAT_GFX_CAIRO_LIBRARY_SOURCE
#include "cairo_library.h"

namespace plat::gfx::detail {

const CairoLibrary& cairoLibrary() {
  static const CairoLibrary bound = [] {
    CairoLibrary table;
    plat::bindSystemLibrary("libcairo.so.2", {PLAT_GFX_CAIRO_FUNCTIONS(PLAT_SYSTEM_SLOT)});
    return table;
  }();
  return bound;
}

}  // namespace plat::gfx::detail
