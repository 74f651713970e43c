// The drag of the selected tiles in the thumbnail form and of the list
// form's rows.  The pressed tile holds the mouse and reports each step; where the
// pointer is decides the feedback (outlines and a stacked drop target
// over the area, a folder of the tree highlighted with the move or copy
// cursor, a button of the plug-in bar), and where the button is released
// the outcome: the tiles placed elsewhere (with the undo record that puts
// them back), grouped into the tile they were dropped on, moved or copied
// into a folder, or handed to the plug-in bar's button.  Beyond the main
// window the drag goes on as a drag of copies to other programs.
#include <paperdesk/app.h>
#include <paperdesk/document_undo.h>
#include <paperdesk/drag_cursors.h>
#include <plat/ui/cursors.h>
#include <plat/ui/keyboard.h>
#include <plat/ui/metrics.h>
#include <plat/ui/pump_messages.h>
#include <scribe/records.h>

#include <QGuiApplication>
#include <QPainter>

#include <cstdlib>

#include "document_area.h"
#include "tile_dragging.h"
#include "page_documents.h"
#include "store_app.h"
#include "view_log.h"

namespace paperdesk {

namespace {

// Carries a drag of the selected documents from the press to the drop. Begin or BeginListDrag sets
// the state, Move or listDragMove shows the feedback for what lies under the pointer, and End or
// listDragEnd acts on the release and resets the state; moving_ guards these steps. The folder's
// handling lock is taken at the first step and given back at the end. As the pointer can pass
// straight from one part of the window to another, the method for each part also clears the
// feedback of the others. Points arrive in screen coordinates and are turned by areaPoint into
// those of the tiles.
int32_t halfBarWidth() { return plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CXVSCROLL) / 2; }
int32_t halfBarHeight() { return plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CYHSCROLL) / 2; }

// Rectangle tests of the drag include the edges.
bool holds(const TileRect& r, QPoint p) {
  return p.x() >= r.left && p.x() <= r.right && p.y() >= r.top && p.y() <= r.bottom;
}

bool paneHolds(int (CPaperdeskApp::*rectOf)(QRect*), QPoint p) {
  QRect r;
  return (theApp().*rectOf)(&r) && r.contains(p);
}

// A move of at least half a scroll bar's size in either direction.
bool movedFar(QPoint from, QPoint to) {
  return std::abs(to.x() - from.x()) >= halfBarWidth() || std::abs(to.y() - from.y()) >= halfBarHeight();
}

// The colour word holds red in its low byte, then green, then blue: 0xD1B499 gives red 0x99, green
// 0xB4 and blue 0xD1.
QColor frameColour() {
  const unsigned c = plat::ui::metrics::systemColour(plat::ui::metrics::COLOR_ACTIVECAPTION);
  return QColor(int(c & 0xff), int((c >> 8) & 0xff), int((c >> 16) & 0xff));
}

}  // namespace

// --- the frames over the area --------------------------------------------------------

AreaFrames::AreaFrames(QWidget* area) : QWidget(area) {
  setObjectName("AreaFrames");
  // The frames lie over the area, so mouse events have to pass through them.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  hide();
}

void AreaFrames::show(std::vector<QRect> frames) {
  if (frames.empty() && frames_.empty()) return;
  frames_ = std::move(frames);
  if (frames_.empty()) {
    hide();
    return;
  }
  // The area may have changed size since the last call. raise puts the frames above the tiles, and
  // repaint draws them at once instead of waiting for the event loop.
  setGeometry(parentWidget()->rect());
  raise();
  QWidget::show();
  repaint();
}

void AreaFrames::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(QPen(frameColour(), 1));
  for (const QRect& r : frames_) {
    // A one-pixel pen draws one pixel beyond a rectangle's width and height, hence the -1; the
    // second, inner rectangle makes the frame two pixels thick.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.drawRect(r.adjusted(1, 1, -2, -2));
  }
}

// --- helpers ---------------------------------------------------------------------------

