// Pages of Original documents: an A4 fax page and an A4 300 dpi colour page
// written and read through a document, their thumbnails, the record edits
// of long documents, and a plain read of the same bytes as the ceiling.
#include "lines.h"
#include "store.h"

#include <testkit/bench.h>
#include <benchmark/benchmark.h>
#include <plat/file.h>
#include <retouch/ic_functions.h>
#include <testkit/suite_root.h>

#include <cstring>

namespace {

namespace pdk = scribe::pdk;

// One row is one page size; type and bpp go unchanged into the page header, and res serves for
// both directions.
struct A4 {
  const char* name;
  uint32_t type, bpp, width, height, res;
};
// The page benchmarks use state.range(0) as an index into this table, so a new row needs its own
// Arg, and an Arg without a row would read past the end.
const A4 kPages[] = {{"fax", 0, 1, 1728, 2287, 200}, {"colour300", 6, 24, 2480, 3508, 300}};

// A page-image block of the page, lines of alternating bytes.
pdk::Bytes pageBlock(const A4& a) {
  uint64_t line = scribe::unpaddedLineBytes(a.bpp, a.width);
  pdk::Bytes b(line * a.height + pdk::kPgImageExtra, 0);
  // The block opens with its own total length, these four bytes included; the header struct
  // follows at offset 4.
  plat::bytes::putLe32(b.data(), uint32_t(b.size()));
  auto* h = reinterpret_cast<II_PGIMGINFO*>(b.data() + 4);
  h->dwImgType = a.type;
  h->dwBpp = a.bpp;
  h->dwXRes = h->dwYRes = a.res;
  h->dwNumHPxl = a.width;
  h->dwNumVPxl = a.height;
  h->dwImgSize = uint32_t(line * a.height);
  h->dwLineBytes = uint32_t(line);
  h->dwNumLines = a.height;
  // The index counts from the start of the block, so one byte in three is 0x0F and the others
  // 0xFF, with no restart at line ends. The loop stops two bytes short, which leaves the last two
  // at the zero they were created with.
  for (size_t i = pdk::kPgImageHead; i + 2 < b.size(); ++i) b[i] = uint8_t(i % 3 ? 0xFF : 0x0F);
  return b;
}

void pageWrite(benchmark::State& state) {
  const A4& a = kPages[state.range(0)];
  testkit::TempRoot root;
  pdk::Store store(root.at("Page.pdk"), "pdk");
  pdk::Bytes block = pageBlock(a);
  for (auto _ : state) {
    // Removing the file makes each pass write a new one-page document instead of replacing the
    // page of the pass before; removal and creation are part of the time.
    plat::file::remove(store.path);
    store.create();
    store.lengthenTo(1);
    benchmark::DoNotOptimize(store.setImageBlock(1, block));
  }
  state.SetLabel(a.name);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(block.size()));
}
BENCHMARK(pageWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void pageRead(benchmark::State& state) {
  const A4& a = kPages[state.range(0)];
  testkit::TempRoot root;
  pdk::Store store(root.at("Page.pdk"), "pdk");
  pdk::Bytes block = pageBlock(a);
  store.create();
  store.lengthenTo(1);
  store.setImageBlock(1, block);
  for (auto _ : state) {
    pdk::Record r;
    benchmark::DoNotOptimize(store.readRecord(1, r));
  }
  state.SetLabel(a.name);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(block.size()));
}
BENCHMARK(pageRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The ceiling: the same bytes read from a plain file.
void plainRead(benchmark::State& state) {
  const A4& a = kPages[state.range(0)];
  testkit::TempRoot root;
  std::string path = root.at("Page.raw");
  pdk::Bytes block = pageBlock(a);
  plat::file::replaceContent(path, block);
  for (auto _ : state) {
    // A new, empty buffer in each pass puts its allocation in the time, just as pageRead builds a
    // new Record in each pass.
    pdk::Bytes b;
    benchmark::DoNotOptimize(plat::file::readWhole(path, b));
  }
  state.SetLabel(a.name);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(block.size()));
}
BENCHMARK(plainRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void thumbnailOfPage(benchmark::State& state) {
  const A4& a = kPages[state.range(0)];
  pdk::Bytes block = pageBlock(a);
  scribe::ScribeBindings b{};
  b.icCalculateThumbnailMemorySize = &::icCalculateThumbnailMemorySize;
  b.icCreateThubmnailImage = &::icCreateThubmnailImage;
  b.icGetColorPalette = &::icGetColorPalette;
  b.icCalculateBytesOf1Line = &::icCalculateBytesOf1Line;
  II_PGIMGINFO head;
  // The header starts behind the length word, where pageBlock wrote it; the pixels are not copied
  // but passed to makePageThumbnail by pointer.
  std::memcpy(&head, block.data() + 4, sizeof head - 4);
  II_TMBINFO req{};
  // The one-bit page, type 0, asks for a thumbnail of type 2, while the colour page keeps its type
  // 6.
  req.dwImgType = a.type == 0 ? 2 : 6;
  req.dwNumHPxl = req.dwNumVPxl = 120;
  for (auto _ : state) {
    void* t = scribe::makePageThumbnail(b, head, block.data() + pdk::kPgImageHead, head.dwImgSize, req);
    if (!t) state.SkipWithError("no thumbnail");
    iiGlobalFree(t);
  }
  state.SetLabel(a.name);
}
BENCHMARK(thumbnailOfPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A document of n pages, each a small inline fax strip of 4 kB.
struct LongDocument {
  // root must stay ahead of store: the store's path comes from it during construction, and members
  // are destroyed in reverse, the store first.
  testkit::TempRoot root;
  pdk::Store store;
  pdk::Bytes block;
  explicit LongDocument(uint32_t pages) : store(root.at("Long.pdk"), "pdk"), block(4096 + pdk::kPgImageExtra, 0xFF) {
    plat::bytes::putLe32(block.data(), uint32_t(block.size()));
    plat::bytes::putLe32(block.data() + 4, 0);
    store.create();
    store.lengthenTo(pages);
    for (uint32_t n = 1; n <= pages; ++n) store.setImageBlock(n, block);
  }
};

void appendPage(benchmark::State& state) {
  for (auto _ : state) {
    // An append changes the document, so each pass builds a new one of range(0) pages with the
    // clock stopped.
    state.PauseTiming();
    LongDocument fresh(uint32_t(state.range(0)));
    state.ResumeTiming();
    if (!fresh.store.appendRecord()) state.SkipWithError("append failed");
  }
}
// The iteration count is fixed because the untimed builds would otherwise be repeated as often as
// the short timed part needs.
BENCHMARK(appendPage)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(testkit::benchIterations(5));

// Each replace takes the page that lies first in the file, so that all the
// records behind it move: the worst case.
void replacePage(benchmark::State& state) {
  uint32_t pages = uint32_t(state.range(0));
  LongDocument d(pages);
  // Runs through the pages in turn: with 50 pages, n = 0 takes page 1, n = 49 page 50 and n = 50
  // page 1 again.
  uint32_t n = 0;
  for (auto _ : state)
    if (!d.store.setImageBlock(n++ % pages + 1, d.block)) state.SkipWithError("replace failed");
}
BENCHMARK(replacePage)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

void readPageN(benchmark::State& state) {
  LongDocument d(uint32_t(state.range(0)));
  // The middle page, 25 of 50, as record numbers start at 1.
  uint32_t n = uint32_t(state.range(0)) / 2;
  for (auto _ : state) {
    pdk::Record r;
    if (!d.store.readRecord(n, r) || !r.image) state.SkipWithError("read failed");
  }
}
BENCHMARK(readPageN)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
