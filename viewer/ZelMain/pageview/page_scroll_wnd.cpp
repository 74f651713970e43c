// The page scroll window's life, messages, scroll bars and painting.
#include "page_scroll_wnd.h"

#include <plat/gfx/dc.h>
#include <plat/ui/metrics.h>
#include <plat/ui/scroll_bar.h>
#include <plat/ui/surface_view.h>
#include <plat/ui/window_handle.h>
#include <scribe/records.h>
#include <zelmain/app.h>
#include <zelmain/messages.h>

#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

#include <cstring>

#include "bk_ant_editor.h"
#include "notices.h"
#include "shown_records.h"
#include "surface_copy.h"

namespace zelmain {

namespace ui = plat::ui;
namespace gfx = plat::gfx;

namespace {

constexpr int kBar = ui::metrics::systemMetric(ui::metrics::SM_CXVSCROLL);

gfx::Rgb sysColour(int index) { return gfx::Rgb::fromColorRef(ui::metrics::systemColour(index)); }

// Fills `clip` outside `hole` (a part of it, or empty): the strips above and
// below the hole, then those to its left and right.
void fillAround(gfx::DeviceContext& dc, const RECT& clip, const RECT& hole, const gfx::Brush& brush) {
  if (emptyRect(hole)) return dc.fillRect({clip.left, clip.top, clip.right, clip.bottom}, brush);
  if (hole.top > clip.top) dc.fillRect({clip.left, clip.top, clip.right, hole.top}, brush);
  if (hole.bottom < clip.bottom) dc.fillRect({clip.left, hole.bottom, clip.right, clip.bottom}, brush);
  if (hole.left > clip.left) dc.fillRect({clip.left, hole.top, hole.left, hole.bottom}, brush);
  if (hole.right < clip.right) dc.fillRect({hole.right, hole.top, clip.right, hole.bottom}, brush);
}

// Painting keeps coordinates inside the range the drawing of the frames takes.
int32_t paintLimit(int32_t v) { return v < -16378 ? -16379 : v > 16377 ? 16378 : v; }

}  // namespace

CZelPageScrollWnd* pageScrollOf(QWidget* w) { return dynamic_cast<CZelPageScrollWnd*>(w); }

CZelPageScrollWnd::CZelPageScrollWnd(QWidget* parent, int32_t appMode) : QWidget(parent), appMode_(appMode) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  // The arrow; the table makes each of the others when it is first shown.
  if (const QCursor* arrow = CZelMainApp::GetCursorHandle(0)) setCursor(*arrow);
  hbar_ = new ui::ScrollBar(Qt::Horizontal, this);
  vbar_ = new ui::ScrollBar(Qt::Vertical, this);
  hbar_->setObjectName("ZelPageScrollHorz");
  vbar_->setObjectName("ZelPageScrollVert");
  hbar_->hide();
  vbar_->hide();
  hbar_->onScroll([this](int code, int32_t) { OnScroll(false, code); });
  vbar_->onScroll([this](int code, int32_t) { OnScroll(true, code); });
  display_ = std::make_unique<CZelPageDisplay>();
  display_->SetWindow(this);
  antEditor_ = std::make_unique<CZelAntEditor>(this, display_.get(), appMode);
  bkEditor_ = std::make_unique<CZelBkAntEditor>(this, display_.get(), appMode);
  LOGFONTA bookmarkFont{};
  bookmarkFont.lfHeight = -12;
  std::strcpy(bookmarkFont.lfFaceName, "Sans Serif");
  antEditor_->SetBookmarkFont(bookmarkFont);
  bkEditor_->SetBookmarkFont(bookmarkFont);
  ui::attachWindowHandle(this, "ZelPageScrollWnd",
                         [this](plat::message::HWND, uint32_t m, uint64_t w, int64_t l) { return OnMessage(m, w, l); });
}

CZelPageScrollWnd::~CZelPageScrollWnd() {
  bkEditor_.reset();
  antEditor_.reset();
  ui::detachWindowHandle(this);
  ClearNeighbours();
}

int64_t CZelPageScrollWnd::OnMessage(uint32_t message, uint64_t, int64_t lParam) {
  switch (message) {
    case zelmsg::Painted: Notify(zelmsg::Painted, 0, 0); return 0;
    // Bookmark scrolling needs the bookmark-annotation editor, which has no
    // current item yet: nothing happens.
    case zelmsg::BookmarkSelect: {
      // The bookmark's annotation becomes current and comes into view.
      if (!bkEditor_->SelectBkItem(reinterpret_cast<ZelBkItem*>(intptr_t(lParam)))) return 0;
      RECT r{};
      if (bkEditor_->GetCurrentItemRect(r)) {
        const RECT n = normalised(r);
        if (n.left < 0 || n.top < 0 || n.right > ClientWidth() || n.bottom > ClientHeight()) {
          if (n.left < 0 || n.right > ClientWidth()) MoveBy(false, n.left - 10);
          if (n.top < 0 || n.bottom > ClientHeight()) MoveBy(true, n.top - 10);
        }
      }
      InvalidateAndUpdate();
      return 0;
    }
    case zelmsg::BookmarkRebuild:
    case zelmsg::BookmarkOperation: return 0;
    default: return 0;
  }
}

