// The page image window: creation, the page rectangle left by the rulers,
// the rulers following the page view, and the notices passed on.
#include "page_image_wnd.h"

#include <plat/gfx/dc.h>
#include <plat/ui/surface_view.h>
#include <plat/ui/window_handle.h>
#include <zelmain/messages.h>

#include <QPaintEvent>
#include <QPainter>

#include "edges.h"
#include "frame_messages.h"
#include "geometry.h"
#include "surface_copy.h"

namespace zelmain {

ZelPageScrollInfo pageViewDefaults() {
  // Zeroed first, so a field not set below is 0.
  ZelPageScrollInfo i{};
  i.flags = 0x0BCC;
  i.zoom = 10000;
  i.zoomMode = 0;
  i.zoomAnchor = 1;
  i.editorScale[0] = i.editorScale[1] = 120;
  i.highResolution = 1;
  i.speedMode = 0;
  i.grayMode = 1;
  i.antEditAllowed = 1;
  i.margin[0] = i.margin[1] = 5;
  return i;
}

CZelPageImageWnd::CZelPageImageWnd(QWidget* parent) : QWidget(parent) {
  // Qt no longer clears the background, so paintEvent has to fill every pixel it is asked for.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
}

CZelPageImageWnd::~CZelPageImageWnd() {
  // The handle's handler captures `this`, so it is detached before anything else is taken down.
  plat::ui::detachWindowHandle(this);
  ZelRulerDeleteWin(hRuler_);
  ZelRulerDeleteWin(vRuler_);
}

// The order matters: the handle exists before the children that send notices to it, and the rulers
// before the page view, whose rectangle is measured from them. After a false return, whatever was
// made stays until the destructor.
bool CZelPageImageWnd::Create(const RECT& rect, const ZelPageImageWndInfo& info) {
  handle_ = plat::ui::attachWindowHandle(this, "ZelPageImageWnd", [this](plat::message::HWND, uint32_t m, uint64_t w,
                                                                        int64_t l) { return OnMessage(m, w, l); });
  if (!handle_) return false;
  setGeometry(rect.left, rect.top, std::max(0, rectWidth(rect)), std::max(0, rectHeight(rect)));
  show();
  hRuler_ = ZelRulerCreateWinEx(this, &info.horizontal);
  vRuler_ = ZelRulerCreateWinEx(this, &info.vertical);
  // Rulers are shown unless the record says otherwise. There is no page view yet, so the layout
  // this triggers places only the rulers.
  ShowRulers((info.flags & imageinfo::RulersShown) ? info.rulersShown != 0 : true);
  const RECT page = GetPageRect();
  const ZelPageScrollInfo defaults = pageViewDefaults();
  const ZelPageScrollInfo& settings = (info.flags & imageinfo::PageSettings) ? info.page : defaults;
  return ZelPageScrollCreateWnd(this, &page, info.runMode, &settings, &page_) == 0;
}

// The horizontal ruler's visibility stands for both, as ShowRulers switches them together. Without
// rulers a 400 x 300 window gives 2, 2, 398, 298; with them, the top and left come from the
// rulers' inner edges.
RECT CZelPageImageWnd::GetPageRect() const {
  RECT r{0, 0, width(), height()};
  if (hRuler_ && ZelRulerIsVisible(hRuler_)) {
    RECT h{}, v{};
    ZelRulerGetClientRectInParent(hRuler_, &h);
    ZelRulerGetClientRectInParent(vRuler_, &v);
    r.top = h.bottom;
    r.left = v.right;
  } else {
    r.top = r.left = 2;
  }
  r.right -= 2;
  r.bottom -= 2;
  return r;
}

void CZelPageImageWnd::Relayout() {
  // The rulers are resized first because GetPageRect reads their new positions.
  ZelRulerResize(hRuler_);
  ZelRulerResize(vRuler_);
  if (page_) {
    const RECT r = GetPageRect();
    ZelPageScrollResize(page_, &r);
  }
}

void CZelPageImageWnd::ShowRulers(bool show) {
  ZelRulerShow(hRuler_, show ? 1 : 0);
  ZelRulerShow(vRuler_, show ? 1 : 0);
  Relayout();
}

void CZelPageImageWnd::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  Relayout();
}

