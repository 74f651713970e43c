// CDustDocCtrl: the dust tile in the dust box's row.  Its size is measured
// once, on the copy's first tile, and kept in the copy's record; it holds
// the current page's thumbnail only while it is in view; clicks and the
// page-turn buttons go to the dust box window.
#include <paperdesk/app.h>
#include <paperdesk/dust_box.h>
#include <paperdesk/image_information.h>
#include <plat/gfx.h>
#include <plat/ui/beep.h>
#include <plat/ui/metrics.h>
#include <plat/ui/system_rgb.h>
#include <plat/ui/surface_view.h>
#include <plat/ui/window_handle.h>

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cstring>

#include "store_app.h"
#include "tile_geometry.h"
#include "tile_paint.h"

namespace paperdesk {

namespace gfx = plat::gfx;

std::pair<int32_t, int32_t> dustTileSize(uint32_t tw, uint32_t th, uint32_t pages, std::pair<int, int> name,
                                         std::pair<int, int> pageText) {
  const bool several = pages >= 2;
  int32_t w = int32_t(tw) + (several ? 18 : 14), h = int32_t(th) + (several ? 14 : 10);
  w = std::max(w, tile::nameTileWidth(name.first, w));
  if (several) w = std::max(w, pageText.first + 40 + 8);
  if (name.second > 0) h += name.second + 2;
  if (several) {
    const int ph = std::max(pageText.second, 20);
    h += ph + 2;
  }
  return {w, h};
}

namespace {

std::pair<int, int> measure(const std::string& text) {
  gfx::Surface s = gfx::Surface::create(1, 1, gfx::PixelFormat::Bgr24);
  if (!s) return {0, 0};
  gfx::DeviceContext dc(s);
  dc.setFont(gfx::fonts::fromLogFont(gfx::fonts::defaultGuiFont()));
  gfx::Rect r{0, 0, 0, 0};
  dc.drawText(text, r, gfx::text::CalcRect | gfx::text::SingleLine | gfx::text::NoPrefix | gfx::text::ExpandTabs);
  return {r.width(), r.height()};
}

}  // namespace

// The widget of a dust tile: its events go to the tile object.
class DustTileWindow : public QWidget {
 public:
  DustTileWindow(CDustDocCtrl& owner, QWidget* parent) : QWidget(parent), owner_(owner) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
  }
  ~DustTileWindow() override {
    plat::ui::detachWindowHandle(this);
    if (owner_.window_ == this) owner_.window_ = nullptr;
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    tile::paintOffscreen(*this, event->rect(), [this](gfx::DeviceContext& dc) { paint(dc); });
  }
  // The press is the tile's own: it never reaches the dust box's background.
  void mousePressEvent(QMouseEvent* e) override { e->accept(); }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    const int m = e->modifiers() & Qt::ShiftModifier ? 1 : e->modifiers() & Qt::ControlModifier ? 2 : 0;
    owner_.OnLButtonUp(m);
  }

 private:
  void paint(gfx::DeviceContext& dc);
  CDustDocCtrl& owner_;
};

