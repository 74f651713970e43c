#pragma once
// TWAIN acquisition for applications: the settings, identity and warning
// records that an application binds once, and the six exported functions.
// Every scanned image reaches the application's window as a packed DIB in
// global memory (message uMsgImageTransfer, wParam the handle), which then
// belongs to the application: it frees it with twGlobalFree (the same
// allocator as iiGlobalFree).
#include <plat/export.h>
#include <plat/message.h>

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// The scan settings.  A capability is negotiated only when its switch is 1;
// an on-failure action of 3 stops the scan with a warning, any other value
// ignores the failure; a check action of 3 checks the images delivered.
struct TWAP_SCANPARAM {
  uint16_t wPixelTypeNego;
  uint16_t wPixelType;  // TWPT value: 0 black and white
  uint16_t wPixelTypeFailAction;
  uint16_t wPixelTypeCheckAction;
  uint16_t wPageCountNego;
  int16_t nPageCount;
  uint16_t wPageCountFailAction;
  uint16_t wResolutionNego;
  float fXResolution;  // dots per inch
  float fYResolution;
  uint16_t wResolutionFailAction;
  uint16_t wResolutionCheckAction;
  uint16_t wPixelFlavorNego;
  uint16_t wPixelFlavor;
  uint16_t wPixelFlavorFailAction;
  uint16_t wThresholdNego;
  float fThreshold;
  uint16_t wThresholdFailAction;
  uint16_t wFeederNego;
  uint16_t wFeederFailAction;
};
static_assert(sizeof(TWAP_SCANPARAM) == 46);
static_assert(offsetof(TWAP_SCANPARAM, fXResolution) == 16);
static_assert(offsetof(TWAP_SCANPARAM, fThreshold) == 36);

// The application's TWAIN identity and the messages through which the
// library reports to its window (a number of 0 is sent as it is).
struct TWAP_APPINFO {
  char szManufacturer[34];
  char szProductFamily[34];
  char szProductName[34];  // also the caption of every warning box
  uint16_t wMajorNum;
  uint16_t wMinorNum;
  uint16_t wLanguage;
  uint16_t wCountry;
  char szInfo[34];
  uint32_t uMsgOpenDSStart;
  uint32_t uMsgOpenDSEnd;
  uint32_t uMsgCloseDSStart;
  uint32_t uMsgCloseDSEnd;
  uint32_t uMsgEnableDSStart;
  uint32_t uMsgEnableDSEnd;
  uint32_t uMsgDisableDSStart;
  uint32_t uMsgDisableDSEnd;
  uint32_t uMsgImageTransfer;  // wParam the DIB handle, lParam the transfers still pending (low 16 bits)
  uint32_t uMsgScanEnd;        // wParam 0, lParam 0
  uint32_t uMsgTransferError;  // wParam 1 failed, 0 cancelled; only after TWAPProcInitEx
};
static_assert(offsetof(TWAP_APPINFO, szProductFamily) == 34);
static_assert(offsetof(TWAP_APPINFO, szProductName) == 68);
static_assert(offsetof(TWAP_APPINFO, wMajorNum) == 102);
static_assert(offsetof(TWAP_APPINFO, szInfo) == 110);
static_assert(offsetof(TWAP_APPINFO, uMsgOpenDSStart) == 144);
static_assert(offsetof(TWAP_APPINFO, uMsgScanEnd) == 180);
static_assert(offsetof(TWAP_APPINFO, uMsgTransferError) == 184);
static_assert(sizeof(TWAP_APPINFO) == 188);

// The eight warning texts, chosen by warning kind: text 1 a source is
// already open, texts 2 to 7 kinds 3 to 8 (a setting was not accepted),
// text 8 any other TWAIN failure.
struct TwapWarningTexts {
  char szText[8][256];
};
static_assert(sizeof(TwapWarningTexts) == 2048);

#pragma pack(pop)

// Binds the three records (kept alive by the caller) and builds the
// application's identity; no transfer-error message is ever sent.
NV_ENTRY void TWAPProcInit(TWAP_SCANPARAM* scanParam, TWAP_APPINFO* appInfo, TwapWarningTexts* warningTexts);
// The same, with a copy of the identity and messages and the transfer-error message.
NV_ENTRY void TWAPProcInitEx(TWAP_SCANPARAM* scanParam, TWAP_APPINFO* appInfo, TwapWarningTexts* warningTexts);
// Lets the user choose the data source; the choice becomes the default source.
NV_ENTRY void TWAPProcSelectDS(plat::message::HWND owner);
// Copies the settings into the bound record and starts a scan from the
// default source; showUI goes to the source as it is.
NV_ENTRY void TWAPScanImage(plat::message::HWND owner, uint16_t showUI, const TWAP_SCANPARAM* scanParam);
// Offers one window message to the source: 1 when it was the source's (the
// application drops it then), 0 otherwise.
NV_ENTRY int32_t TWAPProcMessage(const plat::message::Msg* msg, plat::message::HWND owner);
// Closes whatever is open, at the application's exit.
NV_ENTRY void TWAPProcEnd(plat::message::HWND owner);
