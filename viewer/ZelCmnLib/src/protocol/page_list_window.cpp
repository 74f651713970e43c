// The page list window.
#include "protocol/page_list_window.h"

#include <plat/export.h>
#include <plat/message.h>
#include <plat/path.h>
#include <plat/ui/window_handle.h>
#include <zelcmn/errors.h>
#include <zelcmn/page_windows.h>
#include <zelcmn/settings.h>

#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <cstring>
#include <memory>

#include "settings/cfg_file.h"
#include "bridges/fleacs.h"
#include "base/gen.h"
#include "document/mvpf_list.h"
#include "protocol/page_card.h"
#include "protocol/page_window.h"
#include "protocol/viewer_protocol.h"

namespace zel::pagewnd {

namespace {

constexpr int kListMargin = 4;
constexpr QRgb kSelection = 0xFFFFFFE0;
constexpr int SB_LINEUP = 0, SB_LINEDOWN = 1, SB_PAGEUP = 2, SB_PAGEDOWN = 3, SB_THUMBTRACK = 5;

// Binds the document-access library the configuration names ([Dll]
// "FleAcs" in the program folder) when no other part of the library has.
void bindDocumentAccess() {
  // Whoever binds first wins; a library bound elsewhere is not replaced by the configured one.
  if (fleacs::bound()) return;
  auto cfg = std::make_unique<ZelCfgInfo>();
  if (ZelCfgGetCfgInfo(cfg.get(), nullptr, 0) == 0) {
    // The field may be filled to its last byte without a terminator, so the length is bounded by
    // its size.
    const std::string name(cfg->Dll.FleAcs, strnlen(cfg->Dll.FleAcs, sizeof cfg->Dll.FleAcs));
    if (!name.empty()) fleacs::init(plat::path::join(gen::programFolder(), name));
  }
  cfg::releaseLists(*cfg);
}

// Rounds up, so a partly filled last row counts: 7 tiles in 3 columns take 3 rows.
int rowsFor(int n, int columns) { return (n + columns - 1) / columns; }

}  // namespace

PageListWindow::PageListWindow(QWidget* parent) : QWidget(parent) {
  // Qt then does not clear the background before painting, so paintEvent must fill the whole area
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  bindDocumentAccess();
}

PageListWindow::~PageListWindow() {
  // The page windows go first, while the handle they send their messages to is still attached.
  removeAll();
  plat::ui::detachWindowHandle(this);
}

bool PageListWindow::create(HWND parent, const std::string& service, const RECT& rect, int32_t mode) {
  self_ = plat::ui::attachWindowHandle(this, "ZelDdePageListWnd",
                                       [this](HWND, uint32_t m, uint64_t w, int64_t l) { return proc(m, w, l); });
  // The handle comes before everything else because addPageWindow passes it to each page window.
  // That method also uses bar_, so a list whose create failed must not be filled.
  if (!self_) return false;
  parent_ = parent;
  service_ = service;
  mode_ = mode;
  bar_ = new QScrollBar(Qt::Vertical, this);
  bar_->hide();
  // actionTriggered comes before the bar takes its new value, which lets scroll() decide the
  // position for every kind of action.
  connect(bar_, &QScrollBar::actionTriggered, this, [this](int action) {
    switch (action) {
      case QAbstractSlider::SliderSingleStepSub: scroll(SB_LINEUP); break;
      case QAbstractSlider::SliderSingleStepAdd: scroll(SB_LINEDOWN); break;
      case QAbstractSlider::SliderPageStepSub: scroll(SB_PAGEUP); break;
      case QAbstractSlider::SliderPageStepAdd: scroll(SB_PAGEDOWN); break;
      case QAbstractSlider::SliderMove: scroll(SB_THUMBTRACK, bar_->sliderPosition()); break;
      default: break;
    }
    // The action has already moved the slider by Qt's own reckoning. Putting it back on the
    // layout's position keeps bar and tiles together after clamping.
    bar_->setSliderPosition(layout_.position);
  });
  reposition(rect);
  show();
  return true;
}

void PageListWindow::reposition(const RECT& rect) {
  setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  // recalcLayout returns early while the layout counts as valid, so the flag has to fall before
  // positionChildren.
  layoutValid_ = false;
  positionChildren();
  update();
}

void PageListWindow::resizeEvent(QResizeEvent*) {
  layoutValid_ = false;
  positionChildren();
  update();
}

void PageListWindow::recalcLayout() {
  if (layoutValid_) return;
  const int n = int(windows_.size()), w = width(), h = height();
  // The layout still holds the previous numbers here. Its old columns and position yield the
  // anchor, so they must be read before the code below overwrites them.
  Layout& l = layout_;
  // The first tile of the first visible row, moved a row on when little
  // of the view is left below.
  int anchor = (l.position / kCellHeight) * l.columns + 1;
  // Close to the end the anchor moves on one row, at most to the last tile. With a range of 1560,
  // 3 visible rows and position 1014, 1560 - 468 - 1014 = 78 remains, half a cell, so it moves.
  if (anchor > 1 && l.range - kCellHeight * l.rows - l.position <= kCellHeight / 2)
    anchor = anchor + l.columns < n ? anchor + l.columns : n;
  if (mode_ == 0) {
    l.columns = std::max(1, w / kCellWidth);
    l.rows = std::max(1, h / kCellHeight);
    // The first count assumes no scroll bar. If the tiles do not fit, the columns are counted
    // again without the bar's width: 480 pixels hold 4 columns, but 3 beside the bar.
    if (n > l.columns * l.rows) {
      l.columns = std::max(1, (w - kScrollBarWidth) / kCellWidth);
      l.range = kCellHeight * rowsFor(n, l.columns);
      // The anchor counts from 1, so a multiple of the column count is the last tile of its row,
      // not the first of the next. Anchor 9 in 3 columns gives row 2 and position 312; in 2
      // columns it gives row 4 and position 624.
      if (l.columns >= anchor) l.position = 0;
      else if (anchor % l.columns == 0) l.position = kCellHeight * (anchor / l.columns - 1);
      else l.position = kCellHeight * (anchor / l.columns);
      // The last position is range - h + 1, the same limit that applyScrollBar and scroll() use.
      // With range 1560 and height 400, position 1200 is pulled back to 1161.
      if (l.position + h >= l.range) l.position = l.range - h + 1;
      l.scrollBar = true;
    } else if (h < kCellHeight) {
      // All tiles fit in one row, but the view is lower than a cell, so the bar scrolls within
      // that row.
      l.range = kCellHeight;
      l.position = 0;
      l.scrollBar = true;
    } else {
      l.scrollBar = false;
      l.position = 0;
      l.range = kCellHeight * rowsFor(n, l.columns);
    }
  } else {
    l.columns = 1;
    l.rows = std::max(1, h / kCellHeight);
    if (n > l.rows) {
      l.range = kCellHeight * n;
      l.position = anchor <= 1 ? 0 : kCellHeight * (anchor - 1);
      if (l.position + h >= l.range) l.position = l.range - h + 1;
      l.scrollBar = true;
    } else {
      l.scrollBar = false;
      l.position = 0;
    }
  }
  l.position = std::max(0, l.position);
  applyScrollBar();
  layoutValid_ = true;
}

void PageListWindow::applyScrollBar() {
  if (!bar_) return;
  bar_->setVisible(layout_.scrollBar);
  if (!layout_.scrollBar) return;
  bar_->setGeometry(width() - kScrollBarWidth, 0, kScrollBarWidth, height());
  const QSignalBlocker quiet(bar_);
  // The range is set before the value because Qt clamps a value to the range in force.
  bar_->setRange(0, std::max(0, layout_.range - height() + 1));
  bar_->setPageStep(height());
  bar_->setSingleStep(kCellHeight);
  bar_->setValue(layout_.position);
}

void PageListWindow::scroll(int code, int thumb) {
  const int range = layout_.range, page = height(), pos = layout_.position;
  // Holds a downward step at the last position: with range 1560 and page 400, a line down from
  // 1100 would reach 1256 and becomes 1161.
  const auto clampDown = [&](int p) { return range < p + page ? range - page + 1 : p; };
  int next = pos;
  switch (code) {
    case SB_LINEUP: next = std::max(0, pos - kCellHeight); break;
    case SB_LINEDOWN: next = clampDown(pos + kCellHeight); break;
    case SB_PAGEUP: next = std::max(0, pos - page); break;
    case SB_PAGEDOWN: next = clampDown(pos + page); break;
    // The bar's own range bounds the position it sends; other callers have to pass one within the
    // layout's range.
    case SB_THUMBTRACK: next = thumb; break;
    default: return;
  }
  // layoutValid_ stays as it is. Clearing it would make recalcLayout snap the new position to a
  // whole row.
  layout_.position = next;
  if (bar_) {
    const QSignalBlocker quiet(bar_);
    bar_->setValue(next);
  }
  positionChildren();
  update();
}

void PageListWindow::positionChildren() {
  recalcLayout();
  const int usable = width() - (layout_.scrollBar ? kScrollBarWidth : 0);
  // With fewer tiles than columns, the gap is worked out for the tiles there are. The n + 1 below
  // also keeps the division defined for an empty list.
  const int n = layout_.columns > int(windows_.size()) ? int(windows_.size()) : layout_.columns;
  int gap = (usable - kCellWidth * n) / (n + 1);
  // The gap goes down in steps, so small width changes do not shift the tiles. Beside the bar in
  // 480 pixels, 3 tiles leave (466 - 360) / 4 = 26, which becomes 25, and the tiles start at 25,
  // 170 and 315.
  gap = gap > 25 ? 25 : gap > 20 ? 20 : gap > 15 ? 15 : gap > 10 ? 10 : gap > 5 ? 5 : 1;
  const int left0 = std::max(kListMargin, gap);
  for (size_t i = 0; i < windows_.size(); ++i) {
    const int top = kCellHeight * (int(i) / layout_.columns) + kListMargin - layout_.position;
    const int left = (kCellWidth + gap) * (int(i) % layout_.columns) + left0;
    windows_[i]->reposition({left, top, left + kTileWidth, top + kTileHeight});
  }
}

void PageListWindow::paintEvent(QPaintEvent*) {
  positionChildren();
  QPainter p(this);
  p.fillRect(rect(), QColor(kAppWorkspace));
  p.setPen(Qt::black);
  for (PageWindow* w : windows_) {
    const RECT& r = w->windowRect();
    // The border lies one pixel outside the window, since the child covers its own area. drawRect
    // reaches one pixel beyond the size it is given, hence + 1 and not + 2.
    if (r.bottom > 0 && r.top < height()) p.drawRect(QRect(r.left - 1, r.top - 1, r.right - r.left + 1, r.bottom - r.top + 1));
  }
  if (!windows_.empty() && selected_ >= 1 && selected_ <= int(windows_.size())) {
    const RECT& r = windows_[size_t(selected_ - 1)]->windowRect();
    if (r.bottom > 0) {
      p.setPen(QColor(kSelection));
      // Two nested outlines, 2 and 3 pixels outside the tile, make a frame two pixels thick. It
      // fits in the list margin of 4.
      for (int grow : {2, 3})
        p.drawRect(QRect(r.left - grow, r.top - grow, r.right - r.left + 2 * grow - 1, r.bottom - r.top + 2 * grow - 1));
    }
  }
  if (!notice_.empty()) {
    p.setPen(Qt::white);
    p.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, QString::fromStdString(notice_));
  }
}

