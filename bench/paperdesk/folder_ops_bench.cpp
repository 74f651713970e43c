// Whole folders while the user waits on the progress bar (goal: within
// three times copying the same files with plat::file in the same program):
// duplicating every document of a folder of 1,000 one-page A4 fax
// documents into an empty folder, deleting every document of the copy
// (without the dust box), and exporting a 200-page document as one file;
// against reading and writing the folder's files, removing them, and
// copying the long document's files.
#include <benchmark/benchmark.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/paperdesk_view.h>
#include <plat/file.h>
#include <testkit/paperdesk_buffers.h>
#include <testkit/qt_app.h>

#include <cstdlib>
#include <filesystem>

#include "store_fixture.h"

namespace folder_ops_bench {

using paperdesk::CFdrDocCtrl;
using paperdesk::CPaperdeskView;
using paperdesk::DesktopFolder;
using paperdesk::DocumentNo;
using paperdesk::FolderFacts;
using paperdesk::FolderNo;
using paperdesk::FreeOfImageInformation;
using pdbench::StoreBench;

// Kept apart because the benchmarks treat them differently: 21 is filled once and then only read,
// 22 is filled and emptied again in the loops, and 23 holds nothing but the long document, so
// copying its files copies that document alone.
constexpr FolderNo kSource = 21, kCopy = 22, kLong = 23;

// Any value of the variable selects the small run, even an empty one, since only its presence is
// tested.
uint32_t documents() { return std::getenv("NORVALENT_BENCH_SMOKE") ? 10 : 1000; }
uint32_t longPages() { return std::getenv("NORVALENT_BENCH_SMOKE") ? 5 : 200; }

std::string folderOf(FolderNo f) { return StoreBench::started().folder + "/folder" + std::to_string(f); }

// Built on the first call and never deleted, so no view destructor runs at process exit. The
// folders are created before the view is handed out.
CPaperdeskView& store() {
  static CPaperdeskView* v = [] {
    testkit::qtApp();
    auto* view = new CPaperdeskView;
    // Answers true for every number, but only the three folders created below have a directory
    // behind the path. It must build the path with folderOf, as makeDocument and the plain copies
    // do, or the two sides would work on different files.
    view->folderFacts = [](FolderNo f, FolderFacts& out) {
      out.path = folderOf(f);
      out.kind = DesktopFolder;
      return true;
    };
    for (FolderNo f : {kSource, kCopy, kLong}) std::filesystem::create_directories(folderOf(f));
    return view;
  }();
  return *v;
}

// A document of `pages` A4 fax pages, listed in its folder.
DocumentNo makeDocument(FolderNo f, uint32_t pages) {
  const DocumentNo d = store().GetNewDocumentNo(f);
  CFdrDocCtrl t;
  t.SetFolder(f, folderOf(f), DesktopFolder, true);
  t.SetDocumentNo(d);
  // Index 0 is a placeholder so that page p sits at index p: 200 pages give 201 entries.
  std::vector<II_PGINFO*> list{nullptr};
  for (uint32_t p = 1; p <= pages; ++p) list.push_back(pdtest::pixelPage(p, pdtest::kFaxPage));
  uint8_t* info = pdtest::imageInformation("Fax " + std::to_string(d), list);
  t.CreateNewDocument(info, 0, nullptr);
  FreeOfImageInformation(&info);
  return d;
}

// Called ahead of each timed loop, so whichever benchmark runs first makes the documents untimed
// and any of them can run alone.
void makeSource() {
  static bool made = false;
  if (made) return;
  made = true;
  for (uint32_t i = 0; i < documents(); ++i) makeDocument(kSource, 1);
}

// The files of a folder copied into `to` through plat::file.
void copyFiles(const std::string& from, const std::string& to) {
  std::filesystem::create_directories(to);
  std::vector<uint8_t> bytes;
  for (const auto& e : std::filesystem::directory_iterator(from)) {
    // Skipping directories matters for the long document: "out" and "plain" lie inside the folder
    // being copied and must not be taken for its files.
    if (!e.is_regular_file()) continue;
    plat::file::readWhole(e.path().string(), bytes);
    plat::file::replaceContent(to + "/" + e.path().filename().string(), bytes);
  }
}

// The emptied directory itself stays.
void removeFiles(const std::string& folder) {
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.is_regular_file()) plat::file::remove(e.path().string());
}

