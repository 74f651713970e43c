// Opening long documents costs what their first page costs: the page list
// is made without touching the pages, and pages load only when asked for.
// Documents of 10 and 50 pages show the growth (the image file library
// writes a document page by page in time that grows with its length, so
// longer ones take too long to make here).
#include <benchmark/benchmark.h>
#include <plat/path.h>
#include <testkit/pages.h>
#include <testkit/suite_root.h>
#include <zelcmn/document.h>
#include <zelcmn/page_edit.h>
#include <zelcmn/save.h>

#include <filesystem>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bridges/bindings.h"
#include "fax_document.h"
#include "bridges/flib5.h"
#include "document/image.h"
#include "document/page_store.h"
#include "document/pgmem.h"

namespace {


// The libraries, started once for the program, and documents written once
// per kind and length.
struct Setup {
  testkit::TempRoot root;
  bool ok = false;
  std::map<std::pair<uint8_t, uint32_t>, std::string> documents;
  Setup() {
    const std::string bin = plat::path::programFolder();
    ok = zel::bindings::initRetouch(bin + "/Retouch.so") == 0 &&
         ZelFLib5InitScribe(0, (bin + "/Scribe5.so").c_str(), (bin + "/Scribe.cfg").c_str()) == 0;
  }
  ~Setup() { ZelILExit(); }

