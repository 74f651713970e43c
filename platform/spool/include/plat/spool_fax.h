#pragma once
// The fax printer: a CUPS queue whose backend (NvFaxBackend, the scheme
// "nvfax") prints every job as black-and-white fax pages, 200 dots per
// inch and coded T.4 one-dimensionally, appended to the TIFF that the
// registry value "TIFFFILE NAME" of a key names, under the named lock its
// value "OBJECT NAME" names (the fax tools' document TIFF and TIFF lock).
// CUPS's own filters make the raster the backend reads, so any program
// that prints PDF, PostScript, text or images prints to it.
#include <plat/export.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace plat::spool {

inline constexpr const char* kFaxBackendScheme = "nvfax";

// The device URI of a fax printer for the registry key (under
// HKEY_LOCAL_MACHINE) of the two values, and the key back from a URI
// ("" for a URI of another scheme).
PLAT_EXPORT std::string faxPrinterUri(std::string_view faxKey);
PLAT_EXPORT std::string faxKeyOfUri(std::string_view uri);
// The queue's PPD: 200 dpi 8-bit grey raster handed to the backend as it
// is, A4 and Letter.
PLAT_EXPORT std::string faxPrinterPpdText();

// The CUPS queue of the fax printer `name` (CUPS takes no blanks in names).
PLAT_EXPORT std::string faxPrinterQueue(std::string_view name);
// Adds (or changes) the queue of printer `name`, accepting jobs; a job
// that cannot be printed is aborted, never the queue stopped.  0, or
// error::ServerUnavailable when CUPS does not take it.
PLAT_EXPORT uint32_t addFaxPrinter(std::string_view name, std::string_view faxKey);

}  // namespace plat::spool
