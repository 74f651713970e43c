// The thumbnail control's mouse and keyboard: selection clicks, the
// visible-area rectangle moved or resized by its corners, the thumbnail
// size dragged at the current cell's corner, and pages dragged to be moved
// or copied, scrolling by itself while the pointer rests near an edge.
#include <plat/ui/metrics.h>
#include <zelmain/messages.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>

#include "geometry.h"
#include "notices.h"
#include "thumb_ctrl_wnd.h"

namespace zelmain {

namespace {

// Mouse and key events become edits of the control's state and notices to its parent. A press
// picks one of three gestures, tried in this order: the visible-area frame, the size corner of the
// current cell, then a page. The choice is held in zone_, sizeDrag_ or dragState_, which the moves
// and the release read. The press also stores the starting point and rectangles, and the moves
// work from these. dragState_ is 1 after a press on a page and 2 once it counts as a drag, and the
// release clears it.
constexpr int32_t kMinThumb = 50, kMaxThumb = 200;

bool nearCorner(QPoint p, int32_t x, int32_t y) { return std::abs(p.x() - x) <= 4 && std::abs(p.y() - y) <= 4; }
bool onImage(const RECT& r, QPoint p) { return onRect(r, p.x(), p.y()); }

}  // namespace

// Gives the page number under a point, or 0 outside the cells. The result may lie beyond the last
// page when the final row is not full, so callers compare it with PageCount. With 2 columns, cells
// 100 high, position_ 250 and topIndex_ 5, a point at y 60 gives (60 + 50) / 100 = row 1, whose
// first page is 7.
int32_t CZelThumbCtrl::PageAt(QPoint p) const {
  if (!image_ || topIndex_ < 1 || p.x() < 0 || p.y() < 0 || p.x() >= ClientWidth() || p.y() >= height()) return 0;
  const int32_t ch = std::max(CellHeight(), 1), cw = std::max(CellWidth(), 1);
  const int32_t column = p.x() / cw;
  if (column >= columns_) return 0;
  const int32_t row = (p.y() + position_ % ch) / ch;
  return topIndex_ + row * columns_ + column;
}

// Returns 0 for no hit, 1 for the inside, and 2 to 5 for the top left, top right, bottom right and
// bottom left corners. These numbers are kept in zone_ and passed on to dragCorner and notifyZoom.
int CZelThumbCtrl::VisibleZone(QPoint p) const {
  if (!currentPage_ || PageAt(p) != currentPage_) return 0;
  const RECT v = VisibleAreaRect();
  if (emptyRect(v)) return 0;
  // The bottom right corner is tested first and at any size, so a tiny frame can still be
  // enlarged. The other corners need a width of 9, as their 4 pixel reach would otherwise overlap.
  if (nearCorner(p, v.right, v.bottom)) return 4;
  if (rectWidth(v) >= 9) {
    if (nearCorner(p, v.left, v.top)) return 2;
    if (nearCorner(p, v.right, v.top)) return 3;
    if (nearCorner(p, v.left, v.bottom)) return 5;
  }
  return onImage(v, p) ? 1 : 0;
}

bool CZelThumbCtrl::InSizeCorner(QPoint p) const {
  const RECT c = CellOfPage(currentPage_);
  if (emptyRect(c)) return false;
  // This 8 by 8 pixel square is the one DrawCell outlines with its stepped line, so the two sets
  // of offsets must change together.
  return p.x() >= c.right - 10 && p.x() < c.right - 2 && p.y() >= c.bottom - 10 && p.y() < c.bottom - 2;
}

// Returns the page number before which dragged pages would be put, from the first shown page up to
// count + 1, which means after the last page.
int32_t CZelThumbCtrl::DropAt(QPoint p) const {
  const int32_t count = PageCount();
  if (p.y() < 0) return topIndex_;
  const int32_t ch = std::max(CellHeight(), 1), cw = std::max(CellWidth(), 1);
  const int32_t row = (p.y() + position_ % ch) / ch;
  const int32_t rowFirst = topIndex_ + row * columns_;
  if (p.y() >= height() || rowFirst > count) return count + 1;
  int32_t drop;
  if (p.x() < 0) {
    drop = rowFirst;
  } else if (p.x() >= columns_ * cw) {
    drop = rowFirst + columns_;
  } else {
    const int32_t column = p.x() / cw, page = rowFirst + column;
    // The half of the cell under the pointer decides between before and after, left and right in a
    // grid, upper and lower in a single column. With cells 100 wide, x 160 in the first row is 60
    // into page 2, so the drop position is 3.
    const bool later = columns_ > 1 ? p.x() - column * cw >= cw / 2
                                    : (p.y() + position_ % ch) - row * ch >= ch / 2;
    drop = later ? page + 1 : page;
  }
  return std::min(drop, count + 1);
}

// In each pair of cursor numbers the odd one stands for several selected pages. Each number used
// here must also be listed in kThumbCursors, or ShowCursor ignores it.
void CZelThumbCtrl::SetDragCursor(Qt::KeyboardModifiers keys) {
  const bool several = selected().size() > 1;
  const bool shift = keys & Qt::ShiftModifier, ctrl = keys & Qt::ControlModifier;
  if (!pageMoves_) {
    ShowCursor(several ? 15 : 14);
  } else if (shift || !ctrl) {
    ShowCursor(several ? 13 : 12);
  } else {
    ShowCursor(several ? 17 : 16);
  }
}

void CZelThumbCtrl::MakeCurrent(int32_t page, QPoint at) {
  // Set before Factors is called below, because Factors measures currentPage_.
  currentPage_ = page;
  // The point stays at 1, 1 when the click missed the picture.
  int32_t point[2] = {1, 1};
  const RECT cell = CellOfPage(page);
  const RECT image = emptyRect(cell) ? RECT{} : ImageRectOf(page, cell);
  int32_t fx = 1, fy = 1;
  if (onImage(image, at) && Factors(image, fx, fy)) {
    point[0] = unzoomed(at.x() - image.left, fx);
    point[1] = unzoomed(at.y() - image.top, fy);
  }
  repaint();
  // The notice carries the address of a local array, which is valid only until this method
  // returns.
  notifyParent(this, zelmsg::CurrentPageClicked, uint64_t(reinterpret_cast<uintptr_t>(point)), page);
}

// Needs pressImage_ set beforehand, as it converts from thumbnail pixels to page units relative to
// that rectangle.
void CZelThumbCtrl::MoveVisibleArea(const RECT& onThumb) {
  int32_t fx = 1, fy = 1;
  if (!Factors(pressImage_, fx, fy)) return;
  const int32_t w = rectWidth(visible_), h = rectHeight(visible_);
  visible_.left = unzoomed(onThumb.left - pressImage_.left, fx);
  visible_.top = unzoomed(onThumb.top - pressImage_.top, fy);
  // Width and height are carried over from visible_ and not recomputed from the pixels, so
  // rounding cannot change the area's size during a long drag.
  visible_.right = visible_.left + w;
  visible_.bottom = visible_.top + h;
  repaint();
  notifyParent(this, zelmsg::VisibleAreaChanged, zelmsg::FromThumbCtrl, 0);
}

void CZelThumbCtrl::CentreVisibleArea(QPoint at) {
  pressImage_ = CurrentImageRect();
  const RECT v = VisibleAreaRect();
  if (emptyRect(pressImage_) || !onImage(pressImage_, at)) return;
  const int32_t w = rectWidth(v), h = rectHeight(v);
  const RECT to = keptInside(at.x() - w / 2, at.y() - h / 2, w, h, pressImage_);
  MoveVisibleArea(to);
}

// QWidget's own handler would pass the second press on to mousePressEvent. Here it only takes the
// focus and starts no new selection or drag.
void CZelThumbCtrl::mouseDoubleClickEvent(QMouseEvent*) { setFocus(Qt::MouseFocusReason); }

void CZelThumbCtrl::mousePressEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  if (e->button() == Qt::RightButton) {
    notifyParent(this, zelmsg::ContextMenu, 0, zelmsg::ThumbMenu);
    setFocus(Qt::MouseFocusReason);
    return;
  }
  if (e->button() != Qt::LeftButton) return;
  setFocus(Qt::MouseFocusReason);
  pressed_ = lastPoint_ = p;
  pressKeys_ = e->modifiers();
  pressedPage_ = PageAt(p);
  outside_ = false;
  if (int zone = VisibleZone(p)) {
    zone_ = zone;
    pressImage_ = CurrentImageRect();
    pressVisible_ = dragFrame_ = VisibleAreaRect();
    ShowCursor(zone == 1 ? 11 : zone == 2 || zone == 4 ? 8 : 6);
    repaint();
    return;
  }
  if (InSizeCorner(p)) {
    sizeDrag_ = true;
    sizeFrame_ = CellOfPage(currentPage_);
    sizeWidth_ = thumbWidth_, sizeHeight_ = thumbHeight_;
    ShowCursor(8);
    repaint();
    return;
  }
  // PageAt can name a cell past the last page. Leaving here keeps dragState_ at 0, so the moves
  // and the release do nothing for such a press.
  if (pressedPage_ < 1 || pressedPage_ > PageCount()) return;
  const std::vector<int32_t> s = selected();
  pressedSelected_ = std::find(s.begin(), s.end(), pressedPage_) != s.end();
  // A press on a page that is already selected changes nothing yet, so that several selected pages
  // can be dragged together. If no drag follows, mouseReleaseEvent makes the change.
  if (!pressedSelected_) {
    if (pressKeys_ & Qt::ShiftModifier) {
      Select(rangeSelection(s, pressedPage_));
    } else if (pressKeys_ & Qt::ControlModifier) {
      Select(toggledSelection(s, pressedPage_));
    } else {
      Select({pressedPage_});
      if (pressedPage_ != currentPage_) {
        MakeCurrent(pressedPage_, p);
      }
    }
    repaint();
  }
  SetDragCursor(pressKeys_);
  dragState_ = 1;
}

