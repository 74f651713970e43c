// Pages handed to the Converter process through the shared block: the
// capture library runs in this process, Converter as a real process from
// the printer driver directory.
#include "capdrvcm.h"
#include "capture_support.h"
#include "common.h"

#include <plat/folders.h>
#include <plat/ipc.h>
#include <plat/path.h>
#include <testkit/fixture.h>
#include <testkit/tools.h>
#include <testkit/wait.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each test that calls start gets one job record, which TearDown releases in the reverse order of
// its setup, even when a failed assertion ended the test early. Pages land in out_ as
// Scan.00001.tif and so on.
class ConverterTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    testkit::SuiteRootTest::SetUp();
    capturetest::installDriverFiles();
    out_ = rootPath("out");
    fs::create_directories(out_);
  }
  void TearDown() override {
    // Null when start never ran in this process, as in the parent of the fork test. Several tests
    // have already called ccExitSpConvert, so this may be a second call on the same record.
    if (rec_) {
      capture::ccExitSpConvert(rec_);
      capture::closePageFiles(rec_);
      capture::ccExitLibrary();
      capture::freeJobRecord(rec_);
    }
    testkit::SuiteRootTest::TearDown();
  }
  // Writes the INI before ccReadIniInfo reads it, then hands back the result of ccInitSpConvert
  // unchecked, so that a test can expect a failed start by its number. The output folder, file
  // name and Exe SW override what the test passes; Wait Period is filled in only when the test
  // gives none. Call it once per test, because rec_ is overwritten.
  uint32_t start(std::map<std::string, std::map<std::string, std::string>> ini = {}) {
    ini["Store"]["Output Dir"] = out_;
    ini["Store"]["Output File"] = "Scan";
    ini["Option"]["Exe SW"] = "1";
    if (!ini["Option"].count("Wait Period")) ini["Option"]["Wait Period"] = "200";
    capturetest::writeIni(ini);
    rec_ = capture::newJobRecord();
    plat::text::putTerminated(rec_->szModuleBase, "capdrv");
    EXPECT_EQ(capture::ccReadIniInfo(rec_), 0u);
    EXPECT_EQ(capture::ccInitLibrary(rec_), 0u);
    rec_->lStatus = CC_STATUS_RUNNING;
    return capture::ccInitSpConvert(rec_);
  }
  // Counts the names in the temp folder that begin with a tilde; tests expect 0 once Converter has
  // ended, so a file left behind shows up.
  static size_t tempFiles() {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(plat::folders::tempFolder())) n += e.path().filename().string()[0] == '~';
    return n;
  }
  std::string out_;
  CCDRVHANDLE* rec_ = nullptr;
};

TEST_F(ConverterTest, WritesEveryPageAndEndsWithTheJob) {
  ASSERT_EQ(start({{"Store", {{"Compress", "2"}, {"Mono Compress", "6"}}}}), 0u);
  ASSERT_NE(rec_->hConverter, 0u);
  // Copied out of the record now, so that the block can still be looked for after ccExitSpConvert.
  const std::string block(plat::text::terminatedText(rec_->szShmPath));
  EXPECT_EQ(fs::file_size(block), CONVERTER_SHM_SIZE);
  const testkit::Page bw = testkit::textPage({240, 130}, 2);
  const testkit::Page colour = testkit::colourPage(60, 40, 8);
  // Small blocks spread a page over many records: the colour page has 40 rows of 180 bytes, 7200
  // in all, which makes 14 records of 500 bytes and one of 200.
  const std::vector<uint8_t> s = capturetest::jobStream({{bw}, {colour}, {bw}}, {.blockBytes = 500});
  ASSERT_EQ(capture::ccConvertPrintData(rec_, static_cast<uint32_t>(s.size()), s.data()), 0u);
  EXPECT_EQ(capture::ccExitSpConvert(rec_), 0u);
  EXPECT_EQ(rec_->hConverter, 0u);
  EXPECT_FALSE(fs::exists(block));
  EXPECT_EQ(tempFiles(), 0u);
  const testkit::Page* want[] = {&bw, &colour, &bw};
  for (int i = 0; i < 3; ++i) {
    const std::string file = out_ + "/Scan.0000" + std::to_string(i + 1) + ".tif";
    testkit::Page got;
    std::string why;
    ASSERT_TRUE(capturetest::decodeFile(file, got, &why)) << file << why;
    // Only the colour page was given in B, G, R order; the decoder returns R, G, B, so the
    // expected page is swapped and not the result.
    const testkit::Page expected = want[i]->bitsPerPixel == 24 ? capturetest::toRgb(*want[i]) : *want[i];
    EXPECT_TRUE(got.samePixels(expected)) << file;
    // Black-and-white pages take Mono Compress, colour pages Compress.
    const testkit::ToolRun info = testkit::runTool({"tiffinfo", file});
    EXPECT_NE(info.out.find(i == 1 ? "PackBits" : "CCITT Group 4"), std::string::npos) << info.out;
  }
}

