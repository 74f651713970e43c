#pragma once
// A4 pages for the Retouch benchmarks, made once per size and kept, and the
// descriptor of a whole page.
#include <benchmark/benchmark.h>
#include <retouch/ic_types.h>
#include <testkit/pages.h>

#include <cstdint>
#include <vector>

namespace retouchbench {

// A4 at 200 dpi (the argument 200) or 300 dpi (300).
testkit::PageSize a4(int64_t dpi);

// A text page in the library's black-and-white (1 white), a grey page and a
// full-colour page stored blue first.
const testkit::Page& textPage(int64_t dpi);
const testkit::Page& greyPage(int64_t dpi);
const testkit::Page& colourPage(int64_t dpi);

// Memory for a result page of a type, cleared to white.
struct Canvas {
  std::vector<uint8_t> bits;
  IC_MEMINFO info{};
  Canvas(uint16_t type, uint32_t width, uint32_t height);
};

// The descriptor of a whole page (top-down, blue first).
IC_MEMINFO whole(const testkit::Page& page, uint16_t type);

// Reports the page's megapixels per second.
void perPage(benchmark::State& state, int64_t pixels);

}  // namespace retouchbench