void DustTileWindow::paint(gfx::DeviceContext& dc) {
  using tile::fill;
  using tile::frame;
  namespace m = plat::ui::metrics;
  const gfx::Rgb back = m::systemRgb(m::COLOR_APPWORKSPACE), chosen = m::systemRgb(m::COLOR_ACTIVECAPTION);
  const TileRect client{0, 0, width(), height()};
  fill(dc, client, back);
  DustDocumentInformation* r = owner_.LockDustDocumentInformation();
  if (!r) {
    const TileRect inner = tile::grown(client, -2);
    fill(dc, inner, gfx::kWhite);
    tile::missingText(dc, inner);
    frame(dc, inner, gfx::kBlack);
    return;
  }
  frame(dc, client, owner_.selected_ ? chosen : back);
  frame(dc, tile::grown(client, -1), owner_.selected_ ? chosen : back);
  const TileRect f = tile::grown(client, -2);
  const std::string whole(r->name, strnlen(r->name, sizeof r->name));
  const auto nameSize = measure(whole.empty() ? " " : whole);
  const TileRect band{f.left, f.top, f.right, f.top + nameSize.second + 2};
  dc.setFont(gfx::fonts::fromLogFont(gfx::fonts::defaultGuiFont()));
  const uint32_t lineFormat = gfx::text::SingleLine | gfx::text::NoPrefix | gfx::text::ExpandTabs;
  const std::string name = tile::shownName(dc, whole, client.width(), lineFormat);
  tile::showWholeNameInTooltip(this, name, whole);
  if (!name.empty()) {
    dc.setTextColour(m::systemRgb(m::COLOR_WINDOWTEXT));
    dc.setBackgroundColour(back);
    dc.setBackgroundMode(gfx::BackgroundMode::Opaque);
    gfx::Rect place = tile::gr(band);
    dc.drawText(name, place, lineFormat | gfx::text::Center | gfx::text::VCenter);
  }
  const uint32_t tw = r->thumbnailWidth, th = r->thumbnailHeight, pages = r->pageCount;
  const int e = pages >= 2 ? 6 : 2;
  const int tfw = int(tw) + e, tfh = int(th) + e;
  const TileRect tf{(width() - tfw) / 2, band.bottom + 1, (width() - tfw) / 2 + tfw, band.bottom + 1 + tfh};
  if (!owner_.cache_ && pages > 0) owner_.UpdateThumbnailCache();
  bool drawn = false;
  if (r->status == 1 && owner_.cache_) {
    gfx::Surface picture = tile::thumbnailPicture(*owner_.cache_);
    if (picture) {
      const TileRect b{tf.left, tf.top, tf.left + int(tw) + 2, tf.top + int(th) + 2};
      if (pages >= 3) frame(dc, {b.left + 2, b.top + 2, b.right + 2, b.bottom + 2}, gfx::kBlack);
      if (pages >= 2) frame(dc, {b.left + 4, b.top + 4, b.right + 4, b.bottom + 4}, gfx::kBlack);
      fill(dc, tile::grown(b, -1), back);
      frame(dc, b, gfx::kBlack);
      const int iw = picture.width(), ih = picture.height();
      const int ix = tf.left + (int(tw) - iw) / 2 + 1, iy = tf.top + (int(th) - ih) / 2 + 1;
      dc.bitBlt(ix, iy, iw, ih, picture, 0, 0, gfx::Rop::SrcCopy);
      frame(dc, {ix - 1, iy - 1, ix + iw + 1, iy + ih + 1}, gfx::kBlack);
      drawn = true;
      const int n = r->type == 1 ? owner_.GetNumberOfOriginalData(r->currentPage) : 0;
      const TileRect box{ix - 1, iy - 1, ix + iw + 1, iy + ih + 1};
      if (n > 0 && 18 * n + 6 < box.width()) {
        for (int i = n - 1, x = box.right - 20; i >= 0; --i, x -= 18)
          tile::drawIcon(dc, owner_.GetIconOfOriginalData(r->currentPage, uint32_t(i), false), x, box.bottom - 20, 16);
      } else if (n > 0) {
        tile::drawDots(dc, box.right - 11, box.bottom - 12);
        const int fit = std::min((box.width() - 14) / 18, n);
        for (int i = fit - 1, x = box.right - 28; i >= 0; --i, x -= 18)
          tile::drawIcon(dc, owner_.GetIconOfOriginalData(r->currentPage, uint32_t(i), false), x, box.bottom - 20, 16);
      }
    }
  }
  if (!drawn) {
    const TileRect inner = tile::grown(tf, -1);
    fill(dc, inner, gfx::kWhite);
    if (r->type == 1 && pages == 0) {
      const int n = owner_.GetNumberOfOriginalData(0);
      const uint32_t icon = n > 0 ? owner_.GetIconOfOriginalData(0, 0, true) : 0;
      if (icon) {
        const int x = inner.left + (inner.width() - 32) / 2, y = inner.top + (inner.height() - 32) / 2;
        tile::drawIcon(dc, icon, x, y, 32);
        if (n > 1) tile::drawDots(dc, x + 33, y + 24);
      } else {
        r->status = 0;
      }
    }
    if (r->status == 0) tile::missingText(dc, inner);
    frame(dc, tf, gfx::kBlack);
  }
  owner_.UnlockDustDocumentInformation(r);
}

// --- the tile's window --------------------------------------------------------------

QWidget* CDustDocCtrl::window() const { return window_; }

