// The document area over Desktop folders of 1,000 and 10,000 documents
// (goal: 1,000 open in under 1 s) against the store reading the same
// document records alone; arranging 10,000 tiles by name and by date
// (goal: under 200 ms); and the thumbnails of an A4 fax page and an A4
// 300 dpi colour page through CreateThumbnailImage against the image
// correction library's two thumbnail calls alone (goal: within 1.2x).
#include <benchmark/benchmark.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/folder_tree.h>
#include <paperdesk/thumbnails.h>
#include <plat/qt_message_pump.h>
#include <plat/ui/script.h>
#include <retouch/ic_functions.h>
#include <testkit/paperdesk_buffers.h>
#include <testkit/qt_app.h>

#include <main_frame.h>

#include <cstdlib>
#include <memory>

#include "area_program.h"

namespace {

using paperdesk::CFdrDocCtrl;
using paperdesk::CPaperdeskApp;
using paperdesk::CPaperdeskView;
using paperdesk::CreateThumbnailImage;
using paperdesk::DocumentDate;
using paperdesk::DocumentNo;
using paperdesk::FolderFacts;
using paperdesk::FolderNo;
using paperdesk::FreeOfImageInformation;
using paperdesk::RetouchEntry;
using paperdesk::ThumbnailExtent;
using paperdesk::thumbnailExtent;
using paperdesk::TileRect;

// The folders' sizes: 100 and 1,000 for the benchmarks' smoke run.
bool smoke() { return std::getenv("NORVALENT_BENCH_SMOKE") != nullptr; }
uint32_t smallCount() { return smoke() ? 100 : 1000; }
uint32_t largeCount() { return smoke() ? 1000 : 10000; }

std::string areaProgramFolder() {
  static const std::string top = [] {
    pdbench::AreaProgram::prepareRoot();
    // The root has to be prepared here: this folder is an argument to the AreaProgram constructor,
    // so it is evaluated before that constructor's own prepareRoot call.
    return pdbench::programFolderCopy(testkit::benchScratchFolder("paperdesk_area_bench"));
  }();
  return top;
}

// The area's program over two Desktop folders of 1,000 and 10,000
// documents made once.
struct AreaBench : pdbench::AreaProgram {
  // Zero means not made yet. The numbers are static because each benchmark run builds a new
  // AreaBench over the same program folder, and the costly filling should happen only once per
  // process.
  static inline FolderNo small = 0, large = 0;

  AreaBench() : AreaProgram(areaProgramFolder()) {
    if (small == 0) {
      small = makeFolder("Small folder", smallCount());
      large = makeFolder("Large folder", largeCount());
    }
  }

