/*
 * Gives each test its own suite root and its own cupsd, then offers helpers that build up a
 * printer and push a job through it. The order matters: a test adds the driver first, because the
 * printer helper names that driver, and only then prints by printer name. Printing goes through
 * the public spool calls, and the result is found by polling the job until the server has finished
 * with it. Output lands in a file under the suite root, so a test can compare it byte for byte.
 */
#pragma once
// A suite root, a private cupsd with the suite's backend, a driver with a
// small PPD, a file port and a suite printer on it.
#include <gtest/gtest.h>
#include <plat/path.h>
#include <plat/spool.h>
#include <testkit/cupsd.h>
#include <testkit/fixture.h>

#include <chrono>
#include <memory>
#include <thread>

namespace spooltest {

// Ends with a newline, so a test can append further options directly to it.
inline const char* kTestPpd =
    "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
    "*LanguageEncoding: ISOLatin1\n*PCFileName: \"NVTEST.PPD\"\n*Manufacturer: \"Norvalent\"\n"
    "*Product: \"(Test Printer)\"\n*ModelName: \"Norvalent Test\"\n*ShortNickName: \"Norvalent Test\"\n"
    "*NickName: \"Norvalent Test\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: False\n"
    "*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n*LandscapeOrientation: Plus90\n"
    "*TTRasterizer: Type42\n*OpenUI *PageSize: PickOne\n*DefaultPageSize: A4\n"
    "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n*CloseUI: *PageSize\n"
    "*DefaultPageRegion: A4\n*PageRegion A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
    "*DefaultImageableArea: A4\n*ImageableArea A4/A4: \"0 0 595 842\"\n"
    "*DefaultPaperDimension: A4\n*PaperDimension A4/A4: \"595 842\"\n";

class SpoolTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    testkit::SuiteRootTest::SetUp();
    const std::string backend = plat::path::join(plat::path::programFolder(), "NvSpoolBackend");
    // The base SetUp has to come first, since the server is made with root().
    cupsd_ = std::make_unique<testkit::Cupsd>(std::vector<std::pair<std::string, std::string>>{{"norvalent", backend}},
                                              root());
    // A fatal failure here makes GoogleTest skip the test body, but TearDown still runs.
    ASSERT_TRUE(cupsd_->running()) << cupsd_->failure();
  }
  void TearDown() override {
    if (HasFailure() && cupsd_) std::fprintf(stderr, "cupsd error_log:\n%s\n", tail(cupsd_->errorLog()).c_str());
    // Destroyed before the base TearDown, the reverse of SetUp; the log above has to be read
    // before this.
    cupsd_.reset();
    testkit::SuiteRootTest::TearDown();
  }
  static std::string tail(const std::string& s) { return s.size() > 6000 ? s.substr(s.size() - 6000) : s; }

  // A driver "Norvalent Test" with the PPD as its data file.
  void addDriver() {
    const std::string dir = plat::path::join(root(), "driverfiles");
    plat::path::ensureFolder(dir);
    ASSERT_TRUE(testkit::writeFile(dir + "/NVTEST.PPD", kTestPpd));
    // Plain text without the DrvEnableDriver name, which a graphics driver's image in
    // spool_test.cpp carries to get the raster filter into its queue PPD.
    ASSERT_TRUE(testkit::writeFile(dir + "/nvdrv.so", "driver"));
    plat::spool::DriverInfo d;
    d.name = "Norvalent Test";
    d.driverPath = dir + "/nvdrv.so";
    d.dataFile = dir + "/NVTEST.PPD";
    d.configFile = dir + "/nvdrv.so";
    ASSERT_EQ(plat::spool::addPrinterDriver(3, d), 0u);
  }

  // A printer on a new file port; returns the port's path.
  std::string addPrinter(const std::string& name) {
    const std::string port = plat::path::join(root(), name + ".prn");
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value. The port
    // comes before the printer, because addPrinter refuses an unknown port.
    EXPECT_EQ(plat::spool::addPort(plat::spool::kLocalMonitor, port), 0u);
    plat::spool::PrinterInfo info;
    info.name = name;
    info.portName = port;
    info.driverName = "Norvalent Test";
    EXPECT_EQ(plat::spool::addPrinter(info, nullptr), 0u);
    return port;
  }

  // Waits until the job is no longer active; its final status bits.
  static uint32_t waitForJob(plat::spool::Handle h, uint32_t jobId, std::string* message = nullptr) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    plat::spool::JobInfo info;
    while (std::chrono::steady_clock::now() < deadline) {
      // A failed query counts as not finished yet and is tried again. One of the three bits is
      // enough, but the whole status is returned, so callers mask it.
      if (plat::spool::getJob(h, jobId, info) == 0 &&
          (info.status & (plat::spool::kJobPrinted | plat::spool::kJobError | plat::spool::kJobDeleted))) {
        if (message) *message = info.statusText;
        return info.status;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Timed out after 30 seconds: no final bit is set and message is left untouched.
    return 0;
  }

  // Prints bytes as one job; returns the final status.
  static uint32_t printBytes(const std::string& printer, const std::vector<uint8_t>& bytes, const char* datatype,
                             std::string* message = nullptr) {
    plat::spool::Handle h = nullptr;
    EXPECT_EQ(plat::spool::openPrinter(printer, h), 0u);
    plat::spool::DocInfo doc{"test job", "", datatype};
    uint32_t jobId = 0;
    EXPECT_EQ(plat::spool::startDocPrinter(h, doc, &jobId), 0u);
    EXPECT_EQ(plat::spool::startPagePrinter(h), 0u);
    // Written in uneven pieces, as a renderer's buffer would.
    for (size_t at = 0; at < bytes.size(); at += 1000) {
      uint32_t written = 0;
      // 2500 bytes go as 1000, 1000 and 500; an empty job makes no write at all.
      const auto n = static_cast<uint32_t>(std::min<size_t>(1000, bytes.size() - at));
      EXPECT_EQ(plat::spool::writePrinter(h, bytes.data() + at, n, &written), 0u);
      EXPECT_EQ(written, n);
    }
    EXPECT_EQ(plat::spool::endPagePrinter(h), 0u);
    EXPECT_EQ(plat::spool::endDocPrinter(h), 0u);
    // The wait queries through h, so the printer is closed only afterwards.
    const uint32_t status = waitForJob(h, jobId, message);
    plat::spool::closePrinter(h);
    return status;
  }

  std::unique_ptr<testkit::Cupsd> cupsd_;
};

}  // namespace spooltest
