#pragma once
// Removing a printer driver (its record goes; its files stay for other
// records that name them), pointing a printer's queue at another CUPS
// backend or giving it its driver's PPD anew, its copies for jobs that ask
// for none, asking after or deleting a CUPS queue by its name, no
// password for a server that asks one, and the words for a printer the
// server did not make.
#include <plat/export.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat::spool {

// DeletePrinterDriver: UnknownPrinterDriver when there is none of that
// name, PrinterDriverInUse while a printer uses it.
PLAT_EXPORT uint32_t deletePrinterDriver(std::string_view environment, std::string_view name);

// Makes `deviceUri` the device of the printer's CUPS queue, so that its
// jobs go to that backend instead of a port.
PLAT_EXPORT uint32_t setQueueDevice(std::string_view printer, std::string_view deviceUri);
// The same for the CUPS queue `queue` itself.
PLAT_EXPORT uint32_t setDeviceOfQueue(std::string_view queue, std::string_view deviceUri);

// Makes the queue of the suite printer `printer` print into this process's
// suite root: a queue of an earlier install (whose device URI names no
// root) or of a root moved here gets this root in its URI.  A queue whose
// URI names another suite root that is still there (the record came with
// a copy of that root) is that root's: InvalidPrinterName then, as when the
// server has no such queue, and the printer is to be made anew for this
// root.  A queue the user gave a device of their own stays as it is.
PLAT_EXPORT uint32_t claimQueue(std::string_view printer);
// Whose the CUPS queue `queue` is, by the suite root its device URI names.
enum class QueueOwner {
  Free,      // the server has no such queue, or it prints into a root known gone
  Here,      // it prints into this process's suite root
  Rootless,  // a suite backend's queue of an earlier build, which names no root
  Taken,     // it prints into another living root, or into a device not the suite's
  Unknown,   // the server gave no answer about it (cupsLastErrorString() says why)
};
PLAT_EXPORT QueueOwner queueOwner(std::string_view queue);

// Gives the printer's CUPS queue the PPD a queue made now would get from the
// printer's driver (its filter lines, its device records kept from CUPS's
// filters), in place of the one the queue was made with by an earlier
// build.  A queue's PPD that differs from that one only in its *Default
// choices stays, and the choices made on the queue are carried into the new
// one; a choice that is still the one the queue's PPD was made with is
// none, and takes the driver's default now (a choice stays one after a
// driver's default has come to equal it): Ok, InvalidPrinterName when
// there is no such printer or queue, UnknownPrinterDriver, FileNotFound
// when the driver's PPD cannot be read (nothing sent), ServerUnavailable (cupsLastErrorString() says why).
PLAT_EXPORT uint32_t refreshQueuePpd(std::string_view printer);

// CUPS gives a job that asks for no copies the copies of its queue
// ("copies-default"), and a filter 1 alike for a job that asks for one and
// for a job that asks for none.  With the queue's copies kept as the
// printer's stored default copies, a job that asks for none prints those
// and one copy asked for is one.  Ok, InvalidPrinterName,
// ServerUnavailable (also when the server refused: cupsLastErrorString()
// says why).  Copies the queue has already are not sent again.
PLAT_EXPORT uint32_t setQueueCopies(std::string_view printer, int copies);
// The copies the CUPS queue `queue` gives a job that asks for none;
// nothing when the server cannot be asked.
PLAT_EXPORT std::optional<int> queueCopies(std::string_view queue);
// A server that asks the calling thread's requests for a password (one
// that lets only its administrators change printers) gets none: the
// request is refused at once, rather than waiting at a prompt on the
// terminal or finding none to ask on.
PLAT_EXPORT void answerNoPasswordQuestions();
// Whether the server answered the calling thread's last request that made
// or changed a queue (addPrinter, addFaxPrinter, refreshQueuePpd,
// setQueueDevice, setAbortJobOnError) at all: the print
// library gives the same status to a request that got no answer and to one
// the server answered with its own internal error.
PLAT_EXPORT bool lastPrinterRequestAnswered();

// The print server as the user named it: its socket's path, or its host
// and port ("127.0.0.1:631", "[::1]:631").
PLAT_EXPORT std::string printServerName();
// True when the print server takes a connection within a short wait (three
// seconds): a look whether one answers at all, which a host that drops
// packets would otherwise hold for the full wait of a request.
PLAT_EXPORT bool printServerReachable();
// The server's words about the calling thread's last request ("" for none).
PLAT_EXPORT std::string lastServerWords();
// True when the server refused the calling thread's last request because
// only its administrators may make it: the user lacks the rights.
PLAT_EXPORT bool refusedForRights();
// How the calling thread's last request that made or changed a queue
// (those of lastPrinterRequestAnswered) failed: it got no answer (no
// server, or none that lasted to one), the server failed on it with an
// error of its own, it lacked the rights, or the server refused it for
// another cause (its words say which).
enum class RequestFailure { NoAnswer, ServerFault, Rights, Refused };
PLAT_EXPORT RequestFailure lastRequestFailure();
// What a server that refuses a queue on the backend `backend` lacks, after
// the words that name the server: "needs the backend "<backend>", a link to
// <program> in its backend folder".
PLAT_EXPORT std::string backendNeeded(std::string_view backend, std::string_view program);
// What the user is told to do when the server did not make a printer.
struct RefusalAdvice {
  std::string again;        // how the step is run again: "run SuiteSetup again"
  std::string withRights;   // the same, before " as root or as a member of the group lpadmin, ..."
  std::string withoutThem;  // what still works without the printer ("" for nothing)
  std::string otherwise;    // after the server's words for a refusal of any other cause ("" for none)
};
// Words for the printer `printer` that the calling thread's last request
// (addPrinter, addFaxPrinter) did not make, it having ended in
// ServerUnavailable (`err`): a server that cannot be reached, one that gave
// no answer, one that failed on it with an error of its own (in its words),
// one that lets only its administrators add printers (with how to run the
// step with those rights), or one that refused it otherwise (in its words,
// then `advice.otherwise`).
PLAT_EXPORT std::string serverRefusal(std::string_view printer, uint32_t err, const RefusalAdvice& advice);

// The device URI of the CUPS queue `queue`: Ok (with "" when the server
// named none), InvalidPrinterName when the server has no such queue,
// ServerUnavailable when there is no server or it did not answer
// (cupsLastErrorString() says why).
PLAT_EXPORT uint32_t queueDevice(std::string_view queue, std::string& device);
// The server's CUPS queues, each with its device URI ("" when it names
// none): Ok, or ServerUnavailable when there is no server or it did not
// answer (cupsLastErrorString() says why).
PLAT_EXPORT uint32_t queueDevices(std::vector<std::pair<std::string, std::string>>& out);
// Deletes the CUPS queue `queue` (no printer record changes): Ok, also when
// the server had none of that name; ServerUnavailable with no server,
// AccessDenied when it refused (cupsLastErrorString() says why).
PLAT_EXPORT uint32_t deleteQueue(std::string_view queue);

}  // namespace plat::spool
