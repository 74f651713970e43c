// The exported TWAIN functions.
#include <cstring>

#include "twap_state.h"

namespace adjunct::twap {

namespace {

void bindRecords(TWAP_SCANPARAM* scanParam, const TWAP_APPINFO* identity, const TWAP_APPINFO* callerEx,
                 TwapWarningTexts* texts) {
  TwapState& s = twapState();
  s.dsm = nullptr;
  s.dsmLibrary.unload();
  s.dsmOpen = s.dsOpen = s.dsEnabled = s.transferAllowed = false;
  s.scanParam = scanParam;
  s.identity = identity;
  s.callerEx = callerEx;
  s.texts = texts;
  s.source = TW_IDENTITY{};
  if (identity) twapSetAppIdentity(s);
}

void selectSource(HWND owner) {
  TwapState& s = twapState();
  if (s.dsOpen) {
    twapShowWarning(owner, 1);
    return;
  }
  if (!twapOpenDSM(owner)) {
    twapShowWarning(owner, 2);
    return;
  }
  TW_UINT16 rc = twapUserSelectDS();
  if (rc != TWRC_SUCCESS && rc != TWRC_CANCEL) {
    twapShowWarning(owner, 2);
    twapCloseAll(owner);
    return;
  }
  if (!twapCloseDSM(owner)) twapShowWarning(owner, 2);
}

void scanImage(HWND owner, uint16_t showUI, const TWAP_SCANPARAM* settings) {
  TwapState& s = twapState();
  // The record's own size: the settings end there.
  if (settings && settings != s.scanParam) std::memcpy(s.scanParam, settings, sizeof(TWAP_SCANPARAM));
  if (s.dsOpen) {
    twapShowWarning(owner, 1);
    twapScanEnd(owner);
    return;
  }
  // An unnamed identity opens the default source.
  s.source.Id = 0;
  s.source.ProductName[0] = 0;
  s.transferAllowed = false;
  if (!twapOpenDSM(owner)) {
    twapShowWarning(owner, 2);
    twapScanEnd(owner);
    return;
  }
  if (!twapOpenDS(owner)) {
    // A source that another program holds (the scanner open on its own)
    // is busy, not broken: the busy warning says so.
    twapShowWarning(owner, twapManagerCondition() == TWCC_MAXCONNECTIONS ? 1 : 2);
    twapCloseAll(owner);
    twapScanEnd(owner);
    return;
  }
  if (!twapNegotiate(owner)) return;
  if (!twapEnableDS(owner, showUI)) {
    twapShowWarning(owner, 2);
    twapCloseAll(owner);
    twapScanEnd(owner);
    return;
  }
  s.transferAllowed = true;
}

int32_t processMessage(const plat::message::Msg* msg, HWND owner) {
  TwapState& s = twapState();
  if (!s.dsmOpen || !s.dsOpen || !msg) return 0;
  TW_EVENT event{const_cast<plat::message::Msg*>(msg), MSG_NULL};
  TW_UINT16 rc = twapToSource(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
  if (event.TWMessage == MSG_XFERREADY) {
    adjunct::twap::twapTrace("\tTwain interface : TWAPProcMessage() [MSG_XFERREADY]");
    if (s.transferAllowed) twapTransferImage(owner);
    if (!s.dsmOpen) twapScanEnd(owner);
  } else if (event.TWMessage == MSG_CLOSEDSREQ) {
    adjunct::twap::twapTrace("\tTwain interface : TWAPProcMessage() [MSG_CLOSEDSREQ]");
    twapCloseInOrder(owner);
    twapScanEnd(owner);
  }
  return rc == TWRC_DSEVENT ? 1 : 0;
}

}  // namespace
}  // namespace adjunct::twap

NV_ENTRY void TWAPProcInit(TWAP_SCANPARAM* scanParam, TWAP_APPINFO* appInfo, TwapWarningTexts* warningTexts) {
  plat::guardedEntry([&] {
    adjunct::twap::twapTrace("\tTwain interface : TWAPProcInit()");
    adjunct::twap::bindRecords(scanParam, appInfo, nullptr, warningTexts);
  });
}

NV_ENTRY void TWAPProcInitEx(TWAP_SCANPARAM* scanParam, TWAP_APPINFO* appInfo, TwapWarningTexts* warningTexts) {
  plat::guardedEntry([&] {
    adjunct::twap::twapTrace("\tTwain interface : TWAPProcInitEx()");
    auto& s = adjunct::twap::twapState();
    s.internal = TWAP_APPINFO{};
    // The identity, its version and the ten messages; not the last field.
    if (appInfo) std::memcpy(&s.internal, appInfo, offsetof(TWAP_APPINFO, uMsgTransferError));
    adjunct::twap::bindRecords(scanParam, appInfo ? &s.internal : nullptr, appInfo, warningTexts);
  });
}

NV_ENTRY void TWAPProcSelectDS(plat::message::HWND owner) {
  plat::guardedEntry([&] {
    adjunct::twap::twapTrace("\tTwain interface : TWAPProcSelectDS()");
    if (adjunct::twap::twapState().bound()) adjunct::twap::selectSource(owner);
  });
}

NV_ENTRY void TWAPScanImage(plat::message::HWND owner, uint16_t showUI, const TWAP_SCANPARAM* scanParam) {
  plat::guardedEntry([&] {
    adjunct::twap::twapTrace("\tTwain interface : TWAPScanImage()");
    if (adjunct::twap::twapState().bound()) adjunct::twap::scanImage(owner, showUI, scanParam);
  });
}

NV_ENTRY int32_t TWAPProcMessage(const plat::message::Msg* msg, plat::message::HWND owner) {
  return plat::guardedEntry(int32_t(0), [&] { return adjunct::twap::processMessage(msg, owner); });
}

NV_ENTRY void TWAPProcEnd(plat::message::HWND owner) {
  plat::guardedEntry([&] {
    adjunct::twap::twapTrace("\tTwain interface : TWAPProcEnd()");
    if (adjunct::twap::twapState().bound()) adjunct::twap::twapCloseInOrder(owner);
  });
}
