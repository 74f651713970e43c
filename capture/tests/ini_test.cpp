// The job's INI, its output name, the status file and the logs.
#include "capdrvcm.h"
#include "capture_support.h"
#include "logs.h"

#include <plat/crash_point.h>
#include <plat/folders.h>
#include <plat/path.h>
#include <plat/process.h>
#include <plat/profile.h>
#include <plat/registry.h>
#include <testkit/fixture.h>
#include <testkit/suite_root.h>
#include <testkit/tools.h>
#include <testkit/wait.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class IniTest : public testkit::SuiteRootTest {
 protected:
  void TearDown() override {
    if (rec_) capture::freeJobRecord(rec_);
    capture::setTraceLevel(0);
    testkit::SuiteRootTest::TearDown();
  }
  // Reads an INI of exactly these values (no shipped defaults).
  uint32_t read(const std::map<std::string, std::map<std::string, std::string>>& values) {
    const std::string ini = plat::path::join(capturetest::driverDir(), "capdrv.ini");
    fs::remove(ini);
    for (const auto& [section, keys] : values)
      for (const auto& [key, value] : keys)
        plat::profile::writeString(section.c_str(), key.c_str(), value.c_str(), ini);
    if (!rec_) rec_ = capture::newJobRecord();
    plat::text::putTerminated(rec_->szModuleBase, "capdrv");
    return capture::ccReadIniInfo(rec_);
  }
  CCDRVHANDLE* rec_ = nullptr;
};

TEST_F(IniTest, MissingKeysTakeTheirDefaults) {
  ASSERT_EQ(read({{"Store", {{"Output File", "Doc"}, {"Compress", "4"}, {"Low Compress", "6"}}}}), 0u);
  EXPECT_EQ(plat::text::terminatedText(rec_->szIniPath), capturetest::driverDir() + "/capdrv.ini");
  EXPECT_EQ(plat::text::terminatedText(rec_->szFioName), "Scribe5.dll");
  EXPECT_EQ(plat::text::terminatedText(rec_->szFioConfig), "Scribe.cfg");
  EXPECT_EQ(plat::text::terminatedText(rec_->szIcName), "Retouch.dll");
  EXPECT_EQ(plat::text::terminatedText(rec_->szCommName), "Adjunct.dll");
  EXPECT_EQ(plat::text::terminatedText(rec_->szCommConfig), "Adjunct.cfg");
  EXPECT_EQ(plat::text::terminatedText(rec_->szOutputDir), plat::folders::tempFolder());
  EXPECT_EQ(plat::text::terminatedText(rec_->szDefaultDocName), "Untitled Document");
  EXPECT_EQ(rec_->lOutputMode, 1);
  EXPECT_EQ(rec_->lFormat, 3);
  EXPECT_EQ(rec_->lLowFormat, 3);
  EXPECT_EQ(rec_->lMonoCompress, 4);  // the value of Compress
  EXPECT_EQ(rec_->lLowMonoCompress, 6);
  EXPECT_EQ(rec_->lJpegQuality, 44);
  EXPECT_EQ(rec_->lLowJpegQuality, 44);
  EXPECT_EQ(rec_->lResolution, 0);
  EXPECT_EQ(rec_->lLowResolution, 0);
  EXPECT_EQ(rec_->lExeSw, 1);
  EXPECT_EQ(rec_->lLogSw, 0);
  EXPECT_EQ(plat::text::terminatedText(rec_->szStatusPath), "");  // no Object Name, no programs: no status file
  EXPECT_EQ(capture::jobOf(rec_)->periodMs, 10000u);
  // Empty texts take the defaults too.
  ASSERT_EQ(
      read({{"Store", {{"Output File", "Doc"}, {"Default Document Name", ""}}}, {"File I/O library", {{"Name", ""}}}}),
      0u);
  EXPECT_EQ(plat::text::terminatedText(rec_->szFioName), "Scribe5.dll");
  EXPECT_EQ(plat::text::terminatedText(rec_->szDefaultDocName), "Untitled Document");
}

