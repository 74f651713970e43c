// Type conversions: to grey, and to black and white by error diffusion.
#include <retouch/ic_functions.h>

#include "a4_pages.h"

namespace {

using retouchbench::Canvas;
using retouchbench::colourPage;
using retouchbench::greyPage;
using retouchbench::perPage;
using retouchbench::textPage;
using retouchbench::whole;

// Times the colour page's conversion into a grey canvas of equal size. The palette stays zeroed
// here, whereas the black-and-white case below loads one first.
void GreyFromColour(benchmark::State& state) {
  const testkit::Page& page = colourPage(state.range(0));
  IC_MEMINFO src = whole(page, IC_RGB16M);
  Canvas dst(IC_GRAY256, src.dwWidth, src.dwHeight);
  IC_PALINFO pal{};
  for (auto _ : state) benchmark::DoNotOptimize(icImageTypeConvertToGrayscale(&pal, &src, &dst.info, nullptr));
  perPage(state, int64_t(src.dwWidth) * src.dwHeight);
}
// Each argument arrives as state.range(0), the dpi that selects the cached page.
BENCHMARK(GreyFromColour)->Arg(200)->Arg(300)->Unit(benchmark::kMillisecond);

void GreyFromBlackAndWhite(benchmark::State& state) {
  const testkit::Page& page = textPage(state.range(0));
  IC_MEMINFO src = whole(page, IC_BW);
  Canvas dst(IC_GRAY256, src.dwWidth, src.dwHeight);
  IC_PALINFO pal{};
  // The type must be set before the palette is fetched, because this struct is all that
  // icGetColorPalette receives.
  pal.wImgType = IC_BW;
  icGetColorPalette(&pal);
  for (auto _ : state) benchmark::DoNotOptimize(icImageTypeConvertToGrayscale(&pal, &src, &dst.info, nullptr));
  perPage(state, int64_t(src.dwWidth) * src.dwHeight);
}
BENCHMARK(GreyFromBlackAndWhite)->Arg(200)->Arg(300)->Unit(benchmark::kMillisecond);

// Diffuses the grey page's error into a black-and-white canvas. The error memory is allocated
// once, sized by the library for this page width, and reused by every iteration.
void ErrorDiffusionToBlackAndWhite(benchmark::State& state) {
  const testkit::Page& page = greyPage(state.range(0));
  IC_MEMINFO src = whole(page, IC_GRAY256);
  Canvas dst(IC_BW, src.dwWidth, src.dwHeight);
  std::vector<uint8_t> mem(icCalculateErrorBufferSize(IC_BW, src.dwWidth));
  IC_ERRBUF buf{mem.data(), uint32_t(mem.size())};
  // Both weight sets add up to 1 (0.25 + 0.5 + 0.125 + 0.125); they differ in that the second and
  // third weights change places.
  const IC_EDWEIGHT sets[2] = {{0.25, 0.5, 0.125, 0.125}, {0.25, 0.125, 0.5, 0.125}};
  for (auto _ : state) {
    // Clearing inside the loop keeps one pass's leftover error out of the next, and its cost is
    // part of the measured time.
    icClearErrorBuffer(&buf);
    benchmark::DoNotOptimize(icImageTypeConvertToBWEDHalftone(1, 2, sets, &buf, &src, &dst.info, nullptr));
  }
  perPage(state, int64_t(src.dwWidth) * src.dwHeight);
}
BENCHMARK(ErrorDiffusionToBlackAndWhite)->Arg(200)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
