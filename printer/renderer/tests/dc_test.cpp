// A suite program's printer DC on a printer whose driver is the renderer:
// the host loads the driver, answers the device capabilities from it, and
// the drawn page goes as a rendered job through the private cupsd, the
// backend and QTXLCUP to a file port.
#include <algorithm>
#include <dlfcn.h>
#include <jobstream/jobstream.h>
#include <libtiff_fax.h>
#include <plat/gfx/dc.h>
#include <plat/spool_dc.h>
#include <plat/spool_drivers.h>
#include <plat/spool_ddi.h>
#include <plat/spool_raster.h>
#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo.h>
#include <cups/raster.h>
#include <plat/spool.h>

#include "device.h"
#include "renderer_printer.h"
#include <sys/stat.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <rqtnsettings/driver_settings.h>
#include <sstream>
#include <testkit/byte_stream.h>
#include <testkit/pages.h>
#include <testkit/raster_header.h>
#include <testkit/spool_fixture.h>
#include <testkit/tools.h>
#include <testkit/wait.h>

namespace {

namespace spool = plat::spool;

class RendererPrinterDcTest : public spooltest::SpoolTest {
 protected:
  // The printer "Device" with the renderer as its driver and the sample PPD
  // (MMR, no fax white) on a file port; the PPD's path in `ppdPath_`.
  void addDevicePrinter() {
    renderertest::RendererPrinter p{
        "Device",
        RENDERER_DRIVER,
        {{"*AddFaxWhite: True", "*AddFaxWhite: False"}, {"*DefaultCompression: JBIG", "*DefaultCompression: MMR"}},
        "QTXLCUP.DLL"};
    for (const auto& [from, to] : ppdEdits_) p.ppdEdits.emplace_back(from, to);
    renderertest::InstalledPrinter got;
    ASSERT_NO_FATAL_FAILURE(renderertest::addRendererPrinter(root(), p, got));
    ppdPath_ = got.ppdPath;
    port_ = got.port;
  }
  // The job the port received, once its end (1B 00 00) is there, read
  // into items (the reader holds the bytes their spans show).
  struct PortJob {
    size_t size = 0;
    std::unique_ptr<jobstream::Reader> reader;
    std::vector<jobstream::Item> items;
  };
  // Ghostscript's raster of a page takes its time on a busy machine.
  void waitForJobEnd() {
    testkit::waitUntil(
        [&] { return testkit::readFile(port_).find(std::string("\x1B\x00\x00", 3)) != std::string::npos; },
        std::chrono::seconds(90), std::chrono::milliseconds(100));
  }
  PortJob portJob() {
    std::string out;
    testkit::waitUntil([&] {
      out = testkit::readFile(port_);
      return out.find(std::string("\x1B\x00\x00", 3)) != std::string::npos;
    });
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
  // What the settings records take of the device's PPD, as the user-mode
  // loader compiles it.
  rqtn::PpdFacts ppdFacts() {
    auto image = ppd::loadOrCompileBpd(ppdPath_, nullptr, 0, ppd::PpdVariant::kFirst);
    EXPECT_TRUE(image) << ppdPath_;
    return image ? rqtn::factsOf(*image) : rqtn::PpdFacts{};
  }
  // A device of the loaded renderer for the printer `h`, its GDIINFO in
  // `gi`; nullptr when the renderer refused it.
  plat::ddi::DHPDEV enableDevice(spool::Handle h, plat::ddi::GDIINFO& gi) {
    plat::ddi::DEVINFO di{};
    return enablePdev_(nullptr, nullptr, 0, nullptr, sizeof gi, &gi, sizeof di, &di, &engine_, u"Device", h);
  }
  // The printer's default settings as the property sheet keeps them, with
  // this resolution.
  void storeDefaultResolution(uint16_t dpi, int16_t copies = 1) {
    rqtn::RQTN_DevMode stored = rqtn::defaultDevMode(ppdFacts(), rqtn::kPdMetric, 1252);
    stored.priv.resolution = dpi;
    stored.dm.dmCopies = copies;
    spool::Handle h = nullptr;
    ASSERT_EQ(spool::openPrinter("Device", h), 0u);
    ASSERT_EQ(spool::setPrinterData(h, "RQTN_DevMode", 3, &stored, sizeof stored), 0u);
    spool::closePrinter(h);
  }
  void TearDown() override {
    if (module_) dlclose(module_);
    spooltest::SpoolTest::TearDown();
  }
  std::string ppdPath_, port_;
  std::vector<std::pair<std::string, std::string>> ppdEdits_;  // more changes to the sample PPD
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
    plat::ddi::DHPDEV dev = enableDevice(h, gi);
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
  rqtn::PrinterData pd = rqtn::defaultPrinterData(ppdFacts(), std::nullopt, std::nullopt, 1252);
  pd.flags |= rqtn::kPdOtherCodePage;
  ASSERT_TRUE(rqtn::SavePrinterProperties(h, pd));
  plat::ddi::GDIINFO gi{};
  plat::ddi::DHPDEV dev = enableDevice(h, gi);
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
  ASSERT_NO_FATAL_FAILURE(storeDefaultResolution(300));
  ASSERT_EQ(spool::PrinterDC::create("Device", &settings, dc), 0u);
  EXPECT_EQ(dc->deviceCaps(spool::caps::LogPixelsX), 300);
}

// A root set up by the release whose PPD listed DuplexNoTumble before
// DuplexTumble keeps the printer's stored settings once the current PPD
// replaces that one: the stored default (its resolution, its two-sided
// selection by name) and the installed options.
TEST_F(RendererPrinterDcTest, SettingsStoredForTheEarlierPpdStayTheDefault) {
  renderertest::InstalledPrinter got;
  ASSERT_NO_FATAL_FAILURE(
      renderertest::addRendererPrinter(root(), {"Device", RENDERER_DRIVER, {}, "QTXLCUP.DLL"}, got));
  ppdPath_ = got.ppdPath;
  ASSERT_NO_FATAL_FAILURE(loadDriver());
  const rqtn::PpdFacts facts = ppdFacts();
  ASSERT_GE(facts.duplexPosition, 0);
  constexpr uint16_t kEarlier = rqtn::kEarlierPpdChecksum;
  rqtn::RQTN_DevMode stored = rqtn::defaultDevMode(facts, rqtn::kPdMetric, 1252);
  stored.priv.ppdChecksum = kEarlier;
  stored.priv.resolution = 300;
  stored.priv.features[facts.duplexPosition] = 1;  // DuplexNoTumble there
  rqtn::PrinterData pd = rqtn::defaultPrinterData(facts, std::nullopt, std::nullopt, 1252);
  pd.ppdChecksum = kEarlier;
  pd.installables[0] = 0;  // the second tray taken out
  spool::Handle h = nullptr;
  ASSERT_EQ(spool::openPrinter("Device", h), 0u);
  ASSERT_EQ(spool::setPrinterData(h, "RQTN_DevMode", 3, &stored, sizeof stored), 0u);
  ASSERT_TRUE(rqtn::SavePrinterProperties(h, pd));
  plat::ddi::GDIINFO gi{};
  plat::ddi::DHPDEV dev = enableDevice(h, gi);
  ASSERT_NE(dev, nullptr);
  const auto& rd = *static_cast<renderer::RendererDevice*>(dev);
  EXPECT_EQ(rd.devmode.priv.ppdChecksum, facts.checksum);
  EXPECT_EQ(rd.devmode.priv.resolution, 300);
  EXPECT_EQ(rd.devmode.priv.features[facts.duplexPosition], 2);
  EXPECT_EQ(rd.printerData.installables[0], 0);
  disablePdev_(dev);
  spool::closePrinter(h);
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

// --- The raster filter's core ------------------------------------------------------

// CUPS raster made in memory, read back through the filter's reader.
using RasterBytes = testkit::ByteStream;

using testkit::rasterHeader;

// Pages of grey raster; `rows(y, line)` fills each line.  `cut` drops that
// many bytes from the end.
RasterBytes greyRaster(const cups_page_header2_t& hd, int pages, const std::function<void(unsigned, uint8_t*)>& rows,
                       size_t cut = 0) {
  RasterBytes r;
  cups_raster_t* w = cupsRasterOpenIO(&RasterBytes::put, &r, CUPS_RASTER_WRITE_COMPRESSED);
  std::vector<uint8_t> line(hd.cupsBytesPerLine);
  for (int p = 0; p < pages; ++p) {
    cups_page_header2_t h = hd;
    cupsRasterWriteHeader2(w, &h);
    for (unsigned y = 0; y < hd.cupsHeight; ++y) {
      for (auto& b : line) b = 0xFF;
      rows(y, line.data());
      cupsRasterWritePixels(w, line.data(), unsigned(line.size()));
    }
  }
  cupsRasterClose(w);
  if (cut < r.bytes.size()) r.bytes.erase(r.bytes.end() - ptrdiff_t(cut), r.bytes.end());
  return r;
}

struct SinkJob {
  std::vector<uint8_t> bytes;
  std::vector<jobstream::Item> items;
  std::unique_ptr<jobstream::Reader> reader;
  // A raster job for the printer whose stream lands here.
  spool::RasterJob jobFor(const std::string& printer) {
    spool::RasterJob job;
    job.printer = printer;
    job.sink = [this](std::span<const uint8_t> b) -> uint32_t {
      bytes.insert(bytes.end(), b.begin(), b.end());
      return uint32_t(b.size());
    };
    return job;
  }
  void read() {
    reader = std::make_unique<jobstream::Reader>();
    reader->feed(bytes);
    reader->finish();
    while (auto item = reader->next()) items.push_back(*item);
  }
};

TEST_F(RendererPrinterDcTest, RasterPagesGoThroughTheDriverAsSourceCopies) {
  ASSERT_NO_FATAL_FAILURE(addDevicePrinter());
  // A4 at the device's 600 dpi, a black bar and a mid-grey block on each page.
  const auto hd = rasterHeader(600, 4961, 7016, CUPS_CSPACE_W, 8, 8);
  RasterBytes raster = greyRaster(hd, 2, [](unsigned y, uint8_t* line) {
    if (y >= 300 && y < 340) std::memset(line + 200, 0, 800);
    if (y >= 1000 && y < 1064) std::memset(line + 800, 128, 64);
  });
  SinkJob out;
  spool::RasterJob job = out.jobFor("Device");
  const spool::RasterOutcome got = spool::printRaster(job, &RasterBytes::get, &raster);
  ASSERT_EQ(got.error, 0u) << got.message;
  EXPECT_EQ(got.pages, 2);
  EXPECT_FALSE(got.truncated);
  out.read();
  std::vector<std::vector<uint8_t>> images(1);
  int width = 0, height = 0, pageStarts = 0;
  bool ended = false;
  for (const auto& item : out.items) {
    if (item.kind == jobstream::Item::Kind::JobEnd) ended = true;
    if (item.kind != jobstream::Item::Kind::Record) continue;
    if (item.letter == 'p') ++pageStarts;
    if (item.letter == 'g' && item.data.size() == 4) {
      width = item.data[0] | item.data[1] << 8;
      height = item.data[2] | item.data[3] << 8;
    }
    if (item.letter == 'h' && !item.data.empty())
      images.back().insert(images.back().end(), item.data.begin() + 1, item.data.end());
    if (item.letter == 'q') images.emplace_back();
  }
  EXPECT_TRUE(ended);
  EXPECT_EQ(pageStarts, 2);
  reference::FaxStream fs;
  fs.coding = reference::FaxCoding::kMMR;
  fs.lsbFirst = true;
  testkit::Page page;
  ASSERT_TRUE(reference::libtiffDecode(images[0], width, height, fs, page));
  // The printable area starts 100 pixels in (the PPD's 12 points) and 99
  // down (297 mm less the PPD's 830 points).
  auto black = [&](int x, int y) { return page.black(x - 100, y - 99); };
  EXPECT_TRUE(black(200, 300));
  EXPECT_TRUE(black(999, 339));
  EXPECT_FALSE(black(1000, 320));
  EXPECT_FALSE(black(500, 340));
  // Mid grey is halftoned: half of the block prints.
  int dark = 0;
  for (int y = 1000; y < 1064; ++y)
    for (int x = 800; x < 864; ++x) dark += black(x, y);
  EXPECT_EQ(dark, 64 * 64 / 2);
}

// One-bit raster goes to the driver as it is, eight pixels a step: the
// device stream is the one of the same page as grey raster, wherever the
// raster's columns fall in the device's bytes.
TEST_F(RendererPrinterDcTest, OneBitRasterPrintsAsItsGreyTwin) {
  ASSERT_NO_FATAL_FAILURE(addDevicePrinter());
  // Ink in varied bits: rules across byte edges, single columns, a pattern.
  auto ink = [](unsigned x, unsigned y) {
    if (y % 700 < 40) return x % 997 < 613;
    if (x % 331 == 7 || x == 0) return true;
    return y % 53 < 9 && ((x * 2654435761u ^ y * 40503u) >> 13) % 3 == 0;
  };
  struct Case {
    const char* name;
    unsigned widthPoints, left;  // the imaging box across; 0: the whole sheet
  } cases[] = {
      {"the whole sheet, the printable area 100 pixels in", 0, 0},
      {"an imaging box inside the printable area", 400, 39},
      {"an imaging box left of the printable area", 300, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> streams[2];
    for (int bit = 0; bit < 2; ++bit) {
      auto hd =
          bit ? rasterHeader(600, 4961, 7016, CUPS_CSPACE_K, 1, 1) : rasterHeader(600, 4961, 7016, CUPS_CSPACE_W, 8, 8);
      if (c.widthPoints) {
        hd.PageSize[0] = 595, hd.PageSize[1] = 842;
        const unsigned box[4] = {c.left, 100, c.left + c.widthPoints, 700};
        std::copy(box, box + 4, hd.ImagingBoundingBox);
        hd.cupsWidth = c.widthPoints * 600 / 72, hd.cupsHeight = 600 * 600 / 72;
        hd.cupsBytesPerLine = (hd.cupsWidth * hd.cupsBitsPerPixel + 7) / 8;
      }
      RasterBytes raster = greyRaster(hd, 1, [&](unsigned y, uint8_t* line) {
        if (bit) std::memset(line, 0, hd.cupsBytesPerLine);
        for (unsigned x = 0; x < hd.cupsWidth; ++x)
          if (ink(x, y)) {
            if (bit) line[x >> 3] |= uint8_t(0x80 >> (x & 7));
            else line[x] = 0;
          }
      });
      SinkJob out;
      spool::RasterJob job = out.jobFor("Device");
      const spool::RasterOutcome got = spool::printRaster(job, &RasterBytes::get, &raster);
      ASSERT_EQ(got.error, 0u) << got.message;
      ASSERT_EQ(got.pages, 1);
      streams[bit] = out.bytes;
    }
    EXPECT_GT(streams[0].size(), 1000u);
    EXPECT_TRUE(streams[0] == streams[1]) << streams[0].size() << " and " << streams[1].size() << " bytes";
  }
}

TEST_F(RendererPrinterDcTest, PagesPerSheetOfThePublicDevmodeTakeRasterAtTheFullResolution) {
  ASSERT_NO_FATAL_FAILURE(addDevicePrinter());
  // Four A4 pages at 600 dpi; the reduced device pages take them scaled.
  const auto hd = rasterHeader(600, 4961, 7016, CUPS_CSPACE_W, 8, 8);
  for (const auto& [nup, sheets] : {std::pair{1, 4}, {2, 2}, {4, 1}}) {
    SCOPED_TRACE(nup);
    RasterBytes raster = greyRaster(hd, 4, [](unsigned y, uint8_t* line) {
      if (y >= 3000 && y < 3300) std::memset(line + 1000, 0, 3000);
    });
    SinkJob out;
    spool::RasterJob job = out.jobFor("Device");
    job.settings.nup = int16_t(nup);
    const spool::RasterOutcome got = spool::printRaster(job, &RasterBytes::get, &raster);
    ASSERT_EQ(got.error, 0u) << got.message;
    EXPECT_EQ(got.pages, 4);
    out.read();
    int pageStarts = 0;
    for (const auto& item : out.items) pageStarts += item.kind == jobstream::Item::Kind::Record && item.letter == 'p';
    EXPECT_EQ(pageStarts, sheets);
  }
}

TEST_F(RendererPrinterDcTest, APaperAskedForByItsSizeAloneGetsTheDriversDefaultPaper) {
  ASSERT_NO_FATAL_FAILURE(addDevicePrinter());
  // This build has no sizes of its own: a size no form has prints on the
  // driver's default paper, Letter on a printer not set to metric paper.
  RasterBytes raster = greyRaster(rasterHeader(600, 4961, 7016, CUPS_CSPACE_W, 8, 8), 1, [](unsigned, uint8_t*) {});
  SinkJob out;
  spool::RasterJob job = out.jobFor("Device");
  job.settings.paperWidth = 1000;
  job.settings.paperLength = 1500;
  const spool::RasterOutcome got = spool::printRaster(job, &RasterBytes::get, &raster);
  ASSERT_EQ(got.error, 0u) << got.message;
  out.read();
  std::vector<uint8_t> size;
  for (const auto& item : out.items)
    if (item.kind == jobstream::Item::Kind::Record && item.letter == 'g')
      size.assign(item.data.begin(), item.data.end());
  EXPECT_EQ(size, (std::vector<uint8_t>{4900 & 0xFF, 4900 >> 8, 6400 & 0xFF, 6400 >> 8}));
}

TEST_F(RendererPrinterDcTest, RasterTheDeviceCannotTakeIsRefusedAndCutRasterEndsTheJob) {
  ASSERT_NO_FATAL_FAILURE(addDevicePrinter());
  struct Case {
    const char* name;
    cups_page_header2_t hd;
    const char* says;
  } cases[] = {
      {"sixteen bits", rasterHeader(600, 64, 64, CUPS_CSPACE_W, 16, 16), "16 bits per pixel"},
      {"CMYK", rasterHeader(600, 64, 64, CUPS_CSPACE_CMYK, 8, 32), "colour space"},
      {"other resolution", rasterHeader(300, 64, 64, CUPS_CSPACE_W, 8, 8), "300x300 dpi"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RasterBytes raster = greyRaster(c.hd, 1, [](unsigned, uint8_t*) {});
    SinkJob out;
    spool::RasterJob job = out.jobFor("Device");
    const spool::RasterOutcome got = spool::printRaster(job, &RasterBytes::get, &raster);
    EXPECT_NE(got.error, 0u);
    EXPECT_NE(got.message.find(c.says), std::string::npos) << got.message;
    EXPECT_EQ(got.pages, 0);
  }
  // Raster cut inside the second page: what arrived goes out, the job ends.
  const auto hd = rasterHeader(600, 4961, 7016, CUPS_CSPACE_K, 1, 1);
  RasterBytes cut = greyRaster(
      hd, 2, [](unsigned y, uint8_t* line) { std::memset(line, y % 2 ? 0xFF : 0x00, 620); }, 20000);
  SinkJob out;
  spool::RasterJob job = out.jobFor("Device");
  const spool::RasterOutcome got = spool::printRaster(job, &RasterBytes::get, &cut);
  EXPECT_EQ(got.error, 0u) << got.message;
  EXPECT_TRUE(got.truncated);
  EXPECT_EQ(got.pages, 2);
  out.read();
  EXPECT_TRUE(std::any_of(out.items.begin(), out.items.end(),
                          [](const jobstream::Item& i) { return i.kind == jobstream::Item::Kind::JobEnd; }));
  // Garbage is no raster at all.
  RasterBytes junk;
  junk.bytes.assign(100, 'x');
  EXPECT_NE(spool::printRaster(job, &RasterBytes::get, &junk).error, 0u);
}

// --- Other programs' jobs through the real cupsd ---------------------------------------

TEST_F(RendererPrinterDcTest, PdfPrintedWithLpReachesThePortThroughTheRasterFilter) {
  ASSERT_NO_FATAL_FAILURE(addDevicePrinter());
  // An A4 PDF with two black boxes on whole pixels of the 600 dpi raster.
  const std::string pdf = rootPath("drawn.pdf");
  cairo_surface_t* surface = cairo_pdf_surface_create(pdf.c_str(), 595.28, 841.89);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_rectangle(cr, 72, 72, 144, 36);   // 600..1800 x 600..900 pixels
  cairo_rectangle(cr, 360, 720, 72, 72);  // 3000..3600 x 6000..6600
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);

  const std::string queue = renderertest::queueOf("Device");
  ASSERT_FALSE(queue.empty());
  // Two copies: CUPS's filters repeat the page and hand the driver one copy,
  // so the copies are made once.
  const testkit::ToolRun lp = testkit::runTool({"lp", "-d", queue, "-n", "2", "-t", "pdfjob", pdf});
  ASSERT_TRUE(lp.ok()) << lp.err;
  // Ghostscript's raster of the page takes its time on a busy machine.
  waitForJobEnd();
  const PortJob job = portJob();
  int width = 0, height = 0;
  std::vector<uint8_t> data;
  for (const auto& item : job.items) {
    if (item.kind != jobstream::Item::Kind::Record) continue;
    if (item.letter == 'g' && item.data.size() == 4) {
      width = item.data[0] | item.data[1] << 8;
      height = item.data[2] | item.data[3] << 8;
    }
    if (item.letter == 'h' && !item.data.empty()) data.insert(data.end(), item.data.begin() + 1, item.data.end());
  }
  ASSERT_GT(width, 0) << "no page reached the port";
  int pageStarts = 0, copies = 0;
  for (const auto& item : job.items)
    if (item.kind == jobstream::Item::Kind::Record) {
      pageStarts += item.letter == 'p';
      if (item.letter == 'o' && !item.data.empty()) copies = item.data[0];
    }
  EXPECT_EQ(pageStarts, 2);
  EXPECT_LE(copies, 1);  // one copy of each page from the device
  reference::FaxStream fs;
  fs.coding = reference::FaxCoding::kMMR;
  fs.lsbFirst = true;
  testkit::Page page;
  ASSERT_TRUE(reference::libtiffDecode(data, width, height, fs, page));
  auto black = [&](int x, int y) { return page.black(x - 100, y - 99); };
  // Inside each box, and just outside it.
  EXPECT_TRUE(black(610, 610));
  EXPECT_TRUE(black(1790, 890));
  EXPECT_TRUE(black(3300, 6300));
  EXPECT_FALSE(black(590, 610));
  EXPECT_FALSE(black(1810, 750));
  EXPECT_FALSE(black(3300, 5990));
  EXPECT_FALSE(black(2400, 3000));
}

// --- Other programs' options through the real cupsd ----------------------------------

// A PDF of A4 pages (or sheets of that size in points), page i with a
// black box an inch high whose top is first + i + 1 inches down, so that
// imposed pages can be told apart.
void drawBoxPages(const std::string& path, int pages, double width = 595.28, double height = 841.89, int first = 0) {
  cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), width, height);
  cairo_t* cr = cairo_create(surface);
  for (int i = first; i < first + pages; ++i) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, 144, 72 * (i + 1), 288, 72);
    cairo_fill(cr);
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
}

// The device job at the port, read as sheets (each page start with its size
// and its decoded image) and the records between.
struct DeviceSheets {
  struct Sheet {
    int width = 0, height = 0;
    std::vector<uint8_t> data;
    testkit::Page page;
  };
  std::vector<Sheet> sheets;
  std::vector<std::pair<char, std::vector<uint8_t>>> records;  // all but the image data
  int copies = 1;
  bool has(char letter, std::vector<uint8_t> data) const {
    return std::find(records.begin(), records.end(), std::make_pair(letter, data)) != records.end();
  }
  // Black pixels of a sheet in rows [top, bottom).
  int blackRows(const Sheet& s, int top, int bottom) const {
    int n = 0;
    for (int y = std::max(0, top); y < std::min(bottom, s.page.height); ++y)
      for (int x = 0; x < s.page.width; x += 8) n += s.page.black(x, y);
    return n;
  }
};

class OtherProgramsJobTest : public RendererPrinterDcTest {
 protected:
  // The tests set what CUPS gives a filter and the number of rasterisers
  // for running the PDF filter by hand; all of it goes when a test ends,
  // however it ends, so that none reaches the tests after it.
  void SetUp() override {
    RendererPrinterDcTest::SetUp();
    const char* before = std::getenv("NORVALENT_RASTERISERS");
    rasterisers_ = before ? std::optional<std::string>(before) : std::nullopt;
  }
  void TearDown() override {
    for (const char* name : {"PRINTER", "PPD", "CONTENT_TYPE", "CUPS_SERVERBIN"}) ::unsetenv(name);
    if (rasterisers_) ::setenv("NORVALENT_RASTERISERS", rasterisers_->c_str(), 1);
    else ::unsetenv("NORVALENT_RASTERISERS");
    RendererPrinterDcTest::TearDown();
  }
  // What CUPS gives a filter of the device's queue (PRINTER, PPD,
  // CONTENT_TYPE for PDF).
  void startFilterRuns() {
    const std::string queue = renderertest::queueOf("Device");
    ASSERT_FALSE(queue.empty());
    const std::string ppd = cupsd_->folder() + "/ppd/" + queue + ".ppd";
    ASSERT_TRUE(std::filesystem::exists(ppd)) << ppd;
    ::setenv("PRINTER", queue.c_str(), 1);
    ::setenv("PPD", ppd.c_str(), 1);
    ::setenv("CONTENT_TYPE", "application/vnd.cups-pdf", 1);
  }
  std::optional<std::string> rasterisers_;
  // Prints `file` with lp to the device's queue and waits for the job's
  // end: its status bits, and its message in `message`.
  uint32_t lpJob(const std::string& file, std::vector<std::string> options, std::string& message) {
    const std::string queue = renderertest::queueOf("Device");
    options.insert(options.begin(), {"lp", "-d", queue});
    options.push_back(file);
    const testkit::ToolRun lp = testkit::runTool(options);
    EXPECT_TRUE(lp.ok()) << lp.err;
    const auto idAt = lp.out.find(queue + "-");
    if (idAt == std::string::npos) return 0;
    const uint32_t jobId = uint32_t(std::stoul(lp.out.substr(idAt + queue.size() + 1)));
    spool::Handle h = nullptr;
    EXPECT_EQ(spool::openPrinter("Device", h), 0u);
    const uint32_t status = waitForJob(h, jobId, &message);
    spool::closePrinter(h);
    return status;
  }
  // Prints `file` with lp and these options to the device's queue and reads
  // what reached the port.
  DeviceSheets printWithLp(const std::string& file, const std::string& options) {
    const std::string queue = renderertest::queueOf("Device");
    EXPECT_FALSE(queue.empty());
    std::error_code ec;
    std::filesystem::remove(port_, ec);
    std::vector<std::string> argv{"lp", "-d", queue};
    std::istringstream words(options);
    for (std::string w; words >> w;) argv.push_back(w);
    argv.push_back(file);
    const testkit::ToolRun lp = testkit::runTool(argv);
    EXPECT_TRUE(lp.ok()) << options << ": " << lp.err;
    waitForJobEnd();
    const PortJob job = portJob();
    DeviceSheets out;
    for (const auto& item : job.items) {
      if (item.kind != jobstream::Item::Kind::Record) continue;
      if (item.letter == 'p') out.sheets.emplace_back();
      if (item.letter == 'h' && !out.sheets.empty()) {
        if (!item.data.empty())
          out.sheets.back().data.insert(out.sheets.back().data.end(), item.data.begin() + 1, item.data.end());
        continue;
      }
      out.records.emplace_back(char(item.letter), std::vector<uint8_t>(item.data.begin(), item.data.end()));
      if (item.letter == 'o' && !item.data.empty()) out.copies = item.data[0];
      if (item.letter == 'g' && item.data.size() == 4 && !out.sheets.empty()) {
        out.sheets.back().width = item.data[0] | item.data[1] << 8;
        out.sheets.back().height = item.data[2] | item.data[3] << 8;
      }
    }
    reference::FaxStream fs;
    fs.coding = reference::FaxCoding::kMMR;
    fs.lsbFirst = true;
    for (auto& sheet : out.sheets)
      EXPECT_TRUE(reference::libtiffDecode(sheet.data, sheet.width, sheet.height, fs, sheet.page));
    return out;
  }
};

TEST_F(OtherProgramsJobTest, PpdPaperTrayAndResolutionReachTheDevice) {
  // A paper outside the common ones, with its device code 07.
  ppdEdits_ = {{"*PageSize A5/A5: \"1B02006B05\"\n",
                "*PageSize A5/A5: \"1B02006B05\"\n*PageSize Executive/Executive: \"1B02006B07\"\n"},
               {"*PageRegion A5/A5: \"1B02006B05\"\n",
                "*PageRegion A5/A5: \"1B02006B05\"\n*PageRegion Executive/Executive: \"1B02006B07\"\n"},
               {"*ImageableArea A5/A5: \"12 12 408 583\"\n",
                "*ImageableArea A5/A5: \"12 12 408 583\"\n*ImageableArea Executive/Executive: \"12 12 510 744\"\n"},
               {"*PaperDimension A5/A5: \"420 595\"\n",
                "*PaperDimension A5/A5: \"420 595\"\n*PaperDimension Executive/Executive: \"522 756\"\n"}};
  ASSERT_NO_FATAL_FAILURE(addDevicePrinter());
  const std::string pdf = rootPath("boxes.pdf");
  drawBoxPages(pdf, 1);
  struct Case {
    const char* options;
    int width, height;  // the imageable area at the resolution
    std::vector<uint8_t> paper, tray, resolution;
  } cases[] = {
      {"-o PageSize=Executive -o InputSlot=Tray1 -o Resolution=300dpi", 2075, 3050, {0x07}, {0x01}, {0x2C, 0x01}},
      {"-o media=A5 -o Resolution=600dpi", 3300, 4758, {0x05}, {0x80}, {0x58, 0x02}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    const DeviceSheets got = printWithLp(pdf, c.options);
    ASSERT_EQ(got.sheets.size(), 1u);
    EXPECT_EQ(got.sheets[0].width, c.width);
    EXPECT_EQ(got.sheets[0].height, c.height);
    EXPECT_TRUE(got.has('k', c.paper));
    EXPECT_TRUE(got.has('l', c.tray));
    EXPECT_TRUE(got.has('a', c.resolution));
    EXPECT_GT(got.blackRows(got.sheets[0], 0, got.sheets[0].height), 0);
  }
}

// Jobs on a printer with the duplex unit reach the device with the PPD's
// invocation of the sides asked for: each binding its own.
TEST_F(OtherProgramsJobTest, TwoSidedJobsReachTheDeviceWithTheBindingAskedFor) {
  ASSERT_NO_FATAL_FAILURE(addDevicePrinter());
  {
    rqtn::PrinterData pd = rqtn::defaultPrinterData(ppdFacts(), std::nullopt, std::nullopt, 1252);
    pd.flags |= rqtn::kPdDuplexUnit;
    spool::Handle h = nullptr;
    ASSERT_EQ(spool::openPrinter("Device", h), 0u);
    ASSERT_TRUE(rqtn::SavePrinterProperties(h, pd));
    spool::closePrinter(h);
  }
  const std::string pdf = rootPath("two.pdf");
  drawBoxPages(pdf, 2);
  const struct {
    const char* options;
    std::vector<uint8_t> duplex;  // the v record's data
  } cases[] = {
      {"-o sides=two-sided-long-edge", {0x01}}, {"-o sides=two-sided-short-edge", {0x02}},
      {"-o Duplex=DuplexNoTumble", {0x01}},     {"-o Duplex=DuplexTumble", {0x02}},
      {"-o sides=one-sided", {0x00}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    const DeviceSheets got = printWithLp(pdf, c.options);
    EXPECT_EQ(got.sheets.size(), 2u);
    std::vector<std::vector<uint8_t>> duplex;
    for (const auto& [letter, data] : got.records)
      if (letter == 'v') duplex.push_back(data);
    EXPECT_EQ(duplex, std::vector<std::vector<uint8_t>>{c.duplex});
  }
}

// What the driver says of two sides without a duplex unit, and of Tray 2
// that is not installed.
constexpr const char* kOneSidedNote =
    "Two-sided printing was asked for, but the printer has no duplex unit installed (its "
    "Device Options): the job prints one-sided.";
constexpr const char* kNoTrayNote =
    "The paper source \"Tray 2\" is not installed on the printer (its Device Options): the "
    "paper comes from the printer's automatic source.";

// Two sides or a tray asked for on a printer without the unit installed (its
// Device Options as stored: no duplex unit, no optional tray): the job prints
// one-sided from the automatic source, and its state says so.
TEST_F(OtherProgramsJobTest, TwoSidesOrATrayThePrinterLacksPrintWithAWord) {
  ASSERT_NO_FATAL_FAILURE(addDevicePrinter());
  const std::string pdf = rootPath("two.pdf");
  drawBoxPages(pdf, 2);
  const std::string oneSided = kOneSidedNote, noTray = kNoTrayNote;
  const struct {
    std::vector<std::string> options;
    std::string message;
  } cases[] = {
      {{"-o", "sides=two-sided-long-edge"}, oneSided},
      {{"-o", "InputSlot=Tray2"}, noTray},
      {{"-o", "sides=two-sided-short-edge", "-o", "InputSlot=Tray2"}, noTray + " " + oneSided},
      {{"-o", "InputSlot=Tray1"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options.back());
    std::string message;
    EXPECT_EQ(lpJob(pdf, c.options, message) & spool::kJobPrinted, spool::kJobPrinted);
    if (c.message.empty()) EXPECT_EQ(message.find("installed"), std::string::npos) << message;
    else EXPECT_EQ(message, c.message);
  }
}

// A suite program printing through a printer DC, over a stored default
// asking for two sides or a paper source, hears of what the printer lacks
// in the job's message; a source that is no PPD slot (the automatic
// source 7, a bin number 2) is the automatic source without a word.  So
// does one that reaches the server through its local socket, knowing no
// port but the default one, while the server's backend is given the port
// it listens on.
TEST_F(OtherProgramsJobTest, TwoSidesOrATrayThePrinterLacksAreSaidOnTheDcsJob) {
  ASSERT_NO_FATAL_FAILURE(addDevicePrinter());
  const std::string oneSided = kOneSidedNote, noTray = kNoTrayNote;
  struct Case {
    int16_t duplex;
    int16_t source;  // 0: none asked
    std::string message;
  };
  const Case cases[] = {
      {2, 0, oneSided}, {1, 258, noTray}, {3, 258, noTray + " " + oneSided}, {1, 257, ""}, {1, 7, ""}, {1, 2, ""},
  };
  const auto printOnDc = [&](const Case& c) {
    SCOPED_TRACE(std::to_string(c.duplex) + "/" + std::to_string(c.source));
    rqtn::RQTN_DevMode stored = rqtn::defaultDevMode(ppdFacts(), rqtn::kPdMetric, 1252);
    stored.dm.dmFields |= rqtn::DM_DUPLEX;
    stored.dm.dmDuplex = c.duplex;
    if (c.source) {
      stored.dm.dmFields |= rqtn::DM_DEFAULTSOURCE;
      stored.dm.dmDefaultSource = c.source;
    }
    spool::Handle h = nullptr;
    ASSERT_EQ(spool::openPrinter("Device", h), 0u);
    ASSERT_EQ(spool::setPrinterData(h, "RQTN_DevMode", 3, &stored, sizeof stored), 0u);
    spool::DevSettings settings;
    std::unique_ptr<spool::PrinterDC> dc;
    ASSERT_EQ(spool::PrinterDC::create("Device", &settings, dc), 0u);
    ASSERT_EQ(dc->startDoc(spool::DocInfo{"dc job", "", ""}), 0u);
    ASSERT_EQ(dc->startPage(), 0u);
    dc->gfx()->fillRect({100, 200, 1100, 260}, plat::gfx::Brush::solid(plat::gfx::kBlack));
    ASSERT_EQ(dc->endPage(), 0u);
    ASSERT_EQ(dc->endDoc(), 0u);
    dc.reset();
    std::vector<spool::JobInfo> jobs;
    ASSERT_EQ(spool::enumJobs(h, jobs), 0u);
    ASSERT_FALSE(jobs.empty());
    const uint32_t jobId = std::max_element(jobs.begin(), jobs.end(), [](const auto& a, const auto& b) {
                             return a.jobId < b.jobId;
                           })->jobId;
    std::string message;
    EXPECT_EQ(waitForJob(h, jobId, &message) & spool::kJobPrinted, spool::kJobPrinted);
    spool::closePrinter(h);
    if (c.message.empty()) EXPECT_EQ(message.find("installed"), std::string::npos) << message;
    else EXPECT_NE(message.find(c.message), std::string::npos) << message;
  };
  for (const Case& c : cases) ASSERT_NO_FATAL_FAILURE(printOnDc(c));
  ASSERT_TRUE(cupsd_->reachThroughSocket()) << cupsd_->failure();
  ASSERT_NE(ippPort(), cupsd_->port());
  ASSERT_NO_FATAL_FAILURE(printOnDc(cases[0]));
}

// Pictures, plain text and PostScript go through other CUPS filters than
// PDF does (the image filter reads the queue's PPD as PostScript); each
// reaches the device as one page with its marks in the top half.
TEST_F(OtherProgramsJobTest, PicturesTextPostScriptAndPdfReachTheDeviceAsPages) {
  ASSERT_NO_FATAL_FAILURE(addDevicePrinter());
  // A portrait picture: a black top third over white.
  const std::string ppm = rootPath("picture.ppm"), png = rootPath("picture.png"), jpeg = rootPath("picture.jpg");
  ASSERT_TRUE(testkit::writePnm(testkit::bandedPicture(0, 0, 0), ppm));
  for (const std::string& to : {png, jpeg}) ASSERT_TRUE(testkit::runTool({"convert", ppm, to}).ok()) << to;
  const std::string pdf = rootPath("boxes.pdf");
  drawBoxPages(pdf, 1);
  const std::string ps = rootPath("boxes.ps");
  cairo_surface_t* surface = cairo_ps_surface_create(ps.c_str(), 595.28, 841.89);
  cairo_t* cr = cairo_create(surface);
  cairo_rectangle(cr, 144, 72, 288, 72);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  const std::string text = rootPath("letter.txt");
  std::string lines;
  for (int i = 0; i < 20; ++i) lines += "Line " + std::to_string(i + 1) + " of a plain text letter.\n";
  ASSERT_TRUE(testkit::writeFile(text, lines));
  for (const std::string& file : {png, jpeg, pdf, ps, text}) {
    SCOPED_TRACE(file);
    const DeviceSheets got = printWithLp(file, "-o Resolution=300dpi");
    ASSERT_EQ(got.sheets.size(), 1u);
    const auto& sheet = got.sheets[0];
    EXPECT_EQ(sheet.width, 2379);  // A4's imageable width at 300 dpi
    EXPECT_TRUE(got.has('a', {0x2C, 0x01}));
    EXPECT_GT(got.blackRows(sheet, 0, sheet.height / 2), 50);
    EXPECT_EQ(got.blackRows(sheet, sheet.height * 6 / 10, sheet.height), 0);
  }
}

// The pages of a document are rasterised by several processes at once: the
// device gets them in the document's order, each the very page a job of
// that page alone (one process) gives.
TEST_F(OtherProgramsJobTest, PagesRasterisedAtOnceReachTheDeviceInOrderAndUnchanged) {
  ASSERT_NO_FATAL_FAILURE(addDevicePrinter());
  const std::string pdf = rootPath("seven.pdf"), fifth = rootPath("fifth.pdf");
  drawBoxPages(pdf, 7);
  drawBoxPages(fifth, 1, 595.28, 841.89, 4);
  const DeviceSheets got = printWithLp(pdf, "-o Resolution=300dpi");
  ASSERT_EQ(got.sheets.size(), 7u);
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    const auto& sheet = got.sheets[size_t(i)];
    // The box fills rows (i + 1) to (i + 2) inches down the page, less the
    // top margin of some 50 rows.
    const int top = (i + 1) * 300 - 50;
    EXPECT_EQ(got.blackRows(sheet, 0, top - 20), 0);
    EXPECT_GT(got.blackRows(sheet, top + 20, top + 280), 0);
    EXPECT_EQ(got.blackRows(sheet, top + 320, sheet.height), 0);
  }
  const DeviceSheets alone = printWithLp(fifth, "-o Resolution=300dpi");
  ASSERT_EQ(alone.sheets.size(), 1u);
  EXPECT_EQ(got.sheets[4].data, alone.sheets[0].data);
}

// The PDF filter run as the daemon runs it, on one document with one
// rasteriser (as a job gets it) and with three: the device's job is the
// same, byte for byte.
TEST_F(OtherProgramsJobTest, OneRasteriserOrSeveralMakeTheSameDeviceJob) {
  ASSERT_NO_FATAL_FAILURE(addDevicePrinter());
  const std::string pdf = rootPath("seven.pdf");
  drawBoxPages(pdf, 7);
  ASSERT_NO_FATAL_FAILURE(startFilterRuns());
  std::string jobs[2];
  for (int i = 0; i < 2; ++i) {
    const char* count = i == 0 ? "1" : "3";
    SCOPED_TRACE(count);
    ::setenv("NORVALENT_RASTERISERS", count, 1);
    const std::string out = rootPath(std::string("job-") + count + ".prn");
    const testkit::ToolRun run = testkit::runTool({plat::path::join(plat::path::programFolder(), "NvPdfRaster"), "1",
                                                   "user", "seven", "1", "Resolution=300dpi", pdf},
                                                  out);
    EXPECT_TRUE(run.ok()) << run.err;
    EXPECT_EQ(run.err.find("rasterised by") != std::string::npos, i == 1) << run.err;
    jobs[i] = testkit::readFile(out);
  }
  jobstream::Reader reader;
  reader.feed(std::span(reinterpret_cast<const uint8_t*>(jobs[0].data()), jobs[0].size()));
  reader.finish();
  int pageStarts = 0;
  while (auto item = reader.next()) pageStarts += item->kind == jobstream::Item::Kind::Record && item->letter == 'p';
  EXPECT_EQ(pageStarts, 7);
  EXPECT_TRUE(jobs[0] == jobs[1]) << jobs[0].size() << " and " << jobs[1].size() << " bytes";
}

// A driver's filter that fails at once (here: no queue names the printer)
// ends the job: the rasteriser, which ignores the broken pipe, is stopped
// with the Ghostscript it runs rather than left to render the whole
// document for nobody, and the failure is the driver's.  The filter runs
// in a session of its own, so that what it leaves running can be found.
// The commands of the processes of a session, one a line.
std::string processesOfSession(int session) {
  std::string found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = testkit::readFile(entry.path().string() + "/stat");
    // pid (comm) state ppid pgrp session ...
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(stat.substr(close + 2));
    std::string state;
    int ppid = 0, group = 0, sid = 0;
    fields >> state >> ppid >> group >> sid;
    if (sid == session && state != "Z") found += stat.substr(0, close + 1) + "\n";
  }
  return found;
}

TEST_F(OtherProgramsJobTest, ADriverFilterThatFailsStopsTheRasteriser) {
  constexpr int kPages = 300;
  const std::string pdf = rootPath("long.pdf");
  drawBoxPages(pdf, kPages);
  ::unsetenv("PRINTER");
  for (const char* count : {"1", "3"}) {
    SCOPED_TRACE(count);
    ::setenv("NORVALENT_RASTERISERS", count, 1);
    const testkit::ToolRun run = testkit::runTool({"setsid", "sh", "-c", "echo \"session $$\" >&2; exec \"$@\"", "sh",
                                                   plat::path::join(plat::path::programFolder(), "NvPdfRaster"), "1",
                                                   "user", "long", "1", "Resolution=600dpi", pdf},
                                                  rootPath("long.prn"));
    EXPECT_FALSE(run.ok());
    const int session = std::atoi(run.err.c_str() + std::min(run.err.find("session ") + 8, run.err.size()));
    ASSERT_GT(session, 1) << run.err;
    // A stopped rasteriser goes at once; a Ghostscript left running would
    // take seconds more over the rest of the pages.
    EXPECT_TRUE(testkit::waitUntil([&] { return processesOfSession(session).empty(); }, std::chrono::seconds(2),
                                   std::chrono::milliseconds(50)))
        << processesOfSession(session);
    // The driver's filter's words are the last ERROR line, said again after
    // whatever the rasterisers wrote before they stopped.
    EXPECT_EQ(run.err.substr(run.err.rfind("ERROR: ")), "ERROR: queue (none) is no suite printer\n") << run.err;
    EXPECT_EQ(run.err.find("Processing page " + std::to_string(kPages) + "."), std::string::npos);
  }
}

// A driver's filter that fails once the rasteriser has ended (the raster
// cut short, the rasteriser failing as it wrote it) keeps its own words as
// the last line: all its lines come before this filter's own, and its
// failure is not told as the rasteriser's.
TEST_F(OtherProgramsJobTest, ADriverFilterThatFailsAfterTheRasteriserKeepsItsWords) {
  ASSERT_NO_FATAL_FAILURE(addDevicePrinter());
  const std::string pdf = rootPath("one.pdf");
  drawBoxPages(pdf, 1);
  ASSERT_NO_FATAL_FAILURE(startFilterRuns());
  ::setenv("NORVALENT_RASTERISERS", "1", 1);
  // A rasteriser that writes a page the driver's filter refuses (at a
  // resolution the device does not print) and fails.
  const RasterBytes page = greyRaster(rasterHeader(100, 200, 200, CUPS_CSPACE_W, 8, 8), 1, [](unsigned, uint8_t*) {});
  const std::string raster = rootPath("page.ras");
  ASSERT_TRUE(testkit::writeFile(raster, std::string(page.bytes.begin(), page.bytes.end())));
  const std::string bin = rootPath("serverbin");
  std::filesystem::create_directories(bin + "/filter");
  ASSERT_TRUE(testkit::writeFile(bin + "/filter/gstoraster", "#!/bin/sh\ncat '" + raster + "'\nexit 1\n"));
  std::filesystem::permissions(bin + "/filter/gstoraster", std::filesystem::perms::owner_all);
  ::setenv("CUPS_SERVERBIN", bin.c_str(), 1);
  const testkit::ToolRun run =
      testkit::runTool({plat::path::join(plat::path::programFolder(), "NvPdfRaster"), "1", "user", "one", "1", "", pdf},
                       rootPath("one.prn"));
  EXPECT_FALSE(run.ok());
  EXPECT_EQ(run.err.find("the rasteriser failed"), std::string::npos) << run.err;
  const size_t last = run.err.rfind("ERROR: ");
  ASSERT_NE(last, std::string::npos) << run.err;
  const std::string line = run.err.substr(last);
  EXPECT_EQ(line.find('\n'), line.size() - 1) << run.err;
  // Said by the driver's filter, and said again as the last line.
  EXPECT_LT(run.err.find(line), last) << run.err;
}

// A rasteriser that fails having written nothing leaves the driver's filter
// no raster: its line is passed on, but the job's last word is the
// rasteriser's failure, not the driver's.  With several, the join's raster
// reaches the driver without pages, and the join says what is missing.
TEST_F(OtherProgramsJobTest, ARasteriserThatFailsFirstIsTheJobsLastWord) {
  ASSERT_NO_FATAL_FAILURE(addDevicePrinter());
  ASSERT_NO_FATAL_FAILURE(startFilterRuns());
  const std::string bin = rootPath("serverbin");
  std::filesystem::create_directories(bin + "/filter");
  ASSERT_TRUE(testkit::writeFile(bin + "/filter/gstoraster", "#!/bin/sh\nexit 1\n"));
  std::filesystem::permissions(bin + "/filter/gstoraster", std::filesystem::perms::owner_all);
  ::setenv("CUPS_SERVERBIN", bin.c_str(), 1);
  const struct {
    const char* rasterisers;
    int pages;
    const char* driverSays;
    const char* last;
  } cases[] = {{"1", 1, "ERROR: the job holds no CUPS raster\n", "ERROR: the rasteriser failed\n"},
               {"2", 4, "WARNING: the job holds no pages\n", "ERROR: the raster of page 1 is missing\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rasterisers);
    ::setenv("NORVALENT_RASTERISERS", c.rasterisers, 1);
    const std::string pdf = rootPath("doc.pdf");
    drawBoxPages(pdf, c.pages);
    const testkit::ToolRun run = testkit::runTool(
        {plat::path::join(plat::path::programFolder(), "NvPdfRaster"), "1", "user", "doc", "1", "", pdf},
        rootPath("doc.prn"));
    EXPECT_FALSE(run.ok());
    EXPECT_NE(run.err.find(c.driverSays), std::string::npos) << run.err;
    const size_t last = run.err.rfind("ERROR: ");
    ASSERT_NE(last, std::string::npos) << run.err;
    EXPECT_EQ(run.err.substr(last), c.last) << run.err;
  }
}

// The names a process made in the runtime folders of this user's suite
// roots for the programs it started (an event each, for their first wait
// for input), since `since`.  Names of an earlier process of the same
// number (numbers come round again on a busy machine), left behind by a
// program killed in another root, are older and not counted.
std::vector<std::string> startNamesOf(int pid, std::time_t since) {
  std::vector<std::string> found;
  const std::string mark = "idle." + std::to_string(pid) + ".";
  const std::string prefix = "norvalent-" + std::to_string(::getuid()) + "-";
  const char* tmp = std::getenv("TMPDIR");
  for (const std::string& base : {std::string("/dev/shm"), std::string(tmp && *tmp ? tmp : "/tmp")}) {
    std::error_code ec;
    for (const auto& folder : std::filesystem::directory_iterator(base, ec)) {
      if (folder.path().filename().string().rfind(prefix, 0) != 0) continue;
      std::error_code inner;
      for (const auto& entry : std::filesystem::directory_iterator(folder.path() / "s", inner))
        if (struct stat st{}; entry.path().filename().string().find(mark) != std::string::npos &&
                              ::lstat(entry.path().c_str(), &st) == 0 && st.st_ctime >= since)
          found.push_back(entry.path().string());
    }
  }
  return found;
}

// A job cancelled while the filter runs (CUPS's SIGTERM): the filter stops
// its children and ends with the job's failure, and what it made for them
// in the root's runtime folder goes with it.  Nothing reads the filter's
// output, so the job is still running when the signal comes.
TEST_F(OtherProgramsJobTest, ACancelledFilterLeavesNothingInTheRuntimeFolder) {
  ASSERT_NO_FATAL_FAILURE(addDevicePrinter());
  const std::string pdf = rootPath("cancelled.pdf");
  drawBoxPages(pdf, 12);
  ASSERT_NO_FATAL_FAILURE(startFilterRuns());
  for (const char* count : {"1", "3"}) {
    SCOPED_TRACE(count);
    ::setenv("NORVALENT_RASTERISERS", count, 1);
    testkit::ToolProcess filter;
    const std::time_t started = std::time(nullptr) - 1;
    ASSERT_TRUE(filter.start({plat::path::join(plat::path::programFolder(), "NvPdfRaster"), "1", "user", "cancelled",
                              "1", "Resolution=600dpi", pdf}));
    // The driver's filter and each rasteriser.
    const size_t children = 1 + size_t(std::atoi(count));
    EXPECT_TRUE(testkit::waitUntil([&] { return startNamesOf(filter.pid(), started).size() == children; },
                                   std::chrono::seconds(20), std::chrono::milliseconds(20)))
        << startNamesOf(filter.pid(), started).size();
    ::kill(filter.pid(), SIGTERM);
    EXPECT_EQ(filter.wait(std::chrono::seconds(20)), 1);
    const std::vector<std::string> left = startNamesOf(filter.pid(), started);
    EXPECT_TRUE(left.empty()) << (left.empty() ? "" : left.front());
  }
}

// The rasteriser's Ghostscript with its writes to the pipe gathered: the
// same raster bytes as without; and when the pipe's reader goes away (the
// broken pipe ignored, as the filters ignore it), Ghostscript does not end
// as if the raster had been delivered.
TEST_F(OtherProgramsJobTest, GatheredRasterWritesAreTheSameBytesAndAFailedOneFailsGhostscript) {
  const std::string pdf = rootPath("seven.pdf");
  drawBoxPages(pdf, 7);
  const std::string gathered = plat::path::join(plat::path::programFolder(), "NvGatheredWrites.so");
  // The sanitised builds go without the library.
  if (!std::filesystem::exists(gathered)) GTEST_SKIP() << "no " << gathered;
  const std::string gs =
      "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=cups -r300 -dcupsBitsPerColor=1 -dcupsColorSpace=3 "
      "-sstdout=%stderr -sOutputFile=%stdout '" +
      pdf + "'";
  const testkit::ToolRun plain = testkit::runTool({"sh", "-c", gs + " | cat"});
  const testkit::ToolRun joined = testkit::runTool({"sh", "-c", "LD_PRELOAD='" + gathered + "' " + gs + " | cat"});
  ASSERT_TRUE(plain.ok()) << plain.err;
  ASSERT_TRUE(joined.ok()) << joined.err;
  EXPECT_GT(plain.out.size(), 7u * 300 * 300);
  EXPECT_TRUE(plain.out == joined.out) << plain.out.size() << " and " << joined.out.size() << " bytes";
  const testkit::ToolRun cut = testkit::runTool(
      {"sh", "-c",
       "trap '' PIPE; (LD_PRELOAD='" + gathered + "' " + gs + "; echo \"status $?\" >&2) | head -c 1000 >/dev/null"});
  EXPECT_NE(cut.err.find("status "), std::string::npos) << cut.err;
  EXPECT_EQ(cut.err.find("status 0"), std::string::npos) << cut.err;
}

TEST_F(OtherProgramsJobTest, ADocumentsNumberUpAndCopiesApplyOnce) {
  ASSERT_NO_FATAL_FAILURE(addDevicePrinter());
  const std::string pdf = rootPath("four.pdf");
  drawBoxPages(pdf, 4);
  // pdftopdf imposes two pages on each sheet and repeats the document; the
  // driver prints each sheet once, at its full size.
  const DeviceSheets got = printWithLp(pdf, "-n 2 -o number-up=2");
  ASSERT_EQ(got.sheets.size(), 4u);
  EXPECT_EQ(got.copies, 1);
  for (const auto& sheet : got.sheets) {
    EXPECT_EQ(sheet.width, 4758);
    // A page on each half of the sheet.
    EXPECT_GT(got.blackRows(sheet, 0, sheet.height / 2), 0);
    EXPECT_GT(got.blackRows(sheet, sheet.height / 2, sheet.height), 0);
  }
}

TEST_F(OtherProgramsJobTest, ARastersNumberUpAndCopiesAreTheDrivers) {
  ASSERT_NO_FATAL_FAILURE(addDevicePrinter());
  // Two A4 pages of raster at 600 dpi, a bar a third of the way down each.
  auto hd = rasterHeader(600, 4961, 7016, CUPS_CSPACE_W, 8, 8);
  hd.PageSize[0] = 595;
  hd.PageSize[1] = 842;
  RasterBytes raster = greyRaster(hd, 2, [](unsigned y, uint8_t* line) {
    if (y >= 2300 && y < 2700) std::memset(line + 1000, 0, 3000);
  });
  const std::string file = rootPath("pages.ras");
  ASSERT_TRUE(testkit::writeFile(file, std::string(raster.bytes.begin(), raster.bytes.end())));
  // No filter before ours: the driver puts both pages on one sheet and asks
  // for two copies, which the job rewriter makes by sending the sheet twice.
  const DeviceSheets got = printWithLp(file, "-n 2 -o number-up=2");
  ASSERT_EQ(got.sheets.size(), 2u);
  for (const auto& sheet : got.sheets) {
    EXPECT_EQ(sheet.data, got.sheets[0].data);
    EXPECT_GT(got.blackRows(sheet, 0, sheet.height / 2), 0);
    EXPECT_GT(got.blackRows(sheet, sheet.height / 2, sheet.height), 0);
  }
}

TEST_F(OtherProgramsJobTest, ALandscapeDocumentIsTurnedOnce) {
  ASSERT_NO_FATAL_FAILURE(addDevicePrinter());
  const std::string pdf = rootPath("wide.pdf");
  drawBoxPages(pdf, 1, 841.89, 595.28);
  // pdftopdf turns the page onto the portrait sheet; the driver keeps the
  // sheet portrait rather than turning it again.
  const DeviceSheets got = printWithLp(pdf, "-o orientation-requested=4");
  ASSERT_EQ(got.sheets.size(), 1u);
  EXPECT_EQ(got.sheets[0].width, 4758);
  EXPECT_GT(got.sheets[0].height, got.sheets[0].width);
  EXPECT_GT(got.blackRows(got.sheets[0], 0, got.sheets[0].height), 0);
}

// The resolution and copies the printer keeps as its defaults (the
// property sheet's) print a document sent with lp that asks for neither: its
// raster is made at the stored resolution, and the driver makes the stored
// copies.  What the job asks for stands over them, one copy too (-n 1),
// once the queue keeps the stored copies as the property sheet leaves
// them; a queue that does not (an earlier build's) prints the stored
// copies for a job that asks for none.
TEST_F(OtherProgramsJobTest, AStoredResolutionAndCopiesPrintADocumentThatAsksForNeither) {
  ASSERT_NO_FATAL_FAILURE(addDevicePrinter());
  const std::string pdf = rootPath("boxes.pdf");
  drawBoxPages(pdf, 1);
  // A suite program's job carries its DEVMODE whole, here one naming neither.
  spool::DevSettings plain;
  plain.deviceName = "Device";
  const std::string suiteJob =
      "-o " + std::string(spool::kDevmodeOption) + "=" +
      spool::devmodeOptionText(spool::rasterDevmode(spool::rasterSettingsFromOptions({}, plain)));
  struct Case {
    uint16_t storedDpi;
    int16_t storedCopies;
    std::string options;
    int width;                        // the A4 imageable area across at the resolution
    std::vector<uint8_t> resolution;  // the job header's record
    size_t sheets;
    bool queueCopies = true;  // the queue keeps the stored copies
  } cases[] = {
      {300, 1, "", 2379, {0x2C, 0x01}, 1},
      {300, 3, "", 2379, {0x2C, 0x01}, 3},
      {300, 3, "-o Resolution=600dpi -n 2", 4758, {0x58, 0x02}, 2},
      {300, 3, "-n 1", 2379, {0x2C, 0x01}, 1},
      {300, 3, "", 2379, {0x2C, 0x01}, 3, false},
      {600, 2, "", 4758, {0x58, 0x02}, 2},
      {300, 1, suiteJob, 2379, {0x2C, 0x01}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.storedDpi) + " dpi, " + std::to_string(c.storedCopies) + " copies; " +
                 c.options.substr(0, 40));
    ASSERT_NO_FATAL_FAILURE(storeDefaultResolution(c.storedDpi, c.storedCopies));
    // As the property sheet's host leaves it.
    ASSERT_EQ(spool::setQueueCopies("Device", c.queueCopies ? c.storedCopies : 1), 0u);
    const DeviceSheets got = printWithLp(pdf, c.options);
    ASSERT_EQ(got.sheets.size(), c.sheets);
    for (const auto& sheet : got.sheets) {
      EXPECT_EQ(sheet.width, c.width);
      EXPECT_GT(got.blackRows(sheet, 0, sheet.height), 0);
    }
    EXPECT_TRUE(got.has('a', c.resolution));
  }
}

// A document whose pages the driver's filter cannot print (its driver does
// not load: the PPD beside it is damaged) fails with the driver's own words
// as the job's message and the printer's state line, not the PDF filter's
// later word that the driver's filter failed, nor CUPS's own of a failed
// filter.
TEST_F(OtherProgramsJobTest, ADocumentTheDriverCannotPrintFailsWithTheDriversWords) {
  ASSERT_NO_FATAL_FAILURE(addDevicePrinter());
  const std::string pdf = rootPath("three.pdf");
  drawBoxPages(pdf, 3);
  ASSERT_TRUE(testkit::writeFile(ppdPath_, "*PPD-Adobe: \"4.3\"\n"));
  std::filesystem::remove(ppd::bpdPathFor(ppdPath_));
  std::string message;
  EXPECT_EQ(lpJob(pdf, {}, message) & spool::kJobError, spool::kJobError);
  EXPECT_EQ(message, "the printer's graphics driver could not be loaded for \"Device\"");
  // The printer's state line says the same.
  const testkit::ToolRun state = testkit::runTool({"lpstat", "-p", renderertest::queueOf("Device")});
  EXPECT_NE(state.out.find("the printer's graphics driver could not be loaded"), std::string::npos) << state.out;
  EXPECT_EQ(state.out.find("failed"), std::string::npos) << state.out;
}

}  // namespace
