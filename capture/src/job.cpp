// The spooler entries of capdrvcm: the job's start and close sequences, the
// image libraries of the process, and the small spooler calls.
#include "capdrvcm.h"
#include "logs.h"
#include "mapfile.h"
#include "objects.h"

#include <plat/file.h>
#include <plat/path.h>
#include <plat/process.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace capture {

namespace {

struct ImageLibraries {
  FioTable fio;
  IcTable ic;
  bool scribeStarted = false;
};

ImageLibraries& libraries() {
  static ImageLibraries l;
  return l;
}

plat::spool::Handle printerOf(uint32_t id) {
  auto* p = find<Pointer>(id);
  return p ? static_cast<plat::spool::Handle>(p->p) : nullptr;
}

std::string countsText(const CCDRVHANDLE* rec) {
  if (!rec) return {};
  return "Status=" + std::to_string(rec->lStatus) + ",Error=" + std::to_string(rec->lErrorCode) +
         ",StPgCnt=" + std::to_string(rec->lStartPageCount) + ",EdPgCnt=" + std::to_string(rec->lEndPageCount) +
         ",WpCnt=" + std::to_string(rec->lWritePrinterCount);
}

// The in-process writer needs the image file library started in this
// process; Converter starts its own.
uint32_t startScribeInProcess(const CCDRVHANDLE* rec) {
  ImageLibraries& l = libraries();
  if (rec->lExeSw != 0 || l.scribeStarted || !l.fio.ScribeInit) return 0;
  std::string driverDir;
  ccGetPrinterDrvDir(driverDir);
  const std::string config = driverFile(driverDir, plat::text::terminatedText(rec->szFioConfig));
  if (!l.fio.ScribeInit(nullptr, config.c_str())) {
    errorLog("[Capdrvcmn]ccInitLibrary():Error=%ld:ScribeInit(%s)", 101L, config.c_str());
    return 101;
  }
  l.scribeStarted = true;
  return 0;
}

// Creates or opens a semaphore (count 0, maximum 1), releases it once and
// closes it; 0, 39, 40 or 41.
uint32_t releaseNamed(const std::string& name) {
  plat::ipc::Semaphore s;
  if (plat::ipc::Semaphore::create(name, 0, 1, s) != plat::ipc::Result::Ok) return 39;
  const plat::ipc::Result r = s.release(1);
  // A count already at its maximum stays signalled: the waiter still wakes.
  if (r != plat::ipc::Result::Ok && r != plat::ipc::Result::LimitExceeded) return 40;
  s.close();
  return 0;
}

// releaseNamed, with its failure in the error log under `caller`'s name.
uint32_t signalNamed(const char* caller, const std::string& name) {
  const uint32_t err = releaseNamed(name);
  if (err) {
    const char* call = err == 39 ? "CreateSemaphore" : err == 40 ? "ReleaseSemaphore" : "CloseHandle";
    errorLog("[Capdrvcmn]%s():Error=%ld:%s(%s):System Last Error=%ld", caller, static_cast<long>(err), call,
             name.c_str(), 0L);
  }
  return err;
}

// How long a finish program started without a display is waited for.  A
// start that finds no document manager ends at once; one that finds it
// still starting waits for its window (Paperdesk: up to 60 s), then hands
// over (bring forward and the command line, up to 30 s each).  The wait is
// longer than all of that, so that a hand-over is not left unsaid.
constexpr uint32_t kFinishWaitMs = 60000 + 2 * 30000 + 15000;

bool displayNamed() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* v = std::getenv(name); v && *v) return true;
  return false;
}

uint32_t startApp(const CCDRVHANDLE* rec, std::string_view program, plat::process::Process& out) {
  plat::process::StartOptions options;
  options.currentFolder = nativePath(plat::text::terminatedText(rec->szOutputDir));
  // The program setting is a command line: a program path (quoted when it
  // holds a blank) with the switches it wants before " /S".
  return plat::process::Process::start(appCommandLine(*rec, program), options, out) == plat::ipc::Result::Ok ? 0 : 38;
}

void dropJobObjects(CCDRVHANDLE* rec) {
  dropObject(rec->hAbortSemaphore);
  dropObject(rec->hPrinter);
  dropObject(rec->hInstance);
  rec->hAbortSemaphore = rec->hPrinter = rec->hInstance = 0;
}

