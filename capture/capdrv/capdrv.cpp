// capdrv: the capture printer's spooler module.  It does no work of its
// own: each job loads capdrvcm from the printer driver directory and every
// entry goes to the matching entry there, both closes to the one that tells
// the job's outcome.
#include "common.h"
#include "logs.h"

#include <plat/export.h>
#include <plat/file.h>
#include <plat/library.h>
#include <plat/path.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

using StartDocFn = void* (*)(void*, uint32_t, const void*);
using WriteFn = int (*)(void*, const void*, uint32_t, uint32_t*);
using VoidFn = void (*)(void*);
using BoolFn = int (*)(void*);
using CloseJobFn = int (*)(void*, int32_t*);

struct Forward {
  std::mutex lock;
  // The suite's libraries that capdrvcm needs beyond the spooler's own: it
  // lives in the printer driver directory, they in the program folder.
  plat::Library platIpc;
  std::vector<plat::Library> loads;  // one per started job
  StartDocFn startDoc = nullptr;
  WriteFn write = nullptr;
  VoidFn endDoc = nullptr;
  BoolFn startPage = nullptr;
  BoolFn endPage = nullptr;
  VoidFn abort = nullptr;
  CloseJobFn closeJob = nullptr;
};

Forward& forward() {
  static Forward f;
  return f;
}

void* startJob(void* printer, uint32_t jobId) {
  // The error log holds only the messages of the latest job.
  plat::file::remove(capture::errorLogPath());
  std::string dir;
  if (capture::driverDirectory(dir) != 0) {
    capture::plainErrorLog("CAPDRV:DrvSplStartDoc():Error=%d:GetPrinterDriverDirectoryA():System Last Error=%d", 20,
                           2);
    return nullptr;
  }
  const std::string path = plat::path::join(dir, "capdrvcm.dll");
  {
    Forward& f = forward();
    std::lock_guard<std::mutex> g(f.lock);
    if (!f.platIpc) f.platIpc = plat::Library::load(plat::path::join(plat::path::programFolder(), "PlatIpc.so"));
  }
  plat::Library lib = plat::Library::load(path);
  if (!lib) {
    capture::plainErrorLog("CAPDRV:DrvSplStartDoc():Error=%d:LoadLibraryA([%s]):System Last Error=%d", 33,
                           path.c_str(), 126);
    return nullptr;
  }
  Forward& f = forward();
  std::lock_guard<std::mutex> g(f.lock);
  // A module lacking any of its seven entries, or the close that tells the
  // job's outcome, is refused with the entry's name in the log, so that a
  // capdrvcm of another build never runs half bound.  Every close goes
  // through the one that tells the outcome.
  static const char* const names[] = {"ccDrvSplStartDoc", "ccDrvSplWritePrinter", "ccDrvSplEndDoc",
                                      "ccDrvSplClose",    "ccDrvSplStartPage",    "ccDrvSplEndPage",
                                      "ccDrvSplAbort",    "ccDrvSplCloseJob"};
  void* entries[8] = {};
  for (int i = 0; i < 8; ++i) {
    entries[i] = lib.symbol(names[i]);
    if (!entries[i]) {
      capture::plainErrorLog("CAPDRV:DrvSplStartDoc():Error=%d:GetProcAddress([%XH],[%s]):System Last Error=%d", 33,
                             0u, names[i], 127);
      return nullptr;
    }
  }
  f.startDoc = reinterpret_cast<StartDocFn>(entries[0]);
  f.write = reinterpret_cast<WriteFn>(entries[1]);
  f.endDoc = reinterpret_cast<VoidFn>(entries[2]);
  f.startPage = reinterpret_cast<BoolFn>(entries[4]);
  f.endPage = reinterpret_cast<BoolFn>(entries[5]);
  f.abort = reinterpret_cast<VoidFn>(entries[6]);
  f.closeJob = reinterpret_cast<CloseJobFn>(entries[7]);
  // capdrv's own address tells capdrvcm which module called it.
  void* record = f.startDoc(printer, jobId, reinterpret_cast<const void*>(&startJob));
  if (!record) {
    capture::plainErrorLog("CAPDRV:DrvSplStartDoc():Error=%d:Draiver Handle wasn't created.", 60);
    return nullptr;
  }
  f.loads.push_back(std::move(lib));
  return record;
}

// Closes the job `record` names and lets its capdrvcm go: 1 when the job
// ended done; 0 when it failed (`code` the job's non-zero error code) or
// was aborted without an error (`code` 0).  No record: 0 with 58; a close
// that could not run to its end (out of memory): 0 with 32.
int closeJob(void* record, int32_t& code) {
  code = record ? 32 : 58;
  return plat::guardedEntry(0, [&] {
    if (!record) return 0;
    Forward& f = forward();
    code = 0;
    const int result = f.closeJob(record, &code);
    std::lock_guard<std::mutex> g(f.lock);
    if (!f.loads.empty()) f.loads.pop_back();
    return result;
  });
}

}  // namespace

NV_ENTRY void* DrvSplStartDoc(void* printer, uint32_t jobId) {
  return plat::guardedEntry(static_cast<void*>(nullptr), [&] { return startJob(printer, jobId); });
}

NV_ENTRY int DrvSplWritePrinter(void* record, const void* buffer, uint32_t count, uint32_t* written) {
  return plat::guardedEntry(0, [&] { return record ? forward().write(record, buffer, count, written) : 0; });
}

NV_ENTRY void DrvSplEndDoc(void* record) {
  plat::guardedEntry([&] {
    if (record) forward().endDoc(record);
  });
}

NV_ENTRY void DrvSplClose(void* record) {
  int32_t code = 0;
  closeJob(record, code);
}

// The close with the job's outcome, for a spooler that passes it on.
NV_ENTRY int DrvSplCloseJob(void* record, int32_t* errorCode) {
  int32_t code = 0;
  const int done = closeJob(record, code);
  if (errorCode) *errorCode = code;
  return done;
}

// The words for an error code of DrvSplCloseJob, for the spooler to show
// with it: the length of the words (0 when the code has none), copied
// into `text` as far as `size` allows, with a terminating zero.
NV_ENTRY uint32_t DrvSplErrorText(int32_t code, char* text, uint32_t size) {
  const std::string_view words = capture::errorMeaning(code);
  if (text && size) {
    const size_t n = std::min<size_t>(words.size(), size - 1);
    std::memcpy(text, words.data(), n);
    text[n] = '\0';
  }
  return static_cast<uint32_t>(words.size());
}

NV_ENTRY int DrvSplStartPage(void* record) {
  return plat::guardedEntry(0, [&] { return record ? forward().startPage(record) : 0; });
}

NV_ENTRY int DrvSplEndPage(void* record) {
  return plat::guardedEntry(0, [&] { return record ? forward().endPage(record) : 0; });
}

// Answers 1, as the spooler's own hosts of such modules expect a result.
NV_ENTRY int DrvSplAbort(void* record) {
  return plat::guardedEntry(0, [&] {
    if (record) forward().abort(record);
    return 1;
  });
}
