#pragma once
// QtxUiHost: a small stand-in for the driver's UI host.  It builds UIDATA
// for a printer, shows a property sheet with the pages of QTXRZMUI,
// answers their pfnComPropSheet calls and hands the edited settings back.
#include <plat/export.h>
#include <plat/spool.h>
#include <plat/spool_properties.h>

#include <cstdint>

// The user interface entries the spooler calls (plat/spool_properties.h).
extern "C" {
// The document sheet: the settings start from `in` (with kDmInBuffer) or
// the printer default (its "RQTN_DevMode" value, else the driver's
// defaults), are edited when kDmInPrompt is set, and are copied to `out`
// (420 bytes) with kDmOutBuffer.  Mode 0 returns the settings' size;
// otherwise 1 (OK) or 2 (cancelled), negative on failure.
NV_ENTRY int32_t DrvDocumentProperties(uint32_t parent, plat::spool::Handle printer, const char* deviceName,
                                       void* out, const void* in, uint32_t mode);
// The printer sheet (Device Options), whose page stores the printer data;
// 1 when OK was chosen, 2 cancelled, negative on failure.
NV_ENTRY int32_t DrvPrinterProperties(uint32_t parent, plat::spool::Handle printer);
}
