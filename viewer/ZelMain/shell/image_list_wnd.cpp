// The page list window and its trash-box host.
#include "image_list_wnd.h"

#include <plat/gfx/dc.h>
#include <plat/ui/metrics.h>
#include <plat/ui/scroll_bar.h>
#include <plat/ui/surface_view.h>
#include <plat/ui/window_handle.h>
#include <scribe/records.h>
#include <zelcmn/document.h>
#include <zelmain/record_handles.h>

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "cell_grid.h"
#include "companion_library.h"
#include "dib_paint.h"
#include "edges.h"
#include "geometry.h"
#include "notices.h"
#include "page_library.h"
#include "surface_copy.h"

namespace zelmain {

namespace gfx = plat::gfx;
namespace ui = plat::ui;
namespace m = plat::ui::metrics;

namespace {

constexpr int kListBar = m::systemMetric(m::SM_CXVSCROLL);
// The margin lies between the cell's edge and the thumbnail on all four sides, so a 75 pixel
// thumbnail makes a cell 87 high. The inset is where the cell's coloured inner area begins.
constexpr int32_t kListMargin = 6, kListInset = 2;

gfx::Rgb listRgb(uint32_t c) { return gfx::Rgb::fromColorRef(c); }

}  // namespace

// The window paints its whole client area itself, hence no system background. Both bars start
// hidden, and LayOut shows the one that the mode needs.
CZelImageListWnd::CZelImageListWnd(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::ArrowCursor);
  background_ = m::systemColour(m::COLOR_BTNFACE);
  vbar_ = new ui::ScrollBar(Qt::Vertical, this);
  hbar_ = new ui::ScrollBar(Qt::Horizontal, this);
  vbar_->hide();
  hbar_->hide();
  vbar_->onScroll([this](int code, int32_t pos) { OnScroll(true, code, pos); });
  hbar_->onScroll([this](int code, int32_t pos) { OnScroll(false, code, pos); });
  ComputeCellSize();
  ui::attachWindowHandle(this, "ZelImageList");
}

CZelImageListWnd::~CZelImageListWnd() {
  // imageList_ is not deleted here: it belongs to whoever passed it in, such as CZelImageListHost.
  ui::detachWindowHandle(this);
  // The last selection list is the window's own.
  if (selection_) ZelILDeleteIdxInfo(selection_);
}

CZelImageListWnd* CZelImageListWnd::Create(QWidget* parent, const RECT& rect, const ZelImageListInfo& info) {
  if (!parent) return nullptr;
  auto* w = new CZelImageListWnd(parent);
  w->setGeometry(rect.left, rect.top, std::max(0, rectWidth(rect)), std::max(0, rectHeight(rect)));
  // The record is applied before the window is shown, so the first paint on the screen already has
  // the right list and mode.
  w->SetInfo(info);
  w->show();
  return w;
}

ui::ScrollBar* CZelImageListWnd::Bar() const { return trashBox_ ? hbar_ : vbar_; }

// A missing image, a missing library function and a failed call all count as no pages, which
// leaves the window blank.
int32_t CZelImageListWnd::Count() const {
  uint32_t n = 0;
  if (!image_) return 0;
  if (trashBox_) {
    const ThumbnailLibrary& t = thumbnailLibrary();
    return t.trashCount && t.trashCount(image_, &n) == 0 ? int32_t(n) : 0;
  }
  return pageLibrary().pageCount(image_, &n) == 0 ? int32_t(n) : 0;
}

// The bar's own hidden flag is asked, not isVisible, which would be false for a shown bar as long
// as the window itself is not on the screen.
int32_t CZelImageListWnd::ClientWidth() const { return std::max(0, width() - (!vbar_->isHidden() ? kListBar : 0)); }
int32_t CZelImageListWnd::ClientHeight() const {
  return std::max(0, height() - (!hbar_->isHidden() ? kListBar : 0));
}