int CDustDocCtrl::Create(CDustBoxWnd& box) {
  box_ = &box;
  DustDocumentInformation* r = LockDustDocumentInformation();
  if (!r || !box.window()) {
    if (r) UnlockDustDocumentInformation(r);
    return 0;
  }
  r->currentPage = r->pageCount >= 1 ? 1 : 0;
  width_ = int32_t(r->tileWidth);
  height_ = int32_t(r->tileHeight);
  const auto sizeNow = [r] {
    const std::string name(r->name, strnlen(r->name, sizeof r->name));
    const std::string pageText =
        r->pageCount >= 2 ? " " + std::to_string(r->currentPage) + "/" + std::to_string(r->pageCount) + " " : "";
    return dustTileSize(r->thumbnailWidth, r->thumbnailHeight, r->pageCount, measure(name.empty() ? " " : name),
                        pageText.empty() ? std::pair<int, int>{0, 0} : measure(pageText));
  };
  if (width_ == 0 || height_ == 0 ||
      tile::sizedForAWholeLongName(r->tileWidth, r->thumbnailWidth, r->pageCount, [&] { return sizeNow().first; })) {
    const auto size = sizeNow();
    r->tileWidth = uint32_t(width_ = size.first);
    r->tileHeight = uint32_t(height_ = size.second);
  }
  placed_ = true;
  UnlockDustDocumentInformation(r);
  // The window itself is made when the tile first comes into view.
  return 1;
}

bool CDustDocCtrl::makeWindow() {
  if (window_) return true;
  if (!placed_ || !box_ || !box_->window()) return false;
  DustDocumentInformation* r = LockDustDocumentInformation();
  if (!r) return false;
  auto* w = new DustTileWindow(*this, box_->window());
  w->setObjectName(QString::number(kDustTileIdBase + int(number_)));
  w->setGeometry(x_ - viewLeft_, y_ - viewTop_, width_, height_);
  w->hide();
  window_ = w;
  const plat::message::HWND handle =
      plat::ui::attachWindowHandle(w, "PaperdeskDustDoc", [this](plat::message::HWND, uint32_t m, uint64_t, int64_t) {
        if (m == UM_PAGE_UP) OnPageUp();
        else if (m == UM_PAGE_DOWN) OnPageDown();
        return int64_t(0);
      });
  if (!handle) {
    delete w;
    window_ = nullptr;
    UnlockDustDocumentInformation(r);
    return false;
  }
  makePageControls(*r);
  UnlockDustDocumentInformation(r);
  return true;
}

void CDustDocCtrl::makePageControls(const DustDocumentInformation& r) {
  if (r.pageCount < 2 || !window_) return;
  const int W = width_, H = height_;
  const int M =
      theApp().settings().majorVer < 2 ? W : std::min<int>(W, int(std::max(r.thumbnailWidth, r.thumbnailHeight)) + 48);
  const int x0 = (W - M) / 2;
  pageNo_.SetNumberOfPages(r.pageCount);
  pageNo_.SetCurrentPage(r.currentPage);
  pageNo_.SetNotifyMessage(UM_PAGE_CHANGE);
  pageDown_.SetNotifyMessage(UM_PAGE_DOWN);
  pageUp_.SetNotifyMessage(UM_PAGE_UP);
  const int n = int(number_);
  if (pageDown_.Create(QRect(x0 + 4, H - 24, 20, 20), window_, n + 50000)) pageDown_.window()->show();
  if (pageNo_.Create(QRect(x0 + 24, H - 24, M - 48, 20), window_, n + 40000)) {
    pageNo_.window()->setEnabled(false);
    pageNo_.window()->show();
  }
  if (pageUp_.Create(QRect(x0 + M - 24, H - 24, 20, 20), window_, n + 60000)) pageUp_.window()->show();
}

int CDustDocCtrl::DestroyWindow() {
  FreeThumbnailCache();
  pageNo_.DestroyWindow();
  pageDown_.DestroyWindow();
  pageUp_.DestroyWindow();
  if (window_) {
    QWidget* w = window_;
    window_ = nullptr;
    delete w;
  }
  return 1;
}

int CDustDocCtrl::SetFolderViewPosition(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  viewLeft_ = left;
  viewTop_ = top;
  viewRight_ = right;
  viewBottom_ = bottom;
  placeWindow();
  return 1;
}

int CDustDocCtrl::MoveControl(int32_t x, int32_t y) {
  x_ = x;
  y_ = y;
  placeWindow();
  return 1;
}

