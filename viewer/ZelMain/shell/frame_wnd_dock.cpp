// The client window's layout: the model read from the children and put
// back, side windows and the plug-in bar shown and hidden, the splitters
// dragged, and side windows docked and floated by their captions.
#include <plat/ui/cursors.h>
#include <zelcmn/print_plugin.h>
#include <zelmain/pan_ctrl.h>

#include <QCursor>
#include <QMouseEvent>
#include <QScopedValueRollback>

#include "frame_wnd.h"
#include "geometry.h"
#include "left_wnd.h"
#include "page_image_wnd.h"
#include "pan_wnd.h"

namespace zelmain {

namespace {

// The right() and bottom() of a QRect name the last pixel inside it, so the edges are built from
// position plus size: left 10 and width 100 give right 110, one past the widget.
RECT rectOf(const QRect& g) { return RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()}; }

// A missing widget is skipped, and a rectangle whose edges have crossed becomes zero wide or high
// instead of negative.
void place(QWidget* w, const RECT& r) {
  if (w) w->setGeometry(r.left, r.top, std::max(0, rectWidth(r)), std::max(0, rectHeight(r)));
}

}  // namespace

// Recognises the dragging of a floating side window from its Move events. Two moves in a row with
// the same distance between pointer and window corner mean that the window follows the pointer:
// pointer (500,300) with the window at (460,290), then (520,310) with (480,300), both give
// (40,10). A first move just records the distance. The result is false on every path, so the
// window still gets its event.
bool CZelMainFrameWnd::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() != QEvent::Move || placing_) return false;
  QWidget* w = static_cast<QWidget*>(watched);
  if (!w->isWindow() || !w->isVisible() || (w != left_ && w != pan_)) return false;
  const Side s = w == left_ ? LeftSide : PanSide;
  const QPoint grab = QCursor::pos() - w->pos();
  const bool follows = moveGrab_[s] && *moveGrab_[s] == grab;
  moveGrab_[s] = grab;
  if (!follows) return false;
  if (!dragging_) CaptionDrag(s, 0);
  else if (drag_.which == s) CaptionDrag(s, 1);
  // Each move that follows the pointer starts this timer afresh; the drop in CaptionDrag stops it.
  moveRest_.start();
  return false;
}

QWidget* CZelMainFrameWnd::SideWidget(Side s) const { return s == LeftSide ? static_cast<QWidget*>(left_) : pan_; }

int32_t CZelMainFrameWnd::SideStyle(Side s) const { return style_[s]; }

bool CZelMainFrameWnd::SideVisible(Side s) const {
  const QWidget* w = SideWidget(s);
  // isHidden is the window's own flag, so a side window can count as visible while the frame
  // itself is not on the screen yet.
  return w && !w->isHidden();
}

// Takes a snapshot that callers change and hand to Apply; no widget moves before that. Without a
// page window the page gets the whole client area.
DockLayout CZelMainFrameWnd::Layout() const {
  DockLayout l;
  l.client = RECT{0, 0, width(), height()};
  l.pluginVisible = PluginBarVisible();
  l.pluginHeight = pluginHeight_;
  l.page = page_ ? rectOf(page_->geometry()) : l.client;
  for (Side s : {LeftSide, PanSide}) {
    const QWidget* w = SideWidget(s);
    l.side[s].style = style_[s];
    l.side[s].visible = w && !w->isHidden();
    if (w) l.side[s].rect = rectOf(w->geometry());  // floating: on the screen
  }
  return l;
}

// Floating side windows are left where they are: their rectangles are in screen coordinates, while
// the docked ones are in the frame's own.
void CZelMainFrameWnd::Apply(const DockLayout& l) {
  for (Side s : {LeftSide, PanSide})
    if (l.side[s].docked()) place(SideWidget(s), l.side[s].rect);
  place(page_, l.page);
  if (plugin_ && l.pluginVisible) {
    const RECT bar = l.pluginRect();
    ZelILResizePluginWnd(&bar);
  }
}

void CZelMainFrameWnd::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (!page_) return;
  DockLayout l = Layout();
  layOutDocked(l);
  Apply(l);
}

