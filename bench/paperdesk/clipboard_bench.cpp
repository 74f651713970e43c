// Pasting documents into a file manager (goal: within two times copying
// the same files with plat::file in the same program): the first
// rendering of the clipboard's file list for a copy of 100 two-page A4
// fax documents, which writes every document's copy, against reading and
// writing the files those documents are kept in.
#include <benchmark/benchmark.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <plat/file.h>
#include <testkit/paperdesk_buffers.h>

#include <cstdlib>
#include <filesystem>

#include "area_program.h"
#include "delay_copy.h"

namespace clipboard_bench {

using paperdesk::CFdrDocCtrl;
using paperdesk::COleDelayCopy;
using paperdesk::CPaperdeskView;
using paperdesk::FolderFacts;
using paperdesk::FolderNo;
using paperdesk::FreeOfImageInformation;

uint32_t documents() { return std::getenv("NORVALENT_BENCH_SMOKE") ? 3 : 100; }

std::string programFolder() {
  static const std::string top = [] {
    pdbench::AreaProgram::prepareRoot();
    return pdbench::programFolderCopy(testkit::benchScratchFolder("paperdesk_clipboard_bench"));
  }();
  return top;
}

// The area's program over a Desktop folder of two-page documents, open
// and all selected.
struct ClipboardBench : pdbench::AreaProgram {
  static inline FolderNo folder = 0;
  FolderFacts facts;

  ClipboardBench() : AreaProgram(programFolder()) {
    CPaperdeskView& view = area().store;
    if (folder == 0) {
      folder = app->CreateFolder(0, "Letters", app->desktopPath() + "Letters");
      view.folderFacts(folder, facts);
      for (uint32_t d = 0; d < documents(); ++d) {
        CFdrDocCtrl tile;
        tile.SetFolder(folder, facts.path, facts.kind, true);
        tile.SetDocumentNo(view.GetNewDocumentNo(folder));
        uint8_t* info = pdtest::imageInformation(
            "Letter " + std::to_string(d), {nullptr, pdtest::pixelPage(1, pdtest::kFaxPage), pdtest::pixelPage(2, pdtest::kFaxPage)});
        tile.CreateNewDocument(info, 0, nullptr);
        FreeOfImageInformation(&info);
        tile.MoveControl(int32_t(20 + (d % 8) * 130), int32_t(20 + (d / 8) * 170));
      }
    }
    view.folderFacts(folder, facts);
    app->SetCurrentSelection(1, folder, 0);
    area().AllSelectionOfFolderDocument();
  }
};

void BM_FirstRenderingOfACopy(benchmark::State& state) {
  ClipboardBench b;
  size_t files = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const plat::memory::Global block = b.area().SetClipboardCopySelectedFolderDocument();
    b.app->SetClipboardInformation(block);
    COleDelayCopy data(b.area(), block);
    state.ResumeTiming();
    files = size_t(data.data("text/uri-list").count('\n'));
    state.PauseTiming();
    b.app->FreeOfClipboardInformation(true, false);  // the copies go
    state.ResumeTiming();
  }
  if (files != documents()) state.SkipWithError("copies missing");
  state.counters["documents"] = double(documents());
}
BENCHMARK(BM_FirstRenderingOfACopy)->Unit(benchmark::kMillisecond);

// The peer: every file the documents are kept in, read and written again
// through plat::file.
void BM_PlainCopyOfTheDocumentsFiles(benchmark::State& state) {
  ClipboardBench b;
  const std::string to = b.facts.path + "/../plain-copy";
  std::filesystem::create_directories(to);
  std::vector<uint8_t> bytes;
  for (auto _ : state) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(b.facts.path)) {
      if (!e.is_regular_file()) continue;
      plat::file::readWhole(e.path().string(), bytes);
      plat::file::replaceContent(to + "/" + e.path().filename().string(), bytes);
    }
    state.PauseTiming();
    std::filesystem::remove_all(to);
    std::filesystem::create_directories(to);
    state.ResumeTiming();
  }
  std::filesystem::remove_all(to);
  state.counters["documents"] = double(documents());
}
BENCHMARK(BM_PlainCopyOfTheDocumentsFiles)->Unit(benchmark::kMillisecond);

}  // namespace clipboard_bench