QPoint TileDragging::areaPoint(QPoint screen) const {
  const QPoint client = pane_.widget() ? pane_.widget()->mapFromGlobal(screen) : screen;
  // Adding the scroll origin turns a window point into one of the plane the tiles are placed on:
  // (40, 30) with the origin at (0, 500) is (40, 530).
  return client + QPoint(pane_.store.viewOrigin.first, pane_.store.viewOrigin.second);
}

// State 0 is no cursor of the drag's own, 1 move, 2 copy and 3 forbidden. An equal state returns
// at once, which spares making a new cursor on each mouse step.
void TileDragging::setCursor(int state) {
  if (state == cursorState_) return;
  cursorState_ = state;
  cursor_.reset();
  switch (state) {
    case 1: cursor_.emplace(dragCursor(DragCursor::Move)); break;
    case 2: cursor_.emplace(dragCursor(DragCursor::Copy)); break;
    case 3: cursor_.emplace(plat::ui::systemCursor(plat::ui::idc::No)); break;
    default: break;
  }
}

// Called on every step, but once the lock is held it does not ask the store again. A refusal is
// logged, and the next step tries anew.
bool TileDragging::takeLock() {
  if (lockTaken_) return true;
  if (!pane_.store.SetDocumentHandlingInformation(pane_.store.openFolder, &lockMine_)) {
    pane_.store.LogOtherUserHandling(pane_.store.openFolder);
    return false;
  }
  lockTaken_ = true;
  return true;
}

void TileDragging::releaseLock() {
  if (lockTaken_) pane_.store.ResetDocumentHandlingInformation(pane_.store.openFolder, &lockMine_);
  lockTaken_ = false;
  lockMine_ = 0;
}

// Stops at the first stacked tile it finds among the unselected ones, as stackAt leaves at most
// one.
bool TileDragging::unstack() {
  bool was = false;
  for (int r = 0; r < pane_.rowCount(); ++r) {
    CFdrDocCtrl* t = pane_.tileOfRow(r);
    if (t && !pane_.rowSelected(r) && t->GetStackingStatus()) {
      t->Unstacking();
      was = true;
      break;
    }
  }
  stacked_ = false;
  return was;
}

// overBar passes false for releaseButton, since it goes on to set the bar's button itself.
void TileDragging::clearFeedback(int x, int y, bool releaseButton) {
  if (pane_.areaFrames()) pane_.areaFrames()->show({});
  CPaperdeskApp& app = theApp();
  app.GetFolderAtPoint(nullptr, x, y);  // only to clear the tree's drop highlight
  unstack();
  if (releaseButton) app.ReleasePluginBarButton();
}

void TileDragging::showOutlines() {
  std::vector<QRect> outlines;
  // Below the threshold the list stays empty, and frames shown before are taken down.
  if (movedFar(start_, current_)) {
    // The origin is taken off to get from the plane to the window the frames are drawn in. From
    // (100, 100) to (150, 620) with the origin at (0, 500) the shift is (50, 20), so a tile at
    // (10, 600) is framed at (60, 620).
    const QPoint shift = current_ - start_ - QPoint(pane_.store.viewOrigin.first, pane_.store.viewOrigin.second);
    for (int r : pane_.selectedRows()) {
      CFdrDocCtrl* t = pane_.tileOfRow(r);
      TileRect place;
      if (!t || t->GetStackingStatus() || !t->GetControlRect(place)) continue;
      outlines.emplace_back(place.left + shift.x(), place.top + shift.y(), place.width(), place.height());
    }
  }
  if (pane_.areaFrames()) pane_.areaFrames()->show(std::move(outlines));
}

// The first unselected tile that holds the point becomes the drop target, and the loop runs on to
// unstack the former one. End searches the rows in the same order, so the tile shown as the target
// is the one dropped on. The pressed tile's starting place is no target.
void TileDragging::stackAt(QPoint at) {
  if (capturedKnown_ && holds(captured_, at)) {
    if (stacked_) unstack();
    return;
  }
  stacked_ = false;
  for (int r = 0; r < pane_.rowCount(); ++r) {
    CFdrDocCtrl* t = pane_.tileOfRow(r);
    if (!t || pane_.rowSelected(r)) continue;
    TileRect place;
    if (!stacked_ && t->GetControlRect(place) && holds(place, at)) {
      if (!t->GetStackingStatus()) t->Stacking();
      stacked_ = true;
    } else if (t->GetStackingStatus()) {
      t->Unstacking();
    }
  }
}

