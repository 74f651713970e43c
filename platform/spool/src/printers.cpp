// Printers, the default printer, printer data, forms and drivers.
#include "internal.h"

#include <plat/file.h>
#include <plat/path.h>
#include <plat/profile.h>
#include <plat/spool_backend.h>
#include <plat/spool_dc.h>
#include <plat/spool_drivers.h>

#include "cups_library.h"
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace plat::spool {
namespace {

using registry::Hive;
using registry::Key;
using registry::Result;

// One CUPS queue as the spooler lists it.
struct QueueRow {
  std::string name, info, location, makeModel, deviceUri;
  int state = 3;
  int jobs = 0;
};

// The server's queues; `answered` false when it could not be asked.
std::vector<QueueRow> listQueues(bool* answered = nullptr) {
  std::vector<QueueRow> rows;
  if (answered) *answered = false;
  detail::Http http = detail::connect();
  if (!http) return rows;
  ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
  static const char* const wanted[] = {"printer-name", "printer-info",  "printer-location", "printer-make-and-model",
                                       "device-uri",   "printer-state", "queued-job-count"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 7, nullptr, wanted);
  ipp_t* response = cupsDoRequest(http.get(), request, "/");
  if (!response) return rows;
  if (answered) *answered = detail::ippOk() || cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND;
  QueueRow row;
  auto flush = [&] {
    if (!row.name.empty()) rows.push_back(row);
    row = QueueRow{};
  };
  for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
    const char* n = ippGetName(a);
    if (!n) {
      flush();
      continue;
    }
    const std::string name = n;
    auto text = [&] { return std::string(ippGetString(a, 0, nullptr) ? ippGetString(a, 0, nullptr) : ""); };
    if (name == "printer-name") row.name = text();
    else if (name == "printer-info") row.info = text();
    else if (name == "printer-location") row.location = text();
    else if (name == "printer-make-and-model") row.makeModel = text();
    else if (name == "device-uri") row.deviceUri = text();
    else if (name == "printer-state") row.state = ippGetInteger(a, 0);
    else if (name == "queued-job-count") row.jobs = ippGetInteger(a, 0);
  }
  flush();
  ippDelete(response);
  return rows;
}

std::string stringValue(const Key& key, std::string_view name) {
  std::string v;
  key.queryString(name, v);
  return v;
}

// Fills the fields of `level` for a suite printer.
void fillSuitePrinter(const Key& key, std::string_view name, uint32_t level, PrinterInfo& out) {
  out.name = std::string(name);
  out.queue = stringValue(key, "Queue");
  out.comment = stringValue(key, "Description");
  uint32_t attributes = kAttributeLocal;
  key.queryDword("Attributes", attributes);
  if (level == 1) {
    out.flags = 0x00800000;  // PRINTER_ENUM_ICON8
    out.description = out.name + "," + stringValue(key, "Printer Driver") + "," + out.comment;
    return;
  }
  out.portName = stringValue(key, "Port");
  out.attributes = attributes;
  if (level == 5) return;
  out.driverName = stringValue(key, "Printer Driver");
  out.shareName = stringValue(key, "Share Name");
  out.location = stringValue(key, "Location");
  out.datatype = stringValue(key, "Datatype");
  out.parameters = stringValue(key, "Parameters");
  uint32_t priority = 1;
  key.queryDword("Priority", priority);
  out.priority = priority;
}

void fillQueue(const QueueRow& q, uint32_t level, PrinterInfo& out) {
  out.name = q.name;
  out.queue = q.name;
  out.comment = q.info;
  if (level == 1) {
    out.flags = 0x00800000;
    out.description = q.name + "," + q.makeModel + "," + q.info;
    return;
  }
  out.portName = q.deviceUri;
  out.attributes = kAttributeLocal;
  if (level == 5) return;
  out.driverName = q.makeModel;
  out.location = q.location;
  out.datatype = "RAW";
  out.status = q.state == IPP_PSTATE_STOPPED ? kPrinterPaused : 0;
  out.jobs = static_cast<uint32_t>(q.jobs);
}

bool validLevel(uint32_t level) { return level == 1 || level == 2 || level == 5; }

// A file printer as the spooler lists it: its PDF file is its port.
void fillFilePrinter(std::string_view name, uint32_t level, PrinterInfo& out) {
  FilePrinter file;
  getFilePrinter(name, file);
  out.name = std::string(name);
  out.comment = "PDF file";
  if (level == 1) {
    out.flags = 0x00800000;
    out.description = out.name + "," + kFilePrinterDriver + "," + out.comment;
    return;
  }
  out.portName = file.output;
  out.attributes = kAttributeLocal;
  if (level == 5) return;
  out.driverName = kFilePrinterDriver;
  out.datatype = "RAW";
}

std::string defaultFromProfile() {
  std::string device = plat::profile::getText("windows", "device", "", "win.ini");
  return device.substr(0, device.find(','));
}

// Links (or copies) a driver file into the version folder.
bool placeDriverFile(const std::string& source, const std::string& folder, std::string& fileName) {
  if (source.empty()) {
    fileName.clear();
    return true;
  }
  const std::string from = plat::path::isWindowsPath(source) ? plat::path::fromWindows(source) : source;
  const std::string resolved =
      from.find('/') == std::string::npos ? plat::path::join(printerDriverDirectory(), from) : from;
  fileName = plat::path::fileNameOf(resolved);
  const std::string to = plat::path::join(folder, fileName);
  std::error_code ec;
  if (!std::filesystem::exists(resolved, ec)) return false;
  if (std::filesystem::equivalent(resolved, to, ec)) return true;
  std::filesystem::remove(to, ec);
  if (::link(resolved.c_str(), to.c_str()) == 0) return true;
  return std::filesystem::copy_file(resolved, to, std::filesystem::copy_options::overwrite_existing, ec);
}

struct StandardForm {
  const char* name;
  int32_t width, height;
};
// Sizes in micrometres.
constexpr StandardForm kStandardForms[] = {
    {"Letter", 215900, 279400},
    {"Letter Small", 215900, 279400},
    {"Tabloid", 279400, 431800},
    {"Ledger", 431800, 279400},
    {"Legal", 215900, 355600},
    {"Statement", 139700, 215900},
    {"Executive", 184150, 266700},
    {"A3", 297000, 420000},
    {"A4", 210000, 297000},
    {"A4 Small", 210000, 297000},
    {"A5", 148000, 210000},
    {"B4 (JIS)", 257000, 364000},
    {"B5 (JIS)", 182000, 257000},
    {"Folio", 215900, 330200},
    {"Quarto", 215000, 275000},
    {"10x14", 254000, 355600},
    {"11x17", 279400, 431800},
    {"Note", 215900, 279400},
    {"Envelope #9", 98425, 225425},
    {"Envelope #10", 104775, 241300},
    {"Envelope #11", 114300, 263525},
    {"Envelope #12", 120650, 279400},
    {"Envelope #14", 127000, 292100},
    {"Envelope DL", 110000, 220000},
    {"Envelope C5", 162000, 229000},
    {"Envelope C3", 324000, 458000},
    {"Envelope C4", 229000, 324000},
    {"Envelope C6", 114000, 162000},
    {"Envelope C65", 114000, 229000},
    {"Envelope B4", 250000, 353000},
    {"Envelope B5", 176000, 250000},
    {"Envelope B6", 176000, 125000},
    {"Envelope", 110000, 230000},
    {"Envelope Monarch", 98425, 190500},
    {"6 3/4 Envelope", 92075, 165100},
    {"Japanese Postcard", 100000, 148000},
    {"A6", 105000, 148000},
    {"B6 (JIS)", 128000, 182000},
};

FormInfo formOf(const StandardForm& f) {
  FormInfo info;
  info.flags = 1;
  info.name = f.name;
  info.width = f.width;
  info.height = f.height;
  info.right = f.width;
  info.bottom = f.height;
  return info;
}

}  // namespace

