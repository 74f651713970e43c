// The exported print job functions: a job's pages are handed over one call
// at a time and queued in the entry table for the worker thread.
#include <adjunct/print.h>
#include <plat/export.h>

#include <chrono>
#include <cstring>

#include "../src/state.h"
#include "print_state.h"

namespace adjunct::print {

namespace {

using namespace std::chrono_literals;

void jobLog(const char* fn, const std::string& text) { trace(std::string("\t") + fn + "() : " + text); }

// Polls for a worker status: 250 ms, then up to 20 steps 500 ms apart.
bool waitForStatus(const char* fn, uint8_t wanted, const char* stepText) {
  PrnJobInfo& p = prPgPrnInfo();
  std::this_thread::sleep_for(250ms);
  for (int i = 0; i < 20; ++i) {
    if (p.bThreadStatus.load(std::memory_order_acquire) == wanted) return true;
    jobLog(fn, stepText);
    std::this_thread::sleep_for(500ms);
  }
  return p.bThreadStatus.load(std::memory_order_acquire) == wanted;
}

void setDocName(const char* prefix, const char* title) {
  PrnJobInfo& p = prPgPrnInfo();
  const std::string pre = prefix ? prefix : "", tit = title ? title : "";
  p.strDocName.clear();
  if (!pre.empty()) p.strDocName = pre + "-";
  if (!tit.empty()) p.strDocName += tit;
  if (pre.empty() && tit.empty()) p.strDocName = commSubState().group + " " + commSubState().name;
}

// Sets up the table and starts the worker; false (nothing left to free)
// when it is not waiting for its start request in time.
bool startWorker(const char* fn, uint32_t numPages) {
  PrnJobInfo& p = prPgPrnInfo();
  // A worker of an earlier job has ended (its status is idle): its thread
  // is collected before the new one starts.
  if (p.hThread.joinable()) p.hThread.join();
  collectTable();
  p.dwCollateBase = 0;
  p.dwPrnIndex.store(0, std::memory_order_relaxed);
  p.dwDocPgIndex = 0;
  p.dwNumReqPgs.store(0, std::memory_order_relaxed);
  const uint64_t total = uint64_t(numPages) * p.wCopies;
  if (total > (1u << 24)) return false;
  p.dwEntryTotal = uint32_t(total);
  p.pEntries = static_cast<PrnPageEntry*>(iiGlobalAlloc(sizeof(PrnPageEntry) * (total ? total : 1)));
  if (!p.pEntries) return false;
  for (uint32_t i = 0; i < total; ++i) p.pEntries[i] = PrnPageEntry{0, kPageMiddle, 0, nullptr};
  p.bThreadStatus.store(kThreadIdle, std::memory_order_release);
  p.bRequest.store(kRequestNone, std::memory_order_release);
  jobLog(fn, "Create Thread [PrintRtnPageImagePrintThread()]");
  try {
    p.hThread = std::thread(PrintRtnPageImagePrintThread);
  } catch (const std::system_error&) {
    jobLog(fn, "Failure create thread");
    // No worker: the table is still the submitter's.
    collectTable();
    return false;
  }
  jobLog(fn, "Success create thread");
  if (waitForStatus(fn, kThreadWaiting, "Waiting for print job wait. (500msec)")) {
    jobLog(fn, "Print job wait...");
    return true;
  }
  jobLog(fn, "Print job no wait. (Failure)");
  // A worker that starts late still finds this request, ends and frees
  // the table.
  p.bRequest.store(kRequestAbort, std::memory_order_release);
  return false;
}

// Starts the spooler document on the printer context and the job; false
// after asking the worker to abort (it frees the table and the context).
bool startDocument(const char* fn, spooler::Dc dc) {
  PrnJobInfo& p = prPgPrnInfo();
  if (dc) {
    jobLog(fn, "Start doc.");
    if (spooler::startDoc(*dc, {p.strDocName, "", ""}) == plat::spool::error::Ok) {
      p.hPrnDC = std::move(dc);
      p.bRequest.store(kRequestStart, std::memory_order_release);
      if (waitForStatus(fn, kThreadRunning, "Waiting for print job start. (500msec)")) {
        jobLog(fn, "Print job started.");
        jobLog(fn, "Print job start.");
        return true;
      }
    }
  }
  jobLog(fn, "Print job no start. (Failure)");
  if (p.bThreadStatus.load(std::memory_order_acquire) != kThreadIdle) {
    jobLog(fn, "Abort print job.");
    // The context travels with the job: the worker ends it.
    if (dc && !p.hPrnDC) p.hPrnDC = std::move(dc);
    p.bRequest.store(kRequestAbort, std::memory_order_release);
  }
  return false;
}

spooler::Dc createDc(const std::string& printer, const plat::spool::DevSettings* mode) {
  spooler::Dc dc;
  if (spooler::createDc(printer, mode, dc) != plat::spool::error::Ok) return nullptr;
  return dc;
}

// Copies entries [from, from + count) to `at` with copy number `copy`.
void repeatEntries(uint32_t from, uint32_t count, uint32_t at, uint16_t copy) {
  PrnJobInfo& p = prPgPrnInfo();
  for (uint32_t k = 0; k < count; ++k) {
    if (at + k >= p.dwEntryTotal) return;
    p.pEntries[at + k] = p.pEntries[from + k];
    p.pEntries[at + k].wCopyNo = copy;
  }
}

// Queues one page of a running job (step 2) and handles the last page
// (step 3).
int32_t queuePage(const char* fn, uint8_t jobFlag, uint8_t docFlag, II_PGINFO** pages) {
  PrnJobInfo& p = prPgPrnInfo();
  int32_t result = 1;
  if (p.bThreadStatus.load(std::memory_order_acquire) == kThreadRunning) {
    const uint32_t filled = p.dwNumReqPgs.load(std::memory_order_relaxed);
    if (filled >= p.dwEntryTotal) return 0;
    const uint32_t entry = p.bCollate ? p.dwCollateBase + p.dwDocPgIndex : filled;
    if (entry >= p.dwEntryTotal) return 0;
    PrnPageEntry& e = p.pEntries[entry];
    e.wCopyNo = 0;
    e.bDocFlags = docFlag;
    e.dwDocPgIndex = p.dwDocPgIndex;
    e.pPgInfo = pages ? *pages : nullptr;
    if (pages) *pages = nullptr;
    if (p.JobSet.bNUp == 0) {
      uint16_t paper = 0;
      int16_t orientation = 0;
      // The paper check reads the entry as the worker would: it counts as
      // handed over for the check only.
      if (!PrintRtnGetPaperOfPageFor(e, paper, orientation)) {
        jobLog(fn, "Print paper error. (Failure)");
        releasePage(e.pPgInfo);
        e.pPgInfo = nullptr;
        if (p.bThreadStatus.load(std::memory_order_acquire) != kThreadIdle)
          p.bRequest.store(kRequestAbort, std::memory_order_release);
        return 0;
      }
    }
    uint32_t count = filled + 1;
    const uint16_t copies = p.wCopies ? p.wCopies : 1;
    if (p.bCollate) {
      jobLog(fn, "Copy print (Collect)");
      p.dwDocPgIndex += 1;
      if (docFlag & kPageLast) {
        const uint32_t n = p.dwDocPgIndex;
        for (uint16_t m = 1; m < copies; ++m) repeatEntries(p.dwCollateBase, n, p.dwCollateBase + m * n, m);
        p.dwCollateBase += copies * n;
        count += (copies - 1) * n;
        p.dwDocPgIndex = 0;
      }
    } else {
      jobLog(fn, "Copy print (page)");
      const uint32_t s = pagesPerSheet(p.JobSet.bNUp);
      if (docFlag & kPageLast) {
        uint32_t g = (p.dwDocPgIndex + 1) % s;
        if (g == 0) g = s;
        for (uint16_t m = 1; m < copies; ++m) repeatEntries(count - g, g, count + g * (m - 1), m);
        count += g * (copies - 1);
        p.dwDocPgIndex = 0;
      } else {
        if ((p.dwDocPgIndex + 1) % s == 0) {
          for (uint16_t m = 1; m < copies; ++m) repeatEntries(count - s, s, count + s * (m - 1), m);
          count += s * (copies - 1);
        }
        p.dwDocPgIndex += 1;
      }
    }
    // The entries are complete before the worker sees them.
    p.dwNumReqPgs.store(std::min(count, p.dwEntryTotal), std::memory_order_release);
  } else {
    jobLog(fn, "Print job no started. (Failure)");
    result = 0;
  }
  if (jobFlag & kPageLast) {
    if (p.bThreadStatus.load(std::memory_order_acquire) != kThreadRunning) return 0;
    jobLog(fn, "Print job end request.");
    uint8_t none = kRequestNone;
    // An abort asked for is never replaced by the end request.
    if (p.bRequest.load(std::memory_order_acquire) != kRequestAbort) {
      if (!p.bRequest.compare_exchange_strong(none, kRequestEnd, std::memory_order_acq_rel)) {
        if (none != kRequestAbort) p.bRequest.store(kRequestEnd, std::memory_order_release);
      }
    }
  }
  return result;
}

int32_t pagePrint(uint8_t jobFlag, uint8_t docFlag, const char* prefix, const char* title, uint32_t numPages,
                  II_PGINFO** pages) {
  constexpr const char* fn = "PrintRtnPageImagePrint";
  PrnJobInfo& p = prPgPrnInfo();
  jobLog(fn, "Start.");
  if (jobFlag & kPageFirst) {
    PrintRtnGetDefaultPrinter();
    // A first page while another job runs starts nothing and joins nothing.
    if (p.bThreadStatus.load(std::memory_order_acquire) != kThreadIdle) return 0;
    const bool known = p.bDesignated ? !p.strPrnName.empty() && !p.strDrvName.empty()
                                     : p.hDevMode != nullptr && p.hDevNames != nullptr;
    if (!known || !PrintRtnReadPrintSetup()) return 0;
    setDocName(prefix, title);
    jobLog(fn, "dwNumPgs = " + std::to_string(numPages) + " wCopies = " + std::to_string(p.wCopies));
    if (!startWorker(fn, numPages)) return 0;
    spooler::Dc dc;
    if (p.bDesignated) {
      jobLog(fn, "Create printer device context. [" + p.strPrnName + "]");
      plat::spool::DevSettings mode;
      if (spooler::documentProperties(p.strPrnName, mode) == plat::spool::error::Ok) dc = createDc(p.strPrnName, &mode);
    } else {
      jobLog(fn, "Create printer device context. [" + p.hDevNames->device + "]");
      p.jobDevMode = *p.hDevMode;
      dc = createDc(p.hDevNames->device, p.hDevMode.get());
    }
    if (!startDocument(fn, std::move(dc))) return 0;
  }
  const int32_t r = queuePage(fn, jobFlag, docFlag, pages);
  jobLog(fn, "End.");
  return r;
}

int32_t designatedPrint(const char* printer, const char* driver, const plat::spool::DevSettings* devMode,
                        const PrnSetInfo* settings, const char* prefix, const char* title, uint16_t copies,
                        uint8_t collate, uint32_t numPages, uint8_t jobFlag, uint8_t docFlag, II_PGINFO** pages) {
  constexpr const char* fn = "PrintRtnPageImagePrintDesignatedPrinter";
  PrnJobInfo& p = prPgPrnInfo();
  jobLog(fn, "Start.");
  if (jobFlag & kPageFirst) {
    if (p.bThreadStatus.load(std::memory_order_acquire) != kThreadIdle) return 0;
    if (!printer || !*printer) return 0;
    std::string drv = driver ? driver : "";
    if (!driver && !PrintRtnGetPrinterDriverName(printer, drv)) return 0;
    if (drv.empty()) return 0;
    p.bDesignated = 1;
    p.strPrnName = printer;
    p.strDrvName = drv;
    if (settings) {
      p.JobSet = *settings;
    } else {
      if (!PrintRtnReadPrintSetup()) return 0;
      p.JobSet = p.SavedSet;
    }
    setDocName(prefix, title);
    p.wCopies = copies ? copies : 1;
    p.bCollate = p.wCopies >= 2 && collate ? 1 : 0;
    jobLog(fn, "dwNumPgs = " + std::to_string(numPages) + " wCopies = " + std::to_string(p.wCopies));
    if (!startWorker(fn, numPages)) return 0;
    plat::spool::DevSettings mode;
    spooler::Dc dc;
    jobLog(fn, "Create printer device context. [" + p.strPrnName + "]");
    if (devMode) dc = createDc(p.strPrnName, devMode);
    else if (spooler::documentProperties(p.strPrnName, mode) == plat::spool::error::Ok)
      dc = createDc(p.strPrnName, &mode);
    if (!startDocument(fn, std::move(dc))) return 0;
  }
  const int32_t r = queuePage(fn, jobFlag, docFlag, pages);
  jobLog(fn, "End.");
  return r;
}

int32_t abortPrint() {
  PrnJobInfo& p = prPgPrnInfo();
  if (p.bThreadStatus.load(std::memory_order_acquire) != kThreadRunning) return 0;
  p.bRequest.store(kRequestAbort, std::memory_order_release);
  while (p.bThreadStatus.load(std::memory_order_acquire) != kThreadIdle) {
    trace("\tPrintRtnAbortOfPageImagePrint() : Page print thread no end, therefore 250msec wait.");
    std::this_thread::sleep_for(250ms);
  }
  if (p.hThread.joinable()) p.hThread.join();
  collectTable();
  setPrintIcon(0);
  return 1;
}

}  // namespace

}  // namespace adjunct::print