// Scrolls one line a step when the pointer is within 3 pixels of an edge, the far edges being
// moved in by a scroll bar's size. With the pane from 0 to 799 and a bar of 17, right is 782:
// beyond 779 it scrolls on if the plane is wider than 783.
void TileDragging::autoScroll(int x, int y) {
  QRect pane;
  if (!theApp().GetDocumentViewRect(&pane)) return;
  const auto [originX, originY] = pane_.store.viewOrigin;
  const auto [extentX, extentY] = pane_.store.viewExtent;
  if (pane_.store.horizontalBar) {
    const int right = pane.right() - plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CXVSCROLL);
    if (x < pane.left() + 3 && originX > 0) pane_.OnHScroll(LineBack);
    else if (x > right - 3 && right - pane.left() + 1 < extentX) pane_.OnHScroll(LineOn);
  }
  if (pane_.store.verticalBar) {
    const int bottom = pane.bottom() - plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CYHSCROLL);
    if (y < pane.top() + 3 && originY > 0) pane_.OnVScroll(LineBack);
    else if (y > bottom - 3 && bottom - pane.top() + 1 < extentY) pane_.OnVScroll(LineOn);
  }
}

// --- the steps ------------------------------------------------------------------------

int TileDragging::Begin(int x, int y) {
  traceViewEntry("BeginMovingOfSelectedFolderDocument");
  if (moving_) return 0;
  releaseLock();
  start_ = current_ = areaPoint({x, y});
  moving_ = true;
  cursorState_ = 3;
  copy_ = false;
  capturedKnown_ = false;
  leftDown_ = true;
  listDrag_ = false;
  const DocumentNo pressed = theApp().GetCaptureDocument();
  const int row = pressed ? pane_.rowOfDocument(pressed) : -1;
  // The pressed tile's rectangle at the start is kept; while the pointer is within it, no other
  // tile counts as a drop target. Without a selected tile that has the capture there is no such
  // zone.
  if (CFdrDocCtrl* t = row >= 0 ? pane_.tileOfRow(row) : nullptr; t && pane_.rowSelected(row) && t->GetCaptureStatus())
    capturedKnown_ = t->GetControlRect(captured_) != 0;
  stacked_ = false;
  return 1;
}

// Without the folder's lock the step shows nothing and returns 0. The main window is tested first,
// so the parts are tried only for points inside it or when its rectangle is not known.
int TileDragging::Move(int x, int y) {
  if (!moving_) return 0;
  if (!takeLock()) return 0;
  const QPoint p(x, y);
  QRect main;
  if (theApp().GetMainWindowRect(&main, 1) && !main.contains(p)) outOfMainWindow(x, y);
  else if (paneHolds(&CPaperdeskApp::GetDocumentViewRect, p)) overArea(x, y);
  else if (paneHolds(&CPaperdeskApp::GetFolderViewRect, p)) overTree(x, y);
  else if (paneHolds(&CPaperdeskApp::GetPluginBarRect, p)) overBar(x, y);
  else {
    clearFeedback(x, y);
    setCursor(3);
  }
  return 1;
}

void TileDragging::overArea(int x, int y) {
  CPaperdeskApp& app = theApp();
  app.GetFolderAtPoint(nullptr, x, y);
  app.ReleasePluginBarButton();
  setCursor(0);
  // Scrolls first, so that the point, the outlines and the target below are worked out with the
  // origin after scrolling.
  autoScroll(x, y);
  current_ = areaPoint({x, y});
  showOutlines();
  stackAt(current_);
}

void TileDragging::overTree(int x, int y) {
  if (pane_.areaFrames()) pane_.areaFrames()->show({});
  unstack();
  CPaperdeskApp& app = theApp();
  app.ReleasePluginBarButton();
  FolderNo folder = 0;
  if (app.GetDropTargetFolder(&folder, x, y)) {
    // The Ctrl state at the last step over the tree decides between move and copy; End does not
    // read the keyboard itself.
    copy_ = plat::ui::keyboardState().ctrl;
    setCursor(copy_ ? 2 : 1);
  } else {
    copy_ = false;
    setCursor(3);
  }
}