uint32_t queueDevices(std::vector<std::pair<std::string, std::string>>& out) {
  out.clear();
  bool answered = false;
  for (const QueueRow& q : listQueues(&answered)) out.emplace_back(q.name, q.deviceUri);
  return answered ? error::Ok : error::ServerUnavailable;
}

bool printSystemRuns() { return detail::connect() != nullptr; }

std::string printLibraryMissing() {
  if (detail::cupsLibraryPresent()) return {};
  return std::string(detail::kCupsSoname) + " (package " + detail::kCupsPackage + ")";
}

uint32_t enumPrinters(uint32_t flags, uint32_t level, std::vector<PrinterInfo>& out) {
  out.clear();
  if (!validLevel(level)) return error::InvalidLevel;
  if (flags & kEnumDefault) {
    std::string name;
    if (getDefaultPrinter(name) != error::Ok) return error::Ok;
    Handle h = nullptr;
    if (openPrinter(name, h) != error::Ok) return error::Ok;
    PrinterInfo info;
    const uint32_t err = getPrinter(h, level, info);
    closePrinter(h);
    if (err == error::Ok) out.push_back(std::move(info));
    return err;
  }
  if (!(flags & (kEnumLocal | kEnumConnections))) return error::Ok;
  Key printers;
  std::vector<std::string> names;
  if (Key::open(Hive::LocalMachine, std::string(detail::kPrintKey) + "\\Printers", printers) == Result::Ok) {
    printers.subKeys(names);
  }
  std::vector<std::string> suiteQueues;
  for (const auto& n : names) {
    Key key;
    if (printers.openSubKey(n, key) != Result::Ok) continue;
    PrinterInfo info;
    fillSuitePrinter(key, detail::nameOfKey(n), level, info);
    suiteQueues.push_back(stringValue(key, "Queue"));
    out.push_back(std::move(info));
  }
  for (const auto& q : listQueues()) {
    if (std::find(suiteQueues.begin(), suiteQueues.end(), q.name) != suiteQueues.end()) continue;
    PrinterInfo info;
    fillQueue(q, level, info);
    out.push_back(std::move(info));
  }
  for (const auto& n : filePrinterNames()) {
    PrinterInfo info;
    fillFilePrinter(n, level, info);
    out.push_back(std::move(info));
  }
  return error::Ok;
}

