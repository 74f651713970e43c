#pragma once
// The firmware job: the header block, the data blocks and the end block a
// firmware file is sent in, through the channel escapes of the printer the
// wizard's settings name, and the renaming of its spooler job.
//
// The printing calls go through `FirmwarePrinter`, so that the order of the
// calls and every failure path can be followed without a printer; the
// spooler's implementation is `SpoolFirmwarePrinter`.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace flasher {

// Data bytes per pass-through block: with its count word a full block is
// 32767 bytes, the largest positive 16-bit value.
inline constexpr uint32_t kMaxDataBlock = 32765;
inline constexpr size_t kBlockBuffer = 65535;
inline constexpr const char* kChannelDocument = "Firmware Download Program";
inline constexpr const char* kJobName = "Firmware Update";

// The firmware file's name as the header carries it: behind the last
// backslash, else behind the first colon, else the whole path (a part that
// would be empty does not count).
std::string headerFileName(std::string_view path);

// The header block, count word included.
std::vector<uint8_t> firmwareHeader(std::string_view fileName, uint32_t fileSize, std::string_view destination);

// The end block: count word 3, then the job-end record.
inline constexpr uint8_t kEndBlock[5] = {0x03, 0x00, 0x1B, 0x00, 0x00};

// Transfer results.
inline constexpr int kTransferDone = 1;
inline constexpr int kTransferPrinterFailed = 2;
inline constexpr int kTransferFileFailed = 3;
inline constexpr int kTransferNoResources = 4;

// What the transfer needs of the spooler and the graphics layer.
class FirmwarePrinter {
 public:
  virtual ~FirmwarePrinter() = default;
  // The printer's level-2 record: driver and port.  False on any failure.
  virtual bool readPrinter(const std::string& printer, std::string& driver, std::string& port) = 0;
  // A printer device context; false when none could be made.
  virtual bool createDC(const std::string& driver, const std::string& printer, const std::string& port) = 0;
  virtual void deleteDC() = 0;
  // Escape on the context: `input` of `count` bytes; for the open-channel
  // escape `docName` is the document record's name.
  virtual int escape(int code, int count, const void* input, const char* docName) = 0;
  // Installs an abort procedure that always goes on; below 0 on failure.
  virtual int setAbortProc() = 0;
  // Job renaming: the jobs of the printer's queue opened with full access.
  virtual bool openPrinterForJobs(const std::string& printer) = 0;
  // The queued jobs (up to `count` from position 0) at a record level; the
  // names of the jobs, with their ids.
  struct Job {
    uint32_t id = 0;
    std::string document;
  };
  virtual std::vector<Job> queuedJobs(int level, uint32_t count) = 0;
  // Writes the job's record back with a new document name; the last error
  // (0 for success).
  virtual uint32_t setJobDocument(int level, uint32_t jobId, const std::string& document) = 0;
  virtual void closeJobsPrinter() = 0;
  virtual bool ntFamily() const = 0;
  // A message box with OK only and no owner.
  virtual void messageBox(const std::string& text, const std::string& caption) = 0;
};

// The transfer's state, kept by the page that runs it: the header's file
// name and the destination copy live as long as the page.
struct TransferState {
  std::string driverName;
  std::string printerName;
  std::string portName;
  std::optional<std::string> fileName;
  std::optional<std::string> destination;
};

struct TransferRequest {
  std::string printer;
  std::string firmwarePath;  // a local path (slashes or backslashes)
  std::string destination;   // "Device" or "Flash Memory Card"
};

// Sends the firmware file as one job; a transfer result.  Every path after
// the channel opened closes it, and the context is deleted on every path.
int transferFirmware(const TransferRequest& request, TransferState& state, FirmwarePrinter& io);

// The renaming's message box text and caption for a failed write-back.
struct RenameBox {
  const char* text;
  const char* caption;
};
RenameBox renameFailureBox(uint32_t lastError);

// Renames the only queued job of the printer; more than one job, or none,
// leaves every name alone.  Never stops the transfer.
void renameChannelJob(const std::string& printer, FirmwarePrinter& io);

}  // namespace flasher
