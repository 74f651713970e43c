// CFdrDocCtrl: the page a tile shows and the order of its pages.  Turning
// the page makes the tile the selected document (with notify, the only
// one); a page out of range beeps.  A new page order reads every page that
// moves before writing any of them, so any permutation is possible, and
// writes back what it already wrote when a write fails, so that no page is
// lost or doubled.  A page is moved as its stored bytes: its page file,
// kept aside first, is copied into its new place with its stored thumbnail
// and annotations, and no pixel is decoded or coded again.  Attached files
// follow their pages.
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/page_buffers.h>
#include <paperdesk/paperdesk_view.h>
#include <plat/ui/beep.h>
#include <plat/ui/cursors.h>

#include <QWidget>
#include <algorithm>
#include <scribe/records.h>

#include "document_journal.h"
#include "kept_page_files.h"
#include "store_app.h"

namespace paperdesk {

namespace {

// Page `t` of the tile to be written elsewhere: a reference to its page
// file as `kept` keeps it, with the page's stored thumbnail and its own
// annotations; with its pixels when it has no page file (a page stored
// inline) or the file cannot be kept.  None when it cannot be read.
II_PGINFO* movingPage(CFdrDocCtrl& tile, uint32_t t, KeptPageFiles& kept) {
  II_PGINFO* page = nullptr;
  PageFileReference own;
  if (tile.GetPageInformation(&page, t, false, false) && page && readPageFileReference(page->PgImg, own)) {
    const std::string path = kept.keep(own.path);
    if (!path.empty()) {
      freeMemoryBlock(page->PgImg);
      page->PgImg = makePageFileReference({own.pageFileFlag, own.page, path});
      if (GetMemoryBlockPointer(&page->PgImg)) return page;
    }
  }
  FreeOfPageInformation(&page);
  if (tile.GetPageInformation(&page, t, false, true) && page) return page;
  FreeOfPageInformation(&page);
  return nullptr;
}

}  // namespace

std::function<bool(QWidget*, const std::vector<std::string>&, uint32_t, uint32_t, uint32_t&)>
    CFdrDocCtrl::pageSpecificationDialog;
std::function<bool(QWidget*, const std::vector<std::string>&, FolderNo, DocumentNo, std::vector<uint32_t>&)>
    CFdrDocCtrl::pageRearrangeDialog;

void CFdrDocCtrl::makeSelected() {
  if (GetSelectStatus(false)) return;
  Select(true, true, true, 0);
  SetInputFocus();
  if (window_) window_->raise();
  repaint();
}

int CFdrDocCtrl::SetCurrentPage(uint32_t page, bool notify) {
  trace("SetCurrentPage");
  if (openStatus) return 0;
  DocumentInformation* r = LockDocumentInformation(false);
  if (!r) return 0;
  if (notify) theApp().AllUnselectionOfFolderDocument(int(document_));
  makeSelected();
  int ok = 0;
  if (page >= 1 && page <= r->pageCount) {
    plat::ui::CursorOverride wait(Qt::WaitCursor);
    r->currentPage = page;
    r->status = UpdateThumbnailCache() ? 1 : 0;
    repaint();
    pageNo_.SetCurrentPage(page);
    ok = 1;
  } else {
    plat::ui::messageBeep();
  }
  UnlockDocumentInformation(r, false);
  return ok;
}

uint32_t CFdrDocCtrl::GetCurrentPage() {
  DocumentInformation* r = LockDocumentInformation(false);
  if (!r) return 0;
  const uint32_t page = r->currentPage;
  UnlockDocumentInformation(r, false);
  return page;
}

namespace {
enum class Turn { Up, Down };
}  // namespace

static int turnPage(CFdrDocCtrl& t, bool notify, Turn turn) {
  if (t.openStatus) return 0;
  DocumentInformation* r = t.LockDocumentInformation(false);
  if (!r) return 0;
  if (notify) theApp().AllUnselectionOfFolderDocument(int(t.documentNo()));
  int ok = 0;
  const bool possible = turn == Turn::Up ? r->currentPage < r->pageCount : r->currentPage >= 2;
  if (possible) {
    ok = t.SetCurrentPage(turn == Turn::Up ? r->currentPage + 1 : r->currentPage - 1, true);
    theApp().CancelUndo();
  } else {
    plat::ui::messageBeep();
  }
  t.UnlockDocumentInformation(r, false);
  return ok;
}

int CFdrDocCtrl::CurrentPageUp(bool notify) {
  trace("CurrentPageUp");
  return turnPage(*this, notify, Turn::Up);
}

int CFdrDocCtrl::CurrentPageDown(bool notify) {
  trace("CurrentPageDown");
  return turnPage(*this, notify, Turn::Down);
}

namespace {

// A page dialog of the tile: the record locked, the dialog's texts, and the
// tile's window (made on demand) as its owner, hidden or ended again when
// the tile is out of view.  0 while the document is open, without a record
// or without a window; else what `run` gives.
template <class Run>
int withPageDialog(CFdrDocCtrl& t, int (CPaperdeskView::*textsOf)(std::vector<std::string>&) const, Run run) {
  if (t.openStatus) return 0;
  DocumentInformation* r = t.LockDocumentInformation(false);
  if (!r) return 0;
  std::vector<std::string> texts;
  (CPaperdeskView().*textsOf)(texts);
  int ok = 0;
  if (QWidget* owner = t.windowOnDemand()) {
    ok = run(owner, texts, *r);
    t.releaseWindowOnDemand();
  }
  t.UnlockDocumentInformation(r, false);
  return ok;
}

}  // namespace

int CFdrDocCtrl::SpecificationCurrentPage() {
  trace("SpecificationCurrentPage");
  return withPageDialog(*this, &CPaperdeskView::GetPageSpecificationDialogTexts,
                        [this](QWidget* owner, const std::vector<std::string>& texts, DocumentInformation& r) {
                          uint32_t chosen = r.currentPage;
                          if (pageSpecificationDialog &&
                              pageSpecificationDialog(owner, texts, r.currentPage, r.pageCount, chosen)) {
                            SetCurrentPage(chosen, true);
                            theApp().CancelUndo();
                          }
                          return 1;
                        });
}

int CFdrDocCtrl::PageRearrange() {
  trace("PageRearrange");
  return withPageDialog(*this, &CPaperdeskView::GetPageRearrangeDialogTexts,
                        [this](QWidget* owner, const std::vector<std::string>& texts, DocumentInformation&) {
                          std::vector<uint32_t> numbers;
                          return pageRearrangeDialog && pageRearrangeDialog(owner, texts, folder_, document_, numbers)
                                     ? RearrangePages(numbers)
                                     : 0;
                        });
}

int CFdrDocCtrl::RearrangePages(const std::vector<uint32_t>& newNumbers) {
  trace("RearrangePages");
  if (openStatus) return 0;
  // A crash before the end leaves the document as it was.
  const DocumentJournal journal(*this, DocumentJournal::Kind::Change);
  if (!journal.kept()) return 0;
  DocumentInformation* r = LockDocumentInformation(false);
  if (!r) return 0;
  const uint32_t pages = r->pageCount;
  // The new numbers must be a permutation of 1 to the page count.
  std::vector<uint32_t> target(pages);
  for (uint32_t t = 1; t <= pages; ++t) target[t - 1] = t <= newNumbers.size() ? newNumbers[t - 1] : t;
  std::vector<uint32_t> sorted = target;
  std::sort(sorted.begin(), sorted.end());
  for (uint32_t t = 1; t <= pages; ++t)
    if (sorted[t - 1] != t) {
      UnlockDocumentInformation(r, false);
      return 0;
    }

  plat::ui::CursorOverride wait(Qt::WaitCursor);
  theApp().SetProgressStatus(1, 0, 0);
  float progress = 0;
  // Collect: every page that moves, its stored bytes kept before anything
  // is written (the kept files go when the order is written or put back).
  KeptPageFiles kept;
  std::vector<II_PGINFO*> moving(pages, nullptr);  // by old number
  std::vector<uint32_t> oldNumbers;
  for (uint32_t t = 1; t <= pages; ++t) {
    if (target[t - 1] != t) {
      if (II_PGINFO* page = movingPage(*this, t, kept)) {
        page->dwPgNo = target[t - 1];
        moving[t - 1] = page;
        oldNumbers.push_back(t);
      }
    }
    progress += 50.0f / float(pages);
    theApp().SetProgressStatus(1, uint32_t(progress + 0.5f), 0);
  }
  // A page that could not be read keeps its place, and so must the page
  // that would have gone there: only a closed set of moves is written.
  bool changed = true;
  while (changed) {
    changed = false;
    for (uint32_t t : oldNumbers) {
      II_PGINFO*& page = moving[t - 1];
      if (page && !moving[page->dwPgNo - 1]) {
        FreeOfPageInformation(&page);
        changed = true;
      }
    }
  }
  std::erase_if(oldNumbers, [&](uint32_t t) { return moving[t - 1] == nullptr; });

  OriginalDataInformation* list = nullptr;
  if (r->type == 1 && (list = LockOriginalDataInformation(true))) {
    for (uint32_t i = 0; i < list->count; ++i) list->entries()[i].mark = 0;
    UnlockOriginalDataInformation(list, true);
  }
  bool ok = true;
  std::vector<std::pair<uint32_t, uint32_t>> written;
  for (uint32_t t : oldNumbers) {
    II_PGINFO* page = moving[t - 1];
    const uint32_t to = page->dwPgNo;
    written.emplace_back(t, to);  // a write that fails may have touched its page too
    if (!UpdatePage(page, true)) {
      ok = false;
      break;
    }
    progress += 50.0f / float(oldNumbers.size());
    theApp().SetProgressStatus(1, uint32_t(std::min(progress, 100.0f) + 0.5f), 0);
  }
  if (!ok) {
    // Each page written goes back to its old place from the copy read
    // before the writes: the pages written over were all read first.
    for (auto& [from, to] : written) {
      II_PGINFO* original = moving[to - 1];
      if (!original) continue;
      original->dwPgNo = to;
      UpdatePage(original, true);
    }
    written.clear();
  }
  if (ok && r->type == 1 && (list = LockOriginalDataInformation(true))) {
    for (const auto& [from, to] : written)
      for (uint32_t i = 0; i < list->count; ++i) {
        OriginalDataEntry& e = list->entries()[i];
        if (!e.mark && e.page == from) {
          e.page = to;
          e.mark = 1;
        }
      }
    UnlockOriginalDataInformation(list, true);
  }
  for (II_PGINFO*& page : moving)
    if (page) FreeOfPageInformation(&page);

  theApp().CancelUndo();
  if (!UpdateThumbnailCache()) {
    if (!(r->type == 1 && r->pageCount == 0)) r->status = 0;
  } else if (cache_) {
    UpdateControlSize(true, false);
    MovePageControls();
  }
  repaint();
  theApp().SetProgressStatus(0, 0, 0);
  UnlockDocumentInformation(r, false);
  return ok;
}

}  // namespace paperdesk