TEST_F(IniTest, OutputNamesLoseTheCharactersFilesCannotHave) {
  struct Case {
    const char* given;
    const char* name;
  };
  for (const Case& c : {Case{"a:b*c", "abc"}, Case{"\\/:,;*?\"<>|", "Fallback"}, Case{"日本:語.doc", "日本語.doc"},
                        Case{"Report 7", "Report 7"}}) {
    ASSERT_EQ(read({{"Store", {{"Output File", c.given}, {"Default Document Name", "Fallback"}}}}), 0u);
    EXPECT_EQ(plat::text::terminatedText(rec_->szOutputFile), c.name) << c.given;
  }
}

// A long title (a web page's, say) is cut at a whole letter so that the
// page files named after it can be made where the status file says.
TEST_F(IniTest, LongOutputNamesAreCutToFitThePagePathAndAFileName) {
  std::string umlauts;
  for (int i = 0; i < 130; ++i) umlauts += "Ü";
  struct Case {
    std::string dir;
    size_t bytes;  // of the name kept
  };
  for (const Case& c : {Case{"/o", 228}, Case{"/" + std::string(60, 'd'), 196}}) {
    ASSERT_EQ(read({{"Store", {{"Output File", umlauts}, {"Output Dir", c.dir}}}}), 0u);
    const std::string name(plat::text::terminatedText(rec_->szOutputFile));
    EXPECT_EQ(name.size(), c.bytes) << c.dir;
    EXPECT_EQ(name, umlauts.substr(0, name.size()));
  }
  ASSERT_EQ(read({{"Store", {{"Output File", std::string(230, 'n')}, {"Output Dir", "/o"}}}}), 0u);
  EXPECT_EQ(plat::text::terminatedText(rec_->szOutputFile), std::string(229, 'n'));
}

// A title printed again takes a free name beside the earlier job's files:
// one differing only in ASCII case is the same file through a Windows
// Output Dir, and a name cut to fit still fits with its suffix (the image
// library's hidden work file within a file name's 255 bytes).
TEST_F(IniTest, ATitleThatEarlierFilesBearTakesAFreeNameThatStillFits) {
  fs::create_directories(rootPath("c/Out"));
  std::string umlauts;
  for (int i = 0; i < 120; ++i) umlauts += "Ü";
  const std::string longName = capture::fittingOutputName(std::string(240, 'n'), "C:\\Out");
  const std::string longUmlauts = capture::fittingOutputName(umlauts, "C:\\Out");
  struct Case {
    std::string dir, earlier, name, want;
  };
  const Case cases[] = {
      {"C:\\Out", "Test Job.00001.tif", "test job", "test job (2)"},
      {rootPath("c/Out"), "Brief_s.00001.jpg", "BRIEF", "BRIEF (2)"},
      {"C:\\Out", "Other.00001.tif", "Another", "Another"},
      {"C:\\Out", longName + ".00001.tif", longName, std::string(225, 'n') + " (2)"},
      {"C:\\Out", longUmlauts + ".00001.tif", longUmlauts, umlauts.substr(0, 224) + " (2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.earlier);
    for (const auto& e : fs::directory_iterator(rootPath("c/Out"))) fs::remove(e.path());
    ASSERT_TRUE(std::ofstream(rootPath("c/Out/") + c.earlier) << "page");
    const std::string name = capture::unusedOutputName(c.name, c.dir);
    EXPECT_EQ(name, c.want);
    EXPECT_LE(name.size() + std::string_view("._s.00001.tif.XXXXXXXX.tmp").size(), 255u);
  }
}

TEST_F(IniTest, StatusFilePathFollowsTheSignalsAndPrograms) {
  const std::string out = rootPath("out");
  fs::create_directories(out);
  ASSERT_EQ(read({{"Store", {{"Output File", "D"}, {"Output Dir", out}}}, {"Signal", {{"Object Name", "Job7"}}}}), 0u);
  EXPECT_EQ(plat::text::terminatedText(rec_->szStatusPath), out + "\\Job7.STS");
  EXPECT_EQ(capture::nativePath(plat::text::terminatedText(rec_->szStatusPath)), out + "/Job7.STS");
  // A finish program without an Object Name: a new unique name in Output Dir.
  ASSERT_EQ(read({{"Store", {{"Output File", "D"}, {"Output Dir", out}}}, {"Execution", {{"Finish App Path", "x"}}}}),
            0u);
  const std::string sts(plat::text::terminatedText(rec_->szStatusPath));
  EXPECT_TRUE(std::regex_match(sts, std::regex(out + "/CID[0-9A-F]{8}\\.STS"))) << sts;
  EXPECT_TRUE(fs::exists(sts));
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);
}