void TileDragging::overBar(int x, int y) {
  clearFeedback(x, y, false);
  CPaperdeskApp& app = theApp();
  app.DragOverPluginBar(x, y);
  const int hit = app.GetPluginBarHitButton();  // 1 dust box, 2 print, 3 plug-in application
  // With attach-only documents in the selection, just button 1 accepts the drop; otherwise any
  // button that is hit does.
  const bool accepts = app.GetNumberOfSelectedAttachOnlyDocuments() ? hit == 1 : hit != 0;
  setCursor(accepts ? 1 : 3);
}

void TileDragging::outOfMainWindow(int x, int y) {
  clearFeedback(x, y);
  if (theApp().settings().majorVer < 2 || !pane_.dragOutOfWindow) {
    setCursor(3);
    return;
  }
  // The drag of copies shows its own cursors.
  cursor_.reset();
  cursorState_ = 0;
  // Below 0 the drag stays here with the forbidden cursor, and above 0 End finishes it. At 0 it
  // goes on if the button is still down and a tile takes the mouse back, and ends otherwise.
  const int effect = pane_.dragOutOfWindow(x, y);
  if (effect < 0) {
    setCursor(3);
    return;
  }
  if (effect > 0) {
    End(x, y);
    return;
  }
  leftDown_ = QGuiApplication::mouseButtons() & Qt::LeftButton;
  if (!Resume()) End(x, y);
}

// The selected tile with the capture gets the mouse back. 0 means that no tile could go on with
// the drag: outOfMainWindow then ends it, and AreaMouseMove treats it as a list drag.
int TileDragging::Resume() {
  if (!moving_ || !leftDown_) return 0;
  if (!takeLock()) return 0;
  for (int r : pane_.selectedRows()) {
    CFdrDocCtrl* t = pane_.tileOfRow(r);
    if (!t || !t->GetCaptureStatus()) continue;
    if (QWidget* w = t->window()) w->grabMouse();
    cursorState_ = 3;
    return 1;
  }
  return 0;
}

// --- the end ------------------------------------------------------------------------------

bool TileDragging::dropOnTile(CFdrDocCtrl& target) {
  // Numbers the selection anew before the document numbered 1 is looked for. That document is kept
  // by its number and looked up again after the grouping, not held as a pointer.
  pane_.ReoderSelectNumberOfSelectedFolderDocument();
  DocumentNo first = 0;
  for (int r : pane_.selectedRows())
    if (CFdrDocCtrl* t = pane_.tileOfRow(r); t && t->GetSelectedNumber(false) == 1) first = t->GetDocumentNo();
  const auto firstWindow = [&]() -> QWidget* {
    CFdrDocCtrl* t = first ? pane_.store.FindTile(first) : nullptr;
    return t ? t->window() : nullptr;
  };
  if (QWidget* w = firstWindow()) w->hide();
  TileRect place{};
  target.GetControlRect(place);
  // For a target in use the result is set off by a third of its size, so as not to cover it: a 90
  // x 120 tile at (200, 100) gives (230, 140).
  if (target.IsDocumentInUse()) {
    const int32_t dx = place.width() / 3, dy = place.height() / 3;
    place = {place.left + dx, place.top + dy, place.right + dx, place.bottom + dy};
  }
  // The target joins the selection only after the numbering, so it is not taken for the first
  // document.
  pane_.SelectFolderDocument(target.GetDocumentNo());
  const bool grouped = pane_.GroupingSelectedFolderDocument(0) != 0;
  CFdrDocCtrl* result = first ? pane_.store.FindTile(first) : nullptr;
  if (grouped && result) {
    result->MoveControl(place.left, place.top);
    pane_.UpdateViewArea();
  }
  // A failed grouping shows the first document where it was.
  if (QWidget* w = firstWindow()) w->show();
  if (grouped && result) pane_.store.ThumbnailViewFolderDocument(first);
  return grouped;
}