void CZelPageScrollWnd::Notify(uint32_t message, uint64_t wParam, int64_t lParam) {
  notifyParent(this, message, wParam, lParam);
}

void CZelPageScrollWnd::NotifyZoom(int32_t mode, int32_t zoom) { notifyZoom(this, zelmsg::FromPageScroll, mode, zoom); }

void CZelPageScrollWnd::NotifyVisible() { Notify(zelmsg::VisibleAreaChanged, zelmsg::FromPageScroll, display_->Page()); }

// Invalidates and paints at once; a window that cannot paint yet (hidden,
// not exposed) still lays its page out now, as the paint would.
void CZelPageScrollWnd::InvalidateAndUpdate() {
  if (painting_) return update();
  const QWidget* top = window();
  if (isVisible() && top->windowHandle() && top->windowHandle()->isExposed()) return repaint();
  if (layoutNeeded_) Layout();
  update();
}

// Paints the part `r` of the window at once where it can, else as
// InvalidateAndUpdate does.
void CZelPageScrollWnd::RedrawNow(const RECT& r) {
  const RECT in = intersect(r, ClientRect());
  if (emptyRect(in)) return;
  const QRect q(in.left, in.top, in.right - in.left, in.bottom - in.top);
  const QWidget* top = window();
  if (!painting_ && !layoutNeeded_ && isVisible() && top->windowHandle() && top->windowHandle()->isExposed())
    return repaint(q);
  update(q);
  InvalidateAndUpdate();
}

int32_t CZelPageScrollWnd::ClientWidth() const { return std::max(0, width() - (vbar_->isHidden() ? 0 : kBar)); }
int32_t CZelPageScrollWnd::ClientHeight() const { return std::max(0, height() - (hbar_->isHidden() ? 0 : kBar)); }

void CZelPageScrollWnd::PlaceBars() {
  const int cw = ClientWidth(), ch = ClientHeight();
  hbar_->setGeometry(0, ch, cw, kBar);
  vbar_->setGeometry(cw, 0, kBar, ch);
}

void CZelPageScrollWnd::ShowBar(ui::ScrollBar* bar, bool show) {
  if (bar->isHidden() == !show) return;
  bar->setVisible(show);
  PlaceBars();
}

void CZelPageScrollWnd::HideBars() {
  const bool h = !hbar_->isHidden(), v = !vbar_->isHidden();
  ShowBar(hbar_, false);
  ShowBar(vbar_, false);
  AfterBarsChanged(h, v);
}

// Showing or hiding a bar changes the client size, which the window takes
// as a resize.
void CZelPageScrollWnd::AfterBarsChanged(bool hShown, bool vShown) {
  if (hShown == !hbar_->isHidden() && vShown == !vbar_->isHidden()) return;
  HandleResize();
}

void CZelPageScrollWnd::resizeEvent(QResizeEvent*) {
  PlaceBars();
  HandleResize();
}

void CZelPageScrollWnd::HandleResize() {
  if (resizeDepth_ > 2) return;
  ++resizeDepth_;
  int32_t x, y;
  display_->ViewOrigin(x, y);
  SetView(x, y);
  if (zoomMode_ != zelzoom::Fixed) ApplyZoom(zoomMode_, 0, zelzoom::Centre, true);
  layoutNeeded_ = true;
  Layout();
  if (display_->Image() && display_->Page() > 0) NotifyVisible();
  InvalidateAndUpdate();
  --resizeDepth_;
}

void CZelPageScrollWnd::ResizeTo(const RECT& r) {
  setGeometry(r.left, r.top, std::max(0, r.right - r.left), std::max(0, r.bottom - r.top));
  InvalidateAndUpdate();
}

// ---- painting

void CZelPageScrollWnd::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  const QRect client(0, 0, ClientWidth(), ClientHeight());
  if (!hbar_->isHidden() && !vbar_->isHidden()) p.fillRect(client.width(), client.height(), kBar, kBar, palette().button());
  if (!drawEnabled_) {
    p.fillRect(client, QColor(128, 128, 128));
    if (frozen_.valid()) p.drawImage(0, 0, ui::memoryImage(frozen_));
    return;
  }
  const QRect r = e->rect() & client;
  if (r.isEmpty()) return;
  painting_ = true;
  PaintInto(RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
  painting_ = false;
  // A whole paint shows the records as they are; a part of one leaves
  // the rest as it was.
  if (r == client) {
    recordsShown_ = !ContinuousInForce() && ActiveEditor() == antEditor_.get();
    if (recordsShown_) shownRecords_ = RecordsNow();
  }
  if (surface_.valid()) p.drawImage(r.topLeft(), ui::memoryImage(surface_), r);
}

