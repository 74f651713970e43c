// The page fitter on two-page documents of the kinds a fax meets: pages of
// the fax width (recoded as they are), narrow pages (padded), landscape
// pages (turned a quarter) and fine wide pages (scaled down).  Rates are
// pages a second, the work of reading, fitting and writing the whole file.
#include <dispatcher/page_fitter.h>

#include <plat/imagekit.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

namespace kit = plat::imagekit;

struct Kind {
  const char* name;
  uint32_t width, height, dpi;
};
constexpr Kind kKinds[] = {
    {"fax width", 1728, 2287, 200},
    {"narrow", 1600, 2200, 200},
    {"landscape", 2287, 1728, 200},
    {"wide fine", 3456, 4574, 400},
};

// A page with text-like runs: short black bars on white, row by row.
void writeDocument(const std::string& path, const Kind& k) {
  for (uint32_t p = 0; p < 2; ++p) {
    kit::Bitmap bm;
    bm.create(k.width, k.height, 1, k.dpi, k.dpi);
    bm.setGreyPalette();
    for (uint32_t y = 0; y < k.height; ++y) {
      uint8_t* row = bm.line(y);
      std::fill(row, row + bm.stride(), 0xFF);
      if (y % 24 < 12)
        for (uint32_t x = (y * 7) % 64; x + 40 < k.width; x += 97)
          for (uint32_t b = x; b < x + 40; ++b) row[b / 8] &= uint8_t(~(0x80u >> (b % 8)));
    }
    kit::SaveOptions options;
    options.coding = kit::Coding::TiffT4OneD;
    kit::save(path, bm, options, p == 0 ? kit::PageMode::NewFile : kit::PageMode::Replace, p + 1);
  }
}

void BM_FitPages(benchmark::State& state) {
  const Kind& k = kKinds[state.range(0)];
  state.SetLabel(k.name);
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("bench_fitter_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string source = (folder / "source.tif").string(), target = (folder / "fitted.tif").string();
  writeDocument(source, k);
  for (auto _ : state) {
    const dispatcher::FitResult r = dispatcher::fitPagesToFaxWidth(target, source, 0);
    if (!r.ok()) {
      state.SkipWithError(r.what.c_str());
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * 2);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_FitPages)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