void CZelImageListWnd::ComputeCellSize() {
  // The one-pixel surface serves just to measure text. A cell is at least as wide as seven X's in
  // the current font: with a 75 pixel thumbnail and a sample of 60 the width is 75 + 12 = 87, with
  // a sample of 90 it is 102.
  gfx::Surface s = gfx::Surface::create(1, 1, gfx::PixelFormat::Bgr24);
  gfx::DeviceContext dc(s);
  dc.setFont(gfx::fonts::fromLogFont(hasFont_ ? font_ : gfx::fonts::defaultGuiFont()));
  const int32_t sample = dc.textExtent("XXXXXXX").width;
  cellWidth_ = std::max(thumbWidth_, sample) + 2 * kListMargin;
  cellHeight_ = thumbHeight_ + 2 * kListMargin;
  layoutDirty_ = true;
}

// Page 0 stands for no page and empties the selection.
void CZelImageListWnd::TakeSelection(int32_t page) {
  storeNumbers(selection_, page ? std::vector<int32_t>{page} : std::vector<int32_t>{});
}

// Applies the fields whose mask bits are set, in a fixed order: the list, the item, the mode and
// the cell size come before the current page, because scrolling to a page depends on them. A later
// field overrides an earlier one, so a record with both a list and a current page ends on that
// page. The repaint at the end carries out a layout that is still due.
int CZelImageListWnd::SetInfo(const ZelImageListInfo& in) {
  const uint32_t f = in.mask;
  auto takeItem = [&](int32_t n) {
    item_ = n;
    void* entry = nullptr;
    // An item that cannot be had leaves no image; Count is then 0 and LayOut resets the grid.
    image_ = imageList_ && ZelILGetIdxItem(imageList_, n, &entry) == 0 ? static_cast<ZelImgHandle*>(entry) : nullptr;
    firstVisible_ = 1;
    position_ = 0;
    layoutDirty_ = true;
  };
  if (f & zelimagelist::ImageList) {
    imageList_ = recordObject<ZelIdxInfo>(in.imageList);
    takeItem(1);
    currentPage_ = 1;
    // A new list makes page 1 current but selects nothing, unlike a new item, whose first page is
    // also selected.
    TakeSelection(0);
  }
  if (f & zelimagelist::Item) {
    takeItem(in.item);
    currentPage_ = Count() > 0 ? 1 : 0;
    TakeSelection(currentPage_);
  }
  // The mode first, so that a page of the trash box is scrolled into its row.
  if ((f & zelimagelist::TrashBox) && in.trashBox != trashBox_) {
    trashBox_ = in.trashBox ? 1 : 0;
    background_ = m::systemColour(trashBox_ ? m::COLOR_APPWORKSPACE : m::COLOR_BTNFACE);
    layoutDirty_ = true;
  }
  if ((f & zelimagelist::ThumbSize) && (in.thumbWidth != thumbWidth_ || in.thumbHeight != thumbHeight_)) {
    thumbWidth_ = std::max(1, in.thumbWidth);
    thumbHeight_ = std::max(1, in.thumbHeight);
    ComputeCellSize();
  }
  if (f & zelimagelist::CurrentPage) {
    currentPage_ = in.currentPage;
    if (currentPage_) {
      TakeSelection(currentPage_);
      // IsVisible does a pending layout first, so the page is tested against the new mode and cell
      // size.
      if (!IsVisible(currentPage_)) ScrollIntoView(currentPage_);
    } else {
      position_ = 0;
      TakeSelection(0);
    }
    layoutDirty_ = true;
  }
  // Unlike CurrentPage, this leaves the scroll position as it is, even if the page is out of view.
  if (f & zelimagelist::CurrentPageInPlace) {
    currentPage_ = in.currentPage;
    TakeSelection(currentPage_);
    layoutDirty_ = true;
  }
  // Both values are set, since the end of a thumb drag copies the saved one back and would
  // otherwise undo this.
  if (f & zelimagelist::ShowThumbnails) showThumbnails_ = savedShowThumbnails_ = in.showThumbnails;
  if (f & zelimagelist::Selection) {
    ZelIdxInfo* given = recordObject<ZelIdxInfo>(in.selection);
    // The window takes over the list it is given and deletes the one it had. Getting its own list
    // back must change nothing, or it would delete the list it goes on using.
    if (given != selection_) {
      if (selection_) ZelILDeleteIdxInfo(selection_);
      selection_ = given;
    }
  }
  if ((f & zelimagelist::FirstVisible) && in.firstVisible != firstVisible_) {
    position_ = cellHeight_ * (in.firstVisible / std::max(columns_, 1));
    layoutDirty_ = true;
  }
  if (f & zelimagelist::Font) {
    font_ = in.font;
    hasFont_ = true;
    ComputeCellSize();
  }
  repaint();
  return 1;
}

