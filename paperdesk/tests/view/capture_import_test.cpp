// Application files made into pages through the capture printer of a
// private cupsd: the capture queue with the colour graphics driver, capdrv
// writing the pages and the status file, the document manager telling it
// through the INI which semaphores to signal.
#include <paperdesk/progress_dlg.h>
#include <plat/ipc.h>
#include <plat/path.h>
#include <plat/process.h>
#include <plat/profile.h>
#include <plat/spool.h>
#include <plat/ui/script.h>
#include <testkit/cupsd.h>
#include <testkit/pages.h>
#include <testkit/printed.h>
#include <testkit/raw_queue.h>
#include <testkit/wait.h>
#include <testkit/tools.h>

#include <QApplication>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include "capture_support.h"
#include "convert_driver.h"
#include "view_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace script = plat::ui::script;
namespace ipc = plat::ipc;
using paperdesk::DocumentNo;

const char* kErrorText = "Failed in the create of the image.";
const char* kCancelText = "The create of the image was stopped.";

TEST(CaptureNames, TheVersionPartHasTwoDigitsOfMinorVersion) {
  struct Case {
    uint32_t minor;
    const char *completion, *abort;
  };
  const Case cases[] = {
      {0, "Digital Paperdesk_Digital Paperdesk_v200", "Digital Paperdesk_v200_Abort"},
      {5, "Digital Paperdesk_Digital Paperdesk_v205", "Digital Paperdesk_v205_Abort"},
      {12, "Digital Paperdesk_Digital Paperdesk_v212", "Digital Paperdesk_v212_Abort"},
  };
  for (const Case& c : cases) {
    paperdesk::DocumentManagerSettings s;
    s.group = s.caption = "Digital Paperdesk";
    s.majorVer = 2;
    s.minorVer = c.minor;
    EXPECT_EQ(paperdesk::completionSemaphoreName(s), c.completion);
    EXPECT_EQ(paperdesk::abortSemaphoreName(s), c.abort);
  }
}

class CaptureImport : public pdtest::ViewTest {
 protected:
  void configure() override {
    replaceLine("ExpandFunction=0", "ExpandFunction=1");
    replaceLine("ConvertionPrinterDriverName=Norvalent Capture",
                "ConvertionPrinterDriverName=Norvalent Capture Colour");
    replaceLine("ConvertionPrinterDriverIniFile=capdrv.ini", "ConvertionPrinterDriverIniFile=" + iniPath());
  }
  void SetUp() override {
    ViewTest::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    open(kDesk);
    const std::string bin = plat::path::programFolder();
    cupsd_ = std::make_unique<testkit::Cupsd>(
        std::vector<std::pair<std::string, std::string>>{{"norvalent", bin + "/NvSpoolBackend"}}, root());
    ASSERT_TRUE(cupsd_->running()) << cupsd_->failure();
    plat::spool::DriverInfo d;
    d.version = 2;
    d.name = "Norvalent Capture Colour";
    d.driverPath = d.configFile = bin + "/QTXNTIPM.so";
    d.dataFile = CAPTURE_PPD;
    for (const char* f : {"capdrvcm.so", "Converter", "capdrv.ini", "capdrv.so", "Pack32.so", "QTXJBIG.so"})
      d.dependentFiles.push_back(bin + "/" + f);
    ASSERT_TRUE(capturetest::addCapturePrinter(d, plat::path::join(root(), "capture.prn")));
    out_ = plat::path::join(root(), "out");
    fs::create_directories(out_);
    capturetest::writeIni({{"Store", {{"Output Dir", out_}, {"Output File", "Conv"}}}});
    std::vector<plat::spool::PrinterInfo> printers;
    ASSERT_EQ(plat::spool::enumPrinters(plat::spool::kEnumLocal, 2, printers), 0u);
    for (const auto& p : printers)
      if (p.name == "Capture") queue_ = p.queue;
    ASSERT_FALSE(queue_.empty());
    script::setFailureHandler([this](const std::string& what) { failures_.push_back(what); });
  }
  void TearDown() override {
    script::setFailureHandler({});
    EXPECT_TRUE(failures_.empty()) << failures_.front();
    if (HasFailure() && cupsd_) {
      const std::string log = cupsd_->errorLog();
      std::fprintf(stderr, "cupsd error_log:\n%s\n", log.substr(log.size() > 6000 ? log.size() - 6000 : 0).c_str());
    }
    cupsd_.reset();
    ViewTest::TearDown();
  }
  std::string iniPath() const { return plat::path::join(capturetest::driverDir(), "capdrv.ini"); }
  std::string ini(const char* section, const char* key) {
    return plat::profile::value(section, key, iniPath()).value_or("<none>");
  }