  // Fills a folder through window-less tiles: each is bound to the folder, given a fresh number,
  // written as a new document and then moved to its place.
  FolderNo makeFolder(const std::string& name, uint32_t count) {
    CPaperdeskApp& a = *app;
    const FolderNo no = a.CreateFolder(0, name, a.desktopPath() + name);
    CPaperdeskView& view = panes.area->store;
    FolderFacts facts;
    view.folderFacts(no, facts);
    for (uint32_t d = 0; d < count; ++d) {
      const DocumentNo number = view.GetNewDocumentNo(no);
      CFdrDocCtrl tile;
      tile.SetFolder(no, facts.path, facts.kind, true);
      tile.SetDocumentNo(number);
      // Days stop at 28, so every month gives a valid date; d = 13 gives 14 February 2023. The
      // pattern repeats after 420 documents, so larger folders hold equal dates.
      const DocumentDate date{uint16_t(2020 + d % 5), uint16_t(1 + d % 12), uint16_t(1 + d % 28), 9, 0, 0, 0};
      // 7919 shares no factor with 100, 1,000 or 10,000, so every name number occurs exactly once
      // but out of order: with 1,000 documents, d = 1 gives 919 and d = 2 gives 838.
      uint8_t* info = pdtest::imageInformation("Letter " + std::to_string((d * 7919) % count),
                                               {nullptr, pdtest::pixelPage(1, {0, 64, 90, 200, 40, 56})}, date);
      tile.CreateNewDocument(info, 0, nullptr);
      FreeOfImageInformation(&info);
      // Eight tiles to a row, 130 apart across and 170 down: d = 10 lands in column 2, row 1, at
      // (280, 190).
      tile.MoveControl(int32_t(20 + (d % 8) * 130), int32_t(20 + (d / 8) * 170));
    }
    return no;
  }
  void open(FolderNo f) {
    area().CloseSelectFolder();
    app->SetCurrentSelection(1, f, 0);
    // Opened explicitly only if the selection left the area without tiles, so that a folder
    // already showing is not opened a second time.
    if (area().GetNumberOfFolderDocumentControls() == 0) area().OpenSelectFolder(0);
  }
};

void BM_OpenDesktopFolder(benchmark::State& state) {
  AreaBench b;
  const FolderNo folder = state.range(0) == 0 ? b.small : b.large;
  b.open(folder);
  for (auto _ : state) {
    // Closing is kept off the clock; only the opening is measured. The first open before the loop
    // means that each pass has a folder to close.
    state.PauseTiming();
    b.area().CloseSelectFolder();
    state.ResumeTiming();
    b.area().OpenSelectFolder(0);
  }
  state.counters["documents"] = double(b.area().GetNumberOfFolderDocumentControls());
  b.area().CloseSelectFolder();
}
BENCHMARK(BM_OpenDesktopFolder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The peer: the same records read by window-less tiles (bound, record
// opened, place read, closed).
void BM_StoreReadsTheSameRecords(benchmark::State& state) {
  AreaBench b;
  const FolderNo folder = state.range(0) == 0 ? b.small : b.large;
  CPaperdeskView& view = b.area().store;
  FolderFacts facts;
  view.folderFacts(folder, facts);
  std::vector<DocumentNo> numbers;
  // The list is read once, ahead of the loop, so the timing covers only the work done for each
  // document.
  view.ReadFolderDocumentList(folder, numbers);
  for (auto _ : state) {
    for (DocumentNo n : numbers) {
      CFdrDocCtrl t;
      t.SetFolder(folder, facts.path, facts.kind, true);
      t.SetDocumentNo(n);
      TileRect r;
      t.GetControlRect(r);
      benchmark::DoNotOptimize(r);
    }
  }
  state.counters["documents"] = double(numbers.size());
}
BENCHMARK(BM_StoreReadsTheSameRecords)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Arrange10000(benchmark::State& state) {
  AreaBench b;
  b.open(b.large);
  // Nothing is reset between passes, so each one after the first starts from the arrangement the
  // previous pass left.
  for (auto _ : state) b.area().ArrangeOfFolderDocument(int(state.range(0)), 0);
  state.SetLabel(state.range(0) == 1 ? "by name" : "by date");
  // The count is taken from the area itself, because a smoke run has 1,000 documents despite the
  // benchmark's name.
  state.counters["documents"] = double(b.area().GetNumberOfFolderDocumentControls());
  b.area().CloseSelectFolder();
}
BENCHMARK(BM_Arrange10000)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// The caller owns the page and releases it with iiGlobalFree. The colour page is 2480 x 3508
// pixels at 300 dpi, which is 210 x 297 mm.
II_PGIMGINFO* a4Page(bool colour) {
  return colour ? pdtest::pageImage({6, 2480, 3508, 300}) : pdtest::pageImage({0, 1728, 2200, 200});
}

void BM_CreateThumbnailImage(benchmark::State& state) {
  AreaBench b;
  II_PGIMGINFO* page = a4Page(state.range(0) != 0);
  for (auto _ : state) {
    II_TMBINFO* thumb = nullptr;
    CreateThumbnailImage(*page, &thumb, nullptr, 1);
    // Freed inside the timed loop, since every pass receives a new thumbnail; the release is
    // therefore part of the measured time.
    iiGlobalFree(thumb);
  }
  iiGlobalFree(page);
  state.SetLabel(state.range(0) ? "A4 300 dpi colour" : "A4 fax");
}
BENCHMARK(BM_CreateThumbnailImage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The peer: the image correction library's sizing and thumbnail calls on
// the same page, with the same work buffers.
void BM_RetouchThumbnailAlone(benchmark::State& state) {
  AreaBench b;
  II_PGIMGINFO* page = a4Page(state.range(0) != 0);
  const auto& retouch = b.app->retouch;
  // Both entries are looked up before the loop, so the lookup is not timed. Their pointer types
  // come from the library's own declarations, and the reference to retouch is good only while b
  // lives.
  const auto size = retouch.entry<decltype(&::icCalculateThumbnailMemorySize)>(RetouchEntry::icCalculateThumbnailMemorySize);
  const auto make = retouch.entry<decltype(&::icCreateThubmnailImage)>(RetouchEntry::icCreateThubmnailImage);
  const ThumbnailExtent e = thumbnailExtent(page->dwNumHPxl, page->dwNumVPxl, page->dwXRes, page->dwYRes, 120);
  for (auto _ : state) {
    IC_MEMINFO src{}, dst{}, w1{}, w2{};
    src.wImgType = dst.wImgType = w1.wImgType = w2.wImgType = uint16_t(page->dwImgType);
    src.dwWidth = page->dwNumHPxl;
    src.dwHeight = page->dwNumVPxl;
    src.lpBits = iiPageBits(page);
    src.dwBytesPerLine = page->dwLineBytes;
    src.dwLines = page->dwNumLines;
    dst.dwWidth = e.width;
    dst.dwHeight = e.height;
    // The sizing call must come first: it supplies the line bytes and line counts used for the
    // allocations below. Bit 1 of its result asks for the first work buffer and bit 2 for the
    // second, so 3 means both, and a buffer not asked for stays empty.
    const uint8_t needs = size(&src, &dst, &w1, &w2);
    std::vector<uint8_t> a((needs & 1) ? size_t(w1.dwBytesPerLine) * w1.dwLines : 0);
    std::vector<uint8_t> c((needs & 2) ? size_t(w2.dwBytesPerLine) * w2.dwLines : 0);
    w1.lpBits = a.data();
    w2.lpBits = c.data();
    // Rows are rounded up to a multiple of four bytes, 261 becoming 264. This has to precede the
    // allocation, so that the buffer and the stride handed to the library agree.
    dst.dwBytesPerLine = (dst.dwBytesPerLine + 3) & ~3u;
    std::vector<uint8_t> bits(size_t(dst.dwBytesPerLine) * dst.dwLines);
    dst.lpBits = bits.data();
    // The buffers above are allocated anew in every pass, so their cost counts towards the
    // library's time as well.
    benchmark::DoNotOptimize(make(&src, &dst, &w1, &w2, nullptr));
  }
  iiGlobalFree(page);
  state.SetLabel(state.range(0) ? "A4 300 dpi colour" : "A4 fax");
}
BENCHMARK(BM_RetouchThumbnailAlone)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
