// The document manager's side of the capture printer.  The file is printed
// to the capture printer's queue while the capture printer's INI names the
// semaphores it signals: one once it has read the INI, one at the end of
// the job; a third, released here, asks it to abort.  It writes each page
// as an image file and the job's result into a status file.
//
// The INI is shared by every job of the capture printer, so it is only
// written while holding the INI lock, a semaphore named after the printer.
// The lock is released again before its handle is closed, so that another
// waiter gets it.  Linux has no default printer to switch: the job is sent
// to the capture printer by its name, and no other program's printing
// changes.
#include "convert_driver.h"

#include <paperdesk/app.h>
#include <paperdesk/progress_dlg.h>
#include <plat/ipc.h>
#include <plat/path.h>
#include <plat/profile.h>
#include <plat/spool.h>
#include <plat/spool_file.h>
#include <plat/ui/message_box.h>

#include <QCoreApplication>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>

namespace paperdesk {

namespace {

namespace ipc = plat::ipc;
constexpr uint32_t kStepMs = 100;
constexpr const char* kMethod = "CPaperdeskApp::CreateImageByConvertDriver()";

struct DialogTexts {
  std::string caption, convert, cancel, error, cancelButton, noEnd, diskFull;
};

DialogTexts loadTexts(const CPaperdeskApp& app) {
  const std::string& cfg = app.GetConfigFilePath();
  const auto text = [&](const char* key, const char* def) {
    std::string v;
    CPaperdeskApp::GetConfigString("Image Create Cancel Dialog", key, def, v, cfg);
    return v;
  };
  return {text("Caption", "Create of image"),
          text("ConvertMessage", "It is being create..."),
          text("CancelMessage", "The create of the image was stopped."),
          text("ErrorMessage", "Failed in the create of the image."),
          text("CancelBtnName", "&Cancel"),
          text("NoEndMessage", "The capture printer did not end the job; it was given up."),
          text("DiskFullMessage", "There is not enough free disk space for the pages.")};
}

std::string versionPart(const DocumentManagerSettings& s) {
  const std::string minor = std::to_string(s.minorVer);
  return "v" + std::to_string(s.majorVer) + (minor.size() < 2 ? "0" : "") + minor;
}

void errorLine(const std::string& message) {
  CPaperdeskApp& app = CPaperdeskApp::current();
  if (app.settings().debugMode == 5) app.WriteLog(kMethod, message);
}

void entryTrace(const char* method) {
  CPaperdeskApp& app = CPaperdeskApp::current();
  const uint8_t mode = app.settings().debugMode;
  if (mode == 2 || (mode == 5 && method == kMethod)) app.WriteLog(method, "Start");
}

void dispatchOne() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

// One 100 ms step of a wait; a step that timed out lets waiting window
// messages through.
ipc::WaitResult waitStep(const ipc::Waitable& object) {
  const ipc::WaitResult r = ipc::wait(object, kStepMs);
  if (r.status == ipc::WaitResult::Timeout) dispatchOne();
  return r;
}

// The first local printer whose driver is the configured one.  `stop`
// (optional) is asked before moving past each other printer.
std::optional<plat::spool::PrinterInfo> capturePrinter(const std::string& driver, CProgressDlg* dialog = nullptr) {
  std::vector<plat::spool::PrinterInfo> printers;
  if (plat::spool::enumPrinters(plat::spool::kEnumLocal, 2, printers) != 0) {
    errorLine("Printer driver enumeration error.");
    return std::nullopt;
  }
  for (const auto& p : printers) {
    if (p.driverName == driver) {
      plat::spool::Handle h = nullptr;
      if (plat::spool::openPrinter(p.name, h) != 0 || !h) {
        errorLine("OpenPrinter() error of Convert Driver.");
        return std::nullopt;
      }
      plat::spool::DriverInfo info;
      const bool ok = plat::spool::getPrinterDriver(h, 2, info) == 0;
      plat::spool::closePrinter(h);
      if (!ok) {
        errorLine("GetPrinterDriver() error of Convert Driver.");
        return std::nullopt;
      }
      return p;
    }
    if (dialog && !dialog->CheckCancel()) return std::nullopt;
  }
  errorLine("Convert driver is not found...");
  return std::nullopt;
}

// The INI lock (taken once acquired) and the INI read signal.  The lock
// is released before it is closed, so that a waiter of another process
// gets it; with no waiter the name then goes with the last handle.
class IniLock {
 public:
  bool create(const std::string& printer) {
    if (ipc::Semaphore::create(printer, 1, 1, lock_) != ipc::Result::Ok ||
        ipc::Semaphore::create(printer + "_INI", 0, 1, readSignal_) != ipc::Result::Ok) {
      close();
      return false;
    }
    return true;
  }
  // Waits in steps while `goOn` says so (at most `steps` steps when given).
  // True once the lock is held.
  template <typename GoOn>
  bool take(GoOn goOn, std::optional<int> steps = std::nullopt) {
    for (int n = 0; !steps || n < *steps; ++n) {
      const ipc::WaitResult r = waitStep(lock_);
      if (r.signalled()) return held_ = true;
      if (r.status == ipc::WaitResult::Failed || !goOn()) return false;
    }
    return false;
  }
  const ipc::Semaphore& readSignal() const { return readSignal_; }
  void close() {
    if (held_) lock_.release();
    held_ = false;
    lock_.close();
    readSignal_.close();
  }
  ~IniLock() { close(); }