  // A PDF of `pages` small pages, made by tools.
  std::string makePdf(const std::string& name, int pages) {
    std::vector<std::string> tiffcp{"tiffcp"};
    for (int i = 0; i < pages; ++i) {
      const std::string pnm = at("p" + std::to_string(i) + ".pbm"), tif = at("p" + std::to_string(i) + ".tif");
      EXPECT_TRUE(testkit::writePnm(testkit::blankPage(200 + 10 * i, 150, 1), pnm));
      EXPECT_TRUE(testkit::runTool({"pnmtotiff", "-g4", pnm}, tif).ok());
      tiffcp.push_back(tif);
    }
    const std::string tif = at(name + ".tif"), pdf = at(name);
    tiffcp.push_back(tif);
    EXPECT_TRUE(testkit::runTool(tiffcp).ok());
    const testkit::ToolRun run = testkit::runTool({"tiff2pdf", "-o", pdf, tif});
    EXPECT_TRUE(run.ok()) << run.err;
    return pdf;
  }
  int importFile(const std::string& path, DocumentNo* made = nullptr) {
    return area().ImportDocumentFromSpecificationFile(path, 1, made, 1, 0, 0);
  }
  std::vector<std::string> outputFiles() {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(out_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  // Runs `step` every 50 ms while a conversion waits, until it returns true.
  void whileConverting(std::function<bool(paperdesk::CProgressDlg&)> step) {
    auto* timer = new QTimer(areaWindow());
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
      for (QWidget* w : QApplication::allWidgets()) {
        if (auto* dlg = dynamic_cast<paperdesk::CProgressDlg*>(w); dlg && dlg->isVisible()) {
          if (step(*dlg)) timer->deleteLater();
          return;
        }
      }
    });
    timer->start(50);
  }
  void expectIniTidied() {
    EXPECT_EQ(ini("Signal", "Object Name"), "");
    EXPECT_EQ(ini("Signal", "Abort Object Name"), "");
  }
  // A conversion that fails with `message`: the file is kept as a document
  // all the same, without pages, and the INI is tidied.
  void importWithoutPages(const std::string& file, const std::string& message) {
    DocumentNo made = 0;
    {
      script::Script s;
      s.messageBox(1, message);
      ASSERT_EQ(importFile(file, &made), 1);
    }
    EXPECT_EQ(tile(made)->GetNumberOfPages(), 0u);
    expectIniTidied();
    EXPECT_FALSE(app().ConvertDriver().running());
  }
  std::string finishAppPath() {
    const std::string exe = fs::read_symlink("/proc/self/exe").filename().string();
    return plat::path::join(app().programFolder(), exe) + " /C";
  }

  std::unique_ptr<testkit::Cupsd> cupsd_;
  std::string out_, queue_;
  std::vector<std::string> failures_;
};

TEST_F(CaptureImport, AFileBecomesPagesByReferenceWithTheFileAttachedAndTheOutputDeleted) {
  const std::string pdf = makePdf("letter.pdf", 2);
  DocumentNo made = 0;
  ASSERT_EQ(importFile(pdf, &made), 1);
  EXPECT_FALSE(app().ConvertDriver().running());
  paperdesk::CFdrDocCtrl* t = tile(made);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetDocumentType(), 1u);
  EXPECT_EQ(t->GetNumberOfPages(), 2u);
  std::string name;
  ASSERT_EQ(t->GetNameOfOriginalData(name, 1, 0), 1);
  EXPECT_EQ(name, "letter.pdf");
  // The pages, the status file and nothing else are gone from the output folder.
  EXPECT_EQ(outputFiles(), std::vector<std::string>{});
  expectIniTidied();
  // The conversion put the capture printer in order first.
  EXPECT_EQ(ini("Execution", "Finish App Path"), finishAppPath());
  EXPECT_EQ(ini("Execution", "Initial App Path"), "");
}

