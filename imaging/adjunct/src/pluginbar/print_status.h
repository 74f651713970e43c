#pragma once
// The print states the bar shows: of its print button, and of the button of
// a printer-type sending place.  Both may be called from the print worker
// thread: the state is stored and the button repainted on the bar's own
// thread; the result tells at once whether there is a button to show it.
#include <cstdint>

namespace adjunct::pluginbar {

// Status 0 waiting, 1 print start, 2 printing, 3 printed (others show as
// waiting).  1, or 0 when no bar window exists.
int32_t PluginWndSetPrintStatus(uint8_t status);
// `tableIndex` counts every record of the table, hidden ones included.  0
// when no bar window exists, the index is not below the count, or the
// record is of neither printer type.
int32_t PluginWndSetPluginPrintStatus(uint8_t status, uint32_t tableIndex);

}  // namespace adjunct::pluginbar
