// Rotations, skew detection and thumbnails of text pages.
#include <retouch/ic_functions.h>

#include "a4_pages.h"

namespace {

using retouchbench::Canvas;
using retouchbench::greyPage;
using retouchbench::perPage;
using retouchbench::textPage;
using retouchbench::whole;

void QuarterTurnBlackAndWhite(benchmark::State& state) {
  IC_MEMINFO src = whole(textPage(state.range(0)), IC_BW);
  // A quarter turn swaps the sides, so the canvas takes the source's height as its width: a 1654 x
  // 2339 page needs 2339 x 1654.
  Canvas dst(IC_BW, src.dwHeight, src.dwWidth);
  for (auto _ : state) benchmark::DoNotOptimize(icRotationBySimpleAngle(1, &src, &dst.info, nullptr));
  perPage(state, int64_t(src.dwWidth) * src.dwHeight);
}
BENCHMARK(QuarterTurnBlackAndWhite)->Arg(200)->Arg(300)->Unit(benchmark::kMillisecond);

// The grey counterpart passes 3 where the black-and-white case passes 1; the canvas sides are
// swapped here too.
void QuarterTurnGrey(benchmark::State& state) {
  IC_MEMINFO src = whole(greyPage(state.range(0)), IC_GRAY256);
  Canvas dst(IC_GRAY256, src.dwHeight, src.dwWidth);
  for (auto _ : state) benchmark::DoNotOptimize(icRotationBySimpleAngle(3, &src, &dst.info, nullptr));
  perPage(state, int64_t(src.dwWidth) * src.dwHeight);
}
BENCHMARK(QuarterTurnGrey)->Arg(200)->Arg(300)->Unit(benchmark::kMillisecond);

void AnyAngleBlackAndWhite(benchmark::State& state) {
  IC_MEMINFO src = whole(textPage(state.range(0)), IC_BW);
  // Unlike the quarter turns, the result keeps the width and height of the source.
  Canvas dst(IC_BW, src.dwWidth, src.dwHeight);
  for (auto _ : state) benchmark::DoNotOptimize(icRotationBySpecificationAngle(2.5, &src, &dst.info, nullptr));
  perPage(state, int64_t(src.dwWidth) * src.dwHeight);
}
BENCHMARK(AnyAngleBlackAndWhite)->Arg(200)->Arg(300)->Unit(benchmark::kMillisecond);

// Prepares three work areas in two steps: the library first fills in their sizes, then memory is
// allocated and attached. Only the detection itself is timed.
void SkewDetection(benchmark::State& state) {
  IC_MEMINFO page = whole(textPage(state.range(0)), IC_BW);
  IC_MEMINFO work[3];
  // The descriptors start with a type but no size or memory; the sizes read below come from the
  // next call.
  for (auto& w : work) w = {IC_BW, 0, 0, 0, 0, 0, 0, nullptr, 0, 0};
  icCalculateMemorySizeForDetectionSlantAngle(&page, &work[0], &work[1], &work[2]);
  std::vector<uint8_t> mem[3];
  for (int i = 0; i < 3; ++i) {
    // Widening to size_t before multiplying keeps the product out of 32-bit arithmetic. The areas
    // are zeroed here once, not between iterations.
    mem[i].assign(size_t(work[i].dwBytesPerLine) * work[i].dwLines, 0);
    work[i].lpBits = mem[i].data();
  }
  double angle = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(icDetectionSlantAngle(&angle, &page, nullptr, &work[0], &work[1], &work[2], nullptr));
  perPage(state, int64_t(page.dwWidth) * page.dwHeight);
}
BENCHMARK(SkewDetection)->Arg(200)->Arg(300)->Unit(benchmark::kMillisecond);

// Follows the same size-then-allocate order as the skew case, but the destination is sized by the
// library too, along with two work areas.
void Thumbnail(benchmark::State& state) {
  IC_MEMINFO page = whole(textPage(state.range(0)), IC_BW);
  IC_MEMINFO dst{}, w1{}, w2{};
  // The wanted size must be in place before the size call, which receives it through dst.
  dst.dwWidth = 120;
  dst.dwHeight = 170;
  icCalculateThumbnailMemorySize(&page, &dst, &w1, &w2);
  std::vector<uint8_t> d(size_t(dst.dwBytesPerLine) * dst.dwLines), m1(size_t(w1.dwBytesPerLine) * w1.dwLines),
      m2(size_t(w2.dwBytesPerLine) * w2.dwLines);
  // Attached only once the vectors have their final size, since a later resize could move their
  // memory.
  dst.lpBits = d.data(), w1.lpBits = m1.data(), w2.lpBits = m2.data();
  for (auto _ : state) benchmark::DoNotOptimize(icCreateThubmnailImage(&page, &dst, &w1, &w2, nullptr));
  // The rate counts the source page, not the thumbnail: 3,868,706 pixels at 200 dpi against 120 x
  // 170 = 20,400 requested.
  perPage(state, int64_t(page.dwWidth) * page.dwHeight);
}
BENCHMARK(Thumbnail)->Arg(200)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
