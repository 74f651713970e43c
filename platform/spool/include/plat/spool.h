#pragma once
// The print spooler, over CUPS.  A suite printer is a registry record
// (HKEY_LOCAL_MACHINE "SYSTEM\CurrentControlSet\Control\Print\Printers\<name>"
// with its driver, port and printer data; drivers, ports and monitors beside
// it) plus a CUPS queue whose PPD is the driver's data file and whose device
// URI names the suite's backend and the port.  Other CUPS queues are listed
// too.  Jobs are CUPS jobs; the backend hosts the printer's spooler module
// and the port for each job.
//
// Every call returns the spooler's error code (0 for success) with Win32's
// numbers.
#include <plat/export.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat::spool {

// Error codes.
namespace error {
inline constexpr uint32_t Ok = 0;
inline constexpr uint32_t FileNotFound = 2;
inline constexpr uint32_t AccessDenied = 5;
inline constexpr uint32_t InvalidHandle = 6;
inline constexpr uint32_t NotEnoughMemory = 8;
inline constexpr uint32_t WriteFault = 29;
inline constexpr uint32_t SharingViolation = 32;
inline constexpr uint32_t NotSupported = 50;
inline constexpr uint32_t InvalidParameter = 87;
inline constexpr uint32_t InsufficientBuffer = 122;
inline constexpr uint32_t InvalidLevel = 124;
inline constexpr uint32_t AlreadyExists = 183;
inline constexpr uint32_t MoreData = 234;
inline constexpr uint32_t Cancelled = 1223;
inline constexpr uint32_t UnknownPort = 1796;
inline constexpr uint32_t UnknownPrinterDriver = 1797;
inline constexpr uint32_t InvalidPrinterName = 1801;
inline constexpr uint32_t PrinterAlreadyExists = 1802;
inline constexpr uint32_t InvalidDatatype = 1804;
inline constexpr uint32_t ServerUnavailable = 1722;
inline constexpr uint32_t InvalidFormName = 1902;
inline constexpr uint32_t NoStartDoc = 3003;
inline constexpr uint32_t PrinterHasJobsQueued = 3009;
}  // namespace error

// EnumPrinters flags.
inline constexpr uint32_t kEnumDefault = 0x1;
inline constexpr uint32_t kEnumLocal = 0x2;
inline constexpr uint32_t kEnumConnections = 0x4;

// Printer attributes.
inline constexpr uint32_t kAttributeLocal = 0x40;
inline constexpr uint32_t kAttributeDefault = 0x4;

// Printer status: the printer is paused (its queue stopped).
inline constexpr uint32_t kPrinterPaused = 0x1;

// The data type of jobs the renderer wrote; such jobs go through the
// printer's spooler module, "RAW" jobs go to the port unchanged.
inline constexpr const char* kRenderedDatatype = "NV_RENDERED";
// The built-in monitor of file ports.
inline constexpr const char* kLocalMonitor = "Local Port";
// The Windows environment name of the suite's drivers.
inline constexpr const char* kEnvironment = "Windows NT x86";

// Printer information of levels 1, 2 and 5; a call fills the fields of the
// level it was asked for.
struct PrinterInfo {
  // level 1
  uint32_t flags = 0;
  std::string description;
  std::string name;
  std::string comment;
  // level 2 (with name and comment)
  std::string serverName;
  std::string shareName;
  std::string portName;
  std::string driverName;
  std::string location;
  std::string datatype;
  std::string parameters;
  uint32_t attributes = 0;
  uint32_t priority = 1;
  uint32_t status = 0;
  uint32_t jobs = 0;
  // level 5 (with name, port and attributes)
  uint32_t deviceNotSelectedTimeout = 15000;
  uint32_t transmissionRetryTimeout = 45000;
  // The CUPS queue of the printer.
  std::string queue;
};

struct FormInfo {
  uint32_t flags = 0;  // 1 built in
  std::string name;
  int32_t width = 0;  // micrometres
  int32_t height = 0;
  int32_t left = 0, top = 0, right = 0, bottom = 0;  // imageable area
};

