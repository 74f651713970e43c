// CFdrDocCtrl: the tile's selection and marks, its capture of the mouse,
// and its place in the document area.  The selection number lives in the
// record (a shared folder's only in this computer's copy); every change
// keeps the application's counters in step.  Only tiles in or near the
// visible part of the area keep a window, page-turn controls and a
// thumbnail cache.
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/tile_moves.h>

#include <QApplication>
#include <QRect>
#include <QWidget>

#include "store_app.h"
#include "tile_geometry.h"
#include "tile_places.h"

namespace paperdesk {

namespace {
bool attachedOnly(const DocumentInformation& r) { return r.type == 1 && r.pageCount == 0; }
}  // namespace

int CFdrDocCtrl::Select(bool repaintMain, bool notify, bool makeCurrent, uint32_t number) {
  if (const uint8_t level = theApp().settings().debugMode; level == 2 || level == 3)
    theApp().WriteLog("CFdrDocCtrl::Select()", "Document No = " + std::to_string(document_) +
                                                   ",bCapSel = " + (selectedByPress_ ? "TRUE" : "FALSE"));
  if (openStatus) return 0;
  CloseDocument();
  DocumentInformation* r = LockDocumentInformation(true);
  if (!r) return 0;
  if (r->status == 0 || r->selectionNo != 0) {
    UnlockDocumentInformation(r, false);
    return 0;
  }
  if (notify) {
    theApp().NotifySelectedDocument(folder_, document_);
  } else if (number > 0) {
    r->selectionNo = number;
  } else {
    {
      // The count the renumbering sets is added to just below, and that
      // works out the totals, with this document among them.
      const CPaperdeskApp::SelectionTotalsHold hold(theApp());
      theApp().ReoderSelectNumberOfSelectedFolderDocument();
    }
    uint32_t order = 0;
    theApp().AddSelectedDocument(&order);
    r->selectionNo = order;
    if (attachedOnly(*r)) theApp().AddSelectedAttachOnlyDocument();
  }
  if (repaintMain && window_) theApp().RedrawMainWindow();
  if (makeCurrent) theApp().SetCurrentSelection(2, folder_, document_);
  repaint();
  UnlockDocumentInformation(r, false);
  return 1;
}

int CFdrDocCtrl::Unselect(bool count, bool repaintTile, bool notify) {
  trace("Unselect");
  if (openStatus) return 0;
  CloseDocument();
  DocumentInformation* r = LockDocumentInformation(true);
  if (!r) return 0;
  if (r->selectionNo != 0) {
    if (notify) {
      theApp().NotifyUnselectedDocument(folder_, document_);
    } else {
      r->selectionNo = 0;
      if (count) {
        theApp().RemoveSelectedDocument();
        if (attachedOnly(*r)) theApp().RemoveSelectedAttachOnlyDocument();
        theApp().UpdateCurrentSelection();
      }
    }
  }
  if (repaintTile) repaint();
  UnlockDocumentInformation(r, false);
  return 1;
}

int CFdrDocCtrl::GetSelectStatus(bool reread, int* valid) {
  trace("GetSelectStatus");
  if (valid) *valid = 1;
  DocumentInformation* r = LockDocumentInformation(reread);
  if (!r || r->status == 0) {
    if (r) UnlockDocumentInformation(r, false);
    if (valid) *valid = 0;
    return 0;
  }
  const int selected = r->selectionNo != 0;
  UnlockDocumentInformation(r, false);
  return selected;
}

uint32_t CFdrDocCtrl::GetSelectedNumber(bool reread) {
  trace("GetSelectedNumber");
  DocumentInformation* r = LockDocumentInformation(reread);
  if (!r) return 0;
  const uint32_t n = r->status == 1 ? r->selectionNo : 0;
  UnlockDocumentInformation(r, false);
  return n;
}

int CFdrDocCtrl::SetSelectedNumber(uint32_t number, bool notify) {
  trace("SetSelectedNumber");
  DocumentInformation* r = LockDocumentInformation(true);
  if (!r) return 0;
  if (r->status == 0) {
    UnlockDocumentInformation(r, false);
    return 0;
  }
  if (number > 0) {
    const bool was = r->selectionNo != 0;
    r->selectionNo = number;
    if (!was) {
      theApp().AddSelectedDocument();
      if (attachedOnly(*r)) theApp().AddSelectedAttachOnlyDocument();
      repaint();
      theApp().SetCurrentSelection(2, folder_, document_);
    }
    if (notify) theApp().NotifySelectedDocument(folder_, document_);
  } else {
    if (r->selectionNo != 0) {
      r->selectionNo = 0;
      theApp().RemoveSelectedDocument();
      if (attachedOnly(*r)) theApp().RemoveSelectedAttachOnlyDocument();
      repaint();
    }
    if (notify) theApp().NotifyUnselectedDocument(folder_, document_);
  }
  UnlockDocumentInformation(r, false);
  return 1;
}

int CFdrDocCtrl::DecrementSelectedNumber(uint32_t threshold, bool notify) {
  trace("DecrementSelectedNumber");
  DocumentInformation* r = LockDocumentInformation(true);
  if (!r) return 0;
  int done = 0;
  if (r->status != 0 && r->selectionNo > threshold) {
    if (--r->selectionNo == 0) {
      theApp().RemoveSelectedDocument();
      if (attachedOnly(*r)) theApp().RemoveSelectedAttachOnlyDocument();
    }
    if (notify) theApp().NotifySelectedDocument(folder_, document_);
    done = 1;
  }
  UnlockDocumentInformation(r, false);
  return done;
}

// --- marks ------------------------------------------------------------------------

namespace {
// Sets or clears one of the tile's painted marks; 0 while the document is open.
template <class Changed>
int mark(CFdrDocCtrl& t, bool& flag, bool to, Changed changed) {
  if (t.openStatus) return 0;
  DocumentInformation* r = t.LockDocumentInformation(true);
  if (!r) return 1;
  if (r->status != 0 && flag != to) {
    flag = to;
    changed();
  }
  t.UnlockDocumentInformation(r, false);
  return 1;
}
}  // namespace

int CFdrDocCtrl::TemporarySelection() {
  trace("TemporarySelection");
  return mark(*this, temporarySelection_, true, [this] { repaint(); });
}

int CFdrDocCtrl::TemporarySelectionRelease() {
  trace("TemporarySelectionRelease");
  return mark(*this, temporarySelection_, false, [this] { repaint(); });
}

int CFdrDocCtrl::Stacking() {
  trace("Stacking");
  return mark(*this, stacking_, true, [this] {
    if (window_) window_->raise();
    repaint();
  });
}

int CFdrDocCtrl::Unstacking() {
  trace("Unstacking");
  return mark(*this, stacking_, false, [this] { repaint(); });
}

int CFdrDocCtrl::Cuting() {
  trace("Cuting");
  if (!openStatus && !cut_) {
    cut_ = true;
    repaint();
  }
  return cut_;
}

int CFdrDocCtrl::Uncuting() {
  trace("Uncuting");
  if (!openStatus && cut_) {
    cut_ = false;
    repaint();
  }
  return cut_;
}

int CFdrDocCtrl::ResetCaptureStatus() {
  trace("ResetCaptureStatus");
  if (capture_) {
    capture_ = false;
    if (window_ && QWidget::mouseGrabber() == window_) {
      window_->releaseMouse();
      theApp().ResetCaptureDocument(document_);
    }
  }
  if (const uint8_t level = theApp().settings().debugMode; level == 2 || level == 3)
    theApp().WriteLog("CFdrDocCtrl::ResetCaptureStatus() exit", "Document No = " + std::to_string(document_));
  return 1;
}

int CFdrDocCtrl::SetInputFocus() {
  trace("SetInputFocus");
  if (openStatus) return 0;
  theApp().SetCurrentSelection(2, folder_, document_);
  if (window_) window_->setFocus(Qt::OtherFocusReason);
  return 1;
}

// --- placement --------------------------------------------------------------------

int CFdrDocCtrl::IsInView() { return inView(nullptr); }

bool CFdrDocCtrl::inView(const QSize* knownPane) {
  if (theApp().settings().majorVer >= 2 && theApp().GetViewMode() == 1) return true;
  TileRect t = placed_;
  if (record_.count() > 0 || !placedKnown_) {
    DocumentInformation* r = LockDocumentInformation(false);
    if (!r) return false;
    t = {r->left, r->top, r->left + int32_t(r->width), r->top + int32_t(r->height)};
    UnlockDocumentInformation(r, false);
  }
  const auto [x0, y0] = origin();
  if (knownPane) return tile::inView(t, x0, y0, knownPane->width(), knownPane->height());
  // The area's pane as the main window gives it, else the parent's size.
  QRect pane;
  bool known = theApp().GetDocumentViewRect(&pane) != 0;
  if (!known && parentWindow) {
    pane = parentWindow->rect();
    known = true;
  }
  return known && tile::inView(t, x0, y0, pane.width(), pane.height());
}

void CFdrDocCtrl::placeWindow(const DocumentInformation& r, TileMoves* moves) {
  const bool listForm = theApp().settings().majorVer >= 2 && theApp().GetViewMode() == 1;
  const auto [x0, y0] = origin();
  const QRect at(r.left - x0, r.top - y0, int(r.width), int(r.height));
  if (moves) moves->add(window_, at);
  else window_->setGeometry(at);
  window_->setVisible(!listForm);
  CreatePageControls();
  MovePageControls();
  enablePageControls(true);
}

TileMoves* CFdrDocCtrl::SetFolderViewPosition(int32_t x, int32_t y, TileMoves* moves) {
  trace("SetFolderViewPosition");
  // Another origin than the one followed: the tile keeps its own again,
  // and the area's next placement takes it as one noted.
  if (areaOrigin_ && *areaOrigin_ != std::pair{x, y}) {
    areaOrigin_ = nullptr;
    tile_places::note(this);
  }
  originX_ = x;
  originY_ = y;
  if (!parentWindow || !inView(moves && moves->pane ? &*moves->pane : nullptr)) {
    if (cache_) FreeThumbnailCache();
    if (window_) {
      RemovePageControls();
      hideOrEndWindow();
    }
    return moves;
  }
  DocumentInformation* r = LockDocumentInformation(false);
  if (!r) return moves;
  if (!cache_ && !thumbnailForView() && !attachedOnly(*r)) r->status = 0;
  if (!window_) makeWindow(*r);
  if (window_) placeWindow(*r, moves);
  UnlockDocumentInformation(r, false);
  return moves;
}

TileMoves* CFdrDocCtrl::SetFolderViewPosition(const std::pair<int32_t, int32_t>& areaOrigin, TileMoves* moves) {
  moves = SetFolderViewPosition(areaOrigin.first, areaOrigin.second, moves);
  areaOrigin_ = &areaOrigin;
  return moves;
}

TileMoves* CFdrDocCtrl::MoveControl(int32_t left, int32_t top, TileMoves* moves) {
  DocumentInformation* r = LockDocumentInformation(false);
  if (!r) return moves;
  // A mapped record's page is written only for a change: a tile put back
  // where its record has it (every tile of a folder being opened) leaves
  // the record's file as it was.
  if (r->left != left) r->left = left;
  if (r->top != top) r->top = top;
  const auto [x0, y0] = origin();
  moves = SetFolderViewPosition(x0, y0, moves);
  UnlockDocumentInformation(r, false);
  return moves;
}

int CFdrDocCtrl::GetControlRect(TileRect& out) {
  DocumentInformation* r = LockDocumentInformation(false);
  if (!r) return 0;
  out = {r->left, r->top, r->left + int32_t(r->width), r->top + int32_t(r->height)};
  UnlockDocumentInformation(r, false);
  return 1;
}

}  // namespace paperdesk