 private:
  ipc::Semaphore lock_, readSignal_;
  bool held_ = false;
};

bool writeIni(const std::string& ini, const char* section, const char* key, const std::string& value) {
  return plat::profile::writeString(section, key, value.c_str(), ini);
}

// The started printing: the file handed to the capture printer's queue
// (office documents through the headless office program, which may take
// its time), run apart from the user-interface thread.
class PrintRun {
 public:
  PrintRun(const std::string& file, const std::string& printer)
      : result_(std::async(std::launch::async, [file, printer] { return plat::spool::printFile(file, printer); })) {}
  bool ended() const { return !result_.valid() || result_.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }
  // The outcome once ended; waits at most `ms` for it.
  std::optional<plat::spool::FilePrint> outcome(uint32_t ms) {
    if (!result_.valid()) return outcome_;
    if (result_.wait_for(std::chrono::milliseconds(ms)) != std::future_status::ready) return std::nullopt;
    outcome_ = result_.get();
    return outcome_;
  }

 private:
  std::future<plat::spool::FilePrint> result_;
  std::optional<plat::spool::FilePrint> outcome_;
};

const char* printFailureName(plat::spool::FilePrint r) {
  using plat::spool::FilePrint;
  switch (r) {
    case FilePrint::NoFile: return "SE_ERR_FNF,Error Code = ERROR_FILE_NOT_FOUND";
    case FilePrint::NoPrinter: return "SE_ERR_PNF,Error Code = ERROR_PATH_NOT_FOUND";
    case FilePrint::Unsupported: return "SE_ERR_NOASSOC,Error Code = ERROR_NO_ASSOCIATION";
    case FilePrint::NoProgram: return "SE_ERR_ASSOCINCOMPLETE,Error Code = ERROR_NO_ASSOCIATION";
    default: return "SE_ERR_DDEFAIL,Error Code = Unknown";
  }
}

void releaseAbort(const std::string& name) {
  ipc::Semaphore abort;
  if (ipc::Semaphore::create(name, 0, 1, abort) == ipc::Result::Ok) abort.release();
}

// The status file of the document manager's own jobs in the output folder.
// The capture printer writes it as "<Object Name>.STS"; on a file system
// that tells case apart the lower-case form is looked for too.
std::string statusFileIn(const std::string& folder, const std::string& objectName) {
  const std::string upper = plat::path::join(folder, objectName + ".STS"),
                    lower = plat::path::join(folder, objectName + ".sts");
  return !plat::path::exists(upper) && plat::path::exists(lower) ? lower : upper;
}

// The capture printer starts "Finish App Path" as a command line.
std::string quotedWhenBlank(const std::string& program) {
  return program.find(' ') == std::string::npos ? program : "\"" + program + "\"";
}

enum class Outcome { Done, Failed, Cancelled, NotEnded };

// The capture printer's error code of a page that found too little free
// disk space.
constexpr int32_t kNoDiskSpace = 59;

}  // namespace

std::string completionSemaphoreName(const DocumentManagerSettings& s) {
  return s.group + "_" + s.caption + "_" + versionPart(s);
}

std::string abortSemaphoreName(const DocumentManagerSettings& s) { return s.caption + "_" + versionPart(s) + "_Abort"; }

int recoveryConvertDriver() {
  entryTrace("CPaperdeskApp::RecoveryConvertDriver()");
  CPaperdeskApp& app = CPaperdeskApp::current();
  const std::string ini = app.ConvertDriver().IniPath();
  if (ini.empty()) return 0;
  const auto printer = capturePrinter(app.settings().convertPrinterName);
  if (!printer) return 0;
  IniLock lock;
  if (!lock.create(printer->name) || !lock.take([] { return true; })) return 0;
  std::error_code ec;
  const std::string running = std::filesystem::read_symlink("/proc/self/exe", ec).filename().string();
  const std::string program = plat::path::join(app.programFolder(), running.empty() ? "Paperdesk" : running);
  const bool ok = writeIni(ini, "Signal", "Object Name", "") && writeIni(ini, "Execution", "Initial App Path", "") &&
                  writeIni(ini, "Execution", "Finish App Path", quotedWhenBlank(program) + " /C");
  return ok ? 1 : 0;
}

bool createImageByConvertDriver(const std::string& path, CPaperdeskApp::ConvertStatus& out, QWidget* owner) {
  CPaperdeskApp& app = CPaperdeskApp::current();
  app.ConvertDriver().setRunning(true);
  entryTrace(kMethod);
  const DocumentManagerSettings& settings = app.settings();
  const DialogTexts texts = loadTexts(app);
  const std::string ini = app.ConvertDriver().IniPath();
  Outcome outcome = Outcome::Failed;
  bool cancelled = false, noSpace = false;

  auto dialog = std::make_unique<CProgressDlg>();
  dialog->SetCaption(texts.caption);
  dialog->SetCancelButtonText(texts.cancelButton);
  dialog->SetMessage(texts.convert);
  const auto goOn = [&] { return (cancelled = cancelled || !dialog->CheckCancel()) == false; };

  [&] {
    if (!dialog->Create(owner, false)) {
      errorLine("Create error of cancel dialog.");
      return;
    }
    const auto printer = capturePrinter(settings.convertPrinterName, dialog.get());
    if (!printer || ini.empty()) {
      cancelled = !dialog->CheckCancel();
      return;
    }
    recoveryConvertDriver();
    IniLock lock;
    if (!lock.create(printer->name)) {
      errorLine("Semaphore object create error of INI file operation.");
      return;
    }
    if (!lock.take(goOn)) {
      errorLine(cancelled ? "User canceled. [INI file operation]" : "Event object wait error. [INI file operation]");
      return;
    }
    const std::string completionName = completionSemaphoreName(settings), abortName = abortSemaphoreName(settings);
    ipc::Semaphore completion;
    if (ipc::Semaphore::create(completionName, 0, 1, completion) != ipc::Result::Ok) {
      errorLine("Semaphore object create error of printing end synchronized.");
      return;
    }
    if (!writeIni(ini, "Signal", "Object Name", completionName) ||
        !writeIni(ini, "Signal", "Abort Object Name", abortName)) {
      errorLine("INI file operation error.");
      return;
    }
    const std::string outputDir = app.ConvertDriver().OutputFolder();
    // From here on the INI names this job's semaphores: tidied at the end.
    struct Tidy {
      const std::string& ini;
      const std::string& printer;
      IniLock& held;
      ~Tidy() {
        held.close();
        IniLock again;
        if (!again.create(printer)) return;
        again.take([] { return true; }, 25);
        writeIni(ini, "Signal", "Abort Object Name", "");
        writeIni(ini, "Signal", "Object Name", "");
      }
    } tidy{ini, printer->name, lock};

    PrintRun run(path, printer->name);
    app.RedrawMainWindow();
    // The capture printer has read the INI once it starts the job; a file
    // that could not be printed ends the run first.
    for (;;) {
      const ipc::WaitResult r = waitStep(lock.readSignal());
      if (r.signalled()) break;
      if (const auto printed = run.ended() ? run.outcome(0) : std::nullopt;
          printed && *printed != plat::spool::FilePrint::Printed) {
        // An empty file is no failure to name by its code: it is told as such.
        errorLine(*printed == plat::spool::FilePrint::Empty
                      ? "The file is empty: there is nothing to print."
                      : std::string("ShellExecuteEx() error. [hInstApp = ") + printFailureName(*printed) + "]");
        return;
      }
      if (r.status == ipc::WaitResult::Failed || !goOn()) {
        errorLine(cancelled ? "User canceled. [Waits for setup of INI file]"
                            : "Event object wait error. [Waits for setup of INI file]");
        app.RedrawMainWindow();
        return;
      }
    }
    // The end of the job.  Cancel asks the capture printer to abort, every
    // step, for a bounded time.
    bool failed = false, given = false;
    uint32_t cancelledFor = 0;
    for (;;) {
      goOn();
      const ipc::WaitResult r = waitStep(completion);
      if (r.signalled()) break;
      if (r.status == ipc::WaitResult::Failed) {
        errorLine("Event object wait error. [Waits for print out]");
        failed = true;
        break;
      }
      if (cancelled) {
        releaseAbort(abortName);
        if ((cancelledFor += kStepMs) >= cancelledJobLimitMs) {
          app.WriteLog(kMethod, "The capture printer did not end the cancelled job; it was given up.");
          given = true;
          break;
        }
      }
    }
    lock.close();
    completion.close();
    app.RedrawMainWindow();
    run.outcome(5000);
    const std::string statusFile = statusFileIn(outputDir, completionName);
    if (given) {
      outcome = Outcome::NotEnded;
      return;
    }
    if (cancelled || failed) {
      if (cancelled) errorLine("User canceled. [Waits for print out]");
      CPaperdeskApp::ConvertStatus left;
      if (app.GetStatusOfConvertDriver(statusFile, left)) app.ConvertDriver().deleteOutput(left);
      return;
    }
    int notAborted = 1;
    if (app.GetStatusOfConvertDriver(statusFile, out, &notAborted)) {
      outcome = Outcome::Done;
    } else {
      // A job the capture printer ended for an error (a full disk) failed;
      // only one it ended without an error was cancelled.
      cancelled = !notAborted;
      noSpace = out.errorStatus == kNoDiskSpace;
    }
  }();

  dialog.reset();
  if (outcome != Outcome::Done) {
    if (cancelled && outcome == Outcome::NotEnded) {
      plat::ui::messageBox(owner, texts.cancel + "\n" + texts.noEnd, settings.caption, plat::ui::mb::IconError);
    } else if (cancelled) {
      plat::ui::messageBox(owner, texts.cancel, settings.caption, plat::ui::mb::IconError);
    } else {
      plat::ui::messageBox(owner, noSpace ? texts.error + "\n" + texts.diskFull : texts.error, settings.caption,
                           plat::ui::mb::IconWarning);
    }
  }
  app.ConvertDriver().setRunning(false);
  return outcome == Outcome::Done;
}

}  // namespace paperdesk