uint32_t openPrinter(std::string_view name, Handle& out) {
  out = nullptr;
  if (name.empty()) return error::InvalidParameter;
  if (name.find_first_of("\\,") != std::string_view::npos) return error::InvalidPrinterName;
  auto object = std::make_unique<detail::PrinterObject>();
  if (!detail::findPrinter(name, object->queue, object->suite)) return error::InvalidPrinterName;
  object->name = std::string(name);
  out = detail::registerHandle(std::move(object));
  return error::Ok;
}

uint32_t getPrinter(Handle printer, uint32_t level, PrinterInfo& out) {
  detail::PrinterObject* p = detail::lookup(printer);
  if (!p) return error::InvalidHandle;
  if (!validLevel(level)) return error::InvalidLevel;
  out = PrinterInfo{};
  if (p->suite) {
    Key key;
    if (Key::open(Hive::LocalMachine, detail::printerKey(p->name), key) != Result::Ok) return error::InvalidPrinterName;
    fillSuitePrinter(key, p->name, level, out);
  } else if (p->queue.empty() && detail::isFilePrinter(p->name)) {
    fillFilePrinter(p->name, level, out);
  } else {
    for (const auto& q : listQueues()) {
      if (q.name == p->queue) {
        fillQueue(q, level, out);
        return error::Ok;
      }
    }
    return error::InvalidPrinterName;
  }
  std::string def;
  if (level != 1 && getDefaultPrinter(def) == error::Ok && def == p->name) out.attributes |= kAttributeDefault;
  if (level == 2) {
    // The queue's state and its jobs are CUPS's.
    for (const auto& q : listQueues()) {
      if (q.name != out.queue) continue;
      out.status = q.state == IPP_PSTATE_STOPPED ? kPrinterPaused : 0;
      out.jobs = static_cast<uint32_t>(q.jobs);
    }
  }
  return error::Ok;
}