void CZelThumbCtrl::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  lastPoint_ = p;
  if (zone_ == 1) {
    const int32_t w = rectWidth(pressVisible_), h = rectHeight(pressVisible_);
    // The offset is counted from the press and not from the last move, so a frame held back at the
    // picture's edge meets the pointer again when it returns.
    const RECT at = keptInside(pressVisible_.left + p.x() - pressed_.x(), pressVisible_.top + p.y() - pressed_.y(),
                               w, h, pressImage_);
    MoveVisibleArea(at);
    return;
  }
  if (zone_ >= 2) {
    // The dragged corner stays on the image, 6 pixels or more from the opposite sides.
    dragFrame_ = dragCorner(dragFrame_, zone_, p.x(), p.y(), pressVisible_, pressImage_);
    repaint();
    return;
  }
  if (sizeDrag_) {
    // The cell's corner follows the pointer, the thumbnail between 50 and 200 pixels.
    sizeWidth_ = std::clamp(thumbWidth_ + p.x() - pressed_.x(), kMinThumb, kMaxThumb);
    sizeHeight_ = std::clamp(thumbHeight_ + p.y() - pressed_.y(), kMinThumb, kMaxThumb);
    const RECT c = CellOfPage(currentPage_);
    sizeFrame_ = RECT{c.left, c.top, c.right + sizeWidth_ - thumbWidth_, c.bottom + sizeHeight_ - thumbHeight_};
    repaint();
    return;
  }
  if (dragState_ && (e->buttons() & Qt::LeftButton)) {
    const bool out = !rect().contains(p);
    // The parent is told once for each time the pointer leaves, with 1 for at most one selected
    // page and 0 for several. Leaving counts as a drag however short the way was.
    if (out != outside_) {
      outside_ = out;
      if (out) {
        dragState_ = 2;
        notifyParent(this, zelmsg::PageDragLeft, 0, selected().size() <= 1 ? 1 : 0);
      }
    }
    // Smaller movements still count as a click. Once the state is 2 it stays so until the release,
    // even if the pointer comes back to where it started.
    if (std::abs(p.x() - pressed_.x()) > kBarWidth / 2 || std::abs(p.y() - pressed_.y()) > kBarWidth / 2) {
      dragState_ = 2;
    }
    autoStep_ = AutoScrollStepAt(p);
    if (autoStep_ && !autoScroll_->isActive()) {
      // Thumbnails are not loaded while the strip runs by.
      showImages_ = 0;
      autoScroll_->start();
    } else if (!autoStep_) {
      StopAutoScroll();
    }
    if (dragState_ == 2) {
      pressKeys_ = e->modifiers();
      SetDragCursor(pressKeys_);
      hoverPage_ = PageAt(p);
      const int32_t drop = DropAt(p);
      // Repainting only when the drop position changes spares a full redraw on each mouse move.
      if (drop != dropPosition_) {
        dropPosition_ = drop;
        if (pageMoves_) repaint();
      }
    }
    return;
  }
  if (!e->buttons()) {
    const int zone = VisibleZone(p);
    ShowCursor(zone == 1 ? 10 : zone == 2 || zone == 4 || (!zone && InSizeCorner(p)) ? 8 : zone ? 6 : 0);
  }
}

