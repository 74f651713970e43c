// Annotation drawing of a realistic set (text boxes, rectangles, a marker,
// arrowed lines, an ellipse and a stamp) on A4 pages at 200 and 300 dpi,
// black-and-white and full colour, into page images and onto drawing
// contexts; and the start-up read of every key of the shipped Adjunct.cfg.
#include <adjunct/adjunct.h>
#include <benchmark/benchmark.h>
#include <plat/gfx.h>
#include <plat/path.h>
#include <retouch/ic_functions.h>
#include <testkit/suite_root.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <testkit/adjunct_builders.h>
#include "config_reader.h"
#include <testkit/adjunct_start.h>

namespace {

namespace gfx = plat::gfx;

// The library started once over a suite root of its own.
void startLibrary() {
  // A non-null root means the start has already been tried. It is static so that the folder lasts
  // as long as the library that was started over it.
  static std::unique_ptr<testkit::TempRoot> root;
  if (root) return;
  root = std::make_unique<testkit::TempRoot>();
  // A program folder given in the environment wins; otherwise the bin folder beside the
  // benchmark's own is used. It has to be set before the library starts.
  if (!std::getenv("NORVALENT_PROGRAM_DIR")) {
    setenv("NORVALENT_PROGRAM_DIR", (plat::path::programFolder() + "/../bin").c_str(), 1);
  }
  if (!adjtest::startLinkedLibrary(root->path())) {
    std::fprintf(stderr, "Adjunct did not start\n");
    // Returning here would mislead the next caller: root is already set, so a second call would
    // come back as if the library were running.
    std::abort();
  }
}

// A stamp of red rings on white, which is its transparent colour.
II_MEMBLK stampPart(int w, int h) {
  std::vector<uint8_t> bgr(size_t(3 * w * h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Rows are packed with no padding and pixels are stored blue first, so the 220 in p[2] is
      // the red part.
      uint8_t* p = &bgr[size_t(3 * (y * w + x))];
      // The pattern is made of 8 x 8 pixel cells, of which one in three along a row is coloured.
      // In the top row, pixels 0 to 7 give 0 and are red, 8 to 23 give 1 and 2 and stay white, and
      // 24 gives 3 and is red again.
      bool ring = (x / 8 + y / 8) % 3 == 0;
      p[0] = ring ? 40 : 255;
      p[1] = ring ? 40 : 255;
      p[2] = ring ? 220 : 255;
    }
  }
  const uint8_t white[3] = {255, 255, 255};
  return adjtest::stamp(0, 0, w, h, bgr, w, h, white, 0);
}

// Twelve items scaled to the page's resolution.
struct AnnotationSet {
  II_MEMBLK info{};
  int items = 0;
  explicit AnnotationSet(int dpi) {
    using adjtest::area;
    using adjtest::figure;
    using adjtest::item;
    using adjtest::text;
    // Positions are written for 300 dpi and scaled with integer division, so fractions are cut
    // off: at 200 dpi, s(200) is 133 and s(2480) is 1653. drawPage works out its page size the
    // same way, so area and page agree.
    auto s = [dpi](int v) { return v * dpi / 300; };
    const uint8_t black[3] = {0, 0, 0}, white[3] = {255, 255, 255}, yellow[3] = {255, 255, 0}, blue[3] = {0, 0, 200};
    // Two lengths are packed above the 0x80 bit, one from bit 8 and one from bit 20. At 300 dpi,
    // 40 and 16 give 0x1002880; at 200 dpi they shrink to 26 and 10. The first must stay below
    // 4096 or it would run into the second.
    uint32_t arrow = 0x80 | uint32_t(s(40)) << 8 | uint32_t(s(16)) << 20;
    std::vector<II_MEMBLK> list;
    for (int i = 0; i < 4; ++i) {
      // The item is placed on the page, while its parts start from 0, 0 inside it. The four boxes
      // start at 300, 800, 1300 and 1800 and so never overlap.
      list.push_back(item(II_ITEM_TEXT, 0, 0, s(200), s(300 + 500 * i), s(1400), s(240),
                          {figure(0, 0, s(1400), s(240), 2, 0, black, 0, white),
                           text("Please check the totals on this page before sending it on.", 0, 0, 0, s(1400), s(240),
                                -s(48), black, "Arial")}));
    }
    for (int i = 0; i < 3; ++i) {
      list.push_back(item(II_ITEM_RECT, 0, 0, s(1700), s(300 + 700 * i), s(500), s(400),
                          {figure(0, 0, s(500), s(400), 3, i == 1 ? 2 : 0, black, 3, white)}));
    }
    list.push_back(item(II_ITEM_MARKER, 0, 0, s(200), s(2400), s(1800), s(80),
                        {figure(0, 0, s(1800), s(80), 0, 6, yellow, 2, yellow)}));
    for (int i = 0; i < 2; ++i) {
      // The first line runs down by 100 and the second starts 100 lower and runs up, so both
      // slopes get drawn.
      list.push_back(item(II_ITEM_LINE, 0, 0, s(300), s(2700 + 150 * i), s(1500), s(100),
                          {figure(0, i ? s(100) : 0, s(1500), i ? -s(100) : s(100), 4, 0, blue, arrow | 0x10, white)}));
    }
    list.push_back(item(II_ITEM_CIRCLE, 0, 0, s(1600), s(2900), s(600), s(300),
                        {figure(0, 0, s(600), s(300), 3, 0, black, 3, white)}));
    list.push_back(item(II_ITEM_STAMP, 0, 0, s(300), s(3100), s(400), s(200), {stampPart(s(400), s(200))}));
    items = int(list.size());
    info = adjtest::info({area(0, 0, 0, s(2480), s(3508), list)});
  }
  // The set owns the block that info describes, so it has to outlive each drawing that uses it;
  // drawPage keeps it as a local for that reason.
  ~AnnotationSet() { adjtest::release(info); }
};

void drawPage(benchmark::State& state, bool toImage, bool colour) {
  startLibrary();
  int dpi = int(state.range(0));
  int w = 2480 * dpi / 300, h = 3508 * dpi / 300;
  AnnotationSet set(dpi);
  uint16_t type = colour ? IC_RGB16M : IC_BW;
  // Lines are rounded up to a multiple of four bytes. A black-and-white line of 2480 pixels needs
  // 310 bytes and takes 312.
  uint32_t stride = (icCalculateBytesOf1Line(type, uint32_t(w)) + 3) / 4 * 4;
  // The page starts as all ones and is not cleared between iterations, so from the second one on
  // the set is drawn over its own earlier result.
  std::vector<uint8_t> bits(size_t(stride) * size_t(h), 0xFF);
  IC_IMAGE page{type, 1, 0, 0, 0, uint32_t(w), uint32_t(h), bits.data(), stride, uint32_t(h)};
  IC_PALETTE palette{};
  // The type has to be filled in before the call, which gets nothing but this structure to tell it
  // which palette to supply.
  palette.wImgType = type;
  icGetColorPalette(&palette);
  gfx::Surface surface = gfx::Surface::create(w, h, colour ? gfx::PixelFormat::Bgr24 : gfx::PixelFormat::Mono1);
  gfx::DeviceContext dc(surface);
  auto* info = adjtest::at<II_ANNOINFO>(set.info);
  for (auto _ : state) {
    // The two targets exclude each other: a page image goes with a null context and zero sizes,
    // and a context with a null image and palette.
    if (toImage) AnnotationDraw(1, nullptr, 0, 0, &page, &palette, info, 1);
    else AnnotationDraw(0, &dc, uint32_t(w), uint32_t(h), nullptr, nullptr, info, 1);
    benchmark::ClobberMemory();
  }
  state.counters["pages/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  // Each iteration draws the whole set once, so the item rate is twelve times the page rate.
  state.counters["items/s"] = benchmark::Counter(double(state.iterations()) * set.items, benchmark::Counter::kIsRate);
}

void BM_DrawIntoBlackAndWhitePage(benchmark::State& s) { drawPage(s, true, false); }
void BM_DrawIntoFullColourPage(benchmark::State& s) { drawPage(s, true, true); }
void BM_DrawOnBlackAndWhiteContext(benchmark::State& s) { drawPage(s, false, false); }
void BM_DrawOnFullColourContext(benchmark::State& s) { drawPage(s, false, true); }
BENCHMARK(BM_DrawIntoBlackAndWhitePage)->Arg(200)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawIntoFullColourPage)->Arg(200)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawOnBlackAndWhiteContext)->Arg(200)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawOnFullColourContext)->Arg(200)->Arg(300)->Unit(benchmark::kMillisecond);

// Every key of the shipped file, each read as the start reads it: the
// file opened and scanned from its first line.
void BM_ReadShippedConfiguration(benchmark::State& state) {
  // The list of keys is gathered before the timing starts, so the loop measures nothing but the
  // library's own reads.
  std::vector<std::pair<std::string, std::string>> keys;
  std::ifstream in(ADJUNCT_SHIPPED_CFG);
  std::string line, section;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // For "[Print]" the closing bracket is at 6, so five characters from position 1 give "Print".
    // The section then applies to the keys below it until the next heading.
    if (line.size() > 2 && line[0] == '[') section = line.substr(1, line.find(']') - 1);
    else if (size_t eq = line.find('='); eq != std::string::npos) keys.emplace_back(section, line.substr(0, eq));
  }
  std::string value;
  for (auto _ : state) {
    for (const auto& [s, k] : keys) {
      benchmark::DoNotOptimize(CommSubReadCfgValue(s.c_str(), k.c_str(), "", value, ADJUNCT_SHIPPED_CFG));
    }
  }
  // One iteration reads the whole list, hence the factor keys.size().
  state.counters["keys/s"] =
      benchmark::Counter(double(state.iterations()) * double(keys.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadShippedConfiguration);

}  // namespace
