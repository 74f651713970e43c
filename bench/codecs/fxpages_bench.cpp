// FxPages against libtiff on the same work: a 10-page MMR document of A4
// fine text pages, written page by page from coded strips and read back
// (open, walk the pages, read each strip).  libtiff reads through a memory
// mapping of the file unless told not to (its "m" open flag); mapping costs
// differ between machines, so it is measured both ways.  Every case checks
// once, outside the timing, that the file it wrote or read holds the coded
// strips it started from.
#include <benchmark/benchmark.h>
#include <fxpages/fxpages.h>
#include <testkit/pages.h>
#include <testkit/suite_root.h>
#include <tiffio.h>

#include <string>
#include <vector>

namespace {

constexpr int kPages = 10;

// The strips of the file as libtiff reads them (without mapping), to check
// what a case wrote (and to take the coded strips from a file).
std::vector<std::string> stripsIn(const std::string& path) {
  std::vector<std::string> out;
  TIFF* t = TIFFOpen(path.c_str(), "rm");
  if (!t) return out;
  do {
    std::string bytes(TIFFGetStrileByteCount(t, 0), '\0');
    TIFFReadRawStrip(t, 0, bytes.data(), tmsize_t(bytes.size()));
    out.push_back(bytes);
  } while (TIFFReadDirectory(t));
  TIFFClose(t);
  return out;
}

struct Document {
  testkit::TempFolder folder;
  std::vector<std::string> strips;  // MMR, least significant bit first
  std::string fxFile = folder.at("fxpages.tif");
  std::string libtiffFile = folder.at("libtiff.tif");

  Document() {
    // libtiff codes the pages once; both writers then take the same bytes.
    std::string scratch = folder.at("scratch.tif");
    TIFF* t = TIFFOpen(scratch.c_str(), "w");
    for (int i = 0; i < kPages; ++i) {
      testkit::Page page = testkit::textPage(testkit::kA4Fine, uint32_t(100 + i));
      TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(page.width));
      TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(page.height));
      TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
      TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
      TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
      TIFFSetField(t, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
      TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(page.height));
      for (int y = 0; y < page.height; ++y) TIFFWriteScanline(t, page.row(y), uint32_t(y), 0);
      TIFFWriteDirectory(t);
    }
    TIFFClose(t);
    strips = stripsIn(scratch);
  }
};

Document& document() {
  static Document d;
  return d;
}

int64_t codedBytes() {
  int64_t n = 0;
  for (const auto& s : document().strips) n += int64_t(s.size());
  return n;
}

void writeWithFxPages(const std::string& path) {
  TIFHANDLE* h = TIFOpen(path.c_str(), TIF_MODE_WRITE, TIF_KIND_FX, TIF_LITTLE_ENDIAN, nullptr);
  uint32_t width = testkit::kA4Fine.width, length = testkit::kA4Fine.height;
  uint32_t xres[2] = {204, 1}, yres[2] = {196, 1};
  uint16_t compression = 4, fill = 2, photometric = 0;
  for (const std::string& strip : document().strips) {
    TIFSetField(h, 256, &width);
    TIFSetField(h, 257, &length);
    TIFSetField(h, 259, &compression);
    TIFSetField(h, 262, &photometric);
    TIFSetField(h, 266, &fill);
    TIFSetField(h, 282, xres);
    TIFSetField(h, 283, yres);
    TIFSetField(h, 270, "TIFF-FX image");
    TIFWriteRaw(h, strip.data(), uint32_t(strip.size()));
  }
  TIFClose(h, nullptr, nullptr);
}

void writeWithLibtiff(const std::string& path) {
  TIFF* t = TIFFOpen(path.c_str(), "wl");
  int page = 0;
  for (const std::string& strip : document().strips) {
    TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(testkit::kA4Fine.width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(testkit::kA4Fine.height));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(t, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(testkit::kA4Fine.height));
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 204.0f);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 196.0f);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(t, TIFFTAG_PAGENUMBER, uint16_t(page++), uint16_t(0));
    TIFFSetField(t, TIFFTAG_IMAGEDESCRIPTION, "TIFF-FX image");
    TIFFWriteRawStrip(t, 0, const_cast<char*>(strip.data()), tmsize_t(strip.size()));
    TIFFWriteDirectory(t);
  }
  TIFFClose(t);
}

