// A library whose attach entry refuses its load unless the environment
// allows it, and counts how often it ran.
#include <plat/export.h>

#include <stdlib.h>

namespace {
int attachCount = 0;
}

NV_ENTRY int NvLibraryAttach() {
  ++attachCount;
  return getenv("PLAT_REFUSE_LIB_ACCEPT") != nullptr;
}
NV_ENTRY int RefuseAttachCount() { return attachCount; }