bool TileDragging::placeDragged(QPoint at) {
  CPaperdeskApp& app = theApp();
  app.CancelUndo();
  current_ = at;
  if (!movedFar(start_, current_)) return false;
  const std::vector<int> rows = pane_.selectedRows();
  const QPoint shift = current_ - start_;
  // There is room for all selected rows, but count rises only for tiles that are moved. Without
  // memory the tiles move all the same, with no undo.
  auto* record = static_cast<TileDragUndoRecord*>(
      iiGlobalAlloc(sizeof(TileDragUndoRecord) + sizeof(DocumentNo) * uint64_t(rows.size())));
  if (record) {
    record->folder = pane_.store.openFolder;
    // The shift is stored reversed, for the way back: a drag by (40, -25) gives (-40, 25).
    record->dx = -shift.x();
    record->dy = -shift.y();
    int x = 0, y = 0, cx = 0, cy = 0;
    if (app.GetCurrentFolderViewOrigin(&x, &y)) record->originX = x, record->originY = y;
    if (app.GetCurrentFolderViewExtent(&cx, &cy)) record->extentX = cx, record->extentY = cy;
    app.undo() = {true, kDocumentUndo, UndoTileDrag, record};
  }
  // A tile that would leave the plane goes to its gap at the edge.
  const int32_t gapX = plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CXVSCROLL);
  const int32_t gapY = plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CYHSCROLL);
  for (int r : rows) {
    CFdrDocCtrl* t = pane_.tileOfRow(r);
    TileRect place;
    if (!t || t->GetStackingStatus() || !t->GetControlRect(place)) continue;
    int32_t left = place.left + shift.x(), top = place.top + shift.y();
    if (left <= 0) left = gapX;
    if (top <= 0) top = gapY;
    t->MoveControl(left, top);
    if (record) record->documents()[record->count++] = t->GetDocumentNo();
  }
  return true;
}

int TileDragging::End(int x, int y) {
  traceViewEntry("EndMovingOfSelectedFolderDocument");
  if (!moving_) return 0;
  cursor_.reset();
  cursorState_ = 0;
  const bool many = pane_.selectedRows().size() > 100;
  std::optional<plat::ui::WaitCursor> wait;
  if (many) wait.emplace();
  if (pane_.areaFrames()) pane_.areaFrames()->show({});
  CPaperdeskApp& app = theApp();
  const QPoint p(x, y);
  bool recompute = true;
  if (paneHolds(&CPaperdeskApp::GetDocumentViewRect, p)) {
    app.GetFolderAtPoint(nullptr, x, y);
    app.ReleasePluginBarButton();
    unstack();
    const QPoint at = areaPoint(p);
    CFdrDocCtrl* target = nullptr;
    // A release within the pressed tile's starting place is a placing, not a drop on a tile that
    // overlaps it.
    if (!(capturedKnown_ && holds(captured_, at))) {
      for (int r = 0; r < pane_.rowCount() && !target; ++r) {
        CFdrDocCtrl* t = pane_.tileOfRow(r);
        TileRect place;
        if (t && !pane_.rowSelected(r) && t->GetControlRect(place) && holds(place, at)) target = t;
      }
    }
    if (target) {
      dropOnTile(*target);
      recompute = false;  // the grouping placed its result itself
    } else {
      // False for a drag under the threshold, where nothing moved and no update is due.
      recompute = placeDragged(at);
    }
  } else if (paneHolds(&CPaperdeskApp::GetFolderViewRect, p)) {
    app.CancelUndo();
    unstack();
    app.ReleasePluginBarButton();
    FolderNo folder = 0;
    const bool accepted = app.GetDropTargetFolder(&folder, x, y) != 0;
    app.GetFolderAtPoint(nullptr, x, y);
    if (accepted) {
      pane_.MoveToFolderSelectedFolderDocument(folder, copy_ ? 1 : 0);
      if (copy_) recompute = false;
    }
  } else {
    // The release over a pressed plug-in bar button is that button's click.
    app.CancelUndo();
    unstack();
    app.GetFolderAtPoint(nullptr, x, y);
    app.ReleasePluginBarButton();
  }
  if (recompute) {
    pane_.UpdateViewArea();
    if (app.settings().debugMode == 2)
      app.WriteLog("CPaperdeskView::EndMovingOfSelectedFolderDocument()", "UpdateViewAreaOfCurrentFolder...exit");
  }
  // Stays true until the outcome is done, so a Begin that arrives in between is refused.
  moving_ = false;
  leftDown_ = false;
  capturedKnown_ = false;
  captured_ = {};
  for (int r : pane_.selectedRows()) {
    CFdrDocCtrl* t = pane_.tileOfRow(r);
    if (!t || !t->GetCaptureStatus()) continue;
    t->ResetCaptureStatus();
    if (app.settings().debugMode == 2)
      app.WriteLog("CPaperdeskView::EndMovingOfSelectedFolderDocument()", "ResetCaptureStatus...");
    break;
  }
  wait.reset();
  // Comes last, so that the folder stays locked through the drop and the update.
  releaseLock();
  return 1;
}

