// The TIFF lock against a second process, the page merge, and the page
// fitting of documents and cover sheets, checked with tiffinfo and
// SheetKit's own check.
#include "support.h"

#include <dispatcher/messages.h>
#include <dispatcher/page_fitter.h>
#include <faxtools/sheetkit_api.h>
#include <dispatcher/tiff_lock.h>

#include <plat/imagekit.h>
#include <plat/ipc.h>
#include <plat/path.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <testkit/fixture.h>
#include <testkit/tiff_builder.h>
#include <testkit/tools.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <regex>
#include <thread>

namespace dispatcher {
namespace {

namespace kit = plat::imagekit;
using namespace std::chrono_literals;

// What tiffinfo says of each page.
struct PageFacts {
  uint32_t width = 0, height = 0;
  double xDpi = 0, yDpi = 0;
  std::string compression;
};
// Reads the printed text in three passes: the size matches create the pages, then the nth
// resolution line and the nth compression line go to the nth page. This holds only while tiffinfo
// prints both lines for each page, since one left out would shift the values of the pages after
// it.
std::vector<PageFacts> tiffinfo(const std::string& path) {
  const testkit::ToolRun run = testkit::runTool({"tiffinfo", path});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::vector<PageFacts> pages;
  std::smatch m;
  std::string out = run.out;
  const std::regex size("Image Width: (\\d+) Image Length: (\\d+)"), res("Resolution: ([\\d.]+), ([\\d.]+)"),
      comp("Compression Scheme: ([^\\n]+)");
  for (std::string::const_iterator at = out.begin(); std::regex_search(at, out.cend(), m, size); at = m[0].second)
    pages.push_back({uint32_t(std::stoul(m[1])), uint32_t(std::stoul(m[2])), 0, 0, {}});
  size_t i = 0;
  // The bound on i is tested first, so a surplus match can't write past the pages found above.
  for (std::string::const_iterator at = out.begin(); i < pages.size() && std::regex_search(at, out.cend(), m, res);
       at = m[0].second, ++i)
    pages[i].xDpi = std::stod(m[1]), pages[i].yDpi = std::stod(m[2]);
  i = 0;
  for (std::string::const_iterator at = out.begin(); i < pages.size() && std::regex_search(at, out.cend(), m, comp);
       at = m[0].second, ++i)
    pages[i].compression = m[1];
  return pages;
}

// Whether the pixel is black (whatever the page's palette order).
bool black(const kit::Bitmap& bm, uint32_t x, uint32_t topY) {
  // Pixels are packed eight to a byte, the leftmost in the high bit: x = 10 is byte 1 under mask
  // 0x20.
  const bool bit = bm.line(topY)[x / 8] & (0x80u >> (x % 8));
  // Palette entries are four bytes apart, so a set bit picks the second one. Black means that its
  // three colour bytes average less than 128.
  const uint8_t* p = bm.palette() + (bit ? 4 : 0);
  return p[0] + p[1] + p[2] < 3 * 128;
}

class PagesTest : public testkit::SuiteRootTest {
 protected:
  // A failed ASSERT in SetUp makes googletest skip the test body, so no test runs without the kit.
  void SetUp() override {
    SuiteRootTest::SetUp();
    std::string why;
    ASSERT_TRUE(kit_.load(why)) << why;
    net_.load();
  }
  SheetKitApi kit_;
  NetworkApi net_;
  Messages messages_{testing::shippedLabels()};
};

TEST_F(PagesTest, TheLockIsWaitedForWhileASecondProcessHoldsIt) {
  const std::string name = "Norvalent.Test.FaxDocument";
  testkit::ToolProcess holder;
  const std::string helper = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "dispatcher_lock_holder");
  ASSERT_TRUE(holder.start({helper, name}));
  // Waiting for this line makes sure the other process has the lock before the first attempt
  // below.
  ASSERT_EQ(holder.readLine(10s), "held");

  plat::ui::script::Script script;  // no box may come
  const TiffLock lock(kit_, net_, messages_, name, 50);
  EXPECT_EQ(lock.lock(), 0);  // a time-out is silent

