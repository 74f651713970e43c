#define PLAT_SHELL_GIO_LIBRARY_SOURCE
#include "gio_library.h"

namespace plat::shell::detail {

const GioLibrary& gioLibrary() {
  static const GioLibrary bound = [] {
    GioLibrary table;
    plat::bindSystemLibrary("libgio-2.0.so.0", {PLAT_SHELL_GIO_FUNCTIONS(PLAT_SYSTEM_SLOT)});
    return table;
  }();
  return bound;
}

}  // namespace plat::shell::detail
