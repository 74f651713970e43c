// CPageTileWnd: one page of the page strip.  The base thumbnail is the
// page's stored thumbnail, read once; each numbering draws the page's
// annotations (the document's merged in) onto a copy of it with the new
// number, so no page image is read again.  With MajorVer 1 the stored
// thumbnail is shown as it is.  Painting goes through an off-screen
// surface; the insertion mark is a hollow bar straddling the edge the two
// tiles of the gap share, each tile drawing its half.
#include <paperdesk/app.h>
#include <paperdesk/image_information.h>
#include <paperdesk/page_buffers.h>
#include <plat/gfx.h>
#include <plat/ui/metrics.h>
#include <plat/ui/system_rgb.h>
#include <plat/ui/surface_view.h>

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cstring>

#include "page_strip.h"
#include "store_app.h"
#include "tile_paint.h"

namespace paperdesk {

namespace gfx = plat::gfx;
namespace m = plat::ui::metrics;

namespace {

II_TMBINFO* copyOf(const II_TMBINFO* t) {
  if (!t) return nullptr;
  const uint64_t size = std::min<uint64_t>(t->dwSize, iiGlobalSize(const_cast<II_TMBINFO*>(t)));
  if (size < II_TMBINFO_SIZE - 1) return nullptr;
  auto* copy = static_cast<II_TMBINFO*>(iiGlobalAlloc(size));
  if (copy) std::memcpy(copy, t, size);
  return copy;
}

}  // namespace

// The tile's widget: painting, and the press that starts a drag; while the
// strip drags, the moves and the release the press's grab brings here go
// on to the strip.
class PageTileWidget : public QWidget {
 public:
  PageTileWidget(CPageTileWnd& owner, QWidget* parent) : QWidget(parent), owner_(owner) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
  }
  ~PageTileWidget() override {
    if (owner_.window_ == this) owner_.window_ = nullptr;
  }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && owner_.strip_) owner_.strip_->OnPageDrag(owner_.page_);
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (!owner_.strip_ || !owner_.strip_->dragging()) return;
    const QPoint p = mapToParent(e->position().toPoint());
    owner_.strip_->OnMouseMove(p.x(), p.y());
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && owner_.strip_ && owner_.strip_->dragging()) owner_.strip_->OnLButtonUp();
  }

 private:
  void paint(gfx::DeviceContext& dc);
  CPageTileWnd& owner_;
};

void PageTileWidget::paintEvent(QPaintEvent* event) {
  tile::paintOffscreen(*this, event->rect(), [this](gfx::DeviceContext& dc) { paint(dc); });
}

void PageTileWidget::paint(gfx::DeviceContext& dc) {
  using tile::fill;
  using tile::frame;
  const int CW = width(), CH = height();
  const gfx::Rgb back = m::systemRgb(m::COLOR_APPWORKSPACE);
  dc.setFont(gfx::fonts::fromLogFont(gfx::fonts::defaultGuiFont()));
  const std::string number = std::to_string(owner_.page_);
  gfx::Rect measured{0, 0, 0, 0};
  dc.drawText(number, measured, gfx::text::CalcRect | gfx::text::SingleLine | gfx::text::NoPrefix);
  const int T = measured.height();

  TileRect box;
  bool drawn = false;
  if (const II_TMBINFO* t = owner_.shownThumbnail_) {
    gfx::Surface picture = tile::thumbnailPicture(*t);
    if (picture) {
      const int w = picture.width(), h = picture.height();
      box = {(CW - w - 2) / 2, (CH - T - h - 4) / 2, (CW - w - 2) / 2 + w + 2, (CH - T - h - 4) / 2 + h + 2};
      frame(dc, box, gfx::kBlack);
      dc.bitBlt(box.left + 1, box.top + 1, w, h, picture, 0, 0, gfx::Rop::SrcCopy);
      if (owner_.selected_) dc.bitBlt(box.left + 1, box.top + 1, w, h, picture, 0, 0, gfx::Rop::DstInvert);
      drawn = true;
      CFdrDocCtrl* r = owner_.reader_;
      const int n = r && r->GetDocumentType() == 1 ? r->GetNumberOfOriginalData(owner_.shown_) : 0;
      const uint32_t page = owner_.shown_;
      if (n > 0 && n * 18 + 6 < box.width()) {
        // Right to left from the last file; an icon that cannot be had leaves no gap.
        int x = box.right - 20;
        for (int i = n - 1; i >= 0; --i)
          if (tile::drawIcon(dc, r->GetIconOfOriginalData(page, uint32_t(i), false), x, box.bottom - 20, 16)) x -= 18;
      } else if (n > 0) {
        const int fit = std::min(n, std::max(0, (box.width() - 14) / 18));
        tile::drawDots(dc, box.right - 11, box.bottom - 12);
        int x = box.right - 28;
        for (int i = fit - 1; i >= 0; --i)
          if (tile::drawIcon(dc, r->GetIconOfOriginalData(page, uint32_t(i), false), x, box.bottom - 20, 16)) x -= 18;
      }
    }
  }
  if (!drawn) {
    box = {2, 2, CW - 2, CH - T - 4};
    fill(dc, box, gfx::kWhite);
    gfx::Rect text{0, 0, CW, 0};
    const uint32_t wrap = gfx::text::WordBreak | gfx::text::NoPrefix | gfx::text::ExpandTabs;
    dc.drawText(owner_.message_, text, wrap | gfx::text::CalcRect);
    gfx::Rect place{box.left + text.width() / 2, box.top + text.height() / 2, 0, 0};
    place.right = std::min(box.right, place.left + text.width());
    place.bottom = std::min(box.bottom, place.top + text.height());
    dc.setTextColour(gfx::kBlack);
    dc.setBackgroundColour(gfx::kWhite);
    dc.setClipRect(tile::gr(box));
    dc.drawText(owner_.message_, place, wrap);
    dc.clearClip();
    frame(dc, box, gfx::kBlack);
  }
  // The bands around the box.
  fill(dc, {0, 0, CW, box.top}, back);
  fill(dc, {0, box.bottom, CW, CH}, back);
  fill(dc, {0, box.top, box.left, box.bottom}, back);
  fill(dc, {box.right, box.top, CW, box.bottom}, back);
  dc.setTextColour(m::systemRgb(m::COLOR_WINDOWTEXT));
  dc.setBackgroundColour(back);
  dc.setBackgroundMode(gfx::BackgroundMode::Opaque);
  gfx::Rect band{0, box.bottom + 1, CW, box.bottom + 1 + T};
  dc.drawText(number, band, gfx::text::SingleLine | gfx::text::Center | gfx::text::NoPrefix | gfx::text::ExpandTabs);
  // The tile's half of an insertion mark.
  if (!owner_.selected_ && (owner_.left_ || owner_.right_)) {
    const int x = owner_.left_ ? 0 : CW;
    const gfx::Rgb mark = m::systemRgb(m::COLOR_ACTIVECAPTION);
    const TileRect bar{x - 3, 5, x + 3, CH - 5};
    frame(dc, bar, mark);
    frame(dc, tile::grown(bar, -1), mark);
  }
}

