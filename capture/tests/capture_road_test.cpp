// Another program's PDF printed with lp to a capture queue whose graphics
// driver is the printer driver's colour build: the private cupsd makes
// raster of it, the suite's raster filter renders it through the driver's
// colour bands, and the backend hands the stream to capdrv, which writes
// the page as an image file and a status file.
#include "capture_fixture.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <capture/records.h>
#include <plat/ipc.h>
#include <plat/path.h>
#include <plat/profile.h>
#include <plat/spool.h>
#include <plat/spool_backend.h>
#include <testkit/pages.h>
#include <testkit/tools.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class CaptureRoadTest : public capturetest::CaptureSpoolTest {
 protected:
  void SetUp() override {
    spooltest::SpoolTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(
        setUpCapture("Norvalent Capture Colour", "QTXNTIPM.so", CAPTURE_PPD, {"Pack32.so", "QTXJBIG.so"}));
    std::vector<plat::spool::PrinterInfo> printers;
    ASSERT_EQ(plat::spool::enumPrinters(plat::spool::kEnumLocal, 2, printers), 0u);
    for (const auto& p : printers)
      if (p.name == "Capture") queue_ = p.queue;
    ASSERT_FALSE(queue_.empty());
  }
  std::string queue_;
};

// Boxes on whole pixels of the 300 dpi raster: two near the top, one across
// the middle, one at the foot (in the page's second colour band).
struct RoadBox {
  double x, y, w, h;  // points
  int px, py;         // a pixel inside, near the box's corner
  int outX, outY;     // a pixel just outside
};
const RoadBox kRoadBoxes[] = {
    {72, 72, 144, 36, 310, 310, 290, 310},       // 300..900 x 300..450 pixels
    {360, 72, 72, 72, 1790, 590, 1650, 610},     // 1500..1800 x 300..600
    {72, 396, 432, 36, 1200, 1700, 2110, 1700},  // 300..2100 x 1650..1800
    {144, 720, 72, 72, 700, 3290, 700, 3310},    // 600..900 x 3000..3300
};
// The boxes' colours (R, G, B) on each page.
const uint8_t kRoadColours[2][4][3] = {
    {{255, 0, 0}, {0, 0, 255}, {0, 0, 0}, {0, 255, 0}},
    {{0, 255, 0}, {255, 0, 0}, {0, 0, 255}, {0, 0, 0}},
};

// An A4 PDF of two pages with the boxes in their colours.
void drawPdf(const std::string& path) {
  cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 595.28, 841.89);
  cairo_t* cr = cairo_create(surface);
  for (const auto& colours : kRoadColours) {
    for (size_t i = 0; i < std::size(kRoadBoxes); ++i) {
      const RoadBox& b = kRoadBoxes[i];
      cairo_set_source_rgb(cr, colours[i][0] / 255.0, colours[i][1] / 255.0, colours[i][2] / 255.0);
      cairo_rectangle(cr, b.x, b.y, b.w, b.h);
      cairo_fill(cr);
    }
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
}

TEST_F(CaptureRoadTest, APdfPrintedWithLpEndsAsColourImagesAndAStatusFile) {
  capturetest::writeIni({{"Store", {{"Output Dir", out_}, {"Output File", "Road"}}},
                         {"Signal", {{"Object Name", "CapDone"}, {"Abort Object Name", "CapAbort"}}}});
  const std::string pdf = rootPath("drawn.pdf");
  drawPdf(pdf);
  const testkit::ToolRun lp = testkit::runTool({"lp", "-d", queue_, "-t", "roadjob", pdf});
  ASSERT_TRUE(lp.ok()) << lp.err;
  // Ghostscript's raster of the page takes its time on a busy machine.
  ASSERT_TRUE(plat::ipc::wait(iniRead_, 120000).signalled());
  ASSERT_TRUE(plat::ipc::wait(done_, 120000).signalled());

  const std::string sts = out_ + "/CapDone.STS";
  EXPECT_EQ(capturetest::iniLines(sts),
            (std::vector<std::string>{"Status/Status=2", "Status/Error Status=0", "Store/Output Dir=" + out_,
                                      "Store/Output File=Road.tif", "Store/Format=3", "Store/Compress=2",
                                      "Store/Jpeg Quality=44", "Store/Page Count=2"}));
  EXPECT_FALSE(fs::exists(out_ + "/Road.00003.tif"));

  for (int n = 0; n < 2; ++n) {
    SCOPED_TRACE("page " + std::to_string(n + 1));
    const std::string file = out_ + "/Road.0000" + std::to_string(n + 1) + ".tif";
    testkit::Page page;
    std::string why;
    ASSERT_TRUE(capturetest::decodeFile(file, page, &why)) << why;
    // The whole A4 sheet at 300 dpi (the resolution records of the PPD), in
    // colour.
    const testkit::ToolRun info = testkit::runTool({"tiffinfo", file});
    EXPECT_NE(info.out.find("Resolution: 300, 300 pixels/inch"), std::string::npos) << info.out;
    ASSERT_EQ(page.bitsPerPixel, 24);
    EXPECT_EQ(page.width, 2479);   // 595 points
    EXPECT_EQ(page.height, 3508);  // 842 points
    auto expectPixel = [&](int x, int y, const uint8_t rgb[3]) {
      SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
      const uint8_t* px = page.row(y) + 3 * x;
      // Colour conversion on the way may move a level a little.
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(px[c], rgb[c], 24);
    };
    const uint8_t white[3] = {255, 255, 255};
    for (size_t i = 0; i < std::size(kRoadBoxes); ++i) {
      expectPixel(kRoadBoxes[i].px, kRoadBoxes[i].py, kRoadColours[n][i]);
      expectPixel(kRoadBoxes[i].outX, kRoadBoxes[i].outY, white);
    }
    expectPixel(2400, 3400, white);
  }
}

