// The document area's tiles over a folder of 1,000 documents (goals: the
// first screen under 300 ms, a scroll step under 50 ms): the first screen
// made (every tile bound and created, the windows of the tiles in view
// made, placed in one batch, their thumbnails read through the image file
// library and painted) and one page down and back of the area, against
// reading and painting the same thumbnails into one image in the same
// program; and turning a tile's page (goal: under 30 ms) on an A4 fax and
// an A4 300 dpi colour document.
#include <benchmark/benchmark.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/tile_moves.h>
#include <testkit/paperdesk_buffers.h>
#include <testkit/qt_app.h>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <memory>

#include "store_fixture.h"

namespace {

using paperdesk::CFdrDocCtrl;
using paperdesk::DesktopFolder;
using paperdesk::DocumentInformation;
using paperdesk::DocumentNo;
using paperdesk::FreeOfImageInformation;
using paperdesk::TileMoves;
using paperdesk::TileRect;
using pdbench::StoreBench;
using pdtest::PageSpec;

constexpr uint32_t kDocuments = 1000;
constexpr int kColumns = 6, kPaneWidth = 900, kPaneHeight = 700;

std::string areaFolder() { return StoreBench::started().folder + "/area"; }

std::unique_ptr<CFdrDocCtrl> bound(const std::string& folder, DocumentNo d) {
  auto t = std::make_unique<CFdrDocCtrl>();
  t->SetFolder(6, folder, DesktopFolder, true);
  t->SetDocumentNo(d);
  return t;
}

// The folder of 1,000 one-page documents on a grid, made once.
void makeFolder() {
  static bool made = false;
  if (made) return;
  made = true;
  testkit::qtApp();
  std::filesystem::create_directories(areaFolder());
  QWidget area;  // measures the tiles in the font of the area's
  for (DocumentNo d = 1; d <= kDocuments; ++d) {
    auto t = bound(areaFolder(), d);
    uint8_t* info = pdtest::imageInformation("Page " + std::to_string(d),
                                             {nullptr, pdtest::pixelPage(1, {0, 64, 90, 200, 85, 120})});
    t->CreateNewDocument(info, 0, nullptr);
    FreeOfImageInformation(&info);
    // Sized before it is placed on the grid.
    t->parentWindow = &area;
    t->UpdateControlSize(false, true);
    if (DocumentInformation* r = t->LockDocumentInformation(false)) {
      r->left = int32_t((d - 1) % kColumns) * int32_t(r->width + 10);
      r->top = int32_t((d - 1) / kColumns) * int32_t(r->height + 10);
      t->UnlockDocumentInformation(r, true);
    }
  }
}

struct Area {
  QWidget widget;
  std::vector<std::unique_ptr<CFdrDocCtrl>> tiles;
  Area() {
    widget.resize(kPaneWidth, kPaneHeight);
    widget.show();
  }
  void open() {
    for (DocumentNo d = 1; d <= kDocuments; ++d) {
      tiles.push_back(bound(areaFolder(), d));
      tiles.back()->Create(&widget, false);
    }
    scroll(0);
  }
  void scroll(int32_t y) {
    TileMoves moves;
    for (auto& t : tiles) t->SetFolderViewPosition(0, y, &moves);
    moves.apply();
    QImage screen(kPaneWidth, kPaneHeight, QImage::Format_RGB32);
    widget.render(&screen);
    benchmark::DoNotOptimize(screen.bits());
  }
};

void BM_FirstScreenOf1000Documents(benchmark::State& state) {
  makeFolder();
  for (auto _ : state) {
    Area area;
    area.open();
    state.PauseTiming();
    state.counters["windows"] = double(std::count_if(area.tiles.begin(), area.tiles.end(),
                                                     [](const auto& t) { return t->window() != nullptr; }));
    area.tiles.clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstScreenOf1000Documents)->Unit(benchmark::kMillisecond);

void BM_PageDownAndBackOf1000Documents(benchmark::State& state) {
  makeFolder();
  Area area;
  area.open();
  for (auto _ : state) {
    area.scroll(kPaneHeight);
    area.scroll(0);
  }
  state.counters["steps"] = benchmark::Counter(2.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PageDownAndBackOf1000Documents)->Unit(benchmark::kMillisecond);

// The same first screen's thumbnails read and painted into one image.
void BM_FirstScreenThumbnailsIntoOneImage(benchmark::State& state) {
  makeFolder();
  std::vector<std::unique_ptr<CFdrDocCtrl>> tiles;
  for (DocumentNo d = 1; d <= kDocuments; ++d) tiles.push_back(bound(areaFolder(), d));
  for (auto _ : state) {
    QImage screen(kPaneWidth, kPaneHeight, QImage::Format_RGB32);
    QPainter p(&screen);
    for (auto& t : tiles) {
      TileRect r;
      t->GetControlRect(r);
      if (r.top > kPaneHeight + r.height() / 2) break;
      II_TMBINFO* thumb = nullptr;
      if (!t->GetPageThumbnail(&thumb, 1, false) || !thumb) continue;
      const QImage image(iiThumbBits(thumb), int(thumb->dwNumHPxl), int(thumb->dwNumVPxl), int(thumb->dwLineBytes),
                         QImage::Format_BGR888);
      p.drawImage(r.left, r.top, image);
      iiGlobalFree(thumb);
    }
  }
}
BENCHMARK(BM_FirstScreenThumbnailsIntoOneImage)->Unit(benchmark::kMillisecond);

// A page turn there and back on a shown two-page tile.
void pageTurns(benchmark::State& state, DocumentNo d, const PageSpec& spec) {
  testkit::qtApp();
  const std::string folder = StoreBench::started().folder + "/turns";
  std::filesystem::create_directories(folder);
  auto t = bound(folder, d);
  uint8_t* info = pdtest::imageInformation("Turns", {nullptr, pdtest::pixelPage(1, spec), pdtest::pixelPage(2, spec)});
  t->CreateNewDocument(info, 0, nullptr);
  FreeOfImageInformation(&info);
  QWidget widget;
  widget.resize(kPaneWidth, kPaneHeight);
  widget.show();
  t->Create(&widget, false);
  t->SetFolderViewPosition(0, 0);
  for (auto _ : state) {
    t->SetCurrentPage(2, false);
    t->SetCurrentPage(1, false);
  }
  state.counters["turns"] = benchmark::Counter(2.0, benchmark::Counter::kIsIterationInvariantRate);
  t->DeleteDocument(0);
}

void BM_PageTurnA4Fax(benchmark::State& state) { pageTurns(state, 1, {0, 1728, 2287, 200, 94, 120}); }
BENCHMARK(BM_PageTurnA4Fax)->Unit(benchmark::kMillisecond);

void BM_PageTurnA4Colour300(benchmark::State& state) { pageTurns(state, 2, {6, 2480, 3508, 300, 85, 120}); }
BENCHMARK(BM_PageTurnA4Colour300)->Unit(benchmark::kMillisecond);

}  // namespace
