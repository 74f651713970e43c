// The state steps of TWAIN acquisition and the warnings.
#include <plat/text.h>
#include <plat/ui/message_box.h>
#include <plat/ui/window_handle.h>

#include <cstring>
#include <string>

#include "debug_log.h"
#include "twap_state.h"

namespace adjunct::twap {

TwapState& twapState() {
  static TwapState s;
  return s;
}

void twapTrace(const char* text) { WriteDebugLog(text); }

namespace {

// A text of the application's record into a TW_STR32 field: zeros after it.
void copyText34(TW_STR32& to, const char* from) {
  plat::text::putTerminated(to, plat::text::terminatedText(from, sizeof(TW_STR32) - 1));
}

TW_UINT16 toManager(TW_UINT16 dat, TW_UINT16 msg, void* data) {
  TwapState& s = twapState();
  if (!s.dsm) return TWRC_FAILURE;
  return s.dsm(&s.app, nullptr, DG_CONTROL, dat, msg, data);
}

}  // namespace

void twapSetAppIdentity(TwapState& s) {
  const TWAP_APPINFO& a = *s.identity;
  s.app = TW_IDENTITY{};
  s.app.Version.MajorNum = a.wMajorNum;
  s.app.Version.MinorNum = a.wMinorNum;
  s.app.Version.Language = a.wLanguage;
  s.app.Version.Country = a.wCountry;
  copyText34(s.app.Version.Info, a.szInfo);
  s.app.ProtocolMajor = 1;
  s.app.ProtocolMinor = 6;
  s.app.SupportedGroups = DG_CONTROL | DG_IMAGE;
  copyText34(s.app.Manufacturer, a.szManufacturer);
  copyText34(s.app.ProductFamily, a.szProductFamily);
  copyText34(s.app.ProductName, a.szProductName);
}

void twapShowWarning(HWND owner, int kind) {
  TwapState& s = twapState();
  if (!s.bound()) return;
  int text = kind == 1 ? 0 : (kind >= 3 && kind <= 8) ? kind - 2 : 7;
  const char* t = s.texts->szText[text];
  std::string body(t, strnlen(t, sizeof s.texts->szText[text]));
  std::string caption(s.identity->szProductName, strnlen(s.identity->szProductName, sizeof s.identity->szProductName));
  plat::ui::messageBox(plat::ui::widgetOf(owner), body, caption,
                       plat::ui::mb::SetForeground | plat::ui::mb::IconWarning);
}

void twapNotify(HWND owner, uint32_t message, uint64_t wParam, int64_t lParam) {
  plat::message::sendMessage(owner, message, wParam, lParam);
}

void twapScanEnd(HWND owner) {
  TwapState& s = twapState();
  if (s.identity) twapNotify(owner, s.identity->uMsgScanEnd);
}

TW_UINT16 twapToSource(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
  TwapState& s = twapState();
  if (!s.dsm) return TWRC_FAILURE;
  return s.dsm(&s.app, &s.source, dg, dat, msg, data);
}

bool twapOpenDSM(HWND owner) {
  TwapState& s = twapState();
  if (s.dsmOpen) return true;
  // The manager must be where the platform loads it from.
  if (plat::Library::resolve(kDsmLibraryName).empty()) return false;
  s.dsmLibrary = plat::Library::load(kDsmLibraryName);
  s.dsm = s.dsmLibrary.function<DSMENTRYPROC>(kDsmEntryName);
  if (!s.dsm) {
    s.dsmLibrary.unload();
    return false;
  }
  HWND window = owner;
  if (toManager(DAT_PARENT, MSG_OPENDSM, &window) != TWRC_SUCCESS) {
    s.dsm = nullptr;
    s.dsmLibrary.unload();
    return false;
  }
  s.managerOwner = owner;
  s.dsmOpen = true;
  return true;
}

bool twapCloseDSM(HWND owner) {
  TwapState& s = twapState();
  if (!s.dsmOpen) return true;
  HWND window = s.managerOwner ? s.managerOwner : owner;
  TW_UINT16 rc = toManager(DAT_PARENT, MSG_CLOSEDSM, &window);
  s.dsmOpen = false;
  s.dsm = nullptr;
  s.dsmLibrary.unload();
  return rc == TWRC_SUCCESS;
}

bool twapOpenDS(HWND owner) {
  TwapState& s = twapState();
  if (s.dsOpen) return true;
  twapNotify(owner, s.identity->uMsgOpenDSStart);
  if (toManager(DAT_IDENTITY, MSG_OPENDS, &s.source) != TWRC_SUCCESS) return false;
  s.dsOpen = true;
  twapNotify(owner, s.identity->uMsgOpenDSEnd);
  return true;
}

TW_UINT16 twapManagerCondition() {
  TW_STATUS status{};
  return toManager(DAT_STATUS, MSG_GET, &status) == TWRC_SUCCESS ? status.ConditionCode : TWCC_SUCCESS;
}

bool twapCloseDS(HWND owner) {
  TwapState& s = twapState();
  if (!s.dsOpen) return true;
  twapNotify(owner, s.identity->uMsgCloseDSStart);
  if (toManager(DAT_IDENTITY, MSG_CLOSEDS, &s.source) != TWRC_SUCCESS) return false;
  s.dsOpen = false;
  twapNotify(owner, s.identity->uMsgCloseDSEnd);
  return true;
}

bool twapEnableDS(HWND owner, uint16_t showUI) {
  TwapState& s = twapState();
  if (s.dsEnabled) return true;
  twapNotify(owner, s.identity->uMsgEnableDSStart);
  TW_USERINTERFACE ui{showUI, 1, twWindowHandle(owner)};
  if (twapToSource(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) != TWRC_SUCCESS) return false;
  s.dsEnabled = true;
  twapNotify(owner, s.identity->uMsgEnableDSEnd);
  return true;
}

bool twapDisableDS(HWND owner) {
  TwapState& s = twapState();
  if (!s.dsEnabled) return true;
  twapNotify(owner, s.identity->uMsgDisableDSStart);
  TW_USERINTERFACE ui{255, 0, twWindowHandle(owner)};
  if (twapToSource(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui) != TWRC_SUCCESS) return false;
  s.dsEnabled = false;
  s.transferAllowed = false;
  twapNotify(owner, s.identity->uMsgDisableDSEnd);
  return true;
}

TW_UINT16 twapUserSelectDS() {
  TwapState& s = twapState();
  TW_IDENTITY chosen{};
  toManager(DAT_IDENTITY, MSG_GETDEFAULT, &chosen);
  TW_UINT16 rc = toManager(DAT_IDENTITY, MSG_USERSELECT, &chosen);
  if (rc == TWRC_SUCCESS) s.source = chosen;
  return rc;
}

void twapCloseAll(HWND owner) {
  twapDisableDS(owner);
  twapCloseDS(owner);
  twapCloseDSM(owner);
}

void twapCloseInOrder(HWND owner) {
  if (!twapDisableDS(owner)) {
    twapShowWarning(owner, 2);
    twapCloseAll(owner);
  } else if (twapCloseDS(owner)) {
    if (!twapCloseDSM(owner)) twapShowWarning(owner, 2);
  } else {
    twapShowWarning(owner, 2);
    twapCloseAll(owner);
  }
}

}  // namespace adjunct::twap