// A finished job whose pages no program waits for (no completion signal)
// or is started for (no finish program): as installed, before the document
// manager's first conversion names itself, the pages only land in the
// output folder, which the user must be told.
bool pagesNobodyTakes(const CCDRVHANDLE& rec) {
  return rec.lStatus == CC_STATUS_DONE && rec.dwPageNo > 0 && rec.lOutputMode != CC_OUTPUT_MODE_DISCARD &&
         plat::text::terminatedText(rec.szFinishApp).empty() && plat::text::terminatedText(rec.szObjectName).empty();
}

// The end of a job whose status file said it runs, at its close or at a
// start that failed: the status file with the job's outcome, the finish
// program (`finishApp`, for a job that was not aborted), then the abort
// semaphore and the completion semaphore the document manager waits on.
void endJob(CCDRVHANDLE* rec, const char* caller, bool finishApp) {
  if (!plat::text::terminatedText(rec->szStatusPath).empty()) {
    if (uint32_t err = ccWriteStatusInfo(rec))
      errorLog("[Capdrvcmn]%s():Error=%d:ccWriteStatusInfo()", caller, static_cast<int>(err));
  }
  plat::process::Process app;
  bool started = false;
  if (finishApp && !plat::text::terminatedText(rec->szFinishApp).empty() && rec->lStatus != CC_STATUS_ABORTED) {
    const std::string program(plat::text::terminatedText(rec->szFinishApp));
    started = startApp(rec, program, app) == 0;
    if (!started)
      errorLog("[Capdrvcmn]%s():Error=%ld:CreateProcess(%s):System Last Error=%ld", caller, 38L,
               appCommandLine(*rec, program).c_str(), 2L);
  }
  if (auto* abort = find<plat::ipc::Semaphore>(rec->hAbortSemaphore)) abort->release(1);
  dropObject(rec->hAbortSemaphore);
  rec->hAbortSemaphore = 0;
  if (!plat::text::terminatedText(rec->szObjectName).empty())
    signalNamed(caller, std::string(plat::text::terminatedText(rec->szObjectName)));
  const std::string folder = nativePath(plat::text::terminatedText(rec->szOutputDir));
  if (started && !displayNamed()) {
    // A print server starts the finish program without a display: the
    // document manager then only hands the pages to an instance that runs,
    // and ends at once otherwise.  Its end says which (waited for once the
    // signals are given, which that instance may be waiting for); the job's
    // state tells the user where the pages wait.
    // The server's user may not be the user whose document manager runs
    // (a system-wide server runs the backend as its own user), so a failed
    // hand-over does not tell that none was running.
    // The finish program is set by the document manager's own conversion,
    // whose take-in of what is left at its next start depends on its
    // conversions staying on: the words say so rather than promise it.
    const std::string later = "; a document manager that converts with this printer takes them in at its next start.";
    if (!app.wait(kFinishWaitMs).signalled())
      plat::spool::spoolerMessageBox(
          "The document manager did not answer in time, so the pages may stay in " + folder + later, "", 0);
    else if (app.exitCode() != 0)
      plat::spool::spoolerMessageBox(
          "The pages could not be handed to the document manager and stay in " + folder + later, "", 0);
  }
  if (finishApp && pagesNobodyTakes(*rec))
    plat::spool::spoolerMessageBox("No program is set to take in the pages, so they stay in " + folder + ".", "", 0);
}

}  // namespace

FioTable& fioTable() { return libraries().fio; }
IcTable& icTable() { return libraries().ic; }

CCDRVHANDLE* newJobRecord() {
  auto* job = new (std::nothrow) CaptureJob;
  if (!job) return nullptr;
  std::memset(&job->rec, 0, sizeof job->rec);
  return &job->rec;
}

void freeJobRecord(CCDRVHANDLE* rec) { delete jobOf(rec); }

uint32_t ccGetPrinterDrvDir(std::string& out) {
  TraceStep trace(2, "[Capdrvcmn]ccGetPrinterDrvDir", "プリンタドライバディレクトリパス取得");
  if (driverDirectory(out) != 0) {
    errorLog("[Capdrvcmn]ccGetPrinterDrvDir():Error=%d:GetPrinterDriverDirectory():System Last Error=%d", 20, 2);
    return 20;
  }
  return 0;
}

