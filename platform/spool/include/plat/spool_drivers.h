#pragma once
// Removing a printer driver: its record goes; its files stay for other
// records that name them.
#include <plat/export.h>

#include <cstdint>
#include <string_view>

namespace plat::spool {

// DeletePrinterDriver: UnknownPrinterDriver when there is none of that
// name, PrinterDriverInUse while a printer uses it.
PLAT_EXPORT uint32_t deletePrinterDriver(std::string_view environment, std::string_view name);

}  // namespace plat::spool
