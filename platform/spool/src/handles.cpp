#include "internal.h"

#include "cups_library.h"

#include <cstdlib>
#include <map>
#include <mutex>

namespace plat::spool::detail {
namespace {

std::mutex& handleMutex() {
  static std::mutex m;
  return m;
}
std::map<Handle, std::unique_ptr<PrinterObject>>& handleTable() {
  static std::map<Handle, std::unique_ptr<PrinterObject>> t;
  return t;
}

}  // namespace

std::string keyName(std::string_view name) {
  std::string k;
  for (char c : name) {
    if (c == '%') k += "%25";
    else if (c == '/') k += "%2F";
    else k += c;
  }
  return k;
}

std::string nameOfKey(std::string_view key) {
  std::string n;
  for (size_t i = 0; i < key.size(); ++i) {
    if (key.substr(i, 3) == "%25") {
      n += '%';
      i += 2;
    } else if (key.substr(i, 3) == "%2F" || key.substr(i, 3) == "%2f") {
      n += '/';
      i += 2;
    } else {
      n += key[i];
    }
  }
  return n;
}

std::string printerKey(std::string_view name) { return std::string(kPrintKey) + "\\Printers\\" + keyName(name); }
std::string driverKey(std::string_view name) {
  return std::string(kPrintKey) + "\\Environments\\" + kEnvironment + "\\Drivers\\Version-3\\" + keyName(name);
}
std::string monitorKey(std::string_view name) { return std::string(kPrintKey) + "\\Monitors\\" + keyName(name); }

Handle registerHandle(std::unique_ptr<PrinterObject> object) {
  auto h = reinterpret_cast<Handle>(object.get());
  std::lock_guard lock(handleMutex());
  handleTable()[h] = std::move(object);
  return h;
}

PrinterObject* lookup(Handle h) {
  std::lock_guard lock(handleMutex());
  auto it = handleTable().find(h);
  return it == handleTable().end() ? nullptr : it->second.get();
}

std::unique_ptr<PrinterObject> unregisterHandle(Handle h) {
  std::lock_guard lock(handleMutex());
  auto it = handleTable().find(h);
  if (it == handleTable().end()) return nullptr;
  auto object = std::move(it->second);
  handleTable().erase(it);
  return object;
}

Http connect(int timeoutMs) {
  if (!cupsLibraryPresent()) return Http(nullptr);
  return Http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, timeoutMs, nullptr));
}

std::string printerUri(std::string_view queue) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                   std::string(queue).c_str());
  return uri;
}

bool ippOk() { return cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE; }

namespace {
// One of the server's printer operations on `printerUri`, its answer
// dropped (whether there was one is kept, as for any queue change).
void printerRequest(http_t* http, const std::string& printerUri, ipp_op_t op) {
  ipp_t* r = ippNewRequest(op);
  ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri.c_str());
  ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  requestEnded(http, cupsDoRequest(http, r, "/admin/"));
}
}  // namespace

void acceptAndResume(http_t* http, const std::string& printerUri) {
  printerRequest(http, printerUri, IPP_OP_CUPS_ACCEPT_JOBS);
  printerRequest(http, printerUri, IPP_OP_RESUME_PRINTER);
}

void takeJobs(http_t* http, const std::string& printerUri, bool take) {
  printerRequest(http, printerUri, take ? IPP_OP_CUPS_ACCEPT_JOBS : IPP_OP_CUPS_REJECT_JOBS);
}

std::optional<bool> queueAccepts(http_t* http, std::string_view queue) {
  ipp_t* response = askQueue(http, queue, "printer-is-accepting-jobs");
  ipp_attribute_t* a = response ? ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN) : nullptr;
  const std::optional<bool> accepts = a ? std::optional<bool>(ippGetBoolean(a, 0) != 0) : std::nullopt;
  ippDelete(response);
  return accepts;
}

bool deleteQueue(http_t* http, std::string_view queue) {
  ipp_t* request = ippNewRequest(IPP_OP_CUPS_DELETE_PRINTER);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri(queue).c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippDelete(cupsDoRequest(http, request, "/admin/"));
  return ippOk() || cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND;
}

ipp_t* askQueue(http_t* http, std::string_view queue, const char* attribute) {
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri(queue).c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, attribute);
  return cupsDoRequest(http, request, "/");
}

bool queueGone(http_t* http, std::string_view queue) {
  // The queue's own name alone: its answer (or its "not found") says
  // whether the queue is there.
  ippDelete(askQueue(http, queue, "printer-name"));
  return cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND;
}

std::string queueNameFor(std::string_view printer) {
  // CUPS refuses blanks, slashes, quotes, '#', '?' and controls in names.
  std::string q;
  for (char c : printer) {
    const auto u = static_cast<unsigned char>(c);
    const bool bad = u <= ' ' || u == 0x7F || c == '/' || c == '\\' || c == '?' || c == '\'' || c == '"' || c == '#';
    q += bad ? '_' : c;
  }
  if (q.size() > 127) q.resize(127);
  return q;
}

bool findPrinter(std::string_view name, std::string& queue, bool& suite) {
  registry::Key key;
  if (registry::Key::open(registry::Hive::LocalMachine, printerKey(name), key) == registry::Result::Ok) {
    suite = true;
    if (key.queryString("Queue", queue) != registry::Result::Ok) queue = queueNameFor(name);
    return true;
  }
  suite = false;
  if (isFilePrinter(name)) {
    queue.clear();
    return true;
  }
  Http http = connect();
  if (!http) return false;
  ipp_t* response = askQueue(http.get(), name, "printer-name");
  bool found = false;
  if (response && ippOk()) {
    if (ipp_attribute_t* a = ippFindAttribute(response, "printer-name", IPP_TAG_NAME)) {
      queue = ippGetString(a, 0, nullptr);
      found = true;
    }
  }
  ippDelete(response);
  return found;
}

}  // namespace plat::spool::detail
