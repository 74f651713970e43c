// The driver host's band loop with a test driver: each band of the page goes
// to the driver as a source copy from the band origin, or, when the driver
// refuses the copy, as the host's own pixels (BGR into 24-bit bands, dark
// pixels clearing their bit in one-bit bands); a driver whose bands never
// end fails the page instead of hanging the job.
#include <cups/raster.h>
#include <plat/path.h>
#include <plat/spool.h>
#include <plat/gfx/dc.h>
#include <plat/spool_dc.h>
#include <plat/spool_raster.h>
#include <testkit/byte_stream.h>
#include <testkit/wait.h>
#include <testkit/raster_header.h>

#include <cstring>

#include <testkit/spool_fixture.h>

namespace {

namespace spool = plat::spool;

constexpr int kWidth = 37, kHeight = 50, kBand = 16;

// A page of CUPS raster, 8-bit grey or 24-bit RGB, each pixel its own value.
std::vector<uint8_t> bandRaster(bool rgb) {
  testkit::ByteStream out;
  cups_raster_t* w = cupsRasterOpenIO(&testkit::ByteStream::put, &out, CUPS_RASTER_WRITE_COMPRESSED);
  cups_page_header2_t h =
      testkit::rasterHeader(300, kWidth, kHeight, rgb ? CUPS_CSPACE_RGB : CUPS_CSPACE_W, 8, rgb ? 24 : 8);
  cupsRasterWriteHeader2(w, &h);
  std::vector<uint8_t> line(h.cupsBytesPerLine);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (!rgb) {
        line[size_t(x)] = uint8_t(x * 7 + y * 13);
        continue;
      }
      line[3 * size_t(x)] = uint8_t(x * 7);
      line[3 * size_t(x) + 1] = uint8_t(y * 5);
      line[3 * size_t(x) + 2] = uint8_t(x * y);
    }
    cupsRasterWritePixels(w, line.data(), unsigned(line.size()));
  }
  cupsRasterClose(w);
  return out.bytes;
}

// The page's pixel in B, G, R order.
void bandPixel(bool rgb, int x, int y, uint8_t bgr[3]) {
  if (!rgb) {
    bgr[0] = bgr[1] = bgr[2] = uint8_t(x * 7 + y * 13);
    return;
  }
  bgr[2] = uint8_t(x * 7), bgr[1] = uint8_t(y * 5), bgr[0] = uint8_t(x * y);
}

class BandHostTest : public spooltest::SpoolTest {
 protected:
  // A printer whose driver is the test driver with these settings (bits,
  // width, height, band rows, copy taken, endless, queue only), printing at
  // 300 dpi; its port's path in `port_`.
  std::string addBandPrinter(const std::string& settings) {
    const std::string name = "Band" + std::to_string(++printers_);
    const std::string dir = rootPath("driverfiles");
    plat::path::ensureFolder(dir);
    const std::string data = dir + "/" + name + ".PPD";
    EXPECT_TRUE(testkit::writeFile(data, std::string(spooltest::kTestPpd) +
                                             "*OpenUI *Resolution: PickOne\n*DefaultResolution: 300dpi\n"
                                             "*Resolution 300dpi/300 dpi: \"<</HWResolution[300 300]>>setpagedevice\"\n"
                                             "*CloseUI: *Resolution\n*% band: " +
                                             settings));
    spool::DriverInfo d;
    d.name = name + " Driver";
    d.driverPath = BAND_DRIVER;
    d.dataFile = data;
    d.configFile = BAND_DRIVER;
    EXPECT_EQ(spool::addPrinterDriver(3, d), 0u);
    port_ = plat::path::join(root(), name + ".prn");
    EXPECT_EQ(spool::addPort(spool::kLocalMonitor, port_), 0u);
    spool::PrinterInfo info;
    info.name = name;
    info.portName = port_;
    info.driverName = d.name;
    EXPECT_EQ(spool::addPrinter(info, nullptr), 0u);
    return name;
  }
  int printers_ = 0;
  std::string port_;
};