  // The waiting lock gets the mutex once the holder lets it go.
  std::atomic<bool> released{false};
  std::thread release([&] {  // the holder lets go only once the lock is waiting
    std::this_thread::sleep_for(300ms);
    // Set before the holder is let go: the other way round, wait() could return before the flag is
    // set and the check below would fail by chance.
    released = true;
    holder.closeInput();
  });
  const int32_t handle = lock.wait();
  EXPECT_TRUE(released);
  // Joined before the next ASSERT, because a fatal failure returns at once and destroying a thread
  // that is still joinable ends the whole process.
  release.join();
  ASSERT_GT(handle, 0);
  EXPECT_EQ(holder.wait(10s), 0);
  lock.unlock(handle);
  const int32_t again = lock.lock();
  EXPECT_GT(again, 0);
  lock.unlock(again);
  EXPECT_TRUE(script.asked().empty());

  // Releasing a lock that is not held says so.
  script.messageBox(plat::ui::id::Ok);
  lock.unlock(again);
  ASSERT_EQ(script.asked().size(), 1u);
  EXPECT_EQ(script.asked()[0].text, messages_.labels().get("Message38"));
}

TEST_F(PagesTest, AMutexThatCannotBeMadeEndsBothLocksWithOneBoxEach) {
  // A name held by another kind of object cannot become a mutex.
  plat::ipc::Event event;
  // The event stays in scope to the end of the test, so the name is taken during both attempts.
  ASSERT_EQ(plat::ipc::Event::create("Norvalent.Test.NotAMutex", plat::ipc::Event::Reset::Manual, false, event),
            plat::ipc::Result::Ok);
  plat::ui::script::Script script;
  script.messageBox(plat::ui::id::Ok).messageBox(plat::ui::id::Ok);
  const TiffLock lock(kit_, net_, messages_, "Norvalent.Test.NotAMutex", 50);
  EXPECT_EQ(lock.lock(), 0);
  EXPECT_EQ(lock.wait(), 0);  // gives up instead of trying for ever
  ASSERT_EQ(script.asked().size(), 2u);
  for (const auto& a : script.asked()) {
    EXPECT_EQ(a.text, messages_.labels().get("Message36"));
    EXPECT_EQ(a.style, plat::ui::mb::IconError);
  }
}

TEST_F(PagesTest, MergesAppendPagesAndReportFailures) {
  const std::string a = rootPath("a.tif"), b = rootPath("b.tif"), joined = rootPath("joined.tif");
  testing::writeBilevelTiff(a, 1728, 200, 200, 200, 2);
  testing::writeBilevelTiff(b, 1728, 300, 200, 200, 3);
  // Junk is left at the target so that the page count below also proves that the first merge
  // replaces an old file.
  ASSERT_TRUE(testkit::writeFile(joined, "an old file"));
  plat::ui::script::Script script;
  // The same state goes through every call: the first merge with a fresh one starts the target
  // anew, the next one appends to it.
  MergeState state;
  // mergeTiff returns true on failure, so false is the good outcome.
  EXPECT_FALSE(mergeTiff(kit_, messages_, a, joined, state));
  EXPECT_FALSE(mergeTiff(kit_, messages_, b, joined, state));
  const auto pages = tiffinfo(joined);
  ASSERT_EQ(pages.size(), 5u);
  // The last page of a and the first of b, told apart by height, show that b's pages follow a's.
  EXPECT_EQ(pages[1].height, 200u);
  EXPECT_EQ(pages[2].height, 300u);
  script.messageBox(plat::ui::id::Ok);
  EXPECT_TRUE(mergeTiff(kit_, messages_, rootPath("missing.tif"), joined, state));
  ASSERT_EQ(script.asked().size(), 1u);
  EXPECT_EQ(script.asked()[0].text, messages_.labels().get("Message17"));
  EXPECT_EQ(script.asked()[0].caption, messages_.labels().get("MessageCaption6"));
}

// The turn, pad and scale rules of the fitting, one page each.
TEST_F(PagesTest, PagesAreTurnedPaddedOrScaledToAFaxWidth) {
  // The size is the widest paper allowed: 0 is 8.64 inches, 1 is 10.24 and 2 is 12.16, while 7
  // leaves the width alone. A page is padded to the narrowest of these widths that holds it, and
  // scaled down only when it is wider than its size allows. With size 0, 2048 dots at 200 dpi are
  // too wide, so the height becomes 3000 x 1728 / 2048 = 2531.
  struct Case {
    int32_t size;
    uint32_t width, height, xDpi, yDpi;
    // Fitted widths are inches times the horizontal resolution after any turn, rounded: 8.64 x 203
    // gives 1754. A page of 2200 x 850 dots at 200 x 100 dpi is turned to 850 dots at 100 dpi,
    // which is 8.5 inches, and padded to 864.
    uint32_t fittedWidth, fittedHeight, fittedX, fittedY;
    const char* what;
  } cases[] = {
      {0, 1728, 3000, 200, 200, 1728, 3000, 200, 200, "exact width: unchanged"},
      {0, 1728, 3000, 203, 196, 1754, 3000, 203, 196, "8.51 inches padded to 8.64 x 203 dots"},
      {0, 1700, 3000, 200, 200, 1728, 3000, 200, 200, "8.5 inches padded"},
      {0, 2048, 3000, 200, 200, 1728, 2531, 200, 200, "10.24 inches scaled to 8.64, height by the same factor"},
      {1, 1800, 3000, 200, 200, 2048, 3000, 200, 200, "9 inches padded to 10.24"},
      {0, 1800, 3000, 200, 200, 1728, 2880, 200, 200, "9 inches scaled to 8.64"},
      {1, 2200, 3000, 200, 200, 2048, 2793, 200, 200, "11 inches scaled to 10.24"},
      {2, 2048, 3000, 200, 200, 2048, 3000, 200, 200, "exactly 10.24 inches: unchanged"},
      {2, 2300, 3000, 200, 200, 2432, 3000, 200, 200, "11.5 inches padded to 12.16"},
      {0, 2200, 1700, 200, 200, 1728, 2200, 200, 200, "11 x 8.5 landscape turned, then padded to 8.64"},
      {0, 1600, 1200, 200, 200, 1728, 1200, 200, 200, "8 x 6 landscape not turned, padded"},
      {0, 2200, 850, 200, 100, 864, 2200, 100, 200, "turned: the resolutions are exchanged"},
      {7, 2200, 1700, 200, 200, 1700, 2200, 200, 200, "another size: turned, width left"},
      {7, 1500, 3000, 200, 200, 1500, 3000, 200, 200, "another size: width left"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string source = rootPath("source.tif"), fitted = rootPath("fitted.tif");
    testing::writeBilevelTiff(source, c.width, c.height, c.xDpi, c.yDpi);
    const FitResult r = fitPagesToFaxWidth(fitted, source, c.size);
    ASSERT_TRUE(r.ok()) << r.what;
    const auto pages = tiffinfo(fitted);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].width, c.fittedWidth);
    EXPECT_EQ(pages[0].height, c.fittedHeight);
    EXPECT_EQ(pages[0].xDpi, c.fittedX);
    EXPECT_EQ(pages[0].yDpi, c.fittedY);
    EXPECT_EQ(pages[0].compression, "CCITT Group 3");
    EXPECT_EQ(kit_.tiffCheck(fitted.c_str()), 1);
  }
}

