// The left window: creation, the layout of the tab row, the pages and the
// scale strip, the caption strip of the docked form, and the notices of
// the hosted controls passed on to the owner.
#include "left_wnd.h"

#include <plat/gfx/dc.h>
#include <plat/text.h>
#include <plat/ui/metrics.h>
#include <plat/ui/surface_view.h>
#include <plat/ui/window_handle.h>
#include <zelmain/bm_tree.h>
#include <zelmain/messages.h>

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "edges.h"
#include "frame_messages.h"
#include "geometry.h"
#include "gui_font.h"

namespace zelmain {

namespace m = plat::ui::metrics;
namespace gfx = plat::gfx;

namespace {

gfx::Rgb sysRgb(int index) { return gfx::Rgb::fromColorRef(m::systemColour(index)); }

// The thumbnail control's record when the left window's record gives none.
ZelThumbInfo thumbDefaults() {
  // The braces zero the whole record first, so a field not set below is 0. Create passes this
  // record only when info.flags lacks ThumbSettings.
  ZelThumbInfo t{};
  t.flags = 0x0A18;
  t.zoom = 10000;
  t.thumbWidth = t.thumbHeight = 120;
  t.topIndex = 1;
  t.displayMode = 1;
  return t;
}

// A tab text of at most 127 bytes, cut at a character boundary.
std::string cutTabText(const std::string& text) { return std::string(plat::text::cutAtBoundary(text, 127)); }

}  // namespace

// ---- the tab row

CZelLeftTabCtrl::CZelLeftTabCtrl(QWidget* parent) : QTabBar(parent) {
  // A click on a tab must not take the keyboard focus from the control that has it.
  setFocusPolicy(Qt::NoFocus);
  setDrawBase(false);
  setExpanding(false);
}

CZelLeftTabCtrl::~CZelLeftTabCtrl() = default;

// Reads height(), so the row's geometry must be set before the call. With content {4, 18, 146,
// 274} and a row 24 high the pages get {6, 44, 144, 272}. The test is isHidden, not !isVisible:
// during Create the window itself is not shown yet, and isVisible would be false for a row that is
// wanted.
RECT CZelLeftTabCtrl::GetDisplayRect(const RECT& content) const {
  if (!tabsShown || isHidden()) return content;
  return RECT{content.left + 2, content.top + height() + 2, content.right - 2, content.bottom - 2};
}

void CZelLeftTabCtrl::SetTabFont(const LOGFONTA& font) { setFont(QtFontOf(font)); }

int CZelLeftTabCtrl::InsertTab(int index, const std::string& text) {
  return insertTab(index, QString::fromStdString(cutTabText(text)));
}

// ---- the window

CZelLeftWnd* leftWndOf(QWidget* w) { return dynamic_cast<CZelLeftWnd*>(w); }

// Only mode 1 makes a tool window; any other value gives the docked child. The controls come
// later, in Create.
CZelLeftWnd::CZelLeftWnd(QWidget* owner, int32_t mode)
    : QWidget(owner, mode == 1 ? Qt::Tool : Qt::Widget), owner_(owner), mode_(mode) {
  // Qt erases nothing before a paint, so paintEvent has to fill every pixel it is asked for.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);
}

CZelLeftWnd::~CZelLeftWnd() {
  // The handle goes first, so that no message sent while the controls are torn down reaches
  // OnMessage of a half-destroyed window. The tab row is a plain Qt child and goes with the
  // QWidget base.
  plat::ui::detachWindowHandle(this);
  ZelThumbCtrlDelete(thumb_);
  ZelScaleCtrlDelete(scale_);
}

// Both forms' sizes are kept although only the current one is used now. A false return leaves the
// parts already made to the destructor.
bool CZelLeftWnd::Create(const std::string& caption, const RECT& floating, const RECT& docked, bool visible,
                         const ZelLeftWndInfo& info) {
  floatingSize_ = QSize(rectWidth(floating), rectHeight(floating));
  dockedSize_ = QSize(rectWidth(docked), rectHeight(docked));
  // Needed before the controls: the bookmark tree is created on this handle, and messages to it
  // arrive in OnMessage.
  handle_ = plat::ui::attachWindowHandle(this, "ZelLeftWnd", [this](plat::message::HWND, uint32_t m, uint64_t w,
                                                                   int64_t l) { return OnMessage(m, w, l); });
  if (!handle_) return false;
  setWindowTitle(QString::fromStdString(caption));
  const RECT& r = Floating() ? floating : docked;
  setGeometry(r.left, r.top, std::max(0, rectWidth(r)), std::max(0, rectHeight(r)));
  if (Floating()) setMinimumSize(60, 100);

  // A provisional area: the scale control and the tab row do not exist yet. RecalcLayout at the
  // end sets the final rectangles.
  const RECT content = ContentRect();
  const ZelThumbInfo defaults = thumbDefaults();
  thumb_ = ZelThumbCtrlCreate(this, &content, (info.flags & leftinfo::ThumbSettings) ? &info.thumb : &defaults);
  if (!thumb_) return false;
  tree_ = ZelBmTreeCreateWnd(handle_, &content, 0);
  if (!tree_) return false;
  ZelBmTreeSetFont(tree_, &info.treeFont);
  const RECT strip = ScaleStrip();
  ZelScaleCtrlCreate(this, &strip, &info.scale, &scale_);

  tabs_ = new CZelLeftTabCtrl(this);
  tabs_->tabsShown = info.tabsShown != 0;
  tabs_->setVisible(tabs_->tabsShown);
  if (info.flags & leftinfo::TabFont) tabs_->SetTabFont(info.tabFont);
  // The order is fixed: index 0 is the thumbnails, 1 the bookmarks, as the lambda below and
  // ShowPage assume. The signal is connected after the inserts because QTabBar emits
  // currentChanged when its first tab arrives, which would send the owner a false TabChanged.
  tabs_->InsertTab(0, info.firstTab);
  tabs_->InsertTab(1, info.secondTab);
  QObject::connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
    // Only a notice: page_ and the controls stay as they are until ShowPage is called.
    Notify(frame_msg::TabChanged, 0, index != 0 ? leftpage::Bookmarks : leftpage::Thumbnails);
  });
  ShowPage(info.initialPage);
  RecalcLayout();
  setVisible(visible);
  return true;
}

