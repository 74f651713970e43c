// The page list dialog filled with 100 documents in thumbnail mode, and one
// page window paged through 50 pages: over the protocol's window messages
// to a viewer window in this process, over DDE to the test viewer in
// another process (the viewer window here hands each message on through
// the DDE client), and the same thumbnails made in this process by the
// library as the viewer makes them.  Fax pages (A4, 1 bit) whose
// thumbnails are made from the pages.
#include <benchmark/benchmark.h>
#include <plat/message.h>
#include <plat/path.h>
#include <plat/process.h>
#include <plat/qt_message_pump.h>
#include <plat/ui/window_handle.h>
#include <scribe/records.h>
#include <testkit/bench.h>
#include <testkit/pages.h>
#include <testkit/qt_app.h>
#include <testkit/suite_root.h>
#include <testkit/wait.h>
#include <zelcmn/dde.h>
#include <zelcmn/document.h>
#include <zelcmn/page_windows.h>
#include <zelcmn/save.h>

#include <QApplication>
#include <QPushButton>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "fax_document.h"
#include "protocol/page_card.h"
#include "protocol/page_list_dialog.h"
#include "protocol/page_list_window.h"
#include "protocol/page_window.h"
#include "protocol/viewer_documents.h"
#include "protocol/viewer_protocol.h"

namespace {

namespace fs = std::filesystem;
namespace pw = zel::pagewnd;
constexpr int kRecords = 100, kDocuments = 10, kTurns = 50;
constexpr const char* kService = "ZelBench";

// A program folder of the suite's libraries with the viewer's cfg, the
// library started over it, the documents and their list, the test viewer.
struct PageListSetup {
  testkit::TempRoot root;
  std::string program, list, longDocument;
  std::vector<std::string> documents;
  plat::process::Process viewer;
  bool ok = false;

  PageListSetup() {
    testkit::qtApp();
    const std::string bin = plat::path::programFolder();
    program = root.at("program");
    fs::create_directory(program);
    for (const auto& e : fs::directory_iterator(bin))
      if (e.path().extension() == ".so" || e.path().filename() == "Scribe.cfg" || e.path().filename() == "Adjunct.cfg")
        fs::create_symlink(e.path(), program + "/" + e.path().filename().string());
    std::ofstream(program + "/ZelSet.cfg") << "[Registry]\r\nManufacturer=Norvalent\r\nGroup=Viewer\r\nName=Zel\r\n";
    ::setenv("NORVALENT_PROGRAM_DIR", program.c_str(), 1);
    if (ZelILInit(0) != 0) return;
    std::string text = "MVPF 1\r\n";
    for (int i = 0; i < kDocuments; ++i) {
      documents.push_back(root.at("doc" + std::to_string(i) + ".tif"));
      zelbench::writeFaxDocument(documents.back(), CFILEFRM_TIFFMLTPG, 4, 2, 7 + i % 5);
    }
    for (int r = 0; r < kRecords; ++r)
      text += "K" + std::to_string(r) + "\tTitle " + std::to_string(r) + "\t\t" + documents[size_t(r % kDocuments)] + "\r\n";
    list = root.at("hundred.mvpf");
    std::ofstream(list) << text;
    longDocument = root.at("long.tif");
    zelbench::writeFaxDocument(longDocument, CFILEFRM_TIFFMLTPG, 4, kTurns + 1);
    const std::string peer = (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tests/zel_test_viewer").string();
    plat::process::StartOptions options;
    options.endsWithStarter = true;
    ok = plat::process::Process::start({peer, "/Ov", std::string("/d") + kService}, options, viewer) ==
             plat::ipc::Result::Ok &&
         testkit::waitUntil([] { return plat::message::findWindow("DDEServer", kService) != 0; });
  }
  ~PageListSetup() {
    if (viewer.running()) viewer.terminate(0);
    ZelILExit();
  }
};

PageListSetup& pageListSetup() {
  static PageListSetup s;
  return s;
}

// The viewer's main window: answers the protocol's messages from its own
// documents, or hands them on to the test viewer over DDE.
class BenchViewer {
 public:
  explicit BenchViewer(bool overDde) : dde_(overDde) {
    widget.resize(900, 700);
    handle = plat::ui::attachWindowHandle(&widget, "ZelMainFrame",
                                          [this](plat::message::HWND, uint32_t m, uint64_t w, int64_t l) {
                                            return dde_ ? viaDde(m, w, l) : documents.answer(m, w, l);
                                          });
    widget.show();
  }
  ~BenchViewer() { plat::ui::detachWindowHandle(&widget); }

  plat::qt::MessagePump pump;
  QWidget widget;
  plat::message::HWND handle = 0;
  zel::protocol::ViewerDocuments documents;

