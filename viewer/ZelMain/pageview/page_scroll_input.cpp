// The page scroll window's mouse: panning, the rubber band and the
// selection area, copy and save area requests, and the active editor's
// creation, selection and drags; the cursors; the editors' binding.
#include <plat/gfx/dc.h>
#include <plat/ui/cursors.h>
#include <plat/ui/drag_feedback.h>
#include <plat/ui/scroll_bar.h>
#include <zelcmn/ant_api.h>
#include <zelmain/app.h>
#include <zelmain/messages.h>

#include <QMouseEvent>

#include "bk_ant_editor.h"
#include "geometry.h"
#include "notices.h"
#include "page_scroll_wnd.h"

namespace zelmain {

using zelmouse::AntEdit;
using zelmouse::BkEdit;
using zelmouse::CopyTool;
using zelmouse::DragArea;
using zelmouse::DragBand;
using zelmouse::DragBookmark;
using zelmouse::DragCopy;
using zelmouse::DragIdle;
using zelmouse::DragItems;
using zelmouse::DragMoved;
using zelmouse::DragPan;
using zelmouse::DragSave;
using zelmouse::Pan;
using zelmouse::SaveTool;
using zelmouse::SelectArea;

namespace {

// Creation cursors by kind (cursor table numbers), 0 for none.
int creationCursor(int32_t kind) {
  // Kinds outside the table give 0, which CreationCursorNumber replaces with cursor 18.
  switch (kind) {
    case 3: return 21; case 4: return 22; case 2: return 23; case 5: return 24; case 6: return 25;
    case 8: return 26; case 7: return 27; case 1: return 28; case 11: return 29; case 10: return 30;
    case 9: return 31; case 13: return 32;
    default: return 0;
  }
}

// The shape a creation band draws: 1 rectangle, 2 ellipse, 3 line.
int32_t creationShape(int32_t kind) {
  // For shape 0 no outline is drawn, though selRect_ still follows the mouse and gives the new
  // item its place.
  switch (kind) {
    case 1: case 3: case 5: case 6: case 7: case 8: return 1;
    case 2: return 3;
    case 4: return 2;
    default: return 0;
  }
}

// Qt reports fractional positions; toPoint rounds them to whole pixels.
QPoint pointOf(const QMouseEvent* e) { return e->position().toPoint(); }

}  // namespace

// View mode 1 selects the bookmark editor, anything else the annotation editor. The mouse handlers
// test the result for null before they use it.
CZelAntEditor* CZelPageScrollWnd::ActiveEditor() const {
  return viewMode_ == 1 ? static_cast<CZelAntEditor*>(bkEditor_.get()) : antEditor_.get();
}

plat::ui::DragFeedback* CZelPageScrollWnd::Feedback() {
  // Made on first use and kept for later calls.
  if (!feedback_) feedback_ = new plat::ui::DragFeedback(this);
  return feedback_;
}

void CZelPageScrollWnd::ResetDragState() {
  dragState_ = DragIdle;
  dragSub_ = 0;
}

// The editors follow the page shown.
void CZelPageScrollWnd::RefreshEditors() {
  // This one test stands for both editors, so bkEditor_ has to exist whenever antEditor_ does.
  if (!antEditor_) return;
  const CZelPageDisplay& d = *display_;
  if (!d.Image() || d.Page() < 1) {
    antEditor_->UnloadImage();
    bkEditor_->UnloadImage();
    return;
  }
  antEditor_->SetImageInfo(d.Image(), d.Page(), stamp_, d.Zoom(), d.HighResolution());
  bkEditor_->SetImageInfo(d.Image(), d.Page(), stamp_, d.Zoom(), d.HighResolution());
}

int CZelPageScrollWnd::SetImageInfo(ZelImgHandle* image, int32_t page, void* stamp, int32_t zoom, int32_t highRes) {
  const int a = antEditor_->SetImageInfo(image, page, stamp, zoom, highRes);
  const int b = bkEditor_->SetImageInfo(image, page, stamp, zoom, highRes);
  // Both editors have been called by now, so a failure of the first does not keep the second from
  // its image. Their non-zero success becomes 0 here, and a failure leaves the selection in place.
  if (!a || !b) return -1;
  RemoveSelectionArea();
  return 0;
}

void CZelPageScrollWnd::UnloadImage() {
  antEditor_->UnloadImage();
  bkEditor_->UnloadImage();
  RemoveSelectionArea();
}

// ---- the selection shape, XOR-drawn on the drag feedback

void CZelPageScrollWnd::EraseSelectionShape() {
  // Inverting the same pixels twice restores them, so the outline is erased with the shape and
  // rectangle recorded when it was drawn, not with selRect_, which may have moved on. Without the
  // flag a second erase would paint the outline again.
  if (!shapeDrawn_) return;
  plat::ui::DragFeedback* fb = Feedback();
  const RECT n = normalised(drawnRect_);
  const QRect q(n.left, n.top, n.right - n.left, n.bottom - n.top);
  if (drawnShape_ == 1) fb->invertRect(q);
  else if (drawnShape_ == 2) fb->invertEllipse(q);
  else if (drawnShape_ == 3) fb->invertLine(QLine(drawnRect_.left, drawnRect_.top, drawnRect_.right, drawnRect_.bottom));
  shapeDrawn_ = false;
}

void CZelPageScrollWnd::DrawSelectionShape() {
  EraseSelectionShape();
  if (selShape_ == 0) return;
  const RECT n = normalised(selRect_);
  // An empty rectangle or ellipse is skipped, but a horizontal line has top equal to bottom and
  // must still be drawn. Lines also keep their raw corners, because normalising would turn a
  // rising diagonal into a falling one.
  if (selShape_ != 3 && (n.right <= n.left || n.bottom <= n.top)) return;
  drawnShape_ = selShape_;
  drawnRect_ = selRect_;
  shapeDrawn_ = true;
  plat::ui::DragFeedback* fb = Feedback();
  const QRect q(n.left, n.top, n.right - n.left, n.bottom - n.top);
  if (selShape_ == 1) fb->invertRect(q);
  else if (selShape_ == 2) fb->invertEllipse(q);
  else fb->invertLine(QLine(selRect_.left, selRect_.top, selRect_.right, selRect_.bottom));
}

void CZelPageScrollWnd::RemoveSelectionArea() {
  EraseSelectionShape();
  selRect_ = RECT{};
  // The drag ends as well, so a caller that wants another state must set it after this call, as
  // StartItemDrag does.
  dragState_ = DragIdle;
}

bool CZelPageScrollWnd::IsClippingArea() const {
  // Copy and save drags do not count while under way; LeftUp moves them to DragArea before it
  // sends the request.
  if (dragState_ != DragBand && dragState_ != DragArea) return false;
  return !emptyRect(normalised(selRect_));
}

bool CZelPageScrollWnd::GetClippingArea(RECT& out) const {
  // Cleared first, so a false result comes with an all-zero rectangle.
  out = RECT{};
  if (!IsClippingArea()) return false;
  out = normalised(selRect_);
  return true;
}

// One side over 5 pixels is enough: 6 by 0 counts as a drag, 5 by 5 as a click. LeftUp must store
// the release point in selRect_ before asking.
bool CZelPageScrollWnd::BigEnough() const {
  const RECT n = normalised(selRect_);
  return n.right - n.left > 5 || n.bottom - n.top > 5;
}

// ---- cursors

void CZelPageScrollWnd::ShowCursorNumber(int n) {
  const QCursor* c = CZelMainApp::GetCursorHandle(n);
  // A number without a cursor in the application's table falls back to the arrow.
  if (!c) c = &systemCursorOf(plat::ui::idc::Arrow);
  // Repeated requests during mouse moves are dropped by comparing pointers. ShowSystemCursor
  // shares shown_, so a setCursor made elsewhere would leave it out of date.
  if (shown_ == c) return;
  shown_ = c;
  setCursor(*c);
}

void CZelPageScrollWnd::ShowSystemCursor(int idc) {
  const QCursor* c = &systemCursorOf(idc);
  if (shown_ == c) return;
  shown_ = c;
  setCursor(*c);
}

int CZelPageScrollWnd::CreationCursorNumber() const {
  CZelAntEditor* e = ActiveEditor();
  const int n = e && e->IsCreating() ? creationCursor(e->GetCreateKind()) : 0;
  return n ? n : 18;
}

// ---- the exported modes

int CZelPageScrollWnd::SetMouseMode(int32_t mode) {
  // Only the modes that do something are taken.
  if (mode != Pan && mode != SelectArea && mode != AntEdit && mode != BkEdit && mode != CopyTool && mode != SaveTool)
    return -1;
  mouseMode_ = mode;
  // Only the two edit modes switch the view mode; the others keep the editor that is active.
  if (mode == AntEdit) SetViewMode(0);
  if (mode == BkEdit) SetViewMode(1);
  RemoveSelectionArea();
  return 0;
}

int CZelPageScrollWnd::SetViewMode(int32_t mode) {
  if (mode != 0 && mode != 1) return -1;
  if (mode == viewMode_) return 0;
  // Leaving the annotation editor ends its text editing.
  if (mode == 1) antEditor_->EditText(1);
  // Both selections are dropped, so the editor that is left keeps none for when it becomes active
  // again.
  antEditor_->UnselectAll();
  bkEditor_->UnselectAll();
  viewMode_ = mode;
  InvalidateAndUpdate();
  return 0;
}

int CZelPageScrollWnd::SetClipMode(int32_t mode) {
  if (mode == clipMode_) return 1;
  clipMode_ = mode;
  // The cursor is put right at once instead of at the next mouse move, and only while the pointer
  // is over the window. A selected item comes first, then kind 13, then the default.
  if (mode == 0 && underMouse()) {
    const QPoint p = mapFromGlobal(QCursor::pos());
    CZelAntEditor* e = ActiveEditor();
    if (e && !e->IsCreating() && e->HitSelected(p.x(), p.y())) ShowSystemCursor(e->GetCursorAtPos(p.x(), p.y()));
    else if (e && e->GetKindAtPos(p.x(), p.y()) == 13) ShowCursorNumber(34);
    else ShowCursorNumber(0);
  }
  return 1;
}

int CZelPageScrollWnd::StartCreation(int32_t kind) {
  CZelAntEditor* e = ActiveEditor();
  if (!e) return -1;
  // LeftDown tries a pending copy or save before creation, so a clip mode left on would take the
  // press meant for the new item.
  clipMode_ = 0;
  e->SetCreateKind(kind);
  RemoveSelectionArea();
  return 0;
}

int CZelPageScrollWnd::CreateBookmark() {
  if (!bkEditor_->CreateBookmark(RECT{}, nullptr)) return -2;
  InvalidateAndUpdate();
  // This state is entered with no button held. It lasts until the next left press in BkEdit mode,
  // which places the bookmark.
  dragState_ = DragBookmark;
  clipMode_ = 0;
  ShowCursorNumber(20);
  return 0;
}

// ---- the mouse

void CZelPageScrollWnd::mousePressEvent(QMouseEvent* e) {
  const QPoint p = pointOf(e);
  if (e->button() == Qt::LeftButton) LeftDown(p.x(), p.y(), e->modifiers() & Qt::ShiftModifier);
  else if (e->button() == Qt::RightButton) RightDown(p.x(), p.y());
}

void CZelPageScrollWnd::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = pointOf(e);
  MouseMove(p.x(), p.y(), e->modifiers() & Qt::ShiftModifier);
}

