// The document area's page corrections against the image correction
// library alone on the same pages in memory (goal: within 2x, the store's
// rewrite of every page included): every page of a 50-page fax document
// (A4 fine, 1728 x 2287 at 200 dpi, with long ruled lines slanted by 2
// degrees) and of a 5-page A4 300 dpi colour document turned a quarter
// turn, and the fax document straightened (slant detection and the turn
// by the angle).  Items are pages, so the rates read as pages a second.
#include <benchmark/benchmark.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/thumbnails.h>
#include <retouch/ic_functions.h>
#include <testkit/paperdesk_buffers.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "document_area.h"
#include "page_corrections.h"
#include "area_program.h"

// Named, since the program's sources are compiled together.
namespace corrections_bench {

using paperdesk::backgroundFillByte;
using paperdesk::blockData;
using paperdesk::CFdrDocCtrl;
using paperdesk::Correction;
using paperdesk::correctPage;
using paperdesk::CPaperdeskApp;
using paperdesk::CPaperdeskView;
using paperdesk::CreateThumbnailImage;
using paperdesk::DocumentNo;
using paperdesk::emptyBlock;
using paperdesk::FolderFacts;
using paperdesk::FolderNo;
using paperdesk::FreeOfImageInformation;
using paperdesk::FreeOfPageInformation;
using paperdesk::globalBlock;
using paperdesk::icImageOf;
using paperdesk::newPageInformation;
using paperdesk::RetouchEntry;

bool smoke() { return std::getenv("NORVALENT_BENCH_SMOKE") != nullptr; }
uint32_t faxPages() { return smoke() ? 4 : 50; }
uint32_t colourPages() { return smoke() ? 1 : 5; }

template <RetouchEntry E, class F>
F ic(CPaperdeskApp& app) {
  return app.retouch.entry<F>(E);
}
#define IC(app, name) ic<RetouchEntry::name, decltype(&::name)>(app)

// A fax page of long ruled lines slanted by 2 degrees.
II_PGIMGINFO* slantedFaxPage(CPaperdeskApp& app) {
  II_PGIMGINFO* straight = pdtest::pageImage({0, 1728, 2287, 200});
  std::memset(iiPageBits(straight), 0xFF, straight->dwImgSize);
  for (uint32_t y = 150; y + 3 < 2150; y += 60)
    for (uint32_t t = 0; t < 3; ++t)
      std::memset(iiPageBits(straight) + size_t(y + t) * straight->dwLineBytes + 150 / 8, 0, (1580 - 150) / 8);
  II_PGIMGINFO* turned = pdtest::pageImage({0, 1728, 2287, 200});
  std::memset(iiPageBits(turned), 0xFF, turned->dwImgSize);
  IC_IMAGE s = icImageOf(*straight), d = icImageOf(*turned);
  IC(app, icRotationBySpecificationAngle)(-2.0, &s, &d, nullptr);
  iiGlobalFree(straight);
  return turned;
}

// The folder of one benchmark's program, removed with all in it once the
// program has ended: its colour document alone is over 130 MB.
struct RunFolder {
  std::string path;
  RunFolder() {
    char t[] = "/tmp/paperdesk_corrections_bench_XXXXXX";
    if (const char* made = ::mkdtemp(t)) path = made;
  }
  ~RunFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

// A program of its own for one benchmark: the frame over the real tree
// and area and one Desktop folder with the two documents.  It ends the
// image file library it started and gives the application object that
// was live before back, so that the other benchmarks start as alone.
struct CorrectionBench : RunFolder, pdbench::AreaProgram {
  DocumentNo fax = 0, colour = 0;
  std::vector<II_PGIMGINFO*> faxImages, colourImages;

