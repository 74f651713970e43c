// The fax printer: a CUPS queue that turns whatever is printed to it into
// the fax tools' document pages, made when a CUPS server is reachable.
// Without one (or when the server has no backend for it) the installer
// says so and goes on; a later run makes the queue.
#include "desktop_entries.h"
#include "steps.h"

#include <plat/process.h>
#include <plat/spool.h>
#include <plat/spool_drivers.h>
#include <plat/spool_fax.h>

#include <cups/cups.h>

#include <optional>

namespace suitesetup {

namespace {

// Words for the errors a printer's making meets before its request reaches
// the server; `driver` names the PPD that cannot be read.
std::string localRefusal(uint32_t err, const std::string& driver) {
  namespace e = plat::spool::error;
  switch (err) {
    case e::FileNotFound: {
      plat::spool::DriverInfo info;
      const std::string ppd = plat::spool::getDriver(driver, info) == e::Ok ? info.dataFile : "";
      return "its driver's PPD " + (ppd.empty() ? std::string() : ppd + " ") +
             "is missing, empty or cannot be read; run SuiteSetup again to place it";
    }
    case e::UnknownPrinterDriver: return "its driver is not registered";
    case e::UnknownPort: return "its port is not registered";
    case e::PrinterAlreadyExists: return "a printer of that name is there already";
    case e::AccessDenied: return "its record cannot be written in the suite's registry";
    case e::InvalidParameter:
    case e::InvalidPrinterName: return "its name, port or driver is not valid";
    default: return "it could not be made";
  }
}

}  // namespace

std::string cupsRefusal(const std::string& printer, uint32_t err, const std::string& backend,
                        const std::string& program, const std::string& driver) {
  if (err != plat::spool::error::ServerUnavailable)
    return "the printer \"" + printer + "\" is not made (error " + std::to_string(err) +
           "): " + localRefusal(err, driver);
  return plat::spool::serverRefusal(
      printer, err,
      {"run SuiteSetup again", "run SuiteSetup with this --root again", "the rest of the suite works without it",
       "; it " + plat::spool::backendNeeded(backend, program)});
}

std::string rootNotNamed(uint32_t err, const std::string& said) {
  return "; its queue could not be given this suite root (error " + std::to_string(err) + ", " + said +
         "), so a system-wide print server prints its jobs into no suite root: run SuiteSetup with this --root "
         "again as root or as a member of the group lpadmin";
}

namespace {

// A server of this machine (its socket, the loopback), whose filters run
// this machine's programs.
bool serverOfThisMachine(const std::string& server) {
  for (const char* local : {"/", "localhost", "127.", "[::1]", "::1"})
    if (server.rfind(local, 0) == 0) return true;
  return server.empty();
}

// The numbers a fax printer's name may take, up to this one.
constexpr int kFaxPrinterNumbers = 99;

// The name of the fax printer `name` without the number a copied root's
// gave it ("Norvalent Fax 3" -> "Norvalent Fax").
std::string unnumbered(const std::string& name) {
  const size_t blank = name.rfind(' ');
  if (blank == std::string::npos || blank + 1 == name.size() || blank == 0) return name;
  const std::string number = name.substr(blank + 1);
  if (number.size() > 2 || number.find_first_not_of("0123456789") != std::string::npos || number[0] == '0' ||
      std::stoi(number) < 2)
    return name;
  return name.substr(0, blank);
}

// The fax printer this root prints to: the one its key names while that
// queue is this root's or free.  A queue that prints into another suite
// root still there (this root a copy of that one, another user's root on
// the same server) stays that root's, and so does a queue of an earlier
// build, which names no root, while the fax key of another installed root
// of this home still names it (every root of that build printed to it);
// once none does, this root takes it rather than leave it without a user.  This root then gets
// a queue of its own, with the first number free ("Norvalent Fax 2", its
// queue Norvalent_Fax_2; a copy of that one's copy "Norvalent Fax 3").
// A queue the server gives no answer about is not taken; a request that
// gets none at all ends the choice (the server gone, or not answering).
// "" when no name is free, `why` saying so as the report's line.
std::string ownFaxPrinter(const Installation& out, std::string& why) {
  const std::string& name = out.faxPrinter;
  const std::string base = unnumbered(name);
  std::vector<std::string> candidates = {name};
  if (base != name) candidates.push_back(base);
  for (int n = 2; n <= kFaxPrinterNumbers; ++n)
    if (const std::string numbered = base + " " + std::to_string(n); numbered != name) candidates.push_back(numbered);
  std::optional<std::vector<std::string>> otherRoots;
  std::string unanswered;
  for (const std::string& candidate : candidates) {
    switch (plat::spool::queueOwner(plat::spool::faxPrinterQueue(candidate))) {
      case plat::spool::QueueOwner::Free:
      case plat::spool::QueueOwner::Here: return candidate;
      case plat::spool::QueueOwner::Rootless:
        if (!otherRoots) otherRoots = otherInstalledRoots(out.root);
        if (rootNamingQueue(plat::spool::faxPrinterQueue(candidate), *otherRoots).root.empty()) return candidate;
        break;
      case plat::spool::QueueOwner::Taken: break;
      case plat::spool::QueueOwner::Unknown: {
        const ipp_status_t status = cupsLastError();
        if (status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || status == IPP_STATUS_ERROR_INTERNAL) {
          why = cupsRefusal(candidate, plat::spool::error::ServerUnavailable, "nvfax",
                            out.programFolder + "/NvFaxBackend");
          return {};
        }
        if (unanswered.empty())
          unanswered = plat::spool::faxPrinterQueue(candidate) + " (" +
                       (status <= IPP_STATUS_OK_EVENTS_COMPLETE ? "its answer names no device" : lastServerWords()) +
                       ")";
        break;
      }
    }
  }
  why = "the fax printer \"" + name + "\" is not made: every queue from " + plat::spool::faxPrinterQueue(base) +
        " to " + plat::spool::faxPrinterQueue(base + " " + std::to_string(kFaxPrinterNumbers)) +
        " prints into another suite root" +
        (unanswered.empty() ? "" : " or is one the server says nothing of, as " + unanswered) +
        "; remove a suite root you no longer use, then run SuiteSetup again";
  return {};
}

}  // namespace

bool installFaxPrinter(const Options&, Installation& out) {
  const std::string server = plat::spool::printServerName();
  if (!plat::spool::printServerReachable()) {
    out.report.push_back("Fax printer: no CUPS server is reachable (" + server + "), so the fax printer \"" +
                         out.faxPrinter + "\" is not made; run SuiteSetup again once CUPS runs");
    return true;
  }
  std::string why;
  const std::string own = ownFaxPrinter(out, why);
  if (own.empty()) {
    out.report.push_back("Fax printer: " + why);
    return true;
  }
  if (own != out.faxPrinter) {
    // The fax tools print to the printer their key names.
    plat::registry::Key fax;
    if (!machineKey(out.faxSubkey, fax, out)) return false;
    fax.setString("PRINTER DRIVER NAME", own);
    out.faxPrinter = own;
  }
  if (const uint32_t err = plat::spool::addFaxPrinter(out.faxPrinter, out.faxSubkey)) {
    out.report.push_back("Fax printer: " +
                         cupsRefusal(out.faxPrinter, err, "nvfax", out.programFolder + "/NvFaxBackend"));
    return true;
  }
  out.report.push_back("Fax printer: \"" + out.faxPrinter + "\", the CUPS queue " +
                       plat::spool::faxPrinterQueue(out.faxPrinter) + " on " + server);
  // What programs print reaches the queue as PDF, which the server's
  // filters render with Ghostscript: without it every job fails in the
  // queue ("Filter failed") after the program has printed it.
  if (serverOfThisMachine(server) && plat::process::findProgram("gs").empty()) {
    out.report.push_back("Fax printer: Ghostscript (gs) is not installed, so nothing printed to \"" + out.faxPrinter +
                         "\" becomes fax pages; install the package ghostscript");
  }
  return true;
}

}  // namespace suitesetup
