#pragma once
// Removing a printer driver (its record goes; its files stay for other
// records that name them), and pointing a printer's queue at another CUPS
// backend.
#include <plat/export.h>

#include <cstdint>
#include <string_view>

namespace plat::spool {

// DeletePrinterDriver: UnknownPrinterDriver when there is none of that
// name, PrinterDriverInUse while a printer uses it.
PLAT_EXPORT uint32_t deletePrinterDriver(std::string_view environment, std::string_view name);

// Makes `deviceUri` the device of the printer's CUPS queue, so that its
// jobs go to that backend instead of a port.
PLAT_EXPORT uint32_t setQueueDevice(std::string_view printer, std::string_view deviceUri);

}  // namespace plat::spool
