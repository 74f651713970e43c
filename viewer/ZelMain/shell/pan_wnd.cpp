// The pan window: the reduced picture, the view frame, the caption strip
// of the docked form, and the mouse that moves, resizes and centres the
// frame.
#include "pan_wnd.h"

#include <plat/gfx/dc.h>
#include <plat/ui/metrics.h>
#include <plat/ui/surface_view.h>
#include <plat/ui/window_handle.h>
#include <zelmain/app.h>
#include <zelmain/messages.h>
#include <zelmain/record_handles.h>

#include <QCloseEvent>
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
namespace m = plat::ui::metrics;

namespace {

constexpr int32_t kPanMargin = 4;
// The cursors of the table by hit kind: the arrow, the open hand, the sizing arrows.
constexpr int kPanCursor[] = {0, 10, 8, 6, 8, 6};
constexpr int kPanGrabCursor = 11;

gfx::Rgb panRgb(int index) { return gfx::Rgb::fromColorRef(m::systemColour(index)); }

}  // namespace

// Null for a null pointer or a widget of another class; the exports turn that into their 0 result.
CZelPanWnd* panWndOf(QWidget* w) { return dynamic_cast<CZelPanWnd*>(w); }

CZelPanWnd::CZelPanWnd(QWidget* owner, int32_t mode, const RECT& floating, const RECT& docked)
    : QWidget(owner, mode == zelpan::Floating ? Qt::Tool : Qt::Widget), owner_(owner), mode_(mode) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  // Without tracking, moves arrive only with a button down and the cursor would not change as the
  // pointer passes over the frame.
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
  floatingSize_ = QSize(rectWidth(floating), rectHeight(floating));
  dockedSize_ = QSize(rectWidth(docked), rectHeight(docked));
  if (Floating()) setMinimumSize(100, 100);
  const RECT& r = Floating() ? floating : docked;
  setGeometry(r.left, r.top, std::max(0, rectWidth(r)), std::max(0, rectHeight(r)));
  plat::ui::attachWindowHandle(this, "ZelPanWnd");
  ShowCursor(0);
}

CZelPanWnd::~CZelPanWnd() {
  plat::ui::detachWindowHandle(this);
  FreePicture();
}

// The owner is the parent in both forms.
void CZelPanWnd::Notify(uint32_t message, uint64_t wParam, int64_t lParam) { notifyParent(this, message, wParam, lParam); }

// Only the flagged fields are taken. The image comes before the page because a new image resets
// the page to 1; a page given in the same call then still counts.
void CZelPanWnd::SetInfo(const ZelPanInfo& in) {
  if (in.flags & zelpan::Image) {
    imageRecord_ = in.image;
    image_ = recordObject<ZelImgHandle>(in.image);
    page_ = 1;
    rebuild_ = true;
  }
  if (in.flags & zelpan::Page) page_ = in.page, rebuild_ = true;
  // Zoom and visible part change only the frame drawn over the page, so the reduced picture is not
  // rebuilt for them.
  if (in.flags & zelpan::Zoom) zoom_ = in.zoom;
  if (in.flags & zelpan::Visible) visible_ = RECT{in.visibleLeft, in.visibleTop, in.visibleRight, in.visibleBottom};
  if (in.flags & zelpan::ImageSource) source_ = in.imageSource, rebuild_ = true;
  if (in.flags & zelpan::Annotations) annotations_ = in.annotations;
  repaint();
}

void CZelPanWnd::GetInfo(ZelPanInfo& out) const {
  if (out.flags & zelpan::Image) out.image = imageRecord_;
  if (out.flags & zelpan::Page) out.page = page_;
  if (out.flags & zelpan::Zoom) out.zoom = zoom_;
  if (out.flags & zelpan::Visible) {
    out.visibleLeft = visible_.left, out.visibleTop = visible_.top;
    out.visibleRight = visible_.right, out.visibleBottom = visible_.bottom;
  }
  if (out.flags & zelpan::Annotations) out.annotations = annotations_;
}