// A Legal page on the driver's borderless A4 paper is scaled until the
// whole of it fits: the bars along its head and foot come out whole, not
// cut off by a page enlarged to fill the paper.
TEST_F(CaptureRoadTest, APageLargerThanThePaperIsMadeSmallerToFitWhole) {
  capturetest::writeIni({{"Store", {{"Output Dir", out_}, {"Output File", "Legal"}}},
                         {"Signal", {{"Object Name", "CapDone"}, {"Abort Object Name", "CapAbort"}}}});
  const std::string pdf = rootPath("legal.pdf");
  cairo_surface_t* surface = cairo_pdf_surface_create(pdf.c_str(), 612, 1008);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_rectangle(cr, 100, 20, 412, 20);
  cairo_rectangle(cr, 100, 968, 412, 20);
  cairo_fill(cr);
  cairo_show_page(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  const testkit::ToolRun lp = testkit::runTool({"lp", "-d", queue_, "-t", "legaljob", pdf});
  ASSERT_TRUE(lp.ok()) << lp.err;
  ASSERT_TRUE(plat::ipc::wait(iniRead_, 120000).signalled());
  ASSERT_TRUE(plat::ipc::wait(done_, 120000).signalled());

  testkit::Page page;
  std::string why;
  ASSERT_TRUE(capturetest::decodeFile(out_ + "/Legal.00001.tif", page, &why)) << why;
  ASSERT_EQ(page.bitsPerPixel, 24);
  // The runs of lines holding a dark pixel, from the top.
  const std::vector<int> runs =
      testkit::markedLineRuns(page.height, page.width, [&](int y, int x) { return page.row(y)[3 * x] < 128; });
  ASSERT_EQ(runs.size(), 2u) << "a bar is cut off";
  // 20 points at the scale that fits 1008 points into 842, at 300 dpi.
  for (int run : runs) EXPECT_NEAR(run, 20 * 842.0 / 1008 * 300 / 72, 4);
}

// A page of a portrait or a landscape paper, shown turned clockwise by
// `rotate` degrees: one of each paper turned by each quarter.
struct TurnedPage {
  int width, height, rotate;
};
std::vector<TurnedPage> turnedPages() {
  std::vector<TurnedPage> pages;
  for (auto [width, height] : {std::pair{595, 842}, std::pair{842, 595}})
    for (int rotate : {0, 90, 180, 270}) pages.push_back({width, height, rotate});
  return pages;
}
// A PDF of the pages, each with a square in its own top left corner.
std::string turnedPagesPdf(const std::vector<TurnedPage>& pages) {
  std::vector<testkit::PdfPage> pdf;
  for (const TurnedPage& p : pages)
    pdf.push_back({"0 g 30 " + std::to_string(p.height - 130) + " 100 100 re f",
                   "0 0 " + std::to_string(p.width) + " " + std::to_string(p.height), p.rotate});
  return testkit::pdfOfPages(pdf);
}

// A page comes out as a PDF viewer shows it, whatever its own turn; one
// shown wider than high is turned a quarter counter-clockwise onto the
// portrait paper, its top to the paper's left, the same way every time.
TEST_F(CaptureRoadTest, APageComesOutAsItIsShownWhateverItsTurn) {
  capturetest::writeIni({{"Store", {{"Output Dir", out_}, {"Output File", "Turned"}}},
                         {"Signal", {{"Object Name", "CapDone"}, {"Abort Object Name", "CapAbort"}}}});
  const std::vector<TurnedPage> pages = turnedPages();
  const std::string pdf = rootPath("turned.pdf");
  {
    std::ofstream out(pdf, std::ios::binary);
    out << turnedPagesPdf(pages);
  }
  const testkit::ToolRun lp = testkit::runTool({"lp", "-d", queue_, "-t", "turnedjob", pdf});
  ASSERT_TRUE(lp.ok()) << lp.err;
  ASSERT_TRUE(plat::ipc::wait(iniRead_, 120000).signalled());
  ASSERT_TRUE(plat::ipc::wait(done_, 120000).signalled());
  // The corners clockwise from the top left, as they are seen.
  const char* const corners[] = {"top left", "top right", "bottom right", "bottom left"};
  for (size_t n = 0; n < pages.size(); ++n) {
    const TurnedPage& p = pages[n];
    SCOPED_TRACE(std::to_string(p.width) + "x" + std::to_string(p.height) + " turned " + std::to_string(p.rotate));
    testkit::Page page;
    std::string why;
    ASSERT_TRUE(capturetest::decodeFile(out_ + "/Turned.0000" + std::to_string(n + 1) + ".tif", page, &why)) << why;
    ASSERT_EQ(page.bitsPerPixel, 24);
    const size_t found =
        testkit::darkestQuarter(page.height, page.width, [&](int y, int x) { return page.row(y)[3 * x] < 128; });
    ASSERT_LT(found, 4u) << "the page is blank";
    EXPECT_EQ(corners[found], std::string(corners[testkit::shownCorner(p.width, p.height, p.rotate)]));
  }
}

// A portrait page printed with an orientation asked of the print server:
// a landscape print is turned a quarter counter-clockwise onto the paper
// (its top to the paper's left, as the PPD's Plus90 says), so that it reads
// upright once the sheet is turned the way a landscape page is read; a
// reverse landscape print the other way, and a reverse portrait one upside
// down.
TEST_F(CaptureRoadTest, AnAskedOrientationTurnsThePageTheWayItIsRead) {
  const std::string pdf = rootPath("portrait.pdf");
  {
    std::ofstream out(pdf, std::ios::binary);
    out << turnedPagesPdf({{595, 842, 0}});
  }
  const struct {
    const char* option;
    size_t corner;  // where the page's top left corner comes out
  } cases[] = {
      {"landscape", 3}, {"orientation-requested=5", 1}, {"orientation-requested=6", 2}, {"orientation-requested=3", 0}};
  const char* const corners[] = {"top left", "top right", "bottom right", "bottom left"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    const std::string name = std::string("Turn") + std::to_string(c.corner);
    // No abort semaphore: each job's close releases it for the next.
    capturetest::writeIni(
        {{"Store", {{"Output Dir", out_}, {"Output File", name}}}, {"Signal", {{"Object Name", "CapDone"}}}});
    const testkit::ToolRun lp = testkit::runTool({"lp", "-d", queue_, "-o", c.option, pdf});
    ASSERT_TRUE(lp.ok()) << lp.err;
    ASSERT_TRUE(plat::ipc::wait(iniRead_, 120000).signalled());
    ASSERT_TRUE(plat::ipc::wait(done_, 120000).signalled());
    testkit::Page page;
    std::string why;
    ASSERT_TRUE(capturetest::decodeFile(out_ + "/" + name + ".00001.tif", page, &why)) << why;
    ASSERT_EQ(page.bitsPerPixel, 24);
    EXPECT_LT(page.width, page.height) << "the paper is portrait";
    const size_t found =
        testkit::darkestQuarter(page.height, page.width, [&](int y, int x) { return page.row(y)[3 * x] < 128; });
    ASSERT_LT(found, 4u) << "the page is blank";
    EXPECT_EQ(corners[found], std::string(corners[c.corner]));
  }
}

// The backend killed in the middle of another program's job (here while
// its start program runs): the job ends in error, and its state says that
// the job was cut off on its way, not that the driver's filter before it,
// which lost its reader, could not send a page.  The stopped job stays in
// its queue and reads paused.
TEST_F(CaptureRoadTest, AJobWhoseBackendIsKilledSaysItWasCutOff) {
  const std::string started = rootPath("start.pid"), start = rootPath("start.sh");
  // The start program names its parent, the backend, and waits for ever.
  std::ofstream(start) << "#!/bin/sh\necho $PPID > " << started << ".tmp\nmv " << started << ".tmp " << started
                       << "\nwhile :; do sleep 1; done\n";
  ::chmod(start.c_str(), 0755);
  capturetest::writeIni({{"Store", {{"Output Dir", out_}, {"Output File", "Killed"}}},
                         {"Signal", {{"Object Name", "CapDone"}}},
                         {"Execution", {{"Initial App Path", start}}}});
  const std::string pdf = rootPath("killed.pdf");
  drawPdf(pdf);
  plat::spool::Handle h = nullptr;
  ASSERT_EQ(plat::spool::openPrinter("Capture", h), 0u);
  const testkit::ToolRun lp = testkit::runTool({"lp", "-d", queue_, "-t", "killedjob", pdf});
  ASSERT_TRUE(lp.ok()) << lp.err;
  ASSERT_TRUE(testkit::waitUntil([&] { return fs::exists(started); }, std::chrono::seconds(120)));
  const pid_t backend = std::atoi(testkit::readFile(started).c_str());
  ASSERT_GT(backend, 1);
  std::vector<plat::spool::JobInfo> jobs;
  ASSERT_EQ(plat::spool::enumJobs(h, jobs), 0u);
  ASSERT_EQ(jobs.size(), 1u);
  ASSERT_EQ(::kill(backend, SIGKILL), 0);
  // The start program goes with it: it holds the backend's end of the job's
  // pipe, which the filter before writes into.
  for (const auto& e : fs::directory_iterator("/proc")) {
    const std::string pid = e.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    if (testkit::readFile(e.path().string() + "/cmdline").find(start) != std::string::npos)
      ::kill(std::stoi(pid), SIGKILL);
  }
  std::string message;
  const uint32_t status = waitForJob(h, jobs[0].jobId, &message);
  EXPECT_EQ(status & plat::spool::kJobError, plat::spool::kJobError);
  EXPECT_EQ(message, plat::spool::backend::kCutOffJobMessage);
  // CUPS stops such a job: it still waits in the queue and prints again
  // once resumed, so it reads paused as well.
  const testkit::ToolRun waiting = testkit::runTool({"lpstat", "-o", queue_});
  ASSERT_TRUE(waiting.ok()) << waiting.err;
  const bool queued = waiting.out.find(queue_ + "-" + std::to_string(jobs[0].jobId) + " ") != std::string::npos;
  EXPECT_TRUE(queued) << waiting.out;
  EXPECT_EQ((status & plat::spool::kJobPaused) != 0, queued) << status;
  plat::spool::closePrinter(h);
}

// Pictures go through CUPS's image filter, which reads the queue's PPD as
// PostScript.  The shipped INI names the completion semaphore and the
// status file, so a job that another program printed reports itself.
TEST_F(CaptureRoadTest, APicturePrintedWithLpEndsAsAnImageAndAFailedFilterAsAnErrorStatus) {
  capturetest::writeIni({{"Store", {{"Output Dir", out_}, {"Output File", "Picture"}}}});
  plat::ipc::Semaphore done;
  ASSERT_EQ(plat::ipc::Semaphore::create("CapturePrinter", 0, 1, done), plat::ipc::Result::Ok);
  // A portrait picture: a blue top third over white.
  const std::string ppm = rootPath("picture.ppm"), png = rootPath("picture.png");
  ASSERT_TRUE(testkit::writePnm(testkit::bandedPicture(0, 0, 255), ppm));
  ASSERT_TRUE(testkit::runTool({"convert", ppm, png}).ok());
  ASSERT_TRUE(testkit::runTool({"lp", "-d", queue_, png}).ok());
  ASSERT_TRUE(plat::ipc::wait(done, 120000).signalled());
  const std::string sts = out_ + "/CapturePrinter.STS";
  EXPECT_EQ(plat::profile::getInt("Status", "Status", 0, sts), 2);
  EXPECT_EQ(plat::profile::getInt("Status", "Error Status", -1, sts), 0);
  EXPECT_EQ(plat::profile::getInt("Store", "Page Count", 0, sts), 1);
  testkit::Page page;
  std::string why;
  ASSERT_TRUE(capturetest::decodeFile(out_ + "/Picture.00001.tif", page, &why)) << why;
  ASSERT_EQ(page.bitsPerPixel, 24);
  // Blue above, white below, wherever the filter placed the picture.
  int blueTop = 0, blueBottom = 0;
  for (int y = 0; y < page.height; y += 16)
    for (int x = 0; x < page.width; x += 16) {
      const uint8_t* px = page.row(y) + 3 * x;
      if (px[0] < 64 && px[1] < 64 && px[2] > 192) ++(y < page.height / 2 ? blueTop : blueBottom);
    }
  EXPECT_GT(blueTop, 1000);
  EXPECT_EQ(blueBottom, 0);

  // Raster that is none: the raster filter fails, the backend gets no page.
  fs::remove(sts);
  const std::string junk = rootPath("junk.ras");
  std::ofstream(junk) << "RaS2 this is no raster";
  ASSERT_TRUE(testkit::runTool({"lp", "-d", queue_, "-o", "document-format=application/vnd.cups-raster", junk}).ok());
  ASSERT_TRUE(plat::ipc::wait(done, 60000).signalled());
  EXPECT_EQ(plat::profile::getInt("Status", "Status", 0, sts), 3);
  EXPECT_EQ(plat::profile::getInt("Status", "Error Status", 0, sts), CC_ERROR_NO_PAGE);
  EXPECT_EQ(plat::profile::getInt("Store", "Page Count", -1, sts), 0);
}

}  // namespace
