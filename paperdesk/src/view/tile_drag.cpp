// CPaperdeskViewPane: the drag of the selected tiles in the thumbnail
// form.  The pressed tile holds the mouse and reports each step; where the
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
#include <plat/ui/keyboard.h>
#include <plat/ui/metrics.h>
#include <plat/ui/pump_messages.h>
#include <scribe/records.h>

#include <QGuiApplication>
#include <QPainter>

#include <cstdlib>

#include "document_area.h"
#include "page_documents.h"
#include "store_app.h"
#include "view_log.h"

namespace paperdesk {

namespace {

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

QColor frameColour() {
  const unsigned c = plat::ui::metrics::systemColour(plat::ui::metrics::COLOR_ACTIVECAPTION);
  return QColor(int(c & 0xff), int((c >> 8) & 0xff), int((c >> 16) & 0xff));
}

}  // namespace

// --- the frames over the area --------------------------------------------------------

AreaFrames::AreaFrames(QWidget* area) : QWidget(area) {
  setObjectName("AreaFrames");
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
  setGeometry(parentWidget()->rect());
  raise();
  QWidget::show();
  repaint();
}

void AreaFrames::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(QPen(frameColour(), 1));
  for (const QRect& r : frames_) {
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.drawRect(r.adjusted(1, 1, -2, -2));
  }
}

const std::vector<QRect>& CPaperdeskViewPane::shownFrames() const {
  static const std::vector<QRect> none;
  return frames_ ? frames_->frames() : none;
}

// --- helpers ---------------------------------------------------------------------------

QPoint CPaperdeskViewPane::areaPoint(QPoint screen) const {
  const QPoint client = window_ ? window_->mapFromGlobal(screen) : screen;
  return client + QPoint(store.viewOrigin.first, store.viewOrigin.second);
}

void CPaperdeskViewPane::setDragCursor(int state) {
  if (state == drag_.cursorState) return;
  drag_.cursorState = state;
  drag_.cursor.reset();
  switch (state) {
    case 1: drag_.cursor.emplace(dragCursor(DragCursor::Move)); break;
    case 2: drag_.cursor.emplace(dragCursor(DragCursor::Copy)); break;
    case 3: drag_.cursor.emplace(plat::ui::systemCursor(plat::ui::idc::No)); break;
    default: break;
  }
}

bool CPaperdeskViewPane::takeDragLock() {
  if (drag_.lockTaken) return true;
  if (!store.SetDocumentHandlingInformation(store.openFolder, &drag_.lockMine)) {
    store.LogOtherUserHandling(store.openFolder);
    return false;
  }
  drag_.lockTaken = true;
  return true;
}

void CPaperdeskViewPane::releaseDragLock() {
  if (drag_.lockTaken) store.ResetDocumentHandlingInformation(store.openFolder, &drag_.lockMine);
  drag_.lockTaken = false;
  drag_.lockMine = 0;
}

bool CPaperdeskViewPane::unstack() {
  bool was = false;
  for (int r = 0; r < rowCount(); ++r) {
    CFdrDocCtrl* t = tileOfRow(r);
    if (t && !rowSelected(r) && t->GetStackingStatus()) {
      t->Unstacking();
      was = true;
      break;
    }
  }
  drag_.stacked = false;
  return was;
}

void CPaperdeskViewPane::clearDragFeedback(int x, int y, bool releaseButton) {
  if (frames_) frames_->show({});
  CPaperdeskApp& app = theApp();
  app.GetFolderAtPoint(nullptr, x, y);  // only to clear the tree's drop highlight
  unstack();
  if (releaseButton) app.ReleasePluginBarButton();
}

void CPaperdeskViewPane::showOutlines() {
  std::vector<QRect> outlines;
  if (movedFar(drag_.start, drag_.current)) {
    const QPoint shift = drag_.current - drag_.start - QPoint(store.viewOrigin.first, store.viewOrigin.second);
    for (int r : selectedRows()) {
      CFdrDocCtrl* t = tileOfRow(r);
      TileRect place;
      if (!t || t->GetStackingStatus() || !t->GetControlRect(place)) continue;
      outlines.emplace_back(place.left + shift.x(), place.top + shift.y(), place.width(), place.height());
    }
  }
  if (frames_) frames_->show(std::move(outlines));
}

void CPaperdeskViewPane::stackAt(QPoint at) {
  if (drag_.capturedKnown && holds(drag_.captured, at)) {
    if (drag_.stacked) unstack();
    return;
  }
  drag_.stacked = false;
  for (int r = 0; r < rowCount(); ++r) {
    CFdrDocCtrl* t = tileOfRow(r);
    if (!t || rowSelected(r)) continue;
    TileRect place;
    if (!drag_.stacked && t->GetControlRect(place) && holds(place, at)) {
      if (!t->GetStackingStatus()) t->Stacking();
      drag_.stacked = true;
    } else if (t->GetStackingStatus()) {
      t->Unstacking();
    }
  }
}