// At 150 by 300 with a scale 20 high, the floating form gives {0, 0, 150, 274} and the docked one
// {4, 18, 146, 274}; the top 18 pixels are left to the caption strip.
RECT CZelLeftWnd::ContentRect() const {
  const int32_t h = ScaleHeight();
  if (Floating()) return RECT{0, 0, width(), height() - h - 6};
  return RECT{4, 18, width() - 4, height() - h - 6};
}

// Starts exactly where ContentRect ends and runs the full width, so the two must use the same h +
// 6.
RECT CZelLeftWnd::ScaleStrip() const {
  const int32_t h = ScaleHeight();
  return RECT{0, height() - h - 6, width(), height()};
}

RECT CZelLeftWnd::CloseButton() const { return Floating() ? RECT{} : RECT{width() - 16, 3, width() - 4, 15}; }
// Ends two pixels left of the close button, so a press never falls in both: at width 150 the drag
// area ends at 132 and the button starts at 134.
RECT CZelLeftWnd::CaptionDragArea() const { return Floating() ? RECT{} : RECT{6, 5, width() - 18, 15}; }

// Without an answer from the scale control the height is 0, and the strip shrinks to its 6 pixels
// of margin.
int32_t CZelLeftWnd::ScaleHeight() const {
  int32_t size[2] = {0, 0};
  return ZelScaleCtrlGetNeedSize(scale_, size) ? size[1] : 0;
}

void CZelLeftWnd::RecalcLayout() {
  const RECT content = ContentRect();
  RECT pageRect = content;
  if (tabs_ && tabs_->tabsShown) {
    // Placed before GetDisplayRect is asked, which takes the pages' top from the row's new height.
    tabs_->setGeometry(content.left, content.top, std::max(0, rectWidth(content)), tabs_->sizeHint().height());
    pageRect = tabs_->GetDisplayRect(content);
  }
  ZelThumbCtrlSetRect(thumb_, &pageRect);
  ZelBmTreeChangeWndSize(tree_, &pageRect);
  const RECT s = ScaleStrip();
  const RECT at{s.left + 5, s.top, s.right - 5, s.bottom - 2};
  ZelScaleCtrlSetPos(scale_, &at);
}

void CZelLeftWnd::ShowPage(int32_t page) {
  // Kept even for an unknown value; the controls then stay shown or hidden as they were.
  page_ = page;
  if (page != leftpage::Thumbnails && page != leftpage::Bookmarks) return;
  const bool thumbs = page == leftpage::Thumbnails;
  ZelThumbCtrlShow(thumb_, thumbs ? 1 : 0);
  ZelBmTreeWndShow(tree_, thumbs ? 0 : 1);
  if (tabs_) {
    // Without the blocker setCurrentIndex would emit currentChanged and send the owner a
    // TabChanged for a switch the user did not make.
    const QSignalBlocker quiet(tabs_);
    tabs_->setCurrentIndex(thumbs ? 0 : 1);
  }
}

ZelBkItem* CZelLeftWnd::GetCurrentBookmark() const {
  ZelBkItem* item = nullptr;
  return ZelBmTreeGetCurrentBkItem(tree_, &item) == 0 ? item : nullptr;
}

bool CZelLeftWnd::SwitchMode(const RECT& rect, int32_t mode) {
  const bool floating = mode == 1;
  if (floating) floatingSize_ = QSize(rectWidth(rect), rectHeight(rect));
  else dockedSize_ = QSize(rectWidth(rect), rectHeight(rect));
  hide();
  setParent(owner_, floating ? Qt::Tool : Qt::Widget);
  // Set before RecalcLayout and show: ContentRect and resizeEvent both go by Floating(), and with
  // the old mode the size would be recorded for the wrong form.
  mode_ = mode;
  // The docked form drops the minimum, so its owner may make it narrower than 60.
  setMinimumSize(floating ? QSize(60, 100) : QSize(0, 0));
  setGeometry(rect.left, rect.top, std::max(0, rectWidth(rect)), std::max(0, rectHeight(rect)));
  // Called directly because Qt holds back the resize event of a hidden widget until it is shown.
  RecalcLayout();
  show();
  return true;
}

