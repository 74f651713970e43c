// The engine's stretch of a 24-bit A4 image at 300 dpi into a page of the
// same size: in colour through identity, per-channel and channel-mixing
// adjustments, and halftoned into one bit for comparison.  Sources are a
// document-like page of few colours and a photo-like page of many.
#include <benchmark/benchmark.h>
#include <plat/spool_ddi_draw.h>
#include <testkit/pages.h>

namespace {

namespace ddi = plat::ddi;

constexpr int kA4Width = 2480, kA4Height = 3508;

// Few colours in blocks, or a new colour at every pixel.
ddi::SURFOBJ* benchSource(bool photo) {
  ddi::SURFOBJ* s = ddi::EngCreateBitmap({kA4Width, kA4Height}, ddi::BMF_24BPP);
  testkit::Random random(11);
  const uint32_t palette[6] = {0xFFFFFF, 0x000000, 0xC02020, 0x2040C0, 0x30A040, 0xE0E0E0};
  for (int y = 0; y < kA4Height; ++y) {
    uint8_t* row = static_cast<uint8_t*>(s->pvScan0) + ptrdiff_t(y) * s->lDelta;
    for (int x = 0; x < kA4Width; ++x) {
      const uint32_t c = photo ? uint32_t(random.next()) & 0xFFFFFF : palette[(x / 97 + y / 61) % 6];
      row[3 * x] = uint8_t(c), row[3 * x + 1] = uint8_t(c >> 8), row[3 * x + 2] = uint8_t(c >> 16);
    }
  }
  return s;
}

// range(0): 0 identity, 1 per channel (contrast, brightness), 2 mixing
// (colourfulness, tint); range(1): photo source; range(2): one-bit page.
void BM_StretchA4(benchmark::State& state) {
  ddi::COLORADJUSTMENT ca;
  if (state.range(0) == 1) ca.caContrast = 10, ca.caBrightness = 20;
  if (state.range(0) == 2) ca.caColorfulness = 20, ca.caRedGreenTint = 10;
  ddi::SURFOBJ* src = benchSource(state.range(1) != 0);
  ddi::SURFOBJ* dst = ddi::EngCreateBitmap({kA4Width, kA4Height}, state.range(2) ? ddi::BMF_1BPP : ddi::BMF_24BPP);
  const ddi::RECTL r{0, 0, kA4Width, kA4Height};
  for (auto _ : state) {
    if (!ddi::EngStretchBlt(dst, src, nullptr, nullptr, nullptr, &ca, nullptr, &r, &r, nullptr, ddi::HALFTONE))
      state.SkipWithError("stretch refused");
    benchmark::DoNotOptimize(dst->pvBits);
  }
  state.counters["pages/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  ddi::EngDeleteSurface(dst);
  ddi::EngDeleteSurface(src);
}
BENCHMARK(BM_StretchA4)
    ->ArgNames({"adjust", "photo", "onebit"})
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({2, 0, 0})
    ->Args({0, 1, 0})
    ->Args({2, 1, 0})
    ->Args({0, 0, 1})
    ->Args({2, 1, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
