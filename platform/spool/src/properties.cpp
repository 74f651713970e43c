// Document and printer properties: the driver's user interface library is
// loaded from its configuration file for each call.
#include <plat/library.h>
#include <plat/spool_properties.h>

#include <string>

namespace plat::spool {

namespace {

// The printer's user interface library, or an unloaded one.
Library propertiesLibrary(Handle printer) {
  DriverInfo d;
  if (printer == nullptr || getPrinterDriver(printer, 2, d) != error::Ok || d.configFile.empty()) return {};
  return Library::load(d.configFile);
}

}  // namespace

int32_t documentProperties(uint32_t parent, Handle printer, std::string_view deviceName, void* out, const void* in,
                           uint32_t mode) {
  Library ui = propertiesLibrary(printer);
  auto entry = ui.function<DrvDocumentPropertiesFn>(kDrvDocumentProperties);
  if (entry == nullptr) return -1;
  const std::string name(deviceName);
  return entry(parent, printer, name.c_str(), out, in, mode);
}

uint32_t printerProperties(uint32_t parent, Handle printer) {
  if (printer == nullptr) return error::InvalidHandle;
  PrinterInfo info;
  if (getPrinter(printer, 1, info) != error::Ok) return error::InvalidHandle;
  Library ui = propertiesLibrary(printer);
  auto entry = ui.function<DrvPrinterPropertiesFn>(kDrvPrinterProperties);
  if (entry == nullptr) return error::NotSupported;
  const int32_t r = entry(parent, printer);
  return r == kPropertiesOk ? error::Ok : r == kPropertiesCancelled ? error::Cancelled : error::WriteFault;
}

}  // namespace plat::spool