  CorrectionBench() : AreaProgram(pdbench::programFolderCopy(path)) {
    const FolderNo folder = app->CreateFolder(0, "Faxes", app->desktopPath() + "Faxes");
    II_PGIMGINFO* faxPage = slantedFaxPage(*app);
    fax = make(folder, "Fax", faxPages(), faxPage);
    iiGlobalFree(faxPage);
    II_PGIMGINFO* colourPage = pdtest::pageImage({6, 2480, 3508, 300});
    colour = make(folder, "Colour", colourPages(), colourPage);
    iiGlobalFree(colourPage);
    app->SetCurrentSelection(1, folder, 0);
    if (area().GetNumberOfFolderDocumentControls() == 0) area().OpenSelectFolder(0);
    faxImages = images(fax);
    colourImages = images(colour);
  }
  ~CorrectionBench() {
    for (auto* i : faxImages) iiGlobalFree(i);
    for (auto* i : colourImages) iiGlobalFree(i);
  }
  DocumentNo make(FolderNo folder, const std::string& name, uint32_t pages, const II_PGIMGINFO* page) {
    CPaperdeskView& view = area().store;
    FolderFacts facts;
    view.folderFacts(folder, facts);
    const DocumentNo number = view.GetNewDocumentNo(folder);
    std::vector<II_PGINFO*> list{nullptr};
    for (uint32_t p = 1; p <= pages; ++p) {
      auto* copy = static_cast<II_PGIMGINFO*>(iiGlobalAlloc(page->dwSize));
      std::memcpy(copy, page, page->dwSize);
      II_PGINFO* info = newPageInformation(p);
      info->PgImg = globalBlock(copy);
      info->Tmb = globalBlock(pdtest::pageThumbnail({}));
      list.push_back(info);
    }
    uint8_t* info = pdtest::imageInformation(name, list);
    CFdrDocCtrl tile;
    tile.SetFolder(folder, facts.path, facts.kind, true);
    tile.SetDocumentNo(number);
    tile.CreateNewDocument(info, 0, nullptr);
    FreeOfImageInformation(&info);
    tile.SetDocumentNo(0);
    return number;
  }
  // The stored pages' images, read once, for the library's own runs.
  std::vector<II_PGIMGINFO*> images(DocumentNo d) {
    std::vector<II_PGIMGINFO*> out;
    CFdrDocCtrl* t = area().store.FindTile(d);
    for (uint32_t p = 1; t && p <= t->GetNumberOfPages(); ++p) {
      II_PGINFO* page = nullptr;
      t->GetPageInformation(&page, p, false, true);
      out.push_back(static_cast<II_PGIMGINFO*>(blockData(page->PgImg)));
      page->PgImg = emptyBlock();  // kept: the page information goes
      FreeOfPageInformation(&page);
    }
    return out;
  }
};

void BM_RotateDocument(benchmark::State& state) {
  CorrectionBench b;
  const bool colour = state.range(0) != 0;
  const DocumentNo d = colour ? b.colour : b.fax;
  const size_t pages = colour ? b.colourImages.size() : b.faxImages.size();
  int code = 1;
  for (auto _ : state) {
    if (!b.area().RotationFolderDocument(d, code)) state.SkipWithError("the turn failed");
    code = code == 1 ? 3 : 1;  // back and forth, so that every run turns the same pages
  }
  state.SetItemsProcessed(int64_t(state.iterations() * pages));
  state.SetLabel(colour ? "A4 300 dpi colour" : "A4 fax");
}
BENCHMARK(BM_RotateDocument)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The peer: the quarter turn of every page in memory, into a new block
// each time as the area's turn does.
void BM_RetouchRotationAlone(benchmark::State& state) {
  CorrectionBench b;
  const bool colour = state.range(0) != 0;
  const auto& images = colour ? b.colourImages : b.faxImages;
  const auto rotate = IC(*b.app, icRotationBySimpleAngle);
  for (auto _ : state) {
    for (II_PGIMGINFO* page : images) {
      IC_IMAGE s = icImageOf(*page);
      const uint32_t line = IC(*b.app, icCalculateBytesOf1Line)(page->dwImgType, page->dwNumVPxl);
      std::unique_ptr<uint8_t[]> out(new uint8_t[size_t(line) * page->dwNumHPxl]);
      IC_IMAGE d = s;
      d.dwWidth = page->dwNumVPxl;
      d.dwHeight = page->dwNumHPxl;
      d.dwBytesPerLine = line;
      d.dwLines = page->dwNumHPxl;
      d.lpBits = out.get();
      benchmark::DoNotOptimize(rotate(1, &s, &d, nullptr));
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations() * images.size()));
  state.SetLabel(colour ? "A4 300 dpi colour" : "A4 fax");
}
BENCHMARK(BM_RetouchRotationAlone)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The store's side of the colour turn alone: every colour page given a
// thumbnail and written back from its image in memory, as the turn writes
// its turned pages (the same files each run).
void BM_RewriteColourPages(benchmark::State& state) {
  CorrectionBench b;
  CFdrDocCtrl* t = b.area().store.FindTile(b.colour);
  for (auto _ : state) {
    for (uint32_t p = 1; p <= b.colourImages.size(); ++p) {
      II_PGINFO* page = newPageInformation(p);
      II_TMBINFO* thumbnail = nullptr;
      if (!CreateThumbnailImage(*b.colourImages[p - 1], &thumbnail, nullptr, 0)) state.SkipWithError("no thumbnail");
      page->PgImg = globalBlock(b.colourImages[p - 1]);
      page->Tmb = globalBlock(thumbnail);
      if (!t->UpdatePage(page, true)) state.SkipWithError("a page was not written");
      page->PgImg = emptyBlock();  // the image stays for the next run
      FreeOfPageInformation(&page);
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations() * b.colourImages.size()));
  state.SetLabel("A4 300 dpi colour");
}
BENCHMARK(BM_RewriteColourPages)->Unit(benchmark::kMillisecond);

// Straightening the fax document; its slanted pages are written back
// (untimed) before each run, so that every run corrects them all.
void BM_DeskewFaxDocument(benchmark::State& state) {
  CorrectionBench b;
  CFdrDocCtrl* t = b.area().store.FindTile(b.fax);
  const auto restore = [&] {
    for (uint32_t p = 1; p <= b.faxImages.size(); ++p) {
      II_PGINFO* page = newPageInformation(p);
      page->PgImg = globalBlock(b.faxImages[p - 1]);
      page->Tmb = globalBlock(pdtest::pageThumbnail({}));
      t->UpdatePage(page, true);
      page->PgImg = emptyBlock();
      FreeOfPageInformation(&page);
    }
  };
  for (auto _ : state) {
    state.PauseTiming();
    restore();
    state.ResumeTiming();
    uint32_t corrected = 0;
    for (uint32_t p = 1; p <= b.faxImages.size(); ++p) corrected += correctPage(*t, p, Correction::Slant) ? 1 : 0;
    if (corrected != b.faxImages.size()) state.SkipWithError("a page was not straightened");
  }
  state.SetItemsProcessed(int64_t(state.iterations() * b.faxImages.size()));
}
BENCHMARK(BM_DeskewFaxDocument)->Unit(benchmark::kMillisecond);

// The peer: the library's sizing, detection and turn by the angle on the
// same pages in memory.
void BM_RetouchSlantAlone(benchmark::State& state) {
  CorrectionBench b;
  CPaperdeskApp& app = *b.app;
  for (auto _ : state) {
    for (II_PGIMGINFO* page : b.faxImages) {
      IC_IMAGE s = icImageOf(*page);
      IC_IMAGE w[3]{};
      for (IC_IMAGE& x : w) x.wImgType = s.wImgType;
      IC(app, icCalculateMemorySizeForDetectionSlantAngle)(&s, &w[0], &w[1], &w[2]);
      std::vector<std::unique_ptr<uint8_t[]>> bits;
      for (IC_IMAGE& x : w) {
        bits.emplace_back(new uint8_t[size_t(x.dwBytesPerLine) * x.dwLines + 1]());
        x.lpBits = bits.back().get();
      }
      IC_PALETTE palette{};
      palette.wImgType = s.wImgType;
      palette.wColors = page->wNumColors;
      std::memcpy(palette.aEntry, page->byPalette, sizeof palette.aEntry);
      double angle = 0;
      IC(app, icDetectionSlantAngle)(&angle, &s, &palette, &w[0], &w[1], &w[2], nullptr);
      std::unique_ptr<uint8_t[]> out(new uint8_t[page->dwImgSize]);
      std::memset(out.get(), backgroundFillByte(*page), page->dwImgSize);
      IC_IMAGE d = s;
      d.lpBits = out.get();
      benchmark::DoNotOptimize(IC(app, icRotationBySpecificationAngle)(angle, &s, &d, nullptr));
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations() * b.faxImages.size()));
}
BENCHMARK(BM_RetouchSlantAlone)->Unit(benchmark::kMillisecond);

}  // namespace corrections_bench