void CZelPanWnd::Refresh() {
  rebuild_ = true;
  repaint();
}

bool CZelPanWnd::SwitchMode(const RECT& rect, int32_t mode) {
  const bool floating = mode == zelpan::Floating;
  hide();
  setParent(owner_, floating ? Qt::Tool : Qt::Widget);
  mode_ = floating ? zelpan::Floating : zelpan::Docked;
  // The minimum goes before the geometry: with the floating 100 by 100 still in force, a docked
  // height of 80 would be raised to 100. `mode_` is set earlier still, since resizeEvent reads it.
  setMinimumSize(floating ? QSize(100, 100) : QSize(0, 0));
  setGeometry(rect.left, rect.top, std::max(0, rectWidth(rect)), std::max(0, rectHeight(rect)));
  // A window of unchanged size may get no resize event, yet the caption strip alters the picture
  // area, so the rebuild is asked for here.
  rebuild_ = true;
  show();
  return true;
}

// The docked form gives up 18 pixels at the top for its caption strip and a narrow border
// elsewhere. At 200 by 150 the content is {4, 18, 196, 147} and the picture area {8, 22, 192,
// 143}.
RECT CZelPanWnd::ContentArea() const {
  const RECT c{0, 0, width(), height()};
  return Floating() ? c : RECT{c.left + 4, c.top + 18, c.right - 4, c.bottom - 3};
}

RECT CZelPanWnd::PictureArea() const { return deflateRect(ContentArea(), kPanMargin); }

RECT CZelPanWnd::CloseButton() const {
  if (Floating()) return RECT{};
  return RECT{width() - 16, 3, width() - 4, 15};
}

// The drag zone stops 2 pixels short of the close button: at width 200 it ends at 182 and the
// button starts at 184.
bool CZelPanWnd::InCaptionDrag(QPoint p) const {
  return !Floating() && p.x() >= 6 && p.x() <= width() - 18 && p.y() >= 5 && p.y() <= 15;
}

void CZelPanWnd::FreePicture() {
  if (picture_) iiGlobalFree(picture_);
  if (bits_) iiGlobalFree(bits_);
  picture_ = nullptr;
  bits_ = nullptr;
}

// The old picture and page rectangle go first, so any early return leaves "no picture", which
// Paint and FrameRect check. `rebuild_` is cleared as well: a page that failed is not tried again
// on each paint, only after the next change or Refresh.
void CZelPanWnd::Rebuild() {
  FreePicture();
  pageRect_ = RECT{};
  rebuild_ = false;
  if (!image_ || !page_) return;
  const PageLibrary& lib = pageLibrary();
  BITMAPINFOHEADER* info = nullptr;
  void* direct = nullptr;
  if (lib.directBitmap(image_, page_, source_, &info, &direct, nullptr) || !info) {
    if (info) iiGlobalFree(info);
    return;
  }
  // Only the page's size is taken from this header. The height of a top-down bitmap is negative,
  // hence the absolute value.
  const int64_t w = info->biWidth, h = std::abs(info->biHeight);
  iiGlobalFree(info);
  const RECT area = PictureArea();
  const int64_t wa = rectWidth(area), ha = rectHeight(area);
  if (w <= 0 || h <= 0 || wa <= 0 || ha <= 0) return;
  // A page narrower than high fits by its height first.
  const int64_t s = fitZoom(w, h, wa, ha, !(w < h));
  scale_ = clamp32(s);
  // At least one pixel each way, so a very long, thin page still gets a picture.
  const int32_t sw = std::max(1, zoomed(w, s)), sh = std::max(1, zoomed(h, s));
  if (lib.bitmap(image_, page_, source_, nullptr, sw, sh, &picture_, &bits_, 1, nullptr) || !picture_) {
    FreePicture();
    return;
  }
  pageRect_ = sized(area.left + int32_t((wa - sw) / 2), area.top + int32_t((ha - sh) / 2), sw, sh);
}