bool ccGetPrinter(uint32_t printer, uint32_t level, plat::spool::PrinterInfo& out) {
  TraceStep trace(2, "[Capdrvcmn]ccGetPrinter", "プリンタ情報取得");
  return plat::spool::getPrinter(printerOf(printer), level, out) == plat::spool::error::Ok;
}

bool ccGetJob(uint32_t printer, uint32_t jobId, plat::spool::JobInfo& out) {
  TraceStep trace(2, "[Capdrvcmn]ccGetJob", "印刷JOB情報取得");
  return plat::spool::getJob(printerOf(printer), jobId, out) == plat::spool::error::Ok;
}

bool ccAbortPrinter(uint32_t printer) {
  TraceStep trace(2, "[Capdrvcmn]ccAbortPrinter", "印刷中断");
  return plat::spool::abortPrinter(printerOf(printer)) == plat::spool::error::Ok;
}

uint32_t ccInitLibrary(CCDRVHANDLE* rec) {
  TraceStep trace(1, "[Capdrvcmn]ccInitLibrary", "ライブラリの初期化");
  if (plat::text::terminatedText(rec->szFioName).empty() || plat::text::terminatedText(rec->szFioConfig).empty()) {
    errorLog("[Capdrvcmn]ccInitLibrary():Error=%ld", 100L);
    return 100;
  }
  std::string driverDir;
  if (uint32_t err = ccGetPrinterDrvDir(driverDir)) {
    errorLog("[Capdrvcmn]ccInitLibrary():Error=%ld:GetRealPrinterDriverDirectory()", static_cast<long>(err));
    return err;
  }
  ImageLibraries& l = libraries();
  // Libraries are found by their bare names in the driver directory (or
  // the suite's program folder), never by a folder the INI gives.
  if (uint32_t err = bindFio(driverDir, plat::text::terminatedText(rec->szFioName), l.fio)) {
    if (err == 33)
      errorLog("[Capdrvcmn]ccInitLibrary():Error=%ld:LoadLibrary(%s):System Last Error=%ld", 33L, rec->szFioName, 126L);
    else errorLog("[Capdrvcmn]ccInitLibrary():Error=%ld:GetProcAddress(File I/O)", 34L);
    return err;
  }
  if (uint32_t err = bindIc(driverDir, plat::text::terminatedText(rec->szIcName), l.ic)) {
    if (err == 33)
      errorLog("[Capdrvcmn]ccInitLibrary():Error=%ld:LoadLibrary(%s):System Last Error=%ld", 33L, rec->szIcName, 126L);
    else errorLog("[Capdrvcmn]ccInitLibrary():Error=%ld:GetProcAddress(Retouch)", 34L);
    unbindFio(l.fio);
    return err;
  }
  if (uint32_t err = startScribeInProcess(rec)) {
    unbindIc(l.ic);
    unbindFio(l.fio);
    return err;
  }
  applyLibraryExtension(l.fio, *rec);
  return 0;
}

uint32_t ccExitLibrary() {
  TraceStep trace(1, "[Capdrvcmn]ccExitLibrary", "ライブラリの終了");
  ImageLibraries& l = libraries();
  if (l.scribeStarted && l.fio.ScribeExit) l.fio.ScribeExit();
  l.scribeStarted = false;
  unbindFio(l.fio);
  unbindIc(l.ic);
  return 0;
}