// --- the tile object -------------------------------------------------------------------

CPageTileWnd::CPageTileWnd() = default;

CPageTileWnd::~CPageTileWnd() {
  DestroyWindow();
  freeThumbnails();
}

void CPageTileWnd::freeThumbnails() {
  iiGlobalFree(baseThumbnail_);
  iiGlobalFree(shownThumbnail_);
  baseThumbnail_ = shownThumbnail_ = nullptr;
}

int CPageTileWnd::SetPageNo(uint32_t n, bool redraw) {
  page_ = n;
  if (shown_ == 0) shown_ = n;
  rebuildShown();
  if (redraw && window_) window_->repaint();
  else if (window_) window_->update();
  return 1;
}

void CPageTileWnd::rebuildShown() {
  if (!reader_ || shown_ == 0) return;
  const bool v2 = theApp().settings().majorVer >= 2;
  if (!v2) {
    // The stored thumbnail alone, fetched once and kept through renumbering.
    if (!shownThumbnail_) reader_->GetThumbnailInformationOfSpecificationPage(shown_, &shownThumbnail_);
    return;
  }
  if (!baseThumbnail_) reader_->GetThumbnailInformationOfSpecificationPage(shown_, &baseThumbnail_);
  iiGlobalFree(shownThumbnail_);
  shownThumbnail_ = copyOf(baseThumbnail_);
  if (!shownThumbnail_) return;
  std::vector<uint8_t> info(imageInformationBytes(0));
  II_PGIMGINFO head{};
  II_ANNOINFO* list = nullptr;
  if (!reader_->GetDocumentInformation(info.data(), shown_, &head)) {
    iiGlobalFree(shownThumbnail_);
    shownThumbnail_ = nullptr;
  } else if (reader_->GetPageAnnotation(&list, shown_, true) && list &&
             !AnnotationDrawToThumbnailImage(&shownThumbnail_, head, list, page_)) {
    // Annotations that cannot be drawn leave the page's stored thumbnail.
    iiGlobalFree(shownThumbnail_);
    shownThumbnail_ = copyOf(baseThumbnail_);
  }
  freeAnnotation(list);
}

int CPageTileWnd::SetSelect(bool on) {
  if (selected_ == on) return 1;
  selected_ = on;
  if (window_) window_->repaint();
  return 1;
}

void CPageTileWnd::repaintMarks() {
  if (window_) window_->repaint();
}

int CPageTileWnd::SetInsertMarkLeft(bool on) {
  if (left_ == on && (!on || !right_)) return 1;
  left_ = on;
  if (on) right_ = false;
  repaintMarks();
  return 1;
}

int CPageTileWnd::SetInsertMarkRight(bool on) {
  if (right_ == on && (!on || !left_)) return 1;
  right_ = on;
  if (on) left_ = false;
  repaintMarks();
  return 1;
}

int CPageTileWnd::Create(const QRect& r, QWidget* parent, CPageStripWnd* strip) {
  if (!shownThumbnail_ || !parent) return 0;
  strip_ = strip;
  auto* w = new PageTileWidget(*this, parent);
  w->setObjectName(QString::number(kPageTileIdBase + int(page_)));
  w->setGeometry(r);
  window_ = w;
  return 1;
}

int CPageTileWnd::DestroyWindow() {
  freeThumbnails();
  if (window_) {
    QWidget* w = window_;
    window_ = nullptr;
    delete w;
  }
  return 1;
}

}  // namespace paperdesk