// The mask set by the caller picks the fields to fill; the others stay as they were. The lists are
// lent: the window goes on using them and still deletes its selection.
int CZelImageListWnd::GetInfo(ZelImageListInfo& out) const {
  const uint32_t f = out.mask;
  if (f & zelimagelist::ImageList) out.imageList = ZelMainRecordHandle(imageList_);
  if (f & zelimagelist::Item) out.item = item_;
  if (f & zelimagelist::CurrentPage) out.currentPage = currentPage_;
  if (f & zelimagelist::ThumbSize) out.thumbWidth = thumbWidth_, out.thumbHeight = thumbHeight_;
  if (f & zelimagelist::ShowThumbnails) out.showThumbnails = showThumbnails_;
  if (f & zelimagelist::Selection) out.selection = ZelMainRecordHandle(selection_);
  if (f & zelimagelist::FirstVisible) out.firstVisible = firstVisible_;
  if (f & zelimagelist::Font) out.font = hasFont_ ? font_ : LOGFONTA{};
  return 1;
}

void CZelImageListWnd::SetBar(ui::ScrollBar* bar, int32_t range, int32_t page, int32_t position) {
  ui::ScrollInfo si;
  si.mask = ui::sif::Range | ui::sif::Page | ui::sif::Pos;
  si.min = 0, si.max = range, si.page = uint32_t(std::max(page, 0)), si.pos = position;
  // OnScroll returns at once while this is set, so a bar set from code is not taken for scrolling
  // by the user.
  settingBar_ = true;
  bar->setScrollInfo(si);
  settingBar_ = false;
}

void CZelImageListWnd::PlaceBars() {
  vbar_->setGeometry(width() - kListBar, 0, kListBar, height());
  hbar_->setGeometry(0, height() - kListBar, width(), kListBar);
}

// Works out columns, position and bar for the present size and mode. It runs when layoutDirty_ is
// set and something needs the result, in paintEvent or IsVisible, so several changes in a row cost
// one layout.
void CZelImageListWnd::LayOut() {
  layoutDirty_ = false;
  PlaceBars();
  const int32_t count = Count();
  if (!imageList_ || !image_) {
    firstVisible_ = 0, columns_ = rows_ = 1, position_ = 0, barShown_ = false;
    Bar()->hide();
    return;
  }
  if (!trashBox_) {
    hbar_->hide();
    // A page just scrolled into view cleared the first visible page: its
    // row is then the one the position shows.
    const int32_t oldFirst = firstVisible_ > 0 ? firstVisible_ : position_ / std::max(cellHeight_, 1) * columns_ + 1;
    const GridLayout g = layOutGrid(ClientWidth(), height(), cellWidth_, cellHeight_, count, !vbar_->isHidden(),
                                    kListBar, position_, oldFirst);
    columns_ = g.columns, rows_ = g.rows, position_ = g.position, firstVisible_ = g.first, barShown_ = g.bar;
    if (g.bar) SetBar(vbar_, g.range, g.page, g.position);
    vbar_->setVisible(g.bar);
    return;
  }
  // Hidden before the width is taken, because ClientWidth leaves out a bar that is shown.
  vbar_->hide();
  const int32_t w = ClientWidth(), cw = std::max(cellWidth_, 1);
  // While the bar is shown its position wins over position_, so whoever moves the row has to set
  // the bar too, as ScrollIntoView does.
  if (!hbar_->isHidden()) position_ = hbar_->scrollPos();
  columns_ = std::max(1, w / cw);
  rows_ = 1;
  if (columns_ < count) {
    const int32_t range = cw * count;
    // The row stops with its end at the window's right edge. Ten cells of 87 make a range of 870;
    // with a width of 400 the last position is 471.
    if (position_ + w >= range) position_ = std::max(0, range - w + 1);
    SetBar(hbar_, range, w, position_);
    hbar_->show();
    firstVisible_ = position_ / cw + 1;
    barShown_ = true;
  } else {
    firstVisible_ = 1, position_ = 0;
    // Here all pages fit, but a window narrower than one cell still gets a bar, to reach the rest
    // of that cell.
    barShown_ = w < cw;
    if (barShown_) SetBar(hbar_, cw, w, 0);
    hbar_->setVisible(barShown_);
  }
}

