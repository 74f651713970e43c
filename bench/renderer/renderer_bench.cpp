// Pages through the printer driver: an A4 page at 300 and 600 dpi, text or
// a scanned fax page, drawn into the driver's surface, sent and compressed
// into the job stream, once per codec; and the raster filter's pages (8-bit
// grey raster halftoned into MMR and JBIG), and the colour build's band
// writer for a 24-bit page.  Reports pages per second and
// the bytes of output per page.
#include <benchmark/benchmark.h>
#include <cups/raster.h>
#include <dlfcn.h>
#include <plat/spool.h>
#include <plat/spool_dc.h>
#include <plat/spool_ddi.h>
#include <plat/spool_ddi_draw.h>
#include <rqtnsettings/driver_settings.h>
#include <testkit/byte_stream.h>
#include <testkit/pages.h>
#include <testkit/raster_header.h>
#include <testkit/suite_root.h>

#include <algorithm>
#include <cstring>
#include <vector>
#include <string>

namespace {

namespace ddi = plat::ddi;

const char* const kBenchCodecs[] = {"MH", "MR", "MMR", "JBIG"};

std::string benchPpd(int codec, bool colourDevice = false) {
  std::string ppd = testkit::readFile(PPD_SAMPLE);
  auto swap = [&](std::string_view from, std::string_view to) {
    auto at = ppd.find(from);
    if (at != std::string::npos) ppd.replace(at, from.size(), to);
  };
  swap("*AddFaxWhite: True", "*AddFaxWhite: False");
  const auto from = ppd.find("*OpenUI *Compression"), to = ppd.find("*CloseUI: *Compression");
  ppd.erase(from, to + std::strlen("*CloseUI: *Compression") - from);
  swap("*Codec: JBIG", std::string("*Codec: ") + kBenchCodecs[codec]);
  if (colourDevice) swap("*ColorDevice: False", "*ColorDevice: True");
  return ppd;
}

// The driver loaded for a file printer and the sample PPD with one codec,
// one device at `dpi` with its surface, a document started.
struct BenchDevice {
  testkit::TempRoot root;
  plat::spool::Handle printer = nullptr;
  void* module = nullptr;
  ddi::DRVENABLEDATA data{};
  ddi::ENGDEVICE engine;
  ddi::DHPDEV dev = nullptr;
  ddi::SURFOBJ* so = nullptr;
  size_t bytes = 0;

