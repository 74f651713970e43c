// The document manager's start to its shown main window (an empty
// Desktop, the stand-in panes), and one rebuild of its menu bar.  Goals:
// 500 ms and 1 ms.  Then the frame's idle pass (every command's enable
// rule, the status panes) and its menu rebuild with the document pop-up,
// over a folder of 1,000 documents with 500 selected (panes that answer at
// once).  Goal: under 1 ms each.
#include <testkit/bench.h>
#include <benchmark/benchmark.h>
#include <paperdesk/app.h>
#include <plat/path.h>
#include <plat/registry.h>
#include <plat/ui/application.h>

#include <QApplication>
#include <QWidget>

#include <cstdlib>
#include <string>

#include "main_frame.h"
#include "start_program.h"
#include "store_fixture.h"

namespace {

using paperdesk::CPaperdeskApp;
using paperdesk::DocumentNo;
using paperdesk::FolderNo;

using pdbench::program;

void BM_StartToShownWindow(benchmark::State& state) {
  plat::ui::Application& p = program();
  pdbench::LibrariesTakenOver own;
  for (auto _ : state) {
    CPaperdeskApp app;
    if (!app.InitInstance(p)) {
      state.SkipWithError("the start failed");
      break;
    }
    QApplication::processEvents();
    state.PauseTiming();
    app.ExitInstance();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartToShownWindow)->Unit(benchmark::kMillisecond)->Iterations(testkit::benchIterations(10));

void BM_MenuRebuild(benchmark::State& state) {
  plat::ui::Application& p = program();
  pdbench::LibrariesTakenOver own;
  CPaperdeskApp app;
  if (!app.InitInstance(p)) state.SkipWithError("the start failed");
  for (auto _ : state) benchmark::DoNotOptimize(app.UpdateMenuStatus());
  app.ExitInstance();
}
BENCHMARK(BM_MenuRebuild)->Unit(benchmark::kMicrosecond);

// An open folder of 1,000 tiles whose answers cost nothing.
class ThousandTiles : public paperdesk::DocumentAreaPane {
 public:
  explicit ThousandTiles(QWidget* parent) : w_(new QWidget(parent)) {}
  QWidget* widget() override { return w_; }
  int OpenSelectFolder(int) override { return 1; }
  int CloseSelectFolder() override { return 1; }
  int UpdateSelectFolder(int, int) override { return 1; }
  int SetViewMode(int) override { return 1; }
  uint32_t GetNumberOfFolderDocumentControls() override { return 1000; }
  DocumentNo GetFirstSelectedDocumentNo() override { return 1; }
  uint32_t GetSelectedPageCount() override { return 500; }
  uint64_t GetSelectedDataSize() override { return 500 * 4096; }
  int ImportDocumentFromSpecificationFile(const std::string&, int, DocumentNo*, int, int, int) override { return 0; }
  int AllUnselectionOfFolderDocument(int) override { return 1; }
  int SelectFolderDocument(DocumentNo) override { return 1; }
  int CutFolderDocument(DocumentNo) override { return 1; }
  int UncutFolderDocument(DocumentNo) override { return 1; }
  int ResumeMovingOfSelectedFolderDocument() override { return 1; }
  int NotifySelectedDocument(DocumentNo) override { return 1; }
  int NotifyUnselectedDocument(DocumentNo) override { return 1; }
  uint32_t GetImageTypesOfADocument(DocumentNo) override { return 1; }
  uint32_t GetImageTypeOfCurrentPageADocument(DocumentNo) override { return 1; }
  int VersionUpDocumentManagementFiles(FolderNo) override { return 1; }
  int VersionUpAllFolderDocument(FolderNo) override { return 1; }
  int CancelUndo() override { return 0; }
  uint32_t GetFolderDocumentNumberOfPages(FolderNo, DocumentNo) override { return 1; }

 private:
  QWidget* w_;
};

struct ThousandTilePanes : paperdesk::PaneFactory {
  std::unique_ptr<paperdesk::FolderTreePane> makeTree(QWidget* parent) override {
    return paperdesk::makeStandInTree(parent);
  }
  std::unique_ptr<paperdesk::DocumentAreaPane> makeArea(QWidget* parent) override {
    return std::make_unique<ThousandTiles>(parent);
  }
};

// A started document manager with 500 of its 1,000 documents selected,
// ended again with the benchmark (the next one starts its own).
struct ThousandDocuments {
  plat::ui::Application& program_ = program();  // the suite root first
  pdbench::LibrariesTakenOver own;
  ThousandTilePanes panes;
  CPaperdeskApp app;
  ThousandDocuments() {
    app.InitInstance(program_, &panes);
    auto& s = app.selection();
    s.kind = 2;
    s.selectedDocuments = 500;
    s.selectedPages = 500;
    s.document = 1;
  }
  ~ThousandDocuments() { app.ExitInstance(); }
};

void BM_IdlePassOverAThousandDocuments(benchmark::State& state) {
  ThousandDocuments started;
  CPaperdeskApp& app = started.app;
  if (!app.mainFrame()) state.SkipWithError("the start failed");
  for (auto _ : state) app.mainFrame()->updateCommands();
}
BENCHMARK(BM_IdlePassOverAThousandDocuments)->Unit(benchmark::kMicrosecond);

// The update handler of every command once, as opening all the menus runs them.
void BM_EveryCommandStateOverAThousandDocuments(benchmark::State& state) {
  ThousandDocuments started;
  CPaperdeskApp& app = started.app;
  if (!app.mainFrame()) state.SkipWithError("the start failed");
  for (auto _ : state) {
    for (const int id : paperdesk::CMainFrame::commandIds()) {
      plat::ui::CommandUi ui(id, plat::ui::CommandUi::Place::Menu);
      app.mainFrame()->commands().update(ui);
      benchmark::DoNotOptimize(ui.enabled());
    }
  }
}
BENCHMARK(BM_EveryCommandStateOverAThousandDocuments)->Unit(benchmark::kMicrosecond);

void BM_MenuAndPopupRebuildOverAThousandDocuments(benchmark::State& state) {
  ThousandDocuments started;
  CPaperdeskApp& app = started.app;
  if (!app.mainFrame()) state.SkipWithError("the start failed");
  for (auto _ : state) {
    benchmark::DoNotOptimize(app.UpdateMenuStatus());
    benchmark::DoNotOptimize(app.mainFrame()->PopupMenuItems(1));
  }
}
BENCHMARK(BM_MenuAndPopupRebuildOverAThousandDocuments)->Unit(benchmark::kMicrosecond);

}  // namespace
