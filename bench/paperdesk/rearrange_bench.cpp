// The Page Rearrange dialog on a 200-page A4 fax document: the dialog
// shown (its strip makes a tile, with its thumbnail and annotations, for
// every page) against reading the same 200 thumbnails through the image
// file library alone; and a reversed order applied by the document tile
// against rewriting the 200 pages through the library.  Goals: the dialog
// shown under 1 s, the reorder within twice the page rewrites.
#include <benchmark/benchmark.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/image_information.h>
#include <plat/ui/script.h>
#include <testkit/paperdesk_buffers.h>

#include <cstdlib>
#include <memory>
#include <numeric>

#include "frame_fixture.h"
#include "page_dialogs.h"
#include "page_strip.h"

namespace {

using paperdesk::CFdrDocCtrl;
using paperdesk::CPageRearrangeDlg;
using paperdesk::CPaperdeskView;
using paperdesk::DesktopFolder;
using paperdesk::DocumentNo;
using paperdesk::FolderFacts;
using paperdesk::FreeOfImageInformation;
using paperdesk::InstallPageDialogs;
using paperdesk::ScribeEntry;
using pdbench::FrameBench;

// 200 pages and three runs each; 20 pages and one run for the benchmarks'
// smoke run.
bool rearrangeSmoke() { return std::getenv("NORVALENT_BENCH_SMOKE") != nullptr; }
// Both constants are set once, during static initialization, and only the presence of the variable
// counts: NORVALENT_BENCH_SMOKE=0 also gives the 20-page run.
const uint32_t kPages = rearrangeSmoke() ? 20 : 200;
// Must stay above the BENCHMARK lines, which read it in their own static initializers, run in file
// order.
const int kRuns = rearrangeSmoke() ? 1 : 3;

// The one stored document that the benchmarks here share, with what is needed to reach it both
// through the store and directly as a file.
struct RearrangeBench {
  FrameBench& base = FrameBench::get();
  DocumentNo document = 0;
  std::string path, image;

