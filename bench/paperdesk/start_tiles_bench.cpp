// The document manager started over a Desktop whose stored folder holds
// 1,000 one-page documents, timed from the start to the first screen of
// its tiles painted (the real folder tree and document area, the folder
// opened as the shown window gets it), against a plain program's work on
// the same folder in the same run: the image file library started, the
// folder's files listed and the 1,000 documents' stored thumbnails read.
// The two run in turns (testkit::timeInTurns); counter "ratio" is the
// plain time over ours.
#include <testkit/bench.h>
#include <benchmark/benchmark.h>
#include <paperdesk/app.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <plat/library.h>
#include <plat/ui/application.h>
#include <scribe/scribe.h>
#include <testkit/paperdesk_buffers.h>
#include <testkit/wait.h>

#include <QApplication>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "area_program.h"
#include "start_program.h"
#include "document_area.h"

namespace {

using namespace paperdesk;

uint32_t documentCount() { return std::getenv("NORVALENT_BENCH_SMOKE") ? 50 : 1000; }

// The folder "Letters" of one-page documents, made once through a start
// of the program and stored as its current folder.
struct LetterFolder {
  std::string program;  // the program folder
  std::string path;     // the folder's directory
  std::string failure;
};

const LetterFolder& letters() {
  static const LetterFolder made = [] {
    LetterFolder f;
    plat::ui::Application& p = pdbench::program();
    f.program = pdbench::programFolderCopy(testkit::benchScratchFolder("paperdesk_start_tiles"));
    pdbench::LibrariesTakenOver own;
    CPaperdeskApp app(f.program);
    pdbench::AreaPanes panes;
    if (!app.InitInstance(p, &panes)) {
      f.failure = "the program did not start";
      return f;
    }
    f.path = app.desktopPath() + "Letters";
    const FolderNo no = app.CreateFolder(0, "Letters", f.path);
    CPaperdeskView& view = panes.area->store;
    FolderFacts facts;
    view.folderFacts(no, facts);
    for (uint32_t d = 0; d < documentCount(); ++d) {
      CFdrDocCtrl tile;
      tile.SetFolder(no, facts.path, facts.kind, true);
      tile.SetDocumentNo(view.GetNewDocumentNo(no));
      uint8_t* info = pdtest::imageInformation("Letter " + std::to_string(d + 1),
                                               {nullptr, pdtest::pixelPage(1, {0, 64, 90, 200, 85, 120})});
      tile.CreateNewDocument(info, 0, nullptr);
      FreeOfImageInformation(&info);
      tile.MoveControl(int32_t(10 + (d % 6) * 109), int32_t(10 + (d / 6) * 156));
    }
    if (!app.SelectFolder(no)) f.failure = "the folder could not be selected";
    app.ExitInstance();
    return f;
  }();
  return made;
}

// Ours: a start to the painted first screen; the program ends after the timing.
bool startToTiles(testkit::Turn& turn, const LetterFolder& f) {
  pdbench::LibrariesTakenOver own;
  CPaperdeskApp app(f.program);
  pdbench::AreaPanes panes;
  if (!app.InitInstance(pdbench::program(), &panes)) {
    turn.why = "the program did not start";
    return false;
  }
  const bool opened = testkit::waitUntil(
      [&] {
        QApplication::processEvents();
        return app.folderOpened() && panes.area->GetNumberOfFolderDocumentControls() == documentCount();
      },
      std::chrono::seconds(60));
  QApplication::processEvents();  // the tiles' first paint
  turn.stop();
  app.ExitInstance();
  if (!opened) turn.why = "the folder's tiles did not come";
  return opened;
}

struct Library {
  plat::Library lib;
  decltype(&ScribeInit) init = nullptr;
  decltype(&ScribeExit) exit = nullptr;
  decltype(&ScribeOpenFile) open = nullptr;
  decltype(&ScribeReadFile) read = nullptr;
  decltype(&ScribeCloseFile) close = nullptr;
};

// A document's stored thumbnail, read alone.
bool readThumbnail(const Library& s, const std::string& file) {
  ScribeOpenParam p{};
  p.byAType = FIAT_READ;
  std::snprintf(p.szFileName, sizeof p.szFileName, "%s", file.c_str());
  p.byPgFileForm = CFILEFRM_RQTN;
  p.byQuality = 2;
  p.dwPgNo = 1;
  p.dwNumPgs = 1;
  p.PgImgInfo.dwSize = II_PGIMGINFO_SIZE;
  p.TmbInfo.dwSize = II_TMBINFO_SIZE;
  p.PgImgInfo.dwChannelOrder = p.PgImgInfo.dwBottomUp = 1;
  p.TmbInfo.dwChannelOrder = p.TmbInfo.dwBottomUp = 1;
  p.TmbInfo.dwNumHPxl = p.TmbInfo.dwNumVPxl = 120;  // the shipped DocumentThumbnailSize
  p.byPgFileMode = p.byAnnoMode = 1;
  const int8_t entry = s.open(&p);
  if (entry < 0) return false;
  ScribeAccessParam a{};
  a.PgImg.dwSize = a.Tmb.dwSize = a.Anno.dwSize = II_MEMBLK_SIZE;
  // The request (the header alone), which the library replaces by the
  // thumbnail's whole block.
  a.Tmb.dwKind = II_MEMBLK_GLOBAL;
  auto* request = static_cast<II_TMBINFO*>(iiGlobalAlloc(II_TMBINFO_SIZE));
  if (request) std::memcpy(request, &p.TmbInfo, II_TMBINFO_SIZE);
  a.Tmb.hGlobal = a.Tmb.lpData = request;
  a.byAcsFlg = FIPA_TMBIMG;
  const bool ok = request && s.read(entry, &a) != 0;
  s.close(entry);
  iiGlobalFree(a.Tmb.hGlobal);
  return ok;
}

// The plain program: the library started, the folder listed, every
// document's thumbnail read, the library ended after the timing.
bool plainThumbnails(testkit::Turn& turn, const LetterFolder& f) {
  pdbench::LibrariesTakenOver own;
  Library s;
  s.lib = plat::Library::load(f.program + "/Scribe5.so");
  s.init = s.lib.function<decltype(&ScribeInit)>("ScribeInit");
  s.exit = s.lib.function<decltype(&ScribeExit)>("ScribeExit");
  s.open = s.lib.function<decltype(&ScribeOpenFile)>("ScribeOpenFile");
  s.read = s.lib.function<decltype(&ScribeReadFile)>("ScribeReadFile");
  s.close = s.lib.function<decltype(&ScribeCloseFile)>("ScribeCloseFile");
  if (!s.init || !s.exit || !s.open || !s.read || !s.close || !s.init(nullptr, (f.program + "/Scribe.cfg").c_str())) {
    turn.why = "the image file library did not start";
    return false;
  }
  // The documents' image files ("doc<folder>'s<n>.pdk"), beside their
  // records (".cfg") and page files.
  std::vector<std::string> documents;
  for (const auto& e : std::filesystem::directory_iterator(f.path)) {
    const std::string name = e.path().filename().string();
    if (name.starts_with("doc") && e.path().extension() == ".pdk") documents.push_back(e.path().string());
  }
  uint32_t read = 0;
  for (const std::string& d : documents) read += readThumbnail(s, d) ? 1 : 0;
  turn.stop();
  s.exit();
  if (read != documentCount())
    turn.why = std::to_string(read) + " thumbnails read of " + std::to_string(documents.size()) + " files";
  return read == documentCount();
}

void BM_StartToTilesOfAThousandDocuments(benchmark::State& state) {
  const LetterFolder& f = letters();
  if (!f.failure.empty()) return state.SkipWithError(f.failure.c_str());
  testkit::timeInTurns(
      state, [&](testkit::Turn& turn) { return startToTiles(turn, f); },
      [&](testkit::Turn& turn) { return plainThumbnails(turn, f); });
  state.counters["documents"] = documentCount();
}
BENCHMARK(BM_StartToTilesOfAThousandDocuments)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(testkit::benchIterations(6));

}  // namespace