NV_ENTRY int32_t PrintRtnPageImagePrint(uint8_t bJobPgFlag, uint8_t bDocPgFlag, const char* lpszPrefix,
                                        const char* lpszTitle, uint32_t dwNumPgs, II_PGINFO** ppPgInfo) {
  return plat::guardedEntry<int32_t>(
      0, [&] { return adjunct::print::pagePrint(bJobPgFlag, bDocPgFlag, lpszPrefix, lpszTitle, dwNumPgs, ppPgInfo); });
}

NV_ENTRY int32_t PrintRtnPageImagePrintDesignatedPrinter(const char* printer, const char* driver,
                                                         const plat::spool::DevSettings* devMode,
                                                         const PrnSetInfo* settings, const char* lpszPrefix,
                                                         const char* lpszTitle, uint16_t copies, uint8_t collate,
                                                         uint32_t dwNumPgs, uint8_t bJobPgFlag, uint8_t bDocPgFlag,
                                                         II_PGINFO** ppPgInfo) {
  return plat::guardedEntry<int32_t>(0, [&] {
    return adjunct::print::designatedPrint(printer, driver, devMode, settings, lpszPrefix, lpszTitle, copies, collate,
                                           dwNumPgs, bJobPgFlag, bDocPgFlag, ppPgInfo);
  });
}

NV_ENTRY int32_t PrintRtnGetStatusOfPageImagePrint() {
  return plat::guardedEntry<int32_t>(0, [] {
    return adjunct::print::prPgPrnInfo().bThreadStatus.load(std::memory_order_acquire) != adjunct::print::kThreadIdle
               ? 1
               : 0;
  });
}

NV_ENTRY int32_t PrintRtnAbortOfPageImagePrint() {
  return plat::guardedEntry<int32_t>(0, [] { return adjunct::print::abortPrint(); });
}
