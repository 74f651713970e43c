// The print states of the bar's buttons, set from any thread.
#include "pluginbar/print_status.h"

#include <plat/export.h>

#include <QMetaObject>
#include <QThread>

#include <mutex>

#include "debug_log.h"
#include <adjunct/pluginbar/bar_state.h>
#include "pluginbar/bar_window.h"

namespace adjunct::pluginbar {

namespace {

// Runs `apply` on the bar window's thread: at once when that is this
// thread, else queued (a posted call of a window that goes first is
// dropped with it).  The bar's lock keeps the window alive while posting.
template <class F>
bool onBarThread(F apply) {
  std::lock_guard<std::mutex> hold(barWindowLock());
  PluginBarWindow* w = barWindowLocked();
  if (!w) return false;
  if (QThread::currentThread() == w->thread()) {
    apply(w);
  } else {
    QMetaObject::invokeMethod(w, [w, apply] { apply(w); }, Qt::QueuedConnection);
  }
  return true;
}

}  // namespace

int32_t PluginWndSetPrintStatus(uint8_t status) {
  ::CommSubDebugLog("\tPluginWndSetPrintStatus() : start.");
  bool shown = onBarThread([status](PluginBarWindow* w) {
    if (status == barState().printStatus) return;
    ::CommSubDebugLog("\tPluginWndSetPrintStatus() : Update icon.");
    w->setPrintStatus(status);
  });
  ::CommSubDebugLog(shown ? "\tPluginWndSetPrintStatus() : Success end." : "\tPluginWndSetPrintStatus() : Failure end.");
  return shown ? 1 : 0;
}

int32_t PluginWndSetPluginPrintStatus(uint8_t status, uint32_t tableIndex) {
  {
    // The table is changed only on the bar's thread, by its dialogs and
    // reloads; a look at the type from the worker is a look at one field.
    const PluginTable& table = barState().table;
    if (tableIndex >= table.count || !isPrinterType(table.apps[tableIndex].applicationType)) return 0;
  }
  bool shown = onBarThread([status, tableIndex](PluginBarWindow* w) {
    PluginTable& table = barState().table;
    if (tableIndex >= table.count || table.apps[tableIndex].printStatus == status) return;
    table.apps[tableIndex].printStatus = status;
    w->repaintApplication(tableIndex);
  });
  return shown ? 1 : 0;
}

}  // namespace adjunct::pluginbar

NV_ENTRY int32_t PluginWndSetPrintStatus(uint32_t status) {
  return plat::guardedEntry<int32_t>(0, [&] { return adjunct::pluginbar::PluginWndSetPrintStatus(uint8_t(status)); });
}