  const std::string& document(uint8_t format, uint32_t pages) {
    auto key = std::make_pair(format, pages);
    auto found = documents.find(key);
    if (found != documents.end()) return found->second;
    std::string path = root.at("doc" + std::to_string(format) + "_" + std::to_string(pages) +
                               (format == CFILEFRM_RQTN ? ".pdk" : ".tif"));
    zelbench::writeFaxDocument(path, format, format == CFILEFRM_RQTN ? 0 : 4, pages);
    return documents.emplace(key, path).first->second;
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

struct ImageDeleter {
  void operator()(ZelImgHandle* h) const { ZelILDeleteImgHandle(h); }
};
using Image = std::unique_ptr<ZelImgHandle, ImageDeleter>;

Image openImage(const std::string& path) {
  ZelImgHandle* h = nullptr;
  ZelILCreateImgHandleEx(&h, path.c_str(), 0, "", "", nullptr);
  return Image(h);
}

ZelPageImg* pageOf(const Image& img, int32_t n) {
  ZelPageImg* p = nullptr;
  zel::image::page(img.get(), n, &p);
  return p;
}

uint8_t formatOf(const benchmark::State& state) { return state.range(0) ? CFILEFRM_TIFFMLTPG : CFILEFRM_RQTN; }

// Open to the page count and page 1 as a full and a display block, then close.
void BM_Open(benchmark::State& state) {
  Setup& s = setup();
  const std::string& path = s.document(formatOf(state), uint32_t(state.range(1)));
  if (!s.ok) state.SkipWithError("the libraries did not start");
  for (auto _ : state) {
    Image img = openImage(path);
    uint32_t pages = 0;
    ZelILGetPageCount(img.get(), &pages);
    II_PGIMGINFO info;
    zel::page::pageInfo(pageOf(img, 1), 1, info, nullptr);
    zel::page::pageInfo(pageOf(img, 1), 2, info, nullptr);
    benchmark::DoNotOptimize(pages);
  }
}
BENCHMARK(BM_Open)->ArgNames({"tiff", "pages"})->Args({0, 10})->Args({0, 50})->Args({1, 10})->Args({1, 50})->Unit(benchmark::kMillisecond);

// Load page n of an open document (its page file made again each time).
void BM_LoadPage(benchmark::State& state) {
  Setup& s = setup();
  const uint32_t pages = 50;
  Image img = openImage(s.document(formatOf(state), pages));
  ZelPageImg* p = pageOf(img, int32_t(pages / 2));
  for (auto _ : state) {
    benchmark::DoNotOptimize(zel::page::load(p, 1, nullptr));
    state.PauseTiming();
    zel::page::clearTempFiles(p);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadPage)->ArgName("tiff")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The thumbnails of 50 pages, made again each time.
void BM_Thumbnails50(benchmark::State& state) {
  Setup& s = setup();
  Image img = openImage(s.document(formatOf(state), 50));
  for (auto _ : state) {
    for (int32_t n = 1; n <= 50; ++n) benchmark::DoNotOptimize(zel::page::loadThumb(pageOf(img, n), nullptr));
    state.PauseTiming();
    ZelILResetThumbLoadStat(img.get());
    ZelILClearAllPageImageTempFile(img.get(), 0);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Thumbnails50)->ArgName("tiff")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Unmapping every page of a document whose 50 pages are mapped.
void BM_UnmapAll(benchmark::State& state) {
  Setup& s = setup();
  Image img = openImage(s.document(CFILEFRM_TIFFMLTPG, 50));
  for (int32_t n = 1; n <= 50; ++n) zel::page::load(pageOf(img, n), 1, nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    for (int32_t n = 1; n <= 50; ++n) zel::page::load(pageOf(img, n), 1, nullptr);
    state.ResumeTiming();
    ZelILUnmapAllPageImage(img.get());
  }
}
BENCHMARK(BM_UnmapAll)->Unit(benchmark::kMillisecond);

// The ceiling: the same page read straight through the image file library
// into global memory.
void BM_PlainScribeRead(benchmark::State& state) {
  Setup& s = setup();
  const uint32_t pages = 50;
  const std::string& path = s.document(formatOf(state), pages);
  for (auto _ : state) {
    II_MEMBLK block;
    benchmark::DoNotOptimize(zel::pgmem::loadPage(block, nullptr, path, formatOf(state), 0, pages / 2, false, "", "",
                                                  nullptr, nullptr));
    zel::pgmem::release(block);
  }
}
BENCHMARK(BM_PlainScribeRead)->ArgName("tiff")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Saving a document to its own path (every page loaded first), per page,
// beside its peer: the same pages copied straight through the image file
// library into a new document.
void BM_Save(benchmark::State& state) {
  Setup& s = setup();
  const uint32_t pages = uint32_t(state.range(1));
  const std::string copy = s.root.at("save" + std::to_string(state.range(0)) + (state.range(0) ? ".tif" : ".pdk"));
  std::filesystem::copy_file(s.document(formatOf(state), pages), copy, std::filesystem::copy_options::overwrite_existing);
  Image img = openImage(copy);
  for (auto _ : state) {
    state.PauseTiming();
    for (uint32_t n = 1; n <= pages; ++n) zel::page::load(pageOf(img, int32_t(n)), 1, nullptr);
    state.ResumeTiming();
    if (ZelILSaveImgInfo(img.get(), 0, 0, nullptr) != 0) state.SkipWithError("the save failed");
  }
  state.counters["per_page"] =
      benchmark::Counter(double(pages), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Save)->ArgNames({"tiff", "pages"})->Args({0, 10})->Args({0, 50})->Args({1, 50})->Unit(benchmark::kMillisecond);

void BM_ScribeCopy(benchmark::State& state) {
  Setup& s = setup();
  const uint32_t pages = uint32_t(state.range(1));
  const uint8_t format = formatOf(state);
  const std::string& path = s.document(format, pages);
  const std::string target = s.root.at(std::string("copy") + (format == CFILEFRM_RQTN ? ".pdk" : ".tif"));
  const zel::flib5::Entries* f = zel::flib5::bound();
  for (auto _ : state) {
    std::filesystem::remove(target);
    for (uint32_t p = 1; p <= pages; ++p) {
      II_MEMBLK block;
      zel::pgmem::loadPage(block, nullptr, path, format, 0, p, false, "", "", nullptr, nullptr);
      auto open = std::make_unique<ScribeOpenParam>(zel::flib5::openRecord(FIAT_WRITE, target));
      open->byPgFileForm = format;
      open->byCmpForm = format == CFILEFRM_RQTN ? 0 : 4;
      open->dwPgNo = p;
      open->dwNumPgs = pages;
      std::memcpy(&open->PgImgInfo, block.lpData, II_PGIMGINFO_SIZE);
      open->PgImgInfo.dwSize = II_PGIMGINFO_SIZE;
      open->TmbInfo.dwSize = II_TMBINFO_SIZE;
      int8_t entry = f->open(open.get());
      auto access = std::make_unique<ScribeAccessParam>();
      std::memset(access.get(), 0, sizeof *access);
      access->PgImg = block;
      access->Tmb.dwSize = access->Anno.dwSize = II_MEMBLK_SIZE;
      if (entry >= 0) {
        ZelFLib5SavePageImage(entry, access.get(), nullptr);
        f->close(entry);
      }
      zel::pgmem::release(block);
    }
  }
  state.counters["per_page"] =
      benchmark::Counter(double(pages), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScribeCopy)->ArgNames({"tiff", "pages"})->Args({0, 10})->Args({0, 50})->Args({1, 50})->Unit(benchmark::kMillisecond);

// Moving 100 pages of a 50-page document with their undo records, then
// undoing them.
void BM_MovePagesWithUndo(benchmark::State& state) {
  Setup& s = setup();
  Image img = openImage(s.document(CFILEFRM_TIFFMLTPG, 50));
  std::vector<ZelUndoItem*> undo(100);
  for (auto _ : state) {
    for (int32_t i = 0; i < 100; ++i) ZelILMovePageImg(img.get(), 1 + i % 50, 50 - i % 50, &undo[size_t(i)]);
    for (int32_t i = 99; i >= 0; --i) {
      ZelILUndoEx(img.get(), undo[size_t(i)]);
      ZelILDeleteUndo(undo[size_t(i)]);
    }
  }
}
BENCHMARK(BM_MovePagesWithUndo)->Unit(benchmark::kMillisecond);

}  // namespace
