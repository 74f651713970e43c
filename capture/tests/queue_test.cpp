// Capture jobs through the private cupsd: the backend loads capdrv from the
// printer driver directory, capdrv loads capdrvcm, which starts Converter.
// The test plays the document manager's side: it names the semaphores in
// the INI, waits for them and reads the status file.
#include "capture_fixture.h"

#include <capture/records.h>

#include <plat/ipc.h>
#include <plat/path.h>
#include <plat/profile.h>
#include <testkit/tools.h>
#include <testkit/wait.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

class CaptureQueueTest : public capturetest::CaptureSpoolTest {
 protected:
  void SetUp() override {
    spooltest::SpoolTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(
        setUpCapture("Norvalent Capture", "capdrv.so", plat::path::programFolder() + "/NVCAPT.PPD"));
    finishArgs_ = rootPath("finish.args");
    const std::string finish = rootPath("finish.sh");
    // Each run appends a line: a whole line shows that a run has ended.
    std::ofstream(finish) << "#!/bin/sh\necho \"$@\" >> " << finishArgs_ << "\n";
    ::chmod(finish.c_str(), 0755);
    ini_ = {{"Store", {{"Output Dir", out_}}},
            {"Signal", {{"Object Name", "CapDone"}, {"Abort Object Name", "CapAbort"}}},
            {"Execution", {{"Finish App Path", finish}}}};
  }
  void TearDown() override {
    if (HasFailure()) {
      std::istringstream log(cupsd_->errorLog());
      for (std::string line; std::getline(log, line);)
        if (line.find("    #") != std::string::npos || line.find("leak") != std::string::npos)
          std::fprintf(stderr, "%s\n", line.c_str());
    }
    capturetest::CaptureSpoolTest::TearDown();
  }
  // Prints a job; true when the three signals came in their order.
  bool printAndWait(const std::vector<uint8_t>& job, uint32_t* status = nullptr, std::string* message = nullptr) {
    capturetest::writeIni(ini_);
    const uint32_t s = printBytes("Capture", job, plat::spool::kRenderedDatatype, message);
    if (status) *status = s;
    const bool ini = plat::ipc::wait(iniRead_, 20000).signalled();
    const bool done = plat::ipc::wait(done_, 20000).signalled();
    return ini && done;
  }
  // Whether the finish program has written its line.
  bool finishRan() const {
    return testkit::waitUntil([&] { return testkit::readFile(finishArgs_).ends_with("\n"); });
  }
  std::string finishArgs_;
  std::map<std::string, std::map<std::string, std::string>> ini_;
};

TEST_F(CaptureQueueTest, AJobEndsInImageFilesAStatusFileAndTheSignals) {
  const testkit::Page bw = testkit::textPage({600, 400}, 1);
  const testkit::Page colour = testkit::colourPage(120, 90, 3);
  uint32_t status = 0;
  ASSERT_TRUE(
      printAndWait(capturetest::jobStream({{bw, 300, 300}, {colour, 150, 150}}, {.blockBytes = 3000}), &status));
  EXPECT_EQ(status & plat::spool::kJobPrinted, plat::spool::kJobPrinted) << status;
  // Without an Output File the job's document name names the files,
  // though the server shows it only to the job's owner, not to the
  // backend's user.
  const std::string sts = out_ + "/CapDone.STS";
  const std::string base = "test job";
  EXPECT_EQ(capturetest::iniLines(sts),
            (std::vector<std::string>{"Status/Status=2", "Status/Error Status=0", "Store/Output Dir=" + out_,
                                      "Store/Output File=" + base + ".tif", "Store/Format=3", "Store/Compress=2",
                                      "Store/Jpeg Quality=44", "Store/Page Count=2"}));
  testkit::Page got;
  ASSERT_TRUE(capturetest::decodeFile(out_ + "/" + base + ".00001.tif", got));
  EXPECT_TRUE(got.samePixels(bw));
  ASSERT_TRUE(capturetest::decodeFile(out_ + "/" + base + ".00002.tif", got));
  EXPECT_TRUE(got.samePixels(capturetest::toRgb(colour)));
  // The abort semaphore was released once at the close.
  EXPECT_TRUE(plat::ipc::wait(abort_, 0).signalled());
  EXPECT_FALSE(plat::ipc::wait(abort_, 0).signalled());
  // The finish program got the status file's path.
  ASSERT_TRUE(finishRan());
  EXPECT_EQ(testkit::readFile(finishArgs_), "/S " + out_ + "\\CapDone.STS\n");
}