CCDRVHANDLE* ccDrvSplStartDoc(void* printer, uint32_t jobId, const void* instance) {
  // What a job killed mid-page left in the temporary folder.
  removeLeftPageFiles();
  CCDRVHANDLE* rec = newJobRecord();
  if (!rec) {
    errorLog("[Capdrvcmn]ccDrvSplStartDoc():Error=%d:GlobalAlloc():System Last Error=%d", 32, 8);
    return nullptr;
  }
  rec->hInstance = hold(Pointer{const_cast<void*>(instance)});
  rec->hPrinter = hold(Pointer{printer});
  // Once the status file says the job runs, the document manager waits for
  // the job's end: a start that fails from then on ends the job as one with
  // an error (status file and both semaphores), so that nobody waits
  // for a job that will never come.
  bool statusWritten = false;
  auto fail = [&](bool libraries, uint32_t err) -> CCDRVHANDLE* {
    if (libraries) ccExitLibrary();
    if (statusWritten) {
      rec->lStatus = CC_STATUS_ERROR;
      rec->lErrorCode = static_cast<int32_t>(err);
      endJob(rec, "ccDrvSplStartDoc", false);
    }
    dropJobObjects(rec);
    freeJobRecord(rec);
    return nullptr;
  };
  plat::spool::PrinterInfo info;
  if (!ccGetPrinter(rec->hPrinter, 5, info)) {
    errorLog("[Capdrvcmn]ccDrvSplStartDoc():Error=%d:GetPrinter(5):System Last Error=%d", 36, 6);
    return fail(false, 0);
  }
  Dl_info module{};
  if (!instance || !::dladdr(instance, &module) || !module.dli_fname) {
    errorLog("[Capdrvcmn]ccDrvSplStartDoc():Error=%d:GetModuleFileName():System Last Error=%d", 113, 126);
    return fail(false, 0);
  }
  plat::text::putTerminated(rec->szModuleBase, splitPath(module.dli_fname).name);
  rec->dwJobId = jobId;
  std::memcpy(rec->szSignature, "GSRD", 4);
  rec->lStatus = CC_STATUS_RUNNING;
  plat::text::putTerminated(rec->szPrinterName, info.name);

  if (uint32_t err = ccReadIniInfo(rec)) {
    errorLog("[Capdrvcmn]ccDrvSplStartDoc():Error=%d:ccReadIniInfo()", static_cast<int>(err));
    return fail(false, 0);
  }
  if (uint32_t err = ccInitLibrary(rec)) {
    errorLog("[Capdrvcmn]ccDrvSplStartDoc():Error=%d:ccInitLibrary()", static_cast<int>(err));
    return fail(false, 0);
  }
  if (!plat::text::terminatedText(rec->szStatusPath).empty()) {
    if (uint32_t err = ccWriteStatusInfo(rec)) {
      errorLog("[Capdrvcmn]ccDrvSplStartDoc():Error=%d:ccWriteStatusInfo()", static_cast<int>(err));
      return fail(true, 0);
    }
    statusWritten = true;
  }
  if (!plat::text::terminatedText(rec->szInitialApp).empty()) {
    plat::process::Process app;
    const std::string program(plat::text::terminatedText(rec->szInitialApp));
    if (startApp(rec, program, app) != 0) {
      errorLog("[Capdrvcmn]ccDrvSplStartDoc():Error=%ld:CreateProcess([%s]):System Last Error=%ld", 38L,
               appCommandLine(*rec, program).c_str(), 2L);
      return fail(true, 38);
    }
    app.wait();
    if (uint32_t err = ccReadIniInfo(rec)) {
      errorLog("[Capdrvcmn]ccDrvSplStartDoc():Error=%d:ccReadIniInfo()", static_cast<int>(err));
      return fail(true, err);
    }
    if (uint32_t err = startScribeInProcess(rec)) return fail(true, err);
    applyLibraryExtension(fioTable(), *rec);
  }
  if (!plat::text::terminatedText(rec->szAbortObjectName).empty()) {
    plat::ipc::Semaphore abort;
    if (plat::ipc::Semaphore::create(plat::text::terminatedText(rec->szAbortObjectName), 0, 1, abort) !=
        plat::ipc::Result::Ok) {
      errorLog("[Capdrvcmn]ccDrvSplStartDoc():Error=%d:CreateSemaphore(%s):System Last Error=%ld", 39,
               rec->szAbortObjectName, static_cast<long>(plat::ipc::lastError()));
      return fail(true, 39);
    }
    rec->hAbortSemaphore = hold(std::move(abort));
  }
  const std::string iniName = std::string(plat::text::terminatedText(rec->szPrinterName)) + "_INI";
  if (uint32_t err = signalNamed("ccDrvSplStartDoc", iniName)) return fail(true, err);
  if (rec->lExeSw == 1) {
    if (uint32_t err = ccInitSpConvert(rec)) {
      errorLog("[Capdrvcmn]ccDrvSplStartDoc():Error=%d:ccInitSpConvert()", static_cast<int>(err));
      return fail(true, err);
    }
  }
  return rec;
}

