// CPaperdeskViewPane: selecting and unselecting documents (one, all, all
// but one, those in a rubber band), selection numbers without gaps, cut
// marks, the status refresh, the totals of the selection, and paging the
// first selected document.
#include <paperdesk/app.h>
#include <plat/ui/pump_messages.h>

#include <algorithm>
#include <optional>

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
  HeldLock(CPaperdeskView& store, FolderNo folder) : store_(store), folder_(folder) {
    held = store.SetDocumentHandlingInformation(folder, &token_) != 0;
    if (!held) store.LogOtherUserHandling(folder);
  }
  ~HeldLock() {
    if (held) store_.ResetDocumentHandlingInformation(folder_, &token_);
  }
  bool held = false;

 private:
  CPaperdeskView& store_;
  FolderNo folder_;
  int token_ = 0;
};

}  // namespace

int CPaperdeskViewPane::SelectFolderDocument(DocumentNo document) {
  wait();
  const int row = rowOfDocument(document);
  if (row < 0) return 0;
  if (viewMode_ == 1) {
    list_->topLevelItem(row)->setSelected(true);  // the list's notification selects the tile
    return 1;
  }
  tileOfRow(row)->Select(true, true, true, 0);
  return 1;
}

int CPaperdeskViewPane::UnselectFolderDocument(DocumentNo document) {
  wait();
  const int row = rowOfDocument(document);
  int result = 0;
  if (row >= 0) {
    if (viewMode_ == 1)
      list_->topLevelItem(row)->setSelected(false);
    else
      tileOfRow(row)->Unselect(true, true, true);
    result = 1;
  }
  theApp().CancelUndo();
  return result;
}

int CPaperdeskViewPane::CutFolderDocument(DocumentNo document) {
  wait();
  const int row = rowOfDocument(document);
  if (row < 0) return 0;
  tileOfRow(row)->Cuting();
  list_->viewport()->update();
  return 1;
}

int CPaperdeskViewPane::UncutFolderDocument(DocumentNo document) {
  wait();
  const int row = rowOfDocument(document);
  if (row < 0) return 0;
  tileOfRow(row)->Uncuting();
  list_->viewport()->update();
  return 1;
}

int CPaperdeskViewPane::AllUpdateStatusOfFolderDocument() {
  const ViewTiming timing("Document all update status : ");
  if (store.tiles.empty() || facts_.kind != SharedFolder) return 1;
    HeldLock lock(store, store.openFolder);
  if (!lock.held) return 0;
  for (int r = 0; r < rowCount(); ++r)
    if (CFdrDocCtrl* t = tileOfRow(r)) t->UpdateDocumentStatus();
  timing.end(store.tiles.size());
  return 1;
}

int CPaperdeskViewPane::AllSelectionOfFolderDocument() {
  const ViewTiming timing("Document all select : ");
  if (store.tiles.empty()) return 0;
  CPaperdeskApp& app = theApp();
  wait();
  const bool many = rowCount() > 100;
  std::optional<plat::ui::WaitCursor> cursor;
  if (many) cursor.emplace();
  store.ReoderSelectNumberOfSelectedFolderDocument();
  uint32_t selected = app.GetNumberOfSelectedDocuments();
  uint32_t attachOnly = app.GetNumberOfSelectedAttachOnlyDocuments();
  const float step = 100.0f / float(rowCount());
  float done = 0;
  for (int r = 0; r < rowCount(); ++r) {
    CFdrDocCtrl* t = tileOfRow(r);
    if (t && !rowSelected(r) && t->Select(false, false, false, selected + 1)) {
      markRow(r, true);
      ++selected;
      if (attachOnlyDocument(*t)) ++attachOnly;
    }
    done += step;
    progress(many, done);
  }
  if (many) app.SetProgressStatus(0, 0, 0);
  app.SetNumberOfSelectedDocuments(selected);
  app.SetNumberOfSelectedAttachOnlyDocuments(attachOnly);
  redraw();
  app.CancelUndo();
  timing.end(store.tiles.size());
  return 1;
}

int CPaperdeskViewPane::AllUnselectionOfFolderDocument(int keep) {
  const ViewTiming timing("Document unselect : ");
  if (store.tiles.empty()) return 0;
  CPaperdeskApp& app = theApp();
  const std::vector<int> rows = selectedRows();
  if (rows.empty()) return 1;
  wait();
  std::optional<plat::ui::WaitCursor> cursor;
  if (rows.size() > 100) cursor.emplace();
  CFdrDocCtrl* kept = nullptr;
  for (int r : rows) {
    CFdrDocCtrl* t = tileOfRow(r);
    if (!t) continue;
    if (keep != 0 && t->GetDocumentNo() == DocumentNo(keep)) {
      kept = t;
      continue;
    }
    t->Unselect(false, true, false);
    markRow(r, false);
  }
  if (kept) {
    store.ReoderSelectNumberOfSelectedFolderDocument();
    kept->SetSelectedNumber(1, false);
    app.SetNumberOfSelectedDocuments(1);
    app.SetNumberOfSelectedAttachOnlyDocuments(attachOnlyDocument(*kept) ? 1 : 0);
  } else {
    app.SetNumberOfSelectedDocuments(0);
    app.SetNumberOfSelectedAttachOnlyDocuments(0);
  }
  app.CancelUndo();
  redraw();
  timing.end(store.tiles.size());
  return 1;
}

int CPaperdeskViewPane::TemporarySelectionOfFolderDocumentInTheArea(const TileRect& band) {
  for (const auto& t : store.tiles) {
    TileRect r;
    if (!t || !t->GetControlRect(r)) continue;
    if (bandMeets(r, band))
      t->TemporarySelection();
    else
      t->TemporarySelectionRelease();
  }
  return 1;
}