int32_t PageListWindow::addPageWindow(const std::string& document, const std::string& jump,
                                      const std::string& keyword, const std::string& title) {
  auto* w = new PageWindow(this);
  // The window starts just above the visible area and stays out of sight until positionChildren
  // places it.
  if (!w->create(self_, service_, {0, -kTileHeight, kTileWidth, 0}, mode_ != 0, kListPageBase)) {
    delete w;
    return ZEL_PAGE_NO_WINDOW;
  }
  // The window is not in windows_ yet, so its number, counted from 1, is size + 1. After removeAll
  // selected_ is 1, which makes the first window added the active one.
  w->setActive(selected_ == int(windows_.size()) + 1);
  w->jumpList().setFromText(jump);
  w->setKeyword(keyword);
  w->setTitle(title);
  w->setShowThumbnail(showThumbnails_);
  // A window that fails to load has not joined windows_, so deleting it leaves the list as it was.
  if (int32_t r = w->loadDocument(document)) {
    delete w;
    return r;
  }
  // A document with a jump list opens at its first listed page: "3^5,12" starts on page 3.
  if (w->jumpList().count() >= 1) {
    w->setJumpMode(true);
    w->setCurrentPage(uint32_t(w->jumpList().range(0).first));
    w->showCurrentPage();
    w->refreshThumbnail();
    w->updateControls();
  } else {
    w->setJumpMode(false);
  }
  w->raise();
  // The new window was just raised, so the bar is raised after it to stay on top.
  bar_->raise();
  windows_.push_back(w);
  layoutValid_ = false;
  positionChildren();
  update();
  return 0;
}