void CZelPageScrollWnd::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint p = pointOf(e);
  if (e->button() == Qt::LeftButton) LeftUp(p.x(), p.y());
}

void CZelPageScrollWnd::mouseDoubleClickEvent(QMouseEvent* e) {
  const QPoint p = pointOf(e);
  // Qt sends a double click in place of the second press, so leftDown_ stays false and LeftUp
  // ignores the release that follows.
  if (e->button() == Qt::LeftButton) DoubleClick(p.x(), p.y());
}

void CZelPageScrollWnd::ClearSelection() {
  CZelAntEditor* e = ActiveEditor();
  RECT r{};
  // The frame is read before UnselectAll, since the area to repaint is the one the old selection
  // covered.
  e->GetSelectFrameRect(r);
  e->UnselectAll();
  RedrawNow(r);
}

void CZelPageScrollWnd::StartPan(int32_t x, int32_t y, int32_t sub) {
  const RECT page = display_->PageRect();
  // In the strip a pan may start anywhere, also between pages; a single page must be hit.
  const bool multi = ContinuousInForce() && PageCount() > 1;
  if (multi || onRect(normalised(page), x, y)) {
    dragState_ = DragPan;
    dragSub_ = sub;
  } else {
    dragState_ = DragIdle;
  }
}

bool CZelPageScrollWnd::StartItemDrag(CZelAntEditor* e, int32_t x, int32_t y, bool keepSub) {
  // A hit on the current selection keeps it whole and tracks it. Any other item under the point
  // replaces the selection, and with no item there the result is false and nothing has changed.
  if (e->HitSelected(x, y)) {
    e->PrepareTrack(x, y);
    e->BeginTrack(x, y);
    grabMouse();
    captured_ = true;
  } else if (e->IsItemAtPos(x, y)) {
    RECT before{}, after{};
    e->GetSelectFrameRect(before);
    e->UnselectAll();
    e->SelectAtPos(x, y);
    e->GetSelectFrameRect(after);
    RedrawNow(unionRect(before, after));
    e->BeginTrack(x, y);
  } else {
    return false;
  }
  RemoveSelectionArea();
  // Set after RemoveSelectionArea, which clears both the rectangle and the state. LeftUp compares
  // the release point with this corner to tell a click from a move.
  selRect_ = RECT{x, y, x, y};
  selShape_ = 1;
  dragState_ = DragItems;
  if (!keepSub) dragSub_ = 0;
  return true;
}

