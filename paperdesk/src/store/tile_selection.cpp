// CFdrDocCtrl: the tile's capture of the mouse, its input focus and its
// place in the document area (its selection and marks are TileMarks).
// Only tiles in or near the visible part of the area keep a window,
// page-turn controls and a thumbnail cache.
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