int32_t PageListWindow::openPageList(const std::string& path) {
  removeAll();
  notice_.clear();
  const fleacs::Entries* acs = fleacs::bound();
  if (!acs) {
    notice_ = "The document list cannot be read: the document-access library is not installed.";
    update();
    return ZEL_FLEACS_NOT_BOUND;
  }
  void* list = nullptr;
  if (acs->mvpfOpen(path.c_str(), &list) != 0) {
    notice_ = "The document list " + path + " cannot be opened.";
    update();
    return ZEL_PAGE_LIST_NOT_OPENED;
  }
  uint32_t count = 0;
  if (acs->mvpfGetRecCount(list, &count) != 0) {
    acs->mvpfClose(list);
    return ZEL_PAGE_LIST_NO_COUNT;
  }
  // Records count from 1. All of them are read before any window is made, so the list can be
  // closed now and the later loading works from pending_ alone.
  for (uint32_t i = 1; i <= count; ++i) pending_.push_back(mvpf::readEntry(list, i));
  acs->mvpfClose(list);
  // A damaged record, or one whose document cannot be opened, is left out
  // and its code returned: the other documents of the list still show.
  int32_t firstFailure = 0;
  // Records that fail add no window, so the loop goes on to further ones until the first screen is
  // full or the list ends.
  while (loading() && windows_.size() < visibleTiles()) {
    // next_ moves on before the record is shown, so a failing one is not tried again.
    const int32_t r = showRecord(pending_[next_++]);
    if (r && !firstFailure) firstFailure = r;
  }
  // Paints the first screen now rather than when control returns to the event loop.
  repaint();
  if (loading()) loadLater(generation_);
  return firstFailure;
}

