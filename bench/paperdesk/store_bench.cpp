// The document store: a new document number on folder lists of 1,000,
// 10,000 and 100,000 numbers against a plain copy of the same list file
// (goal: within twice the copy), and locking the records of 1,000
// documents of one folder against reading their files whole (goal: under
// 100 ms).
#include <benchmark/benchmark.h>
#include <paperdesk/app.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/paperdesk_view.h>
#include <plat/file.h>
#include <plat/path.h>
#include <plat/registry.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <numeric>
#include <vector>

#include "store_fixture.h"

namespace {

using paperdesk::CFdrDocCtrl;
using paperdesk::CPaperdeskView;
using paperdesk::DesktopFolder;
using paperdesk::DocumentInformation;
using paperdesk::DocumentNo;
using paperdesk::FolderFacts;
using paperdesk::FolderNo;
using pdbench::StoreBench;

// Times only GetNewDocumentNo: each pass gets a freshly written list with a single gap, and the
// number returned is checked against that gap, so a fast but wrong search can't pass as a result.
void BM_NewDocumentNo(benchmark::State& state) {
  StoreBench& b = StoreBench::get();
  CPaperdeskView view;
  // Whatever folder number is asked for, the answer is the bench's own folder, where writeList
  // puts the list; only the path is filled in.
  view.folderFacts = [&](FolderNo, FolderFacts& f) {
    f.path = b.folder;
    return true;
  };
  const uint32_t n = uint32_t(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    // Rewritten before each pass so that the same gap is there to be found again. With n = 1000
    // the list's slot for 501 holds 1001 instead, so 501 = n / 2 + 1 is the lowest number not in
    // it.
    b.writeList(n);
    state.ResumeTiming();
    if (view.GetNewDocumentNo(1) != n / 2 + 1) state.SkipWithError("a wrong number");
  }
}
BENCHMARK(BM_NewDocumentNo)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_PlainCopyOfTheList(benchmark::State& state) {
  StoreBench& b = StoreBench::get();
  // Once is enough: each pass puts an identical copy in the list's place, so the size stays (n +
  // 1) * 4 bytes, 400,004 for n = 100,000.
  b.writeList(uint32_t(state.range(0)));
  const std::string copy = plat::path::join(b.app->tempPath(), "copy.tmp");
  for (auto _ : state) {
    std::filesystem::copy_file(b.list(), copy, std::filesystem::copy_options::overwrite_existing);
    plat::file::replace(copy, b.list());
  }
}
// The same sizes as for BM_NewDocumentNo, so that each time there has its counterpart here.
BENCHMARK(BM_PlainCopyOfTheList)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// 1,000 documents of one Desktop folder with their records.
std::vector<std::unique_ptr<CFdrDocCtrl>>& tiles() {
  // Built on the first call and shared by both record benchmarks, which call tiles() ahead of
  // their timed loops.
  static std::vector<std::unique_ptr<CFdrDocCtrl>> t = [] {
    StoreBench& b = StoreBench::get();
    std::vector<std::unique_ptr<CFdrDocCtrl>> out;
    for (DocumentNo d = 1; d <= 1000; ++d) {
      auto tile = std::make_unique<CFdrDocCtrl>();
      tile->SetFolder(2, b.folder, DesktopFolder, true);
      tile->SetDocumentNo(d);
      DocumentInformation* r = tile->CreateDocumentInformation();
      if (r) {
        r->status = 1;
        r->documentNo = d;
        tile->UnlockDocumentInformation(r, true);
      }
      // Kept even when no record could be made, so there are 1,000 tiles either way.
      out.push_back(std::move(tile));
    }
    return out;
  }();
  return t;
}

void BM_LockThousandRecords(benchmark::State& state) {
  auto& t = tiles();
  for (auto _ : state) {
    for (auto& tile : t) {
      DocumentInformation* r = tile->LockDocumentInformation(false);
      benchmark::DoNotOptimize(r);
      // False here, unlike the true in tiles() after the record is filled in: this loop changes
      // nothing in it.
      tile->UnlockDocumentInformation(r, false);
    }
  }
}
BENCHMARK(BM_LockThousandRecords)->Unit(benchmark::kMillisecond);

void BM_ReadThousandRecordsWhole(benchmark::State& state) {
  auto& t = tiles();
  std::vector<std::string> files;
  for (auto& tile : t) {
    std::string p;
    // The names are gathered before the loop, which leaves only the file reads in the measured
    // time.
    tile->GetDocumentInformationFileName(p, true, true);
    files.push_back(p);
  }
  std::vector<uint8_t> bytes;
  for (auto _ : state) {
    for (const std::string& f : files) plat::file::readWhole(f, bytes);
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_ReadThousandRecordsWhole)->Unit(benchmark::kMillisecond);

}  // namespace
