// The frame's client window and its children: the layout rules as tables
// (columns, proportions, the widths a drop takes), then the real windows
// of a started viewer driven by real presses, moves and releases: a
// splitter dragged, the left window floated by its caption and docked
// again, its tabs, the rulers, and thumbnails dropped on the dust box.
#include <gtest/gtest.h>
#include <plat/ui/window_handle.h>
#include <testkit/wait.h>
#include <zelcmn/document.h>
#include <zelcmn/page_edit.h>
#include <zelmain/bm_tree.h>
#include <zelmain/messages.h>

#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTabBar>

#include "dock_layout.h"
#include "frame_messages.h"
#include "frame_wnd.h"
#include "geometry.h"
#include "left_wnd.h"
#include "page_image_wnd.h"
#include "viewer_program_support.h"
#include "zelmain_test_support.h"

namespace frame_windows_test {

namespace dock = zelmain::dock;
namespace leftpage = zelmain::leftpage;
using zelmain::applyDrop;
using zelmain::applySplitter;
using zelmain::computeDrop;
using zelmain::CZelLeftWnd;
using zelmain::CZelMainFrameWnd;
using zelmain::CZelPageImageWnd;
using zelmain::DockDrag;
using zelmain::DockDrop;
using zelmain::DockLayout;
using zelmain::DockSide;
using zelmain::layOutDocked;
using zelmain::rectHeight;
using zelmain::rectWidth;
using zelmain::showSide;
using zelmain::splitterAt;
using zelmain::splitterMoved;
using zelmaintest::ViewerProgram;

DockLayout leftDocked(int32_t width, int32_t height, int32_t leftWidth) {
  DockLayout l;
  l.client = RECT{0, 0, width, height};
  l.side[0] = DockSide{dock::Left, true, RECT{0, 0, leftWidth, height}};
  l.side[1] = DockSide{dock::Floating, false, RECT{}};
  layOutDocked(l);
  return l;
}

TEST(DockLayout, HidingTheOnlyDockedWindowWidensThePageToTheEdge) {
  DockLayout l = leftDocked(600, 400, 150);
  EXPECT_EQ(l.page.left, 155);
  showSide(l, 0, false);
  EXPECT_EQ(l.page.left, 0);
  EXPECT_EQ(l.page.right, 600);
  showSide(l, 0, true);
  EXPECT_EQ(l.page.left, 155);
  // At the right edge the page gives up the width and the band.
  l.side[0].style = dock::Right;
  layOutDocked(l);
  EXPECT_EQ(l.side[0].rect.left, 450);
  EXPECT_EQ(l.page.right, 445);
}

TEST(DockLayout, ASharedColumnKeepsItsProportionsAndTheUpperWindowAtLeast15) {
  struct Case {
    int32_t upper, newHeight, upperAfter;
  } cases[] = {{100, 800, 200}, {100, 400, 100}, {4, 400, 15}};
  for (const Case& c : cases) {
    DockLayout l;
    l.client = RECT{0, 0, 600, 400};
    l.side[0] = DockSide{dock::Left, true, RECT{0, 0, 150, c.upper}};
    l.side[1] = DockSide{dock::Left, true, RECT{0, c.upper + 5, 150, 400}};
    l.client.bottom = c.newHeight;
    layOutDocked(l);
    EXPECT_EQ(rectHeight(l.side[0].rect), c.upperAfter) << c.upper << " " << c.newHeight;
    EXPECT_EQ(l.side[1].rect.top, l.side[0].rect.bottom + 5);
    EXPECT_GE(l.side[1].rect.bottom, c.newHeight);
    EXPECT_EQ(l.page.left, 155);
  }
  // The splitter between them: its code, its limits, where it drops.
  DockLayout l;
  l.client = RECT{0, 0, 600, 400};
  l.side[0] = DockSide{dock::Left, true, RECT{0, 0, 150, 100}};
  l.side[1] = DockSide{dock::Left, true, RECT{0, 105, 150, 400}};
  layOutDocked(l);
  EXPECT_EQ(splitterAt(l, 50, 102), 3);
  EXPECT_EQ(splitterAt(l, 152, 50), 1);
  EXPECT_EQ(splitterMoved(l, 3, 100, -200), 15);
  EXPECT_EQ(splitterMoved(l, 3, 100, 900), 391);
  applySplitter(l, 3, 250);
  EXPECT_EQ(l.side[0].rect.bottom, 250);
  EXPECT_EQ(l.side[1].rect.top, 255);
}

TEST(DockLayout, ADropTakesItsWidthFromTheClientWhenThePageIsTooNarrow) {
  DockDrag d;
  d.which = 1;
  d.dockedSize = {150, 200};
  d.floatingSize = {100, 80};
  d.grabX = 5000, d.grabY = 2000;
  // A narrow client, the other window floating: half the width less 5.
  DockLayout l;
  l.client = RECT{0, 0, 120, 300};
  l.page = l.client;
  DockDrop drop = computeDrop(l, d, 10, 100);
  EXPECT_EQ(drop.style, dock::Left);
  EXPECT_EQ(rectWidth(drop.target), (120 - 5) / 2);
  // The other window docked at the left, the pointer at the right edge: a third less 10.
  l = leftDocked(200, 300, 60);
  drop = computeDrop(l, d, 195, 100);
  EXPECT_EQ(drop.style, dock::Right);
  EXPECT_EQ(rectWidth(drop.target), (200 - 10) / 3);
  // Over the other window's column, upper half: on top of it in its column.
  drop = computeDrop(l, d, 30, 40);
  EXPECT_EQ(drop.style, dock::Left);
  EXPECT_EQ(drop.target.top, 0);
  applyDrop(l, 1, drop);
  EXPECT_LT(l.side[1].rect.top, l.side[0].rect.top);
  // Outside: floating, the grab point under the pointer.
  drop = computeDrop(l, d, 500, 500);
  EXPECT_EQ(drop.style, dock::Floating);
  EXPECT_EQ(drop.feedback.left, 500 - 50);
  EXPECT_EQ(drop.feedback.top, 500 - 16);
}

class FrameWindows : public ViewerProgram {
 protected:
  void SetUp() override {
    ViewerProgram::SetUp();
    setRegistryNumber("Left", 20), setRegistryNumber("Top", 20);
    setRegistryNumber("Width", 800), setRegistryNumber("Height", 600);
  }
  CZelMainFrameWnd& client() { return *frame().Client(); }
  // The pointer at a point of a widget, then the event there.
  void pointer(QWidget* w, QPoint at, QEvent::Type type) {
    QCursor::setPos(w->mapToGlobal(at));
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
  }
};

TEST_F(FrameWindows, ASplitterDragMovesTheBorderOfTheDockedWindow) {
  ASSERT_TRUE(start({faxDocument("fax.tif", 2)}));
  CZelLeftWnd* left = client().LeftWnd();
  ASSERT_FALSE(left->isHidden());
  const int before = left->width();
  const QPoint at(left->geometry().right() + 3, 100);
  pointer(&client(), at, QEvent::MouseButtonPress);
  pointer(&client(), at + QPoint(40, 0), QEvent::MouseMove);
  pointer(&client(), at + QPoint(40, 0), QEvent::MouseButtonRelease);
  EXPECT_EQ(left->width(), before + 40);
  EXPECT_EQ(client().PageImageWnd()->geometry().left(), left->geometry().right() + 1 + 5);
}

TEST_F(FrameWindows, TheLeftWindowFloatsWhenItsCaptionIsDraggedOutAndDocksAgain) {
  ASSERT_TRUE(start({faxDocument("fax.tif", 2)}));
  CZelLeftWnd* left = client().LeftWnd();
  const QPoint grab(30, 10);
  pointer(left, grab, QEvent::MouseButtonPress);
  const QPoint outside = client().mapToGlobal(QPoint(client().width() + 120, 150));
  pointer(left, left->mapFromGlobal(outside), QEvent::MouseMove);
  pointer(left, left->mapFromGlobal(outside), QEvent::MouseButtonRelease);
  ASSERT_TRUE(left->isWindow());
  EXPECT_EQ(client().SideStyle(CZelMainFrameWnd::LeftSide), dock::Floating);
  // The page takes the client's whole width.
  EXPECT_EQ(client().PageImageWnd()->geometry().left(), 0);
  const QPoint grabbed = outside - left->geometry().topLeft();
  EXPECT_NEAR(grabbed.x(), grab.x() * left->width() / std::max(1, left->DockedSize().width()), 2);
  // The thumbnails and the tab survive.
  EXPECT_NE(left->Thumbnails(), nullptr);
  EXPECT_EQ(left->CurrentPage(), leftpage::Thumbnails);
  // Saved at close as floating, with its rectangle.
  EXPECT_EQ(client().GetLeftWndSaveRect(false).left, left->geometry().left());
}

TEST_F(FrameWindows, TheTabsTellTheFrameWhichPageAndTheRulersLeaveTheirStrips) {
  ASSERT_TRUE(start({faxDocument("fax.tif", 2)}));
  CZelLeftWnd* left = client().LeftWnd();
  left->Tabs()->setCurrentIndex(1);
  QCoreApplication::processEvents();
  EXPECT_EQ(left->CurrentPage(), leftpage::Bookmarks);
  EXPECT_FALSE(left->BookmarkTree()->isHidden());
  EXPECT_TRUE(left->Thumbnails()->isHidden());
  left->ShowPage(99);
  EXPECT_EQ(left->CurrentPage(), 99);
  EXPECT_FALSE(left->BookmarkTree()->isHidden());
  CZelPageImageWnd* page = client().PageImageWnd();
  page->ShowRulers(false);
  EXPECT_EQ(page->PageView()->geometry().topLeft(), QPoint(2, 2));
  page->ShowRulers(true);
  RECT h{}, v{};
  ZelRulerGetClientRectInParent(page->HorizontalRuler(), &h);
  ZelRulerGetClientRectInParent(page->VerticalRuler(), &v);
  EXPECT_EQ(page->PageView()->geometry().top(), h.bottom);
  EXPECT_EQ(page->PageView()->geometry().left(), v.right);
  // 11340 from the client reaches the bookmark tree as 11045.
  EXPECT_EQ(frame_msg::sendTo(client().Handle(), frame_msg::BookmarkSelectUp, 1, 0),
            frame_msg::sendTo(ZelBmTreeGetHwnd(left->BookmarkTree()), zelmsg::BookmarkSelect, 1, 0));
}

// Thumbnails dropped on the dust box: the frame is told with the pages
// only in the editing modes, and never when every page is selected.
TEST_F(FrameWindows, ThumbnailsOnTheDustBoxDeletePagesOnlyInTheEditingModes) {
  const std::string fax = faxDocument("fax.tif", 3);
  for (const char* mode : {"", "/Ov"}) {
    SCOPED_TRACE(mode);
    ASSERT_TRUE(start(std::string(mode).empty() ? std::vector<std::string>{fax} : std::vector<std::string>{mode, fax}));
    std::vector<int64_t> told;
    frame().onMessage(frame_msg::PluginDustBox, [&](uint64_t, int64_t l) {
      uint32_t n = 0;
      if (l) ZelILGetIdxItemCount(reinterpret_cast<ZelIdxInfo*>(intptr_t(l)), &n);
      told.push_back(n);
      if (l) ZelILDeletePageImgIdx(reinterpret_cast<ZelIdxInfo*>(intptr_t(l)));
      return int64_t(0);
    });
    QWidget* bar = client().PluginBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_FALSE(bar->isHidden());
    // Page 2 selected, then dropped over the dust box.
    ZelThumbInfo sel{};
    ZelILCreateIdxInfo(&sel.selection);
    ZelILAddIdxItemToTop(sel.selection, reinterpret_cast<void*>(intptr_t(2)));
    sel.flags = zelthumb::Selection;
    ZelThumbCtrlSetInfo(frame().Thumbnails(), &sel);
    QCursor::setPos(bar->mapToGlobal(QPoint(30, bar->height() / 2)));
    frame_msg::sendTo(client().Handle(), zelmsg::PageDragLeft, 0, 1);
    EXPECT_EQ(client().HoverCode(), 1);
    frame_msg::sendTo(client().Handle(), zelmsg::PageDragOutside, 0, 0);
    if (std::string(mode).empty()) {
      EXPECT_EQ(told, std::vector<int64_t>({1}));
    } else {
      EXPECT_TRUE(told.empty());
    }
    stop();
  }
}

}  // namespace frame_windows_test