TEST_F(BandHostTest, EveryBandOfThePageReachesTheDriver) {
  struct Case {
    const char* name;
    int bits;
    bool driverCopies, rgb;
  } cases[] = {
      {"colour bands, host's copy", 24, false, true},    {"colour bands, driver's copy", 24, true, true},
      {"colour bands of a grey page", 24, false, false}, {"one-bit bands of a colour page", 1, false, true},
      {"one-bit bands, driver's copy", 1, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string printer =
        addBandPrinter(std::to_string(c.bits) + " " + std::to_string(kWidth) + " " + std::to_string(kHeight) + " " +
                       std::to_string(kBand) + " " + (c.driverCopies ? "1" : "0") + " 0 0\n");
    testkit::ByteStream in;
    in.bytes = bandRaster(c.rgb);
    std::vector<uint8_t> got;
    spool::RasterJob job;
    job.printer = printer;
    job.sink = [&](std::span<const uint8_t> b) -> uint32_t {
      got.insert(got.end(), b.begin(), b.end());
      return uint32_t(b.size());
    };
    const spool::RasterOutcome outcome = spool::printRaster(job, &testkit::ByteStream::get, &in);
    ASSERT_EQ(outcome.error, 0u) << outcome.message;
    EXPECT_EQ(outcome.pages, 1);

    // The rows the bands should carry: white padding, the page's pixels
    // (inverted by the driver's own copy).
    const size_t stride = c.bits == 24 ? (kWidth * 3 + 3) / 4 * 4 : (kWidth + 31) / 32 * 4;
    std::vector<uint8_t> want(stride * kHeight, 0xFF);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        uint8_t bgr[3];
        bandPixel(c.rgb, x, y, bgr);
        if (c.driverCopies)
          for (auto& v : bgr) v = uint8_t(255 - v);
        uint8_t* row = want.data() + stride * size_t(y);
        if (c.bits == 24) {
          std::memcpy(row + 3 * x, bgr, 3);
          continue;
        }
        const int level = c.driverCopies ? bgr[1] : (bgr[2] * 299 + bgr[1] * 587 + bgr[0] * 114) / 1000;
        if (level < 128) row[x >> 3] &= uint8_t(~(0x80 >> (x & 7)));
      }
    ASSERT_EQ(got.size(), want.size());
    int rowsDiffering = 0;
    for (int y = 0; y < kHeight; ++y)
      rowsDiffering += std::memcmp(got.data() + stride * size_t(y), want.data() + stride * size_t(y), stride) != 0;
    EXPECT_EQ(rowsDiffering, 0);
  }
}

TEST_F(BandHostTest, ADriverWhoseBandsNeverEndFailsThePage) {
  const std::string printer = addBandPrinter("24 37 50 16 0 1 0\n");
  testkit::ByteStream in;
  in.bytes = bandRaster(true);
  spool::RasterJob job;
  job.printer = printer;
  job.sink = [](std::span<const uint8_t> b) -> uint32_t { return uint32_t(b.size()); };
  const spool::RasterOutcome outcome = spool::printRaster(job, &testkit::ByteStream::get, &in);
  EXPECT_NE(outcome.error, 0u);
  EXPECT_EQ(outcome.pages, 0);
  EXPECT_NE(outcome.message.find("page 1"), std::string::npos) << outcome.message;
}

// A program's DC on a printer whose driver it cannot open itself sends its
// page as PDF to the queue, whose raster filter renders it with the driver:
// with the DC's DEVMODE whole (its colour, which no CUPS option carries,
// its orientation and copies), and the page once, the copies left to the
// driver.
TEST_F(BandHostTest, ADcsPdfJobReachesTheQueuesDriverWithItsDevmode) {
  const std::string printer = addBandPrinter("24 37 50 16 0 0 1\n");
  spool::DevSettings settings;
  settings.paperId = spool::kPaperA4;
  settings.orientation = spool::kLandscape;
  settings.copies = 3;
  settings.color = spool::kMonochrome;
  std::unique_ptr<spool::PrinterDC> dc;
  ASSERT_EQ(spool::PrinterDC::create(printer, &settings, dc), 0u);
  ASSERT_EQ(dc->startDoc(spool::DocInfo{"pdf job", "", ""}), 0u);
  ASSERT_EQ(dc->startPage(), 0u);
  dc->gfx()->fillRect({0, 0, 200, 200}, plat::gfx::Brush::solid(plat::gfx::kBlack));
  ASSERT_EQ(dc->endPage(), 0u);
  ASSERT_EQ(dc->endDoc(), 0u);
  const size_t stride = (kWidth * 3 + 3) / 4 * 4;
  const std::string header = std::to_string(spool::kLandscape) + " 3 " + std::to_string(spool::kMonochrome) + "\n";
  std::string got;
  // Ghostscript's raster of the page takes its time on a busy machine.
  testkit::waitUntil([&] { return (got = testkit::readFile(port_)).size() >= header.size() + stride * kHeight; },
                     std::chrono::seconds(90), std::chrono::milliseconds(100));
  EXPECT_EQ(got.substr(0, header.size()), header);
  EXPECT_EQ(got.size(), header.size() + stride * kHeight);
}

}  // namespace
