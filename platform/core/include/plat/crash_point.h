#pragma once
// A crash chosen by a test: with NORVALENT_CRASH_AT=<n> in the environment,
// the n-th step a process takes ends it at once with SIGKILL, as kill -9
// would, so that a test can end a process between any two steps of a
// change on disk and look at what it left.  Every file operation that
// changes a file (an open that may write, a write, a length change, a
// writable mapping, a rename, a replace, a removal) is a step and counts
// before it acts.  Steps count from the last crashCountFromHere, the
// beginning of a change, which reads the variable, so that a test reaches
// every step of the change whatever the process did before; before the
// first one nothing counts.
// Without the variable a step costs one test of a flag.
#include "plat/export.h"

namespace plat {

PLAT_EXPORT void crashPoint();
PLAT_EXPORT void crashCountFromHere();

}  // namespace plat