// Gives the cell in window coordinates, also for pages scrolled out of view. In the trash box with
// cells of 87 and position 100, the first page is 100 / 87 + 1 = 2, and its cell starts at -13.
RECT CZelImageListWnd::CellRect(int32_t page) const {
  const int32_t cw = std::max(cellWidth_, 1), ch = std::max(cellHeight_, 1);
  if (trashBox_) {
    const int32_t k = page - (position_ / cw + 1);
    return sized(-(position_ % cw) + k * cw, 0, cw, ch);
  }
  const int32_t k = page - (position_ / ch * columns_ + 1);
  // Division rounds towards zero, so pages before the first visible one need their own formula.
  // With 3 columns, k = -1 gives row -1 and column 2, and k = -4 gives row -2 and column 2.
  const int32_t row = k >= 0 ? k / columns_ : -1 - (-k - 1) / columns_;
  const int32_t column = k - row * columns_;
  return sized(column * cw, -(position_ % ch) + row * ch, cw, ch);
}

int32_t CZelImageListWnd::HitTest(QPoint p) const {
  if (!image_) return 0;
  const int32_t cw = std::max(cellWidth_, 1), ch = std::max(cellHeight_, 1);
  const int32_t first = trashBox_ ? position_ / cw + 1 : position_ / ch * columns_ + 1;
  const RECT client{0, 0, ClientWidth(), ClientHeight()};
  // The page count is not consulted. The loop ends because cells run to the right or downwards
  // until one lies outside the client area.
  for (int32_t page = first;; ++page) {
    const RECT r = CellRect(page);
    if (emptyRect(intersect(r, client))) return 0;
    if (onRect(r, p.x(), p.y())) return page;
  }
}

bool CZelImageListWnd::IsVisible(int32_t page) {
  if (layoutDirty_) LayOut();
  const int32_t cw = std::max(cellWidth_, 1), ch = std::max(cellHeight_, 1);
  const RECT client{0, 0, ClientWidth(), ClientHeight()};
  const int32_t first = trashBox_ ? position_ / cw + 1 : position_ / ch * columns_ + 1;
  // A row that starts exactly on a cell counts its whole cells: with cells of 87, position 174 and
  // a width of 400, pages 3 to 6 are visible and page 7, of which 52 pixels show, is not.
  // Otherwise the cells cut off at both ends count as well.
  const int32_t limit = trashBox_ ? (position_ % cw == 0 ? columns_ : columns_ + 2) : INT32_MAX;
  for (int32_t n = first, k = 0; k < limit; ++n, ++k) {
    if (emptyRect(intersect(CellRect(n), client))) return false;
    if (n == page) return true;
  }
  return false;
}

void CZelImageListWnd::ScrollIntoView(int32_t page) {
  if (!trashBox_) {
    // With 3 columns, page 10 gives 10 / 3 - 1 = 2, so the row of pages 7 to 9 comes to the top
    // and page 10 is in the row below it. Page 9 gives 2 as well and is in the top row itself.
    position_ = std::max(0, cellHeight_ * (page / std::max(columns_, 1) - 1));
  } else {
    const ui::ScrollInfo si = hbar_->scrollInfo();
    const int32_t left = (page - 1) * cellWidth_;
    // A page to the left of the view becomes the leftmost cell, another the last whole cell: with
    // 4 columns and cells of 87, page 6 gives 2 * 87 = 174, which shows pages 3 to 6.
    int32_t want = si.pos > left ? left : (page - columns_) * cellWidth_;
    // Past the last position the row stops at its end, the page the rightmost cell.
    want = std::min(want, si.max - int32_t(si.page) + 1);
    position_ = std::max(0, want);
    settingBar_ = true;
    hbar_->setScrollPos(position_);
    settingBar_ = false;
  }
  // Zero makes the next LayOut work out the first page from the new position instead of holding on
  // to the old one.
  firstVisible_ = 0;
  layoutDirty_ = true;
}