int32_t PageListWindow::showRecord(const mvpf::Entry& e) {
  return e.sound ? addPageWindow(mvpf::commandText(e), e.jump, e.keyword, e.title) : ZEL_PAGE_LIST_NOT_OPENED;
}

void PageListWindow::loadLater(uint64_t generation) {
  QTimer::singleShot(0, this, [this, generation] {
    // removeAll raises generation_, so a timer started for an earlier list stops here instead of
    // showing records of the new one. With this as the timer's context, Qt drops the call if the
    // list is destroyed first.
    if (generation != generation_ || !loading()) return;
    showRecord(pending_[next_++]);
    if (loading()) loadLater(generation);
  });
}

size_t PageListWindow::visibleTiles() const {
  // The extra row is the one cut by the bottom edge: a height of 400 gives 2 + 1 rows, and with a
  // width of 480 that makes 12 tiles.
  const int rows = height() / kCellHeight + 1;
  const int columns = mode_ == 0 ? std::max(1, width() / kCellWidth) : 1;
  return size_t(rows) * size_t(columns);
}

void PageListWindow::removeAll() {
  ++generation_;
  pending_.clear();
  next_ = 0;
  for (PageWindow* w : windows_) delete w;
  windows_.clear();
  selected_ = 1;
  layoutValid_ = false;
  update();
}

