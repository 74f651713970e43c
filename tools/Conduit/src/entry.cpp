// The library's entry point does no work: nothing is set up per process or
// per thread, so a load always succeeds.
#include <plat/export.h>

NV_ENTRY int NvLibraryAttach() {
  return plat::guardedEntry(0, [] { return 1; });
}
