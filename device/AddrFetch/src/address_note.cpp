// MfpGetAddressNote: both lists through FaxProto, loaded for one call.
#include "address_lists.h"

#include <addrfetch/addrfetch.h>
#include <faxproto/faxproto.h>
#include <mfp/protocol_log.h>

#include <plat/library.h>
#include <plat/path.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace addrfetch {

namespace {

// Fetches the device's two address lists and writes them to one file, in a single protocol
// session. FetchAddressNote enters the caller's folder, binds the protocol library from it, starts
// the session and runs one Pass for each list, each over a channel of its own. The abbreviated
// list must come first, as its pass creates the file and the one-touch pass appends to it. A
// device status is read directly after the call that failed, before the clean-up calls, and
// becomes the result.
struct Proto {
  plat::Library lib;
  faxproto::MfpCtlStartFn start = nullptr;
  faxproto::MfpCtlEndFn end = nullptr;
  faxproto::MfpCtlDCOpenFn open = nullptr;
  faxproto::MfpCtlDCTransferFn transfer = nullptr;
  faxproto::MfpCtlDCCloseFn close = nullptr;
  faxproto::MfpCtlGetDevStatusFn status = nullptr;
  faxproto::MfpCtlLogFn log = nullptr;                       // optional
  faxproto::MfpCtlGetStartFailureFn startFailure = nullptr;  // optional

  bool bind(const std::string& folder) {
    lib = plat::Library::load(plat::path::join(folder, "FaxProto.dll"));
    if (!lib) return false;
    start = lib.function<faxproto::MfpCtlStartFn>("MfpCtlStart");
    end = lib.function<faxproto::MfpCtlEndFn>("MfpCtlEnd");
    open = lib.function<faxproto::MfpCtlDCOpenFn>("MfpCtlDCOpen");
    transfer = lib.function<faxproto::MfpCtlDCTransferFn>("MfpCtlDCTransfer");
    close = lib.function<faxproto::MfpCtlDCCloseFn>("MfpCtlDCClose");
    status = lib.function<faxproto::MfpCtlGetDevStatusFn>("MfpCtlGetDevStatus");
    log = lib.function<faxproto::MfpCtlLogFn>("MfpCtlLog");
    startFailure = lib.function<faxproto::MfpCtlGetStartFailureFn>("MfpCtlGetStartFailure");
    // The two optional entries are left out here, so the places that use them test for null first.
    return start && end && open && transfer && close && status;
  }
  // kStartFailed, or for a port refused the session start's reason, so
  // that the caller can tell the user what to see to.
  int32_t startResult() const {
    // Without the optional entry the reason counts as 0, which gives kStartFailed.
    const int32_t why = startFailure != nullptr ? startFailure() : 0;
    return why == kPortDenied || why == kPortHeldElsewhere ? why : kStartFailed;
  }
  void note(const std::string& text) const {
    if (log != nullptr) log(0, text.c_str(), 0);
  }
};

// The process's current folder while the call runs, restored at its end.
class FolderVisit {
 public:
  explicit FolderVisit(const char* folder) {
    char cwd[4096];
    if (::getcwd(cwd, sizeof cwd) != nullptr) old_ = cwd;
    // A null folder and one that cannot be entered both leave this false; FetchAddressNote then
    // stops before bind sees the folder.
    entered_ = folder != nullptr && ::chdir(folder) == 0;
  }
  ~FolderVisit() {
    // An empty old_ means getcwd failed, so there is no folder to go back to.
    if (!old_.empty() && ::chdir(old_.c_str()) != 0) std::perror("AddrFetch: the current folder");
  }
  bool entered() const { return entered_; }

 private:
  std::string old_;
  bool entered_ = false;
};

// One list over one open channel: the request, its reply, the file.
struct Pass {
  // The protocol and the path are references to FetchAddressNote's locals, so a Pass must not
  // outlive that call.
  Proto& p;
  const std::string& path;
  uint16_t job;
  std::vector<uint8_t> send, reply;

  // 0, or the device status when the transfer fails; `written` the file's
  // result.
  int32_t run(bool abbreviated, int32_t& written) {
    // The buffers serve both passes; clearing them keeps the first list's bytes out of the second.
    std::fill(send.begin(), send.end(), 0);
    std::fill(reply.begin(), reply.end(), 0);
    const std::string request = UploadRequest(abbreviated);
    std::copy(request.begin(), request.begin() + std::min(request.size(), send.size()), send.begin());
    faxproto::MfpDcTransfer t;
    t.data = send.data();
    // The request's own length goes out, not the block's, cut to the buffer if the block is
    // smaller.
    t.length = static_cast<uint32_t>(std::min(request.size(), send.size()));
    t.reply = reply.data();
    t.capacity = static_cast<uint32_t>(reply.size());
    if (p.transfer(job, &t) != 0) return p.status();
    size_t skipped = 0;
    const auto entries = ParseReply(reply.data(), t.replyLength, abbreviated ? "A" : "");
    // The list's flag doubles as `anew`: true creates the file, false appends to it.
    written = WriteList(path, entries, abbreviated, skipped);
    if (skipped > 0)
      p.note("DevPhone.csv: " + std::to_string(skipped) + " entries beyond the file's limits skipped");
    return 0;
  }
};

}  // namespace

int32_t FetchAddressNote(const char* folder) {
  // Declared before the protocol, so it is destroyed last and the old folder comes back after
  // everything else is released.
  FolderVisit visit(folder);
  Proto p;
  if (!visit.entered() || !p.bind(folder)) return kProtoMissing;
  const std::string path = plat::path::join(folder, kAddressFileName);
  if (path.size() > kMostLineBytes) return kCreateFailed;
  if (p.start() != 0) return p.startResult();
  int32_t result = 0;
  uint16_t job = 0;
  uint32_t blockSize = 0;
  if (p.open(&job, 15, &blockSize) != 0) {
    result = p.status();
  } else {
    // Both buffers get the block size that the first open reported.
    Pass pass{p, path, job, std::vector<uint8_t>(blockSize), std::vector<uint8_t>(blockSize)};
    bool open = true;
    int32_t written = 0;
    result = pass.run(true, written);
    if (result == 0) {
      // Cleared before the close, so that a failed close or reopen does not lead to a second close
      // below.
      open = false;
      if (p.close(job) != 0) result = p.status();
      else if (p.open(&pass.job, 15, &blockSize) != 0) result = p.status();
      else {
        open = true;
        job = pass.job;
        result = pass.run(false, written);
        // Only the second pass's file result is returned. If the file could not be created, the
        // append fails as well and the caller gets -2, not -1.
        if (result == 0) result = written;
      }
    }
    if (open) p.close(job);
  }
  p.end();
  return result;
}

}  // namespace addrfetch