void CZelImageListWnd::OnScroll(bool vertical, int code, int32_t track) {
  if (settingBar_) return;
  ui::ScrollBar* bar = vertical ? vbar_ : hbar_;
  const ui::ScrollInfo si = bar->scrollInfo();
  const int32_t cell = vertical ? cellHeight_ : cellWidth_, page = int32_t(si.page);
  int32_t to = -1;
  switch (code) {
    case ui::sb::LineUp: to = std::max(0, si.pos - cell); break;
    // A step beyond the end lands on the last position. With max 870, page 400 and cells of 87, a
    // step from 400 would need 887, so it goes to 471.
    case ui::sb::LineDown: to = si.pos + cell + page > si.max ? si.max - page + 1 : si.pos + cell; break;
    case ui::sb::PageUp: to = std::max(0, si.pos - page); break;
    case ui::sb::PageDown: to = si.pos + 2 * page > si.max ? si.max - page + 1 : si.pos + page; break;
    case ui::sb::ThumbTrack:
      // Dragging the thumb draws placeholders only.
      if (!tracking_) savedShowThumbnails_ = showThumbnails_, showThumbnails_ = 0;
      tracking_ = true;
      to = track;
      break;
    default:
      // Other codes end the scrolling. The setting comes back, and after a thumb drag the window
      // is painted again, now with its thumbnails in place of the placeholders.
      showThumbnails_ = savedShowThumbnails_;
      if (tracking_) {
        tracking_ = false;
        repaint();
      }
      return;
  }
  if (code != ui::sb::ThumbTrack) {
    showThumbnails_ = savedShowThumbnails_;
    tracking_ = false;
  }
  // The end position is negative when the visible part is larger than the range.
  to = std::max(0, to);
  position_ = to;
  const int32_t cw = std::max(cellWidth_, 1), ch = std::max(cellHeight_, 1);
  firstVisible_ = to < cell ? 1 : vertical ? to / ch * columns_ + 1 : to / cw + 1;
  settingBar_ = true;
  bar->setScrollPos(to);
  settingBar_ = false;
  // Read back from the bar, which may have limited the value.
  position_ = bar->scrollPos();
  repaint();
}

void CZelImageListWnd::resizeEvent(QResizeEvent*) {
  // The layout itself waits for the next paint; the bars are moved at once to the new edges.
  layoutDirty_ = true;
  PlaceBars();
}

void CZelImageListWnd::paintEvent(QPaintEvent*) {
  // The layout comes before the client size is read, as it may show or hide a bar.
  if (layoutDirty_) LayOut();
  const int32_t w = ClientWidth(), h = ClientHeight();
  if (w <= 0 || h <= 0) return;
  // The cells are drawn off screen and copied in one go, so a half-drawn list is never seen.
  if (!fitSurface(surface_, w, h)) return;
  gfx::DeviceContext dc(surface_);
  dc.fillRect({0, 0, w, h}, gfx::Brush::solid(listRgb(background_)));
  const int32_t count = Count();
  const RECT client{0, 0, w, h};
  if (imageList_ && image_ && count > 0) {
    const int32_t cw = std::max(cellWidth_, 1), ch = std::max(cellHeight_, 1);
    const int32_t first = trashBox_ ? position_ / cw + 1 : position_ / ch * columns_ + 1;
    for (int32_t page = first; page <= count; ++page) {
      const RECT r = CellRect(page);
      if (emptyRect(intersect(r, client))) break;
      DrawCell(dc, page, r, true);
    }
  }
  QPainter painter(this);
  painter.drawImage(0, 0, ui::memoryImage(surface_));
}