void CZelPageScrollWnd::LeftDown(int32_t x, int32_t y, bool shift) {
  setFocus(Qt::MouseFocusReason);
  // While this is set MouseMove does not rebind the editors, and LeftUp accepts a release only
  // when it is set.
  leftDown_ = true;
  // An undo may have replaced the records the editors hold.
  RefreshEditors();
  CZelAntEditor* e = ActiveEditor();
  if (!e) return;
  // The old outline has to go before the shape and rectangle start over for the new press.
  EraseSelectionShape();
  selShape_ = 0;
  selRect_ = RECT{x, y, x, y};
  panX_ = x, panY_ = y;
  const bool editing = antEditAllowed_ != 0;
  // Returns true when clip mode 1 (copy) or 2 (save) has claimed the press.
  auto clipDrag = [&] {
    if (clipMode_ != 1 && clipMode_ != 2) return false;
    dragState_ = clipMode_ == 1 ? DragCopy : DragSave;
    dragSub_ = 0;
    ClearSelection();
    selShape_ = 1;
    return true;
  };
  auto band = [&](int32_t sub) {
    ClearSelection();
    selShape_ = 1;
    dragState_ = DragBand;
    dragSub_ = sub;
  };
  switch (mouseMode_) {
    case Pan: StartPan(x, y, 0); break;
    case SelectArea: band(0); break;
    case AntEdit:
      dragState_ = DragIdle;
      // The first match wins: Shift pans, then a pending copy or save, then creation, then an item
      // drag, and a selection band is what remains.
      if (shift) StartPan(x, y, 1);
      else if (clipDrag()) {
      } else if (editing && e->IsCreating()) {
        ClearSelection();
        selShape_ = creationShape(e->GetCreateKind());
        dragState_ = DragBand;
        dragSub_ = 0;
      } else if (!(editing && StartItemDrag(e, x, y, false))) {
        band(1);
      }
      break;
    case BkEdit:
      // Unlike AntEdit, this case does not reset dragState_ first, because the DragBookmark set by
      // CreateBookmark has to reach the branch that places it.
      if (shift) {
        StartPan(x, y, 1);
      } else if (dragState_ == DragBookmark) {
        ShowCursorNumber(0);
        bkEditor_->PlaceBookmark(RECT{x, y, x, y});
        InvalidateAndUpdate();
        dragState_ = DragIdle;
        dragSub_ = 0;
        // Placing a bookmark is finished with the press, so it skips the mouse grab and the
        // LeftButtonDown notice.
        return;
      } else if (clipDrag()) {
      } else if (!(editing && StartItemDrag(e, x, y, true))) {
        band(1);
      }
      break;
    case CopyTool:
    case SaveTool:
      // The copy and save tools start only on the page itself; a press beside it leaves the drag
      // idle.
      if (onRect(normalised(display_->PageRect()), x, y)) {
        dragState_ = mouseMode_ == CopyTool ? DragCopy : DragSave;
        dragSub_ = 0;
        ClearSelection();
        selShape_ = 1;
      } else {
        dragState_ = DragIdle;
      }
      break;
    default: break;
  }
  // Cursor and capture.
  switch (dragState_) {
    case DragPan: ShowCursorNumber(11); break;
    case DragCopy: ShowCursorNumber(37); break;
    case DragSave: ShowCursorNumber(38); break;
    case DragBand: ShowCursorNumber(mouseMode_ == SelectArea ? 18 : CreationCursorNumber()); break;
    case DragItems:
      if (int c = e->GetTrackerCursor()) ShowSystemCursor(c);
      else ShowCursorNumber(0);
      break;
    default:
      if (int c = editing ? e->GetCursorAtPos(x, y) : 0) ShowSystemCursor(c);
      else ShowCursorNumber(mouseMode_ == Pan ? 10 : mouseMode_ == CopyTool ? 35 : mouseMode_ == SaveTool ? 36
                            : clipMode_ == 1 ? 35 : clipMode_ == 2 ? 36 : 0);
      break;
  }
  // With the mouse grabbed, moves and the release still arrive when the pointer leaves the window.
  // captured_ tells LeftUp to let go again; item drags on a selection are grabbed in
  // StartItemDrag.
  if (dragState_ == DragPan || dragState_ == DragCopy || dragState_ == DragSave || dragState_ == DragBand) {
    grabMouse();
    captured_ = true;
  }
  const bool over = (mouseMode_ == AntEdit || mouseMode_ == BkEdit) && editing && e->IsItemAtPos(x, y);
  Notify(zelmsg::LeftButtonDown, 0, over ? zelmsg::OverItem : zelmsg::NotOverItem);
}