 private:
  int64_t viaDde(uint32_t m, uint64_t w, int64_t l) {
    const char* text = reinterpret_cast<const char*>(uintptr_t(w));
    auto* count = reinterpret_cast<uint32_t*>(uintptr_t(l));
    auto* block = reinterpret_cast<void**>(uintptr_t(l));
    switch (m) {
      case zel::protocol::kOpenImage: return ZelDdeOpenImage(kService, text, 0, count, nullptr);
      case zel::protocol::kOpenTmpImage: temp_ = text; return ZelDdeOpenTmpImage(kService, text, count);
      case zel::protocol::kGetPageCount: return ZelDdeGetTotalPageCount(kService, count);
      case zel::protocol::kSetCurrentPage: return ZelDdeSetCurrentPageNo(kService, int32_t(l));
      case zel::protocol::kGetThumb: return ZelDdeGetThumbDibits(kService, int32_t(w), block);
      case zel::protocol::kGetThumbTmp: return ZelDdeGetThumbDibFromTmp(kService, temp_.c_str(), int32_t(w), block);
      case zel::protocol::kGetImagePath:
        return ZelDdeGetImagePath(kService, reinterpret_cast<char*>(uintptr_t(l)), zel::protocol::kPathReply);
      default: return -1;
    }
  }
  bool dde_;
  std::string temp_;
};

// The dialog at 640 by 480 given the list of 100 records: to its first
// screen of thumbnails painted (whole 0), or to all 100 shown (whole 1).
void BM_PageList(benchmark::State& state) {
  PageListSetup& s = pageListSetup();
  if (!s.ok) {
    state.SkipWithError("the library or the test viewer did not start");
    return;
  }
  BenchViewer host(state.range(0) != 0);
  const bool whole = state.range(1) != 0;
  size_t shown = 0;
  for (auto _ : state) {
    ZelDdePageListDlg* dialog = nullptr;
    const RECT at{0, 0, 640, 480};
    ZelGuiCreateDdePageListDlg(&dialog, host.handle, kService, &at, 0);
    ZelGuiDplgOpenMvpf(dialog, s.list.c_str());
    pw::PageListWindow* list = dialog->list();
    testkit::waitUntil([&] {
      QCoreApplication::processEvents();
      return !list->pageWindows().empty() && (!whole || !list->loading());
    });
    dialog->repaint();
    shown = list->pageWindows().size();
    state.PauseTiming();
    ZelGuiCloseDdePageListDlg(dialog);
    state.ResumeTiming();
  }
  state.counters["shown"] = double(shown);
}
BENCHMARK(BM_PageList)->ArgNames({"dde", "whole"})->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})
    ->Unit(benchmark::kMillisecond)->Iterations(testkit::benchIterations(3));

// One inactive page window with thumbnails, paged through 50 pages with its
// next button; the time is per page turn.
void BM_PageTurn(benchmark::State& state) {
  PageListSetup& s = pageListSetup();
  if (!s.ok) {
    state.SkipWithError("the library or the test viewer did not start");
    return;
  }
  BenchViewer host(state.range(0) != 0);
  auto* w = new pw::PageWindow(&host.widget);
  w->create(host.handle, kService, {0, 0, 0, 0}, false, 0);
  w->setShowThumbnail(true);
  w->loadDocument(s.longDocument);
  auto* next = w->findChild<QPushButton*>(QString::number(pw::kNextId));
  for (auto _ : state) {
    if (w->currentPage() >= w->pageCount()) {
      state.PauseTiming();
      w->loadDocument(s.longDocument);
      state.ResumeTiming();
    }
    next->click();
  }
  delete w;
}
BENCHMARK(BM_PageTurn)->ArgName("dde")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)
    ->Iterations(testkit::benchIterations(kTurns));

// The thumbnails of the 100 records made in this process as the viewer
// makes them (each record opens its document as the temporary one).
void BM_ThumbnailsInProcess(benchmark::State& state) {
  PageListSetup& s = pageListSetup();
  if (!s.ok) {
    state.SkipWithError("the library did not start");
    return;
  }
  for (auto _ : state) {
    zel::protocol::ViewerDocuments documents;
    for (int r = 0; r < kRecords; ++r) {
      uint32_t count = 0;
      documents.openTemp(s.documents[size_t(r % kDocuments)], count);
      benchmark::DoNotOptimize(documents.thumbnail(1, true));
    }
  }
}
BENCHMARK(BM_ThumbnailsInProcess)->Unit(benchmark::kMillisecond)->Iterations(testkit::benchIterations(3));

}  // namespace

namespace {

// One call of the DDE client: its instance, the conversation and one
// request of the page count, against the test viewer.
void BM_DdeCall(benchmark::State& state) {
  PageListSetup& s = pageListSetup();
  if (!s.ok) {
    state.SkipWithError("the test viewer did not start");
    return;
  }
  for (auto _ : state) {
    uint32_t count = 0;
    benchmark::DoNotOptimize(ZelDdeGetTotalPageCount(kService, &count));
  }
}
BENCHMARK(BM_DdeCall)->Unit(benchmark::kMillisecond)->Iterations(testkit::benchIterations(100));

}  // namespace
