// The words for a printer the print server did not make, shared by every
// program that makes one: what the server did, in its own words where it
// gave any, and what the user can do about it.
#include "cups_library.h"
#include "internal.h"

#include <plat/spool.h>
#include <plat/spool_drivers.h>

namespace plat::spool {

std::string printServerName() {
  if (!detail::cupsLibraryPresent()) return {};
  std::string server = cupsServer();
  if (server.empty() || server[0] == '/') return server;
  if (server.find(':') != std::string::npos && server[0] != '[') server = "[" + server + "]";
  return server + ":" + std::to_string(ippPort());
}

bool printServerReachable() { return detail::connect(detail::kProbeTimeoutMs) != nullptr; }

std::string lastServerWords() {
  if (!detail::cupsLibraryPresent()) return {};
  const char* words = cupsLastErrorString();
  return words ? words : "";
}

bool refusedForRights() {
  if (!detail::cupsLibraryPresent()) return false;
  const ipp_status_t status = cupsLastError();
  return status == IPP_STATUS_ERROR_FORBIDDEN || status == IPP_STATUS_ERROR_NOT_AUTHORIZED ||
         status == IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED;
}

RequestFailure lastRequestFailure() {
  const ipp_status_t status = detail::cupsLibraryPresent() ? cupsLastError() : IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
  // How the request itself ended decides: no connection, or none that
  // lasted to an answer (which CUPS gives as an internal error).  An
  // internal error the server answered with is its own failure.
  if (status == IPP_STATUS_ERROR_INTERNAL && lastPrinterRequestAnswered()) return RequestFailure::ServerFault;
  if (status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || status == IPP_STATUS_ERROR_INTERNAL)
    return RequestFailure::NoAnswer;
  return refusedForRights() ? RequestFailure::Rights : RequestFailure::Refused;
}

std::string backendNeeded(std::string_view backend, std::string_view program) {
  return "needs the backend \"" + std::string(backend) + "\", a link to " + std::string(program) +
         " in its backend folder";
}

std::string serverRefusal(std::string_view printerName, uint32_t err, const RefusalAdvice& advice) {
  const std::string server = printServerName(), printer(printerName);
  const std::string named = "the CUPS server (" + server + ")";
  // Taken before anything else asks the server: every request sets them.
  const RequestFailure failure = lastRequestFailure();
  const std::string said = "error " + std::to_string(err) + ", " + lastServerWords();
  // A fresh connection only tells a server gone from one that is back.  An
  // internal error the server answered with is its own failure, in its own
  // words.
  if (failure == RequestFailure::ServerFault)
    return named + " failed on the request for the printer \"" + printer + "\" (" + said +
           "), so it is not made; its error_log says more; " + advice.again + " once the server's fault is mended";
  if (failure == RequestFailure::NoAnswer) {
    // A short look: the request itself already waited for the server.
    if (!printServerReachable())
      return "the CUPS server (" + printServerName() + ") could not be reached, so the printer \"" + printer +
             "\" is not made; " + advice.again + " once CUPS runs";
    return named + " gave no answer to the request for the printer \"" + printer + "\" (" + said +
           "), so it is not made; " + advice.again;
  }
  if (failure == RequestFailure::Rights)
    return named + " lets only its administrators add printers (" + said + "), so \"" + printer + "\" is not made; " +
           advice.withRights +
           " as root or as a member of the group lpadmin, or with a CUPS server of your own (CUPS_SERVER)" +
           (advice.withoutThem.empty() ? "" : "; " + advice.withoutThem);
  return named + " did not take the printer \"" + printer + "\" (" + said + ")" + advice.otherwise;
}

}  // namespace plat::spool