// A document printed again under its title (no Output File) keeps the
// earlier job's pages: the later job's files get the first free name, and
// a shorter later job leaves none of the earlier one's pages among its own.
TEST_F(CaptureQueueTest, ATitlePrintedAgainKeepsTheEarlierJobsPages) {
  const testkit::Page first = testkit::noisePage({64, 64}, 21), second = testkit::noisePage({64, 64}, 22);
  const std::string sts = out_ + "/CapDone.STS";
  const struct {
    std::vector<testkit::Page> pages;
    const char* name;
  } jobs[] = {{{first, first}, "test job"}, {{second}, "test job (2)"}, {{second}, "test job (3)"}};
  for (const auto& job : jobs) {
    SCOPED_TRACE(job.name);
    std::vector<capturetest::StreamPage> stream;
    for (const auto& p : job.pages) stream.push_back({p});
    ASSERT_TRUE(printAndWait(capturetest::jobStream(stream)));
    EXPECT_EQ(plat::profile::getText("Store", "Output File", "", sts), std::string(job.name) + ".tif");
    // Released at the close: taken, or it would abort the next job.
    EXPECT_TRUE(plat::ipc::wait(abort_, 0).signalled());
  }
  testkit::Page got;
  for (const char* page : {"test job.00001.tif", "test job.00002.tif"}) {
    ASSERT_TRUE(capturetest::decodeFile(out_ + "/" + page, got)) << page;
    EXPECT_TRUE(got.samePixels(first)) << page;
  }
  ASSERT_TRUE(capturetest::decodeFile(out_ + "/test job (2).00001.tif", got));
  EXPECT_TRUE(got.samePixels(second));
  EXPECT_FALSE(fs::exists(out_ + "/test job (2).00002.tif"));
}

TEST_F(CaptureQueueTest, AnAbortedJobWritesNoPagesAndSkipsTheFinishProgram) {
  // The document manager cancels before the first page is finished.
  ASSERT_EQ(abort_.release(1), plat::ipc::Result::Ok);
  ini_["Store"]["Output File"] = "Gone";
  uint32_t status = 0;
  ASSERT_TRUE(printAndWait(
      capturetest::jobStream({{testkit::noisePage({64, 64}, 2)}, {testkit::noisePage({64, 64}, 3)}}), &status));
  // The queue shows the job as cancelled, neither printed nor failed.
  EXPECT_EQ(status & (plat::spool::kJobDeleted | plat::spool::kJobError | plat::spool::kJobPrinted),
            plat::spool::kJobDeleted)
      << status;
  EXPECT_EQ(plat::profile::getInt("Status", "Status", 0, out_ + "/CapDone.STS"), 4);
  EXPECT_EQ(plat::profile::getInt("Store", "Page Count", -1, out_ + "/CapDone.STS"), 1);
  EXPECT_FALSE(fs::exists(out_ + "/Gone.00001.tif"));
  EXPECT_TRUE(plat::ipc::wait(abort_, 0).signalled());  // released again at the close
  // The next job runs the finish program, which the aborted one would have
  // started before it: its line is the only one.
  ASSERT_TRUE(printAndWait(capturetest::jobStream({{testkit::noisePage({64, 64}, 4)}})));
  ASSERT_TRUE(finishRan());
  EXPECT_EQ(testkit::readFile(finishArgs_), "/S " + out_ + "\\CapDone.STS\n");
}