// The library multiplies n by the iterations and divides by the time: 1,000 documents in one pass
// of 2 s read as 500 documents/s.
void perDocument(benchmark::State& state, uint32_t n) {
  state.counters["documents/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DuplicateAllOfAFaxFolder(benchmark::State& state) {
  makeSource();
  for (auto _ : state) {
    if (!store().DuplicatingAllFolderDocumentToSpecificFolder(kSource, kCopy, 0, 0)) state.SkipWithError("copy");
    state.PauseTiming();
    // Untimed, and needed so that the next pass or benchmark finds the target folder empty again.
    store().DeleteAllFolderDocumentInSpecificFolder(kCopy, false, 0, 0);
    state.ResumeTiming();
  }
  perDocument(state, documents());
}
BENCHMARK(BM_DuplicateAllOfAFaxFolder)->Unit(benchmark::kSecond)->Iterations(1);

void BM_DeleteAllOfAFaxFolder(benchmark::State& state) {
  makeSource();
  for (auto _ : state) {
    state.PauseTiming();
    store().DuplicatingAllFolderDocumentToSpecificFolder(kSource, kCopy, 0, 0);
    state.ResumeTiming();
    store().DeleteAllFolderDocumentInSpecificFolder(kCopy, false, 0, 0);
  }
  // Checked once after the loop, outside the measured time.
  if (store().GetNumberOfFolderDocument(kCopy) != 0) state.SkipWithError("documents left");
  perDocument(state, documents());
}
BENCHMARK(BM_DeleteAllOfAFaxFolder)->Unit(benchmark::kSecond)->Iterations(1);

void BM_PlainCopyOfTheFaxFolderFiles(benchmark::State& state) {
  makeSource();
  // A subfolder keeps the plain copies apart from the files the store keeps directly in folder 22.
  const std::string to = folderOf(kCopy) + "/plain";
  for (auto _ : state) {
    copyFiles(folderOf(kSource), to);
    state.PauseTiming();
    removeFiles(to);
    state.ResumeTiming();
  }
  perDocument(state, documents());
}
BENCHMARK(BM_PlainCopyOfTheFaxFolderFiles)->Unit(benchmark::kSecond)->Iterations(1);

void BM_PlainRemovalOfTheFaxFolderFiles(benchmark::State& state) {
  makeSource();
  const std::string to = folderOf(kCopy) + "/plain";
  for (auto _ : state) {
    state.PauseTiming();
    copyFiles(folderOf(kSource), to);
    state.ResumeTiming();
    removeFiles(to);
  }
  perDocument(state, documents());
}
BENCHMARK(BM_PlainRemovalOfTheFaxFolderFiles)->Unit(benchmark::kSecond)->Iterations(1);

// The export and the plain copy share this one document; whichever runs first makes it, before its
// loop.
DocumentNo longDocument() {
  static const DocumentNo d = makeDocument(kLong, longPages());
  return d;
}

void BM_ExportOfALongFaxDocument(benchmark::State& state) {
  const DocumentNo d = longDocument();
  const std::string out = folderOf(kLong) + "/out";
  std::filesystem::create_directories(out);
  for (auto _ : state)
    if (!store().ExportDocumentToFile(kLong, d, out, "", false, 0, 0, true)) state.SkipWithError("export");
  state.counters["pages/s"] = benchmark::Counter(double(longPages()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ExportOfALongFaxDocument)->Unit(benchmark::kSecond)->Iterations(3);

void BM_PlainCopyOfTheLongDocumentFiles(benchmark::State& state) {
  // Called only for its effect: the files must exist before they are copied.
  longDocument();
  const std::string to = folderOf(kLong) + "/plain";
  // Nothing is removed between passes, so the second and third replace the files of the first.
  for (auto _ : state) copyFiles(folderOf(kLong), to);
  state.counters["pages/s"] = benchmark::Counter(double(longPages()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PlainCopyOfTheLongDocumentFiles)->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace folder_ops_bench
