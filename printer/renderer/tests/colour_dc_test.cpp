// A suite program's printer DC on a colour device whose driver is the colour
// build: the host draws the whole page and hands it to the driver band by
// band, and the rendered job reaches the file port through the private cupsd
// and the backend as the driver wrote it.
#include <cairo-pdf.h>
#include <cairo.h>
#include <jobstream/jobstream.h>
#include <plat/bytes.h>
#include <plat/file.h>
#include <plat/gfx/dc.h>
#include <plat/spool.h>
#include <plat/spool_dc.h>


#include "renderer_printer.h"
#include <cstring>
#include <testkit/pages.h>
#include <testkit/spool_fixture.h>
#include <testkit/tools.h>
#include <testkit/wait.h>

namespace {

namespace spool = plat::spool;

class ColourPrinterDcTest : public spooltest::SpoolTest {
 protected:
  // "Colour": the colour build with the sample PPD made a colour device
  // printing at 300 dpi without fax white, and no spooler module, so that
  // the port gets the driver's stream.
  void addColourPrinter() {
    const renderertest::RendererPrinter p{"Colour", RENDERER_DRIVER,
                                    {{"*AddFaxWhite: True", "*AddFaxWhite: False"},
                                     {"*ColorDevice: False", "*ColorDevice: True"},
                                     {"*DefaultResolution: 600dpi", "*DefaultResolution: 300dpi"}},
                                    ""};
    renderertest::InstalledPrinter got;
    ASSERT_NO_FATAL_FAILURE(renderertest::addRendererPrinter(root(), p, got));
    port_ = got.port;
  }

  // The port's job once its end is there, read into records (letter and
  // data).
  std::vector<std::pair<uint8_t, std::vector<uint8_t>>> portRecords(int tries = 600) {
    std::string out;
    testkit::waitUntil(
        [&] {
          out = testkit::readFile(port_);
          return out.find(std::string("\x1B\x00\x00", 3)) != std::string::npos;
        },
        std::chrono::milliseconds(100 * tries), std::chrono::milliseconds(100));
    jobstream::Reader reader;
    reader.feed(std::span(reinterpret_cast<const uint8_t*>(out.data()), out.size()));
    reader.finish();
    std::vector<std::pair<uint8_t, std::vector<uint8_t>>> records;
    while (auto item = reader.next())
      if (item->kind == jobstream::Item::Kind::Record)
        records.emplace_back(item->letter, std::vector<uint8_t>(item->data.begin(), item->data.end()));
    return records;
  }

