// AreaInput: the area window's own input and background.  The
// scroll codes of the bars (lines of 10 pixels, pages of 50), the wheel (a
// page a notch), the keys, the right button's pop-up menu, the rubber band
// that selects the tiles it spans (scrolling at the client's edges), and
// the keys and mouse of a drag handed to the drag (tile_dragging.h).  The
// tiles take the mouse and keys on themselves.
#include <paperdesk/app.h>
#include <plat/ui/cursors.h>
#include <plat/ui/metrics.h>
#include <plat/ui/pump_messages.h>

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <optional>

#include "area_input.h"
#include "arrangement.h"
#include "document_area.h"
#include "list_control.h"
#include "store_app.h"
#include "view_log.h"

namespace paperdesk {

namespace {
// Serves two uses: the strip a visible bar takes from the client area, and, halved, the limit
// below which a rubber band counts as a click.
int32_t barWidth() { return plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CXVSCROLL); }
int32_t barHeight() { return plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CYHSCROLL); }
}  // namespace

// Works on numbers alone, with no bar or area touched, and cuts a step short at either end: with
// largest 120, PageOn from 95 gives 120 and LineBack from 6 gives 0. An unknown code leaves the
// position as it is. The thumb's upper bound is raised to at least 0 because std::clamp is
// undefined when its high bound lies below its low one.
int32_t areaScrollPosition(int code, int32_t position, int32_t track, int32_t largest) {
  switch (code) {
    case LineBack: return position > 0 ? std::max(position - 10, 0) : position;
    case LineOn: return position < largest ? std::min(position + 10, largest) : position;
    case PageBack: return std::max(position - 50, 0);
    case PageOn: return std::min(position + 50, largest);
    case ToStart: return 0;
    case ToEnd: return largest;
    case ThumbPosition:
    case ThumbTrack: return std::clamp(track, 0, std::max(largest, 0));
    default: return position;
  }
}

// --- the window's events ------------------------------------------------------------------

void AreaWindow::mousePressEvent(QMouseEvent* e) {
  // A left press ends here, while a right press opens the menu and still goes on to QWidget.
  if (e->button() == Qt::LeftButton) return pane_.OnLButtonDown(e->position().toPoint());
  if (e->button() == Qt::RightButton) pane_.OnRButtonDown();
  QWidget::mousePressEvent(e);
}

void AreaWindow::mouseMoveEvent(QMouseEvent* e) {
  // The held buttons are asked, since button() is Qt::NoButton in a move event.
  pane_.OnMouseMove(e->position().toPoint(), e->buttons() & Qt::LeftButton, e->modifiers() & Qt::ControlModifier);
}

void AreaWindow::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) pane_.OnLButtonUp(e->position().toPoint());
  else QWidget::mouseReleaseEvent(e);
}

void AreaWindow::wheelEvent(QWheelEvent* e) {
  // A notch the area has no bar for goes to QWidget, which leaves it to the parent.
  if (!pane_.OnMouseWheel(e->angleDelta().y())) QWidget::wheelEvent(e);
}

// Qt hands key events over already accepted, so a key reaches the parent widget through the
// ignore() at the end of OnKeyDown and OnKeyUp.
void AreaWindow::keyPressEvent(QKeyEvent* e) { pane_.OnKeyDown(e); }
void AreaWindow::keyReleaseEvent(QKeyEvent* e) { pane_.OnKeyUp(e); }

void AreaInput::eraseBackground(QWidget& on) {
  if (pane_.viewMode() == 1 && theApp().settings().majorVer >= 2) return;  // the preview paints it all
  QPainter p(&on);
  p.fillRect(on.rect(), systemColor(plat::ui::metrics::COLOR_APPWORKSPACE));
}

// --- scrolling ---------------------------------------------------------------------------------

namespace {
// Shared by both directions. A hidden bar means the area fits that way, so the code is dropped.
// The origin isn't written here: it follows from setValue, which reports a change when the value
// differs, so a step at the end of the range moves nothing.
void scrollBar(CPaperdeskView& store, QScrollBar* bar, int code) {
  if (!store.viewExtentKnown || !bar || !bar->isVisible()) return;
  // The bar's range already ends at the largest position (extent - page).
  const int32_t position = areaScrollPosition(code, bar->value(), bar->sliderPosition(), bar->maximum());
  bar->setValue(position);  // the bar's change moves the origin and the tiles
}
}  // namespace