namespace frame_windows_test {

// A floating left window that the window manager drags by its title bar
// (the window following the pointer) docks where it comes to rest over the
// client's left edge; one that rests outside stays where it was let go.
TEST_F(FrameWindows, AFloatingWindowDraggedByTheWindowManagerDocksAtAnEdge) {
  setRegistryNumber("LeftStyle", dock::Floating);
  setRegistryNumber("LeftScrLeft", 900), setRegistryNumber("LeftScrTop", 100);
  setRegistryNumber("LeftScrWidth", 160), setRegistryNumber("LeftScrHeight", 300);
  ASSERT_TRUE(start({faxDocument("fax.tif", 2)}));
  CZelLeftWnd* left = client().LeftWnd();
  ASSERT_TRUE(left->isWindow());
  auto wmMove = [&](QPoint to) {
    const QPoint grab(40, -10);  // on the title bar above the client area
    QCursor::setPos(to + grab);
    left->move(to);
    QCoreApplication::processEvents();
  };
  // Let go outside the client: it stays floating there.
  wmMove(QPoint(1000, 120));
  wmMove(QPoint(1010, 130));
  EXPECT_TRUE(client().CaptionDragging());
  EXPECT_TRUE(testkit::waitUntil([&] {
    QCoreApplication::processEvents();
    return !client().CaptionDragging();
  }));
  EXPECT_TRUE(left->isWindow());
  EXPECT_EQ(left->pos(), QPoint(1010, 130));
  // Over the client's left edge: docked at the left.
  const QPoint edge = client().mapToGlobal(QPoint(10, 100));
  wmMove(edge - QPoint(40, -10) - QPoint(5, 0));
  wmMove(edge - QPoint(40, -10));
  EXPECT_TRUE(testkit::waitUntil([&] {
    QCoreApplication::processEvents();
    return !left->isWindow();
  }));
  EXPECT_EQ(client().SideStyle(CZelMainFrameWnd::LeftSide), dock::Left);
  // The client lays its windows out again from a posted request, which a
  // loaded machine may run a little after the dock itself.
  EXPECT_TRUE(testkit::waitUntil([&] {
    QCoreApplication::processEvents();
    return client().PageImageWnd()->geometry().left() == left->geometry().right() + 1 + 5;
  }));
  EXPECT_EQ(client().PageImageWnd()->geometry().left(), left->geometry().right() + 1 + 5);
}

}  // namespace frame_windows_test
