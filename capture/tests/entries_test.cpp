// The spooler entries: capdrv's forwarding and its handling of null
// handles, and the counts and states of capdrvcm's entries.
#include "capdrvcm.h"
#include "capture_support.h"
#include "logs.h"

#include <plat/folders.h>
#include <plat/library.h>
#include <plat/path.h>
#include <testkit/fixture.h>

#include <filesystem>
#include <fstream>
#include <regex>

namespace {

namespace fs = std::filesystem;

using EntriesTest = testkit::SuiteRootTest;

std::string errorLogText() {
  std::ifstream in(capture::errorLogPath());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(EntriesTest, CapdrvIgnoresNullHandlesAndReportsAFailedStart) {
  capturetest::installDriverFiles();
  plat::Library capdrv = plat::Library::load(plat::path::join(capturetest::driverDir(), "capdrv.so"));
  ASSERT_TRUE(capdrv) << capdrv.error();
  auto startDoc = capdrv.function<void* (*)(void*, uint32_t)>("DrvSplStartDoc");
  auto write = capdrv.function<int (*)(void*, const void*, uint32_t, uint32_t*)>("DrvSplWritePrinter");
  auto startPage = capdrv.function<int (*)(void*)>("DrvSplStartPage");
  auto endPage = capdrv.function<int (*)(void*)>("DrvSplEndPage");
  auto endDoc = capdrv.function<void (*)(void*)>("DrvSplEndDoc");
  auto close = capdrv.function<void (*)(void*)>("DrvSplClose");
  auto abort = capdrv.function<int (*)(void*)>("DrvSplAbort");
  auto closeJob = capdrv.function<int (*)(void*, int32_t*)>("DrvSplCloseJob");
  ASSERT_TRUE(startDoc && write && startPage && endPage && endDoc && close && abort && closeJob);
  uint32_t written = 7;
  EXPECT_EQ(write(nullptr, "x", 1, &written), 0);
  EXPECT_EQ(startPage(nullptr), 0);
  EXPECT_EQ(endPage(nullptr), 0);
  endDoc(nullptr);
  abort(nullptr);
  close(nullptr);
  int32_t code = 0;
  EXPECT_EQ(closeJob(nullptr, &code), 0);  // no job: not done, error 58
  EXPECT_EQ(code, 58);

  // A stale line of an earlier job goes; a start without a spooler printer
  // fails in capdrvcm and then in capdrv.
  std::ofstream(capture::errorLogPath()) << "old";
  EXPECT_EQ(startDoc(nullptr, 4), nullptr);
  const std::string log = errorLogText();
  EXPECT_TRUE(std::regex_match(log, std::regex(R"(\[\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\]: \[Capdrvcmn\]ccDrvSplStartDoc\(\):)"
                                               R"(Error=36:GetPrinter\(5\):System Last Error=6\n)"
                                               R"(CAPDRV:DrvSplStartDoc\(\):Error=60:Draiver Handle wasn't created\.)")))
      << log;

  // Without capdrvcm in the driver directory.
  fs::remove(plat::path::join(capturetest::driverDir(), "capdrvcm.so"));
  EXPECT_EQ(startDoc(nullptr, 5), nullptr);
  EXPECT_EQ(errorLogText().rfind("CAPDRV:DrvSplStartDoc():Error=33:LoadLibraryA([", 0), 0u) << errorLogText();
}

TEST_F(EntriesTest, CountsAndTheAbortOfARunningJob) {
  CCDRVHANDLE* rec = capture::newJobRecord();
  rec->lStatus = CC_STATUS_RUNNING;
  rec->lLogSw = 2;
  capture::resetTraceLog();
  capture::setTraceLevel(2);
  EXPECT_EQ(capture::ccDrvSplStartPage(rec), 1);
  EXPECT_EQ(capture::ccDrvSplStartPage(rec), 1);
  EXPECT_EQ(capture::ccDrvSplEndPage(rec), 1);
  const uint8_t data[] = {'n', 'o', 'i', 's', 'e'};
  uint32_t written = 0;
  EXPECT_EQ(capture::ccDrvSplWritePrinter(rec, data, 5, &written), 1);
  capture::ccDrvSplAbort(rec);
  written = 0;
  // After the abort the bytes are reported written but not taken.
  EXPECT_EQ(capture::ccDrvSplWritePrinter(rec, data, 5, &written), 0);
  EXPECT_EQ(written, 5u);
  EXPECT_EQ(rec->lStatus, CC_STATUS_ABORTED);
  EXPECT_EQ(rec->lWritePrinterCount, 2);
  EXPECT_EQ(capture::ccDrvSplStartPage(nullptr), 0);
  EXPECT_EQ(capture::ccDrvSplEndPage(nullptr), 0);
  capture::setTraceLevel(0);
  std::ifstream in(capture::traceLogPath());
  const std::string trace((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(trace.find("Status=4,Error=0,StPgCnt=2,EdPgCnt=1,WpCnt=2"), std::string::npos) << trace;
  EXPECT_NE(trace.find("[[Capdrvcmn]ccDrvSplStartPage]:START :所要時間             :ページ開始"), std::string::npos) << trace;
  capture::freeJobRecord(rec);
}

}  // namespace