// Draws one cell and tells whether a real thumbnail was painted, not a placeholder.
bool CZelImageListWnd::DrawCell(gfx::DeviceContext& dc, int32_t page, const RECT& r, bool mayFetch) {
  const ThumbnailLibrary& t = thumbnailLibrary();
  dc.fillRect({r.left, r.top, r.right, r.bottom}, gfx::Brush::solid(listRgb(background_)));
  const RECT inner = deflateRect(r, kListInset);
  dc.fillRect({inner.left, inner.top, inner.right, inner.bottom},
              gfx::Brush::solid(listRgb(m::systemColour(page == currentPage_ ? m::COLOR_HIGHLIGHT
                                                                               : m::COLOR_APPWORKSPACE))));
  const RECT box = sized(r.left + kListMargin, r.top + kListMargin, thumbWidth_, thumbHeight_);
  const bool loaded = trashBox_ ? t.isLoadedInTrash && t.isLoadedInTrash(image_, page)
                                : t.isLoaded && t.isLoaded(image_, page);
  BITMAPINFOHEADER* info = nullptr;
  void* bits = nullptr;
  // A page already loaded is asked for even when thumbnails are off, since its size gives the
  // placeholder the right proportions. A page not loaded is fetched when thumbnails are on and the
  // caller allows it.
  if (loaded || (showThumbnails_ && mayFetch)) {
    const int32_t got = trashBox_ ? (t.trashThumb ? t.trashThumb(image_, page, &info, &bits) : 1)
                                  : (t.thumb ? t.thumb(image_, page, &info, &bits, nullptr) : 1);
    // A nonzero result is a failure. A header that came with it is still freed, and the cell goes
    // on as if there were no picture.
    if (got || !info) {
      if (info) iiGlobalFree(info);
      info = nullptr;
    }
  }
  const bool fetched = info && showThumbnails_;
  // The height of a DIB is negative when its rows run from top to bottom, hence the absolute
  // value.
  const RECT pic = pictureRect(box, info ? info->biWidth : 0, info ? std::abs(info->biHeight) : 0);
  if (!emptyRect(intersect(pic, RECT{0, 0, surface_.width(), surface_.height()}))) {
    if (fetched) {
      paintDib(surface_, RECT{0, 0, surface_.width(), surface_.height()}, info, bits,
               RECT{0, 0, info->biWidth, std::abs(info->biHeight)}, pic);
    } else {
      dc.setPen(gfx::Pen{});
      dc.setBrush(gfx::Brush::solid(gfx::Rgb{255, 255, 255}));
      dc.rectangle({pic.left, pic.top, pic.right, pic.bottom});
    }
  }
  if (info) {
    iiGlobalFree(info);
    // Page files are released again, those of the trash box's pages too.
    if (trashBox_) {
      if (t.unmapInTrash) t.unmapInTrash(image_, page);
    } else if (page != currentPage_ && t.unmap) {
      t.unmap(image_, page);
    }
  }
  const uint32_t ink = m::systemColour(m::COLOR_WINDOWTEXT);
  frameRect(dc, RECT{pic.left - 1, pic.top - 1, pic.right + 1, pic.bottom + 1}, ink);
  if (trashBox_) {
    frameRect(dc, inner, ink);
  } else {
    drawEdge(dc, inner, edge::Sunken, edge::All);
    if (page == currentPage_) {
      dc.setPen(gfx::Pen{gfx::PenStyle::Dot, 1, listRgb(ink)});
      dc.setBrush(gfx::Brush::hollow());
      dc.setBackgroundMode(gfx::BackgroundMode::Transparent);
      dc.rectangle({r.left + 1, r.top + 1, r.right - 2, r.bottom - 2});
    }
  }
  return fetched;
}

void CZelImageListWnd::SelectFromUser(int32_t page) {
  ZelImageListInfo i{};
  i.currentPage = page;
  i.mask = zelimagelist::CurrentPage;
  // Going through SetInfo also scrolls the page into view and repaints, all before the parent is
  // told.
  SetInfo(i);
  notifyParent(this, zelimagelist::SelChange, 0, page);
}

void CZelImageListWnd::mousePressEvent(QMouseEvent* e) {
  setFocus(Qt::MouseFocusReason);
  if (e->button() != Qt::LeftButton) return;
  const int32_t page = HitTest(e->position().toPoint());
  // HitTest can name a cell after the last page, so the count is checked here.
  if (page == 0 || page > Count()) return;
  TakeSelection(page);
  // A click on the current page renews the selection without telling the parent. No scrolling is
  // needed, as the clicked cell is in view.
  if (page != currentPage_) {
    currentPage_ = page;
    notifyParent(this, zelimagelist::SelChange, 0, page);
  }
  repaint();
}