int CPaperdeskViewPane::TemporarySelectionReleaseOfFolderDocument() {
  for (const auto& t : store.tiles)
    if (t) t->TemporarySelectionRelease();
  return 1;
}

int CPaperdeskViewPane::SelectionOfFolderDocumentInTheArea(const TileRect& band) {
  const ViewTiming timing("Document select in the area : ");
  if (viewMode_ == 1) return 0;
  CPaperdeskApp& app = theApp();
  wait();
  std::optional<plat::ui::WaitCursor> cursor;
  if (rowCount() > 100) cursor.emplace();
  CFdrDocCtrl* last = nullptr;
  for (int row = 0; row < rowCount(); ++row) {
    CFdrDocCtrl* t = tileOfRow(row);
    TileRect r;
    // Tiles out of view have no window and keep their state.
    if (!t || !t->window() || !t->GetControlRect(r)) continue;
    const bool inBand = bandMeets(r, band);
    const bool selected = t->GetSelectStatus(false) != 0;
    if (inBand && !selected && t->Select(false, false, true, 0)) {
      markRow(row, true);
      last = t;
    } else if (!inBand && selected && t->Unselect(true, true, false)) {
      markRow(row, false);
    }
  }
  app.UpdateSelectedDataSize();
  redraw();
  if (last) last->SetInputFocus();
  app.CancelUndo();
  timing.end(app.GetNumberOfSelectedDocuments());
  return 1;
}

void CPaperdeskViewPane::GetSelectedTotals(uint32_t& pages, uint64_t& bytes) {
  pages = bytes = 0;
  if (store.tiles.empty()) return;
  HeldLock lock(store, store.openFolder);
  if (!lock.held) return;
  uint64_t pageSum = 0, byteSum = 0;
  std::vector<CFdrDocCtrl*> chosen;
  for (int r : selectedRows())
    if (CFdrDocCtrl* t = tileOfRow(r)) chosen.push_back(t);
  // Each record as the area keeps it, visited only when it changed since.
  store.addTotalsOf(chosen, pageSum, byteSum);
  // The pages held at the largest 32-bit count rather than wrapped round;
  // the bytes whole, a Desktop of several gigabytes among them.
  pages = uint32_t(std::min<uint64_t>(pageSum, UINT32_MAX));
  bytes = byteSum;
}

uint32_t CPaperdeskViewPane::GetSelectedPageCount() {
  uint32_t pages = 0;
  uint64_t bytes = 0;
  GetSelectedTotals(pages, bytes);
  return pages;
}

uint64_t CPaperdeskViewPane::GetSelectedDataSize() {
  uint32_t pages = 0;
  uint64_t bytes = 0;
  GetSelectedTotals(pages, bytes);
  return bytes;
}

int CPaperdeskViewPane::DeleteSelectNumberOfSelectedFolderDocument(uint32_t removed) {
  const ViewTiming timing("Delete select number : ");
  CPaperdeskApp& app = theApp();
  wait();
  for (int r : selectedRows())
    if (CFdrDocCtrl* t = tileOfRow(r)) t->DecrementSelectedNumber(removed, true);
  if (app.GetNumberOfSelectedDocuments() == 1)
    for (int r : selectedRows())
      if (CFdrDocCtrl* t = tileOfRow(r); t && t->GetSelectedNumber(false) == 1)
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
  const std::vector<int> rows = pane.selectedRows();
  if (rows.size() > 100) cursor.emplace();
  for (int r : rows)
    if (CFdrDocCtrl* t = pane.tileOfRow(r); t && turn(*t)) break;
  theApp().CancelUndo();
  return 1;
}

}  // namespace

int CPaperdeskViewPane::PageUpOfSelectedFolderDocument() {
  wait();
  return turnFirstSelected(*this, [](CFdrDocCtrl& t) { return t.CurrentPageUp(true), true; });
}

int CPaperdeskViewPane::PageDownOfSelectedFolderDocument() {
  wait();
  return turnFirstSelected(*this, [](CFdrDocCtrl& t) { return t.CurrentPageDown(true), true; });
}

int CPaperdeskViewPane::ChangeFirstPageOfSelectedFolderDocument() {
  wait();
  return turnFirstSelected(*this, [](CFdrDocCtrl& t) { return t.SetCurrentPage(1, true), true; });
}

int CPaperdeskViewPane::ChangeEndPageOfSelectedFolderDocument() {
  wait();
  return turnFirstSelected(*this, [](CFdrDocCtrl& t) { return t.SetCurrentPage(t.GetNumberOfPages(), true), true; });
}

int CPaperdeskViewPane::ChangeCurrentPageOfSelectedFolderDocument(uint32_t page) {
  wait();
  if (page == 0) return 1;
  return turnFirstSelected(*this, [page](CFdrDocCtrl& t) {
    return t.GetNumberOfPages() >= page && t.SetCurrentPage(page, true);
  });
}

int CPaperdeskViewPane::SpecificationCurrentPageOfSelectedFolderDocument() {
  wait();
  // A cancelled dialog leaves the selection; the next document's follows.
  return turnFirstSelected(*this, [](CFdrDocCtrl& t) { return t.SpecificationCurrentPage() != 0; });
}

int CPaperdeskViewPane::PageRearrangeOfSelectedFolderDocument() {
  wait();
  for (int r : selectedRows()) {
    CFdrDocCtrl* t = tileOfRow(r);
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
