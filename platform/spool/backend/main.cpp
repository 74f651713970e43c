// The suite's CUPS backend.  For each job of a suite printer it opens the
// port that the device URI names and sends the job there: raw jobs
// unchanged, rendered jobs through the printer's spooler module (the
// printer-data value "SPLUserModePrinterDriver").  It never runs as root;
// message boxes of the code it hosts become the job's state messages.
#include <plat/library.h>
#include <plat/program_options.h>
#include <plat/spool.h>
#include <plat/spool_backend.h>
#include <plat/spool_raster.h>

#include <cups/backend.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using DrvSplStartDocFn = void* (*)(void*, uint32_t);
using DrvSplRecordFn = int (*)(void*);
using DrvSplWriteFn = int (*)(void*, void*, uint32_t, uint32_t*);
using DrvSplVoidFn = void (*)(void*);
using DrvSplCloseJobFn = int (*)(void*, int32_t*);
using DrvSplErrorTextFn = uint32_t (*)(int32_t, char*, uint32_t);

void backendLog(const char* level, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", level, text.c_str());
  std::fflush(stderr);
}

// CUPS cancels a job by SIGTERM: the job then ends as the spooler ends a
// cancelled job (the module's abort and close), not in the middle.
// The port's writes stop too, so that a device that does not take the
// job's bytes does not keep the cancel waiting.
volatile std::sig_atomic_t gTerminated = 0;
void onTerminate(int) {
  gTerminated = 1;
  plat::spool::backend::stopWrites();
}

bool stopAsked() { return gTerminated || plat::spool::backend::cancelRequested(); }

enum class Feed { Done, ReadFailed, Stopped };

// Reads the whole job in pieces and hands each piece on, until the input
// ends or fails or a piece is refused.
template <class F>
Feed forEachPiece(int fd, F&& piece) {
  std::vector<uint8_t> buf(65536);
  for (;;) {
    if (gTerminated) return Feed::Stopped;
    const ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Feed::ReadFailed;
    if (n == 0) return Feed::Done;
    if (!piece(buf.data(), static_cast<uint32_t>(n))) return Feed::Stopped;
  }
}

std::string spoolerModuleOf(const std::string& printer) {
  plat::spool::Handle h = nullptr;
  if (plat::spool::openPrinter(printer, h) != plat::spool::error::Ok) return {};
  char name[512] = {};
  uint32_t type = 0, needed = 0;
  const uint32_t err =
      plat::spool::getPrinterData(h, "SPLUserModePrinterDriver", &type, name, sizeof(name) - 1, &needed);
  plat::spool::closePrinter(h);
  return err == plat::spool::error::Ok ? std::string(name) : std::string();
}