// A job that fails only at its close: its data was taken whole, but the
// close finds no page, a job cut off, or a last page Converter could not
// write.  The queue must show it as failed, with the error, not printed.
TEST_F(CaptureQueueTest, AJobThatFailsAtItsCloseFailsInTheQueue) {
  const std::vector<uint8_t> onePage = capturetest::jobStream({{testkit::noisePage({64, 64}, 11)}});
  std::vector<uint8_t> cut = capturetest::jobStream({{testkit::noisePage({64, 64}, 12)}});
  cut.resize(cut.size() * 3 / 4);
  const struct {
    const char* name;
    std::vector<uint8_t> job;
    bool blockPage;     // a folder holds the name of the page's file
    int error;          // 0: any error
    const char* words;  // what the queue says of it
  } cases[] = {
      {"no page", capturetest::jobStream({}), false, CC_ERROR_NO_PAGE, "the job began no page."},
      {"cut off", cut, false, CC_ERROR_CUT_OFF, "the job's data ended inside a page"},
      {"last page unwritable", onePage, true, 0, "an image file cannot be"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ini_["Store"]["Output File"] = std::string("Closed") + std::to_string(&c - cases);
    if (c.blockPage) fs::create_directory(out_ + "/" + ini_["Store"]["Output File"] + ".00001.tif");
    uint32_t status = 0;
    std::string message;
    ASSERT_TRUE(printAndWait(c.job, &status, &message));
    EXPECT_EQ(status & (plat::spool::kJobError | plat::spool::kJobPrinted), plat::spool::kJobError) << status;
    const std::string sts = out_ + "/CapDone.STS";
    EXPECT_EQ(plat::profile::getInt("Status", "Status", 0, sts), 3);
    const int error = plat::profile::getInt("Status", "Error Status", 0, sts);
    if (c.error) {
      EXPECT_EQ(error, c.error);
    }
    EXPECT_NE(error, 0);
    EXPECT_NE(message.find("could not print the job (error " + std::to_string(error) + "): " + c.words),
              std::string::npos)
        << message;
    // Released at the close, as for every job: taken before the next one.
    EXPECT_TRUE(plat::ipc::wait(abort_, 0).signalled());
  }
  // The queue goes on: the next job prints.
  ini_["Store"]["Output File"] = "After";
  uint32_t status = 0;
  ASSERT_TRUE(printAndWait(onePage, &status));
  EXPECT_EQ(status & plat::spool::kJobPrinted, plat::spool::kJobPrinted) << status;
}

// A filter before the spooler that fails leaves the job's data cut short:
// the job reports the error instead of success.
TEST_F(CaptureQueueTest, AJobWhoseDataStopsInsideAPageEndsInError) {
  std::vector<uint8_t> job =
      capturetest::jobStream({{testkit::noisePage({64, 64}, 2)}, {testkit::noisePage({64, 64}, 3)}});
  job.resize(job.size() * 3 / 4);
  ASSERT_TRUE(printAndWait(job));
  const std::string sts = out_ + "/CapDone.STS";
  EXPECT_EQ(plat::profile::getInt("Status", "Status", 0, sts), 3);
  EXPECT_EQ(plat::profile::getInt("Status", "Error Status", 0, sts), CC_ERROR_CUT_OFF);
  EXPECT_EQ(plat::profile::getInt("Store", "Page Count", 0, sts), 2);
}

// The user cancels the job in the print queue while the capture printer
// waits for its start program: the job ends as an aborted one, with its
// status file and signals, instead of stopping half-way.
TEST_F(CaptureQueueTest, AJobCancelledInTheQueueEndsAsAborted) {
  const std::string started = rootPath("start.ran"), release = rootPath("start.release");
  const std::string start = rootPath("start.sh");
  std::ofstream(start) << "#!/bin/sh\ntouch " << started << "\nwhile [ ! -e " << release << " ]; do sleep 0.05; done\n";
  ::chmod(start.c_str(), 0755);
  ini_["Execution"]["Initial App Path"] = start;
  ini_["Store"]["Output File"] = "Cancelled";
  capturetest::writeIni(ini_);
  const std::vector<uint8_t> job = capturetest::jobStream({{testkit::noisePage({64, 64}, 6)}});
  plat::spool::Handle h = nullptr;
  ASSERT_EQ(plat::spool::openPrinter("Capture", h), 0u);
  plat::spool::DocInfo doc{"cancelled job", "", plat::spool::kRenderedDatatype};
  uint32_t jobId = 0, written = 0;
  ASSERT_EQ(plat::spool::startDocPrinter(h, doc, &jobId), 0u);
  ASSERT_EQ(plat::spool::writePrinter(h, job.data(), uint32_t(job.size()), &written), 0u);
  ASSERT_EQ(plat::spool::endDocPrinter(h), 0u);
  ASSERT_TRUE(testkit::waitUntil([&] { return fs::exists(started); }, std::chrono::seconds(20)));
  ASSERT_EQ(plat::spool::setJob(h, jobId, plat::spool::kJobControlCancel), 0u);
  // The server has signalled the backend once the job is no longer active.
  plat::spool::JobInfo info;
  EXPECT_TRUE(testkit::waitUntil(
      [&] { return plat::spool::getJob(h, jobId, info) == 0 && (info.status & plat::spool::kJobDeleted); }));
  std::ofstream(release).put('\n');
  plat::spool::closePrinter(h);
  ASSERT_TRUE(plat::ipc::wait(done_, 20000).signalled());
  const std::string sts = out_ + "/CapDone.STS";
  EXPECT_EQ(plat::profile::getInt("Status", "Status", 0, sts), 4);
  EXPECT_TRUE(plat::ipc::wait(abort_, 0).signalled());
  EXPECT_FALSE(fs::exists(out_ + "/Cancelled.00001.tif"));
  EXPECT_FALSE(fs::exists(finishArgs_));
}

// Converter cannot write the job's only page (a folder holds its name): no
// later request finds it gone, so the job's end must report the lost page.
TEST_F(CaptureQueueTest, APageConverterCouldNotWriteEndsTheJobInError) {
  ini_["Store"]["Output File"] = "Blocked";
  fs::create_directory(out_ + "/Blocked.00001.tif");
  ASSERT_TRUE(printAndWait(capturetest::jobStream({{testkit::noisePage({64, 64}, 7)}})));
  const std::string sts = out_ + "/CapDone.STS";
  EXPECT_EQ(plat::profile::getInt("Status", "Status", 0, sts), 3);
  EXPECT_NE(plat::profile::getInt("Status", "Error Status", 0, sts), 0);
}

// A start that fails once the document manager has been told the INI was
// read (here Converter cannot start its libraries): the manager waits for
// the completion, which must come, with the error in the status file, and
// the queue shows the job as failed.
TEST_F(CaptureQueueTest, AStartThatFailsAfterTheIniWasReadStillEndsWithAnErrorStatus) {
  ini_["File I/O library"]["Config"] = "Missing.cfg";
  ini_["Option"]["Wait Period"] = "200";
  uint32_t status = 0;
  ASSERT_TRUE(printAndWait(capturetest::jobStream({{testkit::noisePage({64, 64}, 9)}}), &status));
  EXPECT_EQ(status & plat::spool::kJobPrinted, 0u) << status;
  const std::string sts = out_ + "/CapDone.STS";
  EXPECT_EQ(plat::profile::getInt("Status", "Status", 0, sts), 3);
  EXPECT_EQ(plat::profile::getInt("Status", "Error Status", 0, sts), 107);
  EXPECT_EQ(plat::profile::getInt("Store", "Page Count", -1, sts), 0);
  EXPECT_FALSE(fs::exists(finishArgs_));
  // The abort semaphore was released once, as at a job's close.
  EXPECT_TRUE(plat::ipc::wait(abort_, 0).signalled());
  EXPECT_FALSE(plat::ipc::wait(abort_, 0).signalled());
  // The next job starts afresh.
  ini_["File I/O library"].erase("Config");
  ASSERT_TRUE(printAndWait(capturetest::jobStream({{testkit::noisePage({64, 64}, 10)}}), &status));
  EXPECT_EQ(plat::profile::getInt("Status", "Status", 0, sts), 2);
}

TEST_F(CaptureQueueTest, TheStartProgramMayRewriteTheIniBeforeAnyPage) {
  const std::string startArgs = rootPath("start.args");
  const std::string start = rootPath("start.sh");
  const std::string ini = capturetest::driverDir() + "/capdrv.ini";
  std::ofstream(start) << "#!/bin/sh\necho \"$@\" > " << startArgs
                       << "\nsed -i 's/^Output File=.*/Output File=Started/' '" << ini << "'\n";
  ::chmod(start.c_str(), 0755);
  ini_["Execution"]["Initial App Path"] = start;
  ini_["Store"]["Output File"] = "Before";
  ini_["Option"]["Exe SW"] = "0";
  ASSERT_TRUE(printAndWait(capturetest::jobStream({{testkit::noisePage({40, 30}, 5)}})));
  EXPECT_EQ(testkit::readFile(startArgs), "/S " + out_ + "\\CapDone.STS\n");
  EXPECT_TRUE(fs::exists(out_ + "/Started.00001.tif"));
  EXPECT_FALSE(fs::exists(out_ + "/Before.00001.tif"));
  EXPECT_EQ(plat::profile::getText("Store", "Output File", "", out_ + "/CapDone.STS"), "Started.tif");
}

}  // namespace