// --- the area window's input during a drag ---------------------------------------------

void TileDragging::AreaMouseMove(QPoint at, bool leftDown, bool ctrl) {
  if (!moving_) return;
  leftDown_ = leftDown;
  // A tile that holds the drag takes the mouse back.
  if (Resume()) return;
  listDragMove(pane_.widget()->mapToGlobal(at), ctrl);
}

void TileDragging::AreaButtonUp(QPoint at) {
  if (moving_) listDragEnd(pane_.widget()->mapToGlobal(at));
}

// --- the list form's drag ------------------------------------------------------------------

void TileDragging::BeginListDrag() {
  if (moving_ || !pane_.widget()) return;
  releaseLock();
  moving_ = true;
  listDrag_ = true;
  leftDown_ = true;
  copy_ = false;
  // Set to 0 first so that setCursor(3) does not return at once for an equal state.
  cursorState_ = 0;
  setCursor(3);
  // Both grabs last until listDragEnd releases them.
  pane_.widget()->grabMouse();
  pane_.widget()->grabKeyboard();  // Ctrl switches move and copy on the spot
}

void TileDragging::listDragMove(QPoint screen, bool ctrl) {
  CPaperdeskApp& app = theApp();
  const int x = screen.x(), y = screen.y();
  QRect tree, area, bar;
  const bool inTree = app.GetFolderViewRect(&tree) && tree.contains(screen);
  const bool inArea = app.GetDocumentViewRect(&area) && area.contains(screen);
  FolderNo folder = 0;
  // A point that both rectangles hold counts as the area's, where a list drag finds no folder to
  // drop into.
  if (inTree && !inArea) {
    app.ReleasePluginBarButton();
    if (app.GetDropTargetFolder(&folder, x, y)) {
      copy_ = ctrl;
      setCursor(ctrl ? 2 : 1);
    } else {
      setCursor(3);
    }
  } else if (app.GetPluginBarRect(&bar) && bar.contains(screen)) {
    setCursor(1);
    app.DragOverPluginBar(x, y);
  } else {
    app.GetFolderAtPoint(nullptr, x, y);
    app.ReleasePluginBarButton();
    setCursor(3);
  }
}

void TileDragging::listDragEnd(QPoint screen) {
  CPaperdeskApp& app = theApp();
  cursor_.reset();
  cursorState_ = 0;
  {
    // The enclosing block ends the wait cursor before the grabs are released.
    const plat::ui::WaitCursor wait;
    const int x = screen.x(), y = screen.y();
    QRect tree;
    if (!(app.GetFolderViewRect(&tree) && tree.contains(screen))) {
      app.GetFolderAtPoint(nullptr, x, y);
      app.ReleasePluginBarButton();
    } else {
      app.ReleasePluginBarButton();
      FolderNo folder = 0;
      if (app.GetDropTargetFolder(&folder, x, y)) pane_.MoveToFolderSelectedFolderDocument(folder, copy_ ? 1 : 0);
      app.GetFolderAtPoint(nullptr, x, y);
    }
    pane_.UpdateViewArea();
  }
  pane_.widget()->releaseKeyboard();
  pane_.widget()->releaseMouse();
  moving_ = false;
  listDrag_ = false;
  leftDown_ = false;
  releaseLock();
}

}  // namespace paperdesk