  // `colour`: the colour build on a colour device, printing in colour.
  BenchDevice(int codec, uint16_t dpi, bool colour = false) {
    const char* driver = colour ? COLOUR_DRIVER : RENDERER_DRIVER;
    const std::string ppd = root.at("NVMF4000.PPD");
    testkit::writeFile(ppd, benchPpd(codec, colour));
    plat::spool::FilePrinter fp;
    fp.name = "Bench Printer";
    fp.output = root.at("out.pdf");
    plat::spool::addFilePrinter(fp);
    plat::spool::openPrinter(fp.name, printer);
    ddi::engBindPrinter(printer, [this](std::span<const uint8_t> b) -> uint32_t {
      bytes += b.size();
      return uint32_t(b.size());
    });
    module = dlopen(driver, RTLD_NOW | RTLD_LOCAL);
    auto enable = module ? reinterpret_cast<ddi::PFN_DrvEnableDriver>(dlsym(module, "DrvEnableDriver")) : nullptr;
    if (!enable || !enable(ddi::kEngineVersion, sizeof data, &data)) return;
    engine = {std::u16string(driver, driver + std::strlen(driver)), std::u16string(ppd.begin(), ppd.end()), {}};
    auto image =
        ppd::loadOrCompileBpd(ppd, nullptr, 0, colour ? ppd::PpdVariant::kSecondReader : ppd::PpdVariant::kFirst);
    rqtn::RQTN_DevMode dm = rqtn::defaultDevMode(rqtn::factsOf(*image), rqtn::kPdMetric, 1252);
    dm.priv.resolution = dpi;
    if (colour) {
      dm.dm.dmFields |= rqtn::DM_COLOR;
      dm.dm.dmColor = 2;
    }
    ddi::GDIINFO gi{};
    ddi::DEVINFO di{};
    dev = reinterpret_cast<ddi::PFN_DrvEnablePDEV>(fn(ddi::INDEX_DrvEnablePDEV))(
        &dm, nullptr, 0, nullptr, sizeof gi, &gi, sizeof di, &di, &engine, u"Bench Printer", printer);
    so = dev ? static_cast<ddi::SURFOBJ*>(
                   reinterpret_cast<ddi::PFN_DrvEnableSurface>(fn(ddi::INDEX_DrvEnableSurface))(dev))
             : nullptr;
    if (so) reinterpret_cast<ddi::PFN_DrvStartDoc>(fn(ddi::INDEX_DrvStartDoc))(so, u"bench", 1);
  }
  ~BenchDevice() {
    if (so) {
      reinterpret_cast<ddi::PFN_DrvEndDoc>(fn(ddi::INDEX_DrvEndDoc))(so, 0);
      reinterpret_cast<ddi::PFN_DrvDisableSurface>(fn(ddi::INDEX_DrvDisableSurface))(dev);
    }
    if (dev) reinterpret_cast<ddi::PFN_DrvDisablePDEV>(fn(ddi::INDEX_DrvDisablePDEV))(dev);
    ddi::engBindPrinter(printer, {});
    if (printer) plat::spool::closePrinter(printer);
  }
  BenchDevice(const BenchDevice&) = delete;
  BenchDevice& operator=(const BenchDevice&) = delete;
  ddi::PFN fn(uint32_t i) const { return data.pdrvfn[i].pfn; }
  void startPage() const { reinterpret_cast<ddi::PFN_DrvStartPage>(fn(ddi::INDEX_DrvStartPage))(so); }
  void sendPage() const {
    ddi::POINTL origin{};
    reinterpret_cast<ddi::PFN_DrvNextBand>(fn(ddi::INDEX_DrvNextBand))(so, &origin);
  }
};

void BM_RendererPage(benchmark::State& state) {
  const int codec = int(state.range(0));
  const bool scanned = state.range(2) != 0;
  BenchDevice d(codec, uint16_t(state.range(1)));
  ddi::SURFOBJ* so = d.so;
  if (!so) {
    state.SkipWithError("no device");
    return;
  }
  const testkit::Page marks = scanned ? testkit::noisePage({so->sizlBitmap.cx, so->sizlBitmap.cy}, 5, 0.08)
                                      : testkit::textPage({so->sizlBitmap.cx, so->sizlBitmap.cy}, 5);
  int64_t pages = 0;
  for (auto _ : state) {
    d.startPage();
    auto* bits = static_cast<uint8_t*>(so->pvScan0);
    for (int y = 0; y < so->sizlBitmap.cy; ++y)
      for (size_t x = 0; x < marks.rowBytes(); ++x)
        bits[size_t(y) * size_t(so->lDelta) + x] &= uint8_t(~marks.row(y)[x]);
    d.sendPage();
    ++pages;
  }
  state.SetLabel(std::string(kBenchCodecs[codec]) + (scanned ? " scanned" : " text"));
  state.counters["pages/s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
  state.counters["bytes/page"] = pages ? double(d.bytes) / double(pages) : 0;
}

// The colour band writer: an A4 page at 300 dpi in 24 bits, drawn band by
// band and written raw in blocks.
void BM_ColourBandPage(benchmark::State& state) {
  BenchDevice d(0, 300, true);
  ddi::SURFOBJ* so = d.so;
  if (!so || so->iBitmapFormat != ddi::BMF_24BPP) {
    state.SkipWithError("no colour device");
    return;
  }
  auto nextBand = reinterpret_cast<ddi::PFN_DrvNextBand>(d.fn(ddi::INDEX_DrvNextBand));
  int64_t pages = 0;
  for (auto _ : state) {
    d.startPage();
    ddi::POINTL origin{};
    do {
      auto* bits = static_cast<uint8_t*>(so->pvScan0);
      for (size_t i = 0; i < so->cjBits; i += 61) bits[i] = uint8_t(i);
      nextBand(so, &origin);
    } while (origin.y >= 0);
    ++pages;
  }
  state.SetLabel("24-bit A4 300 dpi");
  state.counters["pages/s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
  state.counters["bytes/page"] = pages ? double(d.bytes) / double(pages) : 0;
}

BENCHMARK(BM_ColourBandPage)->Unit(benchmark::kMillisecond)->UseRealTime();

// The raster filter's work for one page of an 8-bit grey A4 raster: the
// raster read (compressed, as CUPS filters write it), the page handed to
// the driver as a source copy (halftoned) and compressed.
using BenchRaster = testkit::ByteStream;

void BM_RasterFilterPage(benchmark::State& state) {
  const int codec = int(state.range(0));
  const unsigned dpi = unsigned(state.range(1));
  BenchDevice d(codec, uint16_t(dpi));
  ddi::SURFOBJ* so = d.so;
  if (!so) {
    state.SkipWithError("no device");
    return;
  }
  const int W = so->sizlBitmap.cx, H = so->sizlBitmap.cy;
  // One page of text marks with grey (anti-aliased) edges and a grey photo block.
  const testkit::Page marks = testkit::textPage({W, H}, 9);
  BenchRaster raster;
  {
    cups_raster_t* w = cupsRasterOpenIO(&BenchRaster::put, &raster, CUPS_RASTER_WRITE_COMPRESSED);
    cups_page_header2_t h = testkit::rasterHeader(unsigned(dpi), unsigned(W), unsigned(H), CUPS_CSPACE_W, 8, 8);
    cupsRasterWriteHeader2(w, &h);
    std::vector<uint8_t> line(size_t(W), 255);
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x)
        line[size_t(x)] = marks.black(x, y) ? 0 : (y > H / 2 && y < H / 2 + H / 8) ? uint8_t(x % 256) : 255;
      cupsRasterWritePixels(w, line.data(), unsigned(line.size()));
    }
    cupsRasterClose(w);
  }
  auto copyBits = reinterpret_cast<ddi::PFN_DrvCopyBits>(d.fn(ddi::INDEX_DrvCopyBits));
  ddi::SURFOBJ* grey = ddi::EngCreateBitmap({W, H}, plat::ddi::BMF_8BPP);
  int64_t pages = 0;
  for (auto _ : state) {
    raster.at = 0;
    cups_raster_t* r = cupsRasterOpenIO(&BenchRaster::get, &raster, CUPS_RASTER_READ);
    cups_page_header2_t h;
    cupsRasterReadHeader2(r, &h);
    for (unsigned y = 0; y < h.cupsHeight; ++y)
      cupsRasterReadPixels(r, static_cast<uint8_t*>(grey->pvScan0) + size_t(y) * size_t(grey->lDelta),
                           h.cupsBytesPerLine);
    cupsRasterClose(r);
    d.startPage();
    ddi::RECTL rect{0, 0, W, H};
    ddi::POINTL at{0, 0};
    copyBits(so, grey, nullptr, nullptr, &rect, &at);
    d.sendPage();
    ++pages;
  }
  ddi::EngDeleteSurface(grey);
  state.SetLabel(std::string(kBenchCodecs[codec]) + " grey raster");
  state.counters["pages/s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
  state.counters["bytes/page"] = pages ? double(d.bytes) / double(pages) : 0;
}

BENCHMARK(BM_RasterFilterPage)->ArgsProduct({{2, 3}, {300, 600}})->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(BM_RendererPage)
    ->ArgsProduct({{0, 1, 2, 3}, {300, 600}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
