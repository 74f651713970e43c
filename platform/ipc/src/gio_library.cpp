/*
 * Binds the GIO function table with the header's redirecting macros switched off.
 */
#define PLAT_SHELL_GIO_LIBRARY_SOURCE
#include "gio_library.h"

namespace plat::shell::detail {

PLAT_SYSTEM_LIBRARY(GioLibrary, gioLibrary, "libgio-2.0.so.0", "libglib2.0-0", PLAT_SHELL_GIO_FUNCTIONS)

}  // namespace plat::shell::detail