// Picks the zoom at which the dragged frame would fill the space the visible area takes now; the
// longer side of the frame decides. If 1000 pixels show the area now and the frame is 2000 page
// units wide and less high, the zoom becomes 1000 * 10000 / 2000 = 5000.
void CZelThumbCtrl::EndCornerDrag() {
  int32_t fx = 1, fy = 1;
  if (!Factors(pressImage_, fx, fy)) return;
  const int64_t newW = int64_t(rectWidth(dragFrame_)) * 10000 / fx, newH = int64_t(rectHeight(dragFrame_)) * 10000 / fy;
  const int64_t shownW = zoomed(rectWidth(visible_), zoom_), shownH = zoomed(rectHeight(visible_), zoom_);
  if (newW <= 0 || newH <= 0) return;
  zoom_ = clamp32(newH < newW ? shownW * 10000 / newW : shownH * 10000 / newH);
  notifyZoom(this, zelmsg::FromThumbCtrl, 0, zoom_, zone_);
}

void CZelThumbCtrl::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const QPoint p = e->position().toPoint();
  StopAutoScroll();
  if (zone_) {
    ShowCursor(0);
    // Has to run before zone_ is cleared, since the zoom notice passes the corner's number along.
    if (zone_ >= 2) EndCornerDrag();
    zone_ = 0;
    repaint();
    return;
  }
  if (sizeDrag_) {
    sizeDrag_ = false;
    ShowCursor(0);
    // Thumbnails become square with the longer dragged side: 120 by 90 gives 120 by 120.
    thumbWidth_ = thumbHeight_ = std::max(sizeWidth_, sizeHeight_);
    ForgetCellSize();
    notifyParent(this, zelmsg::ThumbSizeChanged, 0, thumbWidth_);
    repaint();
    return;
  }
  const int state = dragState_;
  const bool wasSelected = pressedSelected_;
  // The drag state is cleared before the repaint, so that DrawCell leaves out the drop mark, and
  // before the parent is told.
  dragState_ = 0;
  pressedSelected_ = false;
  ShowCursor(0);
  if (state == 2) {
    const int32_t drop = dropPosition_;
    dropPosition_ = hoverPage_ = 0;
    repaint();
    if (!rect().contains(p)) {
      notifyParent(this, zelmsg::PageDragOutside, 0, 0);
    } else if (pageMoves_ && (e->modifiers() & Qt::ControlModifier)) {
      notifyParent(this, zelmsg::PagesCopy, uint64_t(drop), 0);
    } else if (pageMoves_ && drop != pressedPage_ && drop != pressedPage_ + 1) {
      notifyParent(this, zelmsg::PagesMove, uint64_t(drop), 0);
    }
    return;
  }
  // The click part of a press on an already selected page. A plain click reduces the selection to
  // that page; on the picture of the current page it also centres the visible area there.
  if (state == 1 && wasSelected) {
    const std::vector<int32_t> s = selected();
    if (pressKeys_ & Qt::ControlModifier) {
      Select(toggledSelection(s, pressedPage_));
    } else if (pressKeys_ & Qt::ShiftModifier) {
      Select(rangeSelection(s, pressedPage_));
    } else {
      Select({pressedPage_});
      const RECT image = CurrentImageRect();
      if (pressedPage_ == currentPage_ && onImage(image, p)) {
        CentreVisibleArea(p);
      } else if (pressedPage_ != currentPage_) {
        MakeCurrent(pressedPage_, p);
      }
    }
    repaint();
  }
}

