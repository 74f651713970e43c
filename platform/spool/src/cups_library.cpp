/*
 * Defines cupsLibrary(), with CUPS names left unredirected by setting this first.
 */
#define PLAT_SPOOL_CUPS_LIBRARY_SOURCE
#include "cups_library.h"

namespace plat::spool::detail {

PLAT_REPORTED_SYSTEM_LIBRARY(CupsLibrary, cupsLibrary, kCupsSoname, PLAT_SPOOL_CUPS_FUNCTIONS)

}  // namespace plat::spool::detail
