// The fax printer through a private cupsd: a text file printed by CUPS's
// own filters into raster, made fax pages by the backend and appended to
// the file the registry names, the second job after the first, and a job
// that waits while another process holds the lock.
#include <plat/imagekit.h>
#include <plat/ipc.h>
#include <plat/path.h>
#include <plat/registry.h>
#include <plat/spool_fax.h>
#include <testkit/cupsd.h>
#include <testkit/fixture.h>
#include <testkit/tools.h>
#include <testkit/wait.h>

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

using namespace std::chrono_literals;
namespace ik = plat::imagekit;

constexpr const char* kFaxKey = "SOFTWARE\\Norvalent Test\\Fax Tools";

class FaxPrinterTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    const std::string backend = plat::path::join(plat::path::programFolder(), "NvFaxBackend");
    cupsd_ = std::make_unique<testkit::Cupsd>(std::vector<std::pair<std::string, std::string>>{{"nvfax", backend}},
                                              root());
    ASSERT_TRUE(cupsd_->running()) << cupsd_->failure();
    plat::registry::Key key;
    ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine, kFaxKey, key),
              plat::registry::Result::Ok);
    target = rootPath("spool/FaxDoc.tif");
    plat::path::ensureFolder(rootPath("spool"));
    key.setString("TIFFFILE NAME", target);
    key.setString("OBJECT NAME", "FaxPrinterTest.Pages");
    ASSERT_EQ(plat::spool::addFaxPrinter("Norvalent Fax", kFaxKey), 0u);
  }
  void TearDown() override {
    if (HasFailure() && cupsd_) std::fprintf(stderr, "cupsd error_log:\n%s\n", cupsd_->errorLog().c_str());
    cupsd_.reset();
    SuiteRootTest::TearDown();
  }
  // Prints a text of `lines` numbered lines; the job's id.
  int print(int lines) {
    std::string text;
    for (int i = 1; i <= lines; ++i) text += "Line " + std::to_string(i) + " of the letter to fax\n";
    const std::string file = rootPath("letter" + std::to_string(++jobs_) + ".txt");
    EXPECT_TRUE(testkit::writeFile(file, text));
    const int id = cupsPrintFile(plat::spool::faxPrinterQueue("Norvalent Fax").c_str(), file.c_str(), "letter", 0, nullptr);
    EXPECT_GT(id, 0) << cupsLastErrorString();
    return id;
  }
  static bool completed(int id) {
    cups_job_t* list = nullptr;
    const int n = cupsGetJobs(&list, plat::spool::faxPrinterQueue("Norvalent Fax").c_str(), 0, CUPS_WHICHJOBS_ALL);
    bool done = false;
    for (int i = 0; i < n; ++i)
      if (list[i].id == id) done = list[i].state == IPP_JSTATE_COMPLETED;
    cupsFreeJobs(n, list);
    return done;
  }
  uint32_t pages() {
    ik::Probe p;
    return ik::probe(target, 1, p) == ik::Status::Ok ? p.pages : 0;
  }

  std::unique_ptr<testkit::Cupsd> cupsd_;
  std::string target;
  int jobs_ = 0;
};

TEST_F(FaxPrinterTest, PrintedTextBecomesFaxPagesAppendedUnderTheLock) {
  EXPECT_EQ(plat::spool::faxKeyOfUri(plat::spool::faxPrinterUri(kFaxKey)), kFaxKey);
  EXPECT_EQ(plat::spool::faxKeyOfUri("norvalent:/x"), "");
  const int first = print(90);  // two pages of text
  ASSERT_TRUE(testkit::waitUntil([&] { return completed(first); }, 60s)) << cupsd_->errorLog();
  ASSERT_EQ(pages(), 2u);
  const testkit::ToolRun info = testkit::runTool({"tiffinfo", target});
  EXPECT_NE(info.out.find("CCITT Group 3"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("Resolution: 200, 200"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("Bits/Sample: 1"), std::string::npos) << info.out;
  ik::Bitmap page;
  ASSERT_EQ(ik::load(target, 1, 1, page), ik::Status::Ok);
  EXPECT_NEAR(page.width(), 1653, 1);  // A4 at 200 dpi
  size_t black = 0;
  for (uint32_t y = 0; y < page.height(); ++y)
    for (uint32_t b = 0; b < page.stride(); ++b) black += page.row(y)[b] != 0xFF;
  EXPECT_GT(black, 100u) << "the text is on the page";

  // A second job while another process holds the lock: it waits, then its
  // page follows the first job's.
  plat::ipc::Mutex held;
  ASSERT_EQ(plat::ipc::Mutex::create("FaxPrinterTest.Pages", true, held), plat::ipc::Result::Ok);
  const int second = print(3);
  ASSERT_TRUE(testkit::waitUntil([&] { return cupsd_->errorLog().find("Started backend") != std::string::npos &&
                                               cupsd_->errorLog().find("PAGE: 1 1") != std::string::npos; },
                                 60s));
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(completed(second));
  EXPECT_EQ(pages(), 2u);
  held.release();
  ASSERT_TRUE(testkit::waitUntil([&] { return completed(second); }, 60s)) << cupsd_->errorLog();
  EXPECT_EQ(pages(), 3u);
}

}  // namespace
