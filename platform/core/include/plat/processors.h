#pragma once
// The processors this process may run on (its affinity), for work split
// across threads.
#include <plat/export.h>

namespace plat {

// At least 1.
PLAT_EXPORT unsigned allowedProcessors();

}  // namespace plat