void checkFile(benchmark::State& state, const std::string& path) {
  if (stripsIn(path) != document().strips) state.SkipWithError("the file does not hold the document's strips");
}

void BM_WriteMmrDocument_FxPages(benchmark::State& state) {
  for (auto _ : state) writeWithFxPages(document().fxFile);
  checkFile(state, document().fxFile);
  state.SetBytesProcessed(state.iterations() * codedBytes());
}
BENCHMARK(BM_WriteMmrDocument_FxPages)->Unit(benchmark::kMicrosecond);

void BM_WriteMmrDocument_Libtiff(benchmark::State& state) {
  for (auto _ : state) writeWithLibtiff(document().libtiffFile);
  checkFile(state, document().libtiffFile);
  state.SetBytesProcessed(state.iterations() * codedBytes());
}
BENCHMARK(BM_WriteMmrDocument_Libtiff)->Unit(benchmark::kMicrosecond);

// What a read gave: the strips, each as long as the file says.
struct ReadBack {
  std::vector<char> buffer = std::vector<char>(1 << 20);
  std::vector<std::string> strips;
  void keep(size_t bytes) { strips.emplace_back(buffer.data(), bytes); }
  void check(benchmark::State& state) const {
    if (strips != document().strips) state.SkipWithError("the strips read differ from the document's");
  }
};

void BM_ReadMmrDocument_FxPages(benchmark::State& state) {
  writeWithFxPages(document().fxFile);
  ReadBack got;
  for (auto _ : state) {
    got.strips.clear();
    TIFHANDLE* h = TIFOpen(document().fxFile.c_str(), TIF_MODE_READ, 0, 0, nullptr);
    uint16_t pages = 0;
    TIFGetTotalPage(h, &pages);
    for (uint16_t p = 0; p < pages; ++p) {
      TIFPAGEATTR a;
      uint32_t width = 0, count = 0;
      TIFPageSeek(h, p);
      TIFGetPageAttr(h, p, &a);
      TIFGetField(h, 256, &width);
      TIFGetField(h, 279, &count);
      TIFReadRaw(h, got.buffer.data());
      benchmark::DoNotOptimize(got.buffer.data());
      if (got.strips.size() < size_t(kPages)) got.keep(count);
    }
    TIFClose(h, nullptr, nullptr);
  }
  got.check(state);
  state.SetBytesProcessed(state.iterations() * codedBytes());
}
BENCHMARK(BM_ReadMmrDocument_FxPages)->Unit(benchmark::kMicrosecond);

// mode "r": libtiff maps the file; "rm": it reads it.
void readWithLibtiff(benchmark::State& state, const char* mode) {
  writeWithLibtiff(document().libtiffFile);
  ReadBack got;
  for (auto _ : state) {
    got.strips.clear();
    TIFF* t = TIFFOpen(document().libtiffFile.c_str(), mode);
    benchmark::DoNotOptimize(TIFFNumberOfDirectories(t));
    do {
      uint32_t width = 0;
      TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width);
      const tmsize_t n = TIFFReadRawStrip(t, 0, got.buffer.data(), tmsize_t(got.buffer.size()));
      benchmark::DoNotOptimize(got.buffer.data());
      if (n > 0) got.keep(size_t(n));
    } while (TIFFReadDirectory(t));
    TIFFClose(t);
  }
  got.check(state);
  state.SetBytesProcessed(state.iterations() * codedBytes());
}

void BM_ReadMmrDocument_Libtiff(benchmark::State& state) { readWithLibtiff(state, "r"); }
BENCHMARK(BM_ReadMmrDocument_Libtiff)->Unit(benchmark::kMicrosecond);

void BM_ReadMmrDocument_LibtiffUnmapped(benchmark::State& state) { readWithLibtiff(state, "rm"); }
BENCHMARK(BM_ReadMmrDocument_LibtiffUnmapped)->Unit(benchmark::kMicrosecond);

}  // namespace
