/*
 * Defines the table of Little CMS functions, with the redirecting macros switched off so that the
 * names stay plain.
 */
#define HUESHIFT_LCMS2_LIBRARY_SOURCE
#include "lcms2_library.h"

namespace hueshift {

PLAT_REPORTED_SYSTEM_LIBRARY(Lcms2Library, lcms2Library, "liblcms2.so.2", HUESHIFT_LCMS2_FUNCTIONS)

}  // namespace hueshift
