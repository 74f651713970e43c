// AdjunctWnd.so's own entries: the state it shares with the Adjunct.so that
// loaded it, and the start and end of its parts (see window_part.h).
#include <plat/export.h>

#include "state.h"
#include "window_part.h"

namespace adjunct {

namespace {
CommSubState* gShared = nullptr;
}  // namespace

// The loading library's state: configuration, bound libraries, log switch.
CommSubState& commSubState() {
  static CommSubState unattached;
  return gShared ? *gShared : unattached;
}

}  // namespace adjunct

NV_ENTRY void AdjunctWndAttach(adjunct::CommSubState* state) { adjunct::gShared = state; }

NV_ENTRY int32_t AdjunctWndStart() {
  return plat::guardedEntry<int32_t>(0, [] { return adjunct::startWindows() ? 1 : 0; });
}

NV_ENTRY void AdjunctWndStop() {
  plat::guardedEntry([] { adjunct::stopWindows(); });
}
