// Drawing full fax pages: word-broken text, the 2 % widening halftone
// stretch of a fine page, and a whole-page AND of a frame bitmap.
#include <benchmark/benchmark.h>
#include <plat/gfx.h>
#include <testkit/pages.h>

#include <cstring>
#include <string>

namespace fonts = plat::gfx::fonts;
namespace text = plat::gfx::text;
using plat::gfx::DeviceContext;
using plat::gfx::Font;
using plat::gfx::kWhite;
using plat::gfx::PixelFormat;
using plat::gfx::Rect;
using plat::gfx::Rop;
using plat::gfx::RowOrder;
using plat::gfx::StretchMode;
using plat::gfx::Surface;

namespace {

constexpr int kWidth = testkit::kA4Fine.width;
constexpr int kHeight = testkit::kA4Fine.height;

Font bodyFont() {
  Font f;
  f.face = "MS Gothic";
  f.height = 42;
  return f;
}

// Text that breaks into exactly `lines` lines in the page's text frame.
std::string textOfLines(int lines, const Rect& frame) {
  // The loop picks from these by i % 20, so the modulus must match the number of entries.
  static const char* words[] = {"Please",  "find",     "attached", "the",     "documents", "for",       "the",
                                "meeting", "on",       "Tuesday,", "and",     "call",      "extension", "2417",
                                "when",    "anything", "is",       "missing", "or",        "unclear."};
  // Used for measuring only: CalcRect works out the height without drawing, so the probe needs the
  // page's width but not its height.
  Surface probe = Surface::create(kWidth, 64, PixelFormat::Mono1);
  DeviceContext dc(probe);
  dc.setFont(bodyFont());
  std::string text;
  for (size_t i = 0;; ++i) {
    std::string longer = text + (text.empty() ? "" : " ") + words[i % 20];
    // A fresh copy for each call, since a CalcRect call may change the rectangle it is given.
    Rect r = frame;
    int h = dc.drawText(longer, r, text::WordBreak | text::CalcRect);
    if (h > lines * dc.fontMetrics().height) return text;
    text = longer;
  }
}

void BM_WordBrokenTextPage(benchmark::State& state) {
  // Set before textOfLines runs, because the line breaks depend on the font's widths. The system
  // fonts are put back at the end for whatever runs next.
  fonts::useOnlyFiles({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"});
  Rect frame{64, 100, kWidth - 64, kHeight - 100};
  std::string text = textOfLines(40, frame);
  Surface page = Surface::create(kWidth, kHeight, PixelFormat::Mono1, RowOrder::TopDown, 1);
  for (auto _ : state) {
    page.fill(kWhite);
    DeviceContext dc(page);
    dc.setFont(bodyFont());
    Rect r = frame;
    benchmark::DoNotOptimize(dc.drawText(text, r, text::WordBreak));
  }
  state.counters["pages/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  fonts::useSystemFonts();
}
BENCHMARK(BM_WordBrokenTextPage)->Unit(benchmark::kMillisecond);

// A generated text page, and a surface over its memory.
struct SamplePage {
  explicit SamplePage(uint32_t seed)
      : page(testkit::textPage(testkit::kA4Fine, seed)),
        surface(Surface::wrap(page.bits.data(), page.width, page.height, PixelFormat::Mono1, page.stride)) {}
  // Must stay declared before surface: members are initialised in this order, and surface points
  // into page.bits.
  testkit::Page page;
  Surface surface;
};

void BM_HalftoneWidenPage(benchmark::State& state) {
  SamplePage sample(7);
  const Surface& source = sample.surface;
  Surface target = Surface::create(kWidth, kHeight, PixelFormat::Mono1);
  for (auto _ : state) {
    DeviceContext dc(target);
    dc.setStretchMode(StretchMode::Halftone);
    // Multiplied before dividing, in whole numbers: a width of 1728 would give 1762. The target is
    // only kWidth wide, so the extra columns fall outside it.
    benchmark::DoNotOptimize(dc.stretchBlt({0, 0, kWidth * 102 / 100, kHeight}, source, source.bounds(), Rop::SrcCopy));
  }
}
BENCHMARK(BM_HalftoneWidenPage)->Unit(benchmark::kMillisecond);

void BM_AndWholePage(benchmark::State& state) {
  SamplePage sample(8);
  const Surface& frame = sample.surface;
  Surface page = Surface::create(kWidth, kHeight, PixelFormat::Mono1);
  for (auto _ : state) {
    DeviceContext dc(page);
    // At x = 3 the one-bit pixels do not line up with the source's bytes, and the last three
    // columns fall off the page. Repeating the same AND changes nothing further, so the page needs
    // no refill between passes.
    benchmark::DoNotOptimize(dc.bitBlt(3, 0, kWidth, kHeight, frame, 0, 0, Rop::SrcAnd));
  }
}
BENCHMARK(BM_AndWholePage)->Unit(benchmark::kMillisecond);

}  // namespace
