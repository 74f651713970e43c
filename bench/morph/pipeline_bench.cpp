// The conversion pipeline, resolution conversion and rotation on one band of
// a 600 dpi A4 colour scan: 5100 pixels wide, 64 lines, blue-green-red as
// the scanner delivers it.  Rates are source megapixels a second.
#include <benchmark/benchmark.h>
#include <morph/imgcv.h>
#include <testkit/pages.h>

#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kWidth = 5100, kLines = 64;

struct Image {
  ImgCvImage desc{};
  std::vector<uint8_t> bits;

  Image(uint8_t type, uint32_t width, uint32_t height, unsigned bitsPerPixel) {
    desc.type = type;
    desc.width = width;
    desc.height = height;
    desc.bgrOrder = 1;
    desc.bytesPerLine = (width * bitsPerPixel + 31) / 32 * 4;  // rows padded to 4 bytes
    desc.lines = height;
    bits.assign(size_t(desc.bytesPerLine) * height, 0xFF);
    desc.bits = bits.data();
  }
};

const Image& band() {
  static const Image image = [] {
    Image im(IMGCV_16MRGB, kWidth, kLines, 24);
    const testkit::Page page = testkit::colourPage(kWidth, kLines, 600, testkit::ColourOrder::BGR, 4);
    std::memcpy(im.bits.data(), page.bits.data(), im.bits.size());
    return im;
  }();
  return image;
}

void reportRate(benchmark::State& state) {
  state.counters["Mpx/s"] =
      benchmark::Counter(double(kWidth) * kLines * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

// Settings a scan uses: the sliders at the middle, the tone and colour sliders active.
ImgCvConvRec scanRecord(const Image& dst) {
  ImgCvConvRec rec{};
  rec.src = band().desc;
  rec.dst = dst.desc;
  ImgCvSettings& st = rec.settings;
  st.threshold = {128, 0, 255};
  st.brightness = {55, 0, 100};
  st.contrast = {60, 0, 100};
  st.gamma = {45, 0, 100};
  st.highlight = {0, 0, 100};
  st.shadow = {0, 0, 100};
  st.hue = {10, -100, 100};
  st.saturation = {60, -100, 100};
  st.luminance = {50, -100, 100};
  return rec;
}

// Arguments: destination type, halftone, destination dots per inch, sharpening mode.
void BM_Pipeline(benchmark::State& state) {
  const uint8_t type = uint8_t(state.range(0));
  const uint32_t dpi = uint32_t(state.range(2));
  const unsigned bpp = type == IMGCV_BW ? 1 : type == IMGCV_256GRAY ? 8 : 24;
  Image dst(type, kWidth * dpi / 600, kLines * dpi / 600, bpp);
  dst.desc.halftone = uint8_t(state.range(1));
  ImgCvConvRec rec = scanRecord(dst);
  rec.settings.mtfMode = uint8_t(state.range(3));
  rec.settings.K1 = rec.settings.mtfMode == 3 ? -4.0f : 6.0f;
  rec.settings.K2 = 6, rec.settings.K3 = 4, rec.settings.K4 = 4;
  for (auto _ : state) {
    if (ImgCvImgConv(&rec) != 1) state.SkipWithError("conversion refused");
    benchmark::DoNotOptimize(dst.bits.data());
  }
  reportRate(state);
}
BENCHMARK(BM_Pipeline)
    ->ArgNames({"type", "halftone", "dpi", "mtf"})
    ->Args({IMGCV_16MRGB, 0, 600, 0})  // colour, no resolution conversion, no sharpening
    ->Args({IMGCV_16MRGB, 0, 600, 2})  // sharpening, both filters
    ->Args({IMGCV_16MRGB, 0, 600, 3})
    ->Args({IMGCV_16MRGB, 0, 300, 0})  // resolution conversion down and up
    ->Args({IMGCV_16MRGB, 0, 400, 0})
    ->Args({IMGCV_16MRGB, 0, 1200, 0})
    ->Args({IMGCV_16MRGB, 0, 400, 2})  // both together
    ->Args({IMGCV_256GRAY, 0, 600, 2})
    ->Args({IMGCV_BW, 0, 600, 0})  // threshold, ordered dither, error diffusion
    ->Args({IMGCV_BW, 3, 600, 0})
    ->Args({IMGCV_BW, 7, 600, 2})
    ->Unit(benchmark::kMillisecond);

// Resolution conversion alone, 600 dpi to the argument.
void BM_ResConv(benchmark::State& state) {
  const uint32_t dpi = uint32_t(state.range(0));
  Image dst(IMGCV_16MRGB, kWidth * dpi / 600, kLines * dpi / 600, 24);
  for (auto _ : state) {
    if (ImgCvResConv(&band().desc, &dst.desc, nullptr) != 1) state.SkipWithError("conversion refused");
    benchmark::DoNotOptimize(dst.bits.data());
  }
  reportRate(state);
}
BENCHMARK(BM_ResConv)->ArgName("dpi")->Arg(300)->Arg(400)->Arg(1200)->Unit(benchmark::kMillisecond);

// The band turned clockwise, half and counter-clockwise.
void BM_Rotate(benchmark::State& state) {
  const uint8_t kind = uint8_t(state.range(0));
  const bool quarter = kind != IMGCV_TURN_HALF;
  Image dst(IMGCV_16MRGB, quarter ? kLines : kWidth, quarter ? kWidth : kLines, 24);
  for (auto _ : state) {
    if (ImgCvRotate(kind, &band().desc, &dst.desc) != 1) state.SkipWithError("rotation refused");
    benchmark::DoNotOptimize(dst.bits.data());
  }
  reportRate(state);
}
BENCHMARK(BM_Rotate)->ArgName("kind")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
