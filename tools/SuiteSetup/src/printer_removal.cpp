// The removal's printers: the CUPS queues a suite root made (the fax
// printer, and the printer of each of the root's spooler records: the
// device's printer, the gateway's, a capture printer) go from the server,
// since their backends and filters are the root's program links, which go
// too: a queue left would be offered by every print dialog and fail each
// job.  A queue stays when it is no longer the suite's (the user gave it a
// device of their own) or prints into another suite root that is not
// known to be gone (the record came with a copy of that root, or the fax
// printer's key names the queue another root took since).  A queue of an
// earlier build names no root: it stays while the records of another
// installed root of this home name it (every root of that build printed to
// its fax queue); the other queues of that build were each root's own, and
// go.  Each queue gets a line;
// with no server reachable the removal goes on and names the queues it
// could not take away.
#include "desktop_entries.h"
#include "steps.h"

#include <mfp/settings.h>
#include <plat/db.h>
#include <plat/path.h>
#include <plat/registry.h>
#include <plat/spool.h>
#include <plat/spool_backend.h>
#include <plat/spool_drivers.h>
#include <plat/spool_fax.h>

#include <cups/cups.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace suitesetup {

namespace {

namespace reg = plat::registry;

constexpr const char* kPrintersKey = "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";
// The device URI schemes of the suite's backends: the device port's, the
// fax printer's and the gateway printer's.
constexpr const char* kSuiteSchemes[] = {plat::spool::backend::kScheme, plat::spool::kFaxBackendScheme,
                                         plat::spool::kGatewayBackendScheme};

struct SuiteQueue {
  std::string printer;  // the printer's name, as the programs know it
  std::string queue;    // its CUPS queue
  std::string record;   // its spooler record's key under kPrintersKey ("" for none)
  bool fax = false;     // the fax printer, whose key names it and its queue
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
    q.record = n;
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

}  // namespace

namespace {

// A key path as the store compares it: '/' as '\\', no empty parts, ASCII
// letters in one case (the names compared here are ASCII).
std::string foldedKeyPath(std::string_view path) {
  std::string out;
  for (char c : path) {
    if (c == '/' || c == '\\') {
      if (!out.empty() && out.back() != '\\') out += '\\';
    } else {
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  if (!out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

// The queues another root's records name, read from its store as it
// stands (opened read-only, queried directly): a registry session on it
// would bring an earlier build's store up to this build's form under that
// root's running programs.  The records' and the fax printer's values, as
// queuesOfRoot reads them from this root.
std::vector<std::string> queuesNamedInStore(const std::string& root) {
  std::vector<std::string> queues;
  plat::db::Database db;
  plat::db::OpenOptions options;
  options.access = plat::db::Access::ReadOnly;
  options.busyTimeoutMs = 2000;
  if (plat::db::Database::open(plat::path::join(root, reg::kStoreFileName), db, options) != plat::db::Result::Ok)
    return queues;
  const std::string faxKey = foldedKeyPath(
      mfp::ReadInitializationKeys(plat::path::join(root, std::string("c/Norvalent/Program/") + mfp::kPtlCtrlFileName))
          .faxSubkey);
  const std::string printers = foldedKeyPath(kPrintersKey) + "\\";
  db.forEach("SELECT path, name, type, data FROM vals WHERE hive=?",
             {plat::db::Value(static_cast<int64_t>(reg::Hive::LocalMachine))},
             [&](const std::vector<plat::db::Value>& row) {
               const auto type = static_cast<reg::Type>(row[2].asInteger());
               if (type != reg::Type::String && type != reg::Type::ExpandString) return true;
               const std::string key = foldedKeyPath(row[0].asText());
               const std::string name = foldedKeyPath(row[1].asText());
               const plat::db::Blob data = row[3].asBlob();
               std::string text(data.begin(), data.end());
               while (!text.empty() && text.back() == '\0') text.pop_back();
               if (text.empty()) return true;
               const bool record = key.starts_with(printers) && key.find('\\', printers.size()) == std::string::npos;
               if (record && name == "queue") queues.push_back(text);
               if (!faxKey.empty() && key == faxKey && name == "printer driver name")
                 queues.push_back(plat::spool::faxPrinterQueue(text));
               return true;
             });
  return queues;
}

}  // namespace

std::string rootNamingQueue(const std::string& queue, const std::vector<std::string>& roots) {
  for (const std::string& r : roots) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(plat::path::join(r, reg::kStoreFileName), ec)) continue;
    const std::vector<std::string> named = queuesNamedInStore(r);
    if (std::ranges::find(named, queue) != named.end()) return r;
  }
  return {};
}

namespace {

enum class Found { Gone, There, Unknown };

// Whether the server has `queue`, and its device URI when it has (when not
// known, `why` says why).  A queue whose answer names no device (a class,
// or a server that keeps it to itself) is not known to be the suite's nor
// the user's.
Found deviceOf(const std::string& queue, std::string& device, std::string& why) {
  switch (plat::spool::queueDevice(queue, device)) {
    case plat::spool::error::InvalidPrinterName: return Found::Gone;
    case plat::spool::error::Ok:
      if (!device.empty()) return Found::There;
      why = "its answer names no device";
      return Found::Unknown;
    default: why = cupsLastErrorString(); return Found::Unknown;
  }
}

bool suiteDevice(const std::string& device) {
  const std::string scheme = device.substr(0, device.find(':'));
  return device.find(':') != std::string::npos &&
         std::ranges::any_of(kSuiteSchemes, [&](const char* s) { return scheme == s; });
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
  for (const SuiteQueue& q : queues) {
    if (!reachable) {
      std::printf("%s, if the server has it, is not removed: no CUPS server is reachable (%s)%s%s\n", named(q).c_str(),
                  server.c_str(), later.c_str(), q.queue.c_str());
      continue;
    }
    std::string device, why;
    const Found found = deviceOf(q.queue, device, why);
    if (found == Found::Gone) continue;
    if (found == Found::Unknown) {
      std::printf("%s is not removed: the CUPS server (%s) did not say what it is (%s)%s%s\n", named(q).c_str(),
                  server.c_str(), why.c_str(), later.c_str(), q.queue.c_str());
      continue;
    }
    if (!suiteDevice(device)) {
      std::printf("%s stays: its device %s is no longer the suite's\n", named(q).c_str(), device.c_str());
      continue;
    }
    // A record that came with a copy of another root names that root's
    // queue, which prints into that root.
    const std::string owner = plat::spool::backend::suiteRootOfUri(device);
    const bool ownedHere =
        owner.empty() || plat::spool::backend::comparableFolder(owner) == plat::spool::backend::comparableFolder(root);
    if (!ownedHere && !plat::spool::backend::suiteRootGone(owner)) {
      std::printf("%s stays: it prints into the suite root %s, whose queue it is\n", named(q).c_str(), owner.c_str());
      continue;
    }
    // A queue of an earlier build names no root: it stays only while
    // another installed root's records name it (the shared fax printer
    // of that build, a record that came with a copy of that root).
    if (const std::string other = owner.empty() ? rootNamingQueue(q.queue, otherRoots) : ""; !other.empty()) {
      std::printf("%s stays: it names no suite root, and the suite root %s, installed too, prints to it\n",
                  named(q).c_str(), other.c_str());
      continue;
    }
    if (const uint32_t err = plat::spool::deleteQueue(q.queue)) {
      if (refusedForRights()) {
        std::printf(
            "%s is not removed: the CUPS server (%s) lets only its administrators delete printers (error %u, "
            "%s); run SuiteSetup --remove again as root or as a member of the group lpadmin\n",
            named(q).c_str(), server.c_str(), err, cupsLastErrorString());
        continue;
      }
      std::printf("%s is not removed: the CUPS server (%s) refused it (%s)%s%s\n", named(q).c_str(), server.c_str(),
                  cupsLastErrorString(), later.c_str(), q.queue.c_str());
      continue;
    }
    // The printer's record goes with its queue: a later install of this
    // root makes both anew rather than taking a queue of that name that
    // another root may have made since.
    if (!q.record.empty()) {
      reg::Key printers;
      if (reg::Key::open(reg::Hive::LocalMachine, kPrintersKey, printers) == reg::Result::Ok)
        printers.deleteTree(q.record);
    }
    std::printf("%s removed from %s\n", named(q).c_str(), server.c_str());
  }
}

}  // namespace suitesetup
