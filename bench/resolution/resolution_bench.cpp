// The resolution conversion of Retouch on A4 pages, every kernel and mode:
// 400 dpi to 200, 200 to 100, 100 to 300, and a 200 dpi page fitted into a
// 128 x 128 thumbnail; and the same conversions by libvips (one thread,
// no operation cache) in the same run.  Times are wall-clock (libvips works
// on a thread of its own); "MP/s" counts the pixels of the
// larger of the two images, megapixels a second.
//
// The peers compare like with like: libvips/grey/nearest and /linear take
// the GRAY256 page that Retouch/GRAY256/mode0 and /mode1 take; libvips/BW
// takes the BW text page unpacked to bytes of 0 and 255 (libvips has no
// one-bit images; the unpacking is not timed) through its nearest
// neighbour, its fastest way for black and white, against Retouch/BW/mode0
// on the packed page.  Each peer case compares its result once with
// Retouch's, outside the timing, and gives in its label how far they agree
// (the two place their sampling points a little differently, and the
// weighted kernels differ from libvips's linear one).
#include <benchmark/benchmark.h>
#include <retouch/resolution.h>
#include <testkit/pages.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <vips/vips.h>

namespace {

struct Size {
  uint32_t w, h;
};

Size a4(int dpi) {
  return {static_cast<uint32_t>(std::lround(210 / 25.4 * dpi)), static_cast<uint32_t>(std::lround(297 / 25.4 * dpi))};
}

struct Conversion {
  const char* name;
  int fromDpi;
  int toDpi;  // 0: fit into the thumbnail box
};
const Conversion kConversions[] = {{"400to200", 400, 200}, {"200to100", 200, 100}, {"100to300", 100, 300},
                                   {"thumbnail", 200, 0}};

Size target(const Conversion& c) {
  if (c.toDpi) return a4(c.toDpi);
  const Size s = a4(c.fromDpi);
  return {static_cast<uint32_t>(std::lround(128.0 * s.w / s.h)), 128};
}

// An image buffer of one type, top-down, lines padded to four bytes.
struct Area {
  std::vector<uint8_t> bits;
  IC_MEMINFO info{};
  Area(uint16_t type, Size s) {
    info.wImgType = type;
    info.wBGROrder = 1;
    info.dwWidth = s.w;
    info.dwHeight = s.h;
    info.dwBytesPerLine = (icCalculateBytesOf1Line(type, s.w) + 3) / 4 * 4;
    info.dwLines = s.h;
    bits.assign(static_cast<size_t>(info.dwBytesPerLine) * s.h, 0);
    info.lpBits = bits.data();
  }
};

// A page of realistic content: text for BW, a photo-like picture for the
// others (grey levels, their top four bits, or colour).
std::unique_ptr<Area> makePage(uint16_t type, Size s) {
  auto a = std::make_unique<Area>(type, s);
  const uint32_t bpl = a->info.dwBytesPerLine;
  if (type == IC_BW) {
    const testkit::Page p = testkit::textPage({int(s.w), int(s.h)}, 3);
    for (uint32_t y = 0; y < s.h; ++y)
      for (size_t i = 0; i < p.rowBytes(); ++i) a->bits[y * bpl + i] = static_cast<uint8_t>(~p.row(int(y))[i]);
  } else if (type == IC_RGB16M) {
    const testkit::Page p = testkit::colourPage(int(s.w), int(s.h), 3);
    for (uint32_t y = 0; y < s.h; ++y) std::copy_n(p.row(int(y)), 3 * s.w, a->bits.data() + y * bpl);
  } else {
    const testkit::Page p = testkit::greyPage(int(s.w), int(s.h), 3);
    for (uint32_t y = 0; y < s.h; ++y)
      for (uint32_t x = 0; x < s.w; ++x) {
        const uint8_t g = p.row(int(y))[x];
        if (type == IC_GRAY256 || type == IC_RGB256)
          a->bits[y * bpl + x] = g;
        else if (type == IC_RGB8)  // eight colours from three thresholds
          a->bits[y * bpl + x / 2] |= static_cast<uint8_t>(((g > 64) | (g > 128) << 1 | (g > 192) << 2) << (x & 1 ? 0 : 4));
        else
          a->bits[y * bpl + x / 2] |= static_cast<uint8_t>((g >> 4) << (x & 1 ? 0 : 4));
      }
  }
  return a;
}

const Area& page(uint16_t type, Size s) {
  static std::map<std::tuple<uint16_t, uint32_t, uint32_t>, std::unique_ptr<Area>> pages;
  auto& slot = pages[{type, s.w, s.h}];
  if (!slot) slot = makePage(type, s);
  return *slot;
}

void countPixels(benchmark::State& state, Size a, Size b) {
  const double pixels = std::max(double(a.w) * a.h, double(b.w) * b.h);
  state.counters["MP/s"] = benchmark::Counter(pixels * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

struct Method {
  const char* name;
  uint16_t type;
  int mode;  // -1: BW to grey
};
const Method kMethods[] = {
    {"BW/mode0", IC_BW, 0},           {"BW/mode1", IC_BW, 1},           {"BW/mode2", IC_BW, 2},
    {"GRAY16", IC_GRAY16, 1},         {"GRAY256/mode0", IC_GRAY256, 0}, {"GRAY256/mode1", IC_GRAY256, 1},
    {"RGB8/mode0", IC_RGB8, 0},       {"RGB8/mode1", IC_RGB8, 1},       {"RGB16", IC_RGB16, 1},
    {"RGB256", IC_RGB256, 1},         {"RGB16M/mode0", IC_RGB16M, 0},   {"RGB16M/mode1", IC_RGB16M, 1},
    {"BWToGrey", IC_BW, -1},
};

void retouch(benchmark::State& state, Method m, Conversion c) {
  const Size from = a4(c.fromDpi), to = target(c);
  const Area& src = page(m.type, from);
  Area dst(m.mode < 0 ? uint16_t(IC_GRAY256) : m.type, to);
  IC_PALINFO palette{IC_BW, 2, {{0, 0, 0}, {255, 255, 255}}};
  for (auto _ : state) {
    const uint8_t r = m.mode < 0 ? icResolutionAndImageTypeConvertToGrayscaleFromBW(&palette, &src.info, &dst.info, nullptr)
                                 : icResolutionConvert(m.mode, &src.info, &dst.info, nullptr);
    if (r) state.SkipWithError("conversion refused");
    benchmark::DoNotOptimize(dst.bits.data());
  }
  countPixels(state, from, to);
}

enum class VipsSource { kGrey, kBlackAndWhite, kColour };

uint16_t typeOf(VipsSource source) {
  return source == VipsSource::kColour ? IC_RGB16M : source == VipsSource::kGrey ? IC_GRAY256 : IC_BW;
}

// An area's pixels as libvips takes them: bands of bytes without line
// padding, BW as 0 and 255.
std::vector<uint8_t> bytesOf(const Area& area) {
  const uint16_t type = area.info.wImgType;
  const uint32_t w = area.info.dwWidth;
  std::vector<uint8_t> out;
  for (uint32_t y = 0; y < area.info.dwHeight; ++y) {
    const uint8_t* l = area.bits.data() + size_t(y) * area.info.dwBytesPerLine;
    if (type == IC_BW) {
      for (uint32_t x = 0; x < w; ++x) out.push_back((l[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0);
    } else {
      out.insert(out.end(), l, l + size_t(type == IC_RGB16M ? 3 : 1) * w);
    }
  }
  return out;
}

// Retouch's result of the same conversion.
std::vector<uint8_t> retouchPixels(VipsSource source, int mode, const Conversion& c) {
  const Area& src = page(typeOf(source), a4(c.fromDpi));
  Area dst(typeOf(source), target(c));
  if (icResolutionConvert(mode, &src.info, &dst.info, nullptr)) return {};
  return bytesOf(dst);
}

// How far two results agree: the share of equal bytes and the mean
// difference.
std::string agreement(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return "results of different sizes";
  size_t same = 0;
  double diff = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    same += a[i] == b[i];
    diff += std::abs(int(a[i]) - int(b[i]));
  }
  char text[96];
  std::snprintf(text, sizeof text, "%.1f%% of pixels as Retouch's, mean difference %.2f", 100.0 * double(same) / double(a.size()),
                diff / double(a.size()));
  return text;
}

void vips(benchmark::State& state, VipsSource source, VipsKernel kernel, Conversion c) {
  static const bool started = [] {
    if (VIPS_INIT("bench_resolution")) return false;
    vips_concurrency_set(1);
    vips_cache_set_max(0);
    return true;
  }();
  if (!started) {
    state.SkipWithError("libvips did not start");
    return;
  }
  const int bands = source == VipsSource::kColour ? 3 : 1;
  const Size from = a4(c.fromDpi), to = target(c);
  const std::vector<uint8_t> packed = bytesOf(page(typeOf(source), from));
  const double hs = double(to.w) / from.w, vs = double(to.h) / from.h;
  std::vector<uint8_t> result;
  for (auto _ : state) {
    VipsImage* in = vips_image_new_from_memory(packed.data(), packed.size(), int(from.w), int(from.h), bands,
                                               VIPS_FORMAT_UCHAR);
    VipsImage* out = nullptr;
    if (vips_resize(in, &out, hs, "vscale", vs, "kernel", kernel, nullptr)) {
      state.SkipWithError(vips_error_buffer());
      g_object_unref(in);
      break;
    }
    VipsImage* pixels = vips_image_new_memory();  // computes every pixel
    if (vips_image_write(out, pixels)) state.SkipWithError(vips_error_buffer());
    benchmark::DoNotOptimize(pixels);
    if (result.empty() && pixels->Xsize == int(to.w) && pixels->Ysize == int(to.h)) {
      size_t bytes = 0;
      void* data = vips_image_write_to_memory(pixels, &bytes);
      if (data) result.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + bytes);
      g_free(data);
    }
    g_object_unref(pixels);
    g_object_unref(out);
    g_object_unref(in);
  }
  state.SetLabel(agreement(retouchPixels(source, kernel == VIPS_KERNEL_NEAREST ? 0 : 1, c), result));
  countPixels(state, from, to);
}

const bool registered = [] {
  for (const Conversion& c : kConversions) {
    for (const Method& m : kMethods)
      benchmark::RegisterBenchmark((std::string("Retouch/") + m.name + "/" + c.name).c_str(), retouch, m, c)
          ->Unit(benchmark::kMillisecond)->UseRealTime();
    // Each against the Retouch case of the same type and kind of kernel:
    // BW/mode0, GRAY256/mode0 and mode1, RGB16M/mode0 and mode1.
    struct Peer {
      const char* name;
      VipsSource source;
      VipsKernel kernel;
    };
    for (const Peer& p : {Peer{"BW/nearest", VipsSource::kBlackAndWhite, VIPS_KERNEL_NEAREST},
                          Peer{"grey/nearest", VipsSource::kGrey, VIPS_KERNEL_NEAREST},
                          Peer{"grey/linear", VipsSource::kGrey, VIPS_KERNEL_LINEAR},
                          Peer{"colour/nearest", VipsSource::kColour, VIPS_KERNEL_NEAREST},
                          Peer{"colour/linear", VipsSource::kColour, VIPS_KERNEL_LINEAR}})
      benchmark::RegisterBenchmark((std::string("libvips/") + p.name + "/" + c.name).c_str(), vips, p.source, p.kernel, c)
          ->Unit(benchmark::kMillisecond)->UseRealTime();
  }
  return true;
}();

}  // namespace