// A type that no road prints fails at once, with the INI tidied.
TEST_F(CaptureImport, AFileThatCannotBePrintedFailsWithTheErrorMessage) {
  const std::string junk = at("data.xyz");
  std::string bytes(600, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + 3);
  ASSERT_TRUE(testkit::writeFile(junk, bytes));
  importWithoutPages(junk, kErrorText);
}

// Cancel while the queue holds the job back: the wait for the capture
// printer's reading of the INI ends.
TEST_F(CaptureImport, CancelBeforePrintingEndsTheConversionWithTheCancelMessage) {
  ASSERT_TRUE(testkit::runTool({"cupsdisable", queue_}).ok());
  const std::string pdf = makePdf("held.pdf", 1);
  whileConverting([](paperdesk::CProgressDlg& d) {
    d.OnCancelButton();
    return true;
  });
  importWithoutPages(pdf, kCancelText);
}

// Cancel once the first page is written: the capture printer is asked to
// abort until it ends the job; its status file is read and deleted.
TEST_F(CaptureImport, CancelDuringPrintingAbortsTheJobAndDeletesTheStatusFile) {
  const std::string pdf = makePdf("long.pdf", 8);
  whileConverting([this](paperdesk::CProgressDlg& d) {
    if (!fs::exists(out_ + "/Conv.00001.tif")) return false;
    d.OnCancelButton();
    return true;
  });
  importWithoutPages(pdf, kCancelText);
  for (const auto& f : outputFiles()) EXPECT_FALSE(f.ends_with(".STS") || f.ends_with(".sts")) << f;
  // The capture printer did not get through the eight pages.
  EXPECT_FALSE(fs::exists(out_ + "/Conv.00008.tif"));
}

// A capture printer that never ends the job: the conversion gives up a
// bounded time after Cancel, tidies the INI and says so; the INI lock it
// held goes to the next waiter.
TEST_F(CaptureImport, AJobThatNeverEndsIsGivenUpAfterCancelAndTheIniLockPassesOn) {
  ASSERT_TRUE(testkit::runTool({"cupsdisable", queue_}).ok());
  const uint32_t limit = paperdesk::cancelledJobLimitMs;
  paperdesk::cancelledJobLimitMs = 1000;
  // Standing in for the capture printer: it reads the INI, then hangs.
  ipc::Semaphore readSignal;
  ASSERT_EQ(ipc::Semaphore::create("Capture_INI", 0, 1, readSignal), ipc::Result::Ok);
  std::future<bool> waiter;
  int ticks = 0;
  std::string namedInIni;
  whileConverting([&](paperdesk::CProgressDlg& d) {
    if (!waiter.valid()) {
      // The INI names the job once the conversion holds the lock.
      if (ini("Signal", "Object Name").empty()) return false;
      // A second waiter for the INI lock while the conversion holds it.
      waiter = std::async(std::launch::async, [] {
        ipc::Semaphore lock;
        if (ipc::Semaphore::create("Capture", 1, 1, lock) != ipc::Result::Ok) return false;
        const bool got = ipc::wait(lock, 30000).signalled();
        if (got) lock.release();
        return got;
      });
      namedInIni = ini("Signal", "Object Name");
      readSignal.release();
      return false;
    }
    if (++ticks < 5) return false;
    d.OnCancelButton();
    return true;
  });
  const std::string pdf = makePdf("stuck.pdf", 1);
  importWithoutPages(pdf, std::string(kCancelText) + "\nThe capture printer did not end the job; it was given up.");
  paperdesk::cancelledJobLimitMs = limit;
  EXPECT_EQ(namedInIni, "Digital Paperdesk_Digital Paperdesk_v200");
  ASSERT_TRUE(waiter.valid());
  EXPECT_TRUE(waiter.get());
}