namespace detail {

namespace {

// On paper without margins CUPS's own choice scales a page of another
// shape to fill the sheet and cuts off what then lies beyond it (a Legal
// page's head and foot): each page is scaled to fit whole instead.
// Printers with margins already fit a larger page and keep their way.
void addBorderlessDefaults(ipp_t* request) {
  ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "print-scaling-default", nullptr, "fit");
}

}  // namespace

thread_local bool lastAnswered = false;

bool requestEnded(http_t* http, ipp_t* response) {
  const http_status_t status = http ? httpGetStatus(http) : HTTP_STATUS_ERROR;
  lastAnswered = response != nullptr || status >= HTTP_STATUS_BAD_REQUEST;
  ippDelete(response);
  return ippOk();
}

bool sendWithQueuePpd(http_t* http, ipp_t* request, const DriverInfo& driver, const QueuePpd& queuePpd,
                      const std::string* current) {
  const std::string& driverPpd = queuePpd.driverPpd;
  std::string ppd = queuePpd.text;
  if (current && !ppd.empty()) {
    // The choices made on the queue stay; the driver's own PPD is not
    // written over.
    ppd = ppdWithDefaultsOf(ppd, *current);
    if (ppdWithoutDefaults(ppd) == ppdWithoutDefaults(*current)) {
      // The queue keeps its PPD; only the scaling below is set again, which
      // a queue of an earlier build may lack.
      if (!borderlessPaper(driverPpd)) {
        ippDelete(request);
        return true;
      }
      addBorderlessDefaults(request);
      return requestEnded(http, cupsDoRequest(http, request, "/admin/"));
    }
  }
  // The driver's own PPD where no copy can be written.
  const std::string temporary = ppd.empty() ? std::string() : temporaryPpdOf(ppd);
  const std::string& file = temporary.empty() ? driver.dataFile : temporary;
  if (!file.empty() && borderlessPaper(driverPpd)) addBorderlessDefaults(request);
  const bool ok =
      requestEnded(http, cupsDoFileRequest(http, request, "/admin/", file.empty() ? nullptr : file.c_str()));
  if (!temporary.empty()) std::remove(temporary.c_str());
  return ok;
}

}  // namespace detail

bool lastPrinterRequestAnswered() { return detail::lastAnswered; }

