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
// its fax queue), or while such a root's store cannot be read; the other
// queues of that build were each root's own, and go.  Each queue gets a line;
// with no server reachable the removal goes on and names the queues it
// could not take away.
#include "desktop_entries.h"
#include "steps.h"

#include <mfp/settings.h>
#include <plat/path.h>
#include <plat/registry.h>
#include <plat/registry_view.h>
#include <plat/spool.h>
#include <plat/spool_backend.h>
#include <plat/spool_drivers.h>
#include <plat/spool_fax.h>

#include <cups/cups.h>

#include <algorithm>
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
  std::string printer;  // the printer's name, as the programs know it ("" when its records cannot be read)
  std::string queue;    // its CUPS queue
  std::string record;   // its spooler record's key under kPrintersKey ("" for none)
  bool fax = false;     // the fax printer, whose key names it and its queue
};

// The queues a suite root's records name (its spooler's printers, and the
// fax printer the fax tools' key names, only when the root has that key,
// so that a folder that is no suite root names no queue), read from the
// store and settings in `storeRoot` as they stand: a registry session on it would make a
// store where none is (a root moved away meanwhile) and bring an earlier
// build's store up to this build's form under that root's running
// programs.  `why` says why a store that is there cannot be read.
std::vector<SuiteQueue> queuesOfRoot(const std::string& storeRoot, reg::Result& read, std::string& why) {
  std::vector<SuiteQueue> queues;
  reg::StoreView store;
  if ((read = reg::StoreView::open(storeRoot, store, &why)) != reg::Result::Ok) return queues;
  std::vector<std::string> names;
  store.subKeys(reg::Hive::LocalMachine, kPrintersKey, names);
  for (const std::string& n : names) {
    SuiteQueue q;
    q.record = n;
    const std::string key = std::string(kPrintersKey) + "\\" + n;
    if (store.queryString(reg::Hive::LocalMachine, key, "Queue", q.queue) != reg::Result::Ok || q.queue.empty())
      continue;
    if (store.queryString(reg::Hive::LocalMachine, key, "Name", q.printer) != reg::Result::Ok || q.printer.empty())
      q.printer = n;
    queues.push_back(q);
  }
  const std::string faxKey =
      mfp::ReadInitializationKeys(
          plat::path::join(storeRoot, std::string("c/Norvalent/Program/") + mfp::kPtlCtrlFileName))
          .faxSubkey;
  SuiteQueue q;
  q.fax = true;
  if (!faxKey.empty() &&
      store.queryString(reg::Hive::LocalMachine, faxKey, "PRINTER DRIVER NAME", q.printer) == reg::Result::Ok &&
      !q.printer.empty()) {
    q.queue = plat::spool::faxPrinterQueue(q.printer);
    if (std::ranges::none_of(queues, [&](const SuiteQueue& o) { return o.queue == q.queue; })) queues.push_back(q);
  }
  return queues;
}

}  // namespace

