// TileMarks: a tile's selection and its painted marks (the temporary
// selection, the stacking of a drag and the cut of the clipboard).  The
// selection number lives in the record (a shared folder's only in this
// computer's copy); every change keeps the application's counters in step.
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/tile_marks.h>

#include <QWidget>

#include "store_app.h"

namespace paperdesk {

namespace {
// Changes a tile's selection number and painted marks under a lock on its record, except the cut
// mark, which needs no record. Selecting and unselecting first let the tile catch up with changes
// made elsewhere, then lock the record afresh, and each path that got the record unlocks it before
// returning. The application keeps two counts, one of selected documents and one of those with
// attached files alone, so code that moves a number between zero and non-zero has to consider
// both. With notify set, Select and Unselect leave the record's number alone and tell the
// application instead.
bool attachedOnly(const DocumentInformation& r) { return r.type == 1 && r.pageCount == 0; }
}  // namespace

int TileMarks::Select(bool repaintMain, bool notify, bool makeCurrent, uint32_t number) {
  if (const uint8_t level = theApp().settings().debugMode; level == 2 || level == 3)
    theApp().WriteLog("CFdrDocCtrl::Select()", "Document No = " + std::to_string(tile_.document_) +
                                                   ",bCapSel = " + (tile_.selectedByPress_ ? "TRUE" : "FALSE"));
  // An open document cannot be selected; Unselect and the marks refuse in the same way.
  if (tile_.openStatus) return 0;
  tile_.CloseDocument();
  DocumentInformation* r = tile_.LockDocumentInformation(true);
  if (!r) return 0;
  // Refusing a document that already has a number keeps it from being counted twice.
  if (r->status == 0 || r->selectionNo != 0) {
    tile_.UnlockDocumentInformation(r, false);
    return 0;
  }
  if (notify) {
    theApp().NotifySelectedDocument(tile_.folder_, tile_.document_);
  } else if (number > 0) {
    // A number given by the caller is stored as it is, and the application's counts are not
    // touched on this path.
    r->selectionNo = number;
  } else {
    {
      // The count the renumbering sets is added to just below, and that
      // works out the totals, with this document among them.
      const CPaperdeskApp::SelectionTotalsHold hold(theApp());
      theApp().ReoderSelectNumberOfSelectedFolderDocument();
    }
    uint32_t order = 0;
    // The hold has ended with the block above, so this addition is counted after the renumbering,
    // and the order it hands back becomes the document's number.
    theApp().AddSelectedDocument(&order);
    r->selectionNo = order;
    if (attachedOnly(*r)) theApp().AddSelectedAttachOnlyDocument();
  }
  if (repaintMain && tile_.window_) theApp().RedrawMainWindow();
  if (makeCurrent) theApp().SetCurrentSelection(2, tile_.folder_, tile_.document_);
  tile_.repaint();
  tile_.UnlockDocumentInformation(r, false);
  return 1;
}

int TileMarks::Unselect(bool count, bool repaintTile, bool notify) {
  tile_.trace("Unselect");
  if (tile_.openStatus) return 0;
  tile_.CloseDocument();
  DocumentInformation* r = tile_.LockDocumentInformation(true);
  if (!r) return 0;
  // A document that is not selected is no failure: nothing is counted, and the result is still 1.
  if (r->selectionNo != 0) {
    if (notify) {
      theApp().NotifyUnselectedDocument(tile_.folder_, tile_.document_);
    } else {
      r->selectionNo = 0;
      // Without count the number is cleared but the application's totals stay as they were.
      if (count) {
        theApp().RemoveSelectedDocument();
        if (attachedOnly(*r)) theApp().RemoveSelectedAttachOnlyDocument();
        // Comes after both counts have been lowered, so that it works from the new totals.
        theApp().UpdateCurrentSelection();
      }
    }
  }
  if (repaintTile) tile_.repaint();
  tile_.UnlockDocumentInformation(r, false);
  return 1;
}

int TileMarks::GetSelectStatus(bool reread, int* valid) {
  tile_.trace("GetSelectStatus");
  if (valid) *valid = 1;
  DocumentInformation* r = tile_.LockDocumentInformation(reread);
  // The result 0 alone can mean unselected or unusable; valid, which may be null, tells the two
  // apart.
  if (!r || r->status == 0) {
    if (r) tile_.UnlockDocumentInformation(r, false);
    if (valid) *valid = 0;
    return 0;
  }
  const int selected = r->selectionNo != 0;
  tile_.UnlockDocumentInformation(r, false);
  return selected;
}

uint32_t TileMarks::GetSelectedNumber(bool reread) {
  tile_.trace("GetSelectedNumber");
  DocumentInformation* r = tile_.LockDocumentInformation(reread);
  if (!r) return 0;
  // Stricter than GetSelectStatus, which accepts any status but 0: with status 2 and number 3 that
  // one gives 1, and this one gives 0.
  const uint32_t n = r->status == 1 ? r->selectionNo : 0;
  tile_.UnlockDocumentInformation(r, false);
  return n;
}

int TileMarks::SetSelectedNumber(uint32_t number, bool notify) {
  tile_.trace("SetSelectedNumber");
  DocumentInformation* r = tile_.LockDocumentInformation(true);
  if (!r) return 0;
  if (r->status == 0) {
    tile_.UnlockDocumentInformation(r, false);
    return 0;
  }
  if (number > 0) {
    // Only the step from unselected to selected is counted. Going from 0 to 5 adds to the totals
    // and makes the document current, while going from 3 to 5 just replaces the number.
    const bool was = r->selectionNo != 0;
    r->selectionNo = number;
    if (!was) {
      theApp().AddSelectedDocument();
      if (attachedOnly(*r)) theApp().AddSelectedAttachOnlyDocument();
      tile_.repaint();
      theApp().SetCurrentSelection(2, tile_.folder_, tile_.document_);
    }
    if (notify) theApp().NotifySelectedDocument(tile_.folder_, tile_.document_);
  } else {
    if (r->selectionNo != 0) {
      r->selectionNo = 0;
      theApp().RemoveSelectedDocument();
      if (attachedOnly(*r)) theApp().RemoveSelectedAttachOnlyDocument();
      tile_.repaint();
    }
    // Sent even when the document had no number and nothing changed here.
    if (notify) theApp().NotifyUnselectedDocument(tile_.folder_, tile_.document_);
  }
  tile_.UnlockDocumentInformation(r, false);
  return 1;
}

int TileMarks::DecrementSelectedNumber(uint32_t threshold, bool notify) {
  tile_.trace("DecrementSelectedNumber");
  DocumentInformation* r = tile_.LockDocumentInformation(true);
  if (!r) return 0;
  int done = 0;
  // Closes the gap a removed number leaves: with threshold 2, numbers 3 and 4 become 2 and 3,
  // while 1 and 2 stay and give the result 0.
  if (r->status != 0 && r->selectionNo > threshold) {
    // Reached with threshold 0 and number 1: the document is then no longer selected and leaves
    // the counts.
    if (--r->selectionNo == 0) {
      theApp().RemoveSelectedDocument();
      if (attachedOnly(*r)) theApp().RemoveSelectedAttachOnlyDocument();
    }
    if (notify) theApp().NotifySelectedDocument(tile_.folder_, tile_.document_);
    done = 1;
  }
  tile_.UnlockDocumentInformation(r, false);
  return done;
}

namespace {
// Sets or clears one of the tile's painted marks; 0 while the document is open.
template <class Changed>
int mark(CFdrDocCtrl& t, bool& flag, bool to, Changed changed) {
  if (t.openStatus) return 0;
  DocumentInformation* r = t.LockDocumentInformation(true);
  // A result of 1 means only that the document was not open; the mark stays as it was when the
  // record cannot be locked or has status 0.
  if (!r) return 1;
  // Setting a mark to the value it has does nothing, which spares a repaint when a drag asks again
  // and again.
  if (r->status != 0 && flag != to) {
    flag = to;
    changed();
  }
  t.UnlockDocumentInformation(r, false);
  return 1;
}
}  // namespace

int TileMarks::TemporarySelection() {
  tile_.trace("TemporarySelection");
  return mark(tile_, temporarySelection_, true, [this] { tile_.repaint(); });
}

int TileMarks::TemporarySelectionRelease() {
  tile_.trace("TemporarySelectionRelease");
  return mark(tile_, temporarySelection_, false, [this] { tile_.repaint(); });
}

int TileMarks::Stacking() {
  tile_.trace("Stacking");
  return mark(tile_, stacking_, true, [this] {
    // Raised only when the mark is newly set, so repeated calls do not reorder the tiles.
    tile_.RaiseWindow();
    tile_.repaint();
  });
}

int TileMarks::Unstacking() {
  tile_.trace("Unstacking");
  return mark(tile_, stacking_, false, [this] { tile_.repaint(); });
}

int TileMarks::Cuting() {
  tile_.trace("Cuting");
  if (!tile_.openStatus && !cut_) {
    cut_ = true;
    tile_.repaint();
  }
  // Gives the mark as it now stands, not success: while the document is open, that is the
  // unchanged value.
  return cut_;
}

int TileMarks::Uncuting() {
  tile_.trace("Uncuting");
  if (!tile_.openStatus && cut_) {
    cut_ = false;
    tile_.repaint();
  }
  // Here 0 is the usual outcome, and 1 means that the open document kept its mark.
  return cut_;
}

void TileMarks::makeSelected() {
  // Looks at the record without reading it again. An unusable record also gives 0 and goes on to
  // Select, which makes its own check.
  if (GetSelectStatus(false)) return;
  // With notify set, the number 0 is not used. The result is not looked at, so focus and raising
  // follow even after a refusal.
  Select(true, true, true, 0);
  tile_.SetInputFocus();
  tile_.RaiseWindow();
  tile_.repaint();
}

}  // namespace paperdesk
