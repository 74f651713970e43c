/*
 * Supplies the Retouch benchmarks with input pages, result memory and a throughput counter. Each
 * page getter renders on the first request for a dpi and keeps the page in a function-local map,
 * whose references stay valid as it grows. Page descriptors point into those shared pages without
 * copying them.
 */
#include "a4_pages.h"

#include <map>
#include <retouch/ic_types.h>

namespace retouchbench {

testkit::PageSize a4(int64_t dpi) { return dpi >= 300 ? testkit::PageSize{2480, 3508} : testkit::PageSize{1654, 2339}; }

const testkit::Page& textPage(int64_t dpi) {
  static std::map<int64_t, testkit::Page> pages;
  auto it = pages.find(dpi);
  if (it == pages.end()) {
    testkit::Page p = testkit::textPage(a4(dpi), 7);
    // Flips whole bytes, including the spare bits that end a line: 1654 pixels leave two in their
    // last byte.
    for (auto& b : p.bits) b = static_cast<uint8_t>(~b);
    it = pages.emplace(dpi, std::move(p)).first;
  }
  return it->second;
}

const testkit::Page& greyPage(int64_t dpi) {
  static std::map<int64_t, testkit::Page> pages;
  auto it = pages.find(dpi);
  if (it == pages.end()) it = pages.emplace(dpi, testkit::greyPage(a4(dpi).width, a4(dpi).height, 8)).first;
  return it->second;
}

const testkit::Page& colourPage(int64_t dpi) {
  static std::map<int64_t, testkit::Page> pages;
  auto it = pages.find(dpi);
  if (it == pages.end())
    it = pages.emplace(dpi, testkit::colourPage(a4(dpi).width, a4(dpi).height, 9, testkit::ColourOrder::BGR)).first;
  return it->second;
}

Canvas::Canvas(uint16_t type, uint32_t width, uint32_t height) {
  uint32_t stride = icCalculateBytesOf1Line(type, width);
  bits.assign(size_t(stride) * height, 0xFF);
  // The descriptor points into bits, so bits must not be resized afterwards.
  info = {type, 1, 0, 0, 0, width, height, bits.data(), stride, height};
}

// The const_cast only fits the descriptor's pointer type; use the result as a source, since
// writing through it would change the page for later benchmarks.
IC_MEMINFO whole(const testkit::Page& page, uint16_t type) {
  return {type,
          1,
          0,
          0,
          0,
          uint32_t(page.width),
          uint32_t(page.height),
          const_cast<uint8_t*>(page.bits.data()),
          uint32_t(page.stride),
          uint32_t(page.height)};
}

void perPage(benchmark::State& state, int64_t pixels) {
  // Takes one page's pixels; the counter multiplies by the iterations itself. At 200 dpi,
  // 3,868,706 pixels in 10 ms give about 387 MP/s.
  state.counters["MP/s"] = benchmark::Counter(double(pixels) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace retouchbench
