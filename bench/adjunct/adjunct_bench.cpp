// Annotation drawing of a realistic set (text boxes, rectangles, a marker,
// arrowed lines, an ellipse and a stamp) on A4 pages at 200 and 300 dpi,
// black-and-white and full colour, into page images and onto drawing
// contexts; and the start-up read of every key of the shipped Adjunct.cfg.
#include <adjunct/adjunct.h>
#include <benchmark/benchmark.h>
#include <plat/gfx.h>
#include <plat/path.h>
#include <plat/registry.h>
#include <retouch/ic_functions.h>
#include <scribe/memblk.h>
#include <testkit/suite_root.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "config_reader.h"

namespace {

namespace gfx = plat::gfx;

// The library started once over a suite root of its own.
void startLibrary() {
  static std::unique_ptr<testkit::TempRoot> root;
  if (root) return;
  root = std::make_unique<testkit::TempRoot>();
  if (!std::getenv("NORVALENT_PROGRAM_DIR")) {
    setenv("NORVALENT_PROGRAM_DIR", (plat::path::programFolder() + "/../bin").c_str(), 1);
  }
  gfx::fonts::useOnlyFiles({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"});
  std::string cfg = root->at("Adjunct.cfg");
  std::ofstream(cfg) << "[Registry]\r\nManufacturer=M\r\nGroup=G\r\nName=N\r\n[Image correction library]\r\n"
                        "Name=Retouch.dll\r\n[File I/O library]\r\nName=ScribeStandInFull.dll\r\nConfig=S.cfg\r\n";
  plat::registry::Key key;
  plat::registry::Key::create(plat::registry::Hive::LocalMachine, "SOFTWARE\\M\\G\\N", key);
  key.setString("File I/O library path", ADJUNCT_STAND_IN_DIR);
  if (CommSubRoutinesInit(cfg.c_str()) != 1) {
    std::fprintf(stderr, "Adjunct did not start\n");
    std::abort();
  }
}

II_MEMBLK globalBlock(uint64_t size) {
  II_MEMBLK b{};
  b.dwSize = II_MEMBLK_SIZE;
  b.dwKind = II_MEMBLK_GLOBAL;
  fioAllocMemBlk(&b, uint32_t(size));
  *static_cast<uint32_t*>(b.lpData) = uint32_t(size);
  return b;
}

template <class T>
T* at(II_MEMBLK& b) {
  return static_cast<T*>(b.lpData);
}

II_MEMBLK figurePart(int x, int y, int w, int h, int lineWidth, int style, uint32_t flags, const uint8_t line[3],
                     const uint8_t fill[3]) {
  II_MEMBLK b = globalBlock(II_ANNOFIG_SIZE);
  auto* f = at<II_ANNOFIG>(b);
  f->dwPartKind = II_PART_FIGURE;
  f->lX = x;
  f->lY = y;
  f->lWidth = w;
  f->lHeight = h;
  f->lLineWidth = lineWidth;
  f->lStyle = style;
  std::memcpy(f->byLineColor, line, 3);
  f->dwArrow = flags;
  std::memcpy(f->byFillColor, fill, 3);
  return b;
}

II_MEMBLK textPart(const std::string& s, int w, int h, int fontHeight) {
  II_MEMBLK b = globalBlock(II_ANNOTEXT_SIZE(s.size()));
  auto* t = at<II_ANNOTEXT>(b);
  t->dwPartKind = 0;
  t->lWidth = w;
  t->lHeight = h;
  t->lfHeight = -fontHeight;
  t->lfWeight = 400;
  std::strcpy(t->szFaceName, "Arial");
  t->dwTextLen = uint32_t(s.size());
  std::memcpy(t->szText, s.c_str(), s.size() + 1);
  return b;
}

II_MEMBLK stampPart(int w, int h) {
  uint32_t stride = uint32_t((3 * w + 3) / 4 * 4);
  II_MEMBLK b = globalBlock(II_ANNOSTAMP_SIZE(uint64_t(stride) * h));
  auto* s = at<II_ANNOSTAMP>(b);
  s->dwPartKind = II_PART_STAMP;
  s->lWidth = w;
  s->lHeight = h;
  s->byTransColor[0] = s->byTransColor[1] = s->byTransColor[2] = 255;
  s->dwImgType = 6;
  s->dwNumHPxl = uint32_t(w);
  s->dwNumVPxl = uint32_t(h);
  s->dwChannelOrder = 1;
  s->dwBottomUp = 1;
  s->dwLineBytes = stride;
  s->dwNumLines = uint32_t(h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = s->byBits + size_t(y) * stride + 3 * size_t(x);
      bool ring = (x / 8 + y / 8) % 3 == 0;
      p[0] = ring ? 40 : 255;
      p[1] = ring ? 40 : 255;
      p[2] = ring ? 220 : 255;
    }
  }
  return b;
}

II_MEMBLK itemBlock(uint32_t kind, int x, int y, int w, int h, std::vector<II_MEMBLK> parts) {
  II_MEMBLK b = globalBlock(II_ANNOITEM_SIZE(parts.size()));
  auto* it = at<II_ANNOITEM>(b);
  it->dwItemKind = kind;
  it->lX = x;
  it->lY = y;
  it->lWidth = w;
  it->lHeight = h;
  it->dwNumParts = uint32_t(parts.size());
  for (size_t i = 0; i < parts.size(); ++i) it->Part[i] = parts[i];
  return b;
}

// Twelve items scaled to the page's resolution.
struct AnnotationSet {
  II_MEMBLK info{};
  int items = 0;
  explicit AnnotationSet(int dpi) {
    auto s = [dpi](int v) { return v * dpi / 300; };
    const uint8_t black[3] = {0, 0, 0}, white[3] = {255, 255, 255}, yellow[3] = {255, 255, 0},
                  blue[3] = {0, 0, 200};
    uint32_t arrow = 0x80 | uint32_t(s(40)) << 8 | uint32_t(s(16)) << 20;
    std::vector<II_MEMBLK> list;
    for (int i = 0; i < 4; ++i) {
      list.push_back(itemBlock(II_ITEM_TEXT, s(200), s(300 + 500 * i), s(1400), s(240),
                               {figurePart(0, 0, s(1400), s(240), 2, 0, 0, black, white),
                                textPart("Please check the totals on this page before sending it on.", s(1400),
                                         s(240), s(48))}));
    }
    for (int i = 0; i < 3; ++i) {
      list.push_back(itemBlock(II_ITEM_RECT, s(1700), s(300 + 700 * i), s(500), s(400),
                               {figurePart(0, 0, s(500), s(400), 3, i == 1 ? 2 : 0, 3, black, white)}));
    }
    list.push_back(itemBlock(II_ITEM_MARKER, s(200), s(2400), s(1800), s(80),
                             {figurePart(0, 0, s(1800), s(80), 0, 6, 2, yellow, yellow)}));
    for (int i = 0; i < 2; ++i) {
      list.push_back(itemBlock(II_ITEM_LINE, s(300), s(2700 + 150 * i), s(1500), s(100),
                               {figurePart(0, i ? s(100) : 0, s(1500), i ? -s(100) : s(100), 4, 0, arrow | 0x10, blue, white)}));
    }
    list.push_back(itemBlock(II_ITEM_CIRCLE, s(1600), s(2900), s(600), s(300),
                             {figurePart(0, 0, s(600), s(300), 3, 0, 3, black, white)}));
    list.push_back(itemBlock(II_ITEM_STAMP, s(300), s(3100), s(400), s(200), {stampPart(s(400), s(200))}));
    items = int(list.size());
    II_MEMBLK area = globalBlock(II_ANNOAREA_SIZE(list.size()));
    auto* a = at<II_ANNOAREA>(area);
    a->lWidth = s(2480);
    a->lHeight = s(3508);
    a->dwNumItems = uint32_t(list.size());
    for (size_t i = 0; i < list.size(); ++i) a->Item[i] = list[i];
    info = globalBlock(II_ANNOINFO_SIZE(1));
    at<II_ANNOINFO>(info)->dwNumAreas = 1;
    at<II_ANNOINFO>(info)->Area[0] = area;
  }
  ~AnnotationSet() { fioFreeAnnoInfo(&info, 0); }
};

void drawPage(benchmark::State& state, bool toImage, bool colour) {
  startLibrary();
  int dpi = int(state.range(0));
  int w = 2480 * dpi / 300, h = 3508 * dpi / 300;
  AnnotationSet set(dpi);
  uint16_t type = colour ? IC_RGB16M : IC_BW;
  uint32_t stride = (icCalculateBytesOf1Line(type, uint32_t(w)) + 3) / 4 * 4;
  std::vector<uint8_t> bits(size_t(stride) * size_t(h), 0xFF);
  IC_IMAGE page{type, 1, 0, 0, 0, uint32_t(w), uint32_t(h), bits.data(), stride, uint32_t(h)};
  IC_PALETTE palette{};
  palette.wImgType = type;
  icGetColorPalette(&palette);
  gfx::Surface surface = gfx::Surface::create(w, h, colour ? gfx::PixelFormat::Bgr24 : gfx::PixelFormat::Mono1);
  gfx::DeviceContext dc(surface);
  auto* info = at<II_ANNOINFO>(set.info);
  for (auto _ : state) {
    if (toImage) AnnotationDraw(1, nullptr, 0, 0, &page, &palette, info, 1);
    else AnnotationDraw(0, &dc, uint32_t(w), uint32_t(h), nullptr, nullptr, info, 1);
    benchmark::ClobberMemory();
  }
  state.counters["pages/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["items/s"] =
      benchmark::Counter(double(state.iterations()) * set.items, benchmark::Counter::kIsRate);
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
  std::vector<std::pair<std::string, std::string>> keys;
  std::ifstream in(ADJUNCT_SHIPPED_CFG);
  std::string line, section;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 2 && line[0] == '[') section = line.substr(1, line.find(']') - 1);
    else if (size_t eq = line.find('='); eq != std::string::npos) keys.emplace_back(section, line.substr(0, eq));
  }
  std::string value;
  for (auto _ : state) {
    for (const auto& [s, k] : keys) {
      benchmark::DoNotOptimize(CommSubReadCfgValue(s.c_str(), k.c_str(), "", value, ADJUNCT_SHIPPED_CFG));
    }
  }
  state.counters["keys/s"] =
      benchmark::Counter(double(state.iterations()) * double(keys.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadShippedConfiguration);

}  // namespace
