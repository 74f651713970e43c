// A page of a ten-page MMR fax TIFF opened and read through Scribe5 (the
// decode at the open, block reads of the whole page, a thumbnail), beside
// libtiff decoding the same page in this program; and the ten pages written
// page by page and as a whole document.
#include "lines.h"
#include "shipped_start.h"

#include <benchmark/benchmark.h>
#include <libtiff_fax.h>
#include <libtiff_files.h>
#include <plat/file.h>
#include <plat/path.h>
#include <scribe/memblk.h>
#include <scribe/scribe.h>
#include <testkit/pages.h>
#include <testkit/suite_root.h>

#include <cstring>

namespace {

constexpr uint32_t kTiffBenchPages = 10;

// The input shared by the benchmarks here: a started Scribe5, ten generated pages and the TIFF
// that libtiff makes of them. ok stays false if the start or the write fails, and each benchmark
// checks it before its loop.
struct TiffBenchLibrary {
  testkit::TempRoot root;
  bool ok = false;
  std::vector<testkit::Page> pages;
  std::string document;
  TiffBenchLibrary() {
    ok = startScribeWithShippedConfig();
    for (uint32_t i = 0; i < kTiffBenchPages; ++i) pages.push_back(testkit::textPage(testkit::kA4Fine, 100 + i));
    document = root.at("fax.tif");
    reference::LibtiffSpec spec;
    // In TIFF terms compression 4 is T.6 coding, and fill order 2 puts the first pixel of a byte
    // in its lowest bit.
    spec.compression = 4;
    spec.fillOrder = 2;
    ok = ok && reference::writeWithLibtiff(document, pages, spec);
  }
};

// Built at the first call, which each benchmark makes ahead of its timed loop, so neither the
// start nor the generated pages count in a result.
TiffBenchLibrary& tiffBenchLibrary() {
  static TiffBenchLibrary l;
  return l;
}

// Fills the open request for both reading and writing. Page numbers start at 1; page 0 appears
// only in the opening step of scribeFaxWriteWholeDocument.
ScribeOpenParam tiffBenchRecord(uint8_t type, const std::string& file, uint8_t format, uint32_t page, uint32_t pages) {
  ScribeOpenParam p{};
  p.byAType = type;
  // The copy stops one byte short of the array, and p was zeroed, so the name stays terminated; a
  // longer path would be cut.
  std::strncpy(p.szFileName, file.c_str(), sizeof p.szFileName - 1);
  p.byPgFileForm = format;
  p.byCmpForm = 6;
  p.dwPgNo = page;
  p.dwNumPgs = pages;
  p.PgImgInfo.dwSize = II_PGIMGINFO_SIZE;
  p.TmbInfo.dwSize = II_TMBINFO_SIZE;
  p.TmbInfo.dwNumHPxl = p.TmbInfo.dwNumVPxl = 120;
  return p;
}

// A whole page in a caller's block.
struct TiffBenchBlock {
  ScribeAccessParam a{};
  explicit TiffBenchBlock(const II_PGIMGINFO& h) {
    a.PgImg.dwSize = a.Tmb.dwSize = a.Anno.dwSize = II_MEMBLK_SIZE;
    a.PgImg.dwKind = II_MEMBLK_GLOBAL;
    auto* p = static_cast<II_PGIMGINFO*>(fioAllocMemBlk(&a.PgImg, uint32_t(II_PGIMGINFO_BLOCK(h.dwImgSize))));
    std::memcpy(p, &h, II_PGIMGINFO_BITS);
    // Both block flags are set together with the last line number, so a single read or write call
    // covers the page. Lines count from 0: a page of 2287 lines ends at 2286, and dwNumLines must
    // be at least 1.
    a.byAcsFlg = FIPA_PGIMGSBLK | FIPA_PGIMGEBLK;
    a.dwEndLine = h.dwNumLines - 1;
  }
  II_PGIMGINFO* image() { return static_cast<II_PGIMGINFO*>(fioGetMemBlkData(&a.PgImg)); }
  ~TiffBenchBlock() {
    fioFreeMemBlk(&a.PgImg);
    // Tmb gets its memory from scribeFaxPageRead, not from the constructor, but is released here
    // so that the early returns there need no cleanup.
    fioFreeMemBlk(&a.Tmb);
  }
};

void scribeFaxPageRead(benchmark::State& state) {
  TiffBenchLibrary& lib = tiffBenchLibrary();
  if (!lib.ok) return state.SkipWithError("the library did not start");
  for (auto _ : state) {
    ScribeOpenParam p = tiffBenchRecord(FIAT_READ, lib.document, CFILEFRM_TIFF, 5, 0);
    int8_t entry = ScribeOpenFile(&p);
    if (entry < 0) return state.SkipWithError("open failed");
    // The image size comes from the header as it stands after the open; before that call dwImgSize
    // is still 0.
    TiffBenchBlock block(p.PgImgInfo);
    bool ok = ScribeReadFile(entry, &block.a) != 0;
    // The same request is used again with the thumbnail flag alone, so this second read does not
    // ask for the page image again. The block for it is sized from TmbInfo, also as it stands
    // after the open.
    block.a.byAcsFlg = FIPA_TMBIMG;
    block.a.Tmb.dwKind = II_MEMBLK_GLOBAL;
    auto* t = static_cast<II_TMBINFO*>(fioAllocMemBlk(&block.a.Tmb, uint32_t(II_TMBINFO_SIZE + p.TmbInfo.dwImgSize + 4)));
    std::memcpy(t, &p.TmbInfo, II_TMBINFO_SIZE);
    ok = ok && ScribeReadFile(entry, &block.a) != 0;
    // Closed before the result is looked at, so a failed read leaves no entry open.
    ScribeCloseFile(entry);
    if (!ok) return state.SkipWithError("read failed");
    benchmark::DoNotOptimize(block.image()->byBits[0]);
  }
  state.counters["pages/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(scribeFaxPageRead)->Unit(benchmark::kMillisecond);

void libtiffFaxPageDecode(benchmark::State& state) {
  TiffBenchLibrary& lib = tiffBenchLibrary();
  if (!lib.ok) return state.SkipWithError("the library did not start");
  auto strips = reference::stripsByLibtiff(lib.document);
  std::vector<reference::Strip> page5;
  // Strip lists count pages from 0, so index 4 is the page that scribeFaxPageRead opens as number
  // 5.
  for (const std::string& s : strips.at(4)) page5.emplace_back(s.begin(), s.end());
  const testkit::Page& p = lib.pages[4];
  // Reading the file and setting up the decoder stay outside the loop: the time is that of
  // decoding alone, while scribeFaxPageRead also opens and closes the file in each pass.
  reference::LibtiffFaxDecoder decoder(page5, p.width, p.height,
                                       reference::FaxStream{reference::FaxCoding::kMMR, true, false}, p.height);
  testkit::Page out = testkit::blankPage(p.width, p.height);
  for (auto _ : state) {
    if (!decoder.decode(out)) return state.SkipWithError("libtiff failed");
    benchmark::DoNotOptimize(out.bits[0]);
  }
  state.counters["pages/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(libtiffFaxPageDecode)->Unit(benchmark::kMillisecond);

// Writes page n, counted from 1, through a complete open, write and close. src.bits must hold at
// least the dwImgSize bytes that plainPageHeader gives for its width and height.
bool tiffBenchWritePage(const std::string& file, uint32_t n, uint32_t pages, const testkit::Page& src) {
  II_PGIMGINFO h = scribe::plainPageHeader(0, src.width, src.height, 204, 196);
  h.wNumColors = 2;
  std::memset(h.byPalette, 255, 3);
  ScribeOpenParam p = tiffBenchRecord(FIAT_WRITE, file, CFILEFRM_TIFFMLTPG, n, pages);
  // Replaces the whole header, including the dwSize that tiffBenchRecord had set.
  p.PgImgInfo = h;
  int8_t entry = ScribeOpenFile(&p);
  if (entry < 0) return false;
  TiffBenchBlock block(h);
  std::memcpy(block.image()->byBits, src.bits.data(), h.dwImgSize);
  bool ok = ScribeWriteFile(entry, &block.a) != 0;
  // The close is the left operand, so it runs even when the write has failed; the page counts as
  // written only if both succeed.
  return ScribeCloseFile(entry) != 0 && ok;
}

// Page by page: every page rebuilds the file from the pages before it.
void scribeFaxWritePageByPage(benchmark::State& state) {
  TiffBenchLibrary& lib = tiffBenchLibrary();
  if (!lib.ok) return state.SkipWithError("the library did not start");
  std::string file = lib.root.at("pages.tif");
  for (auto _ : state) {
    // Without the removal, page 1 of the next pass would meet the finished file of the pass
    // before.
    plat::file::remove(file);
    for (uint32_t n = 1; n <= kTiffBenchPages; ++n)
      if (!tiffBenchWritePage(file, n, kTiffBenchPages, lib.pages[n - 1])) return state.SkipWithError("write failed");
  }
  state.counters["pages/s"] =
      benchmark::Counter(double(state.iterations() * kTiffBenchPages), benchmark::Counter::kIsRate);
}
BENCHMARK(scribeFaxWritePageByPage)->Unit(benchmark::kMillisecond);

void scribeFaxWriteWholeDocument(benchmark::State& state) {
  TiffBenchLibrary& lib = tiffBenchLibrary();
  if (!lib.ok) return state.SkipWithError("the library did not start");
  std::string file = lib.root.at("whole.tif");
  for (auto _ : state) {
    // Page 0 with a page count of 10 is opened and closed ahead of the pages, with dwSize 0 as it
    // brings no image header. This step is what differs from scribeFaxWritePageByPage, which
    // removes the file instead.
    ScribeOpenParam p0 = tiffBenchRecord(FIAT_WRITE, file, CFILEFRM_TIFFMLTPG, 0, kTiffBenchPages);
    p0.PgImgInfo.dwSize = 0;
    int8_t e0 = ScribeOpenFile(&p0);
    if (e0 < 0) return state.SkipWithError("open failed");
    ScribeCloseFile(e0);
    for (uint32_t n = 1; n <= kTiffBenchPages; ++n)
      if (!tiffBenchWritePage(file, n, kTiffBenchPages, lib.pages[n - 1])) return state.SkipWithError("write failed");
  }
  state.counters["pages/s"] =
      benchmark::Counter(double(state.iterations() * kTiffBenchPages), benchmark::Counter::kIsRate);
}
BENCHMARK(scribeFaxWriteWholeDocument)->Unit(benchmark::kMillisecond);

}  // namespace
