// The exported queries of the sending places, the transmission check and
// the opening of the setup dialog.
#include <plat/export.h>
#include <plat/ui/application.h>
#include <plat/ui/message_box.h>
#include <plat/ui/modal_run.h>
#include <plat/ui/window_handle.h>

#include <QApplication>

#include <algorithm>
#include <cstring>
#include <string>

#include <adjunct/pluginbar/bar_state.h>
#include "debug_log.h"
#include "pluginbar/bar_exports.h"
#include "pluginbar/bar_registration.h"
#include "pluginbar/bar_window.h"
#include <adjunct/pluginbar/setup_dialog.h>
#include "state.h"

namespace adjunct::pluginbar {

namespace {

const PluginApplication* visibleApp(uint32_t n) {
  const BarState& bar = barState();
  int32_t slot = visibleSlot(bar.table, n);
  return slot < 0 ? nullptr : &bar.table.apps[size_t(slot)];
}

// Formats that hold a whole document in one file: one window per document.
bool wholeDocumentFormat(uint8_t format) { return format == 1 || format == 4 || format == 6; }

}  // namespace

QWidget* ownerWidget() { return barState().ownerQt; }

uint8_t executionCheck(uint32_t n, uint32_t documents, const uint32_t* pages, bool show) {
  const PluginApplication* app = visibleApp(n);
  if (!app) return 255;
  if (isPrinterType(app->applicationType)) return 0;
  uint64_t limit = app->transmissionCheckCount < 0 ? 0 : uint64_t(app->transmissionCheckCount);
  uint64_t windows = 0;
  if (wholeDocumentFormat(app->fileFormat)) {
    windows = documents;
  } else {
    for (uint32_t d = 0; d < documents && pages; ++d) {
      windows += pages[d];
      if (windows > limit) break;
    }
  }
  bool due = app->transmissionCheckMessage == 1 && (limit <= 1 || windows >= limit);
  if (!due) return 0;
  if (!show) return 1;
  const PluginWndSettings& s = barState().settings;
  std::string text = windows > 1 ? s.transChkMessage1 + " " + std::to_string(limit) + " " + s.transChkMessage2 + "\n" +
                                       s.transChkMessage3
                                 : s.transChkMessage3;
  int answer =
      plat::ui::messageBox(ownerWidget(), text, s.transChkCaption, plat::ui::mb::YesNo | plat::ui::mb::IconWarning);
  return answer == plat::ui::id::Yes ? 0 : 255;
}

int32_t openSetupDialog(HWND owner) {
  BarState& bar = barState();
  if (!takeSetupGuard(bar.place, owner)) return 0;
  int32_t shown = 0;
  if (bar.runSetupDialog) {
    shown = bar.runSetupDialog(owner) ? 1 : 0;
  } else if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
    // A dialog needs a program with a window system.
    SetupDialog dialog(plat::ui::widgetOf(owner));
    // After a forced end (a logout) the dialog does not open: its caller is
    // not told it was shown.
    const bool opens = !plat::ui::Application::endForced();
    plat::ui::runModal(dialog);
    shown = opens ? 1 : 0;
  }
  releaseSetupGuard(bar.place);
  return shown;
}

}  // namespace adjunct::pluginbar

namespace pb = adjunct::pluginbar;

NV_ENTRY uint32_t PluginWndGetNumberOfPluginApplication() {
  return plat::guardedEntry<uint32_t>(0u, [] { return pb::visibleCount(pb::barState().table); });
}

NV_ENTRY int32_t PluginWndGetPluginApplicatoinName(uint32_t n, char* buffer, uint32_t size) {
  return plat::guardedEntry<int32_t>(0, [&] {
    const pb::PluginApplication* app = pb::visibleApp(n);
    if (!app || !buffer || size == 0) return 0;
    std::memset(buffer, 0, size);
    std::memcpy(buffer, app->name.data(), std::min<size_t>(size - 1, app->name.size()));
    return 1;
  });
}

NV_ENTRY uintptr_t PluginWndGetPluginApplicationIcon16(uint32_t n) {
  return plat::guardedEntry<uintptr_t>(0, [&] {
    const pb::PluginApplication* app = pb::visibleApp(n);
    return app ? app->smallIcon : uintptr_t(0);
  });
}