void AreaInput::OnHScroll(int code) {
  traceViewEntry("OnHScroll");
  scrollBar(pane_.store, pane_.horizontalBar(), code);
}

void AreaInput::OnVScroll(int code) {
  traceViewEntry("OnVScroll");
  scrollBar(pane_.store, pane_.verticalBar(), code);
}

// False means that no bar shows and the event is still free for others. With both bars showing,
// the vertical one takes the notch.
bool AreaInput::OnMouseWheel(int delta) {
  traceViewEntry("OnMouseWheel");
  const bool vertical = pane_.verticalBar() && pane_.verticalBar()->isVisible(),
             horizontal = pane_.horizontalBar() && pane_.horizontalBar()->isVisible();
  if (!vertical && !horizontal) return false;
  // A sideways turn arrives with a y delta of 0: it counts as taken but moves nothing.
  if (delta == 0) return true;
  // The sign alone decides, so a delta of 30 moves the same 50 pixels as one of 120.
  const int code = delta > 0 ? PageBack : PageOn;
  if (vertical) OnVScroll(code);
  else OnHScroll(code);
  return true;
}

// --- keys and the right button -------------------------------------------------------------

void AreaInput::OnKeyDown(QKeyEvent* e) {
  traceViewEntry("OnKeyDown");
  CPaperdeskApp& app = theApp();
  // During a drag the menu key and the selection keys are out of reach, so the selection can't be
  // changed from here under the moving tiles.
  if (pane_.dragging_.moving()) {
    // Auto-repeats of a held Ctrl are left out, as the first press has already told the drag. The
    // key's new state is passed outright, and the pointer's place is read afresh because a key
    // event carries none.
    if (e->key() == Qt::Key_Control && !e->isAutoRepeat()) {
      // The drag's cursor follows the key at once.
      OnMouseMove(pane_.widget()->mapFromGlobal(QCursor::pos()), pane_.dragging_.leftDown(), true);
      return;
    }
    if (e->key() == Qt::Key_Tab) {
      app.SetFocusFolderView();
      return;
    }
  } else if (e->key() == Qt::Key_Menu) {
    app.TrackPopupMenu(0);
    return;
  } else if (OnSelectionKey(e)) {
    return;
  }
  e->ignore();
}

// --- the keys of the thumbnail form ---------------------------------------------------------

namespace {
// No value means the key is no arrow, which lets OnSelectionKey return false and the key travel
// on.
std::optional<StepWay> stepWayOf(int key) {
  switch (key) {
    case Qt::Key_Left: return StepWay::Left;
    case Qt::Key_Right: return StepWay::Right;
    case Qt::Key_Up: return StepWay::Up;
    case Qt::Key_Down: return StepWay::Down;
    default: return std::nullopt;
  }
}
}  // namespace

// The tile with the focus wins at once, while the current document's tile is just remembered,
// since a later tile may still hold the focus. Null when neither exists, as after a folder opens
// with nothing selected.
CFdrDocCtrl* AreaInput::keyTile() const {
  QWidget* focus = pane_.widget() ? pane_.widget()->window()->focusWidget() : nullptr;
  const DocumentNo current = theApp().GetCurrentDocumentNo();
  CFdrDocCtrl* found = nullptr;
  for (const auto& t : pane_.store.tiles) {
    if (!t) continue;
    if (focus && t->window() == focus) return t.get();
    if (current && t->GetDocumentNo() == current) found = t.get();
  }
  return found;
}

