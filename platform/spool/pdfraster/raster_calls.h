#pragma once
// The CUPS raster calls of the page join, bound at the first join: one
// rasteriser, the filter's usual case, joins nothing, and libcups with the
// twenty or so libraries it brings (TLS, Kerberos, service discovery)
// stays unloaded by the filter.
#include <cups/raster.h>
#include <plat/system_library.h>

namespace nvpdfraster {

#define NVPDFRASTER_RASTER_FUNCTIONS(X) \
  X(cupsRasterOpen)                     \
  X(cupsRasterOpenIO)                   \
  X(cupsRasterClose)                    \
  X(cupsRasterReadHeader2)              \
  X(cupsRasterWriteHeader2)             \
  X(cupsRasterReadPixels)               \
  X(cupsRasterWritePixels)

struct RasterCalls {
  NVPDFRASTER_RASTER_FUNCTIONS(PLAT_SYSTEM_FUNCTION)
};

inline PLAT_SYSTEM_LIBRARY(RasterCalls, rasterCalls, "libcups.so.2", "libcups2", NVPDFRASTER_RASTER_FUNCTIONS)

}  // namespace nvpdfraster