// The visible part in client coordinates, empty while there is no picture. It is kept 3 pixels
// wide and high both before and after clipping to the page, so it can be seen at any zoom; one
// clipped to a single pixel at the page's right edge therefore reaches 2 pixels past it.
RECT CZelPanWnd::FrameRect() const {
  if (!image_ || !page_ || emptyRect(pageRect_)) return RECT{};
  RECT f{pageRect_.left + zoomed(visible_.left, scale_), pageRect_.top + zoomed(visible_.top, scale_),
         pageRect_.left + zoomed(visible_.right, scale_), pageRect_.top + zoomed(visible_.bottom, scale_)};
  f.right = std::max(f.right, f.left + 3);
  f.bottom = std::max(f.bottom, f.top + 3);
  f = intersect(f, pageRect_);
  f.right = std::max(f.right, f.left + 3);
  f.bottom = std::max(f.bottom, f.top + 3);
  return f;
}

int CZelPanWnd::HitTest(QPoint p) const {
  if (!image_ || !page_) return 0;
  const RECT f = FrameRect();
  const int x = p.x(), y = p.y();
  if (emptyRect(f) || !onRect(f, x, y)) return 0;
  // The bottom-right corner is tested first and at any size, so a tiny frame can still be resized.
  // The other corners need a width of 9 or more; below that the rest of the frame moves it.
  if (x >= f.right - 4 && y >= f.bottom - 4) return 4;
  if (rectWidth(f) >= 9) {
    const bool top = y <= f.top + 4, bottom = y >= f.bottom - 4, left = x <= f.left + 4, right = x >= f.right - 4;
    if (top && left) return 2;
    if (top && right) return 3;
    if (bottom && left) return 5;
  }
  return 1;
}

// A negative kind is the grabbing hand of a move in progress. The number last set is remembered
// because each hover move calls this.
void CZelPanWnd::ShowCursor(int kind) {
  const int n = kind < 0 ? kPanGrabCursor : kPanCursor[std::clamp(kind, 0, 5)];
  if (n == cursorKind_) return;
  if (const QCursor* c = CZelMainApp::GetCursorHandle(n)) setCursor(*c);
  cursorKind_ = n;
}

// The floating size includes the system's window frame, the docked one has none to include.
void CZelPanWnd::resizeEvent(QResizeEvent*) {
  if (Floating()) {
    floatingSize_ = frameGeometry().size();
  } else {
    dockedSize_ = size();
  }
  rebuild_ = true;
  update();
}

void CZelPanWnd::closeEvent(QCloseEvent* e) {
  // The owner decides: the window stays.
  e->ignore();
  // The docked close button sends the same notice, so the owner handles both forms alike.
  Notify(zelmsg::PanClose, 0, 0);
}

void CZelPanWnd::paintEvent(QPaintEvent*) {
  Paint();
  if (!surface_.valid()) return;
  QPainter painter(this);
  painter.drawImage(0, 0, plat::ui::memoryImage(surface_));
}