// A job of the same Object Name as an earlier finished one that nobody took
// in yet moves that status file to a name of its own beside it, so that the
// earlier pages are still told of; a status of a job that did not finish
// (running when it was killed, failed) is only the next job's to replace.
TEST_F(IniTest, AFinishedStatusNotTakenYetIsKeptBesideTheNextJobs) {
  const std::string out = rootPath("out");
  struct Case {
    const char* status;
    bool kept;
  };
  for (const Case c : {Case{"2", true}, Case{"1", false}, Case{"3", false}}) {
    SCOPED_TRACE(c.status);
    fs::remove_all(out);
    fs::create_directories(out);
    const std::string earlier = "[Status]\nStatus=" + std::string(c.status) + "\n[Store]\nOutput File=First.tif\n";
    ASSERT_TRUE(testkit::writeFile(out + "/Job7.STS", earlier));
    ASSERT_EQ(
        read({{"Store", {{"Output File", "Second"}, {"Output Dir", out}}}, {"Signal", {{"Object Name", "Job7"}}}}), 0u);
    EXPECT_EQ(plat::text::terminatedText(rec_->szStatusPath), out + "\\Job7.STS");
    std::vector<std::string> others;
    for (const auto& e : fs::directory_iterator(out))
      if (e.path().filename() != "Job7.STS") others.push_back(e.path().string());
    if (!c.kept) {
      EXPECT_TRUE(others.empty());
      EXPECT_EQ(testkit::readFile(out + "/Job7.STS"), earlier);
      continue;
    }
    ASSERT_EQ(others.size(), 1u);
    EXPECT_TRUE(std::regex_match(others[0], std::regex(out + "/CID[0-9A-F]{8}\\.STS"))) << others[0];
    EXPECT_EQ(testkit::readFile(others[0]), earlier);
    EXPECT_FALSE(fs::exists(out + "/Job7.STS"));
  }
}

// A status file that says its job runs, written by a process that is gone
// (the backend killed mid-job): the next job of its Object Name hands the
// pages it finished on as a finished job, kept beside the next job's; the
// status of one that finished none goes.  A running
// writer's file, or one that names no writer, is left as it is.
TEST_F(IniTest, AStatusOfAJobWhoseProcessIsGoneIsEndedByTheNextJob) {
  const std::string out = rootPath("out");
  const std::string gone = testkit::goneOwnerMark();
  struct Case {
    std::string writer;
    int pages;
    const char* result;  // "kept": moved aside as finished; "gone"; "left"
  };
  for (const Case& c : {Case{gone, 2, "kept"}, Case{gone, 0, "gone"}, Case{plat::process::ownerMark(), 2, "left"},
                        Case{"", 2, "left"}}) {
    SCOPED_TRACE(c.writer + " " + std::to_string(c.pages));
    fs::remove_all(out);
    fs::create_directories(out);
    const std::string earlier = "[Status]\nStatus=1\nError Status=0\n" +
                                (c.writer.empty() ? "" : "Writer=" + c.writer + "\n") + "[Store]\nOutput Dir=" + out +
                                "\nOutput File=First.tif\nPage Count=" + std::to_string(c.pages) + "\n";
    ASSERT_TRUE(testkit::writeFile(out + "/Job7.STS", earlier));
    ASSERT_EQ(
        read({{"Store", {{"Output File", "Second"}, {"Output Dir", out}}}, {"Signal", {{"Object Name", "Job7"}}}}), 0u);
    std::vector<std::string> states;
    for (const auto& e : fs::directory_iterator(out))
      if (e.path().extension() == ".STS") states.push_back(e.path().string());
    const std::string result = c.result;
    if (result != "kept") {
      EXPECT_EQ(states, result == "gone" ? std::vector<std::string>{} : std::vector<std::string>{out + "/Job7.STS"});
      if (result == "left") {
        EXPECT_EQ(testkit::readFile(out + "/Job7.STS"), earlier);
      }
      continue;
    }
    ASSERT_EQ(states.size(), 1u);
    EXPECT_TRUE(std::regex_match(states[0], std::regex(out + "/CID[0-9A-F]{8}\\.STS"))) << states[0];
    EXPECT_EQ(capturetest::iniLines(states[0]),
              (std::vector<std::string>{"Status/Status=2", "Status/Error Status=0", "Store/Output Dir=" + out,
                                        "Store/Output File=First.tif", "Store/Page Count=2"}));
  }
}

