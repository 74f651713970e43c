#pragma once
// QTXRZMUI: the driver's property pages, added to the driver's UI host's
// sheet.  The host owns UIDATA and the sheet; MFCPropPage makes the three
// document pages (Paper/Layout, Handling, Quality) or the printer's Device
// Options page and hands each to the host through pfnComPropSheet.
#include <plat/export.h>
#include <plat/spool.h>
#include <qtxrzers/qtxrzers.h>
#include <rqtnsettings/driver_settings.h>

#include <cstddef>
#include <cstdint>

extern "C" {

// The host's common-property-sheet callback: function 0 adds a page handle
// (first parameter) and returns the host's handle for it; function 9 sets
// the sheet's result (first parameter the handle of the call's first page,
// second 1 for OK).
using PFNCOMPROPSHEET = intptr_t (*)(uint32_t sheet, uint32_t function, intptr_t param1, intptr_t param2);
inline constexpr uint32_t kCpsfnAddHPropSheetPage = 0, kCpsfnSetResult = 9;

// The host's record, in its Win32 field order with native pointers;
// the open printer sits at offset 16 as the query library expects.
struct UIDATA {
  uint32_t signature;
  uint32_t hWndOwner;          // parent of the About dialog
  uint32_t updatePermission;   // 0: the pages are read-only
  uint32_t reserved12;
  plat::spool::Handle hPrinter;
  const BPDIMAGE* bpd;  // the printer's PPD image
  void* reserved24;
  PFNCOMPROPSHEET pfnComPropSheet;
  uint32_t hComPropSheet;
  uint32_t reserved36;
  rqtn::PrinterData printerData;
  rqtn::RQTN_DevMode devmode;
  uint8_t hostPart[100];  // the rest of the host's record
};
static_assert(offsetof(UIDATA, hPrinter) == 16);

// The page-creation callback of every page; deletes the page object on release.
NV_ENTRY uint32_t PropPageCallback(uint32_t window, uint32_t message, uint32_t pageHandle);
inline constexpr uint32_t kPspcbRelease = 1, kPspcbCreate = 2;

// Adds the driver's pages to the host's sheet; 1 when all were added.
NV_ENTRY uint32_t MFCPropPage(const void* module, const char* printerName, const void* inDevmode, void* outDevmode,
                              UIDATA* uiData, uint32_t deviceProperties);

// Copies edited settings out to a caller's DEVMODE (public and private
// part, each sized by the record's own header); 1 on success.
NV_ENTRY uint32_t ConvertDevmodeOut(const void* source, const void* input, void* output);
}