int ccDrvSplWritePrinter(CCDRVHANDLE* rec, const void* buffer, uint32_t count, uint32_t* written) {
  TraceStep trace(2, "[Capdrvcmn]ccDrvSplWritePrinter", "プリンタデータ出力処理");
  if (written) *written = count;
  if (!rec) return 0;
  rec->lWritePrinterCount++;
  bool taken = false;
  if (rec->lStatus == CC_STATUS_RUNNING) {
    const uint32_t err = ccConvertPrintData(rec, count, static_cast<const uint8_t*>(buffer));
    if (err != 0) {
      errorLog("[Capdrvcmn]ccDrvSplWritePrinter():Error=%d:ccConvertPrintData()", static_cast<int>(err));
      rec->lErrorCode = static_cast<int32_t>(err);
      rec->lStatus = CC_STATUS_ABORTED;
    } else {
      taken = true;
    }
  }
  trace.endDetail = countsText(rec);
  return taken ? 1 : 0;
}

void ccDrvSplEndDoc(CCDRVHANDLE* rec) {
  TraceStep trace(2, "[Capdrvcmn]ccDrvSplEndDoc", "プリンタドキュメント終了");
  trace.endDetail = countsText(rec);
}

int ccDrvSplStartPage(CCDRVHANDLE* rec) {
  TraceStep trace(2, "[Capdrvcmn]ccDrvSplStartPage", "ページ開始");
  if (!rec) return 0;
  rec->lStartPageCount++;
  trace.endDetail = countsText(rec);
  return 1;
}

int ccDrvSplEndPage(CCDRVHANDLE* rec) {
  TraceStep trace(2, "[Capdrvcmn]ccDrvSplEndPage", "ページ終了");
  if (!rec) return 0;
  rec->lEndPageCount++;
  trace.endDetail = countsText(rec);
  return 1;
}

void ccDrvSplAbort(CCDRVHANDLE* rec) {
  TraceStep trace(2, "[Capdrvcmn]ccDrvSplAbort", "プリンタ中断");
  if (!rec) return;
  rec->lStatus = CC_STATUS_ABORTED;
  trace.endDetail = countsText(rec);
}

int32_t ccDrvSplClose(CCDRVHANDLE* rec, int32_t* errorCode) {
  TraceStep trace(1, "[Capdrvcmn]ccDrvSplClose", "ドライバ終了処理");
  if (errorCode) *errorCode = 0;
  if (!rec) return 0;
  if (rec->lExeSw == 1) {
    if (const uint32_t err = ccExitSpConvert(rec)) {
      errorLog("[Capdrvcmn]ccDrvSplCloseE():Error=%ld:ccExitSpConvert()", static_cast<long>(err));
      // Pages were lost: the job must not report success.
      if (rec->lErrorCode == 0) rec->lErrorCode = static_cast<int32_t>(err);
    }
  }
  ccExitLibrary();
  if (rec->lStatus != CC_STATUS_ABORTED && rec->lErrorCode == 0) {
    // A job without a page, or one whose data stopped short, failed.
    // The job end (ESC 00 00) waits for one more byte, which the last job
    // of a stream need not have.
    const bool atJobEnd = rec->dwParserState == CC_PARSE_LETTER && rec->dwRecordLength == 0;
    // The discarding output mode drops every page by design and begins none.
    if (rec->dwPageNo == 0 && rec->lOutputMode != CC_OUTPUT_MODE_DISCARD) rec->lErrorCode = CC_ERROR_NO_PAGE;
    else if (rec->PgImg.lpData || (rec->dwInJob && !atJobEnd)) rec->lErrorCode = CC_ERROR_CUT_OFF;
    if (rec->lErrorCode)
      errorLog(rec->lErrorCode == CC_ERROR_NO_PAGE
                   ? "[Capdrvcmn]ccDrvSplClose():Error=%ld:No page in the job"
                   : "[Capdrvcmn]ccDrvSplClose():Error=%ld:The job data ends inside the job",
               static_cast<long>(rec->lErrorCode));
  }
  if (rec->lStatus != CC_STATUS_ABORTED) rec->lStatus = rec->lErrorCode != 0 ? CC_STATUS_ERROR : CC_STATUS_DONE;
  endJob(rec, "ccDrvSplClose", true);
  // A job that ended inside a page: its files go without being written.
  closePageFiles(rec);
  trace.endDetail = countsText(rec);
  const int32_t status = rec->lStatus;
  if (errorCode) *errorCode = rec->lErrorCode;
  dropJobObjects(rec);
  freeJobRecord(rec);
  return status;
}

}  // namespace capture
