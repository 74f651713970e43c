// Sharpening and median filtering of grey pages.
#include <retouch/ic_functions.h>

#include "a4_pages.h"

namespace {

using retouchbench::Canvas;
using retouchbench::greyPage;
using retouchbench::perPage;
using retouchbench::whole;

// Sharpens from the cached page into a separate canvas, so every iteration reads the same
// unsharpened pixels. Pointing the destination at the source would also alter the page that other
// grey benchmarks share.
void MtfSharpening(benchmark::State& state) {
  const testkit::Page& page = greyPage(state.range(0));
  IC_MEMINFO src = whole(page, IC_GRAY256);
  Canvas dst(IC_GRAY256, src.dwWidth, src.dwHeight);
  const IC_MTFPARAM axis{0, 7.0, 7.0, 7.0, 7.0};
  for (auto _ : state) benchmark::DoNotOptimize(icMTFCorrection(&axis, &src, &dst.info, nullptr));
  perPage(state, int64_t(src.dwWidth) * src.dwHeight);
}
BENCHMARK(MtfSharpening)->Arg(200)->Arg(300)->Unit(benchmark::kMillisecond);

// Uses the same page and canvas arrangement as the sharpening case, so at equal dpi the two MP/s
// figures compare directly. Page and canvas are both set up before the timed loop.
void MedianFiltering(benchmark::State& state) {
  const testkit::Page& page = greyPage(state.range(0));
  IC_MEMINFO src = whole(page, IC_GRAY256);
  Canvas dst(IC_GRAY256, src.dwWidth, src.dwHeight);
  for (auto _ : state) benchmark::DoNotOptimize(icMedianFiltering(1, &src, &dst.info, nullptr));
  perPage(state, int64_t(src.dwWidth) * src.dwHeight);
}
BENCHMARK(MedianFiltering)->Arg(200)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
