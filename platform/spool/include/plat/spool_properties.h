#pragma once
// Document and printer properties through the printer driver's user
// interface library: the driver's configuration file, loaded for the call,
// with the two entries below.  A driver without such a library has no
// properties to show.
#include <plat/export.h>
#include <plat/spool.h>

#include <cstdint>
#include <string_view>

namespace plat::spool {

// DocumentProperties modes (or'ed): copy the settings out, show the
// document sheet, start from the caller's settings.
inline constexpr uint32_t kDmOutBuffer = 2;
inline constexpr uint32_t kDmInPrompt = 4;
inline constexpr uint32_t kDmInBuffer = 8;

// The dialog results.
inline constexpr int32_t kPropertiesOk = 1;
inline constexpr int32_t kPropertiesCancelled = 2;

// The entries of a driver's user interface library.  The document entry
// takes the settings from `in` (with kDmInBuffer) or the printer's
// defaults, shows the document sheet with kDmInPrompt and copies the
// settings to `out` with kDmOutBuffer; mode 0 answers the size of the
// driver's settings.  Both answer kPropertiesOk or kPropertiesCancelled,
// negative on failure.
using DrvDocumentPropertiesFn = int32_t (*)(uint32_t parent, Handle printer, const char* deviceName, void* out,
                                            const void* in, uint32_t mode);
using DrvPrinterPropertiesFn = int32_t (*)(uint32_t parent, Handle printer);
inline constexpr const char* kDrvDocumentProperties = "DrvDocumentProperties";
inline constexpr const char* kDrvPrinterProperties = "DrvPrinterProperties";

// DocumentProperties: the driver's answer; -1 when the handle is no open
// printer or its driver has no user interface library.  `parent` is a
// window id (plat/ui/window_handle.h), 0 for none.
PLAT_EXPORT int32_t documentProperties(uint32_t parent, Handle printer, std::string_view deviceName, void* out,
                                       const void* in, uint32_t mode);

// PrinterProperties: the printer sheet.  Ok when OK was chosen, Cancelled
// when it was cancelled, InvalidHandle, NotSupported for a driver without
// a user interface library, WriteFault when the driver failed.
PLAT_EXPORT uint32_t printerProperties(uint32_t parent, Handle printer);

}  // namespace plat::spool