void CZelPageScrollWnd::PanTo(int32_t x, int32_t y) {
  // Old position minus new, so the page follows the hand: from 100 to 110 gives -10 and the view
  // moves left. An axis whose bar is hidden does not move.
  const int32_t dx = hbar_->isHidden() ? 0 : panX_ - x, dy = vbar_->isHidden() ? 0 : panY_ - y;
  if (dx) MoveBy(false, dx);
  if (dy) MoveBy(true, dy);
  // The reference point moves along, so the next call measures only its own step.
  panX_ = x, panY_ = y;
}

void CZelPageScrollWnd::MouseMove(int32_t x, int32_t y, bool shift) {
  CZelAntEditor* e = ActiveEditor();
  if (!e) return;
  if (!leftDown_) RefreshEditors();
  auto follow = [&] {
    // Only the far corner moves; left and top stay at the press point, so the rectangle may be
    // inverted until it is normalised.
    selRect_.right = x, selRect_.bottom = y;
    DrawSelectionShape();
  };
  switch (mouseMode_) {
    case Pan:
      if (dragState_ == DragPan) PanTo(x, y);
      else ShowCursorNumber(e->GetKindAtPos(x, y) == 13 ? 34 : 10);
      return;
    case SelectArea:
      if (dragState_ == DragBand) follow();
      else ShowCursorNumber(0);
      return;
    case CopyTool:
    case SaveTool:
      if (dragState_ == (mouseMode_ == CopyTool ? DragCopy : DragSave)) follow();
      else ShowCursorNumber(mouseMode_ == CopyTool ? 35 : 36);
      return;
    case AntEdit:
    case BkEdit: break;
    default: return;
  }
  switch (dragState_) {
    case DragBand: case DragCopy: case DragSave:
      follow();
      if (dragState_ == DragCopy) ShowCursorNumber(37);
      if (dragState_ == DragSave) ShowCursorNumber(38);
      return;
    case DragItems:
      e->TrackTo(x, y);
      if (int c = e->GetTrackerCursor()) ShowSystemCursor(c);
      else ShowCursorNumber(0);
      return;
    case DragPan:
      // In the edit modes a pan lasts only while Shift is held. Letting go returns to a bookmark
      // still in state 1, or else to idle.
      if (shift) return PanTo(x, y);
      if (viewMode_ == 1 && bkEditor_->BookmarkState() == 1) {
        dragState_ = DragBookmark;
        ShowCursorNumber(20);
      } else {
        dragState_ = DragIdle;
        ShowCursorNumber(0);
      }
      return;
    case DragBookmark: ShowCursorNumber(mouseMode_ == BkEdit ? 20 : 0); return;
    default: break;
  }
  // With no drag under way the cursor is chosen in order: creation, the editor's own cursor at the
  // point, kind 13, then the clip mode.
  if (e->IsCreating()) return ShowCursorNumber(CreationCursorNumber());
  if (int c = e->GetCursorAtPos(x, y)) return ShowSystemCursor(c);
  if (e->GetKindAtPos(x, y) == 13) return ShowCursorNumber(34);
  ShowCursorNumber(clipMode_ == 1 ? 35 : clipMode_ == 2 ? 36 : 0);
}

