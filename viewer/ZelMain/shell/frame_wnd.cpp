// The frame's client window: creation of its children and the plug-in
// bar, the routing of the private messages, and thumbnails dragged onto
// the plug-in bar.
#include "frame_wnd.h"

#include <plat/ui/metrics.h>
#include <plat/ui/window_handle.h>
#include <zelcmn/document.h>
#include <zelcmn/page_edit.h>
#include <zelcmn/print_plugin.h>
#include <zelmain/app.h>
#include <zelmain/messages.h>
#include <zelmain/pan_ctrl.h>
#include <zelmain/thumb_ctrl.h>

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "frame_messages.h"
#include "geometry.h"
#include "left_wnd.h"
#include "page_image_wnd.h"
#include "pan_wnd.h"

namespace zelmain {

namespace msg = plat::message;

namespace {

constexpr uint32_t kPluginBarId = 114;
constexpr uint32_t kRightButtonDown = 0x0204;  // WM_RBUTTONDOWN, passed on by the plug-in bar

// A press or release of the left button, or a move, given to the bar at the pointer.
void sendToBar(QWidget* bar, QEvent::Type type) {
  const QPoint global = QCursor::pos();
  // Qt's convention: a move has no causing button but the left one held, while a release names the
  // left button and has none held.
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent e(type, QPointF(bar->mapFromGlobal(global)), QPointF(global), button, held, Qt::NoModifier);
  // The bar may take the mouse capture while it handles the event. The window that held it is
  // noted first, as the drag would stop receiving moves without it.
  const QPointer<QWidget> holder = QWidget::mouseGrabber();
  QApplication::sendEvent(bar, &e);
  // The capture goes back to the window that held it.
  if (holder && QWidget::mouseGrabber() != holder) holder->grabMouse();
}

}  // namespace

CZelMainFrameWnd::CZelMainFrameWnd(QWidget* frame) : QWidget(frame), frame_(frame) {
  // Qt does not clear the background, so paintEvent must fill every exposed part itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Moves must arrive with no button pressed as well.
  setMouseTracking(true);
  moveRest_.setSingleShot(true);
  moveRest_.setInterval(300);
  QObject::connect(&moveRest_, &QTimer::timeout, this, [this] {
    // Phase 2 is the release of a caption drag: a window that has rested for 300 ms counts as let
    // go.
    if (dragging_) CaptionDrag(Side(drag_.which), 2);
  });
}

CZelMainFrameWnd::~CZelMainFrameWnd() {
  FreeDragged();
  if (cursorOverridden_) QGuiApplication::restoreOverrideCursor();
  // The bar exists only when Create got that far; plugin_ is 0 otherwise.
  if (plugin_) ZelILDestroyPluginWnd();
  // The handle goes before the children, since its message handler reads left_ and page_.
  plat::ui::detachWindowHandle(this);
  // The side windows may be top-level windows: they go before the client.
  delete left_;
  delete pan_;
}

bool CZelMainFrameWnd::Create(const RECT& rect, const ZelFrameWndInfo& info) {
  // The handle comes first because the plug-in bar is created on it and the children's messages
  // arrive through it.
  handle_ = plat::ui::attachWindowHandle(this, "ZelMainFrameWnd",
                                         [this](msg::HWND, uint32_t m, uint64_t w, int64_t l) { return OnMessage(m, w, l); });
  if (!handle_) return false;
  setAcceptDrops(false);
  // The size is set before the children are made: the page's and the bar's rectangles are worked
  // out from width() and height(). Negative sizes become 0.
  setGeometry(rect.left, rect.top, std::max(0, rectWidth(rect)), std::max(0, rectHeight(rect)));
  show();
  // An unknown style docks the left window at the left, while the pan window falls back to
  // floating.
  style_[LeftSide] = info.leftStyle == dock::Right ? dock::Right : info.leftStyle == dock::Floating ? dock::Floating : dock::Left;
  style_[PanSide] = info.panStyle == dock::Left ? dock::Left : info.panStyle == dock::Right ? dock::Right : dock::Floating;
  editable_ = info.editable;
  pluginHeight_ = info.pluginHeight > 0 ? info.pluginHeight : 60;

  // Clears the pointers as well as deleting the children, so the destructor does not delete them a
  // second time.
  auto fail = [this] {
    delete left_;
    delete pan_;
    delete page_;
    left_ = nullptr, pan_ = nullptr, page_ = nullptr;
    return false;
  };
  left_ = new CZelLeftWnd(this, style_[LeftSide] == dock::Floating ? 1 : 4);
  if (!left_->Create(info.leftCaption, info.leftFloating, info.leftDocked, info.leftVisible != 0, info.left))
    return fail();
  pan_ = ZelPanCtrlCreate(this, info.panCaption.c_str(), &info.panFloating, &info.panDocked,
                          style_[PanSide] == dock::Floating ? zelpan::Floating : zelpan::Docked, info.panVisible, &info.pan);
  if (!pan_) return fail();
  // The filter sees the moves of the side windows, which eventFilter turns into docking.
  left_->installEventFilter(this);
  pan_->installEventFilter(this);

  // The page window takes what the docked windows and the bar leave.
  RECT pageRect{0, 0, width(), height()};
  const struct {
    int32_t style;
    bool visible;
    const RECT& docked;
  } sides[] = {{style_[LeftSide], info.leftVisible != 0, info.leftDocked}, {style_[PanSide], info.panVisible != 0, info.panDocked}};
  for (const auto& s : sides) {
    // A hidden or floating side window takes no room from the page.
    if (!s.visible || s.style == dock::Floating) continue;
    if (s.style == dock::Left) pageRect.left = s.docked.right + kDockGap;
    else pageRect.right = s.docked.left - kDockGap;
  }
  // A client 700 high with a bar of 60 leaves the page a bottom edge at 640.
  if (info.pluginVisible) pageRect.bottom -= pluginHeight_;
  page_ = new CZelPageImageWnd(this);
  if (!page_->Create(pageRect, info.page)) return fail();

  // The bar is made even when it is to be hidden, so that showing it later needs no creation; it
  // lies 2 pixels in from either side.
  const RECT bar{2, height() - pluginHeight_, width() - 2, height()};
  if (ZelILCreatePluginWnd(&plugin_, handle_, &bar, kPluginBarId, frame_msg::PluginBase) != 0 || !plugin_) {
    // Cleared so that the destructor does not try to destroy a bar that was not made.
    plugin_ = 0;
    return fail();
  }
  if (QWidget* b = PluginBar()) b->setVisible(info.pluginVisible != 0);
  listFlags_ = info.left.initialPage == leftpage::Thumbnails ? 0x08 : 0x10;
  // The rectangles used so far only served to create the windows; the layout is now read back from
  // them, adjusted for the docked ones and applied.
  DockLayout l = Layout();
  layOutDocked(l);
  Apply(l);
  return true;
}

QWidget* CZelMainFrameWnd::PluginBar() const { return plugin_ ? plat::ui::widgetOf(plugin_) : nullptr; }

bool CZelMainFrameWnd::PluginBarVisible() const {
  const QWidget* b = PluginBar();
  // isHidden() asks whether the bar itself was hidden. isVisible() would also be false while the
  // whole frame is not on screen.
  return b && !b->isHidden();
}

ZelBkItem* CZelMainFrameWnd::GetCurrentBookmark() const { return left_ ? left_->GetCurrentBookmark() : nullptr; }

void CZelMainFrameWnd::ShowRulers(bool show) {
  if (page_) page_->ShowRulers(show);
}

void CZelMainFrameWnd::ShowThumbnailList(bool show) {
  if (show) {
    // The two bits exclude each other here: 0x10 becomes 0x08. Hiding the list below clears both.
    listFlags_ = (listFlags_ | 0x08) & ~0x10u;
    ShowLeftWnd(true);
    if (left_->CurrentPage() != leftpage::Thumbnails) left_->ShowPage(leftpage::Thumbnails);
  } else {
    listFlags_ &= ~0x18u;
    ShowLeftWnd(false);
  }
}

void CZelMainFrameWnd::paintEvent(QPaintEvent* e) {
  // Only the gaps the docked windows leave are exposed: each is filled.
  const unsigned face = plat::ui::metrics::systemColour(plat::ui::metrics::COLOR_BTNFACE);
  // The system colour keeps red in its lowest byte: 0x00F0E0D0 is red 0xD0, green 0xE0 and blue
  // 0xF0.
  const QColor colour(int(face & 0xFF), int((face >> 8) & 0xFF), int((face >> 16) & 0xFF));
  QPainter p(this);
  for (const QRect& r : e->region()) p.fillRect(r, colour);
}

int64_t CZelMainFrameWnd::Up(uint32_t m, uint64_t w, int64_t l) {
  const msg::HWND to = plat::ui::handleOf(frame_);
  return frame_msg::sendTo(to, m, w, l);
}

// Routes by message number: up to the frame, down to the page or left window, or handled here. A
// child not yet created has handle 0, as messages can arrive while Create is still running.
int64_t CZelMainFrameWnd::OnMessage(uint32_t m, uint64_t w, int64_t l) {
  const msg::HWND pageHandle = page_ ? page_->Handle() : 0;
  const msg::HWND leftHandle = left_ ? left_->Handle() : 0;
  switch (m) {
    // Goes up under another number, with its arguments unchanged.
    case zelmsg::CurrentPageClicked: Up(frame_msg::ShowThumbPage, w, l); return 0;
    case frame_msg::DownToViews:
      frame_msg::sendTo(pageHandle, m, w, l);
      frame_msg::sendTo(leftHandle, m, w, l);
      return 0;
    case frame_msg::DownToPage: frame_msg::sendTo(pageHandle, m, w, l); return 0;
    case zelmsg::BookmarkOperation:
    case zelmsg::BookmarkRebuild:
      return frame_msg::sendTo(leftHandle, m, w, l);
    // The page window receives this as a bookmark operation; the message of that name itself goes
    // to the left window only.
    case frame_msg::PageRedraw: return frame_msg::sendTo(pageHandle, zelmsg::BookmarkOperation, w, l);
    case zelmsg::BookmarkChosen:
      // The first argument gives the direction: non-zero goes down to the page window, zero goes
      // up to the frame. BookmarkSelectUp works the same way with the left window.
      if (w != 0) return frame_msg::sendTo(pageHandle, m, w, l);
      Up(m, 0, l);
      return 0;
    case frame_msg::BookmarkSelectUp:
      if (w != 0) return frame_msg::sendTo(leftHandle, m, w, l);
      Up(m, 0, l);
      return 0;
    case frame_msg::TabChanged:
    case frame_msg::Up11048:
    case zelmsg::PagesMove:
    case zelmsg::PagesCopy:
    case zelmsg::VisibleAreaChanged:
    case frame_msg::AreaDrawn:
    case frame_msg::Up11073:
    case frame_msg::ChildKind:
    case frame_msg::Up11341:
    case frame_msg::Up11342:
      // The frame's answer is handed back for these messages; the next group is passed up too but
      // answers 0.
      return Up(m, w, l);
    case zelmsg::ContextMenu:
    case frame_msg::Up11035:
    case zelmsg::DisplayInfo:
    case frame_msg::PageViewAntUndo:
    case frame_msg::Up11040:
    case zelmsg::ThumbSizeChanged:
    case frame_msg::AutoPagingStop:
    case frame_msg::PluginListChanged:
      Up(m, w, l);
      return 0;
    case zelmsg::PageDragLeft: ThumbDragMove(l); return 0;
    case zelmsg::PageDragOutside: ThumbDrop(); return 0;
    case frame_msg::PluginDustBox:
    case frame_msg::PluginPrint:
    case frame_msg::PluginApp:
      return PluginButton(m, w);
    case frame_msg::PluginOverDustBox:
    case frame_msg::PluginOverDustBox + 1:
    case frame_msg::PluginOverDustBox + 2:
    case frame_msg::PluginOverNone:
      // The bar's first three messages give the codes 1, 2 and 3; ThumbDragMove reads 1 as the
      // dust box and 4 as no button.
      hover_ = int(m - frame_msg::PluginOverDustBox) + 1;
      return 0;
    case kRightButtonDown: Up(zelmsg::ContextMenu, 0, 14); return 0;
    case frame_msg::LeftClose: ShowLeftWnd(false); return 0;
    case zelmsg::PanClose: ShowPanWnd(false); return 0;
    case frame_msg::LeftCaptionDown:
    case frame_msg::LeftCaptionMove:
    case frame_msg::LeftCaptionUp:
      // The distance from the press message is the phase: 0 pressed, 1 moved, 2 released.
      CaptionDrag(LeftSide, int(m - frame_msg::LeftCaptionDown));
      return 0;
    case zelmsg::PanCaptionDown:
    case zelmsg::PanCaptionMove:
    case zelmsg::PanCaptionUp:
      CaptionDrag(PanSide, int(m - zelmsg::PanCaptionDown));
      return 0;
    default: return msg::defWindowProc(handle_, m, w, l);
  }
}

// ---- thumbnails dragged onto the plug-in bar

void CZelMainFrameWnd::FreeDragged() {
  if (dragged_) ZelILDeletePageImgIdx(dragged_);
  dragged_ = nullptr;
}

// Called for each move of a thumbnail drag: lets the bar say which button is under the pointer,
// then picks the cursor for one page or several.
void CZelMainFrameWnd::ThumbDragMove(int64_t onePage) {
  QWidget* bar = PluginBar();
  const bool one = onePage != 0;
  int cursor = one ? 14 : 15;  // the barred page
  // The pointer's place is read afresh and tested here, as the drag message carries no position.
  if (bar && !bar->isHidden() && bar->rect().contains(bar->mapFromGlobal(QCursor::pos()))) {
    // Set to 4 before the move is sent; the bar's answer changes it through OnMessage during that
    // call, so a 4 afterwards means no button was hit.
    hover_ = 4;
    sendToBar(bar, QEvent::MouseMove);
    // The dust box refuses a drop that would take all the pages, or one on a document that cannot
    // be edited; the other buttons take both.
    const bool refused = hover_ == 4 || (hover_ == 1 && (AllPagesSelected() || !editable_));
    if (!refused) cursor = one ? 12 : 13;
    // The press prepares the bar for the release that ThumbDrop sends.
    sendToBar(bar, QEvent::MouseButtonPress);
  }
  if (const QCursor* c = CZelMainApp::GetCursorHandle(cursor)) {
    // Qt stacks override cursors. Only the first is pushed and later ones replace it, so that the
    // single restore in ThumbDrop brings the normal cursor back.
    if (cursorOverridden_) {
      QGuiApplication::changeOverrideCursor(*c);
    } else {
      QGuiApplication::setOverrideCursor(*c);
      cursorOverridden_ = true;
    }
  }
}

void CZelMainFrameWnd::ThumbDrop() {
  if (cursorOverridden_) {
    QGuiApplication::restoreOverrideCursor();
    cursorOverridden_ = false;
  }
  FreeDragged();
  // The selected pages are collected before the release is sent, because the bar's button message
  // makes PluginButton look for them in dragged_.
  dragged_ = left_ ? ZelThumbCtrlGetSelectedPage(left_->Thumbnails()) : nullptr;
  QWidget* bar = PluginBar();
  if (bar && !bar->isHidden() && bar->rect().contains(bar->mapFromGlobal(QCursor::pos())))
    sendToBar(bar, QEvent::MouseButtonRelease);
  // Frees the pages when no button took them, for example after a drop outside the bar; a list
  // handed to the frame has already been cleared from dragged_.
  FreeDragged();
}

// Compares the selection with the page count of the first image in the thumbnail list. Any failed
// step gives false, the same as a partial selection.
bool CZelMainFrameWnd::AllPagesSelected() const {
  QWidget* thumbs = left_ ? left_->Thumbnails() : nullptr;
  ZelThumbInfo t{};
  t.flags = zelthumb::ImageList;
  if (!thumbs || !ZelThumbCtrlGetInfo(thumbs, &t) || !t.imageList) return false;
  void* image = nullptr;
  uint32_t pages = 0;
  if (ZelILGetIdxItem(t.imageList, 1, &image) != 0 || !image ||
      ZelILGetPageCount(static_cast<ZelImgHandle*>(image), &pages) != 0)
    return false;
  return uint32_t(ZelThumbCtrlGetSelectedPageCount(thumbs)) >= pages;
}

// Acts on a button of the bar, whether plainly clicked or dropped on. Each path leaves dragged_
// null, with the list either freed or given to the frame.
int64_t CZelMainFrameWnd::PluginButton(uint32_t m, uint64_t w) {
  if (m == frame_msg::PluginDustBox) {
    if (!editable_) {
      FreeDragged();
      return 0;
    }
    const int32_t selected = left_ ? ZelThumbCtrlGetSelectedPageCount(left_->Thumbnails()) : 0;
    // With nothing dragged this is a plain click: the frame gets the message with no list.
    if (selected == 0 || !dragged_) {
      FreeDragged();
      Up(m, w, 0);
    } else if (!AllPagesSelected()) {
      ZelIdxInfo* list = dragged_;
      dragged_ = nullptr;  // the frame takes it over
      Up(m, w, int64_t(reinterpret_cast<intptr_t>(list)));
    } else {
      // All the pages are selected, so the drop is ignored and the frame hears nothing.
      FreeDragged();
    }
    return 0;
  }
  // The other buttons pass on whatever was dragged; after a plain click the list is null and the
  // frame receives 0.
  ZelIdxInfo* list = dragged_;
  dragged_ = nullptr;
  Up(m, w, int64_t(reinterpret_cast<intptr_t>(list)));
  return 0;
}

}  // namespace zelmain