// Everything is drawn into `surface_`, which paintEvent then copies in one step. Each pass refills
// the whole surface, so the inverted frames below never need erasing.
void CZelPanWnd::Paint() {
  const int w = width(), h = height();
  if (w <= 0 || h <= 0) return;
  if (!fitSurface(surface_, w, h)) return;
  gfx::DeviceContext dc(surface_);
  dc.fillRect({0, 0, w, h}, gfx::Brush::solid(panRgb(m::COLOR_BTNFACE)));
  if (!Floating()) drawDockedCaption(dc, w, h, closePushed_);
  const RECT content = ContentArea();
  dc.fillRect({content.left, content.top, content.right, content.bottom},
              gfx::Brush::solid(panRgb(m::COLOR_APPWORKSPACE)));
  drawEdge(dc, content, edge::Sunken, edge::All);
  const RECT area = PictureArea();
  if (emptyRect(area) || !image_ || !page_) return;
  // The picture is built here and not in the setters, so several changes in one SetInfo cost one
  // rebuild.
  if (rebuild_) Rebuild();
  if (!picture_) return;
  const RECT client{0, 0, w, h};
  paintDib(surface_, client, picture_, bits_, RECT{0, 0, picture_->biWidth, std::abs(picture_->biHeight)}, pageRect_);
  const ThumbnailLibrary& t = thumbnailLibrary();
  ZelAntInfo* ant = nullptr;
  // The annotation functions may be absent, and the page is then shown without annotations. `pw >
  // 0` below guards the division for the scale: a page 2000 wide drawn 184 wide gives 920
  // ten-thousandths.
  if (annotations_ && t.antInfo && t.drawAnnotation && t.antInfo(image_, page_, &ant) == 0 && ant) {
    int32_t pw = 0, ph = 0, xd = 0, yd = 0;
    if (pageLibrary().pageInfo(image_, page_, source_, nullptr, &pw, &ph, &xd, &yd, nullptr, nullptr) == 0 && pw > 0) {
      RECT clip = pageRect_;
      t.drawAnnotation(&dc, ant, &pageRect_, &client, &clip, uint32_t(xd), uint32_t(yd), pw, ph,
                       uint32_t(int64_t(rectWidth(pageRect_)) * 10000 / pw), 1);
    }
  }
  frameRect(dc, RECT{pageRect_.left - 1, pageRect_.top - 1, pageRect_.right + 1, pageRect_.bottom + 1},
            m::systemColour(m::COLOR_3DDKSHADOW));
  const RECT f = FrameRect();
  const uint32_t pen = m::systemColour(m::COLOR_ACTIVECAPTION);
  notXorFrame(surface_, f, pen);
  notXorFrame(surface_, deflateRect(f, 1), pen);
  if (kind_ >= 2) {
    // The system's drag rectangle: a 2-pixel inverted border.
    notXorFrame(surface_, dragRect_, 0);
    notXorFrame(surface_, deflateRect(dragRect_, 1), 0);
  }
}

// Turns a frame position in the window into page coordinates: with `scale_` 920, a frame 92 pixels
// right of the page's edge gives a left of 1000. Width and height are carried over from
// `visible_`, not measured on the frame, whose rounding and 3-pixel minimum would change them.
void CZelPanWnd::SetVisibleFrom(int32_t left, int32_t top) {
  const int32_t s = std::max(scale_, 1);
  const int32_t w = rectWidth(visible_), h = rectHeight(visible_);
  visible_.left = int32_t(int64_t(left - pageRect_.left) * 10000 / s);
  visible_.top = int32_t(int64_t(top - pageRect_.top) * 10000 / s);
  visible_.right = visible_.left + w;
  visible_.bottom = visible_.top + h;
}

// The close button, the caption, the frame and the rest of the page are tried in that order. The
// first three start a gesture that lasts until the release; a click on the page acts at once and
// starts none.
void CZelPanWnd::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  setFocus(Qt::MouseFocusReason);
  const QPoint p = e->position().toPoint();
  const RECT close = CloseButton();
  if (!Floating() && onRect(close, p.x(), p.y())) {
    closePressed_ = closePushed_ = true;
    repaint();
    return;
  }
  if (InCaptionDrag(p)) {
    captionDrag_ = true;
    Notify(zelmsg::PanCaptionDown, 0, 0);
    return;
  }
  if (const int kind = HitTest(p)) {
    kind_ = kind;
    start_ = p;
    // `startFrame_` stays fixed for the whole drag, while `dragRect_` follows the corner.
    startFrame_ = dragRect_ = FrameRect();
    ShowCursor(kind == 1 ? -1 : kind);
    repaint();
    return;
  }
  if (!emptyRect(pageRect_) && onRect(pageRect_, p.x(), p.y())) {
    // The frame centred on the point, shifted back inside the page.
    const RECT f = FrameRect();
    const int32_t w = rectWidth(f), h = rectHeight(f);
    // A 40 by 30 frame clicked at (100, 60) gets its top left at (80, 45), unless that would leave
    // the page.
    const RECT at = keptInside(p.x() - w / 2, p.y() - h / 2, w, h, pageRect_);
    SetVisibleFrom(at.left, at.top);
    repaint();
    // The notice carries no position, so `visible_` is set before it is sent; GetInfo then returns
    // the new area.
    Notify(zelmsg::VisibleAreaChanged, zelmsg::FromPanWnd, 0);
    ShowCursor(1);
  }
}