void CZelPageScrollWnd::LeftUp(int32_t x, int32_t y) {
  CZelAntEditor* e = ActiveEditor();
  // Drops releases with no press of their own, such as those after a double click or a lost
  // capture.
  if (!leftDown_ || !e) return;
  leftDown_ = false;
  // The release point completes the rectangle before BigEnough measures it.
  selRect_.right = x, selRect_.bottom = y;
  if (captured_) releaseMouse();
  captured_ = false;
  EraseSelectionShape();
  const bool big = BigEnough();
  auto areaRequest = [&](uint32_t message) {
    // GetClippingArea accepts DragArea, so the selection can be read while Notify runs; it is
    // cleared only afterwards.
    dragState_ = DragArea;
    Notify(message, 0, 0);
    RemoveSelectionArea();
  };
  switch (mouseMode_) {
    case Pan:
      if (dragState_ == DragPan) dragState_ = DragIdle;
      ShowCursorNumber(10);
      return;
    case SelectArea:
      if (dragState_ == DragBand || dragState_ == DragCopy || dragState_ == DragSave) {
        if (big) {
          // A finished area stays visible in this state until the next press or
          // RemoveSelectionArea.
          dragState_ = DragArea;
          DrawSelectionShape();
        } else {
          dragState_ = DragIdle;
          selRect_ = RECT{};
        }
      }
      return;
    case CopyTool:
      ShowCursorNumber(35);
      if (dragState_ != DragCopy) return DrawSelectionShape();
      if (big) areaRequest(zelmsg::CopyArea);
      else dragState_ = DragIdle, selRect_ = RECT{};
      return;
    case SaveTool:
      ShowCursorNumber(36);
      if (dragState_ == DragSave) {
        if (!big) dragState_ = DragIdle, selRect_ = RECT{};
        else areaRequest(zelmsg::SaveArea);
      }
      DrawSelectionShape();
      return;
    case AntEdit:
    case BkEdit: break;
    default: return;
  }
  if (dragState_ != DragBookmark) ShowCursorNumber(0);
  switch (dragState_) {
    case DragBand: {
      if (big) dragState_ = DragArea;
      else dragState_ = DragIdle;
      // Copied because selRect_ is zeroed for a small band, while creation and SelectInRect still
      // need the point that was clicked.
      const RECT band = selRect_;
      if (!big) selRect_ = RECT{};
      if (!antEditAllowed_) {
        DrawSelectionShape();
      } else if (e->IsCreating()) {
        const RECT n = normalised(band);
        const int32_t w = n.right - n.left, h = n.bottom - n.top;
        RECT at = band;
        bool make = true;
        if (e->GetCreateKind() == 9) {
          // A kind 9 band under 5 pixels in either direction shrinks to its press point, so a
          // plain click still creates one. Other kinds need more than 5 pixels in one direction.
          if (w < 5 || h < 5) at = RECT{band.left, band.top, band.left, band.top};
        } else if (w <= 5 && h < 6) {
          make = false;
        }
        if (make && !e->CreateItemInRect(at, nullptr, nullptr)) InvalidateAndUpdate();
        // Creation lasts for one band and ends even when it was too small to make an item.
        e->CancelCreate();
        dragState_ = DragIdle;
        selShape_ = 0;
        EraseSelectionShape();
      } else {
        if (mouseMode_ == AntEdit) e->SelectInRect(band);
        DrawSelectionShape();
      }
      RECT frame{};
      if (e->GetSelectFrameRect(frame)) RedrawNow(frame);
      return;
    }
    case DragItems: {
      // Released where it was pressed, this was a click, so the tracking is cancelled and the
      // items stay put.
      if (x == selRect_.left && y == selRect_.top) {
        e->CancelTrack();
      } else {
        RECT before{}, after{};
        // Read while the track still exists; joined with the new frame it covers both the old and
        // the new place in one repaint.
        e->GetTrackRedrawRect(before);
        e->EndTrack(x, y);
        e->GetSelectFrameRect(after);
        RedrawNow(unionRect(before, after));
      }
      // MouseMove has no case for this state, so the ordinary hover cursors return.
      dragState_ = DragMoved;
      return;
    }
    case DragPan:
      if (viewMode_ == 1 && bkEditor_->BookmarkState() == 1) {
        dragState_ = DragBookmark;
        ShowCursorNumber(20);
      } else {
        dragState_ = DragIdle;
      }
      return;
    case DragCopy:
    case DragSave: {
      // Chosen now because areaRequest overwrites dragState_.
      const uint32_t message = dragState_ == DragCopy ? zelmsg::CopyArea : zelmsg::SaveArea;
      RECT area = normalised(selRect_);
      const RECT page = display_->PageRect();
      // Converts a copy, just to find out whether any of the selection remains as an area of the
      // page. selRect_ keeps its window coordinates for whoever handles the request.
      if (big) ZelILConvertClippingAreaRect(&page, &area, uint32_t(display_->Zoom()));
      if (big && area.right > area.left && area.bottom > area.top) {
        areaRequest(message);
        // A clip mode serves one successful request; a drag too small or with nothing left after
        // conversion keeps it on for another try.
        clipMode_ = 0;
      } else {
        dragState_ = DragIdle;
        selRect_ = RECT{};
      }
      DrawSelectionShape();
      return;
    }
    default: return;
  }
}

