// The preview's drawing on a printer: the same calls that make the screen
// bitmap put the sheet on a file printer's page and on a CUPS queue's, and
// the printed pages (pdftoppm) show the bitmap's pixels.
#include <gtest/gtest.h>

#include <coverlet/preview_render.h>
#include <plat/path.h>
#include <plat/spool_dc.h>
#include <testkit/cupsd.h>
#include <testkit/fixture.h>
#include <testkit/pages.h>
#include <testkit/printed.h>
#include <testkit/raw_queue.h>
#include <testkit/suite_root.h>
#include <testkit/tools.h>

namespace coverlet {
namespace {

namespace spool = plat::spool;

// Figures, lines and a free text within the printable part of an A4 sheet.
constexpr const char* kSheet =
    "[FILEINFO]\r\ntifffile=\r\nSize=02200\r\n"
    "[SHAPE]\r\nTop0=40\r\nLeft0=40\r\nWidth0=1500\r\nHeight0=2100\r\nStyle0=0\r\nLwidth0=4\r\nLstyle0=1\r\nFstyle0=1\r\n"
    "Top1=300\r\nLeft1=300\r\nWidth1=400\r\nHeight1=200\r\nStyle1=2\r\nLwidth1=2\r\nLstyle1=1\r\nFstyle1=1\r\n"
    "Top2=600\r\nLeft2=900\r\nWidth2=200\r\nHeight2=100\r\nStyle2=4\r\nLwidth2=1\r\nLstyle2=1\r\nFstyle2=0\r\n"
    "[LINE]\r\nSX0=80\r\nEX0=1500\r\nSY0=1000\r\nEY0=1000\r\nWIDTH0=4\r\nSTYLE0=1\r\n"
    "SX1=100\r\nEX1=800\r\nSY1=1100\r\nEY1=1500\r\nWIDTH1=1\r\nSTYLE1=3\r\n"
    "[FREESEL]\r\nTOP0=1600\r\nLEFT0=100\r\nWIDTH0=1200\r\nHEIGHT0=200\r\nFONTNAME0=DejaVu Sans\r\nFONTSIZE0=24\r\n"
    "TEXT_C0=1\r\nTEXT00=Printed like the screen\r\n"
    "[OBJCOUNT]\r\nShapect=2\r\nLinect=2\r\nFreeselct=1\r\n";

class PreviewPrintTest : public testkit::SuiteRootTest {
 protected:
  // The screen bitmap of the sheet, read back with netpbm.
  testkit::Page screenPage() {
    const PsfLookup sheet(kSheet);
    const auto size = sheetPageSize(sheet);
    EXPECT_TRUE(size);
    plat::gfx::Surface page = plat::gfx::Surface::create(size->width, size->height, plat::gfx::PixelFormat::Mono1);
    plat::gfx::DeviceContext dc(page);
    EXPECT_TRUE(drawSheet(dc, sheet, {}));
    const std::string bmp = rootPath("screen.bmp");
    EXPECT_TRUE(writeMonoBitmap(bmp, page));
    EXPECT_TRUE(testkit::runTool({"bmptopnm", bmp}, bmp + ".pbm").ok());
    testkit::Page p;
    EXPECT_TRUE(testkit::readPnm(bmp + ".pbm", p));
    return p;
  }
  // The sheet drawn on one page of the printer.
  void print(const std::string& printer, const std::string& outputFile) {
    std::unique_ptr<spool::PrinterDC> dc;
    ASSERT_EQ(spool::PrinterDC::create(printer, nullptr, dc), 0u);
    ASSERT_EQ(dc->startDoc({"Cover sheet", outputFile, ""}), 0u);
    ASSERT_EQ(dc->startPage(), 0u);
    EXPECT_TRUE(drawSheet(*dc->gfx(), PsfLookup(kSheet), {}));
    ASSERT_EQ(dc->endPage(), 0u);
    ASSERT_EQ(dc->endDoc(), 0u);
  }
  // Every dot of the bitmap, black or white, is printed so within one
  // printed pixel, over the part both have.
  static void expectSamePicture(const testkit::Page& screen, const testkit::PrintedPage& printed) {
    int black = 0, misses = 0;
    for (int y = 0; y < std::min(screen.height, printed.height); ++y)
      for (int x = 0; x < std::min(screen.width, printed.width); ++x) {
        const bool want = screen.black(x, y);
        black += want;
        bool found = false;
        for (int dy = -1; dy <= 1 && !found; ++dy)
          for (int dx = -1; dx <= 1 && !found; ++dx) found = printed.dark(x + dx, y + dy) == want;
        misses += !found;
      }
    EXPECT_GT(black, 10000);
    EXPECT_EQ(misses, 0);
  }
};

TEST_F(PreviewPrintTest, AFilePrinterPrintsTheBitmapsPicture) {
  spool::FilePrinter p;
  p.name = "Cover proof";
  p.output = rootPath("proof.pdf");
  p.papers = {spool::kPaperA4};
  ASSERT_EQ(spool::addFilePrinter(p), 0u);  // 200 dots per inch, as the fax page
  print(p.name, "");
  const auto pages = testkit::renderPdf(p.output, 200);
  ASSERT_EQ(pages.size(), 1u);
  expectSamePicture(screenPage(), pages[0]);
}

TEST_F(PreviewPrintTest, ACupsQueueGetsTheSamePage) {
  testkit::Cupsd cupsd({}, rootPath(""));
  ASSERT_TRUE(cupsd.running()) << cupsd.failure();
  testkit::RawQueuePeer queue("coverq");
  ASSERT_TRUE(queue.ready()) << queue.failure();
  print("coverq", "");
  ASSERT_TRUE(queue.waitForConnections(1)) << cupsd.errorLog();
  const std::string pdf = rootPath("received.pdf");
  ASSERT_TRUE(testkit::writeFile(pdf, queue.bytes()));
  const auto pages = testkit::renderPdf(pdf, 300);  // a CUPS printer's resolution
  ASSERT_EQ(pages.size(), 1u);
  expectSamePicture(screenPage(), pages[0]);
}

}  // namespace
}  // namespace coverlet