// The capture printer ends with status 4 both a job its user cancelled and
// one whose pages it could not write (a full disk): only the first is told
// as cancelled; the second fails with the error message, and a full disk
// says so.  A stand-in for the capture printer ends each job.
TEST_F(CaptureImport, AJobTheCapturePrinterEndedForAnErrorIsNotToldAsCancelled) {
  ASSERT_TRUE(testkit::runTool({"cupsdisable", queue_}).ok());
  const std::string diskFull = std::string(kErrorText) + "\nThere is not enough free disk space for the pages.";
  const struct {
    const char *status, *error;
    std::string message;
  } cases[] = {
      {"4", "59", diskFull},     // a page found its disk full
      {"4", "107", kErrorText},  // Converter ended after a page it could not write
      {"4", "0", kCancelText},   // the user's abort
      {"3", "59", diskFull},     // a failed job, its disk full
      {"3", "61", kErrorText},   // a failed job
  };
  ipc::Semaphore readSignal;
  ASSERT_EQ(ipc::Semaphore::create("Capture_INI", 0, 1, readSignal), ipc::Result::Ok);
  const std::string pdf = makePdf("any.pdf", 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.status) + "/" + c.error);
    bool ended = false;
    whileConverting([&](paperdesk::CProgressDlg&) {
      const std::string name = ini("Signal", "Object Name");
      if (ended || name.empty() || name == "<none>") return ended;
      const std::string sts = plat::path::join(out_, name + ".STS");
      plat::profile::writeString("Status", "Status", c.status, sts);
      plat::profile::writeString("Status", "Error Status", c.error, sts);
      readSignal.release();
      ipc::Semaphore done;
      if (ipc::Semaphore::create(name, 0, 1, done) == ipc::Result::Ok) done.release();
      return ended = true;
    });
    importWithoutPages(pdf, c.message);
    EXPECT_TRUE(ended);
  }
}

// The real capture printer: Converter cannot write the first page (a folder
// holds its name) and ends; the next page finds it gone, and the job ends
// with status 4 and an error, which is no cancel.
TEST_F(CaptureImport, APageTheCapturePrinterCouldNotWriteFailsWithTheErrorMessage) {
  fs::create_directory(out_ + "/Conv.00001.tif");
  importWithoutPages(makePdf("blocked.pdf", 3), kErrorText);
  fs::remove(out_ + "/Conv.00001.tif");
  for (const auto& f : outputFiles()) EXPECT_FALSE(f.ends_with(".STS") || f.ends_with(".sts")) << f;
}

// The recovery makes this program the capture printer's finish program;
// a job another program prints then comes back as the start request
// "/C /S <status file>", which imports its output into the current folder.
TEST_F(CaptureImport, RecoveryMakesAJobOfAnotherProgramComeBackAsAStartRequest) {
  ASSERT_TRUE(app().ConvertDriver().canRecover());
  plat::profile::writeString("Signal", "Object Name", "Left", iniPath().c_str());
  ASSERT_EQ(app().ConvertDriver().RecoveryConvertDriver(), 1);
  EXPECT_EQ(ini("Signal", "Object Name"), "");
  EXPECT_EQ(ini("Execution", "Finish App Path"), finishAppPath());
  // The finish program, standing in for this program, records its arguments.
  const std::string recorder = at("finish.sh"), args = at("finish.args");
  ASSERT_TRUE(testkit::writeFile(recorder, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > " + args + ".part\nmv " +
                                               args + ".part " + args + "\n"));
  fs::permissions(recorder, fs::perms::owner_all);
  plat::profile::writeString("Execution", "Finish App Path", (recorder + " /C").c_str(), iniPath().c_str());
  const std::string pdf = makePdf("other.pdf", 2);
  ASSERT_TRUE(testkit::runTool({"lp", "-d", queue_, pdf}).ok());
  ASSERT_TRUE(
      testkit::waitUntil([&] { return fs::exists(args); }, std::chrono::seconds(180), std::chrono::milliseconds(100)));
  std::vector<std::string> argv;
  std::ifstream in(args);
  for (std::string line; std::getline(in, line);) argv.push_back(line);
  ASSERT_EQ(argv.size(), 3u);
  EXPECT_EQ(argv[0], "/C");
  EXPECT_EQ(argv[1], "/S");
  const int rows = area().rowCount();
  ASSERT_EQ(app().ParseStartRequest(paperdesk::CPaperdeskApp::JoinArguments(argv)), 1);
  ASSERT_EQ(app().ExecuteStartRequest(false, true), 1);
  ASSERT_EQ(area().rowCount(), rows + 1);
  EXPECT_EQ(area().tileOfRow(rows)->GetNumberOfPages(), 2u);
  EXPECT_FALSE(fs::exists(argv[2]));  // the status file is used up
  EXPECT_FALSE(fs::exists(out_ + "/Conv.00001.tif"));
}