void CZelPageImageWnd::paintEvent(QPaintEvent* e) {
  // The page view and the rulers cover the inside: only the strips the
  // event exposes (the edge and the margins around them) are drawn, each
  // on a surface of its own size with the window's edge moved to match.
  const int w = width(), h = height();
  QPainter painter(this);
  for (const QRect& part : e->region()) {
    const QRect r = part.intersected(rect());
    if (r.isEmpty()) continue;
    plat::gfx::Surface s = plat::gfx::Surface::create(r.width(), r.height(), plat::gfx::PixelFormat::Bgr24);
    if (!s.valid()) return;
    {
      // The inner block ends the drawing context before the surface is read as an image.
      plat::gfx::DeviceContext dc(s);
      dc.fillRect({0, 0, r.width(), r.height()}, plat::gfx::Brush::solid(plat::gfx::Rgb{192, 192, 192}));
      // The whole window's edge is shifted into the strip's coordinates: for a strip starting at x
      // 90 in a window 100 wide it runs from -90 to 10, so only the right border falls inside.
      drawEdge(dc, RECT{-r.x(), -r.y(), w - r.x(), h - r.y()}, edge::Sunken, edge::All);
    }
    painter.drawImage(r.topLeft(), plat::ui::memoryImage(s));
  }
}

// Reads the page view's current state and sets both rulers from it; nothing is kept between calls,
// so repeating it is harmless.
void CZelPageImageWnd::FollowPageView() {
  if (!page_) return;
  RECT image{};
  int32_t xDpi = 0, yDpi = 0, mode = 0, zoom = 0;
  ZelPageScrollGetImageRect(page_, &image);
  ZelPageScrollGetResolution(page_, &xDpi, &yDpi);
  ZelPageScrollGetZoomMode(page_, &mode, &zoom);
  ZelRulerInfo r{};
  r.flags = zelruler::Origin | zelruler::Extent | zelruler::Resolution | zelruler::Zoom;
  r.xResolution = xDpi;
  r.yResolution = yDpi;
  r.zoom = zoom;
  const int32_t w = rectWidth(image), h = rectHeight(image);
  r.origin = w > 0 ? image.left : 0;
  // The extent reaches 10 past the image, 610 for a width of 600; an empty image gives origin 0
  // and extent -10.
  r.extent = w > 0 ? w + 10 : -10;
  ZelRulerSetInfo(hRuler_, &r);
  // The record is reused for the vertical ruler, so only origin and extent change; resolutions and
  // zoom stay as set above.
  r.origin = h > 0 ? image.top + 2 : 0;
  r.extent = h > 0 ? h + 10 : -10;
  ZelRulerSetInfo(vRuler_, &r);
}

// Notices are either dealt with here, passed to the parent unchanged, or left to the default
// handler.
int64_t CZelPageImageWnd::OnMessage(uint32_t m, uint64_t w, int64_t l) {
  const plat::message::HWND parent = plat::ui::handleOf(parentWidget());
  auto up = [&] { return frame_msg::sendTo(parent, m, w, l); };
  switch (m) {
    case zelmsg::Painted:
      // The page view tells this while it paints: the rulers, which paint
      // at once, follow right after that paint.
      if (!followPending_) {
        // Further paint notices before the queued call runs are absorbed, so a burst of paints
        // moves the rulers once.
        followPending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
              // Cleared before following, so a paint caused by the follow can queue the next one.
              followPending_ = false;
              FollowPageView();
            },
            Qt::QueuedConnection);
      }
      return 0;
    case zelmsg::DisplayInfo:
    case zelmsg::ContextMenu:
    case frame_msg::PageViewAntUndo:
    case frame_msg::AutoPagingStop:
      // The parent's answer is dropped and 0 returned; the group below hands the answer back to
      // the sender.
      up();
      return 0;
    case frame_msg::BookmarkSelectUp:
    case frame_msg::Up11048:
    case frame_msg::Up11073:
    case zelmsg::VisibleAreaChanged:
    case frame_msg::AreaDrawn:
    case frame_msg::Up11341:
    case frame_msg::Up11342:
      return up();
    case zelmsg::BookmarkOperation:
      if (page_) ZelPageScrollRedraw(page_);
      return 0;
    case zelmsg::BookmarkChosen:
      // This one travels down instead: the choice reaches the page view as a select message with
      // the same parameters.
      return frame_msg::sendTo(plat::ui::handleOf(page_), zelmsg::BookmarkSelect, w, l);
    default: return plat::message::defWindowProc(handle_, m, w, l);
  }
}

}  // namespace zelmain
