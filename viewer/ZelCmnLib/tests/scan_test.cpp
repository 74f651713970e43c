// Scanning with the outside scanning programs: their stand-in started in
// the program folder under each name, acquiring from the fake TWAIN
// sources, and the documents it leaves taken in as images; a scan that
// brings nothing, a program that is not there, a document folder that
// is a link, the program ended by a signal mid-scan or killed, and what a run that
// ended before its document was saved leaves in the document's place.
#include <gtest/gtest.h>
#include <plat/path.h>
#include <plat/process.h>
#include <plat/registry.h>
#include <plat/twain.h>
#include <plat/ui/script_env.h>
#include <testkit/fixture.h>
#include <testkit/tools.h>
#include <testkit/twain_fake_source.h>
#include <zelcmn/convert.h>
#include <zelcmn/errors.h>
#include <zelcmn/page_correction.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ant_test_support.h"
#include "doc_test_support.h"

namespace fs = std::filesystem;

namespace {

class Scanning : public zeltest::ZelDocument {
 protected:
  void SetUp() override {
    ZelDocument::SetUp();
    if (HasFatalFailure()) return;
    for (const char* name : {"ScanEnrol", "Scanlet", "LuTwainScan"})
      fs::create_symlink(bin_ + "/" + name, program_ + "/" + name);
    plat::registry::Key key;
    ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine, "SOFTWARE\\Norvalent\\Platform\\TWAIN",
                                          key),
              plat::registry::Result::Ok);
    // The fake sources beside the build's own program folder.
    ASSERT_EQ(key.setString("Source Folders", plat::path::join(bin_, "../tests/twain_sources")),
              plat::registry::Result::Ok);
  }
  void script(const std::string& text) {
    for (const char* source : {"FakeSourceA", "FakeSourceB"}) ASSERT_TRUE(fakesource::writeScript(source, text));
  }
  static std::vector<std::string> scanFolders() { return zeltest::filesWith("~Sc"); }
  // What the default source was asked, in order (both fake sources get the
  // script; only the one opened records anything).
  static std::vector<std::string> sourceRecord() {
    std::vector<std::string> lines = fakesource::record("FakeSourceA");
    for (std::string& line : fakesource::record("FakeSourceB")) lines.push_back(line);
    return lines;
  }
  // A source's record starts anew.
  static void forgetRecords() {
    for (const char* source : {"FakeSourceA", "FakeSourceB"})
      fs::remove(fakesource::scriptFolder() + "/" + source + ".record");
  }
  // A new scan folder of that name, and the sources' records started anew.
  std::string freshScanFolder(const std::string& name) {
    forgetRecords();
    const std::string folder = rootPath(name);
    fs::create_directory(folder);
    return folder;
  }
  static bool recorded(const std::string& line) {
    const auto lines = sourceRecord();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(line, 0) == 0; });
  }
  // ScanEnrol on a scan folder, started in the program folder as the
  // library starts it, left to run until its source is up.
  void startUntilEnabled(const std::string& folder, plat::process::Process& scan) {
    plat::process::StartOptions options;
    options.currentFolder = program_;
    ASSERT_EQ(plat::process::Process::start({program_ + "/ScanEnrol", "0", "2", folder + "/", "", "SCAN__NORMAL"},
                                            options, scan),
              plat::process::Result::Ok);
    for (int i = 0; i < 6000 && !recorded("USERINTERFACE ENABLEDS") && scan.running(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(recorded("USERINTERFACE ENABLEDS"));
  }
  // A scan that a failed step left running is not left waiting for pages.
  struct Ended {
    plat::process::Process& scan;
    ~Ended() {
      if (scan.running()) scan.terminate(1);
    }
  };
  // A document folder as a run leaves it when it is killed between its
  // pages and its .vpf.
  static void leaveUnfinished(const std::string& document) {
    fs::create_directory(document);
    fs::permissions(document, fs::perms::owner_all);
    testkit::writeFile(document + "/Scan_001.tif", "page one");
    testkit::writeFile(document + "/Scan_002.tif", "page two");
  }
};

TEST_F(Scanning, EachNameScansADocumentThatBecomesAnImage) {
  script("notice enable xferready\nnotice end closedsreq\nimage 1 200 100 100 set done\n"
         "image 8 120 80 150 set done\n");
  for (int32_t scanner : {0, 1, 2}) {
    SCOPED_TRACE(scanner);
    ZelMultiImgHandle* scanned = nullptr;
    ASSERT_EQ(ZelILScanImageByLuScan(0, "ZEL_USER_SID", scanner, &scanned), 0);
    ASSERT_NE(scanned, nullptr);
    uint32_t images = 0, pages = 0;
    ASSERT_EQ(ZelILGetMImgCount(scanned, &images), 0);
    EXPECT_EQ(images, 1u);
    ASSERT_EQ(ZelILGetPageCountOFMImg(scanned, &pages), 0);
    EXPECT_EQ(pages, 2u);
    ZelImgHandle* image = nullptr;
    ASSERT_EQ(ZelILGetImgFromMImgByPos(scanned, 1, &image), 0);
    int32_t type = -1, width = 0, height = 0, xres = 0, yres = 0;
    ASSERT_EQ(ZelILGetPageImageInfoFromImg(image, 2, 1, &type, &width, &height, &xres, &yres, nullptr, nullptr), 0);
    EXPECT_EQ(std::vector<int32_t>({type, width, height, xres}), std::vector<int32_t>({2, 120, 80, 150}));
    ASSERT_EQ(ZelILGetPageImageInfoFromImg(image, 1, 1, &type, &width, &height, &xres, &yres, nullptr, nullptr), 0);
    EXPECT_EQ(std::vector<int32_t>({type, width, height}), std::vector<int32_t>({0, 200, 100}));
    ZelILDeleteMultiImageHandle(scanned);
    EXPECT_TRUE(scanFolders().empty());  // the scan folder is gone
  }
}

TEST_F(Scanning, NothingScannedOrNoProgramLeavesNothing) {
  // The source ends the scan at once: no document, no image, no error.
  script("notice enable closedsreq\n");
  ZelMultiImgHandle* scanned = reinterpret_cast<ZelMultiImgHandle*>(1);
  ASSERT_EQ(ZelILScanImageByLuScan(0, nullptr, 0, &scanned), 0);
  EXPECT_EQ(scanned, nullptr);
  EXPECT_TRUE(scanFolders().empty());
  // A program that is not in the library's folder does not start.
  fs::remove(program_ + "/Scanlet");
  EXPECT_EQ(ZelILScanImageByLuScan(0, nullptr, 1, &scanned), ZEL_DOC_SCAN_NOT_STARTED);
  EXPECT_EQ(scanned, nullptr);
  EXPECT_TRUE(scanFolders().empty());
  EXPECT_EQ(ZelILScanImageByLuScan(0, nullptr, 3, &scanned), ZEL_DOC_SCAN_NOT_STARTED);
}

TEST_F(Scanning, AScannerInUseIsToldInABoxWithItsText) {
  // The source refuses to open while another program holds the scanner:
  // the box says it is busy.
  script("open fail " + std::to_string(TWCC_MAXCONNECTIONS) + "\n");
  const std::string folder = rootPath("scans");
  fs::create_directory(folder);
  // The one box must say why; one without text fails the script and ends
  // the program abnormally.
  ::setenv(plat::ui::script::kAnswersVariable, "1=in progress, here or in another program", 1);
  plat::process::StartOptions options;
  options.currentFolder = program_;
  plat::process::Process scan;
  ASSERT_EQ(plat::process::Process::start({program_ + "/ScanEnrol", "0", "0", folder + "/", "", "SCAN___TWAIN"},
                                          options, scan),
            plat::process::Result::Ok);
  scan.wait(60000);
  ::unsetenv(plat::ui::script::kAnswersVariable);
  EXPECT_EQ(scan.exitCode(), 5u);  // a failure, not "nothing to scan"
  EXPECT_TRUE(fs::is_empty(folder));  // nothing scanned, nothing left
}

TEST_F(Scanning, AScanThatFailsPartWayTellsWhatDidNotHappenAndKeepsItsPages) {
  // Each box must hold the text of its stage: one without it, or a second
  // box, fails the script and ends the program abnormally.
  struct Case {
    const char* script;
    const char* box;
    uint32_t exit;
    bool firstPageKept;  // else nothing is left
  };
  const Case cases[] = {
      // A scanner that is not there at all, or busy: the open is refused.
      {"open fail 1\n", "it is not set up, or it does not answer", 5, false},
      // The source opens but does not start.
      {"enable fail\n", "did not start the scan: it does not answer. Nothing was scanned.", 5, false},
      // The scanner stops answering in the first page, or after one page
      // came: what came is kept.
      {"notice enable xferready\nimage 1 200 100 100 set failure\n",
       "stopped before it was finished: the scanner stopped answering. Nothing was scanned.", 5, false},
      {"notice enable xferready\nimage 1 200 100 100 set done\nimage 1 200 100 100 set failure\n",
       "stopped before it was finished: the scanner stopped answering. The pages scanned before it are kept.", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    script(c.script);
    const std::string folder = rootPath("scans");
    fs::remove_all(folder);
    fs::create_directory(folder);
    ::setenv(plat::ui::script::kAnswersVariable, (std::string("1=") + c.box).c_str(), 1);
    const testkit::ToolRun run =
        testkit::runTool({program_ + "/ScanEnrol", "0", "0", folder + "/", "", "SCAN___TWAIN"});
    ::unsetenv(plat::ui::script::kAnswersVariable);
    EXPECT_EQ(run.exitCode, int(c.exit)) << run.err;
    if (c.firstPageKept) {
      EXPECT_TRUE(fs::is_regular_file(folder + "/Doc01/Scan_001.tif"));
      EXPECT_FALSE(fs::exists(folder + "/Doc01/Scan_002.tif"));
      EXPECT_NE(testkit::readFile(folder + "/Doc01/Doc01.vpf").find("Scan_001.tif"), std::string::npos);
    } else {
      EXPECT_TRUE(fs::is_empty(folder));
    }
  }
}

TEST_F(Scanning, PagesThatCannotBeSavedAreToldInABox) {
  script("notice enable xferready\nnotice end closedsreq\nimage 8 120 80 150 set done\n");
  // Where the document's folder goes a file stands, so no page can be kept.
  const std::string folder = rootPath("scans");
  fs::create_directory(folder);
  testkit::writeFile(folder + "/Doc01", "");
  ::setenv(plat::ui::script::kAnswersVariable, "1=could not be saved", 1);
  const testkit::ToolRun run = testkit::runTool({program_ + "/Scanlet", "0", "0", folder + "/", "", "SCAN___EXTRA"});
  ::unsetenv(plat::ui::script::kAnswersVariable);
  EXPECT_EQ(run.exitCode, 4);
  EXPECT_NE(run.err.find("The scanned pages could not be saved in " + folder + "/"), std::string::npos) << run.err;
  EXPECT_EQ(testkit::readFile(folder + "/Doc01"), "");
}

TEST_F(Scanning, AMissingAcquisitionIsToldInABox) {
  const std::string folder = rootPath("scans");
  fs::create_directory(folder);
  fs::remove(program_ + "/Adjunct.so");
  // The one box must say it; one without the text fails the script.
  ::setenv(plat::ui::script::kAnswersVariable, "1=The scan cannot be made: the scanning part", 1);
  const testkit::ToolRun run = testkit::runTool({program_ + "/ScanEnrol", "0", "2", folder + "/", "", "SCAN__NORMAL"});
  ::unsetenv(plat::ui::script::kAnswersVariable);
  EXPECT_EQ(run.exitCode, 3) << run.err;
  EXPECT_NE(run.err.find("Set up the suite again"), std::string::npos) << run.err;
  EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(Scanning, ADocumentFolderThatIsALinkIsNeitherTakenNorEmptied) {
  // A program that leaves, as its one document, a link to a folder
  // elsewhere: the folder is not read and keeps its files when the scan
  // folder goes.
  const std::string elsewhere = rootPath("elsewhere");
  fs::create_directory(elsewhere);
  testkit::writeFile(elsewhere + "/Doc01.vpf", "not a document\r\n");
  fs::remove(program_ + "/Scanlet");
  testkit::writeFile(program_ + "/Scanlet", "#!/bin/sh\nln -s '" + elsewhere + "' \"$3Doc01\"\n");
  fs::permissions(program_ + "/Scanlet", fs::perms::owner_all);
  ZelMultiImgHandle* scanned = reinterpret_cast<ZelMultiImgHandle*>(1);
  ASSERT_EQ(ZelILScanImageByLuScan(0, nullptr, 1, &scanned), 0);
  EXPECT_EQ(scanned, nullptr);
  EXPECT_TRUE(scanFolders().empty());
  EXPECT_TRUE(fs::is_regular_file(elsewhere + "/Doc01.vpf"));
}

// A program that a signal ends has told the user nothing: the scan fails,
// whatever it left, unless it left a whole document, which is taken. Its
// own exit code of 128 + n is no such end.
TEST_F(Scanning, AProgramEndedByASignalFailsTheScanUnlessItLeftAWholeDocument) {
  script("notice enable xferready\nnotice end closedsreq\nimage 8 120 80 150 set done\n");
  const std::string whole = rootPath("whole");
  fs::create_directory(whole);
  const testkit::ToolRun made = testkit::runTool({program_ + "/ScanEnrol", "0", "2", whole + "/", "", "SCAN__NORMAL"});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  struct Case {
    const char* what;
    std::string body;  // run with the scan folder as $3
    int32_t result;
    bool document;
  };
  const std::string copyWhole = "cp -r '" + whole + "/Doc01' \"$3\"\n";
  const Case cases[] = {
      {"killed before anything", "kill -9 $$\n", ZEL_DOC_SCAN_ENDED, false},
      {"killed while saving", "mkdir \"$3Doc01\" && echo page > \"$3Doc01/Scan_001.tif\"\nkill -9 $$\n",
       ZEL_DOC_SCAN_ENDED, false},
      {"crashed after its document", copyWhole + "kill -SEGV $$\n", 0, true},
      {"its own exit code", "exit 137\n", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(program_ + "/Scanlet");
    testkit::writeFile(program_ + "/Scanlet", "#!/bin/sh\n" + c.body);
    fs::permissions(program_ + "/Scanlet", fs::perms::owner_all);
    ZelMultiImgHandle* scanned = reinterpret_cast<ZelMultiImgHandle*>(1);
    EXPECT_EQ(ZelILScanImageByLuScan(0, nullptr, 1, &scanned), c.result);
    EXPECT_EQ(scanned != nullptr, c.document);
    uint32_t pages = 0;
    if (scanned) {
      EXPECT_EQ(ZelILGetPageCountOFMImg(scanned, &pages), 0);
      EXPECT_EQ(pages, 1u);
      ZelILDeleteMultiImageHandle(scanned);
    }
    EXPECT_TRUE(scanFolders().empty());
  }
}

}  // namespace

namespace {

TEST_F(Scanning, EndSignalsMidScanEndItAsACancelDoes) {
  // The source comes up and waits for pages that never come.
  script("");
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    const std::string folder = freshScanFolder("scans" + std::to_string(signal));
    plat::process::Process scan;
    Ended ended{scan};
    ASSERT_NO_FATAL_FAILURE(startUntilEnabled(folder, scan));
    ASSERT_EQ(::kill(pid_t(scan.id()), signal), 0);
    ASSERT_TRUE(scan.wait(60000).signalled());
    EXPECT_EQ(scan.exitCode(), 0u);  // as a cancel: nothing to scan, no failure
    // The source was put down in order, so the scanner is free again.
    EXPECT_TRUE(recorded("USERINTERFACE DISABLEDS"));
    EXPECT_TRUE(recorded("IDENTITY CLOSEDS"));
    EXPECT_TRUE(fs::is_empty(folder));
  }
}

// An end asked during a batch of pages ends it after the page in transfer:
// the pages that came are the document, the rest are not scanned.
TEST_F(Scanning, AnEndSignalMidBatchEndsAfterThePageInTransfer) {
  std::string batch = "notice enable xferready\nnotice end closedsreq\ntransfer takes 1000\n";
  for (int page = 0; page < 10; ++page) batch += "image 1 200 100 100 set done\n";
  script(batch);
  const std::string folder = freshScanFolder("scans");
  plat::process::Process scan;
  Ended ended{scan};
  ASSERT_NO_FATAL_FAILURE(startUntilEnabled(folder, scan));
  ASSERT_TRUE(testkit::waitUntil([&] { return fs::exists(folder + "/Doc01/Scan_001.tif"); }));
  ASSERT_EQ(::kill(pid_t(scan.id()), SIGTERM), 0);
  ASSERT_TRUE(scan.wait(60000).signalled());
  EXPECT_EQ(scan.exitCode(), 0u);
  // The page that was in transfer when the signal came is the last.
  const auto transfers = sourceRecord();
  const auto taken = std::count(transfers.begin(), transfers.end(), "IMAGENATIVEXFER GET");
  EXPECT_LE(taken, 2);
  EXPECT_TRUE(recorded("PENDINGXFERS RESET"));
  EXPECT_TRUE(recorded("IDENTITY CLOSEDS"));
  ASSERT_GE(taken, 1);
  std::string listed = "VPF 1\r\nPage=L,Scan_001.tif\r\n";
  if (taken == 2) listed += "Page=L,Scan_002.tif\r\n";
  EXPECT_EQ(testkit::readFile(folder + "/Doc01/Doc01.vpf"), listed);
  EXPECT_FALSE(fs::exists(folder + "/Doc01/Scan_003.tif"));
}

// A step of the acquisition that never returns (here the source's disable)
// holds the first signal's orderly end: a second signal ends the program.
TEST_F(Scanning, ASecondEndSignalEndsAScanWhoseEndHangs) {
  script("disable hang\n");
  const std::string folder = freshScanFolder("scans");
  plat::process::Process scan;
  Ended ended{scan};
  ASSERT_NO_FATAL_FAILURE(startUntilEnabled(folder, scan));
  ASSERT_EQ(::kill(pid_t(scan.id()), SIGTERM), 0);
  ASSERT_TRUE(testkit::waitUntil([&] { return recorded("USERINTERFACE DISABLEDS"); }));
  EXPECT_FALSE(scan.wait(300).signalled());  // held in the source
  ASSERT_EQ(::kill(pid_t(scan.id()), SIGTERM), 0);
  EXPECT_TRUE(scan.wait(10000).signalled());
}

TEST_F(Scanning, AnEndedRunsUnfinishedDocumentMakesWayWholeOnesAreKept) {
  script("notice enable xferready\nnotice end closedsreq\nimage 8 120 80 150 set done\n");
  const std::string folder = rootPath("scans");
  const std::string document = folder + "/Doc01";
  fs::create_directory(folder);
  // The pages of a killed run, without their .vpf: removed, and the scan
  // makes its own document in their place.
  leaveUnfinished(document);
  testkit::ToolRun run = testkit::runTool({program_ + "/ScanEnrol", "0", "2", folder + "/", "", "SCAN__NORMAL"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(testkit::readFile(document + "/Doc01.vpf"), "VPF 1\r\nPage=L,Scan_001.tif\r\n");
  EXPECT_FALSE(fs::exists(document + "/Scan_002.tif"));
  EXPECT_NE(testkit::readFile(document + "/Scan_001.tif"), "page one");

  // A whole document, and a folder that is not one of a scan's (open to
  // others, or holding a file no scan writes), are kept, and the user is
  // told which folder is in the way before anything is scanned.
  struct Case {
    const char* what;
    fs::perms perms;
    bool vpf;
    const char* otherFile;
  };
  for (const Case& c : {Case{"whole", fs::perms::owner_all, true, nullptr},
                        Case{"not a scan's", fs::perms(0755), false, nullptr},
                        Case{"another program's file", fs::perms::owner_all, false, "notes.txt"}}) {
    SCOPED_TRACE(c.what);
    fs::remove_all(document);
    leaveUnfinished(document);
    if (c.vpf) testkit::writeFile(document + "/Doc01.vpf", "VPF 1\r\n");
    if (c.otherFile) testkit::writeFile(document + "/" + c.otherFile, "kept");
    fs::permissions(document, c.perms);
    forgetRecords();
    ::setenv(plat::ui::script::kAnswersVariable, ("1=already holds " + document).c_str(), 1);
    run = testkit::runTool({program_ + "/ScanEnrol", "0", "2", folder + "/", "", "SCAN__NORMAL"});
    ::unsetenv(plat::ui::script::kAnswersVariable);
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_NE(run.err.find("The scan folder " + folder + "/ already holds " + document), std::string::npos) << run.err;
    EXPECT_EQ(testkit::readFile(document + "/Scan_002.tif"), "page two");
    EXPECT_EQ(fs::exists(document + "/Doc01.vpf"), c.vpf);
    if (c.otherFile) {
      EXPECT_EQ(testkit::readFile(document + "/" + c.otherFile), "kept");
    }
    EXPECT_FALSE(recorded("IDENTITY OPENDS"));  // nothing scanned
  }
}

TEST_F(Scanning, AFolderALiveRunScansIntoIsLeftToIt) {
  script("");
  const std::string folder = rootPath("scans");
  fs::create_directory(folder);
  plat::process::Process first;
  Ended ended{first};
  ASSERT_NO_FATAL_FAILURE(startUntilEnabled(folder, first));
  // A document without its .vpf while its run is alive is being written.
  leaveUnfinished(folder + "/Doc01");
  // The second run is told so in its box (a box without the text fails
  // the script) and scans nothing.
  ::setenv(plat::ui::script::kAnswersVariable,
           ("1=Another scan is writing into " + folder + "/. Wait until it has ended").c_str(), 1);
  plat::process::StartOptions options;
  options.currentFolder = program_;
  plat::process::Process second;
  Ended secondEnded{second};
  ASSERT_EQ(plat::process::Process::start({program_ + "/ScanEnrol", "0", "2", folder + "/", "", "SCAN__NORMAL"},
                                          options, second),
            plat::process::Result::Ok);
  ::unsetenv(plat::ui::script::kAnswersVariable);
  ASSERT_TRUE(second.wait(60000).signalled());
  EXPECT_EQ(second.exitCode(), 5u);
  EXPECT_EQ(testkit::readFile(folder + "/Doc01/Scan_002.tif"), "page two");
  ASSERT_EQ(::kill(pid_t(first.id()), SIGTERM), 0);
  ASSERT_TRUE(first.wait(60000).signalled());
  EXPECT_EQ(first.exitCode(), 0u);
}

}  // namespace
