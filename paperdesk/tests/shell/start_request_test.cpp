// The start request: parsing as a table of command lines, and carrying it
// out over a frame with recording panes.
#include <paperdesk/app.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/file.h>
#include <plat/path.h>
#include <sys/stat.h>
#include <testkit/suite_root.h>
#include <testkit/wait.h>

#include <QCoreApplication>
#include <QProgressBar>

#include <dirent.h>
#include <dlfcn.h>

#include <cerrno>
#include <cstring>

#include "frame_fixture.h"
#include "handed_lines.h"

// A folder whose listing breaks: while set, each listing of `failingFolder`
// ends with an I/O error once it has given `failingAfter` entries other than
// "." and "..".  The test executable's own readdir and closedir stand before the C
// library's for the standard library's folder listing.
namespace {
std::string failingFolder;
int failingAfter = -1, givenOfFailing = 0;
bool isFailing(DIR* dir) {
  if (failingFolder.empty()) return false;
  char path[4096];
  const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(::dirfd(dir))).c_str(), path, sizeof path);
  return n > 0 && std::string_view(path, size_t(n)) == failingFolder;
}
}  // namespace
extern "C" __attribute__((visibility("default"))) dirent* readdir(DIR* dir) {
  static const auto real = reinterpret_cast<dirent* (*)(DIR*)>(::dlsym(RTLD_NEXT, "readdir"));
  if (!isFailing(dir)) return real(dir);
  if (givenOfFailing == failingAfter) {
    errno = EIO;
    return nullptr;
  }
  dirent* e = real(dir);
  if (e && std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) ++givenOfFailing;
  return e;
}
extern "C" __attribute__((visibility("default"))) int closedir(DIR* dir) {
  static const auto real = reinterpret_cast<int (*)(DIR*)>(::dlsym(RTLD_NEXT, "closedir"));
  if (isFailing(dir)) givenOfFailing = 0;
  return real(dir);
}

