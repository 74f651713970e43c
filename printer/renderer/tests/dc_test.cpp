// A suite program's printer DC on a printer whose driver is the renderer:
// the host loads the driver, answers the device capabilities from it, and
// the drawn page goes as a rendered job through the private cupsd, the
// backend and QTXLCUP to a file port.
#include <jobstream/jobstream.h>
#include <libtiff_fax.h>
#include <plat/gfx/dc.h>
#include <plat/spool_dc.h>
#include <testkit/pages.h>

#include <cstring>

#include "spool_fixture.h"

namespace {

namespace spool = plat::spool;

class RendererPrinterDcTest : public spooltest::SpoolTest {};

TEST_F(RendererPrinterDcTest, DrawnPageReachesThePortAsTheDeviceStream) {
  std::string ppd = testkit::readFile(PPD_SAMPLE);
  auto swap = [&](std::string_view from, std::string_view to) {
    auto at = ppd.find(from);
    if (at != std::string::npos) ppd.replace(at, from.size(), to);
  };
  swap("*AddFaxWhite: True", "*AddFaxWhite: False");
  swap("*DefaultCompression: JBIG", "*DefaultCompression: MMR");
  const std::string dir = rootPath("driverfiles");
  plat::path::ensureFolder(dir);
  ASSERT_TRUE(testkit::writeFile(dir + "/NVMF4000.PPD", ppd));
  spool::DriverInfo d;
  d.name = "Norvalent Renderer";
  d.driverPath = RENDERER_DRIVER;
  d.dataFile = dir + "/NVMF4000.PPD";
  d.configFile = RENDERER_DRIVER;
  // The codec images the driver loads from its own folder.
  const std::string bin = plat::path::folderOf(RENDERER_DRIVER);
  d.dependentFiles = {plat::path::join(bin, "Pack32.so"), plat::path::join(bin, "QTXJBIG.so")};
  ASSERT_EQ(spool::addPrinterDriver(3, d), 0u);
  const std::string port = plat::path::join(root(), "device.prn");
  ASSERT_EQ(spool::addPort(spool::kLocalMonitor, port), 0u);
  spool::PrinterInfo info;
  info.name = "Device";
  info.portName = port;
  info.driverName = d.name;
  ASSERT_EQ(spool::addPrinter(info, nullptr), 0u);
  spool::Handle h = nullptr;
  ASSERT_EQ(spool::openPrinter("Device", h), 0u);
  const char module[] = "QTXLCUP.DLL";
  ASSERT_EQ(spool::setPrinterData(h, "SPLUserModePrinterDriver", 1, module, sizeof(module)), 0u);
  spool::closePrinter(h);

  spool::DevSettings settings;
  settings.paperId = spool::kPaperA4;
  std::unique_ptr<spool::PrinterDC> dc;
  ASSERT_EQ(spool::PrinterDC::create("Device", &settings, dc), 0u);
  // The driver's answers: A4 at the PPD's 600 dpi, the PPD's margins.
  EXPECT_EQ(dc->deviceCaps(spool::caps::LogPixelsX), 600);
  EXPECT_EQ(dc->deviceCaps(spool::caps::PhysicalWidth), 4961);
  EXPECT_EQ(dc->deviceCaps(spool::caps::PhysicalOffsetX), 100);
  EXPECT_EQ(dc->deviceCaps(spool::caps::HorzRes), 4758);
  EXPECT_EQ(dc->deviceCaps(spool::caps::BitsPixel), 1);

  ASSERT_EQ(dc->startDoc(spool::DocInfo{"dc job", "", ""}), 0u);
  ASSERT_EQ(dc->startPage(), 0u);
  const int w = dc->page()->width(), hgt = dc->page()->height();
  dc->gfx()->fillRect({100, 200, 1100, 260}, plat::gfx::Brush::solid(plat::gfx::kBlack));
  dc->gfx()->fillRect({w - 300, hgt - 500, w - 37, hgt - 3}, plat::gfx::Brush::solid(plat::gfx::kBlack));
  testkit::Page want = testkit::blankPage(w, hgt);
  for (int y = 0; y < hgt; ++y)
    for (int x = 0; x < w; ++x)
      if (dc->page()->row(y)[x] < 128) want.setBlack(x, y);
  ASSERT_EQ(dc->endPage(), 0u);
  ASSERT_EQ(dc->endDoc(), 0u);

  std::string out;
  for (int i = 0; i < 300; ++i) {
    out = testkit::readFile(port);
    if (out.find(std::string("\x1B\x00\x00", 3)) != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  jobstream::Reader reader;
  reader.feed(std::span(reinterpret_cast<const uint8_t*>(out.data()), out.size()));
  reader.finish();
  int width = 0, height = 0;
  std::vector<uint8_t> data;
  bool ended = false;
  while (auto item = reader.next()) {
    if (item->kind == jobstream::Item::Kind::JobEnd) ended = true;
    if (item->kind != jobstream::Item::Kind::Record) continue;
    if (item->letter == 'g' && item->data.size() == 4) {
      width = item->data[0] | item->data[1] << 8;
      height = item->data[2] | item->data[3] << 8;
    }
    if (item->letter == 'h' && !item->data.empty()) data.insert(data.end(), item->data.begin() + 1, item->data.end());
  }
  ASSERT_TRUE(ended) << out.size();
  ASSERT_EQ(width, w);
  ASSERT_EQ(height, hgt);
  reference::FaxStream fs;
  fs.coding = reference::FaxCoding::kMMR;
  fs.lsbFirst = true;
  testkit::Page got;
  ASSERT_TRUE(reference::libtiffDecode(data, width, height, fs, got));
  int diff = 0;
  for (int y = 0; y < hgt; ++y) diff += std::memcmp(got.row(y), want.row(y), want.rowBytes()) != 0;
  EXPECT_EQ(diff, 0);
}

}  // namespace