void CZelPageScrollWnd::Frame(const RECT& page, uint32_t colour, int32_t outside) {
  gfx::DeviceContext dc(surface_);
  const gfx::Brush b = gfx::Brush::solid(gfx::Rgb::fromColorRef(colour));
  const int32_t l = paintLimit(page.left) - outside, t = paintLimit(page.top) - outside;
  const int32_t r = paintLimit(page.right) + outside - (outside ? 1 : 0), bm = paintLimit(page.bottom) + outside - (outside ? 1 : 0);
  dc.fillRect({l, t, r + 1, t + 1}, b);
  dc.fillRect({l, t, l + 1, bm + 1}, b);
  dc.fillRect({l, bm, r + 1, bm + 1}, b);
  dc.fillRect({r, t, r + 1, bm + 1}, b);
}

void CZelPageScrollWnd::PaintInto(const RECT& paintClip) {
  if (layoutNeeded_) Layout();
  const int32_t cw = ClientWidth(), ch = ClientHeight();
  if (cw <= 0 || ch <= 0) return;
  if (!surface_.valid() || surface_.width() != cw || surface_.height() != ch) {
    surface_ = gfx::Surface::create(cw, ch, gfx::PixelFormat::Bgr24);
    if (!surface_.valid()) return;
  }
  const RECT clip = intersect(paintClip, RECT{0, 0, cw, ch});
  if (emptyRect(clip)) return;
  gfx::DeviceContext dc(surface_);
  const gfx::Brush workspace = gfx::Brush::solid(sysColour(ui::metrics::COLOR_APPWORKSPACE));
  if (ContinuousInForce()) {
    dc.fillRect({clip.left, clip.top, clip.right, clip.bottom}, workspace);
    PaintContinuous(clip);
  } else {
    // The page goes first and the workspace fills only what it left: the
    // same pixels as filling the whole clip beneath the page.
    RECT painted{};
    display_->Paint(clip, surface_, &painted);
    fillAround(dc, clip, painted, workspace);
    const RECT page = display_->PageRect();
    if (!emptyRect(page)) Frame(page, 0, 0);
    // The annotations of the page, the edited group on top.
    RefreshEditors();
    antEditor_->UpdateAreaRects();
    bkEditor_->UpdateAreaRects();
    if (!emptyRect(page)) {
      gfx::DeviceContext adc(surface_);
      if (CZelAntEditor* e = ActiveEditor()) e->Draw(adc, RECT{0, 0, cw, ch}, clip);
    }
  }
  Notify(zelmsg::Painted, 0, 0);
}

int CZelPageScrollWnd::EnableDraw(bool on) {
  if (on) {
    frozen_ = gfx::Surface();
    drawEnabled_ = true;
    return 0;
  }
  // What the window shows now, kept until drawing comes back.
  frozen_ = copySurface(surface_);
  drawEnabled_ = false;
  return 0;
}

int CZelPageScrollWnd::Redraw() {
  antEditor_->ForgetPage();
  bkEditor_->ForgetPage();
  RefreshEditors();
  if (!display_->Rebuild()) return 0;
  layoutNeeded_ = true;
  InvalidateAndUpdate();
  return 1;
}

uint64_t CZelPageScrollWnd::RecordsNow() {
  const RECT page = display_->PageRect();
  uint64_t fold = antEditor_->RecordsFingerprint(display_->Image(), display_->Page());
  for (int32_t v : {page.left, page.top, page.right, page.bottom}) fold = foldValue(fold, v);
  return fold;
}

void CZelPageScrollWnd::RepaintEdit(uint64_t before, const RECT& selectedBefore) {
  RECT after{};
  antEditor_->GetSelectFrameRect(after);
  if (!recordsShown_ || shownRecords_ != before || ActiveEditor() != antEditor_.get()) return InvalidateAndUpdate();
  const uint64_t now = RecordsNow();
  // The same records under the same selection (a copy): nothing to paint.
  if (now == before && sameRect(after, selectedBefore)) return;
  RedrawNow(unionRect(selectedBefore, after));
  shownRecords_ = now;
}

int CZelPageScrollWnd::RedrawForAnt() {
  // Records the window shows as they are: only the selection's handles go.
  // Same records mean the same items, so the selection still names live
  // ones.
  RECT handles{};
  const bool shown = recordsShown_ && ActiveEditor() == antEditor_.get() && shownRecords_ == RecordsNow();
  if (shown) antEditor_->GetSelectFrameRect(handles);
  antEditor_->ForgetPage();
  bkEditor_->ForgetPage();
  RefreshEditors();
  if (shown) {
    RedrawNow(handles);
    return 1;
  }
  InvalidateAndUpdate();
  return 1;
}

void CZelPageScrollWnd::GetZoomMode(int32_t& mode, int32_t& zoom) const {
  mode = zoomMode_;
  zoom = display_ ? display_->Zoom() : 10000;
}

RECT CZelPageScrollWnd::ImageRect() const { return display_ ? display_->PageRect() : RECT{}; }

}  // namespace zelmain
