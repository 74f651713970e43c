#pragma once
// QtxUiHost: a small stand-in for the driver's UI host.  It builds UIDATA
// for a printer, shows a property sheet with the pages of QTXRZMUI,
// answers their pfnComPropSheet calls and hands the edited settings back.
#include <plat/export.h>
#include <plat/spool.h>

#include <cstdint>

// DocumentProperties modes.
inline constexpr uint32_t kDmOutBuffer = 2, kDmInPrompt = 4, kDmInBuffer = 8;

extern "C" {
// The document sheet: the settings start from `in` (with kDmInBuffer) or
// the printer default, are edited when kDmInPrompt is set, and are copied
// to `out` (420 bytes) with kDmOutBuffer.  Mode 0 returns the settings'
// size; otherwise 1 (OK) or 2 (cancelled), negative on failure.
NV_ENTRY int32_t NvDocumentProperties(uint32_t parent, plat::spool::Handle printer, const char* printerName,
                                      void* out, const void* in, uint32_t mode);
// The printer sheet (Device Options); 1 when OK was chosen, 2 cancelled,
// negative on failure.
NV_ENTRY int32_t NvPrinterProperties(uint32_t parent, plat::spool::Handle printer);
}