int runModule(const std::string& module, plat::spool::Handle port, uint32_t jobId, int fd) {
  plat::Library lib = plat::Library::load(module);
  if (!lib) {
    backendLog("ERROR", "The spooler module " + module + " cannot be loaded: " + lib.error());
    return CUPS_BACKEND_FAILED;
  }
  auto startDoc = lib.function<DrvSplStartDocFn>("DrvSplStartDoc");
  auto write = lib.function<DrvSplWriteFn>("DrvSplWritePrinter");
  auto endDoc = lib.function<DrvSplVoidFn>("DrvSplEndDoc");
  auto close = lib.function<DrvSplVoidFn>("DrvSplClose");
  auto abort = lib.function<DrvSplRecordFn>("DrvSplAbort");
  if (!startDoc || !write || !endDoc || !close || !abort || !lib.symbol("DrvSplStartPage") ||
      !lib.symbol("DrvSplEndPage")) {
    backendLog("ERROR", "The spooler module " + module + " lacks a spooler entry.");
    return CUPS_BACKEND_FAILED;
  }
  // A module may say how its job ended (DrvSplCloseJob): one that fails
  // only at its close (no page, a cut-off job, a last page it could not
  // write) must not end as printed.
  auto closeJob = lib.function<DrvSplCloseJobFn>("DrvSplCloseJob");
  enum class Closed { Done, Failed, Cancelled };
  int32_t closeError = 0;
  const auto closeRecord = [&](void* r) {
    if (!closeJob) {
      close(r);
      return Closed::Done;
    }
    if (closeJob(r, &closeError)) return Closed::Done;
    return closeError ? Closed::Failed : Closed::Cancelled;
  };
  void* record = startDoc(port, jobId);
  if (!record) {
    backendLog("ERROR", "The spooler module " + module + " refused the job.");
    return CUPS_BACKEND_FAILED;
  }
  bool refused = false;
  const Feed fed = stopAsked() ? Feed::Stopped : forEachPiece(fd, [&](uint8_t* data, uint32_t n) {
    uint32_t written = 0;
    if (!write(record, data, n, &written)) refused = true;
    return !refused && !stopAsked();
  });
  // A box answered Cancel (the job ends with the box's text as its state),
  // or the job was cancelled.
  if (stopAsked()) {
    abort(record);
    closeRecord(record);
    return CUPS_BACKEND_CANCEL;
  }
  if (fed == Feed::ReadFailed) {
    abort(record);
    closeRecord(record);
    backendLog("ERROR", "The job cannot be read.");
    return CUPS_BACKEND_FAILED;
  }
  endDoc(record);
  const Closed closed = closeRecord(record);
  if (closed == Closed::Failed) {
    // The module's words for its code (DrvSplErrorText), where it has them.
    std::string words;
    if (auto errorText = lib.function<DrvSplErrorTextFn>("DrvSplErrorText")) {
      char text[256] = {};
      if (errorText(closeError, text, sizeof text) > 0) words = std::string(": ") + text;
    }
    backendLog("ERROR", "The spooler module " + module + " could not print the job (error " +
                            std::to_string(closeError) + ")" + words + ".");
    return CUPS_BACKEND_FAILED;
  }
  if (closed == Closed::Cancelled) {
    // Its own user stopped the job (the capture printer's abort signal).
    backendLog("INFO", "The spooler module " + module + " stopped the job.");
    return CUPS_BACKEND_CANCEL;
  }
  if (refused) {
    backendLog("ERROR", "The spooler module " + module + " could not print the job.");
    return CUPS_BACKEND_FAILED;
  }
  return CUPS_BACKEND_OK;
}

}  // namespace

