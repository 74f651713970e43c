// The channel escapes of a printer DC: one raw spooler job per channel,
// the pass-through blocks written into it without their count words.
#include <plat/spool_raw.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "internal.h"

namespace plat::spool {
namespace {

// An entry exists from the first setAbortProc or OpenChannel on a DC until the channel is closed
// or dropped. While open is false it may hold just an abort procedure, and then printer and jobId
// mean nothing.
struct RawChannel {
  Handle printer = nullptr;
  uint32_t jobId = 0;
  bool open = false;
  uint64_t bytes = 0;
  AbortProc abort;
};

// Channels by DC; a DC belongs to one thread at a time, the table to all.
std::mutex& channelLock() {
  static std::mutex m;
  return m;
}
std::map<const PrinterDC*, RawChannel>& channelTable() {
  static std::map<const PrinterDC*, RawChannel> table;
  return table;
}

// The job name comes from the DocInfo passed as output if it has one, else from the input bytes.
// The lock is not held across the spooler calls; the check made before them still holds afterwards
// because one thread at a time owns the DC.
int openRawChannel(PrinterDC& dc, int count, const void* input, const void* output) {
  if (dc.inDocument()) return kSpError;
  std::string name;
  if (const auto* doc = static_cast<const DocInfo*>(output); doc && !doc->docName.empty()) {
    name = doc->docName;
  } else if (input && count > 0) {
    name.assign(static_cast<const char*>(input), static_cast<size_t>(count));
    // Eight bytes holding "Label", a zero and two more bytes give the name "Label".
    name.resize(std::strlen(name.c_str()));  // a terminator, when given, ends it
  }
  {
    std::lock_guard lock(channelLock());
    auto it = channelTable().find(&dc);
    if (it != channelTable().end() && it->second.open) return kSpError;
  }
  Handle h = nullptr;
  if (openPrinter(dc.printer(), h) != error::Ok) return kSpError;
  uint32_t jobId = 0;
  if (startDocPrinter(h, DocInfo{name, "", "RAW"}, &jobId) != error::Ok) {
    closePrinter(h);
    return kSpError;
  }
  std::lock_guard lock(channelLock());
  // Reuses an entry made by setAbortProc, so a procedure set before the channel was opened stays
  // in force.
  RawChannel& ch = channelTable()[&dc];
  ch.printer = h;
  ch.jobId = jobId;
  ch.open = true;
  return 1;
}

int passThroughBlock(PrinterDC& dc, int count, const void* input) {
  Handle h = nullptr;
  AbortProc abort;
  {
    std::lock_guard lock(channelLock());
    auto it = channelTable().find(&dc);
    if (it == channelTable().end() || !it->second.open) return kSpError;
    h = it->second.printer;
    // Copied so that it runs without the lock: the mutex is not recursive, and a procedure that
    // calls setAbortProc or channelJob would otherwise deadlock.
    abort = it->second.abort;
  }
  if (!input || count < 2) return kSpError;
  const auto* bytes = static_cast<const uint8_t*>(input);
  // The count word is low byte first: 05 01 gives 5 + 256 = 261 data bytes.
  const uint32_t n = bytes[0] | (uint32_t{bytes[1]} << 8);
  // count is at least 2 here, so the subtraction cannot wrap. A count of 10 allows up to 8 data
  // bytes; bytes past n are ignored.
  if (n > static_cast<uint32_t>(count) - 2) return kSpError;
  if (abort && !abort(dc, 0)) {
    abortPrinter(h);
    return kSpError;
  }
  uint32_t written = 0;
  if (n > 0 && (writePrinter(h, bytes + 2, n, &written) != error::Ok || written != n)) return kSpError;
  std::lock_guard lock(channelLock());
  // Looked up again because the lock was released in between. The total decides in closeRawChannel
  // whether the job is ended or cancelled.
  if (auto it = channelTable().find(&dc); it != channelTable().end()) it->second.bytes += n;
  return static_cast<int>(n);
}

int closeRawChannel(PrinterDC& dc) {
  RawChannel ch;
  {
    std::lock_guard lock(channelLock());
    auto it = channelTable().find(&dc);
    if (it == channelTable().end() || !it->second.open) return kSpError;
    ch = std::move(it->second);
    // The abort procedure goes with the entry, so a later channel on this DC needs it set again.
    channelTable().erase(it);
  }
  if (ch.bytes == 0) {
    // CUPS takes no empty document and would hold the job for one for
    // ever: a channel that carried nothing ends as a cancelled job.
    abortPrinter(ch.printer);
    closePrinter(ch.printer);
    return 1;
  }
  const uint32_t ended = endDocPrinter(ch.printer);
  closePrinter(ch.printer);
  return ended == error::Ok ? 1 : kSpError;
}

}  // namespace

namespace detail {

// Cancels a channel left open. The DC pointer serves purely as a key; a stale entry would be found
// by a later DC at the same address.
void dropRawChannel(const PrinterDC* dc) {
  RawChannel ch;
  {
    std::lock_guard lock(channelLock());
    auto it = channelTable().find(dc);
    if (it == channelTable().end()) return;
    ch = std::move(it->second);
    channelTable().erase(it);
  }
  if (ch.open) {
    abortPrinter(ch.printer);
    closePrinter(ch.printer);
  }
}

}  // namespace detail

int escape(PrinterDC& dc, int code, int count, const void* input, void* output) {
  switch (code) {
    case esc::OpenChannel: return openRawChannel(dc, count, input, output);
    case esc::PassThrough: return passThroughBlock(dc, count, input);
    case esc::CloseChannel: return closeRawChannel(dc);
    case esc::QueryEscSupport: {
      if (!input || count < 2) return 0;
      uint16_t asked = 0;
      // Copied rather than cast, since input need not be aligned for a 16-bit read.
      std::memcpy(&asked, input, 2);
      return asked == esc::PassThrough || asked == esc::OpenChannel || asked == esc::CloseChannel ||
                     asked == esc::QueryEscSupport
                 ? 1
                 : 0;
    }
    default: return 0;
  }
}

int setAbortProc(PrinterDC& dc, AbortProc proc) {
  std::lock_guard lock(channelLock());
  channelTable()[&dc].abort = std::move(proc);
  return 1;
}

// Returns 0 when the DC has no open channel.
uint32_t channelJob(const PrinterDC& dc) {
  std::lock_guard lock(channelLock());
  auto it = channelTable().find(&dc);
  return it != channelTable().end() && it->second.open ? it->second.jobId : 0;
}

// first is a position among the waiting jobs in id order, not a job id: with jobs 12, 7 and 9
// waiting, first 1 and count 1 give job 9. On failure out is left empty.
uint32_t enumQueuedJobs(Handle printer, uint32_t first, uint32_t count, std::vector<JobInfo>& out) {
  out.clear();
  std::vector<JobInfo> all;
  if (uint32_t err = enumJobs(printer, all)) return err;
  // Finished, cancelled and aborted jobs have left the queue; a stopped job
  // (paused with an error) waits in it.
  std::erase_if(all, [](const JobInfo& j) {
    return (j.status & (kJobPrinted | kJobDeleted)) != 0 || (j.status & (kJobError | kJobPaused)) == kJobError;
  });
  std::sort(all.begin(), all.end(), [](const JobInfo& a, const JobInfo& b) { return a.jobId < b.jobId; });
  for (size_t i = first; i < all.size() && out.size() < count; ++i) out.push_back(std::move(all[i]));
  return error::Ok;
}

}  // namespace plat::spool