  // The pages the port received (raw rows joined from their h records),
  // once the job's end is there.
  struct RawPage {
    int width = 0, height = 0;
    std::vector<uint8_t> rows;
  };
  std::vector<RawPage> portPages() {
    std::vector<RawPage> pages;
    for (const auto& [letter, data] : portRecords()) {
      if (letter == 'g' && data.size() == 4) {
        pages.emplace_back();
        pages.back().width = data[0] | data[1] << 8;
        pages.back().height = data[2] | data[3] << 8;
      }
      if (letter == 'h' && !data.empty() && !pages.empty())
        pages.back().rows.insert(pages.back().rows.end(), data.begin() + 1, data.end());
    }
    return pages;
  }
  std::string port_;
};

// Marks at the page's corners and across the band boundary, so that each
// band of a 24-bit page carries some: saturated colours, or black where the
// page is monochrome (so that no grey is halftoned).
void drawMarks(spool::PrinterDC& dc, bool colour) {
  using plat::gfx::Brush;
  using plat::gfx::Rgb;
  const int w = dc.page()->width(), h = dc.page()->height();
  auto ink = [&](Rgb c) { return Brush::solid(colour ? c : plat::gfx::kBlack); };
  dc.gfx()->fillRect({40, 30, 400, 90}, ink(Rgb{255, 0, 0}));
  dc.gfx()->fillRect({w / 2, 2200, w / 2 + 300, 2300}, ink(Rgb{0, 0, 255}));
  dc.gfx()->fillRect({100, h - 200, 700, h - 1}, ink(Rgb{0, 255, 0}));
  dc.gfx()->fillRect({w - 250, h - 120, w, h}, Brush::solid(plat::gfx::kBlack));
}

TEST_F(ColourPrinterDcTest, ColourAndMonochromePagesGoOutWholeBandByBand) {
  ASSERT_NO_FATAL_FAILURE(addColourPrinter());
  struct Case {
    const char* name;
    int16_t color;
    int bits;
    plat::gfx::PixelFormat format;
  } cases[] = {
      {"colour", spool::kColour, 24, plat::gfx::PixelFormat::Bgr24},
      {"monochrome", spool::kMonochrome, 1, plat::gfx::PixelFormat::Grey8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    plat::file::remove(port_);
    spool::DevSettings settings;
    settings.paperId = spool::kPaperA4;
    settings.color = c.color;
    std::unique_ptr<spool::PrinterDC> dc;
    ASSERT_EQ(spool::PrinterDC::create("Colour", &settings, dc), 0u);
    EXPECT_EQ(dc->deviceCaps(spool::caps::BitsPixel), c.bits);
    EXPECT_EQ(dc->settings().color, c.color);
    ASSERT_EQ(dc->startDoc(spool::DocInfo{"colour job", "", ""}), 0u);
    ASSERT_EQ(dc->startPage(), 0u);
    const plat::gfx::Surface& page = *dc->page();
    EXPECT_EQ(page.format(), c.format);
    // The whole page, though a 24-bit A4 band at 300 dpi holds only part.
    ASSERT_EQ(page.width(), dc->deviceCaps(spool::caps::HorzRes));
    ASSERT_EQ(page.height(), dc->deviceCaps(spool::caps::VertRes));
    ASSERT_GT(int64_t(page.width()) * 3 * page.height(), int64_t(16777216));
    drawMarks(*dc, c.bits == 24);
    const int w = page.width(), h = page.height();
    std::vector<uint8_t> want;  // the page as the device rows should carry it
    if (c.bits == 24) {
      const size_t stride = (size_t(w) * 3 + 3) / 4 * 4;
      want.assign(stride * size_t(h), 0);
      for (int y = 0; y < h; ++y) std::memcpy(want.data() + stride * size_t(y), page.row(y), size_t(w) * 3);
    } else {
      const size_t stride = (size_t(w) + 31) / 32 * 4;
      want.assign(stride * size_t(h), 0xFF);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          if (page.row(y)[x] < 128) want[stride * size_t(y) + size_t(x >> 3)] &= uint8_t(~(0x80 >> (x & 7)));
    }
    ASSERT_EQ(dc->endPage(), 0u);
    ASSERT_EQ(dc->endDoc(), 0u);

    const auto pages = portPages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].width, w);
    EXPECT_EQ(pages[0].height, h);
    ASSERT_EQ(pages[0].rows.size(), want.size());
    const size_t stride = want.size() / size_t(h);
    int rowsDiffering = 0;
    for (int y = 0; y < h; ++y)
      rowsDiffering += std::memcmp(pages[0].rows.data() + stride * size_t(y), want.data() + stride * size_t(y),
                                   c.bits == 24 ? size_t(w) * 3 : size_t(w) / 8) != 0;
    EXPECT_EQ(rowsDiffering, 0);
  }
}