void CZelMainFrameWnd::ShowPluginBar(bool show) {
  QWidget* bar = PluginBar();
  if (!bar || PluginBarVisible() == show) return;
  // The model is read before setVisible, because Layout asks the bar itself whether it is visible
  // and showPluginBar has to start from the old state.
  DockLayout l = Layout();
  showPluginBar(l, show);
  bar->setVisible(show);
  Apply(l);
}

void CZelMainFrameWnd::ShowSide(Side s, bool show) {
  QWidget* w = SideWidget(s);
  if (!w || SideVisible(s) == show) return;
  DockLayout l = Layout();
  showSide(l, s, show);
  w->setVisible(show);
  Apply(l);
}

void CZelMainFrameWnd::ShowLeftWnd(bool show) { ShowSide(LeftSide, show); }
void CZelMainFrameWnd::ShowPanWnd(bool show) { ShowSide(PanSide, show); }

// left_ is used unchecked here, so callers first make sure that the side window exists. A pan
// window that panWndOf gives nothing for has the invalid size -1 by -1.
QSize CZelMainFrameWnd::RememberedSize(Side s, bool floating) const {
  if (s == LeftSide) return floating ? left_->FloatingSize() : left_->DockedSize();
  const CZelPanWnd* p = panWndOf(pan_);
  return p ? (floating ? p->FloatingSize() : p->DockedSize()) : QSize();
}

// A window that is in the mode asked for gives its present rectangle on the screen; otherwise the
// size remembered for that mode is returned at 0,0. A hidden window counts as not docked, whatever
// its style.
RECT CZelMainFrameWnd::SaveRect(Side s, bool docked) const {
  const QWidget* w = SideWidget(s);
  if (!w) return RECT{};
  const bool isDocked = SideVisible(s) && style_[s] != dock::Floating;
  if (docked == isDocked) {
    const QPoint at = w->isWindow() ? w->geometry().topLeft() : w->mapToGlobal(QPoint(0, 0));
    return sized(at.x(), at.y(), w->width(), w->height());
  }
  const QSize size = RememberedSize(s, !docked);
  return RECT{0, 0, size.width(), size.height()};
}

RECT CZelMainFrameWnd::GetLeftWndSaveRect(bool docked) const { return SaveRect(LeftSide, docked); }
RECT CZelMainFrameWnd::GetPanWndSaveRect(bool docked) const { return SaveRect(PanSide, docked); }

void CZelMainFrameWnd::SwitchSide(Side s, const RECT& rect, bool floating) {
  // Switching modes moves the window, and eventFilter would take those moves for a drag. The flag
  // goes back to its former value on leaving the function.
  const QScopedValueRollback<bool> own(placing_, true);
  if (s == LeftSide) {
    left_->SwitchMode(rect, floating ? 1 : 4);
  } else {
    ZelPanCtrlSwitchMode(pan_, &rect, floating ? zelpan::Floating : zelpan::Docked);
  }
}

// ---- splitters

void CZelMainFrameWnd::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const QPoint p = e->position().toPoint();
  const DockLayout l = Layout();
  splitter_ = splitterAt(l, p.x(), p.y());
  if (!splitter_) return;
  splitterFrom_ = p;
  // bandStart_ stays fixed for the whole drag and bandNow_ follows the pointer. A nonzero
  // splitter_ is what marks a drag in progress.
  bandStart_ = bandNow_ = splitterStart(l, splitter_);
  if (!feedback_) feedback_ = new plat::ui::DragFeedback(this);
  const RECT& pg = l.page;
  const QRect band = splitter_ == 3 ? QRect(pg.left, bandNow_, rectWidth(l.side[0].rect), kDockGap)
                                    : QRect(bandNow_, pg.top, kDockGap, rectHeight(pg));
  feedback_->invertRect(band, 2);
}

void CZelMainFrameWnd::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  const DockLayout l = Layout();
  if (!splitter_) {
    const int code = splitterAt(l, p.x(), p.y());
    setCursor(code == 3 ? plat::ui::systemCursor(plat::ui::idc::SizeNS)
                        : code ? plat::ui::systemCursor(plat::ui::idc::SizeWE) : plat::ui::systemCursor(plat::ui::idc::Arrow));
    return;
  }
  // The distance is measured from the press, not from the last move: pressed at x 210, moves to
  // 220 and 235 give 10 and 25, both applied to bandStart_. The children stay put until the button
  // is released.
  const int32_t delta = splitter_ == 3 ? p.y() - splitterFrom_.y() : p.x() - splitterFrom_.x();
  bandNow_ = splitterMoved(l, splitter_, bandStart_, delta);
  if (!feedback_) return;
  feedback_->eraseAll();
  const RECT& pg = l.page;
  const QRect band = splitter_ == 3 ? QRect(pg.left, bandNow_, rectWidth(l.side[0].rect), kDockGap)
                                    : QRect(bandNow_, pg.top, kDockGap, rectHeight(pg));
  feedback_->invertRect(band, 2);
}