// A job whose finish program could not hand it over (no display, no
// running document manager) leaves its pages and status file; the next
// start takes each finished job in, and leaves one still being written.
// A job whose process was killed mid-way (its status says it runs, its
// writer is gone) is taken in with the pages it finished, or its status
// goes when it finished none.
TEST_F(CaptureImport, AStartTakesInTheJobsNoFinishProgramTook) {
  ASSERT_EQ(app().ConvertDriver().RecoveryConvertDriver(), 1);
  const std::string failing = at("finish.sh");
  ASSERT_TRUE(testkit::writeFile(failing, "#!/bin/sh\nexit 1\n"));
  fs::permissions(failing, fs::perms::owner_all);
  plat::profile::writeString("Execution", "Finish App Path", (failing + " /C").c_str(), iniPath().c_str());
  const std::string writing = out_ + "/CIDwriting.STS";
  ASSERT_TRUE(testkit::writeFile(writing, "[Status]\nStatus=1\n"));
  ASSERT_TRUE(testkit::runTool({"lp", "-d", queue_, makePdf("left.pdf", 2)}).ok());
  std::string sts;
  ASSERT_TRUE(testkit::waitUntil(
      [&] {
        for (const auto& e : fs::directory_iterator(out_))
          if (e.path() != writing && e.path().extension() == ".STS" &&
              plat::profile::getInt("Status", "Status", 0, e.path().string()) == 2)
            sts = e.path().string();
        return !sts.empty();
      },
      std::chrono::seconds(180), std::chrono::milliseconds(100)));
  // The finished job as its killed writer would have left it.
  const std::string gone = testkit::goneOwnerMark();
  ASSERT_TRUE(plat::profile::writeString("Status", "Status", "1", sts.c_str()));
  ASSERT_TRUE(plat::profile::writeString("Status", "Writer", gone.c_str(), sts.c_str()));
  const std::string none = out_ + "/CIDnone.STS";
  ASSERT_TRUE(testkit::writeFile(none, "[Status]\nStatus=1\nWriter=" + gone + "\n[Store]\nPage Count=0\n"));
  const std::string live = out_ + "/CIDlive.STS";
  ASSERT_TRUE(testkit::writeFile(
      live, "[Status]\nStatus=1\nWriter=" + plat::process::ownerMark() + "\n[Store]\nPage Count=1\n"));
  const int rows = area().rowCount();
  EXPECT_EQ(app().TakeLeftConversions(), 1);
  ASSERT_EQ(area().rowCount(), rows + 1);
  EXPECT_EQ(area().tileOfRow(rows)->GetNumberOfPages(), 2u);
  EXPECT_FALSE(fs::exists(sts));
  EXPECT_FALSE(fs::exists(none));
  EXPECT_TRUE(fs::exists(live));
  EXPECT_TRUE(fs::exists(writing));
  EXPECT_EQ(app().TakeLeftConversions(), 0) << "each job once";

  // A job of the same name that holds the output folder while the start
  // looks (its printer starting it anew) and writes its own running status
  // keeps that status: the file is read only under the folder's lock.
  const std::string again = out_ + "/CIDagain.STS";
  ASSERT_TRUE(testkit::writeFile(again, "[Status]\nStatus=1\nWriter=" + gone + "\n[Store]\nPage Count=2\n"));
  const std::string restarted =
      "[Status]\nStatus=1\nError Status=0\nWriter=" + plat::process::ownerMark() + "\n[Store]\nPage Count=0\n";
  testkit::FolderLockHolder printer(out_, [&] { testkit::writeFile(again, restarted); });
  EXPECT_EQ(app().TakeLeftConversions(), 0);
  EXPECT_TRUE(printer.awaited());
  EXPECT_EQ(testkit::readFile(again), restarted);
}

