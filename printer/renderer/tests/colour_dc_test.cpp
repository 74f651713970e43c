// A suite program's printer DC on a colour device whose driver is the colour
// build: the host draws the whole page and hands it to the driver band by
// band, and the rendered job reaches the file port through the private cupsd
// and the backend as the driver wrote it.
#include <jobstream/jobstream.h>
#include <plat/file.h>
#include <plat/gfx/dc.h>
#include <plat/spool.h>
#include <plat/spool_dc.h>
#include <testkit/pages.h>

#include <cstring>

#include "spool_fixture.h"

namespace {

namespace spool = plat::spool;

class ColourPrinterDcTest : public spooltest::SpoolTest {
 protected:
  // "Colour" on a file port: the colour build with the sample PPD made a
  // colour device printing at 300 dpi without fax white, and no spooler
  // module, so that the port gets the driver's stream.
  void addColourPrinter() {
    std::string ppd = testkit::readFile(PPD_SAMPLE);
    auto swap = [&](std::string_view from, std::string_view to) {
      auto at = ppd.find(from);
      if (at != std::string::npos) ppd.replace(at, from.size(), to);
    };
    swap("*AddFaxWhite: True", "*AddFaxWhite: False");
    swap("*ColorDevice: False", "*ColorDevice: True");
    swap("*DefaultResolution: 600dpi", "*DefaultResolution: 300dpi");
    const std::string dir = rootPath("driverfiles");
    plat::path::ensureFolder(dir);
    ASSERT_TRUE(testkit::writeFile(dir + "/NVMF4000.PPD", ppd));
    spool::DriverInfo d;
    d.name = "Norvalent Colour Renderer";
    d.driverPath = RENDERER_DRIVER;
    d.dataFile = dir + "/NVMF4000.PPD";
    d.configFile = RENDERER_DRIVER;
    const std::string bin = plat::path::folderOf(RENDERER_DRIVER);
    d.dependentFiles = {plat::path::join(bin, "Pack32.so"), plat::path::join(bin, "QTXJBIG.so")};
    ASSERT_EQ(spool::addPrinterDriver(3, d), 0u);
    port_ = plat::path::join(root(), "colour.prn");
    ASSERT_EQ(spool::addPort(spool::kLocalMonitor, port_), 0u);
    spool::PrinterInfo info;
    info.name = "Colour";
    info.portName = port_;
    info.driverName = d.name;
    ASSERT_EQ(spool::addPrinter(info, nullptr), 0u);
  }

  // The pages the port received (raw rows joined from their h records),
  // once the job's end is there.
  struct RawPage {
    int width = 0, height = 0;
    std::vector<uint8_t> rows;
  };
  std::vector<RawPage> portPages() {
    std::string out;
    for (int i = 0; i < 600; ++i) {
      out = testkit::readFile(port_);
      if (out.find(std::string("\x1B\x00\x00", 3)) != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    jobstream::Reader reader;
    reader.feed(std::span(reinterpret_cast<const uint8_t*>(out.data()), out.size()));
    reader.finish();
    std::vector<RawPage> pages;
    while (auto item = reader.next()) {
      if (item->kind != jobstream::Item::Kind::Record) continue;
      if (item->letter == 'g' && item->data.size() == 4) {
        pages.emplace_back();
        pages.back().width = item->data[0] | item->data[1] << 8;
        pages.back().height = item->data[2] | item->data[3] << 8;
      }
      if (item->letter == 'h' && !item->data.empty() && !pages.empty())
        pages.back().rows.insert(pages.back().rows.end(), item->data.begin() + 1, item->data.end());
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

}  // namespace
