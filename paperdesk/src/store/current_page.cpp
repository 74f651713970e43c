// CFdrDocCtrl: the page a tile shows.  Turning the page makes the tile
// the selected document (with notify, the only one); a page out of range
// beeps.  The go-to-page and rearrange commands ask their dialogs; the new
// order is written by the page writes (page_order.cpp).
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/paperdesk_view.h>
#include <plat/ui/beep.h>
#include <plat/ui/cursors.h>

#include <QWidget>

#include "store_app.h"

namespace paperdesk {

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
  return withPageDialog(
      *this, &CPaperdeskView::GetPageSpecificationDialogTexts,
      [this](QWidget* owner, const std::vector<std::string>& texts, DocumentInformation& r) {
        uint32_t chosen = r.currentPage;
        if (pageSpecificationDialog && pageSpecificationDialog(owner, texts, r.currentPage, r.pageCount, chosen)) {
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

}  // namespace paperdesk