// A running job's status file names its process until the job's end.
TEST_F(IniTest, ARunningStatusNamesItsProcessUntilTheEnd) {
  const std::string out = rootPath("out");
  fs::create_directories(out);
  ASSERT_EQ(read({{"Store", {{"Output File", "Scan"}, {"Output Dir", out}}}, {"Signal", {{"Object Name", "S1"}}}}), 0u);
  const std::string sts = out + "/S1.STS";
  rec_->lStatus = CC_STATUS_RUNNING;
  ASSERT_EQ(capture::ccWriteStatusInfo(rec_), 0u);
  EXPECT_EQ(plat::profile::value("Status", "Writer", sts), plat::process::ownerMark());
  rec_->lStatus = CC_STATUS_DONE;
  ASSERT_EQ(capture::ccWriteStatusInfo(rec_), 0u);
  EXPECT_EQ(plat::profile::value("Status", "Writer", sts), std::nullopt);
  EXPECT_EQ(plat::profile::getInt("Status", "Status", 0, sts), CC_STATUS_DONE);
}

// The document manager reads a finished status file and removes it under
// the output folder's lock; a job starting meanwhile waits for it rather
// than move the file aside and have the job imported a second time.
TEST_F(IniTest, AStatusFileBeingTakenInIsNotKeptAgain) {
  const std::string out = rootPath("out");
  fs::create_directories(out);
  ASSERT_TRUE(testkit::writeFile(out + "/Job7.STS", "[Status]\nStatus=2\n[Store]\nOutput File=First.tif\n"));
  testkit::FolderLockHolder taker(out, [&] { fs::remove(out + "/Job7.STS"); });
  const uint32_t err =
      read({{"Store", {{"Output File", "Second"}, {"Output Dir", out}}}, {"Signal", {{"Object Name", "Job7"}}}});
  EXPECT_TRUE(taker.awaited());
  EXPECT_EQ(err, 0u);
  EXPECT_TRUE(fs::is_empty(out));
}

// The status of a job whose process is gone is read again, and ended, only
// under the output folder's lock: a job of the same Object Name that held
// the folder first and wrote its own running status meanwhile keeps it,
// neither marked finished nor moved aside.
TEST_F(IniTest, AGoneWritersStatusIsReadUnderTheFolderLock) {
  const std::string out = rootPath("out"), sts = out + "/Job7.STS";
  fs::create_directories(out);
  ASSERT_TRUE(testkit::writeFile(sts, "[Status]\nStatus=1\nWriter=" + testkit::goneOwnerMark() +
                                          "\n[Store]\nOutput File=First.tif\nPage Count=2\n"));
  const std::string live =
      "[Status]\nStatus=1\nError Status=0\nWriter=" + plat::process::ownerMark() + "\n[Store]\nPage Count=0\n";
  testkit::FolderLockHolder other(out, [&] { testkit::writeFile(sts, live); });
  const uint32_t err =
      read({{"Store", {{"Output File", "Second"}, {"Output Dir", out}}}, {"Signal", {{"Object Name", "Job7"}}}});
  EXPECT_TRUE(other.awaited());
  EXPECT_EQ(err, 0u);
  EXPECT_EQ(testkit::readFile(sts), live);
  size_t states = 0;
  for (const auto& e : fs::directory_iterator(out)) states += e.path().extension() == ".STS";
  EXPECT_EQ(states, 1u);
}

