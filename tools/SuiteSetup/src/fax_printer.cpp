// The fax printer: a CUPS queue that turns whatever is printed to it into
// the fax tools' document pages, made when a CUPS server is reachable.
// Without one (or when the server has no backend for it) the installer
// says so and goes on; a later run makes the queue.
#include "steps.h"

#include <plat/process.h>
#include <plat/spool.h>
#include <plat/spool_drivers.h>
#include <plat/spool_fax.h>

#include <cups/cups.h>

namespace suitesetup {

namespace {

// The server as the user named it: its socket's path, or its host and port.
std::string serverName() {
  std::string server = cupsServer();
  if (server.empty() || server[0] == '/') return server;
  if (server.find(':') != std::string::npos && server[0] != '[') server = "[" + server + "]";
  return server + ":" + std::to_string(ippPort());
}

}  // namespace

bool cupsReachable(std::string& server) {
  server = serverName();
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 3000, nullptr);
  if (http) httpClose(http);
  return http != nullptr;
}

namespace {

// Words for the errors a printer's making meets before its request reaches
// the server.
std::string localRefusal(uint32_t err) {
  namespace e = plat::spool::error;
  switch (err) {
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

std::string cupsRefusal(const std::string& server, const std::string& printer, uint32_t err, const std::string& backend,
                        const std::string& program) {
  const std::string code = "error " + std::to_string(err);
  if (err != plat::spool::error::ServerUnavailable)
    return "the printer \"" + printer + "\" is not made (" + code + "): " + localRefusal(err);
  const ipp_status_t status = cupsLastError();
  const std::string said = code + ", " + (cupsLastErrorString() ? cupsLastErrorString() : "");
  // How the request itself ended decides: no connection, or none that
  // lasted to an answer (which CUPS gives as an internal error).  A fresh
  // connection only tells a server gone from one that is back.
  if (status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || status == IPP_STATUS_ERROR_INTERNAL) {
    if (std::string now; !cupsReachable(now))
      return "the CUPS server (" + now + ") could not be reached, so the printer \"" + printer +
             "\" is not made; run SuiteSetup again once CUPS runs";
    return "the CUPS server (" + server + ") gave no answer to the request for the printer \"" + printer + "\" (" +
           said + "), so it is not made; run SuiteSetup again";
  }
  if (status == IPP_STATUS_ERROR_FORBIDDEN || status == IPP_STATUS_ERROR_NOT_AUTHORIZED ||
      status == IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED) {
    return "the CUPS server (" + server + ") lets only its administrators add printers (" + said + "), so \"" +
           printer +
           "\" is not made; run SuiteSetup with this --root again as root or as a member of the group lpadmin, or "
           "with a CUPS server of your own (CUPS_SERVER); the rest of the suite works without it";
  }
  return "the CUPS server (" + server + ") did not take the printer \"" + printer + "\" (" + said +
         "); it needs the backend \"" + backend + "\", a link to " + program + " in its backend folder";
}

std::string rootNotNamed(uint32_t err) {
  return "; its queue could not be given this suite root (error " + std::to_string(err) + ", " +
         (cupsLastErrorString() ? cupsLastErrorString() : "") +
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

// The fax printer this root prints to.  The queue of its name may print
// into another suite root that is still there (this root a copy of that
// one, or another user's root on the same server): that queue stays the
// other root's, and this root gets one of its own, named with the first
// number free ("Norvalent Fax 2", its queue Norvalent_Fax_2).
std::string ownFaxPrinter(const std::string& name) {
  std::string candidate = name;
  for (int n = 2; n < 100 && plat::spool::queuePrintsIntoAnotherRoot(plat::spool::faxPrinterQueue(candidate)); ++n)
    candidate = name + " " + std::to_string(n);
  return candidate;
}

}  // namespace

bool installFaxPrinter(const Options&, Installation& out) {
  std::string server;
  if (!cupsReachable(server)) {
    out.report.push_back("Fax printer: no CUPS server is reachable (" + server + "), so the fax printer \"" +
                         out.faxPrinter + "\" is not made; run SuiteSetup again once CUPS runs");
    return true;
  }
  if (const std::string own = ownFaxPrinter(out.faxPrinter); own != out.faxPrinter) {
    // The fax tools print to the printer their key names.
    plat::registry::Key fax;
    if (!machineKey(out.faxSubkey, fax, out)) return false;
    fax.setString("PRINTER DRIVER NAME", own);
    out.faxPrinter = own;
  }
  if (const uint32_t err = plat::spool::addFaxPrinter(out.faxPrinter, out.faxSubkey)) {
    out.report.push_back("Fax printer: " +
                         cupsRefusal(server, out.faxPrinter, err, "nvfax", out.programFolder + "/NvFaxBackend"));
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