uint32_t addPrinter(const PrinterInfo& info, Handle* out) {
  if (out) *out = nullptr;
  detail::lastAnswered = false;
  if (info.name.empty() || info.portName.empty() || info.driverName.empty()) return error::InvalidParameter;
  if (info.name.find_first_of("\\,") != std::string::npos) return error::InvalidPrinterName;
  std::string queue;
  bool suite = false;
  detail::Http http;
  // A record whose queue the server no longer has (deleted there, or a
  // server set up anew), or whose queue prints into another suite root, is
  // a printer that takes no job here: it is made again.
  // The stale record goes only once its new queue exists, so an add that
  // fails on the way leaves the printer as it was.
  bool stale = false;
  if (detail::findPrinter(info.name, queue, suite)) {
    if (!suite) return error::PrinterAlreadyExists;
    // Whether its queue is there is the server's to say: a server that
    // cannot be reached, or did not answer, says nothing of it.
    http = detail::connect();
    if (!http) return error::ServerUnavailable;
    // The queue's device answers both: a queue gone, and a record that
    // came with a copy of another root naming that root's queue, so that
    // this root gets a queue of its own.
    std::string device;
    switch (queueDevice(queue, device)) {
      case error::InvalidPrinterName: break;
      case error::Ok:
        if (!detail::deviceOfAnotherRoot(device)) return error::PrinterAlreadyExists;
        break;
      default: return error::ServerUnavailable;
    }
    stale = true;
  }
  DriverInfo driver;
  if (getDriver(info.driverName, driver) != error::Ok) return error::UnknownPrinterDriver;
  const detail::QueuePpd ppd = detail::queuePpdOf(driver);
  if (ppd.unusable) return error::FileNotFound;
  std::vector<PortInfo> ports;
  enumPorts(1, ports);
  if (std::none_of(ports.begin(), ports.end(), [&](const PortInfo& p) { return p.name == info.portName; })) {
    return error::UnknownPort;
  }

  // The CUPS queue first: a printer without its queue would take no jobs.
  std::vector<std::string> taken;
  for (const auto& q : listQueues()) taken.push_back(q.name);
  queue = detail::queueNameFor(info.name);
  for (int n = 2; std::find(taken.begin(), taken.end(), queue) != taken.end(); ++n) {
    queue = detail::queueNameFor(info.name) + "_" + std::to_string(n);
  }
  if (!http) http = detail::connect();
  if (!http) return error::ServerUnavailable;
  const std::string uri = detail::printerUri(queue);
  ipp_t* request = ippNewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr,
               backend::withSuiteRoot(backend::uriOfPort(info.portName), plat::path::suiteRoot()).c_str());
  ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-info", nullptr, info.name.c_str());
  if (!info.location.empty()) {
    ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-location", nullptr, info.location.c_str());
  }
  ippAddBoolean(request, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
  ippAddInteger(request, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
  if (!detail::sendWithQueuePpd(http.get(), request, driver, ppd)) return error::ServerUnavailable;
  detail::acceptAndResume(http.get(), uri);

  if (stale) registry::deleteTree(Hive::LocalMachine, detail::printerKey(info.name));
  Key key;
  if (Key::create(Hive::LocalMachine, detail::printerKey(info.name), key) != Result::Ok) {
    // No record, no printer: the queue goes again.
    detail::deleteQueue(http.get(), queue);
    return error::AccessDenied;
  }
  key.setString("Name", info.name);
  key.setString("Printer Driver", info.driverName);
  key.setString("Port", info.portName);
  key.setString("Queue", queue);
  key.setString("Description", info.comment);
  key.setString("Location", info.location);
  key.setString("Share Name", info.shareName);
  key.setString("Parameters", info.parameters);
  key.setString("Datatype", info.datatype.empty() ? "RAW" : info.datatype);
  key.setDword("Attributes", info.attributes | kAttributeLocal);
  key.setDword("Priority", info.priority);
  Key data;
  key.createSubKey("PrinterDriverData", data);
  if (out) return openPrinter(info.name, *out);
  return error::Ok;
}

// A suite printer whose queue an earlier build made (its device names no
// suite root) gives SharingViolation, and nothing is deleted: another
// installed root may print to that queue, and SuiteSetup --remove, which
// reads the other roots' records, takes it when none does.
uint32_t deletePrinter(Handle printer) {
  detail::PrinterObject* p = detail::lookup(printer);
  if (!p) return error::InvalidHandle;
  // A record that came with a copy of another suite root names that root's
  // queue, which prints into it: the queue and its jobs are that root's,
  // and only this root's record goes.
  std::string device;
  const bool known = p->suite && !p->queue.empty() && queueDevice(p->queue, device) == error::Ok;
  const bool othersQueue = known && detail::deviceOfAnotherRoot(device);
  // A suite queue of an earlier build names no root: every root of that
  // build printed to its fax queue, and a copy of a root names the same
  // queue, so another installed root may print to it.  Only the suite's
  // removal, which reads the other installed roots' records, knows whether
  // one does: the printer stays as it is.
  if (known && detail::ownerOfDevice(device) == QueueOwner::Rootless) return error::SharingViolation;
  if (!p->queue.empty() && !othersQueue) {
    // The record goes only with its queue: a record removed while its
    // queue stays would leave a queue the suite no longer knows of.
    detail::Http http = detail::connect();
    if (!http) return error::ServerUnavailable;
    // The server deletes a queue's jobs with it: a printer whose jobs have
    // not ended stays, and the caller is told so.  The queue refuses new
    // jobs before they are counted, so that none comes between the count
    // and the delete; a queue that stays takes them again as before.  A
    // queue whose state or jobs the server does not tell stays as it was.
    const std::string uri = detail::printerUri(p->queue);
    const std::optional<bool> accepting = detail::queueAccepts(http.get(), p->queue);
    const bool gone = !accepting && cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND;
    if (!accepting && !gone) return error::ServerUnavailable;
    const auto restore = [&] {
      if (accepting.value_or(false)) detail::takeJobs(http.get(), uri, true);
    };
    if (!gone) {
      detail::takeJobs(http.get(), uri, false);
      ipp_t* response = detail::askQueue(http.get(), p->queue, "queued-job-count");
      ipp_attribute_t* waiting = response ? ippFindAttribute(response, "queued-job-count", IPP_TAG_INTEGER) : nullptr;
      const int jobs = waiting ? ippGetInteger(waiting, 0) : -1;
      ippDelete(response);
      if (jobs != 0) {
        restore();
        return jobs > 0 ? error::PrinterHasJobsQueued : error::ServerUnavailable;
      }
    }
    if (!detail::deleteQueue(http.get(), p->queue)) {
      const ipp_status_t status = cupsLastError();
      restore();
      return status == IPP_STATUS_ERROR_FORBIDDEN || status == IPP_STATUS_ERROR_NOT_AUTHORIZED ||
                     status == IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED
                 ? error::AccessDenied
                 : error::ServerUnavailable;
    }
  }
  if (p->suite) registry::deleteTree(Hive::LocalMachine, detail::printerKey(p->name));
  return error::Ok;
}

namespace {

// Whether the queue ends a failed job already, takes jobs and is not
// stopped: then nothing is to change.
bool abortsJobsAlready(http_t* http, const std::string& queue) {
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, detail::printerUri(queue).c_str());
  static const char* const wanted[] = {"printer-error-policy", "printer-is-accepting-jobs", "printer-state"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
  ipp_t* response = cupsDoRequest(http, request, "/");
  ipp_attribute_t* policy = response ? ippFindAttribute(response, "printer-error-policy", IPP_TAG_ZERO) : nullptr;
  ipp_attribute_t* accepting =
      response ? ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN) : nullptr;
  ipp_attribute_t* state = response ? ippFindAttribute(response, "printer-state", IPP_TAG_ENUM) : nullptr;
  const char* named = policy ? ippGetString(policy, 0, nullptr) : nullptr;
  const bool already = named && std::strcmp(named, "abort-job") == 0 && accepting && ippGetBoolean(accepting, 0) &&
                       state && ippGetInteger(state, 0) != IPP_PSTATE_STOPPED;
  ippDelete(response);
  return already;
}

}  // namespace

