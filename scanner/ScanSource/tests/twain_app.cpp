#include "twain_app.h"

#include <chrono>
#include <cstdio>
#include <cstring>

namespace scansource::testing {

namespace msg = plat::message;

TwainApp::TwainApp(const char* windowClass) {
  msg::Window::create(windowClass, "", msg::defWindowProc, window);
  std::snprintf(identity.ProductName, sizeof identity.ProductName, "%s", "Source Test");
  identity.ProtocolMajor = 1;
  identity.ProtocolMinor = 6;
  identity.SupportedGroups = DG_CONTROL | DG_IMAGE;
  dsm_ = plat::Library::load(kDsmLibraryName);
  entry_ = dsm_.function<DSMENTRYPROC>(kDsmEntryName);
}

TwainApp::~TwainApp() {
  if (source.Id) close();
  if (managerOpen_) {
    msg::HWND hwnd = window.handle();
    manager(DAT_PARENT, MSG_CLOSEDSM, &hwnd);
  }
}

bool TwainApp::openManager() {
  if (!entry_) return false;
  msg::HWND hwnd = window.handle();
  managerOpen_ = manager(DAT_PARENT, MSG_OPENDSM, &hwnd) == TWRC_SUCCESS;
  return managerOpen_;
}

bool TwainApp::findSource() {
  TW_IDENTITY id{};
  for (TW_UINT16 m = MSG_GETFIRST; manager(DAT_IDENTITY, m, &id) == TWRC_SUCCESS; m = MSG_GETNEXT) {
    if (std::strcmp(id.ProductName, kProduct) == 0) {
      source = id;
      return true;
    }
  }
  return false;
}

TW_UINT16 TwainApp::open() {
  const TW_UINT16 rc = manager(DAT_IDENTITY, MSG_OPENDS, &source);
  if (rc != TWRC_SUCCESS) source.Id = 0;
  return rc;
}

TW_UINT16 TwainApp::close() {
  const TW_UINT16 rc = manager(DAT_IDENTITY, MSG_CLOSEDS, &source);
  if (rc == TWRC_SUCCESS) source.Id = 0;
  return rc;
}

TW_UINT16 TwainApp::enable(bool showUi, bool withParent) {
  TW_USERINTERFACE ui{};
  ui.ShowUI = showUi ? 1 : 0;
  ui.hParent = withParent ? twWindowHandle(window.handle()) : nullptr;
  return call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
}

TW_UINT16 TwainApp::call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 m, void* data) {
  return entry_(&identity, &source, dg, dat, m, data);
}

TW_UINT16 TwainApp::manager(TW_UINT16 dat, TW_UINT16 m, void* data) {
  return entry_(&identity, nullptr, DG_CONTROL, dat, m, data);
}

TW_UINT16 TwainApp::condition() {
  TW_STATUS st{};
  if (call(DG_CONTROL, DAT_STATUS, MSG_GET, &st) != TWRC_SUCCESS) return 0xffff;
  return st.ConditionCode;
}

TW_UINT16 TwainApp::managerCondition() {
  TW_STATUS st{};
  if (manager(DAT_STATUS, MSG_GET, &st) != TWRC_SUCCESS) return 0xffff;
  return st.ConditionCode;
}

bool TwainApp::pumpUntil(const std::function<bool()>& done, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    msg::waitMessage(10);
    msg::Msg m;
    while (msg::peekMessage(m, msg::Peek::Remove)) {
      TW_EVENT event{&m, MSG_NULL};
      if (source.Id && call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event) == TWRC_DSEVENT) {
        if (event.TWMessage != MSG_NULL) notices.push_back(event.TWMessage);
        continue;
      }
      msg::dispatchMessage(m);
    }
  }
  return true;
}

bool TwainApp::noticed(TW_UINT16 notice) const {
  for (TW_UINT16 n : notices)
    if (n == notice) return true;
  return false;
}

}  // namespace scansource::testing
