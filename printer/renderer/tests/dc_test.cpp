// A suite program's printer DC on a printer whose driver is the renderer:
// the host loads the driver, answers the device capabilities from it, and
// the drawn page goes as a rendered job through the private cupsd, the
// backend and QTXLCUP to a file port.
#include <dlfcn.h>
#include <jobstream/jobstream.h>
#include <libtiff_fax.h>
#include <plat/gfx/dc.h>
#include <plat/spool_dc.h>
#include <plat/spool_ddi.h>
#include <testkit/pages.h>

#include <cstring>

#include <rqtnsettings/driver_settings.h>

#include "device.h"
#include "spool_fixture.h"

namespace {

namespace spool = plat::spool;

class RendererPrinterDcTest : public spooltest::SpoolTest {
 protected:
  // The printer "Device" with the renderer as its driver and the sample PPD
  // (MMR, no fax white) on a file port; the PPD's path in `ppdPath_`.
  void addDevicePrinter() {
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
    ppdPath_ = dir + "/NVMF4000.PPD";
    port_ = port;
  }
  // The job the port received, once its end (1B 00 00) is there, read
  // into items (the reader holds the bytes their spans show).
  struct PortJob {
    size_t size = 0;
    std::unique_ptr<jobstream::Reader> reader;
    std::vector<jobstream::Item> items;
  };
  PortJob portJob() {
    std::string out;
    for (int i = 0; i < 300; ++i) {
      out = testkit::readFile(port_);
      if (out.find(std::string("\x1B\x00\x00", 3)) != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    PortJob job;
    job.size = out.size();
    job.reader = std::make_unique<jobstream::Reader>();
    job.reader->feed(std::span(reinterpret_cast<const uint8_t*>(out.data()), out.size()));
    job.reader->finish();
    while (auto item = job.reader->next()) job.items.push_back(*item);
    return job;
  }
  // The renderer loaded as the engine loads it, for the device's PPD.
  void loadDriver() {
    module_ = dlopen(RENDERER_DRIVER, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module_, nullptr) << dlerror();
    auto enable = reinterpret_cast<plat::ddi::PFN_DrvEnableDriver>(dlsym(module_, "DrvEnableDriver"));
    plat::ddi::DRVENABLEDATA data{};
    ASSERT_TRUE(enable && enable(plat::ddi::kEngineVersion, sizeof data, &data));
    enablePdev_ = reinterpret_cast<plat::ddi::PFN_DrvEnablePDEV>(data.pdrvfn[plat::ddi::INDEX_DrvEnablePDEV].pfn);
    disablePdev_ = reinterpret_cast<plat::ddi::PFN_DrvDisablePDEV>(data.pdrvfn[plat::ddi::INDEX_DrvDisablePDEV].pfn);
    const std::string driver = RENDERER_DRIVER;
    engine_.driverName.assign(driver.begin(), driver.end());
    engine_.dataFile.assign(ppdPath_.begin(), ppdPath_.end());
  }
  void TearDown() override {
    if (module_) dlclose(module_);
    spooltest::SpoolTest::TearDown();
  }
  std::string ppdPath_, port_;
  void* module_ = nullptr;
  plat::ddi::PFN_DrvEnablePDEV enablePdev_ = nullptr;
  plat::ddi::PFN_DrvDisablePDEV disablePdev_ = nullptr;
  plat::ddi::ENGDEVICE engine_;
};

TEST_F(RendererPrinterDcTest, DeviceHalftoneSetupIsTakenOnlyAtItsSize) {
  ASSERT_NO_FATAL_FAILURE(addDevicePrinter());
  ASSERT_NO_FATAL_FAILURE(loadDriver());
  spool::Handle h = nullptr;
  ASSERT_EQ(spool::openPrinter("Device", h), 0u);
  struct Case {
    uint32_t size, pattern, pelsDpi;
    uint32_t wantPattern, wantPelsDpi;
  } cases[] = {
      {132, 9, 300, 9, 300},   // taken as stored
      {132, 20, 300, 5, 300},  // a pattern above 15 becomes 5
      {131, 9, 300, 7, 0},     // any other size: the default, pattern from 600 dpi
      {133, 9, 300, 7, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> value(c.size, 0);
    std::memcpy(value.data() + 4, &c.pattern, 4);
    std::memcpy(value.data() + 8, &c.pelsDpi, 4);
    ASSERT_EQ(spool::setPrinterData(h, "CurDevHTInfo", 3, value.data(), c.size), 0u);
    plat::ddi::GDIINFO gi{};
    plat::ddi::DEVINFO di{};
    plat::ddi::DHPDEV dev =
        enablePdev_(nullptr, nullptr, 0, nullptr, sizeof gi, &gi, sizeof di, &di, &engine_, u"Device", h);
    ASSERT_NE(dev, nullptr) << c.size;
    EXPECT_EQ(gi.ulHTPatternSize, c.wantPattern) << c.size;
    EXPECT_EQ(gi.ulDevicePelsDPI, c.wantPelsDpi) << c.size;
    disablePdev_(dev);
  }
  spool::closePrinter(h);
}

TEST_F(RendererPrinterDcTest, PrinterDataFontTableAndOtherCodePage) {
  ASSERT_NO_FATAL_FAILURE(addDevicePrinter());
  ASSERT_NO_FATAL_FAILURE(loadDriver());
  spool::Handle h = nullptr;
  ASSERT_EQ(spool::openPrinter("Device", h), 0u);
  // The stored table: UTF-16 pairs, ended by an empty name.
  const std::u16string table =
      std::u16string(u"Arial") + u'\0' + u"Courier" + u'\0' + u"Verdana" + u'\0' + u"Helvetica" + u'\0' + u'\0';
  ASSERT_TRUE(rqtn::writePair(h, 0, table.data(), uint32_t(table.size() * 2)));
  // A printer on another code page keeps no records of the PPD's fonts.
  auto image = ppd::loadOrCompileBpd(ppdPath_, nullptr, 0, ppd::PpdVariant::kFirst);
  ASSERT_TRUE(image);
  rqtn::PrinterData pd = rqtn::defaultPrinterData(rqtn::factsOf(*image), std::nullopt, std::nullopt, 1252);
  pd.flags |= rqtn::kPdOtherCodePage;
  ASSERT_TRUE(rqtn::SavePrinterProperties(h, pd));
  plat::ddi::GDIINFO gi{};
  plat::ddi::DEVINFO di{};
  plat::ddi::DHPDEV dev =
      enablePdev_(nullptr, nullptr, 0, nullptr, sizeof gi, &gi, sizeof di, &di, &engine_, u"Device", h);
  ASSERT_NE(dev, nullptr);
  const auto& rd = *static_cast<renderer::RendererDevice*>(dev);
  EXPECT_TRUE(rd.deviceFonts.empty());
  ASSERT_EQ(rd.fontSubstitutions.size(), 2u);
  EXPECT_EQ(rd.fontSubstitutions[0], std::make_pair(std::u16string(u"Arial"), std::u16string(u"Courier")));
  EXPECT_EQ(rd.fontSubstitutions[1], std::make_pair(std::u16string(u"Verdana"), std::u16string(u"Helvetica")));
  disablePdev_(dev);
  spool::closePrinter(h);
}

TEST_F(RendererPrinterDcTest, ThePrintersStoredDefaultReachesTheDcsDevice) {
  ASSERT_NO_FATAL_FAILURE(addDevicePrinter());
  spool::DevSettings settings;
  settings.paperId = spool::kPaperA4;
  std::unique_ptr<spool::PrinterDC> dc;
  ASSERT_EQ(spool::PrinterDC::create("Device", &settings, dc), 0u);
  EXPECT_EQ(dc->deviceCaps(spool::caps::LogPixelsX), 600);  // the PPD's default
  dc.reset();

  // The property sheet kept 300 dpi as the printer's default; the DC hands
  // the driver only the public part, so the rest comes from that default.
  auto image = ppd::loadOrCompileBpd(ppdPath_, nullptr, 0, ppd::PpdVariant::kFirst);
  ASSERT_TRUE(image);
  rqtn::RQTN_DevMode stored = rqtn::defaultDevMode(rqtn::factsOf(*image), rqtn::kPdMetric, 1252);
  stored.priv.resolution = 300;
  spool::Handle h = nullptr;
  ASSERT_EQ(spool::openPrinter("Device", h), 0u);
  ASSERT_EQ(spool::setPrinterData(h, "RQTN_DevMode", 3, &stored, sizeof stored), 0u);
  spool::closePrinter(h);
  ASSERT_EQ(spool::PrinterDC::create("Device", &settings, dc), 0u);
  EXPECT_EQ(dc->deviceCaps(spool::caps::LogPixelsX), 300);
}

TEST_F(RendererPrinterDcTest, DrawnPageReachesThePortAsTheDeviceStream) {
  ASSERT_NO_FATAL_FAILURE(addDevicePrinter());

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

  const PortJob job = portJob();
  int width = 0, height = 0;
  std::vector<uint8_t> data;
  bool ended = false;
  for (const auto* item = job.items.data(); item != job.items.data() + job.items.size(); ++item) {
    if (item->kind == jobstream::Item::Kind::JobEnd) ended = true;
    if (item->kind != jobstream::Item::Kind::Record) continue;
    if (item->letter == 'g' && item->data.size() == 4) {
      width = item->data[0] | item->data[1] << 8;
      height = item->data[2] | item->data[3] << 8;
    }
    if (item->letter == 'h' && !item->data.empty()) data.insert(data.end(), item->data.begin() + 1, item->data.end());
  }
  ASSERT_TRUE(ended) << job.size;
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

TEST_F(RendererPrinterDcTest, SettingsResetInsideADocumentKeepOneJob) {
  ASSERT_NO_FATAL_FAILURE(addDevicePrinter());
  spool::DevSettings settings;
  settings.paperId = spool::kPaperA4;
  std::unique_ptr<spool::PrinterDC> dc;
  ASSERT_EQ(spool::PrinterDC::create("Device", &settings, dc), 0u);
  ASSERT_EQ(dc->startDoc(spool::DocInfo{"reset job", "", ""}), 0u);
  ASSERT_EQ(dc->startPage(), 0u);
  const int w = dc->page()->width(), h = dc->page()->height();
  ASSERT_EQ(dc->reset(settings), spool::error::InvalidParameter);  // not inside a page
  ASSERT_EQ(dc->endPage(), 0u);
  settings.orientation = spool::kLandscape;
  ASSERT_EQ(dc->reset(settings), 0u);
  EXPECT_EQ(dc->deviceCaps(spool::caps::PhysicalWidth), 7016);  // the A4 length at 600 dpi
  ASSERT_EQ(dc->startPage(), 0u);
  EXPECT_EQ(dc->page()->width(), h);
  dc->gfx()->fillRect({10, 10, 200, 60}, plat::gfx::Brush::solid(plat::gfx::kBlack));
  ASSERT_EQ(dc->endPage(), 0u);
  ASSERT_EQ(dc->endDoc(), 0u);

  const PortJob job = portJob();
  std::string letters;
  std::vector<std::pair<int, int>> sizes;
  int ends = 0;
  for (const auto* item = job.items.data(); item != job.items.data() + job.items.size(); ++item) {
    if (item->kind == jobstream::Item::Kind::JobEnd) ++ends;
    if (item->kind != jobstream::Item::Kind::Record || item->letter == 'h') continue;
    letters += char(item->letter);
    if (item->letter == 'g' && item->data.size() == 4)
      sizes.emplace_back(item->data[0] | item->data[1] << 8, item->data[2] | item->data[3] << 8);
  }
  // One job: one header and end, two pages; the landscape page (drawn h
  // wide, w high) turned upright, its width rounded up to a byte.
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(std::count(letters.begin(), letters.end(), 'c'), 1);
  EXPECT_EQ(std::count(letters.begin(), letters.end(), 'p'), 2);
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_EQ(sizes[0], std::make_pair(w, h));
  EXPECT_EQ(sizes[1].first, (w + 7) / 8 * 8);
  EXPECT_EQ(sizes[1].second, (h + 15) / 16 * 16);
}

}  // namespace