TEST_F(PagesTest, ContentKeepsItsPlace) {
  const std::string source = rootPath("source.tif"), fitted = rootPath("fitted.tif");
  kit::Bitmap bm;
  // Padding: the mark stays top left, the new strip on the right is white.
  testing::writeBilevelTiff(source, 1700, 100, 200, 200, 1, 40);
  ASSERT_TRUE(fitPagesToFaxWidth(fitted, source, 0).ok());
  ASSERT_EQ(kit::load(fitted, 1, 1, bm), kit::Status::Ok);
  // The source carries a black square of 40 dots in its top left corner, so (39, 39) is its last
  // dot and (40, 40) lies just outside.
  EXPECT_TRUE(black(bm, 0, 0));
  EXPECT_TRUE(black(bm, 39, 39));
  EXPECT_FALSE(black(bm, 40, 40));
  for (uint32_t x = 1700; x < 1728; ++x) EXPECT_FALSE(black(bm, x, 0)) << x;
  // A quarter turn counter-clockwise moves the top left corner to the bottom left.
  testing::writeBilevelTiff(source, 2200, 1700, 200, 200, 1, 40);
  ASSERT_TRUE(fitPagesToFaxWidth(fitted, source, 0).ok());
  ASSERT_EQ(kit::load(fitted, 1, 1, bm), kit::Status::Ok);
  // Turned the other way, the mark would be at the top right; not turned, it would cover (5, 5).
  // Rows count from the top, so height - 5 lies within the mark's 40 rows.
  EXPECT_TRUE(black(bm, 5, bm.height() - 5));
  EXPECT_FALSE(black(bm, 5, 5));
}