// Driver information of levels 2 and 3 (level 3 adds help, dependent
// files, monitor and data type).  On add, files are paths (or names in the
// driver directory); on get, paths in <driver directory>/<version>.
struct DriverInfo {
  uint32_t version = 3;
  std::string name;
  std::string environment = kEnvironment;
  std::string driverPath;
  std::string dataFile;  // the PPD
  std::string configFile;
  std::string helpFile;
  std::vector<std::string> dependentFiles;
  std::string monitorName;
  std::string defaultDatatype;
};

struct PortInfo {
  std::string name;
  std::string monitorName;  // level 2
  std::string description;  // level 2
  uint32_t portType = 1;    // level 2: 1 write
};

struct DocInfo {
  std::string docName;
  std::string outputFile;
  std::string datatype;  // "" or "RAW": raw; kRenderedDatatype: rendered
};

// Job states (bits).
inline constexpr uint32_t kJobPaused = 0x1;
inline constexpr uint32_t kJobError = 0x2;
inline constexpr uint32_t kJobDeleting = 0x4;
inline constexpr uint32_t kJobSpooling = 0x8;
inline constexpr uint32_t kJobPrinting = 0x10;
inline constexpr uint32_t kJobPrinted = 0x80;
inline constexpr uint32_t kJobDeleted = 0x100;

struct JobInfo {
  uint32_t jobId = 0;
  std::string printerName;
  std::string userName;
  std::string document;
  std::string datatype;
  std::string statusText;  // the job's state message
  uint32_t status = 0;
  uint32_t priority = 1;
  uint32_t size = 0;
};

// SetJob commands.
inline constexpr uint32_t kJobControlPause = 1;
inline constexpr uint32_t kJobControlResume = 2;
inline constexpr uint32_t kJobControlCancel = 3;
inline constexpr uint32_t kJobControlRestart = 4;
inline constexpr uint32_t kJobControlDelete = 5;

// An open printer.  Handles of one process; a null handle is no printer.
using Handle = struct PrinterObject*;

// Printers.
PLAT_EXPORT uint32_t enumPrinters(uint32_t flags, uint32_t level, std::vector<PrinterInfo>& out);
// True when the print system (the CUPS server) takes a connection.
PLAT_EXPORT bool printSystemRuns();
// The print system's library that is not installed ("libcups.so.2
// (package libcups2)"), or nothing: without it no server is reached.
PLAT_EXPORT std::string printLibraryMissing();
PLAT_EXPORT uint32_t openPrinter(std::string_view name, Handle& out);
PLAT_EXPORT uint32_t closePrinter(Handle printer);
PLAT_EXPORT uint32_t getPrinter(Handle printer, uint32_t level, PrinterInfo& out);
// Adds a printer (level 2: name, port and driver are required); `out` may be null.
// A suite printer whose queue the server no longer has is made again;
// while the server cannot be reached, or does not answer, a suite printer
// of that name gets ServerUnavailable, as nothing says whether its queue
// is there.  A driver whose PPD cannot be read gives FileNotFound before
// the server is asked.
PLAT_EXPORT uint32_t addPrinter(const PrinterInfo& info, Handle* out);
// Deletes the printer and its queue; PrinterHasJobsQueued, and nothing
// deleted, while jobs wait in the queue (the server would delete them with
// it).  The queue refuses new jobs from the count on, and takes them again
// when it stays.  A queue the server does not delete keeps the printer's
// record too: AccessDenied when the server refuses, ServerUnavailable when
// it cannot be reached or fails.  SharingViolation, and nothing deleted,
// when the queue is still there and is the suite's but its device names no
// suite root: it may be the one every root of an earlier build printed to.
PLAT_EXPORT uint32_t deletePrinter(Handle printer);
// A job the printer cannot send (its port does not open, the device goes
// away) ends with its error and the printer takes the next one, where the
// print system's usual policy would stop the printer and keep the job
// until someone starts it again.  A queue an earlier failed job stopped is
// started and takes jobs again; one that is so already gets no request
// that changes it.  A printer whose queue the server no
// longer has gets none (InvalidPrinterName): addPrinter makes it again.
PLAT_EXPORT uint32_t setAbortJobOnError(Handle printer);

