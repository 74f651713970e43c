#pragma once
// The simulated device's fax and print side: memory with documents, file
// reference numbers and free space; documents downloaded page by page and
// kept; a scripted transmission of a stored document; job and enquiry
// status; received documents that wait in memory and are fetched page by
// page in blocks; memory print; direct channels that may take a block in
// part; and error answers on demand.  A test reads and changes the state
// under the lock while the device runs.
//
// JobStatus answers carry the job's document (its file reference number)
// in their seventh word, for sends, prints, receptions and a job whose
// upload never ended.
//
// Fax-side actions of the fault plan beside those device.h lists:
//   code 19 other-job K   JobStatus answers name the asked job number + K
//   code 20 other-job K   the same for EnquiryStatus ("any": both)
//   any free K            the memory holds K kilobytes: ListFiles reports
//                         what the stored documents leave of them, and a
//                         page that does not fit is refused with error 70
//                         (memory full)
#include <devsim/device.h>
#include <devsim/install.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace devsim {

// A page as DownloadPageSetup and DownloadPageTransfer gave it.
struct StoredPage {
  uint16_t resolution = 0;
  uint16_t paper = 0;
  uint16_t paperAgain = 0;
  uint16_t coding = 0;
  std::vector<uint8_t> data;
  std::vector<uint16_t> blockFlags;  // the flags of each block
  std::vector<size_t> blockSizes;
};

struct StoredDocument {
  uint16_t job = 0;
  std::vector<uint16_t> downloadParams;  // the MemoryDownload words
  std::vector<StoredPage> pages;
  bool complete = false;  // the block with flags 12 arrived
};

// What the device reports after sending a document (JobStatus of the job).
struct Transmission {
  int pagesSent = -1;  // -1: every page of the document
  uint16_t result = 0;
  std::string remote;  // the remote terminal's id, sent last character first
  uint32_t speed = 14400;
  uint16_t retries = 0;
  uint16_t duration = 30;
  bool withSubAddress = false;  // flag 0x0020 with these two fields
  std::string subAddress;
  std::string password;
  bool withNumber = false;  // flag 0x8000 with the dialled number
  std::string number;
  uint32_t runningEnquiries = 0;  // EnquiryStatus answers "running" this often first
  uint32_t runningMs = 0;         // and for this long after MemorySend
  bool outcomeAtEnd = false;      // while running, JobStatus reports result 0 and 0 pages
};

// A MemorySend as it arrived.
struct SendRequest {
  uint16_t job = 0;
  uint16_t flags = 0;
  std::vector<uint8_t> params;
  bool accepted = false;  // the document was there: the transmission began
  size_t pages = 0;       // the pages of the document sent
};

// A received document waiting in memory.
struct WaitingPage {
  uint16_t resolution = 32;
  uint16_t length = 0;  // bit 15: the lines
  uint16_t width = 1;   // paper code, or dots with bit 15
  uint16_t coding = 1;
  uint16_t word10 = 0;
  std::vector<uint8_t> data;
};
struct WaitingDocument {
  std::vector<WaitingPage> pages;
  size_t blockBytes = 1000;  // PageTransferRequest answers carry at most this
  uint16_t result = 0;       // JobStatus result word after the fetch
  std::string remote = "1234";
  uint16_t duration = 12;
  uint32_t speed = 9600;
};

struct Channel {
  bool open = false;
  bool closed = false;
  std::vector<uint8_t> openParams;
  std::vector<uint8_t> data;
  std::vector<uint16_t> blockFlags;
  size_t takeLimit = 0;  // a larger block is taken in part (error answer); 0 takes everything
  uint16_t result = 0;   // JobStatus result word
};

// An error answer on demand: command `code` answers `error` (with job
// number `job` when not 0) after `skip` plain answers, `count` times (0:
// always).
struct ErrorRule {
  uint16_t code = 0;
  uint16_t error = 0;
  uint32_t skip = 0;
  uint32_t count = 1;
  uint32_t used = 0;
  uint16_t job = 0;
  std::vector<uint8_t> extra;  // parameter bytes after the error word
};