namespace {

using paperdesk::CommandLine;

struct ParseCase {
  const char* text;
  uint8_t mode;
  std::vector<std::string> paths;  // files, or the status file for mode 3
};

class StartRequest : public pdtest::FrameTest {};

TEST_F(StartRequest, ParsesSwitchesAndPathLists) {
  replaceLine("ExpandFunction=0", "ExpandFunction=1");
  replaceLine("ConvertionPrinterDriverName=Norvalent Capture", "ConvertionPrinterDriverName=Capture");
  replaceLine("ConvertionPrinterDriverIniFile=capdrv.ini", "ConvertionPrinterDriverIniFile=capture.ini");
  ASSERT_EQ(app().LoadSettings(), 1);
  const ParseCase cases[] = {
      {"", CommandLine::Nothing, {}},
      {"-t", CommandLine::Twain, {}},
      {"-Tanything after", CommandLine::Twain, {}},
      {"/T anything after", CommandLine::Twain, {}},
      {"/tmp/scan.tif", CommandLine::Files, {"/tmp/scan.tif"}},
      {"a-t", CommandLine::Files, {"a-t"}},
      {"-x", CommandLine::Nothing, {}},
      {"-c -s \"C:\\Import\\st.ini\"", CommandLine::FinishConversion, {"C:\\Import\\st.ini"}},
      // Unquoted, as the capture printer's finish program start hands it on.
      {"-c -s C:\\Import\\st.ini", CommandLine::FinishConversion, {"C:\\Import\\st.ini"}},
      {"-c -S \"a\" -s \"b\"", CommandLine::FinishConversion, {"ab"}},
      {"-c", CommandLine::Nothing, {}},
      {"\"a b\" c", CommandLine::Files, {"a b", "c"}},
      {"a  b", CommandLine::Files, {"a", "", "b"}},
      {"a b ", CommandLine::Files, {"a", "b"}},
      {"x\"y z\"w", CommandLine::Files, {"xy zw"}},
      {"a\tb", CommandLine::Files, {"a\tb"}},
      {" ", CommandLine::Files, {""}},
  };
  for (const ParseCase& c : cases) {
    app().ParseStartRequest(c.text);
    const CommandLine& r = app().startRequest();
    EXPECT_EQ(r.mode, c.mode) << c.text;
    if (c.mode == CommandLine::FinishConversion) {
      EXPECT_EQ(r.conversionStatusFile, c.paths.at(0)) << c.text;
    } else if (c.mode == CommandLine::Files) {
      EXPECT_EQ(std::vector<std::string>(r.paths.begin(), r.paths.begin() + r.fileCount), c.paths) << c.text;
    }
  }
  // "-c" is refused while the program's own conversion runs.
  app().ConvertDriver().setRunning(true);
  app().ParseStartRequest("-c -s \"st.ini\"");
  EXPECT_EQ(app().startRequest().mode, CommandLine::Nothing);
}

TEST_F(StartRequest, SwitchesNeedTheirSettings) {
  ASSERT_EQ(app().LoadSettings(), 1);  // ExpandFunction 0
  app().ParseStartRequest("-c -s \"st.ini\"");
  EXPECT_EQ(app().startRequest().mode, CommandLine::Nothing);
  // "-r" repairs the capture printer whatever the functions, unless a conversion runs.
  int repaired = 0;
  app().ConvertDriver().setRecovery([&] { return ++repaired; });
  app().ParseStartRequest("-r");
  app().ConvertDriver().setRunning(true);
  app().ParseStartRequest("/R");
  EXPECT_EQ(repaired, 1);
}

TEST_F(StartRequest, TakesAtMostTheFirstHundredThousandPaths) {
  std::string line;
  for (int i = 0; i < 100001; ++i) line += "p" + std::to_string(i) + " ";
  app().ParseStartRequest(line);
  const CommandLine& r = app().startRequest();
  ASSERT_EQ(r.fileCount, 100000u);
  EXPECT_EQ(r.paths[99999], "p99999");
}

TEST_F(StartRequest, JoinsArgumentsQuotingBlanksAndRefusesQuotes) {
  using A = paperdesk::CPaperdeskApp;
  EXPECT_EQ(A::JoinArguments({"a", "b c", ""}), "a \"b c\" \"\"");
  std::string refused;
  EXPECT_EQ(A::JoinArguments({"a", "say \"hi\""}, &refused), "");
  EXPECT_EQ(refused, "say \"hi\"");
  // What is joined parses back to the same paths.
  app().ParseStartRequest(A::JoinArguments({"/tmp/a b.tif", "/tmp/c.tif"}));
  EXPECT_EQ(app().startRequest().fileCount, 2u);
  EXPECT_EQ(app().startRequest().paths[0], "/tmp/a b.tif");
}

TEST_F(StartRequest, ImportsFilesWithPercentProgressForSeveral) {
  frame();
  std::vector<int> progress;
  log.during = [&](const std::string& call) {
    if (call.rfind("Import(", 0) != 0) return;
    auto* bar = frame().findChild<QProgressBar*>();
    progress.push_back(bar && bar->isVisible() ? bar->value() : -1);
  };
  frame().show();
  app().ParseStartRequest("a b c");
  EXPECT_EQ(app().ExecuteStartRequest(true, true), 1);
  EXPECT_EQ(log.calls.front(), "SelectFolder(0)");
  EXPECT_EQ(log.starting("Import"),
            (std::vector<std::string>{"Import(a,0,none,1,0,0)", "Import(b,0,none,1,0,0)", "Import(c,0,none,1,0,0)"}));
  EXPECT_EQ(progress, (std::vector<int>{0, 33, 67}));
  auto* bar = frame().findChild<QProgressBar*>();
  EXPECT_TRUE(!bar || !bar->isVisible());  // back to the folder status

  // One file: the import's own page progress, no percent, no Desktop first.
  log.calls.clear();
  progress.clear();
  app().ParseStartRequest("only");
  EXPECT_EQ(app().ExecuteStartRequest(false, true), 1);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"Import(only,1,none,1,0,0)"}));
  EXPECT_EQ(progress, (std::vector<int>{-1}));
}

// A later start's line is taken at once and carried out from the event
// loop, so that the later start ends while an import's box waits for the
// user; a line taken while that box's own loop runs is carried out after
// the line before it, not inside it.
TEST_F(StartRequest, HandedLinesAreTakenAtOnceAndCarriedOutInTurn) {
  frame();
  bool nested = false;
  log.during = [&](const std::string& call) {
    if (call != "Import(a,1,none,1,0,0)") return;
    frame().TakeHandedCommandLine("b");
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();  // the box's loop
    nested = log.has("Import(b,1,none,1,0,0)");
  };
  frame().TakeHandedCommandLine("a");
  EXPECT_TRUE(log.starting("Import").empty());
  EXPECT_TRUE(testkit::waitUntil(
      [&] {
        QCoreApplication::processEvents();
        return log.starting("Import").size() >= 2;
      },
      std::chrono::seconds(60)));
  EXPECT_FALSE(nested);
  EXPECT_EQ(log.starting("Import"), (std::vector<std::string>{"Import(a,1,none,1,0,0)", "Import(b,1,none,1,0,0)"}));
}

