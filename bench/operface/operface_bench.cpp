// The preview window's paint: the 100 dpi A4 colour preview (827 x 1169)
// seen through the 25 dpi view, scrolled, with rulers and the area frame;
// one drag step of the area's right and bottom edges (the rectangle, the
// working area and the paint); a scroll step, which paints the rulers and
// the image again; and a plain blit of the same image part on the same
// surface as the floor.
#include "preview.h"

#include <benchmark/benchmark.h>
#include <plat/gfx/dc.h>

#include <cmath>

namespace {

using operface::AreaDrag;
using operface::kPreviewScale;
using operface::PaintPreview;
using operface::PreviewSizeFor;
using operface::PreviewState;
using operface::RectToArea;
using plat::gfx::PixelFormat;
using plat::gfx::Surface;

constexpr int kScrollBar = 16;

scanner::ScanResEntry resolution() { return {1, 100.0f, 100.0f, "100 dpi"}; }

PreviewState state() {
  scanner::ScanConfigTable t{};
  t.PaperNum = 1;
  t.PaperWidth[0] = 210;
  t.PaperHeight[0] = 297;
  PreviewState s;
  s.size = PreviewSizeFor(t, 0, 100);
  s.scale = ScaleOf(s.size, resolution());
  s.bounds = BoundsOf(s.size);
  s.image = Surface::create(s.size.w, s.size.h, PixelFormat::Bgr24);
  for (int y = 0; y < s.size.h; ++y) {
    uint8_t* row = s.image.row(y);
    for (int x = 0; x < 3 * s.size.w; ++x) row[x] = static_cast<uint8_t>(x * 7 + y * 3);
  }
  s.scrollMode = true;
  s.hpos = 300;
  s.vpos = 400;
  LayOutView(s, kScrollBar, kScrollBar);
  s.rect = {330, 430, 420, 560};
  return s;
}

Surface windowSurface() {
  return Surface::create(static_cast<int>(std::lround(216 * kPreviewScale)) + 18,
                         static_cast<int>(std::lround(297 * kPreviewScale)) + 18, PixelFormat::Bgr24);
}

void BM_PlainBlit(benchmark::State& st) {
  const PreviewState s = state();
  Surface out = windowSurface();
  for (auto _ : st) {
    out.fill({240, 240, 240});  // as every paint of the window begins
    plat::gfx::DeviceContext dc(out);
    dc.bitBlt(s.left, s.top, s.right - s.left, s.bottom - s.top, s.image, s.hpos, s.vpos, plat::gfx::Rop::SrcCopy);
    benchmark::DoNotOptimize(out.bits());
  }
}
BENCHMARK(BM_PlainBlit)->Unit(benchmark::kMillisecond);

void BM_PreviewPaint(benchmark::State& st) {
  const PreviewState s = state();
  Surface out = windowSurface();
  for (auto _ : st) {
    out.fill({240, 240, 240});
    plat::gfx::DeviceContext dc(out);
    PaintPreview(dc, s);
    benchmark::DoNotOptimize(out.bits());
  }
}
BENCHMARK(BM_PreviewPaint)->Unit(benchmark::kMillisecond);

void BM_DragStep(benchmark::State& st) {
  PreviewState s = state();
  Surface out = windowSurface();
  AreaDrag drag;
  drag.start(s.rect.R, s.rect.B, s.rect, s.bounds, false);  // the bottom-right corner
  int step = 0;
  for (auto _ : st) {
    const int d = step++ % 40;
    drag.apply(s.rect.L + 50 + d, s.rect.T + 80 + d, s.rect, s.bounds);
    benchmark::DoNotOptimize(RectToArea(s.rect, s.scale));
    out.fill({240, 240, 240});
    plat::gfx::DeviceContext dc(out);
    PaintPreview(dc, s);
    benchmark::DoNotOptimize(out.bits());
  }
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMillisecond);

// A scroll step: the rulers and the image part are painted anew.
void BM_ScrollStep(benchmark::State& st) {
  PreviewState s = state();
  Surface out = windowSurface();
  int step = 0;
  for (auto _ : st) {
    s.hpos = 300 + (step++ % 40) * 8;
    out.fill({240, 240, 240});
    plat::gfx::DeviceContext dc(out);
    PaintPreview(dc, s);
    benchmark::DoNotOptimize(out.bits());
  }
}
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMillisecond);

}  // namespace