void CPaperdeskViewPane::autoScroll(int x, int y) {
  QRect pane;
  if (!theApp().GetDocumentViewRect(&pane)) return;
  const auto [originX, originY] = store.viewOrigin;
  const auto [extentX, extentY] = store.viewExtent;
  if (store.horizontalBar) {
    const int right = pane.right() - plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CXVSCROLL);
    if (x < pane.left() + 3 && originX > 0) OnHScroll(LineBack);
    else if (x > right - 3 && right - pane.left() + 1 < extentX) OnHScroll(LineOn);
  }
  if (store.verticalBar) {
    const int bottom = pane.bottom() - plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CYHSCROLL);
    if (y < pane.top() + 3 && originY > 0) OnVScroll(LineBack);
    else if (y > bottom - 3 && bottom - pane.top() + 1 < extentY) OnVScroll(LineOn);
  }
}

// --- the steps ------------------------------------------------------------------------

int CPaperdeskViewPane::BeginMovingOfSelectedFolderDocument(int x, int y) {
  traceViewEntry("BeginMovingOfSelectedFolderDocument");
  if (drag_.moving) return 0;
  releaseDragLock();
  drag_.start = drag_.current = areaPoint({x, y});
  drag_.moving = true;
  drag_.cursorState = 3;
  drag_.copy = false;
  drag_.capturedKnown = false;
  drag_.leftDown = true;
  drag_.listDrag = false;
  const DocumentNo pressed = theApp().GetCaptureDocument();
  const int row = pressed ? rowOfDocument(pressed) : -1;
  if (CFdrDocCtrl* t = row >= 0 ? tileOfRow(row) : nullptr; t && rowSelected(row) && t->GetCaptureStatus())
    drag_.capturedKnown = t->GetControlRect(drag_.captured) != 0;
  drag_.stacked = false;
  return 1;
}

int CPaperdeskViewPane::MovingOfSelectedFolderDocument(int x, int y) {
  if (!drag_.moving) return 0;
  if (!takeDragLock()) return 0;
  const QPoint p(x, y);
  QRect main;
  if (theApp().GetMainWindowRect(&main, 1) && !main.contains(p)) dragOutOfMainWindow(x, y);
  else if (paneHolds(&CPaperdeskApp::GetDocumentViewRect, p)) dragOverArea(x, y);
  else if (paneHolds(&CPaperdeskApp::GetFolderViewRect, p)) dragOverTree(x, y);
  else if (paneHolds(&CPaperdeskApp::GetPluginBarRect, p)) dragOverBar(x, y);
  else {
    clearDragFeedback(x, y);
    setDragCursor(3);
  }
  return 1;
}

void CPaperdeskViewPane::dragOverArea(int x, int y) {
  CPaperdeskApp& app = theApp();
  app.GetFolderAtPoint(nullptr, x, y);
  app.ReleasePluginBarButton();
  setDragCursor(0);
  autoScroll(x, y);
  drag_.current = areaPoint({x, y});
  showOutlines();
  stackAt(drag_.current);
}

void CPaperdeskViewPane::dragOverTree(int x, int y) {
  if (frames_) frames_->show({});
  unstack();
  CPaperdeskApp& app = theApp();
  app.ReleasePluginBarButton();
  FolderNo folder = 0;
  if (app.GetDropTargetFolder(&folder, x, y)) {
    drag_.copy = plat::ui::keyboardState().ctrl;
    setDragCursor(drag_.copy ? 2 : 1);
  } else {
    drag_.copy = false;
    setDragCursor(3);
  }
}

void CPaperdeskViewPane::dragOverBar(int x, int y) {
  clearDragFeedback(x, y, false);
  CPaperdeskApp& app = theApp();
  app.DragOverPluginBar(x, y);
  const int hit = app.GetPluginBarHitButton();  // 1 dust box, 2 print, 3 plug-in application
  const bool accepts = app.GetNumberOfSelectedAttachOnlyDocuments() ? hit == 1 : hit != 0;
  setDragCursor(accepts ? 1 : 3);
}

void CPaperdeskViewPane::dragOutOfMainWindow(int x, int y) {
  clearDragFeedback(x, y);
  if (theApp().settings().majorVer < 2 || !dragOutOfWindow) {
    setDragCursor(3);
    return;
  }
  // The drag of copies shows its own cursors.
  drag_.cursor.reset();
  drag_.cursorState = 0;
  const int effect = dragOutOfWindow(x, y);
  if (effect < 0) {
    setDragCursor(3);
    return;
  }
  if (effect > 0) {
    EndMovingOfSelectedFolderDocument(x, y);
    return;
  }
  drag_.leftDown = QGuiApplication::mouseButtons() & Qt::LeftButton;
  if (!ResumeMovingOfSelectedFolderDocument()) EndMovingOfSelectedFolderDocument(x, y);
}

