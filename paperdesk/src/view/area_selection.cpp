// AreaSelection: selecting and unselecting documents (one, all, all
// but one, those in a rubber band), selection numbers without gaps, cut
// marks, the status refresh, the totals of the selection, and paging the
// first selected document.
#include <paperdesk/app.h>
#include <plat/ui/pump_messages.h>

#include <algorithm>
#include <optional>

#include "area_selection.h"

#include "arrangement.h"
#include "document_area.h"
#include "list_control.h"
#include "store_app.h"
#include "view_log.h"

namespace paperdesk {

namespace {

// Holds a shared folder's handling lock for the length of an operation;
// `held` is false when another computer or user has it.
class HeldLock {
 public:
  // Takes the lock at once and keeps the answer in held, so every user has to test held before
  // touching the folder's records. A refusal is logged here, which spares the callers from
  // reporting it.
  HeldLock(CPaperdeskView& store, FolderNo folder) : store_(store), folder_(folder) {
    held = store.SetDocumentHandlingInformation(folder, &token_) != 0;
    if (!held) store.LogOtherUserHandling(folder);
  }
  ~HeldLock() {
    // Only a lock that was really obtained is given back, with the token that
    // SetDocumentHandlingInformation received; after a refusal there is nothing of this holder's
    // to release.
    if (held) store_.ResetDocumentHandlingInformation(folder_, &token_);
  }
  bool held = false;