namespace {

TEST_F(CaptureQueueTest, WithoutSignalNamesTheOnlySignalIsTheIniSemaphore) {
  // The document manager empties the names at the end of its conversions.
  ini_ = {{"Store", {{"Output Dir", out_}, {"Output File", "Quiet"}}},
          {"Signal", {{"Object Name", ""}}},
          {"Option", {{"Exe SW", "2"}}}};
  capturetest::writeIni(ini_);
  std::string message;
  const uint32_t status = printBytes("Capture", capturetest::jobStream({{testkit::noisePage({30, 20}, 8)}}),
                                     plat::spool::kRenderedDatatype, &message);
  EXPECT_EQ(status & plat::spool::kJobPrinted, plat::spool::kJobPrinted) << status;
  // No program takes the pages (as installed, before any conversion): the
  // job's state says where they are.
  EXPECT_NE(message.find("No program is set to take in the pages, so they stay in " + out_ + "."), std::string::npos)
      << message;
  EXPECT_TRUE(plat::ipc::wait(iniRead_, 0).signalled());
  EXPECT_FALSE(plat::ipc::wait(done_, 0).signalled());
  EXPECT_FALSE(plat::ipc::wait(abort_, 0).signalled());
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(out_)) files.push_back(e.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{"Quiet.00001.bmp"});
}

}  // namespace
