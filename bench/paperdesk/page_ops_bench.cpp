// The document store's page operations against the image file library's
// own writes of the same pages in the same program (goal: within 1.5
// times): a 20-page A4 fax document made from a buffer against its 20
// page writes; on a long document of 50 and of 200 pages, appending a
// page against one page write, inserting at page 1 (every page moves
// back) against the copies from page files and one page write, and
// deleting page 1 against the library's deletion.  The long document's
// pages are small: what grows with it is the moving of pages, not their
// size.
#include <benchmark/benchmark.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <testkit/paperdesk_buffers.h>

#include <map>
#include <memory>

#include "store_fixture.h"

namespace {

using paperdesk::CFdrDocCtrl;
using paperdesk::DesktopFolder;
using paperdesk::DocumentNo;
using paperdesk::emptyBlock;
using paperdesk::FreeOfImageInformation;
using paperdesk::FreeOfPageInformation;
using paperdesk::ScribeEntry;
using pdbench::StoreBench;
using pdtest::PageSpec;

const PageSpec kSmallPage{0, 64, 32, 200, 40, 20};

std::unique_ptr<CFdrDocCtrl> tile(DocumentNo d) {
  auto t = std::make_unique<CFdrDocCtrl>();
  t->SetFolder(5, StoreBench::started().folder, DesktopFolder, true);
  t->SetDocumentNo(d);
  return t;
}

uint8_t* buffer(uint32_t pages, const PageSpec& s) {
  std::vector<II_PGINFO*> list = {nullptr};
  for (uint32_t n = 1; n <= pages; ++n) list.push_back(pdtest::pixelPage(n, s));
  return pdtest::imageInformation("Bench", list);
}

template <class F>
F scribe(ScribeEntry e) {
  return StoreBench::started().app->scribe.entry<F>(e);
}

void BM_CreateFaxDocument(benchmark::State& state) {
  uint8_t* info = buffer(20, pdtest::kFaxPage);
  for (auto _ : state) {
    auto t = tile(1);
    if (!t->CreateNewDocument(info, 0, nullptr)) state.SkipWithError("the creation failed");
    state.PauseTiming();
    t->DeleteDocument(0);
    state.ResumeTiming();
  }
  FreeOfImageInformation(&info);
}
BENCHMARK(BM_CreateFaxDocument)->Unit(benchmark::kMillisecond);

void BM_LibraryWritesFaxPages(benchmark::State& state) {
  uint8_t* info = buffer(20, pdtest::kFaxPage);
  auto t = tile(2);
  std::string file;
  t->GetDocumentFileName(file, true, true);
  for (auto _ : state) {
    for (uint32_t n = 1; n <= 20; ++n)
      if (!pdbench::writeDirect(*StoreBench::started().app, file, n, 20, pdtest::pageOf(info, n))) state.SkipWithError("a page write failed");
    state.PauseTiming();
    for (uint32_t n = 20; n >= 1; --n) {
      auto open = std::make_unique<ScribeOpenParam>();
      open->byAType = FIAT_WRITE;
      std::strncpy(open->szFileName, file.c_str(), 299);
      open->byPgFileForm = CFILEFRM_RQTN;
      open->dwPgNo = open->dwNumPgs = n;
      open->byPgFileMode = open->byAnnoMode = 1;
      const int8_t e = scribe<int8_t (*)(ScribeOpenParam*)>(ScribeEntry::ScribeOpenFile)(open.get());
      if (e >= 0) scribe<uint32_t (*)(int8_t)>(ScribeEntry::ScribeDeleteFile)(e);
    }
    state.ResumeTiming();
  }
  FreeOfImageInformation(&info);
}
BENCHMARK(BM_LibraryWritesFaxPages)->Unit(benchmark::kMillisecond);

// The long documents the store works on (50 and 200 pages), each made once.
CFdrDocCtrl& longDocument(uint32_t pages) {
  static std::map<uint32_t, std::unique_ptr<CFdrDocCtrl>> made;
  std::unique_ptr<CFdrDocCtrl>& t = made[pages];
  if (!t) {
    t = tile(1000 + pages);
    uint8_t* info = buffer(pages, kSmallPage);
    t->CreateNewDocument(info, 0, nullptr);
    FreeOfImageInformation(&info);
  }
  return *t;
}

void BM_AppendPage(benchmark::State& state) {
  const uint32_t n = uint32_t(state.range(0));
  CFdrDocCtrl& t = longDocument(n);
  II_PGINFO* page = pdtest::pixelPage(n + 1, kSmallPage);
  for (auto _ : state) {
    if (!t.AddPage(page, false, true)) state.SkipWithError("the append failed");
    state.PauseTiming();
    t.DeletePage(n + 1, true);
    state.ResumeTiming();
  }
  FreeOfPageInformation(&page);
}
BENCHMARK(BM_AppendPage)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_InsertAtPageOne(benchmark::State& state) {
  CFdrDocCtrl& t = longDocument(uint32_t(state.range(0)));
  II_PGINFO* page = pdtest::pixelPage(1, kSmallPage);
  for (auto _ : state) {
    if (!t.InsertPage(page, true)) state.SkipWithError("the insertion failed");
    state.PauseTiming();
    t.DeletePage(1, true);
    state.ResumeTiming();
  }
  FreeOfPageInformation(&page);
}
BENCHMARK(BM_InsertAtPageOne)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_DeletePageOne(benchmark::State& state) {
  CFdrDocCtrl& t = longDocument(uint32_t(state.range(0)));
  II_PGINFO* page = pdtest::pixelPage(1, kSmallPage);
  for (auto _ : state) {
    if (!t.DeletePage(1, true)) state.SkipWithError("the deletion failed");
    state.PauseTiming();
    t.InsertPage(page, true);
    state.ResumeTiming();
  }
  FreeOfPageInformation(&page);
}
BENCHMARK(BM_DeletePageOne)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

// The library's own work of the same operations on a copy of the document.
void BM_LibraryMovesAndDeletes(benchmark::State& state) {
  const uint32_t n = uint32_t(state.range(1));
  CFdrDocCtrl& source = longDocument(n);
  std::string target, from;
  source.GetDocumentFileName(target, true, true);
  II_PGINFO* page = pdtest::pixelPage(1, kSmallPage);
  II_PGINFO* last = pdtest::pixelPage(n + 1, kSmallPage);
  const bool deleting = state.range(0) == 1;
  for (auto _ : state) {
    if (state.range(0) == 2) {  // appending: one page write, then its deletion
      if (!pdbench::writeDirect(*StoreBench::started().app, target, n + 1, n + 1, last)) state.SkipWithError("the page write failed");
      state.PauseTiming();
      auto open = std::make_unique<ScribeOpenParam>();
      open->byAType = FIAT_WRITE;
      std::strncpy(open->szFileName, target.c_str(), 299);
      open->byPgFileForm = CFILEFRM_RQTN;
      open->dwPgNo = open->dwNumPgs = n + 1;
      open->byPgFileMode = open->byAnnoMode = 1;
      const int8_t e = scribe<int8_t (*)(ScribeOpenParam*)>(ScribeEntry::ScribeOpenFile)(open.get());
      if (e >= 0) scribe<uint32_t (*)(int8_t)>(ScribeEntry::ScribeDeleteFile)(e);
      state.ResumeTiming();
      continue;
    }
    if (deleting) {
      auto open = std::make_unique<ScribeOpenParam>();
      open->byAType = FIAT_WRITE;
      std::strncpy(open->szFileName, target.c_str(), 299);
      open->byPgFileForm = CFILEFRM_RQTN;
      open->dwPgNo = 1;
      open->dwNumPgs = n;
      open->byPgFileMode = open->byAnnoMode = 1;
      const int8_t e = scribe<int8_t (*)(ScribeOpenParam*)>(ScribeEntry::ScribeOpenFile)(open.get());
      if (e < 0 || !scribe<uint32_t (*)(int8_t)>(ScribeEntry::ScribeDeleteFile)(e)) state.SkipWithError("delete");
      state.PauseTiming();
      source.LockDocumentInformation(false)->pageCount = n - 1;
      source.UnlockDocumentInformation(nullptr, true);
      source.InsertPage(page, true);
      state.ResumeTiming();
      continue;
    }
    // Insertion: page j + 1 from page j's own file, from the last down, then the new page.
    for (uint32_t j = n; j >= 1; --j) {
      source.GetPageFileName(from, j);
      auto p = std::make_unique<ScribeExWriteParam>();
      std::strncpy(p->szFileName, target.c_str(), 299);
      p->dwPgNo = j + 1;
      p->dwNumPgs = n + 1;
      std::strncpy(p->szPgFile, from.c_str(), 299);
      p->dwPgFileNo = 1;
      p->Tmb = emptyBlock();
      p->Anno = emptyBlock();
      if (!scribe<uint32_t (*)(ScribeExWriteParam*)>(ScribeEntry::ScribeExWriteFile)(p.get()))
        state.SkipWithError("a copy failed");
    }
    if (!pdbench::writeDirect(*StoreBench::started().app, target, 1, n + 1, page)) state.SkipWithError("the page write failed");
    state.PauseTiming();
    source.LockDocumentInformation(false)->pageCount = n + 1;
    source.UnlockDocumentInformation(nullptr, true);
    source.DeletePage(1, true);
    state.ResumeTiming();
  }
  FreeOfPageInformation(&page);
  FreeOfPageInformation(&last);
}
// The first argument: 0 the insertion's writes, 1 the deletion, 2 the
// append's page write; the second the document's pages.
BENCHMARK(BM_LibraryMovesAndDeletes)->ArgsProduct({{0, 1, 2}, {50, 200}})->Unit(benchmark::kMillisecond);

}  // namespace