int main(int argc, char** argv) {
  plat::options::answer(argc, argv,
                        {.program = "NvSpoolBackend",
                         .arguments = "job-id user title copies options [file]",
                         .about = "The CUPS backend of the suite's printers.",
                         .firstOnly = true});
  // Its last words reach the server before its end does.
  plat::spool::backend::awaitStatusReadAtExit();
  if (argc == 1) {
    std::printf("direct %s \"Unknown\" \"Norvalent port\"\n", plat::spool::backend::kScheme);
    return CUPS_BACKEND_OK;
  }
  if (argc < 6 || argc > 7) {
    std::fprintf(stderr, "Usage: %s job-id user title copies options [file]\n", argv[0]);
    return CUPS_BACKEND_FAILED;
  }
  if (::getuid() == 0 || ::geteuid() == 0) {
    backendLog("ERROR", "The backend does not run as root.");
    return CUPS_BACKEND_FAILED;
  }
  // Before anything reads the suite root: a system-wide server names it
  // only in the queue's device URI.
  if (const std::string why = plat::spool::backend::adoptQueueRoot(); !why.empty()) {
    backendLog("ERROR", why + ".");
    return CUPS_BACKEND_FAILED;
  }
  const auto jobId = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
  const std::string title = argv[3];
  // The suite's own rendered jobs, and other programs' jobs the raster
  // filter rendered.
  const char* finalType = std::getenv("FINAL_CONTENT_TYPE");
  const bool rendered = plat::spool::backend::jobOption(argv[5], "norvalent-job") == "rendered" ||
                        (finalType && std::string(finalType) == plat::spool::kRasterJobMime);

  const char* uri = std::getenv("DEVICE_URI");
  const char* queue = std::getenv("PRINTER");
  const std::string port = plat::spool::backend::portOfUri(uri ? uri : "");
  const std::string printer = plat::spool::backend::printerOfQueue(queue ? queue : "");
  if (port.empty() || printer.empty()) {
    backendLog("ERROR", std::string("No suite printer owns the queue ") + (queue ? queue : "") + ".");
    return CUPS_BACKEND_FAILED;
  }
  int fd = 0;
  if (argc == 7) {
    fd = ::open(argv[6], O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      backendLog("ERROR", std::string("The job file cannot be opened: ") + argv[6]);
      return CUPS_BACKEND_FAILED;
    }
  }
  plat::spool::backend::enterBackend(jobId);
  // Without SA_RESTART: a read waiting for the job's data returns at once.
  // Set before the note below, so that a cancel cannot end the backend
  // where it would leave the note.
  struct sigaction term = {};
  term.sa_handler = onTerminate;
  sigemptyset(&term.sa_mask);
  ::sigaction(SIGTERM, &term, nullptr);
  // Kept until the backend ends: killed midway, it leaves the note, by which
  // the job, which CUPS will call completed, reads as cut off.
  const std::string created = plat::spool::backend::jobOption(argv[5], "time-at-creation").value_or("");
  plat::spool::backend::noteJobSending(jobId, queue, std::strtoll(created.c_str(), nullptr, 10));
  struct NoteDrop {
    uint32_t id;
    ~NoteDrop() { plat::spool::backend::dropJobNote(id); }
  } noteDrop{jobId};
  plat::spool::backend::dropStaleJobNotes(jobId);
  plat::spool::Handle out = nullptr;
  if (uint32_t err = plat::spool::backend::openPortOutput(printer, port, jobId, title, out)) {
    // Cancelled while the port made ready (a port monitor's queue check).
    if (stopAsked()) return CUPS_BACKEND_CANCEL;
    if (err == plat::spool::error::SharingViolation) {
      // Another job holds the port: CUPS tries this one again later.
      backendLog("INFO", "The port " + port + " is in use.");
      return CUPS_BACKEND_RETRY;
    }
    // What the user can do about it, where the error says.
    const bool file = port.front() == '/';
    std::string why;
    if (err == plat::spool::error::FileNotFound)
      why = file ? ": its folder is missing" : ": no device answers there (switched off or unplugged?)";
    else if (err == plat::spool::error::AccessDenied) why = ": access to it is denied";
    backendLog("ERROR", "The port " + port + " cannot be opened (error " + std::to_string(err) +
                            "), so the job did not print" + why + ".");
    return CUPS_BACKEND_FAILED;
  }
  const std::string module = rendered ? spoolerModuleOf(printer) : std::string();
  int status = CUPS_BACKEND_OK;
  if (!module.empty()) {
    status = runModule(module, out, jobId, fd);
  } else {
    uint32_t err = plat::spool::error::Ok;
    const Feed fed = forEachPiece(fd, [&](uint8_t* data, uint32_t n) {
      uint32_t written = 0;
      err = plat::spool::writePrinter(out, data, n, &written);
      return err == plat::spool::error::Ok;
    });
    if (gTerminated) {
      status = CUPS_BACKEND_CANCEL;
    } else if (fed != Feed::Done || err) {
      backendLog("ERROR", "The job could not be sent to the port " + port + ".");
      status = CUPS_BACKEND_FAILED;
    }
  }
  // A cancelled job is deleted: a port that sends its job at the end (a
  // port monitor's) drops it rather than send what it holds.
  if (status == CUPS_BACKEND_CANCEL) plat::spool::abortPrinter(out);
  // A device job the job's bytes left begun (cancelled midway, its data
  // ended early, a write failed) is ended on the device, which then drops
  // it and takes the next job whole.
  switch (plat::spool::backend::endCutJob(out)) {
    case plat::spool::backend::CutJobEnd::None: break;
    case plat::spool::backend::CutJobEnd::Ended:
      if (status == CUPS_BACKEND_OK) {
        backendLog("ERROR", "The job's data ended in the middle of the job; the device was told to drop it.");
        status = CUPS_BACKEND_FAILED;
      } else {
        backendLog("INFO", "The job stopped midway; the device was told to drop what it had of it.");
      }
      break;
    case plat::spool::backend::CutJobEnd::NotTaken:
      backendLog("ERROR", "The job stopped midway and the device on the port " + port +
                              " did not take its end: the device may wait for the rest of the job.");
      if (status == CUPS_BACKEND_OK) status = CUPS_BACKEND_FAILED;
      break;
  }
  if (plat::spool::closePrinter(out) != plat::spool::error::Ok && status == CUPS_BACKEND_OK) {
    if (stopAsked()) {
      // Cancelled while the port ended the job (a port monitor sends it
      // then), or the port's own box was answered Cancel there.
      status = CUPS_BACKEND_CANCEL;
    } else {
      backendLog("ERROR", "The port " + port + " could not be closed.");
      status = CUPS_BACKEND_FAILED;
    }
  }
  if (fd > 0) ::close(fd);
  return status;
}