int64_t CZelLeftWnd::Notify(uint32_t message, uint64_t wParam, int64_t lParam) {
  const plat::message::HWND to = plat::ui::handleOf(owner_);
  return frame_msg::sendTo(to, message, wParam, lParam);
}

// Most messages go up to the owner, some down to the bookmark tree. In the first group the owner's
// answer is returned to the sender.
int64_t CZelLeftWnd::OnMessage(uint32_t m, uint64_t w, int64_t l) {
  switch (m) {
    case zelmsg::BookmarkChosen:
    case zelmsg::PagesMove:
    case zelmsg::PagesCopy:
    case zelmsg::VisibleAreaChanged:
    case zelmsg::PageDragLeft:
    case zelmsg::PageDragOutside:
    case frame_msg::ChildKind:
      return Notify(m, w, l);
    case zelmsg::DisplayInfo:
    case zelmsg::ThumbSizeChanged:
    case zelmsg::CurrentPageClicked:
      // The owner's answer is dropped; the sender gets 0.
      Notify(m, w, l);
      return 0;
    // The owner gets 0 in place of the sender's wParam.
    case zelmsg::ContextMenu: return Notify(m, 0, l);
    case zelmsg::BookmarkRebuild:
    case zelmsg::BookmarkOperation:
      return frame_msg::sendTo(ZelBmTreeGetHwnd(tree_), m, w, l);
    case frame_msg::BookmarkSelectUp:
      // The message number changes on the way down: BookmarkSelectUp reaches the tree as
      // BookmarkSelect, with its parameters unchanged.
      return frame_msg::sendTo(ZelBmTreeGetHwnd(tree_), zelmsg::BookmarkSelect, w, l);
    default: return plat::message::defWindowProc(handle_, m, w, l);
  }
}

void CZelLeftWnd::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  RecalcLayout();
  // The client size in both forms: what a later start places again.
  (Floating() ? floatingSize_ : dockedSize_) = size();
}

void CZelLeftWnd::paintEvent(QPaintEvent* e) {
  // The tabs and the scale cover most of the window: only the strips the
  // event exposes (the caption, the edge, the gaps) are drawn, each on a
  // surface of its own size.
  const int w = width(), h = height();
  QPainter painter(this);
  for (const QRect& part : e->region()) {
    const QRect r = part.intersected(rect());
    if (r.isEmpty()) continue;
    gfx::Surface s = gfx::Surface::create(r.width(), r.height(), gfx::PixelFormat::Bgr24);
    if (!s.valid()) return;
    {
      // The inner block ends the device context before the surface is read as an image.
      gfx::DeviceContext dc(s);
      dc.fillRect({0, 0, r.width(), r.height()}, gfx::Brush::solid(sysRgb(m::COLOR_BTNFACE)));
      // Takes the whole window's size and the part's origin, since the surface covers only that
      // part.
      if (!Floating()) drawDockedCaption(dc, w, h, closePushed_, r.x(), r.y());
    }
    painter.drawImage(r.topLeft(), plat::ui::memoryImage(s));
  }
}

void CZelLeftWnd::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const QPoint p = e->position().toPoint();
  if (onRect(CloseButton(), p.x(), p.y()) && !Floating()) {
    // closePressed_ says the press began on the button, closePushed_ that it is drawn down. Only
    // the second follows the pointer.
    closePressed_ = closePushed_ = true;
    update();
    return;
  }
  const RECT drag = CaptionDragArea();
  if (!Floating() && onRect(drag, p.x(), p.y())) {
    captionDrag_ = true;
    Notify(frame_msg::LeftCaptionDown, 0, 0);
  }
}

void CZelLeftWnd::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  if (captionDrag_) {
    Notify(frame_msg::LeftCaptionMove, 0, 0);
  } else if (closePressed_) {
    const bool over = onRect(CloseButton(), p.x(), p.y());
    // Repaints only when the pointer crosses the button's edge, not on each move.
    if (over != closePushed_) {
      closePushed_ = over;
      update();
    }
  }
}

void CZelLeftWnd::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const QPoint p = e->position().toPoint();
  if (captionDrag_) {
    // Cleared before the notice, so that whatever the owner does in reply finds the drag over.
    captionDrag_ = false;
    Notify(frame_msg::LeftCaptionUp, 0, 0);
  } else if (closePressed_) {
    closePressed_ = closePushed_ = false;
    update();
    // A release away from the button cancels the close.
    if (onRect(CloseButton(), p.x(), p.y())) Notify(frame_msg::LeftClose, 0, 0);
  }
}

void CZelLeftWnd::closeEvent(QCloseEvent* e) {
  // The owner decides: the window stays.
  e->ignore();
  // The same notice as the caption's close button, so the owner handles both forms alike.
  Notify(frame_msg::LeftClose, 0, 0);
}

}  // namespace zelmain