 private:
  CPaperdeskView& store_;
  // Kept as a copy, so the release names the folder that was locked even if the open folder has
  // changed meanwhile.
  FolderNo folder_;
  int token_ = 0;
};

}  // namespace

// Returns 0 when the document has no row in the open folder. One row number serves both the list
// item and the tile, and the form on view decides which of them is driven.
int AreaSelection::SelectFolderDocument(DocumentNo document) {
  pane_.wait();
  const int row = pane_.rowOfDocument(document);
  if (row < 0) return 0;
  if (pane_.viewMode() == 1) {
    pane_.list()->topLevelItem(row)->setSelected(true);  // the list's notification selects the tile
    return 1;
  }
  // In the thumbnail form no list notification is relied on, so the tile is selected directly.
  pane_.tileOfRow(row)->Select(true, true, true, 0);
  return 1;
}

int AreaSelection::UnselectFolderDocument(DocumentNo document) {
  pane_.wait();
  const int row = pane_.rowOfDocument(document);
  int result = 0;
  if (row >= 0) {
    if (pane_.viewMode() == 1) pane_.list()->topLevelItem(row)->setSelected(false);
    else pane_.tileOfRow(row)->Unselect(true, true, true);
    result = 1;
  }
  // Reached for an unknown document too: the undo step is dropped even when the result is 0.
  theApp().CancelUndo();
  return result;
}

int AreaSelection::CutFolderDocument(DocumentNo document) {
  pane_.wait();
  const int row = pane_.rowOfDocument(document);
  if (row < 0) return 0;
  // The mark is set on the tile alone, so the list has to be told to repaint or its row would keep
  // the old look.
  pane_.tileOfRow(row)->Cuting();
  pane_.list()->viewport()->update();
  return 1;
}

int AreaSelection::UncutFolderDocument(DocumentNo document) {
  pane_.wait();
  const int row = pane_.rowOfDocument(document);
  if (row < 0) return 0;
  pane_.tileOfRow(row)->Uncuting();
  pane_.list()->viewport()->update();
  return 1;
}

int AreaSelection::AllUpdateStatusOfFolderDocument() {
  const ViewTiming timing("Document all update status : ");
  // An empty area or a folder that is not shared counts as done, so 0 is left to mean that the
  // handling lock was refused.
  if (pane_.store.tiles.empty() || pane_.facts_.kind != SharedFolder) return 1;
  // One lock spans the whole loop and is released on return, instead of being taken anew for each
  // tile.
  HeldLock lock(pane_.store, pane_.store.openFolder);
  if (!lock.held) return 0;
  for (int r = 0; r < pane_.rowCount(); ++r)
    if (CFdrDocCtrl* t = pane_.tileOfRow(r)) t->UpdateDocumentStatus();
  timing.end(pane_.store.tiles.size());
  return 1;
}

int AreaSelection::AllSelectionOfFolderDocument() {
  const ViewTiming timing("Document all select : ");
  if (pane_.store.tiles.empty()) return 0;
  CPaperdeskApp& app = theApp();
  pane_.wait();
  const bool many = pane_.rowCount() > 100;
  std::optional<plat::ui::WaitCursor> cursor;
  if (many) cursor.emplace();
  // Existing selection numbers are closed up first, so that the new ones can follow on directly:
  // with three documents selected, the next tiles get 4, 5 and so on.
  pane_.store.ReoderSelectNumberOfSelectedFolderDocument();
  uint32_t selected = app.GetNumberOfSelectedDocuments();
  uint32_t attachOnly = app.GetNumberOfSelectedAttachOnlyDocuments();
  // Each row's share of 100 percent: 250 rows advance the progress by 0.4 each. Rows that are
  // skipped advance it too, so it still reaches the end.
  const float step = 100.0f / float(pane_.rowCount());
  float done = 0;
  for (int r = 0; r < pane_.rowCount(); ++r) {
    CFdrDocCtrl* t = pane_.tileOfRow(r);
    // Tiles already selected keep their number. The counters and the list row change only when the
    // tile accepts the selection, so a refusal leaves no gap in the numbers.
    if (t && !pane_.rowSelected(r) && t->Select(false, false, false, selected + 1)) {
      pane_.markRow(r, true);
      ++selected;
      if (attachOnlyDocument(*t)) ++attachOnly;
    }
    done += step;
    pane_.progress(many, done);
  }
  if (many) app.SetProgressStatus(0, 0, 0);
  // The totals were counted locally and go to the app once, after the loop; leaving the loop early
  // would make them disagree with the tiles.
  app.SetNumberOfSelectedDocuments(selected);
  app.SetNumberOfSelectedAttachOnlyDocuments(attachOnly);
  pane_.redraw();
  app.CancelUndo();
  timing.end(pane_.store.tiles.size());
  return 1;
}

// Unselects everything except document `keep`; 0 keeps none. If `keep` is not among the selected
// documents, the result is an empty selection, as it is not selected here.
int AreaSelection::AllUnselectionOfFolderDocument(int keep) {
  const ViewTiming timing("Document unselect : ");
  if (pane_.store.tiles.empty()) return 0;
  CPaperdeskApp& app = theApp();
  const std::vector<int> rows = pane_.selectedRows();
  // Nothing was selected, so this succeeds without dropping the undo step.
  if (rows.empty()) return 1;
  pane_.wait();
  std::optional<plat::ui::WaitCursor> cursor;
  if (rows.size() > 100) cursor.emplace();
  CFdrDocCtrl* kept = nullptr;
  for (int r : rows) {
    CFdrDocCtrl* t = pane_.tileOfRow(r);
    if (!t) continue;
    if (keep != 0 && t->GetDocumentNo() == DocumentNo(keep)) {
      kept = t;
      continue;
    }
    t->Unselect(false, true, false);
    pane_.markRow(r, false);
  }
  if (kept) {
    // The kept tile may have had any number, say 7; as the only one left it must become number 1,
    // and the app's counts are set to match it.
    pane_.store.ReoderSelectNumberOfSelectedFolderDocument();
    kept->SetSelectedNumber(1, false);
    app.SetNumberOfSelectedDocuments(1);
    app.SetNumberOfSelectedAttachOnlyDocuments(attachOnlyDocument(*kept) ? 1 : 0);
  } else {
    app.SetNumberOfSelectedDocuments(0);
    app.SetNumberOfSelectedAttachOnlyDocuments(0);
  }
  app.CancelUndo();
  pane_.redraw();
  timing.end(pane_.store.tiles.size());
  return 1;
}

// Marks the tiles the band touches while leaving the real selection, the list rows and the app's
// counts alone. Tiles the band no longer meets are released in the same pass, so it can be called
// again for each new band.
int AreaSelection::TemporarySelectionOfFolderDocumentInTheArea(const TileRect& band) {
  for (const auto& t : pane_.store.tiles) {
    TileRect r;
    if (!t || !t->GetControlRect(r)) continue;
    if (bandMeets(r, band))
      t->TemporarySelection();
    else
      t->TemporarySelectionRelease();
  }
  return 1;
}

int AreaSelection::TemporarySelectionReleaseOfFolderDocument() {
  for (const auto& t : pane_.store.tiles)
    if (t) t->TemporarySelectionRelease();
  return 1;
}

// Makes the selection equal to what the band meets, for tiles that have a window. Tiles whose
// state already fits are not touched and so keep their selection numbers. Returns 0 in the list
// form.
int AreaSelection::SelectionOfFolderDocumentInTheArea(const TileRect& band) {
  const ViewTiming timing("Document select in the area : ");
  if (pane_.viewMode() == 1) return 0;
  CPaperdeskApp& app = theApp();
  pane_.wait();
  std::optional<plat::ui::WaitCursor> cursor;
  if (pane_.rowCount() > 100) cursor.emplace();
  CFdrDocCtrl* last = nullptr;
  for (int row = 0; row < pane_.rowCount(); ++row) {
    CFdrDocCtrl* t = pane_.tileOfRow(row);
    TileRect r;
    // Tiles out of view have no window and keep their state.
    if (!t || !t->window() || !t->GetControlRect(r)) continue;
    const bool inBand = bandMeets(r, band);
    const bool selected = t->GetSelectStatus(false) != 0;
    if (inBand && !selected && t->Select(false, false, true, 0)) {
      pane_.markRow(row, true);
      // Ends as the last newly selected tile in row order, which gets the input focus below; if
      // the band added none, the focus stays where it was.
      last = t;
    } else if (!inBand && selected && t->Unselect(true, true, false)) {
      pane_.markRow(row, false);
    }
  }
  // Done once after the loop rather than for each tile that changed.
  app.UpdateSelectedDataSize();
  pane_.redraw();
  if (last) last->SetInputFocus();
  app.CancelUndo();
  timing.end(app.GetNumberOfSelectedDocuments());
  return 1;
}

void AreaSelection::GetSelectedTotals(uint32_t& pages, uint64_t& bytes) {
  // Both results are zeroed before the early returns, so a refused lock gives the caller the same
  // answer as an empty selection.
  pages = bytes = 0;
  if (pane_.store.tiles.empty()) return;
  HeldLock lock(pane_.store, pane_.store.openFolder);
  if (!lock.held) return;
  // Summed in 64 bits so that the limit below sees the true page total; in 32 bits a sum of
  // 4,294,967,296 would already have become 0.
  uint64_t pageSum = 0, byteSum = 0;
  std::vector<CFdrDocCtrl*> chosen;
  for (int r : pane_.selectedRows())
    if (CFdrDocCtrl* t = pane_.tileOfRow(r)) chosen.push_back(t);
  // Each record as the area keeps it, visited only when it changed since.
  pane_.store.addTotalsOf(chosen, pageSum, byteSum);
  // The pages held at the largest 32-bit count rather than wrapped round;
  // the bytes whole, a Desktop of several gigabytes among them.
  pages = uint32_t(std::min<uint64_t>(pageSum, UINT32_MAX));
  bytes = byteSum;
}

// Makes the full walk under the lock and discards the bytes; a caller that needs both figures
// should call GetSelectedTotals once.
uint32_t AreaSelection::GetSelectedPageCount() {
  uint32_t pages = 0;
  uint64_t bytes = 0;
  GetSelectedTotals(pages, bytes);
  return pages;
}

uint64_t AreaSelection::GetSelectedDataSize() {
  uint32_t pages = 0;
  uint64_t bytes = 0;
  GetSelectedTotals(pages, bytes);
  return bytes;
}

// Passes the number that left the selection to each tile still selected, so that the numbers close
// up.
int AreaSelection::DeleteSelectNumberOfSelectedFolderDocument(uint32_t removed) {
  const ViewTiming timing("Delete select number : ");
  CPaperdeskApp& app = theApp();
  pane_.wait();
  for (int r : pane_.selectedRows())
    if (CFdrDocCtrl* t = pane_.tileOfRow(r)) t->DecrementSelectedNumber(removed, true);
  // The count is only read here, so the caller must have lowered it already for the last remaining
  // document to become the current selection.
  if (app.GetNumberOfSelectedDocuments() == 1)
    for (int r : pane_.selectedRows())
      if (CFdrDocCtrl* t = pane_.tileOfRow(r); t && t->GetSelectedNumber(false) == 1)
        app.SetCurrentSelection(2, t->GetFolderNo(), t->GetDocumentNo());
  timing.end(app.GetNumberOfSelectedDocuments());
  return 1;
}

// --- paging the first selected document ------------------------------------------------------

namespace {

// Turns the page of the first selected document in list order that
// `turn` accepts; the tile narrows the selection to itself.
template <class Turn>
int turnFirstSelected(CPaperdeskViewPane& pane, Turn turn) {
  std::optional<plat::ui::WaitCursor> cursor;
  // The rows are collected before any page is turned, because the turn itself changes the
  // selection.
  const std::vector<int> rows = pane.selectedRows();
  if (rows.size() > 100) cursor.emplace();
  for (int r : rows)
    if (CFdrDocCtrl* t = pane.tileOfRow(r); t && turn(*t)) break;
  theApp().CancelUndo();
  return 1;
}

}  // namespace

int AreaSelection::PageUpOfSelectedFolderDocument() {
  pane_.wait();
  // The comma drops the result of the page turn and answers true, so the walk stops at the first
  // selected tile even if its page could not move.
  return turnFirstSelected(pane_, [](CFdrDocCtrl& t) { return t.CurrentPageUp(true), true; });
}

int AreaSelection::PageDownOfSelectedFolderDocument() {
  pane_.wait();
  return turnFirstSelected(pane_, [](CFdrDocCtrl& t) { return t.CurrentPageDown(true), true; });
}

int AreaSelection::ChangeFirstPageOfSelectedFolderDocument() {
  pane_.wait();
  return turnFirstSelected(pane_, [](CFdrDocCtrl& t) { return t.SetCurrentPage(1, true), true; });
}

int AreaSelection::ChangeEndPageOfSelectedFolderDocument() {
  pane_.wait();
  // Pages count from 1, so the number of pages is also the last page's number.
  return turnFirstSelected(pane_, [](CFdrDocCtrl& t) { return t.SetCurrentPage(t.GetNumberOfPages(), true), true; });
}

int AreaSelection::ChangeCurrentPageOfSelectedFolderDocument(uint32_t page) {
  pane_.wait();
  // There is no page 0; the call succeeds without touching the selection or the undo step.
  if (page == 0) return 1;
  // Documents too short for the page are passed over: with selected documents of 3, 5 and 12
  // pages, page 10 is shown in the third. The result is 1 even if none is long enough.
  return turnFirstSelected(
      pane_, [page](CFdrDocCtrl& t) { return t.GetNumberOfPages() >= page && t.SetCurrentPage(page, true); });
}

int AreaSelection::SpecificationCurrentPageOfSelectedFolderDocument() {
  pane_.wait();
  // A cancelled dialog leaves the selection; the next document's follows.
  return turnFirstSelected(pane_, [](CFdrDocCtrl& t) { return t.SpecificationCurrentPage() != 0; });
}

int AreaSelection::PageRearrangeOfSelectedFolderDocument() {
  pane_.wait();
  // Unlike the paging methods, this goes through all selected documents; one that is in use
  // reports its error and the loop carries on with the next.
  for (int r : pane_.selectedRows()) {
    CFdrDocCtrl* t = pane_.tileOfRow(r);
    if (!t) continue;
    if (t->IsDocumentInUse())
      t->ShowOperationErrorMessage();
    else
      t->PageRearrange();
  }
  theApp().CancelUndo();
  return 1;
}

}  // namespace paperdesk