QueueNamer rootNamingQueue(const std::string& queue, const std::vector<std::string>& roots) {
  QueueNamer unread;
  for (const std::string& r : roots) {
    reg::Result read = reg::Result::Ok;
    std::string why;
    const std::vector<SuiteQueue> named = queuesOfRoot(r, read, why);
    if (std::ranges::any_of(named, [&](const SuiteQueue& q) { return q.queue == queue; })) return {r, false, {}};
    if (read == reg::Result::StoreError && unread.root.empty()) unread = {r, true, why};
  }
  return unread;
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

std::string named(const SuiteQueue& q) {
  return "Printer: the CUPS queue " + q.queue + (q.printer.empty() ? "" : " of \"" + q.printer + "\"");
}

// The server's queues whose device is the suite's and names `root`: this
// root's printers when its own records cannot be read.  False when the
// server did not tell its queues.
bool queuesNamingRoot(const std::string& root, std::vector<SuiteQueue>& queues) {
  std::vector<std::pair<std::string, std::string>> devices;
  if (plat::spool::queueDevices(devices) != plat::spool::error::Ok) return false;
  const std::string here = plat::spool::backend::comparableFolder(root);
  for (const auto& [queue, device] : devices) {
    const std::string owner = plat::spool::backend::suiteRootOfUri(device);
    if (suiteDevice(device) && !owner.empty() && plat::spool::backend::comparableFolder(owner) == here)
      queues.push_back({{}, queue, {}, false});
  }
  return true;
}

// The queues of a root whose store cannot be read (`unread` says why),
// told by their device, which names the root, with a line that says so:
// the store does not say which queues are the root's, and it goes with the
// root.  False, with a line that says how to find them, when the server
// (`server`, `reachable` or not) did not say which of its queues they are.
bool queuesOfUnreadStore(const std::string& root, const std::string& unread, bool reachable, const std::string& server,
                         std::vector<SuiteQueue>& queues) {
  queues.clear();
  if (!reachable || !queuesNamingRoot(root, queues)) {
    std::printf(
        "Printer: the CUPS queues of the printers of %s are not removed: its registry store cannot be read "
        "(%s), and the CUPS server (%s) did not say which of its queues print into %s (%s); remove those with "
        "lpadmin -x once it answers (lpstat -v shows each queue's device)\n",
        root.c_str(), unread.c_str(), server.c_str(), root.c_str(), cupsLastErrorString());
    return false;
  }
  if (queues.empty())
    std::printf("Printer: the registry store of %s cannot be read (%s); no CUPS queue of %s prints into it\n",
                root.c_str(), unread.c_str(), server.c_str());
  else
    std::printf(
        "Printer: the registry store of %s cannot be read (%s), so the CUPS queues that print into it are taken "
        "as its printers\n",
        root.c_str(), unread.c_str());
  return true;
}

// Takes the queue `q` of the root `root` from the reachable server
// `server`, with its record, or says why it stays (`later`: how the user
// takes a queue the server did not give up); true when it may still be on
// the server (not known, or not removed).
bool queueLeft(const SuiteQueue& q, const std::string& root, const std::string& server, const std::string& later,
               const std::vector<std::string>& otherRoots) {
  std::string device, why;
  const Found found = deviceOf(q.queue, device, why);
  if (found == Found::Gone) return false;
  if (found == Found::Unknown) {
    std::printf("%s is not removed: the CUPS server (%s) did not say what it is (%s)%s%s\n", named(q).c_str(),
                server.c_str(), why.c_str(), later.c_str(), q.queue.c_str());
    return true;
  }
  if (!suiteDevice(device)) {
    std::printf("%s stays: its device %s is no longer the suite's\n", named(q).c_str(), device.c_str());
    return false;
  }
  // A record that came with a copy of another root names that root's
  // queue, which prints into that root.
  const std::string owner = plat::spool::backend::suiteRootOfUri(device);
  const bool ownedHere =
      owner.empty() || plat::spool::backend::comparableFolder(owner) == plat::spool::backend::comparableFolder(root);
  if (!ownedHere && !plat::spool::backend::suiteRootGone(owner)) {
    std::printf("%s stays: it prints into the suite root %s, whose queue it is\n", named(q).c_str(), owner.c_str());
    return false;
  }
  // A queue of an earlier build names no root: it stays only while
  // another installed root's records name it (the shared fax printer
  // of that build, a record that came with a copy of that root).
  if (const QueueNamer other = owner.empty() ? rootNamingQueue(q.queue, otherRoots) : QueueNamer{};
      !other.root.empty()) {
    if (other.unread)
      std::printf(
          "%s stays: it names no suite root, and the registry store of the suite root %s, installed too, "
          "cannot be read (%s), so whether that root prints to it is not known\n",
          named(q).c_str(), other.root.c_str(), other.why.c_str());
    else
      std::printf("%s stays: it names no suite root, and the suite root %s, installed too, prints to it\n",
                  named(q).c_str(), other.root.c_str());
    return false;
  }
  if (const uint32_t err = plat::spool::deleteQueue(q.queue)) {
    if (refusedForRights())
      std::printf(
          "%s is not removed: the CUPS server (%s) lets only its administrators delete printers (error %u, "
          "%s); run SuiteSetup --remove again as root or as a member of the group lpadmin\n",
          named(q).c_str(), server.c_str(), err, cupsLastErrorString());
    else
      std::printf("%s is not removed: the CUPS server (%s) refused it (%s)%s%s\n", named(q).c_str(), server.c_str(),
                  cupsLastErrorString(), later.c_str(), q.queue.c_str());
    return true;
  }
  // The printer's record goes with its queue: a later install of this
  // root makes both anew rather than taking a queue of that name that
  // another root may have made since.
  // Only a store that is still there is opened: a session would make
  // one in a root moved away meanwhile.
  std::error_code ec;
  if (!q.record.empty() &&
      std::filesystem::is_regular_file(plat::path::join(plat::path::suiteRoot(), reg::kStoreFileName), ec)) {
    reg::Key printers;
    if (reg::Key::open(reg::Hive::LocalMachine, kPrintersKey, printers) == reg::Result::Ok)
      printers.deleteTree(q.record);
  }
  std::printf("%s removed from %s\n", named(q).c_str(), server.c_str());
  return false;
}

}  // namespace

size_t removePrinters(const std::string& root, const std::string& storeRoot, bool withDocuments,
                      const std::vector<std::string>& otherRoots) {
  reg::Result read = reg::Result::Ok;
  std::string unread;
  std::vector<SuiteQueue> queues = queuesOfRoot(storeRoot, read, unread);
  const std::string server = plat::spool::printServerName();
  const bool reachable = (read == reg::Result::StoreError || !queues.empty()) && plat::spool::printServerReachable();
  if (read == reg::Result::StoreError && !queuesOfUnreadStore(root, unread, reachable, server, queues)) return 1;
  if (queues.empty()) return 0;
  const std::string later = withDocuments ? "; remove it there with lpadmin -x "
                                          : "; SuiteSetup --remove takes it once the server answers, or remove it "
                                            "there with lpadmin -x ";
  size_t left = 0;
  for (const SuiteQueue& q : queues) {
    if (!reachable) {
      std::printf("%s, if the server has it, is not removed: no CUPS server is reachable (%s)%s%s\n", named(q).c_str(),
                  server.c_str(), later.c_str(), q.queue.c_str());
      ++left;
    } else if (queueLeft(q, root, server, later, otherRoots)) {
      ++left;
    }
  }
  return left;
}

}  // namespace suitesetup
