// Removing printer drivers.
#include <plat/file.h>
#include <plat/registry.h>
#include <plat/spool.h>
#include <plat/spool_drivers.h>

#include "internal.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace plat::spool {

namespace {
constexpr uint32_t kDriverInUse = 3001;
}  // namespace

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

uint32_t setQueueDevice(std::string_view printer, std::string_view deviceUri) {
  std::string queue;
  bool suite = false;
  if (!detail::findPrinter(printer, queue, suite) || queue.empty()) return error::InvalidPrinterName;
  return setDeviceOfQueue(queue, deviceUri);
}

uint32_t setDeviceOfQueue(std::string_view queue, std::string_view deviceUri) {
  detail::lastAnswered = false;
  detail::Http http = detail::connect();
  if (!http) return error::ServerUnavailable;
  const std::string uri = detail::printerUri(queue);
  const std::string device(deviceUri);
  ipp_t* request = ippNewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, device.c_str());
  return detail::requestEnded(http.get(), cupsDoRequest(http.get(), request, "/admin/")) ? error::Ok
                                                                                         : error::ServerUnavailable;
}

namespace {

// The copies the queue gives a job that asks for none, as the server
// answers (cupsLastError() says how it did).
std::optional<int> copiesOf(http_t* http, std::string_view queue) {
  ipp_t* response = detail::askQueue(http, queue, "copies-default");
  std::optional<int> copies;
  if (ipp_attribute_t* a = response ? ippFindAttribute(response, "copies-default", IPP_TAG_INTEGER) : nullptr)
    copies = ippGetInteger(a, 0);
  ippDelete(response);
  return copies;
}

}  // namespace

uint32_t setQueueCopies(std::string_view printer, int copies) {
  std::string queue;
  bool suite = false;
  if (!detail::findPrinter(printer, queue, suite) || queue.empty()) return error::InvalidPrinterName;
  detail::Http http = detail::connect();
  if (!http) return error::ServerUnavailable;
  copies = std::clamp(copies, 1, 9999);
  // Copies the queue has already need no change, which is an
  // administrator's request that most users are refused.  A missing queue
  // would be made from the request alone.
  const std::optional<int> now = copiesOf(http.get(), queue);
  if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) return error::InvalidPrinterName;
  if (now == copies) return error::Ok;
  ipp_t* request = ippNewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, detail::printerUri(queue).c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddInteger(request, IPP_TAG_PRINTER, IPP_TAG_INTEGER, "copies-default", copies);
  ippDelete(cupsDoRequest(http.get(), request, "/admin/"));
  return detail::ippOk() ? error::Ok : error::ServerUnavailable;
}

std::optional<int> queueCopies(std::string_view queue) {
  detail::Http http = detail::connect();
  return http ? copiesOf(http.get(), queue) : std::nullopt;
}

void answerNoPasswordQuestions() {
  if (detail::cupsLibraryPresent())
    cupsSetPasswordCB2([](const char*, http_t*, const char*, const char*, void*) -> const char* { return nullptr; },
                       nullptr);
}

uint32_t refreshQueuePpd(std::string_view printer) {
  detail::lastAnswered = false;
  std::string queue;
  bool suite = false;
  if (!detail::findPrinter(printer, queue, suite) || queue.empty()) return error::InvalidPrinterName;
  Handle h = nullptr;
  if (openPrinter(printer, h) != error::Ok) return error::InvalidPrinterName;
  DriverInfo driver;
  const uint32_t found = getPrinterDriver(h, 2, driver);
  closePrinter(h);
  if (found != error::Ok) return error::UnknownPrinterDriver;
  const detail::QueuePpd ppd = detail::queuePpdOf(driver);
  if (ppd.unusable) return error::FileNotFound;
  detail::Http http = detail::connect();
  if (!http) return error::ServerUnavailable;
  // The queue's PPD as the server holds it: one that differs from a new
  // one only in the choices made on the queue stays.
  std::string current;
  std::string held;
  plat::file::File out;
  std::error_code ec;
  if (plat::file::createTemp(std::filesystem::temp_directory_path(ec).string(), "queue-ppd", held, out) ==
      plat::file::Status::Ok) {
    const std::string resource = "/printers/" + queue + ".ppd";
    const bool fetched = cupsGetFd(http.get(), resource.c_str(), out.fd()) == HTTP_STATUS_OK;
    out.close();
    std::vector<uint8_t> bytes;
    if (fetched && plat::file::readWhole(held, bytes) == plat::file::Status::Ok)
      current.assign(bytes.begin(), bytes.end());
    std::filesystem::remove(held, ec);
  }
  const std::string uri = detail::printerUri(queue);
  ipp_t* request = ippNewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  return detail::sendWithQueuePpd(http.get(), request, driver, ppd, current.empty() ? nullptr : &current)
             ? error::Ok
             : error::ServerUnavailable;
}

uint32_t deleteQueue(std::string_view queue) {
  detail::Http http = detail::connect();
  if (!http) return error::ServerUnavailable;
  return detail::deleteQueue(http.get(), queue) ? error::Ok : error::AccessDenied;
}

uint32_t queueDevice(std::string_view queue, std::string& device) {
  device.clear();
  detail::Http http = detail::connect();
  if (!http) return error::ServerUnavailable;
  ipp_t* response = detail::askQueue(http.get(), queue, "device-uri");
  ipp_attribute_t* a = response ? ippFindAttribute(response, "device-uri", IPP_TAG_URI) : nullptr;
  if (a && ippGetString(a, 0, nullptr)) device = ippGetString(a, 0, nullptr);
  ippDelete(response);
  if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) return error::InvalidPrinterName;
  return detail::ippOk() ? error::Ok : error::ServerUnavailable;
}

}  // namespace plat::spool