uint32_t setAbortJobOnError(Handle printer) {
  detail::PrinterObject* p = detail::lookup(printer);
  if (!p) return error::InvalidHandle;
  detail::lastAnswered = false;
  detail::Http http = detail::connect();
  if (!http) return error::ServerUnavailable;
  // The server would make a missing queue from this request alone, one
  // without driver or device whose jobs go nowhere.
  if (detail::queueGone(http.get(), p->queue)) return error::InvalidPrinterName;
  // A queue set so already is not changed again: a server that lets only
  // its administrators change printers has nothing to refuse.
  if (abortsJobsAlready(http.get(), p->queue)) return error::Ok;
  const std::string uri = detail::printerUri(p->queue);
  ipp_t* request = ippNewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-error-policy", nullptr, "abort-job");
  if (!detail::requestEnded(http.get(), cupsDoRequest(http.get(), request, "/admin/"))) return error::ServerUnavailable;
  // A job that failed under the earlier policy left the queue stopped.
  detail::acceptAndResume(http.get(), uri);
  return detail::ippOk() ? error::Ok : error::ServerUnavailable;
}

uint32_t getDefaultPrinter(std::string& name) {
  name = defaultFromProfile();
  std::string queue;
  bool suite = false;
  if (!name.empty() && detail::findPrinter(name, queue, suite)) return error::Ok;
  name.clear();
  detail::Http http = detail::connect();
  const char* def = http ? cupsGetDefault2(http.get()) : nullptr;
  if (!def) return error::FileNotFound;
  const std::string owner = backend::printerOfQueue(def);
  name = owner.empty() ? def : owner;
  return error::Ok;
}