bool AreaInput::OnSelectionKey(QKeyEvent* e) {
  // The list form's rows have the list's own keys.
  if (pane_.viewMode_ != 0 || pane_.store.tiles.empty()) return false;
  const Qt::KeyboardModifiers mods = e->modifiers();
  // Combinations with Alt or Meta are left to others, such as menus and the window system.
  if (mods & (Qt::AltModifier | Qt::MetaModifier)) return false;
  const bool ctrl = mods & Qt::ControlModifier, shift = mods & Qt::ShiftModifier;
  CFdrDocCtrl* from = keyTile();
  if (e->key() == Qt::Key_Space) {
    // Without a tile to turn over, or with Shift held, Space isn't taken.
    if (!from || shift) return false;
    const DocumentNo document = from->GetDocumentNo();
    if (from->GetSelectStatus(false)) pane_.UnselectFolderDocument(document);
    else pane_.SelectFolderDocument(document);
    return true;
  }
  const std::optional<StepWay> way = stepWayOf(e->key());
  if (!way) return false;
  std::vector<LineupRecord> tiles;
  // Each record carries its tile's index in the store, because empty slots and tiles without a
  // rectangle are skipped and sorting may reorder the records: a place in this list is no index
  // into the store.
  for (uint32_t slot = 0; slot < pane_.store.tiles.size(); ++slot) {
    CFdrDocCtrl* t = pane_.store.tiles[slot].get();
    TileRect r;
    if (t && t->GetControlRect(r)) tiles.push_back({slot, r});
  }
  if (tiles.empty()) return false;
  std::optional<uint32_t> reached;
  TileRect at;
  if (from && from->GetControlRect(at)) {
    reached = tileOneStepAway(tiles, at, *way);
  } else {
    // No tile is current yet: the first in reading order is.
    sortForLineup(tiles);
    reached = tiles.front().slot;
  }
  if (!reached) return true;  // the last that way stays current
  CFdrDocCtrl* to = pane_.store.tiles[*reached].get();
  const DocumentNo document = to->GetDocumentNo();
  // Alone, or with Shift added to the others; Ctrl moves the focus only.
  if (!ctrl) {
    // The reached tile is selected before the others are released, and its number is passed along
    // so that it stays selected. With 4 and 5 selected, Right from 4 to 5 selects nothing new and
    // then releases 4.
    if (!to->GetSelectStatus(false)) pane_.SelectFolderDocument(document);
    if (!shift) pane_.AllUnselectionOfFolderDocument(int(document));
  }
  // Scrolled into view before the focus moves, so that the focus doesn't land on a tile the user
  // can't see.
  if (!to->IsInView()) pane_.store.ThumbnailViewFolderDocument(document);
  // An unselected tile takes the focus without becoming the current
  // document, as a click's focus does.
  if (to->GetSelectStatus(false)) pane_.SetFocusFolderDocument(document);
  else if (QWidget* w = to->window()) w->setFocus(Qt::OtherFocusReason);
  return true;
}

void AreaInput::OnKeyUp(QKeyEvent* e) {
  traceViewEntry("OnKeyUp");
  if (pane_.dragging_.moving()) {
    // The counterpart of the press in OnKeyDown: the drag is told at the pointer's present place
    // that Ctrl is up.
    if (e->key() == Qt::Key_Control && !e->isAutoRepeat()) {
      OnMouseMove(pane_.widget()->mapFromGlobal(QCursor::pos()), pane_.dragging_.leftDown(), false);
      return;
    }
  } else if (e->key() == Qt::Key_Escape) {
    theApp().FreeOfClipboardInformation(false, true);
    return;
  }
  e->ignore();
}

void AreaInput::OnRButtonDown() {
  traceViewEntry("OnRButtonDown");
  theApp().TrackPopupMenu(1);
}

// The result is a reference, so the empty list must be static to outlive the call.
const std::vector<QRect>& AreaInput::shownFrames() const {
  static const std::vector<QRect> none;
  return pane_.areaFrames() ? pane_.areaFrames()->frames() : none;
}

// --- the rubber band -------------------------------------------------------------------------

QRect AreaInput::clientRect() const {
  // The bars lie inside the widget, so a visible one is taken off its side: 800 wide with a bar of
  // 17 leaves 783. A widget smaller than its bars gives 0, not a negative size.
  if (!pane_.widget()) return {};
  const int w = pane_.widget()->width() - (pane_.verticalBar() && pane_.verticalBar()->isVisible() ? barWidth() : 0);
  const int h =
      pane_.widget()->height() - (pane_.horizontalBar() && pane_.horizontalBar()->isVisible() ? barHeight() : 0);
  return {0, 0, std::max(w, 0), std::max(h, 0)};
}

// The band may be drawn in any direction, so the corners are put in order: from (120, 80) to (40,
// 200) gives left 40, top 80, right 120, bottom 200. These are area points, not window points.
TileRect AreaInput::bandRect() const {
  const QPoint a = band_.start, b = band_.current;
  return {std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y())};
}