void CZelMainFrameWnd::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !splitter_) return;
  if (feedback_) feedback_->eraseAll();
  DockLayout l = Layout();
  applySplitter(l, splitter_, bandNow_);
  splitter_ = 0;
  Apply(l);
  // A widget may take another size than it was given, for instance because of its minimum size.
  // The layout is therefore read back and fitted once more.
  DockLayout again = Layout();
  layOutDocked(again);
  Apply(again);
}

// ---- side windows dragged by their captions

QPoint CZelMainFrameWnd::Pointer() const { return mapFromGlobal(QCursor::pos()); }

void CZelMainFrameWnd::DrawFeedback(const DockDrop& drop) {
  if (!feedback_) feedback_ = new plat::ui::DragFeedback(this);
  // The old band goes first, so that one band at a time is inverted.
  feedback_->eraseAll();
  const RECT& f = drop.feedback;
  const int depth = drop.style == dock::Floating ? 3 : 1;
  feedback_->invertRect(QRect(f.left, f.top, rectWidth(f), rectHeight(f)), depth);
}

// Phase 0 starts a drag, 1 follows the pointer, and other values drop the window. Phases after the
// first are ignored unless this same side is being dragged.
void CZelMainFrameWnd::CaptionDrag(Side s, int phase) {
  QWidget* w = SideWidget(s);
  if (!w) return;
  const QPoint p = Pointer();
  const DockLayout l = Layout();
  if (phase == 0) {
    const QSize floating = RememberedSize(s, true), docked = RememberedSize(s, false);
    const bool isFloating = w->isWindow();
    const QPoint in = isFloating ? QCursor::pos() - w->geometry().topLeft() : w->mapFromGlobal(QCursor::pos());
    const QSize base = isFloating ? floating : docked;
    drag_ = DockDrag{};
    drag_.which = s;
    // The grip is kept in ten-thousandths of the window's size, so it does not depend on the mode:
    // 50 pixels into a width of 200 is 2500. The 64-bit product cannot overflow, and an unknown
    // size gives 0.
    drag_.grabX = base.width() > 0 ? int32_t(int64_t(in.x()) * 10000 / base.width()) : 0;
    drag_.grabY = base.height() > 0 ? int32_t(int64_t(in.y()) * 10000 / base.height()) : 0;
    drag_.floatingSize = {floating.width(), floating.height()};
    drag_.dockedSize = {docked.width() > 0 ? docked.width() : w->width(), docked.height() > 0 ? docked.height() : w->height()};
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    drag_.clientOrigin = POINT{origin.x(), origin.y()};
    dragging_ = true;
    DrawFeedback(computeDrop(l, drag_, p.x(), p.y()));
    return;
  }
  if (!dragging_ || drag_.which != s) return;
  const DockDrop drop = computeDrop(l, drag_, p.x(), p.y());
  if (phase == 1) {
    DrawFeedback(drop);
    return;
  }
  dragging_ = false;
  if (feedback_) feedback_->eraseAll();
  DockLayout after = l;
  applyDrop(after, s, drop);
  // Read before SwitchSide, which changes what isWindow answers.
  const bool wasFloating = w->isWindow();
  moveRest_.stop();
  if (drop.style == dock::Floating) {
    // A floating window the window manager moved is where it was let go.
    if (!wasFloating) SwitchSide(s, drop.target, true);
  } else if (wasFloating) {
    SwitchSide(s, after.side[s].rect, false);
  }
  // Layout reads style_, so it must match the new mode before the next snapshot. A window that
  // goes from one docked place to another needs no switch, just this and the new layout.
  style_[s] = drop.style;
  layOutDocked(after);
  Apply(after);
  update();
}

}  // namespace zelmain
