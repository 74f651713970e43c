// Pages from other programs through the driver host: an A4 page of 24-bit
// RGB raster at 300 dpi read, laid on the device page and handed to the
// colour build band by band (a source copy from each band origin), written
// raw through the band writer.  Reports pages per second and the bytes of
// output per page.
#include <benchmark/benchmark.h>
#include <cups/raster.h>
#include <plat/path.h>
#include <plat/spool.h>
#include <plat/spool_raster.h>
#include <testkit/byte_stream.h>
#include <testkit/cupsd.h>
#include <testkit/pages.h>
#include <testkit/raster_header.h>
#include <testkit/suite_root.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace spool = plat::spool;

// A suite root with a private cupsd and the printer "Colour": the colour
// build on the sample PPD made a colour device at 300 dpi.
struct HostBench {
  testkit::TempRoot root;
  std::unique_ptr<testkit::Cupsd> cupsd;
  bool ready = false;
  std::string why = "no colour printer";
  HostBench() {
    // The suite's programs lie beside the driver (benchmarks run from their own folder).
    const std::string backend = plat::path::join(plat::path::folderOf(COLOUR_DRIVER), "NvSpoolBackend");
    cupsd = std::make_unique<testkit::Cupsd>(std::vector<std::pair<std::string, std::string>>{{"norvalent", backend}},
                                             root.path(), "warn");
    if (!cupsd->running()) {
      why = cupsd->failure();
      return;
    }
    std::string ppd = testkit::readFile(PPD_SAMPLE);
    for (auto [from, to] : {std::pair{"*AddFaxWhite: True", "*AddFaxWhite: False"},
                            std::pair{"*ColorDevice: False", "*ColorDevice: True"},
                            std::pair{"*DefaultResolution: 600dpi", "*DefaultResolution: 300dpi"}}) {
      auto at = ppd.find(from);
      if (at != std::string::npos) ppd.replace(at, std::strlen(from), to);
    }
    const std::string dataFile = root.at("NVMF4000.PPD");
    testkit::writeFile(dataFile, ppd);
    spool::DriverInfo d;
    d.name = "Norvalent Colour Renderer";
    d.driverPath = COLOUR_DRIVER;
    d.dataFile = dataFile;
    d.configFile = COLOUR_DRIVER;
    const std::string bin = plat::path::folderOf(COLOUR_DRIVER);
    d.dependentFiles = {plat::path::join(bin, "Pack32.so"), plat::path::join(bin, "QTXJBIG.so")};
    spool::PrinterInfo info;
    info.name = "Colour";
    info.portName = root.at("colour.prn");
    info.driverName = d.name;
    const uint32_t driver = spool::addPrinterDriver(3, d);
    const uint32_t port = driver ? 0 : spool::addPort(spool::kLocalMonitor, info.portName);
    const uint32_t printer = driver || port ? 0 : spool::addPrinter(info, nullptr);
    ready = !driver && !port && !printer;
    why = "the colour printer could not be set up (driver " + std::to_string(driver) + ", port " +
          std::to_string(port) + ", printer " + std::to_string(printer) + ")";
  }
};

void BM_HostColourRasterPage(benchmark::State& state) {
  HostBench bench;
  if (!bench.ready) {
    state.SkipWithError(bench.why.c_str());
    return;
  }
  const int W = 2480, H = 3508;
  const testkit::Page picture = testkit::colourPage(W, H, 7, testkit::ColourOrder::RGB);
  testkit::ByteStream raster;
  {
    cups_raster_t* w = cupsRasterOpenIO(&testkit::ByteStream::put, &raster, CUPS_RASTER_WRITE_COMPRESSED);
    cups_page_header2_t h = testkit::rasterHeader(300, W, H, CUPS_CSPACE_RGB, 8, 24);
    cupsRasterWriteHeader2(w, &h);
    for (int y = 0; y < H; ++y) cupsRasterWritePixels(w, const_cast<uint8_t*>(picture.row(y)), h.cupsBytesPerLine);
    cupsRasterClose(w);
  }
  size_t bytes = 0;
  spool::RasterJob job;
  job.printer = "Colour";
  job.sink = [&](std::span<const uint8_t> b) -> uint32_t {
    bytes += b.size();
    return uint32_t(b.size());
  };
  int64_t pages = 0;
  for (auto _ : state) {
    raster.at = 0;
    const spool::RasterOutcome out = spool::printRaster(job, &testkit::ByteStream::get, &raster);
    if (out.error || out.pages != 1) {
      state.SkipWithError(out.message.c_str());
      return;
    }
    ++pages;
  }
  state.SetLabel("24-bit RGB A4 300 dpi raster, colour bands");
  state.counters["pages/s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
  state.counters["bytes/page"] = pages ? double(bytes) / double(pages) : 0;
}

BENCHMARK(BM_HostColourRasterPage)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