// What an earlier run left among the kept lines: lines to carry out, one it
// began (unfinished), a killed keep's temporary (swept), and files no line
// was kept in (a pipe, a huge file, a folder), which are said on stderr and
// moved aside rather than hanging, throwing or being skipped at every start.
TEST(HandedLines, LeftLinesAndWhatIsNoLine) {
  testkit::TempFolder folder;
  const auto put = [&](const std::string& name, const std::string& text) {
    EXPECT_EQ(plat::file::replaceContent(folder.at(name),
                                         std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())),
              plat::file::Status::Ok);
  };
  paperdesk::HandedLines kept(folder.path());
  paperdesk::HandedLine taken = kept.keep("taken");
  paperdesk::HandedLines::take(taken);
  EXPECT_TRUE(taken.file.ends_with(".taking")) << taken.file;
  put("Paperdesk-00000000000000000001-1-000000.line", "first");
  const std::string temp = folder.at(".Paperdesk-00000000000000000002-1-000000.line.0000ABCD.tmp");
  put(".Paperdesk-00000000000000000002-1-000000.line.0000ABCD.tmp", "killed");
  std::filesystem::last_write_time(temp, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  ASSERT_EQ(::mkfifo(folder.at("Paperdesk-00000000000000000003-1-000000.line").c_str(), 0600), 0);
  put("Paperdesk-00000000000000000004-1-000000.line", "");
  std::filesystem::resize_file(folder.at("Paperdesk-00000000000000000004-1-000000.line"), 64u << 20);
  std::filesystem::create_directory(folder.at("Paperdesk-00000000000000000005-1-000000.line"));
  put("elsewhere", "not a kept line");
  std::filesystem::create_symlink(folder.at("elsewhere"), folder.at("Paperdesk-00000000000000000006-1-000000.line"));
  // A marking cut between its link and its unlink: both names, never carried out.
  put("Paperdesk-00000000000000000007-1-000000.line", "marked");
  put("Paperdesk-00000000000000000007-1-000000.taking", "marked");
  testing::internal::CaptureStderr();
  const std::vector<paperdesk::HandedLine> left = kept.left();
  const std::string said = testing::internal::GetCapturedStderr();
  ASSERT_EQ(left.size(), 3u);
  EXPECT_EQ(left[0].text, "first");
  EXPECT_FALSE(left[0].unfinished);
  EXPECT_EQ(left[1].text, "marked");
  EXPECT_FALSE(left[1].unfinished);
  EXPECT_FALSE(std::filesystem::exists(folder.at("Paperdesk-00000000000000000007-1-000000.taking")));
  EXPECT_EQ(left[2].text, "taken");
  EXPECT_TRUE(left[2].unfinished);
  EXPECT_FALSE(std::filesystem::exists(temp));
  EXPECT_NE(said.find("a link, not a kept line"), std::string::npos) << said;
  for (const char* bad : {"3", "4", "5", "6"}) {
    const std::string stem = folder.at(std::string("Paperdesk-0000000000000000000") + bad + "-1-000000");
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(stem + ".bad"))) << stem;
    EXPECT_NE(said.find(stem + ".line cannot be read"), std::string::npos) << said;
  }
  EXPECT_NE(said.find("not a regular file"), std::string::npos) << said;
  EXPECT_NE(said.find("larger than 4 MiB"), std::string::npos) << said;
  for (const paperdesk::HandedLine& line : left) paperdesk::HandedLines::done(line);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(kept.left().empty());  // the files moved aside are not met again
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A listing that breaks at its first read lists nothing and says so; one
// that breaks part way carries out the lines met before the break and says
// that only the rest are not.
TEST(HandedLines, ABrokenListingTellsWhatIsNotCarriedOut) {
  struct Case {
    int failingAfter;  // lines listed before the break
    size_t carried;
    const char* said;
  };
  for (const Case c : {Case{0, 0, "the kept command lines in %s cannot be listed (%s): they are not carried out."},
                       Case{1, 1,
                            "the rest of the kept command lines in %s cannot be listed (%s): those are not "
                            "carried out."}}) {
    testkit::TempFolder folder;
    paperdesk::HandedLines kept(folder.path());
    for (const char* text : {"a", "b", "c"}) ASSERT_FALSE(kept.keep(text).file.empty());
    failingFolder = std::filesystem::canonical(folder.path()).string();
    failingAfter = c.failingAfter;
    givenOfFailing = 0;
    testing::internal::CaptureStderr();
    const std::vector<paperdesk::HandedLine> left = kept.left();
    const std::string said = testing::internal::GetCapturedStderr();
    failingFolder.clear();
    EXPECT_EQ(left.size(), c.carried) << c.failingAfter;
    std::string expected = c.said;
    expected.replace(expected.find("%s"), 2, folder.path());
    expected.replace(expected.find("%s"), 2, std::make_error_code(std::errc::io_error).message());
    EXPECT_EQ(said, "Paperdesk: " + expected + "\n") << c.failingAfter;
  }
}