struct FaxState {
  uint16_t freeKilobytes = 1024;
  bool memoryLimited = false;  // pages beyond freeKilobytes are refused, and ListFiles reports what is left
  // JobStatus and EnquiryStatus answers name the asked job plus these.
  uint16_t jobStatusJobOffset = 0;
  uint16_t enquiryJobOffset = 0;
  uint16_t nextFrn = 1;
  std::map<uint16_t, StoredDocument> files;
  std::vector<uint16_t> jobs;  // listed by ListJobs
  std::vector<uint16_t> cancelled;
  std::vector<uint16_t> erased;
  std::vector<std::vector<uint8_t>> sessionParameters;
  Transmission transmission;
  std::vector<SendRequest> sends;
  std::map<uint16_t, uint16_t> sentFrn;  // job -> document sent
  std::map<uint16_t, uint32_t> enquiries;
  std::map<uint16_t, std::chrono::steady_clock::time_point> sentAt;
  // Transmissions cancelled while they ran: the pages sent by then.
  std::map<uint16_t, uint16_t> cutSends;
  // The outcome a "number" rule gave a transmission (-1: the plan's own).
  struct Outcome {
    int result = -1, pagesSent = -1;
  };
  std::map<uint16_t, Outcome> numberOutcomes;
  // Called with each command once the device has acted on it, before its
  // answer goes out (under the lock): a test ends the client there.
  std::function<void(uint16_t code)> acted;
  // Received documents by reference number, and the job that announces them;
  // whether ListFiles lists them among the device's files.
  std::map<uint16_t, WaitingDocument> waiting;
  uint16_t receiveJob = 0;
  bool listWaiting = true;
  std::vector<std::pair<uint16_t, std::vector<uint8_t>>> prints;  // job, MemoryPrint parameters
  std::map<uint16_t, Channel> channels;
  std::vector<ErrorRule> errors;
  // A service behind direct channels: given the channel and the block it
  // took, true with the reply's parameters when it answers the block.
  std::function<bool(const Channel&, const std::vector<uint8_t>& block, std::vector<uint8_t>& reply)> channelService;

  // Adds an error answer: command `code` answers `error` after `skip` plain
  // answers, `count` times (0: always).
  ErrorRule& fail(uint16_t code, uint16_t error, uint32_t skip = 0, uint32_t count = 1, uint16_t job = 0) {
    ErrorRule rule;
    rule.code = code;
    rule.error = error;
    rule.skip = skip;
    rule.count = count;
    rule.job = job;
    errors.push_back(rule);
    return errors.back();
  }
};

// Job matrix rows that let every job kind start while another runs: for a
// single client that drives the device through all its commands.
void AllowEveryJobKind(InstallOptions& options);

class FaxDevice {
 public:
  // Installs the handlers on `device` (before it starts); the fax side's
  // actions of its fault plan shape the transmission.
  explicit FaxDevice(Device& device);

  template <class F>
  auto with(F&& f) {
    std::lock_guard<std::mutex> g(lock_);
    return f(state_);
  }

 private:
  Reply run(uint16_t code, const Request& r);
  Reply answer(uint16_t code, const Request& r);
  size_t pagesSentBy(uint16_t job);
  // Whether the device holds a job of that number other than a transmission.
  bool holdsJob(uint16_t job) const;
  // The file reference number of the document a job that sends nothing
  // holds (a print's, or one downloaded for it); 0 when there is none.
  uint16_t documentOfJob(uint16_t job) const;
  // The page data of the stored documents; the free memory ListFiles
  // reports (what they leave of a limited memory).
  size_t storedBytes() const;
  uint16_t freeKilobytes() const;
  Reply jobStatus(const Request& r);
  Reply enquiry(const Request& r);
  Reply download(const Request& r);
  Reply pageSetup(const Request& r);
  Reply pageTransfer(const Request& r);
  Reply upload(const Request& r);
  Reply uploadSetup(const Request& r);
  Reply uploadTransfer(const Request& r);
  Reply channel(const Request& r);
  // Whether the transmission of job `job` still runs; counts the enquiry
  // when `enquiry`.
  bool transmitting(uint16_t job, bool enquiry);

  Device& device_;
  std::mutex lock_;
  FaxState state_;
  // The fetch in progress.
  uint16_t fetchFrn_ = 0;
  size_t fetchPage_ = 0;
  size_t fetchAt_ = 0;
  bool fetching_ = false;
};

}  // namespace devsim
