// The image view control of the bookmark registration dialog.
#include "image_view_static.h"

#include <plat/gfx/dc.h>
#include <plat/ui/metrics.h>
#include <plat/ui/scroll_bar.h>
#include <plat/ui/surface_view.h>

#include <QPainter>

#include <algorithm>
#include <cstdlib>

#include "dib_paint.h"
#include "surface_copy.h"

namespace zelmain {

namespace image_view {

namespace m = plat::ui::metrics;
namespace sb = plat::ui::sb;

// (a x b x 100 / c + 50) / 100 in 64 bits: a x b / c to the nearest whole.
int32_t scaled(int64_t a, int64_t b, int64_t c) { return c <= 0 ? 0 : int32_t((a * b * 100 / c + 50) / 100); }

}  // namespace image_view

// Both bars start hidden and are children of this widget, which therefore deletes them. Their
// scroll events share one handler that is told which bar moved.
CZelImageViewStatic::CZelImageViewStatic(QWidget* parent)
    : QWidget(parent),
      vbar_(new plat::ui::ScrollBar(Qt::Vertical, this)),
      hbar_(new plat::ui::ScrollBar(Qt::Horizontal, this)) {
  vbar_->hide();
  hbar_->hide();
  vbar_->onScroll([this](int code, int32_t track) { OnScroll(vbar_, code, track); });
  hbar_->onScroll([this](int code, int32_t track) { OnScroll(hbar_, code, track); });
}

// Only the pointers are kept, so header and bits must stay alive until another picture is set. A
// null for either one leaves just the background.
void CZelImageViewStatic::SetImage(const BITMAPINFOHEADER* header, const void* bits) {
  header_ = header;
  bits_ = bits;
  Relayout();
}

void CZelImageViewStatic::SetFitMode(int32_t mode) {
  mode_ = mode;
  Relayout();
}

// isVisibleTo tells whether the bar would show once this widget does, so the measure is also right
// before the dialog appears.
int CZelImageViewStatic::ClientWidth() const {
  return std::max(0, width() - (vbar_->isVisibleTo(this) ? image_view::m::systemMetric(image_view::m::SM_CXVSCROLL) : 0));
}

int CZelImageViewStatic::ClientHeight() const {
  return std::max(0, height() - (hbar_->isVisibleTo(this) ? image_view::m::systemMetric(image_view::m::SM_CYHSCROLL) : 0));
}

// Works out the content size for the fit mode, then sets up both bars from it. Their positions go
// back to 0, so a new picture, a new mode or a resize shows the top left corner again.
void CZelImageViewStatic::Relayout() {
  vbar_->hide();
  hbar_->hide();
  if (header_ && bits_ && header_->biWidth > 0 && header_->biHeight != 0) {
    const int32_t W = width(), H = height();
    const int32_t w = header_->biWidth, h = std::abs(header_->biHeight);
    switch (mode_) {
      case ActualSize: contentWidth_ = w, contentHeight_ = h; break;
      case FitArea: contentWidth_ = W, contentHeight_ = H; break;
      // The other side follows in proportion: a 400 x 300 picture in an area 200 wide becomes
      // scaled(200, 300, 400) = 150 high.
      case FitWidth: contentWidth_ = W, contentHeight_ = image_view::scaled(W, h, w); break;
      case FitHeight: contentWidth_ = image_view::scaled(w, H, h), contentHeight_ = H; break;
      default: break;
    }
    auto set = [](plat::ui::ScrollBar* bar, int32_t content, int32_t page) {
      bar->setScrollInfo({plat::ui::sif::Range | plat::ui::sif::Page | plat::ui::sif::Pos, 0, content, uint32_t(page), 0});
      bar->setVisible(page < content);
    };
    set(vbar_, contentHeight_, H);
    set(hbar_, contentWidth_, W);
    PlaceBars();
  }
  update();
}

// When both bars show, each one ends where the other begins, which leaves the corner between them
// free.
void CZelImageViewStatic::PlaceBars() {
  namespace m = image_view::m;
  const int bw = m::systemMetric(m::SM_CXVSCROLL), bh = m::systemMetric(m::SM_CYHSCROLL);
  const bool v = vbar_->isVisibleTo(this), h = hbar_->isVisibleTo(this);
  vbar_->setGeometry(width() - bw, 0, bw, height() - (h ? bh : 0));
  hbar_->setGeometry(0, height() - bh, width() - (v ? bw : 0), bh);
}

void CZelImageViewStatic::OnScroll(plat::ui::ScrollBar* bar, int code, int32_t track) {
  namespace sb = image_view::sb;
  const plat::ui::ScrollInfo i = bar->scrollInfo();
  // The range ends at the content size, so the last useful position is one page before it. With a
  // content of 500 and a page of 200 that is 300, and a line down from 280 stops there instead of
  // at 320.
  const int32_t page = int32_t(i.page), top = i.max - page;
  int32_t pos = i.pos;
  switch (code) {
    case sb::LineUp: pos = std::max(0, pos - 40); break;
    case sb::LineDown: pos = std::min(top, pos + 40); break;
    case sb::PageUp: pos = std::max(0, pos - page); break;
    case sb::PageDown: pos = std::min(top, pos + page); break;
    case sb::ThumbTrack: pos = track; break;
    default: return;
  }
  // The bar itself holds the scroll position; Draw reads it back from there, so no second copy has
  // to be kept in step.
  bar->setScrollPos(pos);
  update();
}

void CZelImageViewStatic::Draw(plat::gfx::Surface& s) const {
  namespace gfx = plat::gfx;
  gfx::DeviceContext dc(s);
  dc.fillRect(s.bounds(),
              gfx::Brush::solid(gfx::Rgb::fromColorRef(image_view::m::systemColour(image_view::m::COLOR_APPWORKSPACE))));
  // The background is filled before this test, so a control without a usable picture still paints
  // a plain area.
  if (!header_ || !bits_ || header_->biWidth <= 0 || header_->biHeight == 0) return;
  const int32_t w = header_->biWidth, h = std::abs(header_->biHeight);
  RECT src{0, 0, w, h};
  RECT dst{0, 0, contentWidth_, contentHeight_};
  if (hbar_->isVisibleTo(this)) {
    const plat::ui::ScrollInfo i = hbar_->scrollInfo();
    // The scroll position is in content pixels and the source rectangle in picture pixels. For a
    // picture 1000 wide shown 500 wide, position 100 and page 200 give a left edge of 200 and a
    // right edge of 600.
    src.left = image_view::scaled(w, i.pos, contentWidth_);
    src.right = src.left + image_view::scaled(w, i.page, contentWidth_);
    dst.right = s.width();
  }
  if (vbar_->isVisibleTo(this)) {
    const plat::ui::ScrollInfo i = vbar_->scrollInfo();
    // Positions count from the top of the picture.
    src.top = image_view::scaled(h, i.pos, contentHeight_);
    src.bottom = src.top + image_view::scaled(h, i.page, contentHeight_);
    dst.bottom = s.height();
  }
  // Start and length are rounded separately, so their sum can pass the picture's edge and is cut
  // back to it.
  src.right = std::min(src.right, w);
  src.bottom = std::min(src.bottom, h);
  paintDib(s, RECT{0, 0, s.width(), s.height()}, header_, bits_, src, dst);
}

void CZelImageViewStatic::paintEvent(QPaintEvent*) {
  const int cw = ClientWidth(), ch = ClientHeight();
  plat::gfx::Surface s;
  if (cw <= 0 || ch <= 0 || !fitSurface(s, cw, ch)) return;
  Draw(s);
  QPainter painter(this);
  painter.drawImage(0, 0, plat::ui::memoryImage(s));
}

// Fitted sizes, bar pages and bar places all depend on the widget's size.
void CZelImageViewStatic::resizeEvent(QResizeEvent*) { Relayout(); }

}  // namespace zelmain
