/*
 * Defines spoolCairo(); the macro must precede the include, or cairo's names redirect.
 */
#define PLAT_SPOOL_CAIRO_LIBRARY_SOURCE
#include "cairo_calls.h"

namespace plat::spool::detail {

PLAT_SYSTEM_LIBRARY(SpoolCairo, spoolCairo, "libcairo.so.2", "libcairo2", PLAT_SPOOL_CAIRO_FUNCTIONS)

}  // namespace plat::spool::detail