int CDustDocCtrl::GetControlRect(TileRect& out) const {
  out = {x_, y_, x_ + width_, y_ + height_};
  return 1;
}

int CDustDocCtrl::IsInView() const {
  const bool across = x_ < viewLeft_ ? x_ + width_ >= viewLeft_ : viewRight_ >= x_;
  const bool down = y_ < viewTop_ ? y_ + height_ >= viewTop_ : viewBottom_ >= y_;
  // An empty visible rectangle (a hidden dust box) shows nothing.
  return across && down && viewRight_ > viewLeft_ && viewBottom_ > viewTop_ ? 1 : 0;
}

void CDustDocCtrl::placeWindow() {
  const bool in = IsInView() != 0;
  if (!window_ && !(in && makeWindow())) return;
  if (in && !cache_) {
    if (!UpdateThumbnailCache()) {
      if (DustDocumentInformation* r = LockDustDocumentInformation()) {
        if (r->pageCount > 0) r->status = 0;
        UnlockDustDocumentInformation(r);
      }
    }
  } else if (!in) {
    FreeThumbnailCache();
  }
  window_->setGeometry(x_ - viewLeft_, y_ - viewTop_, width_, height_);
  if (in && window_->isHidden()) window_->show();
  else if (!in && !window_->isHidden()) window_->hide();
}

int CDustDocCtrl::Select() {
  selected_ = true;
  if (window_) window_->update();
  return 1;
}

int CDustDocCtrl::Unselect() {
  selected_ = false;
  if (window_) window_->update();
  return 1;
}

int CDustDocCtrl::UpdateThumbnailCache() {
  if (!number_) return 0;
  DustDocumentInformation* r = LockDustDocumentInformation();
  if (!r) return 0;
  int ok = 1;
  if (!IsInView()) {
    FreeThumbnailCache();
  } else if (r->pageCount > 0) {
    II_TMBINFO* t = nullptr;
    ok = GetPageThumbnail(r->currentPage, &t) && t ? 1 : 0;
    if (ok) {
      FreeThumbnailCache();
      cache_ = t;
    } else {
      iiGlobalFree(t);
    }
  } else {
    ok = r->type == 1 ? 1 : 0;
  }
  UnlockDustDocumentInformation(r);
  return ok;
}

int CDustDocCtrl::FreeThumbnailCache() {
  iiGlobalFree(cache_);
  cache_ = nullptr;
  return 0;
}

namespace {
// The page turned by `delta`; false (a beep) past either end.
bool turn(CDustDocCtrl& t, int delta, CPageNoCtrl& display) {
  DustDocumentInformation* r = t.LockDustDocumentInformation();
  if (!r) return false;
  const int64_t next = int64_t(r->currentPage) + delta;
  const bool ok = next >= 1 && next <= int64_t(r->pageCount);
  if (ok) r->currentPage = uint32_t(next);
  t.UnlockDustDocumentInformation(r);
  if (!ok) {
    plat::ui::messageBeep();
    return false;
  }
  if (!t.UpdateThumbnailCache()) {
    if (DustDocumentInformation* again = t.LockDustDocumentInformation()) {
      again->status = 0;
      t.UnlockDustDocumentInformation(again);
    }
  }
  display.SetCurrentPage(uint32_t(next));
  return true;
}
}  // namespace

int CDustDocCtrl::OnPageUp() {
  turn(*this, 1, pageNo_);
  Select();
  if (box_) box_->OnDustDocSelect(number_, 0);
  if (window_) window_->repaint();
  return 1;
}

int CDustDocCtrl::OnPageDown() {
  turn(*this, -1, pageNo_);
  Select();
  if (box_) box_->OnDustDocSelect(number_, 0);
  if (window_) window_->repaint();
  return 1;
}

void CDustDocCtrl::OnLButtonUp(int modifier) {
  if (!box_) return;
  if (!selected_) {
    Select();
    box_->OnDustDocSelect(number_, modifier);
  } else if (theApp().settings().majorVer < 2) {
    Unselect();
    box_->OnDustDocUnselect(number_);
  } else if (modifier == 1) {
    box_->OnDustDocSelect(number_, 1);
  } else if (modifier == 2) {
    Unselect();
    box_->OnDustDocUnselect(number_);
  } else {
    box_->OnDustDocSelect(number_, 0);
  }
}

}  // namespace paperdesk