TEST_F(StartRequest, OutcomesWithoutWindowOrWork) {
  app().ParseStartRequest("a");
  EXPECT_EQ(app().ExecuteStartRequest(true, true), 0);  // no main window
  frame();
  app().ResetStartRequest();
  EXPECT_EQ(app().ExecuteStartRequest(true, true), 1);
  app().ParseStartRequest("-t");
  EXPECT_EQ(app().ExecuteStartRequest(false, false), 1);
  EXPECT_EQ(frame().twainRequests(), 0);
  {
    // No TWAIN source is installed here: the library warns.
    plat::ui::script::Script s;
    s.messageBox(plat::ui::id::Ok, "It has not inputted from TWAIN device.");
    EXPECT_EQ(app().ExecuteStartRequest(true, true), 1);
    EXPECT_EQ(s.unanswered(), 0u);
  }
  EXPECT_EQ(frame().twainRequests(), 1);
  EXPECT_TRUE(log.has("SelectFolder(0)"));
}

class Conversion : public pdtest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    replaceLine("ExpandFunction=0", "ExpandFunction=1");
    replaceLine("ConvertionPrinterDriverName=Norvalent Capture", "ConvertionPrinterDriverName=Capture");
    replaceLine("ConvertionPrinterDriverIniFile=capdrv.ini", "ConvertionPrinterDriverIniFile=capture.ini");
    frame();
  }
  std::string writeStatus(const std::string& folder, const std::string& outputDir, const std::string& status = "2") {
    const std::string file = plat::path::join(folder, "status.ini");
    EXPECT_TRUE(testkit::writeFile(file, "[Status]\r\nStatus=" + status +
                                             "\r\nError Status=0\r\n[Store]\r\nOutput Dir=" + outputDir +
                                             "\r\nOutput File=out.tif\r\nFormat=2\r\nCompress=4\r\n"
                                             "Page Count=2\r\n"));
    return file;
  }
};

TEST_F(Conversion, ImportsAFinishedConversionFromTheConvertPath) {
  const std::string convert = app().convertPath();
  const std::string status = writeStatus(convert, convert);
  app().ParseStartRequest("-c -s \"" + status + "\"");
  EXPECT_EQ(app().ExecuteStartRequest(false, true), 1);
  EXPECT_TRUE(log.has("AllUnselection(1)"));
  EXPECT_TRUE(log.has("Import(" + plat::path::join(convert, "out.tif") + ",1,none,0,1,0)"));
  EXPECT_FALSE(plat::path::exists(status));  // the status file is used up
}

TEST_F(Conversion, RefusesStatusFilesAndOutputsOutsideTheConvertPath) {
  testkit::TempFolder elsewhere;
  const std::string convert = app().convertPath();
  writeStatus(app().directoryPath(), convert);
  const std::string cases[] = {
      writeStatus(elsewhere.path(), convert),  // a status file elsewhere
      convert + "../status.ini",               // ".." out of the Convert Path
  };
  for (const std::string& c : cases) {
    app().ParseStartRequest("-c -s \"" + c + "\"");
    EXPECT_EQ(app().ExecuteStartRequest(false, true), 0) << c;
    EXPECT_TRUE(plat::path::exists(c)) << c;
  }
  const std::string status = writeStatus(convert, elsewhere.path());  // output elsewhere
  app().ParseStartRequest("-c -s \"" + status + "\"");
  EXPECT_EQ(app().ExecuteStartRequest(false, true), 0);
  EXPECT_TRUE(log.starting("Import").empty());
  const std::string unfinished = writeStatus(convert, convert, "1");
  app().ParseStartRequest("-c -s \"" + unfinished + "\"");
  EXPECT_EQ(app().ExecuteStartRequest(false, true), 0);
  // Nothing imported; the file of a job that still runs (the next job of
  // the name may have begun) is that job's and stays.
  EXPECT_TRUE(plat::path::exists(unfinished));
  EXPECT_TRUE(log.starting("Import").empty());
}

}  // namespace

