// The dust box: deleting one document into a dust box of 10, 1,000 and
// 10,000 copies (every deletion builds a hidden dust box window that loads
// every copy as a tile, copies the document in and writes the list back),
// the Dust box dialog opened on 1,000 copies, and emptying 1,000 copies;
// against reading dustbox.cfg and every copy's record alone in the same
// program.  Goals: a deletion under 100 ms at 1,000 copies, the dialog
// shown under 500 ms.
#include <benchmark/benchmark.h>
#include <paperdesk/app.h>
#include <paperdesk/dust_box.h>
#include <paperdesk/folder_tree.h>
#include <paperdesk/paperdesk_view.h>
#include <plat/file.h>
#include <plat/qt_message_pump.h>
#include <plat/ui/script.h>
#include <testkit/paperdesk_buffers.h>
#include <testkit/paperdesk_facts_area.h>
#include <testkit/qt_app.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "dust_dialogs.h"
#include "folder_documents.h"
#include "frame_fixture.h"

namespace {

using paperdesk::CDustBoxDlg;
using paperdesk::CDustBoxWnd;
using paperdesk::CDustDocCtrl;
using paperdesk::CFdrDocCtrl;
using paperdesk::CMainFrame;
using paperdesk::CPaperdeskApp;
using paperdesk::CPaperdeskView;
using paperdesk::decodeDustBoxList;
using paperdesk::DocumentNo;
using paperdesk::DustDocumentInformation;
using paperdesk::DustDocumentNo;
using paperdesk::encodeDustBoxList;
using paperdesk::FolderFacts;
using paperdesk::FolderNo;
using paperdesk::FreeOfImageInformation;
using paperdesk::OpenDustBoxDialog;
using pdbench::StoreBench;

struct DustBench {
  pdbench::FrameBench& base = pdbench::FrameBench::get();
  std::unique_ptr<CPaperdeskApp>& app = base.app;
  std::unique_ptr<CMainFrame>& frame = base.frame;
  FolderNo& folder = base.folder;
  std::vector<uint8_t> record;  // a copy's record, as the dust box keeps it

  static DustBench& get() {
    static DustBench* b = [] {
      auto* s = new DustBench;
      // One copy made for real gives the record every other copy repeats.
      const DocumentNo d = s->document();
      CDustBoxWnd box;
      box.Create(0, 0, 0, 0, s->frame.get());
      box.AddDustDocument(s->folder, d, false, 0, 0);
      box.DestroyWindow();
      plat::file::readWhole(s->app->dustboxPath() + "dustdoc1.cfg", s->record);
      // A box with a size holds its copies as tiles (a hidden one by number alone).
      box.Create(0, 0, 400, 200, s->frame.get());
      if (CDustDocCtrl* copy = box.tile(0)) copy->DeleteDustDocument(false, 0, 0);
      box.DestroyWindow();
      plat::file::replaceContent(s->app->dustboxPath() + "dustbox.cfg", encodeDustBoxList({}));
      return s;
    }();
    return *b;
  }

  // A one-page document of the folder.
  DocumentNo document() {
    CPaperdeskView view;
    FolderFacts facts;
    view.folderFacts(folder, facts);
    const DocumentNo number = view.GetNewDocumentNo(folder);
    CFdrDocCtrl tile;
    tile.SetFolder(folder, facts.path, facts.kind, true);
    tile.SetDocumentNo(number);
    uint8_t* info = pdtest::imageInformation("Letter", {nullptr, pdtest::pixelPage(1, {0, 64, 90, 200, 40, 56})});
    tile.CreateNewDocument(info, 0, nullptr);
    FreeOfImageInformation(&info);
    return number;
  }