// Key presses stop here; the QWidget version would pass them on to the parent. The page changes
// when the key is released.
void CZelImageListWnd::keyPressEvent(QKeyEvent*) {}

void CZelImageListWnd::keyReleaseEvent(QKeyEvent* e) {
  if (!hasFocus()) return;
  const int32_t count = Count(), c = currentPage_;
  int32_t to = 0;
  switch (e->key()) {
    case Qt::Key_Left: to = c > 1 ? c - 1 : 0; break;
    // With 3 columns, page 3 has no row above it and stays, while page 4 goes to page 1. Down
    // works the same way at the end: page 8 of 10 would need page 11 and stays. Zero means no
    // move.
    case Qt::Key_Up: to = !trashBox_ && columns_ < c ? c - columns_ : 0; break;
    case Qt::Key_Right: to = c < count ? c + 1 : 0; break;
    case Qt::Key_Down: to = !trashBox_ && c + columns_ <= count ? c + columns_ : 0; break;
    default: break;
  }
  if (to) SelectFromUser(to);
}

void CZelImageListWnd::focusInEvent(QFocusEvent* e) {
  QWidget::focusInEvent(e);
  activateWindow();
}

// ---- the trash box's host

CZelImageListHost::CZelImageListHost(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }

CZelImageListHost::~CZelImageListHost() {
  // Deleted by hand because QWidget deletes its children after this destructor body, when the
  // index list in use by the window would already be gone.
  delete list_;
  // The image list made for the window is released with it.
  if (ownList_) ZelILDeleteIdxInfo(ownList_);
}

void CZelImageListHost::Show(ZelImgHandle* image, int32_t thumbSize, bool trashBox) {
  ZelImageListInfo i{};
  ZelIdxInfo* previous = ownList_;
  ownList_ = nullptr;
  if (image && ZelILCreateIdxInfo(&ownList_) == 0 && ownList_) {
    // The index list holds just this image, which becomes item 1, the one SetInfo takes from a new
    // list.
    ZelILAddIdxItemToTop(ownList_, image);
    i.imageList = ZelMainRecordHandle(ownList_);
    i.mask |= zelimagelist::ImageList;
  }
  // A new list makes page 1 current; this 0, applied after it, leaves no page current.
  i.currentPage = 0;
  i.thumbWidth = i.thumbHeight = thumbSize;
  i.trashBox = trashBox ? 1 : 0;
  i.mask |= zelimagelist::CurrentPage | zelimagelist::ThumbSize | (trashBox ? zelimagelist::TrashBox : 0);
  if (list_) {
    list_->SetInfo(i);
  } else {
    list_ = CZelImageListWnd::Create(this, RECT{0, 0, width(), height()}, i);
  }
  // The window holds the new list now; the one it held before can go.
  if (previous) ZelILDeleteIdxInfo(previous);
}

int32_t CZelImageListHost::GetCurrentPage() const {
  if (!list_) return 0;
  ZelImageListInfo i{};
  i.mask = zelimagelist::CurrentPage;
  list_->GetInfo(i);
  return i.currentPage;
}

void CZelImageListHost::SetCurrentPage(int32_t page) {
  if (!list_) return;
  ZelImageListInfo i{};
  i.currentPage = page;
  i.mask = zelimagelist::CurrentPage;
  list_->SetInfo(i);
}

void CZelImageListHost::focusInEvent(QFocusEvent* e) {
  // Focus set from code without a reason carries OtherFocusReason and stays with the host; focus
  // that comes by mouse or Tab goes on to the list, with its reason.
  if (!list_ || e->reason() == Qt::OtherFocusReason) return;
  QWidget::focusInEvent(e);
  list_->setFocus(e->reason());
}

void CZelImageListHost::resizeEvent(QResizeEvent*) {
  if (list_) list_->setGeometry(0, 0, width(), height());
}

}  // namespace zelmain
