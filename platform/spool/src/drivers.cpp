// Removing printer drivers.
#include <plat/registry.h>
#include <plat/spool.h>
#include <plat/spool_drivers.h>

#include "internal.h"

#include <algorithm>

namespace plat::spool {

namespace {
constexpr uint32_t kDriverInUse = 3001;
}

uint32_t deletePrinterDriver(std::string_view environment, std::string_view name) {
  if (!environment.empty() && environment != kEnvironment) return error::UnknownPrinterDriver;
  DriverInfo driver;
  if (getDriver(name, driver) != error::Ok) return error::UnknownPrinterDriver;
  std::vector<PrinterInfo> printers;
  enumPrinters(kEnumLocal, 2, printers);
  if (std::any_of(printers.begin(), printers.end(), [&](const PrinterInfo& p) { return p.driverName == name; })) {
    return kDriverInUse;
  }
  plat::registry::deleteTree(plat::registry::Hive::LocalMachine, detail::driverKey(name));
  return error::Ok;
}

}  // namespace plat::spool