  // Builds the document on the first call and never deletes the object. Each benchmark calls this
  // before its timing loop, so the building is not measured.
  static RearrangeBench& get() {
    static RearrangeBench* b = [] {
      auto* s = new RearrangeBench;
      InstallPageDialogs();
      CPaperdeskView view;
      FolderFacts facts;
      view.folderFacts(s->base.folder, facts);
      s->path = facts.path;
      s->document = view.GetNewDocumentNo(s->base.folder);
      // tile() reads path and document, so both are set first. It is called on s because get()
      // would re-enter the static still being initialized.
      auto t = s->tile();
      // Index 0 is a null placeholder, so that page n sits at index n.
      std::vector<II_PGINFO*> list{nullptr};
      for (uint32_t n = 1; n <= kPages; ++n) list.push_back(pdtest::pixelPage(n, pdtest::kFaxPage));
      uint8_t* info = pdtest::imageInformation("Fax", list);
      t->CreateNewDocument(info, 0, nullptr);
      FreeOfImageInformation(&info);
      t->GetDocumentFileName(s->image, true, true);
      return s;
    }();
    return *b;
  }
  // A fresh control on each call, bound to the shared document; it carries nothing over from an
  // earlier run.
  std::unique_ptr<CFdrDocCtrl> tile() const {
    auto t = std::make_unique<CFdrDocCtrl>();
    t->SetFolder(base.folder, path, DesktopFolder, true);
    t->SetDocumentNo(document);
    return t;
  }
};

void BM_RearrangeDialogShown(benchmark::State& state) {
  RearrangeBench& b = RearrangeBench::get();
  std::vector<std::string> texts;
  CPaperdeskView().GetPageRearrangeDialogTexts(texts);
  for (auto _ : state) {
    plat::ui::script::Script script;
    uint32_t tiles = 0;
    // The answer is registered before the dialog opens: it counts the strip's tiles while the
    // dialog is up, then cancels so that the call below can return.
    script.dialog("Rearrangement of a page", [&](plat::ui::script::DialogDriver& d) {
      tiles = static_cast<CPageRearrangeDlg*>(d.dialog())->strip()->pageCount();
      d.click(CPageRearrangeDlg::IdCancel);
    });
    std::vector<uint32_t> numbers;
    CFdrDocCtrl::pageRearrangeDialog(b.base.frame.get(), texts, b.base.folder, b.document, numbers);
    // tiles starts at 0 in each run, so a dialog that never reached the handler fails here too.
    if (tiles != kPages) state.SkipWithError("the strip lacks pages");
  }
}
BENCHMARK(BM_RearrangeDialogShown)->Unit(benchmark::kMillisecond)->Iterations(kRuns);

void BM_ThumbnailsThroughTheLibrary(benchmark::State& state) {
  RearrangeBench& b = RearrangeBench::get();
  const auto info = b.base.app->scribe.entry<uint32_t (*)(ScribeInfoRequest*)>(ScribeEntry::ScribeGetInformation);
  for (auto _ : state) {
    for (uint32_t n = 1; n <= kPages; ++n) {
      // As the store asks: a thumbnail head of the document thumbnail size.
      auto request = std::make_unique<ScribeInfoRequest>();
      auto* head = static_cast<II_TMBINFO*>(iiGlobalAlloc(II_TMBINFO_SIZE));
      head->dwSize = II_TMBINFO_SIZE - 1;
      head->dwNumHPxl = head->dwNumVPxl = 120;
      head->dwChannelOrder = head->dwBottomUp = 1;
      request->byReq = FIRQ_TMBIMG;
      std::strncpy(request->szFileName, b.image.c_str(), 299);
      request->dwPgNo = n;
      request->byPgFileMode = 1;
      request->byPgFileForm = CFILEFRM_RQTN;
      // All three blocks state their size, but only the thumbnail's gets memory, matching the one
      // thing byReq asks for.
      request->PgImg.dwSize = request->Anno.dwSize = request->Tmb.dwSize = II_MEMBLK_SIZE;
      request->Tmb.dwKind = II_MEMBLK_GLOBAL;
      request->Tmb.hGlobal = request->Tmb.lpData = head;
      if (!info(request.get())) state.SkipWithError("a thumbnail read failed");
      // Frees what the handle holds after the call, since the library may have put its own block
      // there in place of head. A failed read does not leave the loop early, so its block is freed
      // as well.
      iiGlobalFree(request->Tmb.hGlobal ? request->Tmb.hGlobal : request->Tmb.lpData);
    }
  }
}
BENCHMARK(BM_ThumbnailsThroughTheLibrary)->Unit(benchmark::kMillisecond)->Iterations(kRuns);

void BM_ReversedOrderApplied(benchmark::State& state) {
  RearrangeBench& b = RearrangeBench::get();
  std::vector<uint32_t> reversed(kPages);
  // Filled from the back: with 200 pages the last element is 1 and the first 200. Page n trades
  // places with page 201 - n, and as the count is even no page keeps its place.
  std::iota(reversed.rbegin(), reversed.rend(), 1u);
  // The same list is applied in every run, so the second run undoes the first and each run has the
  // full set of pages to move. Making the control is part of the measured time.
  for (auto _ : state)
    if (!b.tile()->RearrangePages(reversed)) state.SkipWithError("the rearrangement failed");
}
BENCHMARK(BM_ReversedOrderApplied)->Unit(benchmark::kMillisecond)->Iterations(kRuns);

void BM_PagesRewrittenThroughTheLibrary(benchmark::State& state) {
  RearrangeBench& b = RearrangeBench::get();
  // A separate file, so the shared document is left alone. The name is appended directly, so path
  // has to end in a separator for the file to land in the folder.
  const std::string target = b.path + "rewrite.pdk";
  // One page's pixels serve for every write, made ahead of the loop so that only the writing is
  // timed.
  uint8_t* info = pdtest::imageInformation("Fax", {nullptr, pdtest::pixelPage(1, pdtest::kFaxPage)});
  for (auto _ : state)
    for (uint32_t n = 1; n <= kPages; ++n)
      if (!pdbench::writeDirect(*b.base.app, target, n, kPages, pdtest::pageOf(info, 1)))
        state.SkipWithError("a page write failed");
  // Freed only after the last run, because each write takes its page from this block.
  FreeOfImageInformation(&info);
}
BENCHMARK(BM_PagesRewrittenThroughTheLibrary)->Unit(benchmark::kMillisecond)->Iterations(kRuns);

}  // namespace
