// Another program's PDF printed with lp to a capture queue whose graphics
// driver is the printer driver's colour build: the private cupsd makes
// raster of it, the suite's raster filter renders it through the driver's
// colour bands, and the backend hands the stream to capdrv, which writes
// the page as an image file and a status file.
#include "capture_fixture.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <plat/ipc.h>
#include <plat/path.h>
#include <testkit/tools.h>

#include <filesystem>
#include <fstream>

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

// An A4 PDF with boxes on whole pixels of the 300 dpi raster: red and blue
// near the top, black across the middle, green at the foot (in the page's
// second colour band).
void drawPdf(const std::string& path) {
  cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 595.28, 841.89);
  cairo_t* cr = cairo_create(surface);
  auto box = [&](double r, double g, double b, double x, double y, double w, double h) {
    cairo_set_source_rgb(cr, r, g, b);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
  };
  box(1, 0, 0, 72, 72, 144, 36);    // 300..900 x 300..450 pixels
  box(0, 0, 1, 360, 72, 72, 72);    // 1500..1800 x 300..600
  box(0, 0, 0, 72, 396, 432, 36);   // 300..2100 x 1650..1800
  box(0, 1, 0, 144, 720, 72, 72);   // 600..900 x 3000..3300
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
}

TEST_F(CaptureRoadTest, APdfPrintedWithLpEndsAsAColourImageAndAStatusFile) {
  capturetest::writeIni({{"Store", {{"Output Dir", out_}, {"Output File", "Road"}}},
                         {"Signal", {{"Object Name", "CapDone"}, {"Abort Object Name", "CapAbort"}}}});
  const std::string pdf = rootPath("drawn.pdf");
  drawPdf(pdf);
  const std::string command = "lp -d " + queue_ + " -t roadjob " + pdf + " > /dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  // Ghostscript's raster of the page takes its time on a busy machine.
  ASSERT_TRUE(plat::ipc::wait(iniRead_, 120000).signalled());
  ASSERT_TRUE(plat::ipc::wait(done_, 120000).signalled());

  const std::string sts = out_ + "/CapDone.STS";
  EXPECT_EQ(capturetest::iniLines(sts),
            (std::vector<std::string>{"Status/Status=2", "Status/Error Status=0", "Store/Output Dir=" + out_,
                                      "Store/Output File=Road.tif", "Store/Format=3", "Store/Compress=2",
                                      "Store/Jpeg Quality=44", "Store/Page Count=1"}));
  EXPECT_FALSE(fs::exists(out_ + "/Road.00002.tif"));

  testkit::Page page;
  std::string why;
  ASSERT_TRUE(capturetest::decodeFile(out_ + "/Road.00001.tif", page, &why)) << why;
  // The whole A4 sheet at 300 dpi (the resolution records of the PPD), in
  // colour.
  const testkit::ToolRun info = testkit::runTool({"tiffinfo", out_ + "/Road.00001.tif"});
  EXPECT_NE(info.out.find("Resolution: 300, 300 pixels/inch"), std::string::npos) << info.out;
  ASSERT_EQ(page.bitsPerPixel, 24);
  EXPECT_EQ(page.width, 2479);  // 595 points
  EXPECT_EQ(page.height, 3508);  // 842 points
  struct Probe {
    int x, y;
    uint8_t r, g, b;
  } probes[] = {
      {310, 310, 255, 0, 0},     {890, 440, 255, 0, 0},     {1650, 450, 0, 0, 255}, {1200, 1700, 0, 0, 0},
      {700, 3100, 0, 255, 0},    {290, 310, 255, 255, 255}, {910, 440, 255, 255, 255},
      {1650, 610, 255, 255, 255}, {700, 2990, 255, 255, 255}, {700, 3310, 255, 255, 255},
      {2400, 3400, 255, 255, 255},
  };
  for (const auto& p : probes) {
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    const uint8_t* px = page.row(p.y) + 3 * p.x;
    // Colour conversion on the way may move a level a little.
    EXPECT_NEAR(px[0], p.r, 24);
    EXPECT_NEAR(px[1], p.g, 24);
    EXPECT_NEAR(px[2], p.b, 24);
  }
}

}  // namespace
