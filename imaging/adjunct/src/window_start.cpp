// The start and end of the parts that show windows (see window_part.h).
#include "window_part.h"

#include "../plugin/send_internal.h"
#include "../print/print_state.h"
#include <adjunct/pluginbar/bar_state.h>

namespace adjunct {

// A failed print start ends the bar again, so that a later start begins
// afresh.
bool startWindows() {
  if (!pluginbar::PluginWndInitialize()) return false;
  if (!print::PrintRtnInit()) {
    pluginbar::PluginWndTerminate();
    return false;
  }
  return true;
}

void stopWindows() {
  pluginbar::PluginWndTerminate();
  print::PrintRtnExit();
  plugin::RemoveFilesOfEndedPrograms();
}

}  // namespace adjunct