void AreaInput::OnLButtonDown(QPoint at) {
  traceViewEntry("OnLButtonDown");
  // A band starts in the thumbnail form of an open folder other than the shared root, and not
  // while documents of that folder are being handled.
  if (!band_.active && pane_.store.folderOpen && pane_.store.openFolder != kSharedRoot && pane_.viewMode() == 0 &&
      !pane_.store.CheckDocumentHandlingInformation(pane_.store.openFolder, 1)) {
    band_.active = true;
    // The origin is added so that the start stays fixed to the area while it scrolls: a press at
    // (30, 40) with the origin at (0, 500) is kept as (30, 540).
    band_.start = band_.current = at + QPoint(pane_.store.viewOrigin.first, pane_.store.viewOrigin.second);
    // The grab brings the moves and the release here even over a tile. The grab and the confined
    // pointer both last until OnLButtonUp undoes them.
    pane_.widget()->grabMouse();
    plat::ui::confinePointer(pane_.widget());
  }
  // The focus is taken even when no band could start.
  pane_.widget()->setFocus(Qt::MouseFocusReason);
}

void AreaInput::bandMove(QPoint at) {
  const QRect client = clientRect();
  // Each call scrolls at most one line each way. The pointer is confined to the window, so
  // touching the edge pixel has to be enough: x 0 on the left, width - 1 on the right.
  if (pane_.store.horizontalBar) {
    if (at.x() <= 0 && pane_.store.viewOrigin.first > 0) OnHScroll(LineBack);
    else if (at.x() + 1 >= client.width() && client.width() < pane_.store.viewExtent.first) OnHScroll(LineOn);
  }
  if (pane_.store.verticalBar) {
    if (at.y() <= 0 && pane_.store.viewOrigin.second > 0) OnVScroll(LineBack);
    else if (at.y() + 1 >= client.height() && client.height() < pane_.store.viewExtent.second) OnVScroll(LineOn);
  }
  // Read after the scrolling, which moves the origin; an earlier reading would leave the band's
  // moving corner a line of 10 pixels behind the pointer.
  const QPoint origin(pane_.store.viewOrigin.first, pane_.store.viewOrigin.second);
  band_.current = at + origin;
  const TileRect band = bandRect();
  pane_.TemporarySelectionOfFolderDocumentInTheArea(band);
  // The frame is drawn in window points, so the origin comes off again. The extra 1 keeps a band
  // without width or height from being an empty QRect.
  if (pane_.areaFrames())
    pane_.areaFrames()->show(
        {QRect(band.left - origin.x(), band.top - origin.y(), band.width() + 1, band.height() + 1)});
}

void AreaInput::OnMouseMove(QPoint at, bool leftDown, bool ctrl) {
  // While a band is active the drag hears nothing of the mouse.
  if (band_.active) return bandMove(at);
  pane_.dragging_.AreaMouseMove(at, leftDown, ctrl);
}

void AreaInput::OnLButtonUp(QPoint at) {
  traceViewEntry("OnLButtonUp");
  if (band_.active) {
    // Handling of the folder's documents may have begun since the press, so it is waited for
    // before the selection changes.
    pane_.store.WaitForDocumentHandling(pane_.store.openFolder, 1);
    // The moves' temporary selection is released first, so that the final one starts from the
    // state before the band.
    pane_.TemporarySelectionReleaseOfFolderDocument();
    // The release point is taken anew, as it may differ from the last move's. Both sides must stay
    // under half a bar for a click: with bars of 17 the limit is 8, so 7 by 7 clears the
    // selection, while 3 by 40 selects.
    band_.current = at + QPoint(pane_.store.viewOrigin.first, pane_.store.viewOrigin.second);
    const TileRect band = bandRect();
    if (pane_.areaFrames()) pane_.areaFrames()->show({});
    // Hardly a movement: a click on the empty area.
    if (band.width() < barWidth() / 2 && band.height() < barHeight() / 2) pane_.AllUnselectionOfFolderDocument(0);
    else pane_.SelectionOfFolderDocumentInTheArea(band);
    // Cleared after the selection is done, so bandActive() stays true during that work.
    band_.active = false;
    plat::ui::setPointerClip(QRect());
    pane_.widget()->releaseMouse();
    return;
  }
  pane_.dragging_.AreaButtonUp(at);
}

}  // namespace paperdesk