void CZelPanWnd::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  if (captionDrag_) {
    Notify(zelmsg::PanCaptionMove, 0, 0);
    return;
  }
  if (closePressed_) {
    // The button springs up when the pointer leaves it and goes down again on return; it repaints
    // only on such a change.
    const bool over = onRect(CloseButton(), p.x(), p.y());
    if (over != closePushed_) {
      closePushed_ = over;
      repaint();
    }
    return;
  }
  if (kind_ == 1) {
    // The shift is measured from the press point and the starting frame, not from the last move,
    // so rounding does not add up and the frame meets the pointer again after being held at the
    // page's edge.
    const RECT at = keptInside(startFrame_.left + p.x() - start_.x(), startFrame_.top + p.y() - start_.y(),
                               rectWidth(startFrame_), rectHeight(startFrame_), pageRect_);
    SetVisibleFrom(at.left, at.top);
    repaint();
    Notify(zelmsg::VisibleAreaChanged, zelmsg::FromPanWnd, 0);
    return;
  }
  if (kind_ >= 2) {
    // The corner follows the pointer, inside the page and 6 pixels or more
    // from the frame's opposite edges.
    dragRect_ = dragCorner(dragRect_, kind_, p.x(), p.y(), startFrame_, pageRect_);
    repaint();
    return;
  }
  ShowCursor(HitTest(p));
}

void CZelPanWnd::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const QPoint p = e->position().toPoint();
  if (captionDrag_) {
    captionDrag_ = false;
    Notify(zelmsg::PanCaptionUp, 0, 0);
    return;
  }
  if (closePressed_) {
    closePressed_ = closePushed_ = false;
    repaint();
    // Letting go outside the button cancels the close.
    if (onRect(CloseButton(), p.x(), p.y())) Notify(zelmsg::PanClose, 0, 0);
    return;
  }
  if (!kind_) return;
  const int kind = kind_;
  // Cleared before the repaint, so the drag rectangle disappears with it.
  kind_ = 0;
  ShowCursor(0);
  repaint();
  // A move has already been reported step by step; only a corner drag goes on to change the zoom.
  if (kind < 2) return;
  const int32_t s = std::max(scale_, 1);
  const int64_t wn = int64_t(rectWidth(dragRect_)) * 10000 / s, hn = int64_t(rectHeight(dragRect_)) * 10000 / s;
  const int64_t wv = zoomed(rectWidth(visible_), zoom_), hv = zoomed(rectHeight(visible_), zoom_);
  if (wn <= 0 || hn <= 0) return;
  // The longer side of the new frame decides the zoom at which it fills the present view. With
  // zoom 10000, a visible part of 1000 by 800 and `scale_` 920, a frame dragged to 46 by 30 covers
  // 500 by 326 of the page, and 1000 * 10000 / 500 gives 20000. `visible_` is left alone here; the
  // owner is sent the zoom and the corner.
  zoom_ = clamp32(hn < wn ? wv * 10000 / wn : hv * 10000 / hn);
  notifyZoom(this, zelmsg::FromPanWnd, 0, zoom_, kind);
}

}  // namespace zelmain