namespace {

// With the capture printer's INI in place, its "Output Dir" is the one
// folder status files and outputs are taken from.
TEST_F(Conversion, ReadsAndDeletesStatusFilesOfTheCapturePrintersOutputFolder) {
  testkit::TempFolder output;
  const std::string dir = output.path();
  ASSERT_TRUE(testkit::writeFile(plat::path::join(app().programFolder(), "capture.ini"),
                                 "[Store]\r\nOutput Dir=" + dir + "\r\n"));
  EXPECT_EQ(app().ConvertDriver().OutputFolder(), dir);
  struct Case {
    const char* text;
    int result, notAborted;
    uint8_t pageFile;
  };
  const std::string store =
      "[Store]\r\nOutput Dir=" + dir + "\r\nOutput File=Conv.tif\r\nCompress=2\r\nPage Count=3\r\n";
  const Case cases[] = {
      {"[Status]\r\nStatus=4\r\nError Status=0\r\n", 0, 0, 0},  // aborted by the capture printer
      {"[Status]\r\nStatus=3\r\nError Status=5\r\n", 0, 1, 0},  // an error
      {"[Status]\r\nStatus=2\r\nError Status=1\r\n", 0, -1, 0},
      {"[Status]\r\nStatus=2\r\nError Status=0\r\nFormat=3\r\n", 1, -1, 1},  // a file per page
      {"[Status]\r\nStatus=2\r\nError Status=0\r\nFormat=4\r\n", 1, -1, 0},
      {"[Status]\r\nStatus=2\r\nError Status=0\r\n", 0, -1, 0},  // no format
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string sts = plat::path::join(dir, "Job.STS");
    std::string text = c.text;
    const size_t format = text.find("Format=");
    std::string formatLine;
    if (format != std::string::npos) {
      formatLine = text.substr(format);
      text.erase(format);
    }
    ASSERT_TRUE(testkit::writeFile(sts, text + store + formatLine));
    std::filesystem::permissions(sts, std::filesystem::perms::owner_read);  // read-only is deleted too
    paperdesk::CPaperdeskApp::ConvertStatus st;
    int notAborted = -1;
    EXPECT_EQ(app().GetStatusOfConvertDriver(sts, st, &notAborted), c.result);
    EXPECT_EQ(notAborted, c.notAborted);
    EXPECT_FALSE(plat::path::exists(sts));
    if (c.result) {
      EXPECT_EQ(st.outputPath, plat::path::join(dir, "Conv.tif"));
      EXPECT_EQ(st.pageCount, 3u);
      EXPECT_EQ(st.compression, 2u);
      EXPECT_EQ(st.imageFlag, c.pageFile);
    }
  }
  // A missing status file is an error, not an abort.
  paperdesk::CPaperdeskApp::ConvertStatus st;
  int notAborted = -1;
  EXPECT_EQ(app().GetStatusOfConvertDriver(plat::path::join(dir, "none.STS"), st, &notAborted), 0);
  EXPECT_EQ(notAborted, 1);
  // Outputs named by more than a file name, and status files of other
  // folders (the Convert Path too, now), are refused and left alone.
  const std::string deeper = plat::path::join(dir, "deeper.STS");
  ASSERT_TRUE(
      testkit::writeFile(deeper, "[Status]\r\nStatus=2\r\nError Status=0\r\n[Store]\r\nOutput Dir=" + dir +
                                     "\r\nOutput File=../Conv.tif\r\nFormat=3\r\nCompress=2\r\nPage Count=1\r\n"));
  EXPECT_EQ(app().GetStatusOfConvertDriver(deeper, st), 0);
  const std::string elsewhere = writeStatus(app().convertPath(), app().convertPath());
  app().ParseStartRequest("-c -s \"" + elsewhere + "\"");
  EXPECT_EQ(app().ExecuteStartRequest(false, true), 0);
  EXPECT_TRUE(plat::path::exists(elsewhere));
  EXPECT_TRUE(log.starting("Import").empty());
}

}  // namespace