void CZelPageScrollWnd::CaptureLost() {
  leftDown_ = captured_ = false;
  ShowCursorNumber(0);
  EraseSelectionShape();
  if (dragState_ == DragItems) {
    // Cancelled rather than ended, so a move cut short is not applied to the items.
    if (CZelAntEditor* e = ActiveEditor()) e->CancelTrack();
  }
  dragState_ = DragIdle;
  selRect_ = RECT{};
  selShape_ = 0;
}

void CZelPageScrollWnd::RightDown(int32_t x, int32_t y) {
  setFocus(Qt::MouseFocusReason);
  RefreshEditors();
  CZelAntEditor* e = ActiveEditor();
  if (!e) return;
  // An item under the pointer becomes the sole selection and is repainted before the notice, so a
  // menu opened in answer finds it selected. Without editing allowed the notice says NotOverItem.
  if ((mouseMode_ == AntEdit || mouseMode_ == BkEdit) && antEditAllowed_ && e->IsItemAtPos(x, y)) {
    RECT before{}, after{};
    e->GetSelectFrameRect(before);
    e->UnselectAll();
    e->SelectAtPos(x, y);
    e->GetSelectFrameRect(after);
    RedrawNow(unionRect(before, after));
    Notify(zelmsg::ContextMenu, 0, zelmsg::OverItem);
    return;
  }
  Notify(zelmsg::ContextMenu, 0, zelmsg::NotOverItem);
}

void CZelPageScrollWnd::DoubleClick(int32_t x, int32_t y) {
  setFocus(Qt::MouseFocusReason);
  RefreshEditors();
  CZelAntEditor* e = ActiveEditor();
  if (!e) return;
  const int32_t kind = e->GetKindAtPos(x, y);
  // Only an explicit double click opens an Active item's target.
  if (kind == 13) {
    // Tested ahead of HitSelected, so the item need not be selected to run.
    e->ExecActiveAtPos(x, y);
    return;
  }
  // Other kinds open only when the point hits the selection, which the first click of the pair may
  // have just made.
  if (!e->HitSelected(x, y)) return;
  e->PrepareTrack(x, y);
  RemoveSelectionArea();
  // A kind 9 item with no stamp handle sends the LoadStamp notice before its editor opens.
  if (kind == 9 && !e->StampHandle()) Notify(zelmsg::LoadStamp, 0, 0);
  // These kinds go straight to their properties, without the text item test the others get.
  if (kind == 10 || kind == 11 || kind == 12) e->EditProperties();
  else if (e->IsTextItemAtPos(x, y)) e->EditText(0);
  else e->EditProperties();
  InvalidateAndUpdate();
}

}  // namespace zelmain
