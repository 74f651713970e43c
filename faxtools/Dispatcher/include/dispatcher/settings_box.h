#pragma once
// ReadSettings of the fax sender's start: the settings checked, and on a
// failure the box that names it.
#include <faxtools/settings.h>

#include <cstdint>

namespace dispatcher {

class Messages;

// checkSettings, and on failure its box (critical icon): 0 or -1.
int32_t readSettings(DispatcherSettings& s, const Messages& messages);

}  // namespace dispatcher
