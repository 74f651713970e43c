#pragma once
// Shared parts of the spooler module: the registry layout, the handle
// table and the CUPS connection.
#include <plat/registry.h>
#include <plat/spool.h>
#include <plat/spool_backend.h>
#include <plat/spool_drivers.h>

#include "cups_library.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace plat::spool {
class PrinterDC;
}

namespace plat::spool::detail {

inline constexpr const char* kPrintKey = "SYSTEM\\CurrentControlSet\\Control\\Print";
// Printer and port names may hold '/', which the registry takes as a
// separator: key names escape it (and '%') as %2F (and %25).
std::string keyName(std::string_view name);
std::string nameOfKey(std::string_view key);
std::string printerKey(std::string_view name);
std::string driverKey(std::string_view name);
std::string monitorKey(std::string_view name);

// Where a job's bytes go inside the backend.
class PortOutput {
 public:
  virtual ~PortOutput() = default;
  virtual uint32_t write(const void* data, uint32_t size, uint32_t* written) = 0;
  virtual uint32_t close() = 0;
  // Ends on the device a job that the bytes written left begun.
  virtual backend::CutJobEnd endCutJob() { return backend::CutJobEnd::None; }
};
// The folder of the backends' notes, and the note of job `jobId` going out
// to its port ("" without a suite root: no note is written or read).
std::string jobNotesFolder();
std::string jobNotePath(uint32_t jobId);
// What the driver told the user of job `jobId` printed through a printer
// DC (its queue's name, a line, the words), which getJob shows with the
// job's message ("" without a suite root).
std::string jobMessagePath(uint32_t jobId);
void noteJobMessage(Handle printer, uint32_t jobId, const std::vector<std::string>& notes);
std::unique_ptr<PortOutput> openPort(std::string_view printer, std::string_view port, uint32_t jobId,
                                     std::string_view docName, uint32_t& err);

struct PrinterObject {
  std::string name;
  std::string queue;
  bool suite = false;  // has a registry record
  // A CUPS job of this handle.
  http_t* http = nullptr;
  int jobId = 0;
  long long jobCreated = 0;  // its time-at-creation, 0 when the server gave none
  bool docStarted = false;
  bool documentOpen = false;
  // Inside the backend: the port.
  std::unique_ptr<PortOutput> port;
  uint32_t portJobId = 0;
  // The job's title as CUPS handed it to the backend: the server shows the
  // job's name only to its owner, which the backend's user is not.
  std::string portDocument;
};

// Handles are checked against the table of this process.
Handle registerHandle(std::unique_ptr<PrinterObject> object);
PrinterObject* lookup(Handle h);
std::unique_ptr<PrinterObject> unregisterHandle(Handle h);

// A connection to the spooler named by CUPS_SERVER (or CUPS's default).
struct HttpCloser {
  void operator()(http_t* h) const { httpClose(h); }
};
using Http = std::unique_ptr<http_t, HttpCloser>;
// `timeoutMs` bounds the wait for the connection: a short one only tells
// whether a server answers at all (a host that drops packets would hold
// every report behind it for the full wait).
inline constexpr int kConnectTimeoutMs = 30000;
inline constexpr int kProbeTimeoutMs = 3000;
Http connect(int timeoutMs = kConnectTimeoutMs);
std::string printerUri(std::string_view queue);
// An IPP request with the printer's URI and the user, sent; true when the
// status is a success.
bool ippOk();
// A queue made or changed: set to accept jobs and resumed.
void acceptAndResume(http_t* http, const std::string& printerUri);
// The queue set to accept new jobs (`take`) or to refuse them.
void takeJobs(http_t* http, const std::string& printerUri, bool take);
// Whether the queue takes new jobs; nothing when the server does not say
// (no answer, or no such queue: cupsLastError tells which).
std::optional<bool> queueAccepts(http_t* http, std::string_view queue);
// Deletes the CUPS queue; true when it is gone (also when the server had
// none of that name).
bool deleteQueue(http_t* http, std::string_view queue);
// The server's answer to a question for one attribute of the queue.
ipp_t* askQueue(http_t* http, std::string_view queue, const char* attribute);
// True when the server answers that it has no queue of this name (it was
// deleted there, or the server is another one since); false when it has
// the queue or did not answer.
bool queueGone(http_t* http, std::string_view queue);
// A queue name CUPS accepts for a printer name.
std::string queueNameFor(std::string_view printer);
// A text in a URI: every byte but letters, digits, "-._~" and those of
// `keep` as "%XX"; and such a text read back.
std::string percentEncoded(std::string_view text, std::string_view keep = "");
std::string percentDecoded(std::string_view text);
// True when a queue's device URI `device` names a suite root other than
// this process's that is still there.
bool deviceOfAnotherRoot(const std::string& device);
// Whose a queue with the device URI `device` is (queueOwner).
QueueOwner ownerOfDevice(const std::string& device);

// Finds a printer by name: a suite record, a file printer (no queue), else
// a CUPS queue of that name.
bool findPrinter(std::string_view name, std::string& queue, bool& suite);
bool isFilePrinter(std::string_view name);
// True when the queue of a printer with this driver sends other programs'
// jobs through the raster filter, which renders them with the driver.
bool filterRenders(const DriverInfo& driver);
// The PPD to give the queue of a printer with this driver, its file read
// once: `text` the driver's own (its text also in `driverPpd`) naming the
// defaults it was made with, and for a graphics driver the raster filter
// lines; both empty when the driver names no PPD.  A driver that names a
// PPD that cannot be read (missing, unreadable or empty) is `unusable`: its
// printers get no queue PPD, and the server is not asked.
struct QueuePpd {
  std::string text;
  std::string driverPpd;
  bool unusable = false;
};
QueuePpd queuePpdOf(const DriverInfo& driver);
// The queue PPD line that sends PDF through the suite's pre-filter, which
// drops empty transparency groups and draws text pages in from the paper's
// edge; "" when the program folder has no pre-filter.
std::string pdfPrefilterLine();
// A temporary file holding `text` (for the caller to remove); empty when
// none could be written.
std::string temporaryPpdOf(std::string_view text);
// A PPD text without its *Default lines (the choices a queue's
// administrator may have made there), and a PPD text with the *Default
// choices of `from` that it offers too: those marked as kept by an earlier
// refresh, whatever their value, and those other than the ones `from` was
// made with (its madeDefaultsRecord lines; all where it names none).  A
// kept choice of a `from` that names them which equals `ppd`'s default is
// marked as chosen; the made lines are `ppd`'s own.
std::string ppdWithoutDefaults(std::string_view text);
std::string ppdWithDefaultsOf(std::string_view ppd, std::string_view from);
// Comment lines naming the *Default choices of the PPD text `ppd`, which a
// queue PPD made from it carries.
std::string madeDefaultsRecord(std::string_view ppd);
// True when the default paper of the PPD text `ppdText` has no margin: its
// imageable area is the whole sheet.
bool borderlessPaper(std::string_view ppdText);
// Sends `request` (a CUPS-Add-Modify-Printer of the queue) with the queue
// PPD `ppd` of a printer with this driver (queuePpdOf) and, on paper without
// margins, pages scaled to fit; it takes the request.  True when the
// server took it.
// With `current` (the queue's PPD now): nothing is sent when the new PPD
// differs from it only in *Default choices, and `current`'s choices are
// carried into the one sent.
bool sendWithQueuePpd(http_t* http, ipp_t* request, const DriverInfo& driver, const QueuePpd& ppd,
                      const std::string* current = nullptr);
// Ends a request that makes or changes a queue: whether the server answered
// it at all is kept for lastPrinterRequestAnswered (the print library gives
// the same status to a request that got no answer and to one the server
// failed on); then whether it succeeded.  `response` is deleted.
bool requestEnded(http_t* http, ipp_t* response);
extern thread_local bool lastAnswered;

// Cancels the raw channel a DC still holds, as the DC goes.
void dropRawChannel(const PrinterDC* dc);

}  // namespace plat::spool::detail