uint32_t setDefaultPrinter(std::string_view name) {
  Handle h = nullptr;
  if (uint32_t err = openPrinter(name, h)) return err;
  PrinterInfo info;
  getPrinter(h, 2, info);
  closePrinter(h);
  const std::string device = std::string(name) + ",WINSPOOL," + info.portName;
  return plat::profile::writeString("windows", "device", device.c_str(), "win.ini") ? error::Ok : error::AccessDenied;
}

std::string lpdestFor(std::string_view printer) {
  std::string name(printer);
  if (name.empty() && getDefaultPrinter(name) != error::Ok) return {};
  std::string queue;
  bool suite = false;
  if (!detail::findPrinter(name, queue, suite)) return {};
  return "LPDEST=" + queue;
}

uint32_t getPrinterData(Handle printer, std::string_view value, uint32_t* type, void* data, uint32_t size,
                        uint32_t* needed) {
  detail::PrinterObject* p = detail::lookup(printer);
  if (!p) return error::InvalidHandle;
  if (!p->suite) return error::FileNotFound;
  Key key;
  if (Key::open(Hive::LocalMachine, detail::printerKey(p->name) + "\\PrinterDriverData", key) != Result::Ok) {
    return error::FileNotFound;
  }
  registry::Value v;
  if (key.query(value, v) != Result::Ok) return error::FileNotFound;
  std::vector<uint8_t> bytes = v.data;
  // Strings are handed out with their terminator, as the spooler did.
  if (v.type == registry::Type::String || v.type == registry::Type::ExpandString) bytes.push_back(0);
  if (v.type == registry::Type::MultiString) bytes.push_back(0);
  if (type) *type = static_cast<uint32_t>(v.type);
  if (needed) *needed = static_cast<uint32_t>(bytes.size());
  if (size < bytes.size()) return error::MoreData;
  if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
  return error::Ok;
}

uint32_t setPrinterData(Handle printer, std::string_view value, uint32_t type, const void* data, uint32_t size) {
  detail::PrinterObject* p = detail::lookup(printer);
  if (!p) return error::InvalidHandle;
  if (!p->suite) return error::AccessDenied;
  Key key;
  if (Key::create(Hive::LocalMachine, detail::printerKey(p->name) + "\\PrinterDriverData", key) != Result::Ok) {
    return error::AccessDenied;
  }
  registry::Value v;
  v.type = static_cast<registry::Type>(type);
  const auto* bytes = static_cast<const uint8_t*>(data);
  v.data.assign(bytes, bytes + size);
  // Strings are kept without their terminator.
  if ((v.type == registry::Type::String || v.type == registry::Type::ExpandString)) {
    while (!v.data.empty() && v.data.back() == 0) v.data.pop_back();
  }
  if (v.type == registry::Type::MultiString && !v.data.empty() && v.data.back() == 0) v.data.pop_back();
  return key.set(value, v) == Result::Ok ? error::Ok : error::AccessDenied;
}

uint32_t enumForms(Handle printer, std::vector<FormInfo>& out) {
  if (!detail::lookup(printer)) return error::InvalidHandle;
  out.clear();
  for (const auto& f : kStandardForms) out.push_back(formOf(f));
  return error::Ok;
}

uint32_t getForm(Handle printer, std::string_view name, FormInfo& out) {
  if (!detail::lookup(printer)) return error::InvalidHandle;
  for (const auto& f : kStandardForms) {
    if (name == f.name) {
      out = formOf(f);
      return error::Ok;
    }
  }
  return error::InvalidFormName;
}