TEST_F(ConverterTest, AnAnswerStillSetFromTheStartDoesNotAnswerAPage) {
  ASSERT_EQ(start(), 0u);
  // Converter sets its manual-reset start answer and closes it; while it has
  // not closed it yet, the event lives on, set.  Held here, the same.
  const std::string base = capture::splitPath(plat::text::terminatedText(rec_->szShmPath)).name;
  // Stays open until the test ends. A manual-reset event is not cleared by a wait, so a page
  // waiting on this one would count as answered at once, before Converter had dealt with it.
  plat::ipc::Event late;
  ASSERT_EQ(plat::ipc::Event::create(base + "_2", plat::ipc::Event::Reset::Manual, true, late), plat::ipc::Result::Ok);
  const testkit::Page bw = testkit::textPage({240, 130}, 2);
  const std::vector<uint8_t> s = capturetest::jobStream({{bw}, {bw}});
  ASSERT_EQ(capture::ccConvertPrintData(rec_, static_cast<uint32_t>(s.size()), s.data()), 0u);
  EXPECT_EQ(capture::ccExitSpConvert(rec_), 0u);
  for (const char* file : {"Scan.00001.tif", "Scan.00002.tif"}) {
    testkit::Page got;
    ASSERT_TRUE(capturetest::decodeFile(out_ + "/" + file, got)) << file;
    EXPECT_TRUE(got.samePixels(bw)) << file;
  }
}

TEST_F(ConverterTest, WritesTheConvertedAndTheLowResolutionFiles) {
  ASSERT_EQ(start({{"Store", {{"Output Mode", "3"}, {"Resolution", "100"}, {"Low Resolution", "50"},
                              {"Low Format", "8"}}}}),
            0u);
  // 300 by 200 pixels at 200 dpi are 1.5 by 1 inches, hence 150 by 100 at Resolution 100 and 75 by
  // 50 at Low Resolution 50.
  const std::vector<uint8_t> s = capturetest::jobStream({{testkit::colourPage(300, 200, 5), 200, 200}});
  ASSERT_EQ(capture::ccConvertPrintData(rec_, static_cast<uint32_t>(s.size()), s.data()), 0u);
  EXPECT_EQ(capture::ccExitSpConvert(rec_), 0u);
  struct Want {
    const char* file;
    int width, height;
  };
  for (const Want& w : {Want{"Scan.00001.tif", 150, 100}, Want{"Scan_s.00001.png", 75, 50}}) {
    testkit::Page got;
    ASSERT_TRUE(capturetest::decodeFile(out_ + "/" + w.file, got)) << w.file;
    EXPECT_EQ(got.width, w.width) << w.file;
    EXPECT_EQ(got.height, w.height) << w.file;
  }
}

TEST_F(ConverterTest, AJobWithoutPagesStillEndsConverter) {
  ASSERT_EQ(start(), 0u);
  // Taken after start, so that only the ending is timed.
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(capture::ccExitSpConvert(rec_), 0u);
  // Ended by the end request, not by force after the periods.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
  EXPECT_EQ(tempFiles(), 0u);
}