// Colour and monochrome in one document: a reset between pages gives the
// driver a new device, and the DC's next page takes its depth.
TEST_F(ColourPrinterDcTest, ResetBetweenPagesSwitchesColourInsideTheDocument) {
  ASSERT_NO_FATAL_FAILURE(addColourPrinter());
  spool::DevSettings settings;
  settings.paperId = spool::kPaperA4;
  settings.color = spool::kMonochrome;
  std::unique_ptr<spool::PrinterDC> dc;
  ASSERT_EQ(spool::PrinterDC::create("Colour", &settings, dc), 0u);
  ASSERT_EQ(dc->startDoc(spool::DocInfo{"mixed job", "", ""}), 0u);
  const int16_t colours[] = {spool::kMonochrome, spool::kColour, spool::kMonochrome};
  for (int16_t colour : colours) {
    settings.color = colour;
    ASSERT_EQ(dc->reset(settings), 0u);
    EXPECT_EQ(dc->deviceCaps(spool::caps::BitsPixel), colour == spool::kColour ? 24 : 1);
    EXPECT_EQ(dc->settings().color, colour);
    ASSERT_EQ(dc->startPage(), 0u);
    EXPECT_EQ(dc->page()->format(),
              colour == spool::kColour ? plat::gfx::PixelFormat::Bgr24 : plat::gfx::PixelFormat::Grey8);
    drawMarks(*dc, colour == spool::kColour);
    ASSERT_EQ(dc->endPage(), 0u);
  }
  ASSERT_EQ(dc->endDoc(), 0u);
  const auto pages = portPages();
  ASSERT_EQ(pages.size(), 3u);
  for (size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE(i);
    const size_t stride =
        colours[i] == spool::kColour ? (size_t(pages[i].width) * 3 + 3) / 4 * 4 : (size_t(pages[i].width) + 31) / 32 * 4;
    EXPECT_EQ(pages[i].rows.size(), stride * size_t(pages[i].height));
  }
}

// A suite job's DEVMODE reaches the queue's raster filter whole, in the job
// option the suite attaches: its paper and copies hold over CUPS's options,
// and the pages go out once, the copies left to the device.
TEST_F(ColourPrinterDcTest, ADevmodeGivenWholeToTheQueueIsTheOneTheDriverPrintsWith) {
  ASSERT_NO_FATAL_FAILURE(addColourPrinter());
  const std::string pdf = rootPath("drawn.pdf");
  cairo_surface_t* surface = cairo_pdf_surface_create(pdf.c_str(), 595.28, 841.89);
  cairo_t* cr = cairo_create(surface);
  cairo_rectangle(cr, 72, 72, 144, 36);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  // The public DEVMODE: A5 portrait, two collated copies, monochrome.
  std::vector<uint8_t> dm(220, 0);
  auto put16 = [&](size_t at, uint16_t v) { plat::bytes::putLe16(&dm[at], v); };
  put16(64, 0x0401);
  put16(68, 220);
  const uint32_t fields = 0x1 | 0x2 | 0x100 | 0x800 | 0x8000;
  for (int i = 0; i < 4; ++i) dm[72 + i] = uint8_t(fields >> (8 * i));
  put16(76, 1);
  put16(78, 11);
  put16(86, 2);
  put16(92, uint16_t(spool::kMonochrome));
  put16(100, 1);
  std::string hex;
  for (uint8_t b : dm) hex += "0123456789ABCDEF"[b >> 4], hex += "0123456789ABCDEF"[b & 15];

  const std::string queue = renderertest::queueOf("Colour");
  ASSERT_FALSE(queue.empty());
  const testkit::ToolRun lp =
      testkit::runTool({"lp", "-d", queue, "-n", "3", "-o", "norvalent-devmode=" + hex, "-t", "devmodejob", pdf});
  ASSERT_TRUE(lp.ok()) << lp.err;
  const auto records = portRecords(900);
  ASSERT_FALSE(records.empty()) << "no job reached the port";
  int pages = 0;
  std::vector<uint8_t> copies, paper, mode;
  for (const auto& [letter, data] : records) {
    pages += letter == 'p';
    if (letter == 'o') copies = data;
    if (letter == 'k' && paper.empty()) paper = data;
    if (letter == 'j') mode = data;
  }
  EXPECT_EQ(pages, 1);
  EXPECT_EQ(copies, std::vector<uint8_t>{2});
  EXPECT_EQ(paper, std::vector<uint8_t>{5});  // A5
  EXPECT_EQ(mode, std::vector<uint8_t>{0x10});  // black and white
}

}  // namespace
