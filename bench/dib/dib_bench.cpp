// The bitmap conversion as the older driver half asks for it: a band of a
// colour page at 300 dpi (an A4 width, 600 lines) cut out, scaled, clipped
// and saved in place as 24-bit PNG, 8-bit grey JPEG and 1-bit BMP.  The
// input file is put back before each conversion, outside the timing.
#include <benchmark/benchmark.h>
#include <plat/imagekit.h>
#include <qtxdib/qtxdib.h>
#include <testkit/pages.h>
#include <testkit/suite_root.h>

#include <cstring>

namespace {

struct DibBenchInput {
  testkit::TempFolder dir;
  std::string file = dir.at("band.bmp");
  std::string bytes;
  DibBenchInput() {
    testkit::Page page = testkit::colourPage(2480, 600, 5, testkit::ColourOrder::BGR);
    plat::imagekit::Bitmap b;
    b.create(2480, 600, 24, 300, 300);
    for (uint32_t k = 0; k < 600; ++k) std::memcpy(b.line(k), page.row(int(k)), 3 * 2480);
    plat::imagekit::save(file, b, plat::imagekit::SaveOptions{});
    bytes = testkit::readFile(file);
  }
};

DibBenchInput& dibBenchInput() {
  static DibBenchInput in;
  return in;
}

void BM_ConvBitmap(benchmark::State& state) {
  DibBenchInput& in = dibBenchInput();
  const auto format = int32_t(state.range(0)), depth = int32_t(state.range(1));
  for (auto _ : state) {
    state.PauseTiming();
    testkit::writeFile(in.file, in.bytes);
    state.ResumeTiming();
    // A 2000 x 500 cut-out scaled to half, its right edge clipped.
    ConvBitmapRecord r{0, 100, 200, 1000, 250, 240, 50, 2000, 500, 0, {0, 0, 1000, 10000}};
    benchmark::DoNotOptimize(LEAD_ConvBitmap3232(in.file.c_str(), &r, format, depth, 30));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.bytes.size()));
}
BENCHMARK(BM_ConvBitmap)
    ->Args({kDibFormatPng, 24})
    ->Args({kDibFormatJpeg444, 8})
    ->Args({kDibFormatBmp, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