void CZelThumbCtrl::keyPressEvent(QKeyEvent* e) {
  if (dragState_ && (e->key() == Qt::Key_Shift || e->key() == Qt::Key_Control)) {
    pressKeys_ = e->key() == Qt::Key_Shift ? Qt::ShiftModifier : Qt::ControlModifier;
    SetDragCursor(pressKeys_);
    repaint();
    return;
  }
  QWidget::keyPressEvent(e);
}

void CZelThumbCtrl::keyReleaseEvent(QKeyEvent* e) {
  if (dragState_) {
    // Release of any key clears the stored modifiers during a drag. While dragging, the next mouse
    // move reads them afresh from its event.
    pressKeys_ = Qt::NoModifier;
    SetDragCursor(pressKeys_);
    repaint();
    return;
  }
  QWidget::keyReleaseEvent(e);
}

// Gives the pixels to scroll per timer tick, negative for up, growing as the pointer nears the top
// or bottom edge. With cells 120 high, a distance of 0 or 1 gives 80, 3 gives 40, 10 gives 5, and
// 13 or more gives 0. Outside the control the distance is negative, which gives the largest step.
int32_t CZelThumbCtrl::AutoScrollStepAt(QPoint p) const {
  if (!barShown_) return 0;
  const int32_t ch = CellHeight();
  const int32_t top = p.y(), bottom = height() - 1 - p.y();
  const int32_t d = std::min(top, bottom);
  int32_t step = 0;
  if (d <= 1) step = ch * 2 / 3;
  else if (d <= 3) step = ch / 3;
  else if (d <= 5) step = ch / 4;
  else if (d <= 7) step = ch / 5;
  else if (d <= 10) step = 5;
  else if (d <= 12) step = 2;
  return top <= bottom ? -step : step;
}

bool CZelThumbCtrl::AutoScrolling() const { return autoScroll_->isActive(); }

void CZelThumbCtrl::AutoScrollStep() {
  const int32_t before = position_;
  ScrollTo(position_ + autoStep_);
  // ScrollTo holds the position within the strip, so an unchanged position means its end was
  // reached.
  if (position_ == before) StopAutoScroll();
}

void CZelThumbCtrl::StopAutoScroll() {
  // Without a running timer nothing has to be restored, and showImages_ is left alone.
  if (!autoScroll_->isActive()) return;
  autoScroll_->stop();
  showImages_ = showImagesConfigured_;
  update();
}

}  // namespace zelmain
