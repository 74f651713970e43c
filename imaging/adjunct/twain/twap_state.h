#pragma once
// The process-wide TWAIN acquisition state and the steps that move it: the
// source manager and the source opened, enabled, disabled and closed, with
// the messages to the owner window around each step.
#include <adjunct/twap.h>
#include <plat/library.h>
#include <plat/twain.h>

#include <cstdint>

namespace adjunct::twap {

using plat::message::HWND;

struct TwapState {
  TWAP_SCANPARAM* scanParam = nullptr;
  const TWAP_APPINFO* identity = nullptr;  // the caller's record, or `internal` after TWAPProcInitEx
  const TWAP_APPINFO* callerEx = nullptr;  // the caller's record after TWAPProcInitEx only
  const TwapWarningTexts* texts = nullptr;
  TWAP_APPINFO internal{};
  TW_IDENTITY app{};
  TW_IDENTITY source{};
  plat::Library dsmLibrary;
  DSMENTRYPROC dsm = nullptr;
  HWND managerOwner = 0;
  bool dsmOpen = false;
  bool dsOpen = false;
  bool dsEnabled = false;
  bool transferAllowed = false;

  bool bound() const { return scanParam && identity && texts; }
};

TwapState& twapState();

void twapTrace(const char* text);
void twapSetAppIdentity(TwapState& s);
// The warning box of a kind (1 to 8), owned by the owner window.
void twapShowWarning(HWND owner, int kind);
// SendMessage of one of the identity's messages with wParam and lParam.
void twapNotify(HWND owner, uint32_t message, uint64_t wParam = 0, int64_t lParam = 0);
void twapScanEnd(HWND owner);
// A triplet to the open source.
TW_UINT16 twapToSource(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data);

bool twapOpenDSM(HWND owner);
bool twapCloseDSM(HWND owner);
bool twapOpenDS(HWND owner);
// The manager's condition code of its last failed triplet (read once: the
// manager clears it), TWCC_SUCCESS when it has none or cannot be asked.
TW_UINT16 twapManagerCondition();
bool twapCloseDS(HWND owner);
bool twapEnableDS(HWND owner, uint16_t showUI);
bool twapDisableDS(HWND owner);
TW_UINT16 twapUserSelectDS();
void twapCloseAll(HWND owner);
// Disable, close the source and then the manager, with the warnings of a
// failed step (the close request of a source and the end of the application).
void twapCloseInOrder(HWND owner);

// Negotiates the capabilities that the settings ask for; false when a
// failure stopped the scan (everything closed, the scan's end sent).
bool twapNegotiate(HWND owner);
// Transfers every pending image natively (the source announced them).
void twapTransferImage(HWND owner);

}  // namespace adjunct::twap
