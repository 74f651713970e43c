// Pages through the printer driver: an A4 page at 300 and 600 dpi, text or
// a scanned fax page, drawn into the driver's surface, sent and compressed
// into the job stream, once per codec.  Reports pages per second and the
// bytes of output per page.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <plat/spool.h>
#include <plat/spool_dc.h>
#include <plat/spool_ddi.h>
#include <rqtnsettings/driver_settings.h>
#include <testkit/pages.h>
#include <testkit/suite_root.h>

#include <cstring>
#include <string>

namespace {

namespace ddi = plat::ddi;

const char* const kBenchCodecs[] = {"MH", "MR", "MMR", "JBIG"};

std::string benchPpd(int codec) {
  std::string ppd = testkit::readFile(PPD_SAMPLE);
  auto swap = [&](std::string_view from, std::string_view to) {
    auto at = ppd.find(from);
    if (at != std::string::npos) ppd.replace(at, from.size(), to);
  };
  swap("*AddFaxWhite: True", "*AddFaxWhite: False");
  const auto from = ppd.find("*OpenUI *Compression"), to = ppd.find("*CloseUI: *Compression");
  ppd.erase(from, to + std::strlen("*CloseUI: *Compression") - from);
  swap("*Codec: JBIG", std::string("*Codec: ") + kBenchCodecs[codec]);
  return ppd;
}

void BM_RendererPage(benchmark::State& state) {
  const int codec = int(state.range(0));
  const uint16_t dpi = uint16_t(state.range(1));
  const bool scanned = state.range(2) != 0;
  testkit::TempRoot root;
  const std::string ppd = root.at("NVMF4000.PPD");
  testkit::writeFile(ppd, benchPpd(codec));
  plat::spool::FilePrinter fp;
  fp.name = "Bench Printer";
  fp.output = root.at("out.pdf");
  plat::spool::addFilePrinter(fp);
  plat::spool::Handle printer = nullptr;
  plat::spool::openPrinter(fp.name, printer);
  size_t bytes = 0;
  ddi::engBindPrinter(printer, [&](std::span<const uint8_t> b) -> uint32_t {
    bytes += b.size();
    return uint32_t(b.size());
  });
  void* module = dlopen(RENDERER_DRIVER, RTLD_NOW | RTLD_LOCAL);
  auto enable = module ? reinterpret_cast<ddi::PFN_DrvEnableDriver>(dlsym(module, "DrvEnableDriver")) : nullptr;
  ddi::DRVENABLEDATA data{};
  if (!enable || !enable(ddi::kEngineVersion, sizeof data, &data)) {
    state.SkipWithError("driver not loaded");
    return;
  }
  auto fn = [&](uint32_t i) { return data.pdrvfn[i].pfn; };
  ddi::ENGDEVICE engine{std::u16string(RENDERER_DRIVER, RENDERER_DRIVER + std::strlen(RENDERER_DRIVER)),
                        std::u16string(ppd.begin(), ppd.end())};
  auto image = ppd::loadOrCompileBpd(ppd, nullptr, 0, ppd::PpdVariant::kFirst);
  rqtn::RQTN_DevMode dm = rqtn::defaultDevMode(rqtn::factsOf(*image), rqtn::kPdMetric, 1252);
  dm.priv.resolution = dpi;
  ddi::GDIINFO gi{};
  ddi::DEVINFO di{};
  auto dev = reinterpret_cast<ddi::PFN_DrvEnablePDEV>(fn(ddi::INDEX_DrvEnablePDEV))(
      &dm, nullptr, 0, nullptr, sizeof gi, &gi, sizeof di, &di, &engine, u"Bench Printer", printer);
  auto* so = dev ? static_cast<ddi::SURFOBJ*>(reinterpret_cast<ddi::PFN_DrvEnableSurface>(fn(ddi::INDEX_DrvEnableSurface))(dev))
                 : nullptr;
  if (!so) {
    state.SkipWithError("no device");
    return;
  }
  const testkit::Page marks = scanned ? testkit::noisePage({so->sizlBitmap.cx, so->sizlBitmap.cy}, 5, 0.08)
                                      : testkit::textPage({so->sizlBitmap.cx, so->sizlBitmap.cy}, 5);
  reinterpret_cast<ddi::PFN_DrvStartDoc>(fn(ddi::INDEX_DrvStartDoc))(so, u"bench", 1);
  auto startPage = reinterpret_cast<ddi::PFN_DrvStartPage>(fn(ddi::INDEX_DrvStartPage));
  auto nextBand = reinterpret_cast<ddi::PFN_DrvNextBand>(fn(ddi::INDEX_DrvNextBand));
  int64_t pages = 0;
  for (auto _ : state) {
    startPage(so);
    auto* bits = static_cast<uint8_t*>(so->pvScan0);
    for (int y = 0; y < so->sizlBitmap.cy; ++y)
      for (size_t x = 0; x < marks.rowBytes(); ++x) bits[size_t(y) * size_t(so->lDelta) + x] &= uint8_t(~marks.row(y)[x]);
    ddi::POINTL origin{};
    nextBand(so, &origin);
    ++pages;
  }
  reinterpret_cast<ddi::PFN_DrvEndDoc>(fn(ddi::INDEX_DrvEndDoc))(so, 0);
  reinterpret_cast<ddi::PFN_DrvDisableSurface>(fn(ddi::INDEX_DrvDisableSurface))(dev);
  reinterpret_cast<ddi::PFN_DrvDisablePDEV>(fn(ddi::INDEX_DrvDisablePDEV))(dev);
  ddi::engBindPrinter(printer, {});
  plat::spool::closePrinter(printer);
  state.SetLabel(std::string(kBenchCodecs[codec]) + (scanned ? " scanned" : " text"));
  state.counters["pages/s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
  state.counters["bytes/page"] = pages ? double(bytes) / double(pages) : 0;
}

BENCHMARK(BM_RendererPage)
    ->ArgsProduct({{0, 1, 2, 3}, {300, 600}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
