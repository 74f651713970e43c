// CFdrDocCtrl: the page a tile shows.  Turning the page makes the tile
// the selected document (with notify, the only one); a page out of range
// beeps.
#include <paperdesk/fdr_doc_ctrl.h>
#include <plat/ui/beep.h>
#include <plat/ui/cursors.h>

#include <QWidget>

#include "store_app.h"

namespace paperdesk {

// Gives 1 when the page was stored, and 0 for an open document, a record that cannot be locked or
// a page outside 1 to pageCount. The selection is changed before the range is tested, so a refused
// page still leaves the tile selected.
int CFdrDocCtrl::SetCurrentPage(uint32_t page, bool notify) {
  trace("SetCurrentPage");
  if (openStatus) return 0;
  DocumentInformation* r = LockDocumentInformation(false);
  if (!r) return 0;
  if (notify) theApp().AllUnselectionOfFolderDocument(int(document_));
  marks_.makeSelected();
  int ok = 0;
  if (page >= 1 && page <= r->pageCount) {
    plat::ui::CursorOverride wait(Qt::WaitCursor);
    r->currentPage = page;
    r->status = UpdateThumbnailCache() ? 1 : 0;
    repaint();
    pageNumberControl().SetCurrentPage(page);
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

// Holds its own lock on the record while SetCurrentPage takes and ends a second one, so r stays
// usable for both page tests and the locks must nest.
static int turnPage(CFdrDocCtrl& t, bool notify, Turn turn) {
  if (t.openStatus) return 0;
  DocumentInformation* r = t.LockDocumentInformation(false);
  if (!r) return 0;
  if (notify) theApp().AllUnselectionOfFolderDocument(int(t.documentNo()));
  int ok = 0;
  // On page 3 of 3 Up is refused, on page 1 Down is. Asking for at least 2 also keeps the unsigned
  // subtraction below from wrapping when currentPage is 0.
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

}  // namespace paperdesk