NV_ENTRY uintptr_t PluginWndGetPluginApplicationIcon32(uint32_t n) {
  return plat::guardedEntry<uintptr_t>(0, [&] {
    const pb::PluginApplication* app = pb::visibleApp(n);
    return app ? app->largeIcon : uintptr_t(0);
  });
}

NV_ENTRY uint8_t PluginWndGetPluginApplicationImageUpdateFlag(uint32_t n) {
  return plat::guardedEntry<uint8_t>(0, [&] {
    const pb::PluginApplication* app = pb::visibleApp(n);
    return app ? app->imageUpdate : uint8_t(0);
  });
}

NV_ENTRY uint8_t PluginWndGetPluginApplicationTransferFileFormat(uint32_t n) {
  return plat::guardedEntry<uint8_t>(0, [&] {
    const pb::PluginApplication* app = pb::visibleApp(n);
    return app ? app->fileFormat : uint8_t(0);
  });
}

NV_ENTRY uint8_t PlugInWndExecutionCheckOfPluginApplication(uint32_t n, uint32_t documents, const uint32_t* pages,
                                                            int32_t showMessage) {
  return plat::guardedEntry<uint8_t>(255, [&] { return pb::executionCheck(n, documents, pages, showMessage != 0); });
}

NV_ENTRY int32_t PlugInWndOpenPluginSetupDialog(uint32_t owner) {
  return plat::guardedEntry<int32_t>(0, [&] { return pb::openSetupDialog(owner); });
}

namespace adjunct::pluginbar {

namespace {

// A bar is made only in a program with a window system and a host widget
// of this process: the library also starts in programs without windows.
uint32_t createBar(HWND parent, const BarRectArg* rect, uint32_t id, uint32_t base) {
  BarState& bar = barState();
  if (bar.barCreated || !rect) return 0;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return 0;
  QWidget* host = plat::ui::widgetOf(parent);
  if (!host) return 0;
  bar.ownerWnd = parent;
  bar.ownerQt = host;
  bar.baseMsg = base;
  auto* window = new PluginBarWindow(host, commSubState().configPath);
  if (!window->handle()) {
    delete window;
    bar.ownerWnd = 0;
    bar.ownerQt = nullptr;
    return 0;
  }
  window->setProperty("plat.ui.childId", id);
  window->setGeometry(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
  window->show();
  bar.barWnd = window->handle();
  bar.barCreated = true;
  registerWhenShown(window);
  return bar.barWnd;
}

int32_t destroyBar() {
  BarState& bar = barState();
  if (!bar.barCreated) return 0;
  delete barWindow();
  if (bar.running) UnregisterRunningPluginBar(bar.place, bar.ownSlot);
  bar.running = false;
  bar.barCreated = false;
  bar.barWnd = 0;
  bar.ownerWnd = 0;
  bar.ownerQt = nullptr;
  return 1;
}

}  // namespace

int32_t PluginWndDestroy() { return destroyBar(); }

}  // namespace adjunct::pluginbar

NV_ENTRY uint32_t PluginWndCreate(uint32_t parent, const pb::BarRectArg* rect, uint32_t id, uint32_t base) {
  return plat::guardedEntry<uint32_t>(0u, [&] { return pb::createBar(parent, rect, id, base); });
}

NV_ENTRY int32_t PluginWndDestroy() {
  return plat::guardedEntry<int32_t>(0, [] { return pb::destroyBar(); });
}

NV_ENTRY int32_t PluginWndChgSize(const pb::BarRectArg* rect) {
  return plat::guardedEntry<int32_t>(0, [&] {
    pb::PluginBarWindow* w = pb::barWindow();
    if (!pb::barState().barCreated || !w || !rect) return 0;
    w->setGeometry(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    w->show();
    return 1;
  });
}

NV_ENTRY int32_t PluginWndSetDustBoxStatus(uint32_t status) {
  return plat::guardedEntry<int32_t>(0, [&] {
    pb::PluginBarWindow* w = pb::barWindow();
    if (!pb::barState().barCreated || !w) return 0;
    if (uint8_t(status) != pb::barState().dustBoxStatus) w->setDustBoxFull(uint8_t(status));
    return 1;
  });
}