  // A dust box of exactly `n` copies (records of the real one's shape),
  // written plainly: the fixture needs no durable writes, and synced ones
  // made it most of the benchmark's time.
  void fill(uint32_t n) {
    const std::string dust = app->dustboxPath();
    std::filesystem::remove_all(dust);
    std::filesystem::create_directories(dust);
    std::vector<DustDocumentNo> numbers(n);
    const auto write = [](const std::string& path, const auto& bytes) {
      std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    for (uint32_t i = 0; i < n; ++i) {
      numbers[i] = i + 1;
      write(dust + "dustdoc" + std::to_string(i + 1) + ".cfg", record);
    }
    write(dust + "dustbox.cfg", encodeDustBoxList(numbers));
  }
};

void BM_DustDeleteOne(benchmark::State& state) {
  DustBench& b = DustBench::get();
  const uint32_t n = uint32_t(state.range(0));
  b.fill(n);
  for (auto _ : state) {
    state.PauseTiming();
    const DocumentNo d = b.document();
    state.ResumeTiming();
    CDustBoxWnd box;
    box.Create(0, 0, 0, 0, b.frame.get());
    box.AddDustDocument(b.folder, d, false, 0, 0);
    box.DestroyWindow();
    state.PauseTiming();
    CDustDocCtrl added;
    added.SetDustDocumentNo(n + 1);
    added.DeleteDustDocument(false, 0, 0);
    b.fill(n);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DustDeleteOne)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Deleting every document of a folder of 1,000 one-page documents into an
// empty dust box, as a folder's delete does (each copy made durable before
// its document goes).
void BM_DustDeleteAllOfAFolder(benchmark::State& state) {
  DustBench& b = DustBench::get();
  const uint32_t n = std::getenv("NORVALENT_BENCH_SMOKE") ? 10 : uint32_t(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    b.fill(0);
    for (uint32_t i = 0; i < n; ++i) b.document();
    state.ResumeTiming();
    benchmark::DoNotOptimize(
        paperdesk::tree::makeStoreFolderDocuments()->DeleteAllFolderDocumentInSpecificFolder(b.folder, 1, 0, 0));
  }
  b.fill(0);
}
BENCHMARK(BM_DustDeleteAllOfAFolder)->Arg(1000)->Unit(benchmark::kSecond)->Iterations(1);

// The list and every record read, as the hidden window's loading reads them.
void BM_DustReadListAndRecords(benchmark::State& state) {
  DustBench& b = DustBench::get();
  b.fill(uint32_t(state.range(0)));
  for (auto _ : state) {
    CDustBoxWnd box;
    const uint32_t count = box.GetNumberOfDustDocument();
    uint32_t read = 0;
    std::vector<uint8_t> list;
    plat::file::readWhole(b.app->dustboxPath() + "dustbox.cfg", list);
    for (DustDocumentNo n : decodeDustBoxList(list)) {
      CDustDocCtrl t;
      t.SetDustDocumentNo(n);
      if (DustDocumentInformation* r = t.LockDustDocumentInformation()) {
        read += r->pageCount;
        t.UnlockDustDocumentInformation(r);
      }
    }
    benchmark::DoNotOptimize(count + read);
  }
}
BENCHMARK(BM_DustReadListAndRecords)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DustDialogShown(benchmark::State& state) {
  DustBench& b = DustBench::get();
  b.fill(uint32_t(state.range(0)));
  for (auto _ : state) {
    plat::ui::script::Script script;
    script.dialog("Dust box", [](plat::ui::script::DialogDriver& d) { d.click(CDustBoxDlg::IdClose); });
    benchmark::DoNotOptimize(OpenDustBoxDialog(b.frame.get()));
  }
}
BENCHMARK(BM_DustDialogShown)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DustEmpty(benchmark::State& state) {
  DustBench& b = DustBench::get();
  const uint32_t n = uint32_t(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    b.fill(n);
    state.ResumeTiming();
    CDustBoxWnd box;
    box.askYesNo = [](const std::string&, const std::string&) { return true; };
    box.Create(0, 0, 0, 0, b.frame.get());
    box.EmptyDustBox();
    box.DestroyWindow();
  }
}
BENCHMARK(BM_DustEmpty)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
