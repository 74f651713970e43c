// Page display through the image correction library: the display DIB of an
// A4 fax page (1728 x 2287) and of an A4 300 dpi colour page at fit-page,
// 100 % and 400 % (a screen-sized rectangle of it), the 256-grey display of
// the fax page, thumbnails, and gamma and sharpening previews of a
// screen-sized rectangle.  Then the two roads of the page view's reduced
// grey display of the fax page (the outside resolution library's 16 greys
// by a whole factor, the correction library's 256 greys at the same size),
// and the colour page through the colour translation bridge beside a bare
// Little CMS transform of the same pixels.  Milliseconds per page.
#include <benchmark/benchmark.h>
#include <lcms2.h>
#include <plat/path.h>
#include <scribe/records.h>
#include <zelcmn/colour.h>
#include <zelcmn/resolution.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "bridges/bindings.h"
#include "corrections/pg_correction.h"
#include "document/pgmem.h"

namespace {

constexpr int32_t kFaxWidth = 1728, kFaxHeight = 2287;
constexpr int32_t kColourWidth = 2480, kColourHeight = 3508;
// A screen's page area and the fit-page zoom into it.
constexpr uint32_t kScreenWidth = 1280, kScreenHeight = 900;

struct Pages {
  II_MEMBLK fax{}, colour{};
  bool ok = false, tnLib = false, cmmLib = false;
  Pages() {
    const std::string bin = plat::path::programFolder();
    ok = zel::bindings::initRetouch(bin + "/Retouch.so") == 0;
    tnLib = ZelTnLibInit((bin + "/tnLib.so").c_str()) == 0;
    cmmLib = ZelCmmLibInit((bin + "/hueShift.so").c_str()) == 0;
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
                               : zel::ZelILibPgMemGammaCorrection(&pages().colour, &out, rect, &level, &level, &level,
                                                                  &none, &none, nullptr);
    if (r) return state.SkipWithError("preview");
    zel::pgmem::release(out);
  }
}
BENCHMARK(BM_Preview)->ArgName("mtf")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The fax page reduced by 2, 3 (fit-page on the screen) and 4: 16 greys
// through tnLib, or 256 greys of the same size through Retouch.
void BM_ReducedGreyOfFax(benchmark::State& state) {
  if (!pages().ok || !pages().tnLib) return state.SkipWithError("no correction or resolution library");
  const bool retouch = state.range(0) != 0;
  const int32_t factor = int32_t(state.range(1));
  BITMAPINFOHEADER* info = nullptr;
  void* bits = nullptr;
  if (ZelTnLibResolutionConvertGrayFormBwByPgImgInfoMem(&pages().fax, factor, &info, &bits))
    return state.SkipWithError("tnLib");
  const uint32_t width = uint32_t(info->biWidth), height = uint32_t(info->biHeight);
  iiGlobalFree(info);
  iiGlobalFree(bits);
  for (auto _ : state) {
    const int32_t r = retouch ? zel::ZelILibPgMemToGrayDib(&pages().fax, &info, &bits, nullptr, width, height, nullptr)
                              : ZelTnLibResolutionConvertGrayFormBwByPgImgInfoMem(&pages().fax, factor, &info, &bits);
    if (r) return state.SkipWithError("grey display");
    iiGlobalFree(info);
    iiGlobalFree(bits);
  }
  state.SetLabel(std::to_string(width) + " x " + std::to_string(height));
}
BENCHMARK(BM_ReducedGreyOfFax)
    ->ArgNames({"retouch", "factor"})
    ->ArgsProduct({{0, 1}, {2, 3, 4}})
    ->Unit(benchmark::kMillisecond);

// The colour page's display DIB (blue, green, red) from sRGB to the Adobe
// RGB (1998) compatible profile, perceptual: through the bridge and
// hueShift, and as one bare Little CMS transform of the same lines, whose
// result the bridge's must equal.
struct ColourDib {
  BITMAPINFOHEADER* info = nullptr;
  void* bits = nullptr;
  ZelCmmInfo cmm{};
  cmsHTRANSFORM bare = nullptr;
  bool ok = false;
  ColourDib() {
    if (!pages().ok || !pages().cmmLib) return;
    std::strcpy(cmm.sourceProfile, "/usr/share/color/icc/sRGB.icc");
    std::strcpy(cmm.destinationProfile, "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc");
    cmm.intent = 4;
    cmsHPROFILE from = cmsOpenProfileFromFile(cmm.sourceProfile, "r");
    cmsHPROFILE to = cmsOpenProfileFromFile(cmm.destinationProfile, "r");
    if (from && to) bare = cmsCreateTransform(from, TYPE_BGR_8, to, TYPE_BGR_8, INTENT_PERCEPTUAL, 0);
    if (from) cmsCloseProfile(from);
    if (to) cmsCloseProfile(to);
    ok = bare && zel::ZelILibPgMemToDib(&pages().colour, &info, &bits, nullptr, 0, 0, 0, nullptr) == 0 &&
         ZelCmmLibCreateTranform(&cmm) == 0;
  }
  ~ColourDib() {
    iiGlobalFree(info);
    iiGlobalFree(bits);
    if (bare) cmsDeleteTransform(bare);
  }
  uint32_t lineBytes() const { return (uint32_t(info->biWidth) * 3 + 3) / 4 * 4; }
};

ColourDib& colourDib() {
  static ColourDib d;
  return d;
}

void BM_ColourTransform(benchmark::State& state) {
  ColourDib& d = colourDib();
  if (!d.ok) return state.SkipWithError("no colour translation library or profiles");
  const bool bare = state.range(0) != 0;
  const uint32_t width = uint32_t(d.info->biWidth), height = uint32_t(d.info->biHeight), line = d.lineBytes();
  auto viaBridge = [&](BITMAPINFOHEADER*& info, void*& bits) {
    return ZelCmmLibColorTransfer(&d.cmm, d.info, &info, d.bits, &bits, 0);
  };
  auto viaLcms = [&](void*& bits) {
    bits = iiGlobalAlloc(uint64_t(line) * height);
    cmsDoTransformLineStride(d.bare, d.bits, bits, width, height, line, line, 0, 0);
  };
  {
    // Once outside the timing: both give the same pixels.
    BITMAPINFOHEADER* info = nullptr;
    void *a = nullptr, *b = nullptr;
    const bool same = viaBridge(info, a) == 0 && (viaLcms(b), std::memcmp(a, b, size_t(line) * height) == 0);
    iiGlobalFree(info);
    iiGlobalFree(a);
    iiGlobalFree(b);
    if (!same) return state.SkipWithError("the bridge's pixels differ from Little CMS's");
  }
  for (auto _ : state) {
    BITMAPINFOHEADER* info = nullptr;
    void* bits = nullptr;
    if (bare) viaLcms(bits);
    else if (viaBridge(info, bits)) return state.SkipWithError("transfer");
    iiGlobalFree(info);
    iiGlobalFree(bits);
  }
}
BENCHMARK(BM_ColourTransform)->ArgName("bare")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