std::string printerDriverDirectory() {
  const std::string dir = plat::path::fromWindows("C:\\WINDOWS\\system32\\spool\\drivers\\w32x86");
  if (!dir.empty()) plat::path::ensureFolder(dir);
  return dir;
}

uint32_t addPrinterDriver(uint32_t level, const DriverInfo& info) {
  if (level != 2 && level != 3) return error::InvalidLevel;
  if (info.name.empty() || info.driverPath.empty() || info.dataFile.empty() ||
      info.name.find('\\') != std::string::npos) {
    return error::InvalidParameter;
  }
  // Without a suite root there is no driver folder (never one where the
  // program was started).
  const std::string drivers = printerDriverDirectory();
  if (drivers.empty()) return error::AccessDenied;
  const std::string folder = plat::path::join(drivers, std::to_string(info.version));
  if (!plat::path::ensureFolder(folder)) return error::AccessDenied;
  std::string driverFile, dataFile, configFile, helpFile;
  if (!placeDriverFile(info.driverPath, folder, driverFile) || !placeDriverFile(info.dataFile, folder, dataFile) ||
      !placeDriverFile(info.configFile, folder, configFile)) {
    return error::FileNotFound;
  }
  std::vector<std::string> dependents;
  if (level == 3) {
    if (!placeDriverFile(info.helpFile, folder, helpFile)) return error::FileNotFound;
    for (const auto& d : info.dependentFiles) {
      std::string f;
      if (!placeDriverFile(d, folder, f)) return error::FileNotFound;
      dependents.push_back(f);
    }
  }
  Key key;
  if (Key::create(Hive::LocalMachine, detail::driverKey(info.name), key) != Result::Ok) return error::AccessDenied;
  key.setDword("Version", info.version);
  key.setString("Driver", driverFile);
  key.setString("Data File", dataFile);
  key.setString("Configuration File", configFile);
  key.setString("Help File", helpFile);
  key.setMultiString("Dependent Files", dependents);
  key.setString("Monitor", level == 3 ? info.monitorName : "");
  key.setString("Datatype", level == 3 ? info.defaultDatatype : "");
  return error::Ok;
}

uint32_t getDriver(std::string_view name, DriverInfo& out) {
  Key key;
  if (Key::open(Hive::LocalMachine, detail::driverKey(name), key) != Result::Ok) return error::UnknownPrinterDriver;
  out = DriverInfo{};
  out.name = std::string(name);
  key.queryDword("Version", out.version);
  const std::string folder = plat::path::join(printerDriverDirectory(), std::to_string(out.version));
  auto file = [&](std::string_view value) {
    const std::string f = stringValue(key, value);
    return f.empty() ? f : plat::path::join(folder, f);
  };
  out.driverPath = file("Driver");
  out.dataFile = file("Data File");
  out.configFile = file("Configuration File");
  out.helpFile = file("Help File");
  std::vector<std::string> deps;
  key.queryMultiString("Dependent Files", deps);
  for (const auto& d : deps) out.dependentFiles.push_back(plat::path::join(folder, d));
  out.monitorName = stringValue(key, "Monitor");
  out.defaultDatatype = stringValue(key, "Datatype");
  return error::Ok;
}

uint32_t getPrinterDriver(Handle printer, uint32_t level, DriverInfo& out) {
  detail::PrinterObject* p = detail::lookup(printer);
  if (!p) return error::InvalidHandle;
  if (level != 2 && level != 3) return error::InvalidLevel;
  if (!p->suite) return error::UnknownPrinterDriver;
  Key key;
  if (Key::open(Hive::LocalMachine, detail::printerKey(p->name), key) != Result::Ok) return error::InvalidPrinterName;
  if (uint32_t err = getDriver(stringValue(key, "Printer Driver"), out)) return err;
  if (level == 2) {
    out.helpFile.clear();
    out.dependentFiles.clear();
    out.monitorName.clear();
    out.defaultDatatype.clear();
  }
  return error::Ok;
}

}  // namespace plat::spool