int CPaperdeskViewPane::ResumeMovingOfSelectedFolderDocument() {
  if (!drag_.moving || !drag_.leftDown) return 0;
  if (!takeDragLock()) return 0;
  for (int r : selectedRows()) {
    CFdrDocCtrl* t = tileOfRow(r);
    if (!t || !t->GetCaptureStatus()) continue;
    if (QWidget* w = t->window()) w->grabMouse();
    drag_.cursorState = 3;
    return 1;
  }
  return 0;
}

// --- the end ------------------------------------------------------------------------------

bool CPaperdeskViewPane::dropOnTile(CFdrDocCtrl& target) {
  ReoderSelectNumberOfSelectedFolderDocument();
  DocumentNo first = 0;
  for (int r : selectedRows())
    if (CFdrDocCtrl* t = tileOfRow(r); t && t->GetSelectedNumber(false) == 1) first = t->GetDocumentNo();
  const auto firstWindow = [&]() -> QWidget* {
    CFdrDocCtrl* t = first ? store.FindTile(first) : nullptr;
    return t ? t->window() : nullptr;
  };
  if (QWidget* w = firstWindow()) w->hide();
  TileRect place{};
  target.GetControlRect(place);
  if (target.IsDocumentInUse()) {
    const int32_t dx = place.width() / 3, dy = place.height() / 3;
    place = {place.left + dx, place.top + dy, place.right + dx, place.bottom + dy};
  }
  SelectFolderDocument(target.GetDocumentNo());
  const bool grouped = GroupingSelectedFolderDocument(0) != 0;
  CFdrDocCtrl* result = first ? store.FindTile(first) : nullptr;
  if (grouped && result) {
    result->MoveControl(place.left, place.top);
    UpdateViewArea();
  }
  // A failed grouping shows the first document where it was.
  if (QWidget* w = firstWindow()) w->show();
  if (grouped && result) store.ThumbnailViewFolderDocument(first);
  return grouped;
}

bool CPaperdeskViewPane::placeDragged(QPoint at) {
  CPaperdeskApp& app = theApp();
  app.CancelUndo();
  drag_.current = at;
  if (!movedFar(drag_.start, drag_.current)) return false;
  const std::vector<int> rows = selectedRows();
  const QPoint shift = drag_.current - drag_.start;
  auto* record = static_cast<TileDragUndoRecord*>(
      iiGlobalAlloc(sizeof(TileDragUndoRecord) + sizeof(DocumentNo) * uint64_t(rows.size())));
  if (record) {
    record->folder = store.openFolder;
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
    CFdrDocCtrl* t = tileOfRow(r);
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

int CPaperdeskViewPane::EndMovingOfSelectedFolderDocument(int x, int y) {
  traceViewEntry("EndMovingOfSelectedFolderDocument");
  if (!drag_.moving) return 0;
  drag_.cursor.reset();
  drag_.cursorState = 0;
  const bool many = selectedRows().size() > 100;
  std::optional<plat::ui::WaitCursor> wait;
  if (many) wait.emplace();
  if (frames_) frames_->show({});
  CPaperdeskApp& app = theApp();
  const QPoint p(x, y);
  bool recompute = true;
  if (paneHolds(&CPaperdeskApp::GetDocumentViewRect, p)) {
    app.GetFolderAtPoint(nullptr, x, y);
    app.ReleasePluginBarButton();
    unstack();
    const QPoint at = areaPoint(p);
    CFdrDocCtrl* target = nullptr;
    if (!(drag_.capturedKnown && holds(drag_.captured, at))) {
      for (int r = 0; r < rowCount() && !target; ++r) {
        CFdrDocCtrl* t = tileOfRow(r);
        TileRect place;
        if (t && !rowSelected(r) && t->GetControlRect(place) && holds(place, at)) target = t;
      }
    }
    if (target) {
      dropOnTile(*target);
      recompute = false;  // the grouping placed its result itself
    } else {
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
      MoveToFolderSelectedFolderDocument(folder, drag_.copy ? 1 : 0);
      if (drag_.copy) recompute = false;
    }
  } else {
    // The release over a pressed plug-in bar button is that button's click.
    app.CancelUndo();
    unstack();
    app.GetFolderAtPoint(nullptr, x, y);
    app.ReleasePluginBarButton();
  }
  if (recompute) {
    UpdateViewArea();
    if (app.settings().debugMode == 2)
      app.WriteLog("CPaperdeskView::EndMovingOfSelectedFolderDocument()", "UpdateViewAreaOfCurrentFolder...exit");
  }
  drag_.moving = false;
  drag_.leftDown = false;
  drag_.capturedKnown = false;
  drag_.captured = {};
  for (int r : selectedRows()) {
    CFdrDocCtrl* t = tileOfRow(r);
    if (!t || !t->GetCaptureStatus()) continue;
    t->ResetCaptureStatus();
    if (app.settings().debugMode == 2)
      app.WriteLog("CPaperdeskView::EndMovingOfSelectedFolderDocument()", "ResetCaptureStatus...");
    break;
  }
  wait.reset();
  releaseDragLock();
  return 1;
}

}  // namespace paperdesk