// The default printer: the [windows] "device" profile entry, else CUPS's.
PLAT_EXPORT uint32_t getDefaultPrinter(std::string& name);
PLAT_EXPORT uint32_t setDefaultPrinter(std::string_view name);
// "LPDEST=<queue>" for a program the suite starts to print on `printer`
// (the default printer when empty); "" when there is none.
PLAT_EXPORT std::string lpdestFor(std::string_view printer = {});

// Printer data.  getPrinterData stores the size in `needed` and answers
// MoreData when `size` is smaller, FileNotFound when the value is missing.
PLAT_EXPORT uint32_t getPrinterData(Handle printer, std::string_view value, uint32_t* type, void* data, uint32_t size,
                                    uint32_t* needed);
PLAT_EXPORT uint32_t setPrinterData(Handle printer, std::string_view value, uint32_t type, const void* data,
                                    uint32_t size);

// Forms (level 1): the standard table.
PLAT_EXPORT uint32_t enumForms(Handle printer, std::vector<FormInfo>& out);
PLAT_EXPORT uint32_t getForm(Handle printer, std::string_view name, FormInfo& out);

// Drivers.
PLAT_EXPORT uint32_t addPrinterDriver(uint32_t level, const DriverInfo& info);
PLAT_EXPORT uint32_t getPrinterDriver(Handle printer, uint32_t level, DriverInfo& out);
PLAT_EXPORT uint32_t getDriver(std::string_view name, DriverInfo& out);
// The drivers' folder of the suite root, made when missing; "" without a
// suite root (no driver is added then).
PLAT_EXPORT std::string printerDriverDirectory();

// Monitors and ports.  A monitor other than the local one is a plug-in
// library (its registry value "Driver") with the monitor entries.
PLAT_EXPORT uint32_t addMonitor(std::string_view name, std::string_view library);
PLAT_EXPORT uint32_t enumPorts(uint32_t level, std::vector<PortInfo>& out);
// Adds a port: the local monitor takes the name (a file path); a plug-in
// monitor asks for its port itself (the name is ignored).
PLAT_EXPORT uint32_t addPort(std::string_view monitor, std::string_view name);
PLAT_EXPORT uint32_t configurePort(std::string_view name);
PLAT_EXPORT uint32_t deletePort(std::string_view name);

// Jobs.
PLAT_EXPORT uint32_t startDocPrinter(Handle printer, const DocInfo& doc, uint32_t* jobId);
PLAT_EXPORT uint32_t startPagePrinter(Handle printer);
PLAT_EXPORT uint32_t writePrinter(Handle printer, const void* data, uint32_t size, uint32_t* written);
PLAT_EXPORT uint32_t endPagePrinter(Handle printer);
PLAT_EXPORT uint32_t endDocPrinter(Handle printer);
PLAT_EXPORT uint32_t abortPrinter(Handle printer);
PLAT_EXPORT uint32_t getJob(Handle printer, uint32_t jobId, JobInfo& out);
PLAT_EXPORT uint32_t setJob(Handle printer, uint32_t jobId, uint32_t command);
// SetJob with a new document name.
PLAT_EXPORT uint32_t setJobDocument(Handle printer, uint32_t jobId, std::string_view document);
PLAT_EXPORT uint32_t enumJobs(Handle printer, std::vector<JobInfo>& out);

// Message boxes of spooler-side code (spooler modules, monitors, the job
// rewriter).  Inside the backend no box is shown: the text becomes the job's
// state message and a bounded policy answers (OK; Retry at most three times,
// then Cancel or Abort; No; Cancel), and an answer of Cancel or Abort cancels
// the job.  The words of a box with OK alone, or of one so answered, stay
// with the job once it ends (getJob); a question answered so that the job
// goes on does not.  Elsewhere the text goes to the standard error with the same
// answers.  Styles and answers are the message-box numbers.
PLAT_EXPORT int spoolerMessageBox(std::string_view text, std::string_view caption, unsigned style);

}  // namespace plat::spool
