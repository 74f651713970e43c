// Page display through the image correction library: the display DIB of an
// A4 fax page (1728 x 2287) and of an A4 300 dpi colour page at fit-page,
// 100 % and 400 % (a screen-sized rectangle of it), the 256-grey display of
// the fax page, thumbnails, and gamma and sharpening previews of a
// screen-sized rectangle.  Milliseconds per page.
#include <benchmark/benchmark.h>
#include <plat/path.h>
#include <scribe/records.h>

#include <algorithm>
#include <string>

#include "bindings.h"
#include "pg_correction.h"
#include "pgmem.h"

namespace {

constexpr int32_t kFaxWidth = 1728, kFaxHeight = 2287;
constexpr int32_t kColourWidth = 2480, kColourHeight = 3508;
// A screen's page area and the fit-page zoom into it.
constexpr uint32_t kScreenWidth = 1280, kScreenHeight = 900;

struct Pages {
  II_MEMBLK fax{}, colour{};
  bool ok = false;
  Pages() {
    const std::string bin = plat::path::programFolder();
    ok = zel::bindings::initRetouch(bin + "/Retouch.so") == 0;
    zel::pgmem::Layout f{0, kFaxWidth, kFaxHeight, 204, 196};
    zel::pgmem::Layout c{6, kColourWidth, kColourHeight, 300, 300};
    ok = ok && zel::pgmem::createPage(fax, f, nullptr, true, "") == 0 &&
         zel::pgmem::createPage(colour, c, nullptr, true, "") == 0;
    if (!ok) return;
    uint8_t* bits = iiPageBits(static_cast<II_PGIMGINFO*>(fax.lpData));
    for (uint32_t i = 0; i < zel::pgmem::pageHead(fax)->dwImgSize; ++i) bits[i] = uint8_t(i % 97 ? 0xFF : 0x81);
    bits = iiPageBits(static_cast<II_PGIMGINFO*>(colour.lpData));
    for (uint32_t i = 0; i < zel::pgmem::pageHead(colour)->dwImgSize; ++i) bits[i] = uint8_t(i * 31 >> 4);
  }
  ~Pages() {
    zel::pgmem::release(fax);
    zel::pgmem::release(colour);
  }
};

Pages& pages() {
  static Pages p;
  return p;
}

II_MEMBLK& pageOf(const benchmark::State& state) { return state.range(0) ? pages().colour : pages().fax; }

// Zoom 0 fits the page into the screen; otherwise a screen-sized piece of
// the page at that zoom (1/100 %).
void BM_DisplayDib(benchmark::State& state) {
  if (!pages().ok) return state.SkipWithError("no correction library");
  II_MEMBLK& page = pageOf(state);
  const II_PGIMGINFO& h = *zel::pgmem::pageHead(page);
  const int64_t zoom = state.range(1);
  uint32_t width, height;
  int32_t rect[4] = {0, 0, int32_t(h.dwNumHPxl), int32_t(h.dwNumVPxl)};
  if (zoom == 0) {
    double fit = std::min(double(kScreenWidth) / h.dwNumHPxl, double(kScreenHeight) / h.dwNumVPxl);
    width = uint32_t(h.dwNumHPxl * fit), height = uint32_t(h.dwNumVPxl * fit);
  } else {
    width = kScreenWidth, height = kScreenHeight;
    rect[2] = int32_t((int64_t(kScreenWidth) * 10000 + 5000) / zoom);
    rect[3] = int32_t((int64_t(kScreenHeight) * 10000 + 5000) / zoom);
  }
  for (auto _ : state) {
    BITMAPINFOHEADER* info = nullptr;
    void* bits = nullptr;
    if (zel::ZelILibPgMemToDib(&page, &info, &bits, rect, 1, width, height, nullptr)) return state.SkipWithError("dib");
    iiGlobalFree(info);
    iiGlobalFree(bits);
  }
}
BENCHMARK(BM_DisplayDib)
    ->ArgNames({"colour", "zoom"})
    ->Args({0, 0})
    ->Args({0, 10000})
    ->Args({0, 40000})
    ->Args({1, 0})
    ->Args({1, 10000})
    ->Args({1, 40000})
    ->Unit(benchmark::kMillisecond);

void BM_GreyDisplayOfFax(benchmark::State& state) {
  if (!pages().ok) return state.SkipWithError("no correction library");
  for (auto _ : state) {
    BITMAPINFOHEADER* info = nullptr;
    void* bits = nullptr;
    if (zel::ZelILibPgMemToGrayDib(&pages().fax, &info, &bits, nullptr, 680, 900, nullptr))
      return state.SkipWithError("grey dib");
    iiGlobalFree(info);
    iiGlobalFree(bits);
  }
}
BENCHMARK(BM_GreyDisplayOfFax)->Unit(benchmark::kMillisecond);

void BM_Thumbnail(benchmark::State& state) {
  if (!pages().ok) return state.SkipWithError("no correction library");
  II_MEMBLK& page = pageOf(state);
  for (auto _ : state) {
    II_MEMBLK thumb{};
    if (zel::ZelILibPgMemCreateThumb(&page, &thumb, 120, 120, nullptr)) return state.SkipWithError("thumbnail");
    zel::pgmem::release(thumb);
  }
}
BENCHMARK(BM_Thumbnail)->ArgName("colour")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Previews work on the screen-sized rectangle of the colour page.
void BM_Preview(benchmark::State& state) {
  if (!pages().ok) return state.SkipWithError("no correction library");
  const int32_t rect[4] = {0, 0, int32_t(kScreenWidth), int32_t(kScreenHeight)};
  const IC_FRACTION level{2, 10}, none{0, 10};
  for (auto _ : state) {
    II_MEMBLK out{};
    int32_t r = state.range(0) ? zel::ZelILibPgMemMTFCorrection(&pages().colour, &out, rect, 0, 2, nullptr)
                               : zel::ZelILibPgMemGammaCorrection(&pages().colour, &out, rect, &level, &level,
                                                                  &level, &none, &none, nullptr);
    if (r) return state.SkipWithError("preview");
    zel::pgmem::release(out);
  }
}
BENCHMARK(BM_Preview)->ArgName("mtf")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