// The image pages of a document of attached files only, made file by
// file through the capture printer, each file then on its first page; the
// document then prints those pages.
TEST_F(CaptureImport, AttachedFilesBecomeImagePagesThatPrint) {
  const std::string letter = makePdf("letter.pdf", 2), note = makePdf("note.pdf", 1);
  DocumentNo d = 0;
  ASSERT_EQ(area().ImportDocumentFromSpecificationFile(letter, 0, &d, 0, 0, 1), 1);
  ASSERT_EQ(tile(d)->AttachOriginalData(0, "note.pdf", note, true), 1);
  area().AllUnselectionOfFolderDocument(0);
  ASSERT_EQ(area().SelectFolderDocument(d), 1);
  EXPECT_TRUE(frame().command(paperdesk::cmd::CreateImage));
  paperdesk::CFdrDocCtrl* t = tile(d);
  ASSERT_EQ(t->GetNumberOfPages(), 3u);
  std::vector<std::string> files;
  for (uint32_t p = 0; p <= 3; ++p)
    for (int k = 0; k < t->GetNumberOfOriginalData(p); ++k) {
      std::string name;
      t->GetNameOfOriginalData(name, p, uint32_t(k));
      files.push_back(std::to_string(p) + ":" + name);
    }
  EXPECT_EQ(files, (std::vector<std::string>{"1:letter.pdf", "3:note.pdf"}));
  EXPECT_EQ(outputFiles(), std::vector<std::string>{});
  expectIniTidied();
  // The three pages print as one job of three pages.
  testkit::RawQueuePeer peer("deskq");
  ASSERT_TRUE(peer.ready()) << peer.failure();
  plat::ui::PrintChoice c;
  c.printer = "deskq";
  {
    script::Script s;
    s.print(c);
    EXPECT_EQ(area().PrintSelectedFolderDocument(), 1);
  }
  using StatusFn = int32_t (*)();
  const auto running = app().adjunct.entry<StatusFn>(paperdesk::AdjunctEntry::PrintRtnGetStatusOfPageImagePrint);
  EXPECT_TRUE(testkit::waitUntil([&] { return running() == 0; }, std::chrono::seconds(240)));
  ASSERT_TRUE(peer.waitForConnections(1, 60));
  ASSERT_TRUE(testkit::writeFile(at("job.pdf"), peer.bytes()));
  EXPECT_EQ(testkit::pdfPageCount(at("job.pdf")), 3);
}

// A stored file that has become a program is never printed: nothing changes.
TEST_F(CaptureImport, AnAttachedProgramMakesNoImagePages) {
  ASSERT_TRUE(testkit::writeFile(at("run.txt"), "words\n"));
  DocumentNo d = 0;
  ASSERT_EQ(area().ImportDocumentFromSpecificationFile(at("run.txt"), 0, &d, 0, 0, 1), 1);
  std::string stored;
  ASSERT_EQ(tile(d)->GetFileNameOfOriginalData(stored, 0, 0), 1);
  fs::permissions(stored, fs::perms::owner_exec, fs::perm_options::add);
  EXPECT_EQ(area().CreateImageFolderDocumentOnlyAttachFile(d), 0);
  EXPECT_EQ(tile(d)->GetNumberOfPages(), 0u);
  EXPECT_EQ(tile(d)->GetNumberOfOriginalData(0), 1);
  EXPECT_TRUE(fs::exists(stored));
}

class CaptureImportKept : public CaptureImport {
 protected:
  void configure() override {
    CaptureImport::configure();
    replaceLine("DebugMode=0", "DebugMode=10");
  }
};

// With DebugMode 10 the output stays; a second conversion right after the
// first takes the INI lock again.
TEST_F(CaptureImportKept, TwoConversionsInARowKeepTheirOutput) {
  const std::string pdf = makePdf("twice.pdf", 1);
  DocumentNo first = 0, second = 0;
  ASSERT_EQ(importFile(pdf, &first), 1);
  EXPECT_EQ(tile(first)->GetNumberOfPages(), 1u);
  EXPECT_TRUE(fs::exists(out_ + "/Conv.00001.tif"));
  ASSERT_EQ(importFile(pdf, &second), 1);
  EXPECT_EQ(tile(second)->GetNumberOfPages(), 1u);
  EXPECT_NE(first, second);
  expectIniTidied();
}

}  // namespace