TEST_F(IniTest, RegistryMovesTheIniFolder) {
  plat::registry::Key key;
  ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine, "SOFTWARE\\Maker\\Group\\Capture", key),
            plat::registry::Result::Ok);
  key.setString("IniFolder", "C:\\Moved\\");
  fs::create_directories(rootPath("c/Moved"));
  plat::profile::writeString("Store", "Output File", "FromMoved", rootPath("c/Moved/capdrv.ini"));
  ASSERT_EQ(
      read({{"Option", {{"Reg SW", "1"}}},
            {"System",
             {{"Manufacturer", "Maker"}, {"Group", "Group"}, {"Name", "Capture"}, {"Registry Path Key", "IniFolder"}}},
            {"Store", {{"Output File", "Here"}}}}),
      0u);
  EXPECT_EQ(plat::text::terminatedText(rec_->szIniPath), rootPath("c/Moved/capdrv.ini"));
  EXPECT_EQ(plat::text::terminatedText(rec_->szOutputFile), "FromMoved");
  // A missing key keeps the folder of the driver and is logged.
  ASSERT_EQ(read({{"Option", {{"Reg SW", "1"}}},
                  {"System", {{"Manufacturer", "Maker"}}},
                  {"Store", {{"Output File", "Here"}}}}),
            0u);
  EXPECT_EQ(plat::text::terminatedText(rec_->szOutputFile), "Here");
  std::ifstream err(capture::errorLogPath());
  std::string line;
  std::getline(err, line);
  EXPECT_TRUE(std::regex_match(
      line, std::regex(R"(\[\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\]: \[Capdrvcmn\]ccReadIniInfo\(\):Error=115:)"
                       R"(GetPrivateProfileString\(System,Group\):System Last Error=0)")))
      << line;
}

TEST_F(IniTest, StatusFileKeysInTheirOrder) {
  const std::string out = rootPath("out");
  fs::create_directories(out);
  ASSERT_EQ(
      read(
          {{"Store",
            {{"Output File", "Scan"}, {"Output Dir", out}, {"Compress", "7"}, {"Mono Compress", "6"}, {"Format", "5"}}},
           {"Signal", {{"Object Name", "S1"}}}}),
      0u);
  rec_->lStatus = 2;
  rec_->dwPageNo = 3;
  ASSERT_EQ(capture::ccWriteStatusInfo(rec_), 0u);
  EXPECT_EQ(capturetest::iniLines(out + "/S1.STS"),
            (std::vector<std::string>{"Status/Status=2", "Status/Error Status=0", "Store/Output Dir=" + out,
                                      "Store/Output File=Scan.tif", "Store/Format=5", "Store/Compress=6",
                                      "Store/Jpeg Quality=44", "Store/Page Count=3"}));
  // Colour pages and both files.
  fs::remove(out + "/S1.STS");
  rec_->lOutputMode = 3;
  rec_->PgImgInfo.dwImgType = 6;
  rec_->lFormat = 12;
  ASSERT_EQ(capture::ccWriteStatusInfo(rec_), 0u);
  EXPECT_EQ(capturetest::iniLines(out + "/S1.STS"),
            (std::vector<std::string>{"Status/Status=2", "Status/Error Status=0", "Store/Output Dir=" + out,
                                      "Store/Output File=Scan.tmp", "Store/Format=12", "Store/Compress=7",
                                      "Store/Jpeg Quality=44", "Store/Low Format=3", "Store/Low Compress=2",
                                      "Store/Low Jpeg Quality=44", "Store/Page Count=3"}));
}