TEST_F(PagesTest, EveryPageIsFittedInOrderAndTheDestinationReplaced) {
  const std::string source = rootPath("source.tif"), fitted = rootPath("fitted.tif");
  // Five pages of growing heights, built through the merge.
  MergeState state;
  for (uint32_t p = 0; p < 5; ++p) {
    // The height 100 + p marks each page, so a changed order shows; the widths run from 8 to 10
    // inches in half-inch steps.
    testing::writeBilevelTiff(rootPath("p.tif"), 1600 + 100 * p, 100 + p, 200, 200);
    ASSERT_FALSE(mergeTiff(kit_, messages_, rootPath("p.tif"), source, state));
  }
  // Seven old pages are more than the five new ones, so any that survived would show in the count.
  testing::writeBilevelTiff(fitted, 1728, 50, 200, 200, 7);  // left from an earlier send
  const FitResult r = fitPagesToFaxWidth(fitted, source, 1);
  ASSERT_TRUE(r.ok()) << r.what;
  EXPECT_EQ(r.pages, 5u);
  const auto pages = tiffinfo(fitted);
  ASSERT_EQ(pages.size(), 5u);
  // 8 and 8.5 inches padded to 8.64, 9 to 10 inches padded to 10.24.
  const uint32_t widths[] = {1728, 1728, 2048, 2048, 2048};
  for (uint32_t p = 0; p < 5; ++p) {
    EXPECT_EQ(pages[p].height, 100 + p) << p;
    EXPECT_EQ(pages[p].width, widths[p]) << p;
  }
  // Only the first page when asked for one.
  ASSERT_TRUE(fitPagesToFaxWidth(fitted, source, 1, 1).ok());
  EXPECT_EQ(tiffinfo(fitted).size(), 1u);
}

TEST_F(PagesTest, PagesWithoutResolutionOrBeyondTheLimitsAreRefused) {
  const std::string source = rootPath("source.tif"), fitted = rootPath("fitted.tif");
  // This text stands in for an earlier result: each refusal below must leave it as it was.
  ASSERT_TRUE(testkit::writeFile(fitted, "kept"));
  // A page whose XResolution is 0 / 1.
  testkit::TiffBuilder zero;
  // A row takes 1728 / 8 = 216 bytes, so the strip holds the ten rows declared and only the
  // resolution stands in the way of fitting.
  zero.page()
      .longValue(256, 1728)
      .longValue(257, 10)
      .shortValue(258, 1)
      .shortValue(259, 1)
      .shortValue(262, 0)
      .rational(282, 0, 1)
      .rational(283, 200, 1)
      .strips({std::string(10 * 216, '\0')});
  ASSERT_TRUE(testkit::writeFile(source, zero.build()));
  FitResult r = fitPagesToFaxWidth(fitted, source, 0);
  EXPECT_EQ(r.status, FitResult::Status::NoResolution);
  EXPECT_EQ(r.page, 1u);
  EXPECT_EQ(testkit::readFile(fitted), "kept");
  // A page whose padded copy passes the kit's limits (8.64 inches at
  // 10000 dots per inch).
  testing::writeBilevelTiff(source, 100, 2, 10000, 10000);
  // The source is only 100 dots wide; it is the result, 8.64 x 10000 = 86400 dots, that is
  // refused. A limit checked against the source alone would let this page through.
  r = fitPagesToFaxWidth(fitted, source, 0);
  EXPECT_EQ(r.status, FitResult::Status::TooLarge) << r.what;
  EXPECT_EQ(testkit::readFile(fitted), "kept");
  EXPECT_FALSE(plat::path::exists(fitted + ".part"));
  // A source that is missing and one that is no TIFF give different results, so a caller can tell
  // them apart.
  EXPECT_EQ(fitPagesToFaxWidth(fitted, rootPath("missing.tif"), 0).status, FitResult::Status::NoSource);
  ASSERT_TRUE(testkit::writeFile(source, "not a TIFF"));
  EXPECT_EQ(fitPagesToFaxWidth(fitted, source, 0).status, FitResult::Status::Unreadable);
  EXPECT_EQ(testkit::readFile(fitted), "kept");
}

}  // namespace
}  // namespace dispatcher