void PageListWindow::showThumbnails(bool on) {
  for (PageWindow* w : windows_) {
    if (w->showThumbnail() == on) continue;
    w->setShowThumbnail(on);
    if (on) w->refreshThumbnail();
    w->updateControls();
  }
  // Remembered for windows added later, among them those that loadLater has yet to create.
  showThumbnails_ = on;
}

void PageListWindow::select(PageWindow* window) {
  // The pointer comes out of a message, so it is compared with the known windows and not followed
  // until it is found among them.
  const auto it = std::find(windows_.begin(), windows_.end(), window);
  if (it == windows_.end()) return;
  const int k = int(it - windows_.begin()) + 1;
  if (k == selected_) return;
  // selected_ may name a tile that does not exist yet, as after removeAll, hence the bounds.
  if (selected_ >= 1 && selected_ <= int(windows_.size())) windows_[size_t(selected_ - 1)]->setActive(false);
  window->setActive(true);
  selected_ = k;
  update();
  window->showCurrentPage();
}

int64_t PageListWindow::proc(uint32_t message, uint64_t wParam, int64_t lParam) {
  if (protocol::isProtocolMessage(message)) return protocol::relay(parent_, message, wParam, lParam);
  // The page windows were created with kListPageBase as their base; the notification at offset 2
  // carries the PageWindow to select in lParam.
  if (message == kListPageBase + 2) select(reinterpret_cast<PageWindow*>(uintptr_t(lParam)));
  return 0;
}

}  // namespace zel::pagewnd

using zel::pagewnd::PageListWindow;

NV_ENTRY int32_t ZelGuiCreateDdePageListWnd(ZelDdePageListWnd** out, HWND parent, const char* service,
                                            const RECT* rect, int32_t layoutMode) {
  return plat::guardedEntry(int32_t(ZEL_PAGE_NO_LIST_WINDOW), [&]() -> int32_t {
    if (!out) return ZEL_PAGE_NO_LIST_WINDOW;
    *out = nullptr;
    QWidget* host = plat::ui::widgetOf(parent);
    // The rectangle is required here, while the dialog's entry accepts null for it.
    if (!host || !rect) return ZEL_PAGE_NO_LIST_WINDOW;
    auto* w = new PageListWindow(host);
    if (!w->create(parent, service ? service : "", *rect, layoutMode)) {
      delete w;
      return ZEL_PAGE_NO_LIST_WINDOW;
    }
    *out = w;
    return 0;
  });
}

NV_ENTRY int32_t ZelGuiDplAddDpw(ZelDdePageListWnd* list, const char* document, const char* jumpText) {
  return plat::guardedEntry(int32_t(ZEL_PAGE_NO_WINDOW), [&]() -> int32_t {
    if (!list) return ZEL_PAGE_NO_WINDOW;
    return list->addPageWindow(document ? document : "", jumpText ? jumpText : "", "", "");
  });
}

NV_ENTRY int32_t ZelGuiDplSetRect(ZelDdePageListWnd* list, const RECT* rect) {
  plat::guardedEntry([&] {
    if (list && rect) list->reposition(*rect);
  });
  return 0;
}

NV_ENTRY int32_t ZelGuiDplOpenMvpf(ZelDdePageListWnd* list, const char* path) {
  return plat::guardedEntry(int32_t(ZEL_PAGE_LIST_NOT_OPENED), [&]() -> int32_t {
    if (!list) return ZEL_PAGE_LIST_NOT_OPENED;
    return list->openPageList(path ? path : "");
  });
}