// A job killed while it writes its final status: the document manager,
// which takes Status 2 with the Page Count beside it, must find either the
// status of the job's start or the whole final one, never a mix of both.
TEST_F(IniTest, AStatusFileCutByAKillIsTheOldOrTheNewOneWhole) {
  const std::string out = rootPath("out");
  fs::create_directories(out);
  ASSERT_EQ(read({{"Store", {{"Output File", "Scan"}, {"Output Dir", out}}}, {"Signal", {{"Object Name", "S1"}}}}), 0u);
  const std::string sts = out + "/S1.STS";
  const auto keys = [&] {
    return std::make_pair(plat::profile::getInt("Status", "Status", 0, sts),
                          plat::profile::getInt("Store", "Page Count", -1, sts));
  };
  for (int step = 1; step < 100; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    rec_->lStatus = 1;
    rec_->dwPageNo = 0;
    ASSERT_EQ(capture::ccWriteStatusInfo(rec_), 0u);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
      rec_->lStatus = 2;
      rec_->dwPageNo = 3;
      ::setenv("NORVALENT_CRASH_AT", std::to_string(step).c_str(), 1);
      plat::crashCountFromHere();
      ::_exit(capture::ccWriteStatusInfo(rec_) == 0 ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const auto now = keys();
    EXPECT_TRUE(now == std::make_pair(1, 0) || now == std::make_pair(2, 3)) << now.first << " " << now.second;
    if (!WIFSIGNALED(status)) {
      EXPECT_EQ(now, std::make_pair(2, 3));
      EXPECT_EQ(capturetest::iniLines(sts).size(), 8u);
      break;
    }
  }
}

TEST_F(IniTest, ExtensionsAndLineBytes) {
  const std::map<int32_t, std::string> ext = {{0, ".tmp"}, {1, ".pdk"}, {2, ".bmp"}, {3, ".tif"},
                                              {4, ".tif"}, {5, ".tif"}, {6, ".tif"}, {7, ".jpg"},
                                              {8, ".png"}, {9, ".pdf"}, {12, ".tmp"}};
  for (const auto& [format, e] : ext) EXPECT_EQ(capture::extensionOf(format), e) << format;
  struct Line {
    uint32_t bits, width;
    uint64_t bytes;
  };
  for (const Line& l : {Line{1, 1, 4}, Line{1, 33, 8}, Line{4, 9, 8}, Line{8, 5, 8}, Line{12, 3, 8}, Line{24, 5, 16},
                        Line{24, 65535, 196608}}) {
    EXPECT_EQ(capture::lineBytesOf(l.bits, l.width), l.bytes) << l.bits << " " << l.width;
  }
}

TEST_F(IniTest, TraceLogLinesAtTheirLevels) {
  ASSERT_EQ(read({{"Store", {{"Output File", "D"}}}, {"Option", {{"Log SW", "1"}}}}), 0u);
  { capture::TraceStep two(2, "[Capdrvcmn]ccGetJob", "印刷JOB情報取得"); }
  {
    capture::TraceStep one(1, "[Capdrvcmn]ccDrvSplClose", "ドライバ終了処理");
    one.endDetail = "Status=2,Error=0,StPgCnt=2,EdPgCnt=1,WpCnt=5";
  }
  capture::closeTraceLog();
  std::ifstream in(capture::traceLogPath());
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(std::regex_search(
      lines[0],
      std::regex(
          R"(^\d{4}/\d\d/\d\d \d\d:\d\d:\d\d: \[\[Capdrvcmn\]ccDrvSplClose\s*\]:START :所要時間 {13}:ドライバ終了処理)")))
      << lines[0];
  EXPECT_TRUE(std::regex_search(
      lines[1],
      std::regex(
          R"(:END   :所要時間  \d+\.\d{3} sec\s*:ドライバ終了処理\s*\t:Status=2,Error=0,StPgCnt=2,EdPgCnt=1,WpCnt=5)")))
      << lines[1];
}

}  // namespace
