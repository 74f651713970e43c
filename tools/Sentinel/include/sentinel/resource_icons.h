#pragma once
// The monitor's built-in icons: 128 the application, 130 and 131 the
// status page's arrows, 132 to 135 the tray's levels (normal, error,
// warning, power save).
#include <QIcon>

namespace sentinel {

QIcon ResourceIcon(int id);

}  // namespace sentinel