TEST_F(ConverterTest, AConverterThatCannotStartItsLibrariesFailsTheStart) {
  // Converter does start here but gives up on the missing configuration, which start reports as
  // 107; one that stays alive without answering gives 106, as a later test shows.
  EXPECT_EQ(start({{"File I/O library", {{"Config", "Missing.cfg"}}}}), 107u);
  EXPECT_EQ(rec_->hConverter, 0u);
  EXPECT_EQ(tempFiles(), 0u);
  std::ifstream err(plat::path::join(plat::folders::windowsFolder(), "capdrv.err"));
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::string all((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
  // Both processes log to the same file, so the cause from Converter and the resulting error from
  // the library are each looked for in the whole text.
  EXPECT_NE(all.find("[Converter]CConverter::OnCreate():Error=101:ScribeInit("), std::string::npos) << all;
  EXPECT_NE(all.find("[Capdrvcmn]ccInitSpConvert():Error=107:Converter was disapeared.:Exe Error=0"), std::string::npos)
      << all;
}

TEST_F(ConverterTest, AConverterThatNeverAnswersIsEndedAfterItsPeriods) {
  // A stand-in that starts and never answers.
  const std::string fake = plat::path::join(capturetest::driverDir(), "Converter");
  // The name is a link to the built Converter; writing without removing it first would overwrite
  // that program.
  fs::remove(fake);
  // With exec the sleep takes over the shell's process, so ending that one process leaves no child
  // behind. The temporary stream closes at the end of the statement, before the script is run.
  std::ofstream(fake) << "#!/bin/sh\nexec sleep 60\n";
  ::chmod(fake.c_str(), 0755);
  const auto t0 = std::chrono::steady_clock::now();
  // The short period keeps the test quick: 61 periods take 1.22 seconds, against 12.2 at the 200
  // ms that start would fill in.
  EXPECT_EQ(start({{"Option", {{"Wait Period", "20"}}}}), 106u);
  // 61 periods of 20 ms.
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(61 * 20));
  EXPECT_EQ(tempFiles(), 0u);
}

}  // namespace

namespace {

// Processes whose command line starts with `program`.
std::vector<pid_t> processesOf(const std::string& program) {
  std::vector<pid_t> out;
  for (const auto& e : fs::directory_iterator("/proc")) {
    const std::string name = e.path().filename().string();
    // Process folders have names of digits only; the other entries of /proc are passed over.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(e.path() / "cmdline");
    std::string argv0;
    // Arguments in cmdline are separated by NUL, so this reads the program name alone and compares
    // it whole. A process that has vanished since the listing, or a zombie, yields nothing and is
    // not counted.
    if (std::getline(in, argv0, '\0') && argv0 == program) out.push_back(static_cast<pid_t>(std::stoi(name)));
  }
  return out;
}

// The spooler's process dies in the middle of a job (killed, crashed):
// its Converter ends with it instead of polling its block for ever.
TEST_F(ConverterTest, ConverterEndsWithTheProcessThatStartedIt) {
  const std::string program = plat::path::join(capturetest::driverDir(), "Converter");
  // The child takes the part of the spooler's process, so rec_ stays null in the parent and its
  // TearDown has no record to release.
  const pid_t job = ::fork();
  ASSERT_GE(job, 0);
  if (job == 0) {
    // Failed expectations in the child do not reach the parent's results; the exit code carries
    // the outcome. It is 0 only if Converter was seen running, since otherwise the wait below
    // would succeed without having tested anything.
    const uint32_t err = start();
    // Gone without the close that would end Converter.
    ::_exit(err == 0 && !processesOf(program).empty() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(job, &status, 0), job);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the job did not start Converter";
  const bool ended = testkit::waitUntil([&] { return processesOf(program).empty(); }, std::chrono::seconds(10));
  // Ends a Converter that outlived the wait, so that it does not linger after the test; the
  // verdict was already taken in ended.
  for (pid_t p : processesOf(program)) ::kill(p, SIGKILL);
  EXPECT_TRUE(ended);
}

}  // namespace
