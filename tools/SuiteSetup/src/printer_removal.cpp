// The removal's printers: the CUPS queues a suite root made (the fax
// printer, and the printer of each of the root's spooler records: the
// device's printer, the gateway's, a capture printer) go from the server,
// since their backends and filters are the root's program links, which go
// too: a queue left would be offered by every print dialog and fail each
// job.  A queue stays when it is no longer the suite's (the user gave it a
// device of their own), and the fax printer's queue stays while another
// suite root of this home is installed, since every root makes that one
// queue of the same name and device for its fax printer.  Each queue gets
// a line; with no server reachable the removal goes on and names the
// queues it could not take away.
#include "desktop_entries.h"

#include <mfp/settings.h>
#include <plat/path.h>
#include <plat/registry.h>
#include <plat/spool.h>
#include <plat/spool_backend.h>
#include <plat/spool_fax.h>

#include <cups/cups.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace suitesetup {

namespace {

namespace reg = plat::registry;

constexpr const char* kPrintersKey = "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";
// The device URI schemes of the suite's backends: the device port's, the
// fax printer's and the gateway printer's.
constexpr const char* kSuiteSchemes[] = {plat::spool::backend::kScheme, plat::spool::kFaxBackendScheme, "telvorafax"};

struct SuiteQueue {
  std::string printer;  // the printer's name, as the programs know it
  std::string queue;    // its CUPS queue
  bool fax = false;     // the fax printer, whose queue every root shares
};

// The queues the root's own records name: its spooler's printers, and the
// fax printer the fax tools' key names (only when the root has that key, so
// that a folder that is no suite root names no queue).
std::vector<SuiteQueue> queuesOfRoot(const std::string& root) {
  std::vector<SuiteQueue> queues;
  reg::Key printers;
  std::vector<std::string> names;
  if (reg::Key::open(reg::Hive::LocalMachine, kPrintersKey, printers) == reg::Result::Ok) printers.subKeys(names);
  for (const std::string& n : names) {
    reg::Key key;
    SuiteQueue q;
    if (printers.openSubKey(n, key) != reg::Result::Ok || key.queryString("Name", q.printer) != reg::Result::Ok ||
        key.queryString("Queue", q.queue) != reg::Result::Ok || q.queue.empty())
      continue;
    queues.push_back(q);
  }
  const std::string faxKey =
      mfp::ReadInitializationKeys(plat::path::join(root, std::string("c/Norvalent/Program/") + mfp::kPtlCtrlFileName))
          .faxSubkey;
  reg::Key fax;
  SuiteQueue q;
  q.fax = true;
  if (!faxKey.empty() && reg::Key::open(reg::Hive::LocalMachine, faxKey, fax) == reg::Result::Ok &&
      fax.queryString("PRINTER DRIVER NAME", q.printer) == reg::Result::Ok && !q.printer.empty()) {
    q.queue = plat::spool::faxPrinterQueue(q.printer);
    if (std::ranges::none_of(queues, [&](const SuiteQueue& o) { return o.queue == q.queue; })) queues.push_back(q);
  }
  return queues;
}

using Http = std::unique_ptr<http_t, decltype(&httpClose)>;

std::string queueUri(const std::string& queue) {
  char uri[1024];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                   queue.c_str());
  return uri;
}

enum class Found { Gone, There, Unknown };

// Whether the server has `queue`, and its device URI when it has.
Found deviceOf(http_t* http, const std::string& queue, std::string& device) {
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, queueUri(queue).c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "device-uri");
  ipp_t* response = cupsDoRequest(http, request, "/");
  const ipp_status_t status = cupsLastError();
  ipp_attribute_t* a = response ? ippFindAttribute(response, "device-uri", IPP_TAG_URI) : nullptr;
  device = a && ippGetString(a, 0, nullptr) ? ippGetString(a, 0, nullptr) : "";
  ippDelete(response);
  if (status == IPP_STATUS_ERROR_NOT_FOUND) return Found::Gone;
  return status <= IPP_STATUS_OK_EVENTS_COMPLETE ? Found::There : Found::Unknown;
}

bool suiteDevice(const std::string& device) {
  const std::string scheme = device.substr(0, device.find(':'));
  return device.find(':') != std::string::npos &&
         std::ranges::any_of(kSuiteSchemes, [&](const char* s) { return scheme == s; });
}

bool deleteQueue(http_t* http, const std::string& queue) {
  ipp_t* request = ippNewRequest(IPP_OP_CUPS_DELETE_PRINTER);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, queueUri(queue).c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippDelete(cupsDoRequest(http, request, "/admin/"));
  return cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE || cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND;
}

std::string named(const SuiteQueue& q) { return "Printer: the CUPS queue " + q.queue + " of \"" + q.printer + "\""; }

}  // namespace

void removePrinters(const std::string& root, bool withDocuments, const std::vector<std::string>& otherRoots) {
  const std::vector<SuiteQueue> queues = queuesOfRoot(root);
  if (queues.empty()) return;
  std::string server;
  const bool reachable = cupsReachable(server);
  const std::string later = withDocuments ? "; remove it there with lpadmin -x "
                                          : "; SuiteSetup --remove takes it once the server answers, or remove it "
                                            "there with lpadmin -x ";
  Http http(reachable ? httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr)
                      : nullptr,
            &httpClose);
  for (const SuiteQueue& q : queues) {
    if (!http) {
      std::printf("%s, if the server has it, is not removed: no CUPS server is reachable (%s)%s%s\n",
                  named(q).c_str(), server.c_str(), later.c_str(), q.queue.c_str());
      continue;
    }
    std::string device;
    const Found found = deviceOf(http.get(), q.queue, device);
    if (found == Found::Gone) continue;
    if (found == Found::Unknown) {
      std::printf("%s is not removed: the CUPS server (%s) did not say what it is (%s)%s%s\n", named(q).c_str(),
                  server.c_str(), cupsLastErrorString(), later.c_str(), q.queue.c_str());
      continue;
    }
    if (!suiteDevice(device)) {
      std::printf("%s stays: its device %s is no longer the suite's\n", named(q).c_str(), device.c_str());
      continue;
    }
    if (q.fax && !otherRoots.empty()) {
      std::printf("%s stays: the suite root %s, installed too, prints to it\n", named(q).c_str(),
                  otherRoots.front().c_str());
      continue;
    }
    if (!deleteQueue(http.get(), q.queue)) {
      std::printf("%s is not removed: the CUPS server (%s) refused it (%s)%s%s\n", named(q).c_str(), server.c_str(),
                  cupsLastErrorString(), later.c_str(), q.queue.c_str());
      continue;
    }
    // The printer's record goes with its queue: a later install of this
    // root makes both anew rather than taking a queue of that name that
    // another root may have made since.
    plat::spool::Handle h = nullptr;
    if (!q.fax && plat::spool::openPrinter(q.printer, h) == plat::spool::error::Ok) {
      plat::spool::deletePrinter(h);
      plat::spool::closePrinter(h);
    }
    std::printf("%s removed from %s\n", named(q).c_str(), server.c_str());
  }
}

}  // namespace suitesetup
