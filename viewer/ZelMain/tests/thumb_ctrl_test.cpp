// The thumbnail control: the layout and record by table, the selection
// rules, lazy thumbnails counted at the stand-in library, and real presses,
// drags and keys on the visible-area rectangle, the size corner and the
// pages, with the notices the host receives.
#include <plat/ui/metrics.h>
#include <plat/ui/scroll_bar.h>
#include <plat/ui/script_controls.h>
#include <testkit/wait.h>
#include <zelcmn/page_edit.h>
#include <zelmain/messages.h>
#include <zelmain/thumb_ctrl.h>

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>
#include <set>

#include "cell_grid.h"
#include "thumb_ctrl_wnd.h"
#include "zelmain_test_support.h"

namespace thumb_ctrl_test {

using zelmaintest::click;
using zelmaintest::drag;
using zelmaintest::FakeLibrary;
using zelmaintest::FakePage;
using zelmaintest::Host;
using zelmaintest::ImageList;
using zelmaintest::moveTo;
using zelmaintest::Notice;
using zelmaintest::press;
using zelmaintest::release;
using zelmain::CZelThumbCtrl;

class Thumbs : public ::testing::Test {
 protected:
  // A control of 250 x 1000 over `pages` square pages of 400 pixels, cells of
  // 100 x 150, thumbnails shown.
  CZelThumbCtrl* make(int pages, int32_t pageMoves = 1) {
    lib.pages.assign(size_t(pages), FakePage{400, 400, 200, 200});
    list = std::make_unique<ImageList>(lib.image());
    ZelThumbInfo i{};
    i.imageList = list->list;
    i.thumbWidth = 88, i.thumbHeight = 120;
    i.showImages = 1;
    i.pageMoves = pageMoves;
    i.zoom = 10000;
    i.flags = zelthumb::ImageList | zelthumb::ThumbSize | zelthumb::ShowImages | zelthumb::PageMoves | zelthumb::Zoom;
    const RECT r{0, 0, 250, 1000};
    made = ZelThumbCtrlCreate(&host, &r, &i);
    c = zelmain::thumbCtrlOf(made);
    EXPECT_NE(c, nullptr);
    // The thumbnail height that makes the cell 150 high in this font.
    i.thumbHeight = 120 + 150 - c->CellHeight();
    i.flags = zelthumb::ThumbSize;
    ZelThumbCtrlSetInfo(made, &i);
    // A new document's first paint draws no cells; the next one does.
    c->repaint();
    c->repaint();
    EXPECT_EQ(std::pair(c->CellWidth(), c->CellHeight()), std::pair(100, 150));
    host.clear();
    return c;
  }
  void TearDown() override { ZelThumbCtrlDelete(made); }
  QPoint centreOf(int32_t page) const {
    const RECT r = c->CellOfPage(page);
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2 - 20);
  }
  void setCurrent(int32_t page) {
    ZelThumbInfo i{};
    i.currentPage = page;
    i.flags = zelthumb::CurrentPage;
    ZelThumbCtrlSetInfo(made, &i);
    c->repaint();
  }
  FakeLibrary lib;
  Host host{300, 1050};
  std::unique_ptr<ImageList> list;
  QWidget* made = nullptr;
  CZelThumbCtrl* c = nullptr;
};

TEST_F(Thumbs, LayoutByPageCountAndScrolling) {
  struct Case {
    int pages;
    int32_t columns, rows, top, range;
    bool bar;
  };
  for (const Case& k : {Case{10, 2, 6, 1, 0, false}, Case{20, (250 - 17) / 100, 6, 1, 10 * 150, true}}) {
    SCOPED_TRACE(k.pages);
    make(k.pages);
    EXPECT_EQ(c->Columns(), k.columns);
    EXPECT_EQ(c->Rows(), k.rows);
    EXPECT_EQ(c->TopIndex(), k.top);
    EXPECT_EQ(c->BarShown(), k.bar);
    if (k.bar) { EXPECT_EQ(c->Bar()->scrollInfo().max, k.range); }
    ZelThumbCtrlDelete(made);
    made = nullptr;
  }
  make(20);
  // A page out of view is brought in: ch x (page / columns - 1), held to
  // the last screenful (range - client height + 1).
  setCurrent(15);
  EXPECT_EQ(c->Position(), std::min(150 * (15 / 2 - 1), 1500 - 1000 + 1));
  EXPECT_EQ(c->TopIndex(), 2 * (501 / 150) + 1);
  setCurrent(9);  // in view: no scrolling
  EXPECT_EQ(c->Position(), 501);
  setCurrent(3);
  EXPECT_EQ(c->Position(), 150 * (3 / 2 - 1));
  // The scroll bar's lines and pages.
  plat::ui::script::clickScrollPart(c->Bar(), plat::ui::script::ScrollPart::LineDown);
  EXPECT_EQ(c->Position(), 150);
  plat::ui::script::clickScrollPart(c->Bar(), plat::ui::script::ScrollPart::PageDown);
  EXPECT_EQ(c->Position(), 501);
  plat::ui::script::clickScrollPart(c->Bar(), plat::ui::script::ScrollPart::LineUp);
  EXPECT_EQ(c->Position(), 351);
  EXPECT_EQ(c->TopIndex(), 2 * (351 / 150) + 1);
  // The top index through the record with one column: index i at i cell heights.
  ZelThumbInfo w{};
  w.thumbWidth = 200, w.thumbHeight = 50;
  w.flags = zelthumb::ThumbSize;
  ZelThumbCtrlSetInfo(made, &w);
  c->repaint();
  ASSERT_EQ(c->Columns(), 1);
  w.topIndex = 7;
  w.flags = zelthumb::TopIndex;
  ZelThumbCtrlSetInfo(made, &w);
  EXPECT_EQ(c->Position(), 7 * c->CellHeight());
}

TEST_F(Thumbs, RecordFlagsSetAndReadAloneAndTogether) {
  make(10);
  ZelIdxInfo* sel = nullptr;
  zelmain::storeNumbers(sel, {2, 5});
  ZelThumbInfo all{};
  all.imageNumber = 1, all.currentPage = 4, all.zoom = 25000, all.thumbWidth = 90, all.thumbHeight = 80;
  all.visibleLeft = 1, all.visibleTop = 2, all.visibleRight = 30, all.visibleBottom = 40;
  all.showImages = 1, all.selection = sel, all.topIndex = 3, all.pageMoves = 2;
  all.font = plat::gfx::fonts::defaultGuiFont();
  all.font.lfHeight = -15;
  all.antOnThumbs = 1, all.antMode = 3;
  all.colours.colour[2] = 0x123456;
  all.colours.flags = 0x4;
  // Each flag alone takes its field and reports it alone.
  const uint32_t flags[] = {zelthumb::Zoom,     zelthumb::ThumbSize,  zelthumb::VisibleArea, zelthumb::ShowImages,
                            zelthumb::PageMoves, zelthumb::Font,      zelthumb::AntOnThumbs, zelthumb::Colours,
                            zelthumb::AntMode,  zelthumb::CurrentPage, zelthumb::Selection};
  for (uint32_t f : flags) {
    SCOPED_TRACE(f);
    ZelThumbInfo in = all;
    in.flags = f;
    ASSERT_EQ(ZelThumbCtrlSetInfo(made, &in), 1);
    ZelThumbInfo out{};
    out.colours.flags = 0xFF;
    out.flags = f;
    ASSERT_EQ(ZelThumbCtrlGetInfo(made, &out), 1);
    ZelThumbInfo untouched{};
    untouched.colours.flags = 0xFF;
    untouched.flags = f;
    // What the flag chose changed; the rest of the record stayed zero.
    EXPECT_NE(std::memcmp(&out, &untouched, sizeof out), 0);
    if (f == zelthumb::Zoom) { EXPECT_EQ(out.zoom, 25000); }
    if (f == zelthumb::ThumbSize) { EXPECT_EQ(std::pair(out.thumbWidth, out.thumbHeight), std::pair(90, 80)); }
    if (f == zelthumb::VisibleArea) { EXPECT_EQ(out.visibleRight, 30); }
    if (f == zelthumb::Font) { EXPECT_EQ(out.font.lfHeight, -15); }
    if (f == zelthumb::Colours) { EXPECT_EQ(out.colours.colour[2], 0x123456u); }
    if (f == zelthumb::CurrentPage) { EXPECT_EQ(out.currentPage, 4); }
    if (f == zelthumb::Selection) { EXPECT_EQ(out.selection, sel); }
    EXPECT_EQ(out.imageList, nullptr);
  }
  // All at once read back all at once; the selection list stays the control's.
  ZelThumbInfo out{};
  out.colours.flags = 0xFF;
  out.flags = 0xFFFF;
  ASSERT_EQ(ZelThumbCtrlGetInfo(made, &out), 1);
  EXPECT_EQ(out.imageList, list->list);
  EXPECT_EQ(std::vector<int32_t>({out.zoom, out.thumbWidth, out.showImages, out.pageMoves, out.antOnThumbs, out.antMode}),
            std::vector<int32_t>({25000, 90, 1, 2, 1, 3}));
  EXPECT_EQ(zelmain::numbersOf(out.selection), std::vector<int32_t>({2, 5}));
  EXPECT_EQ(out.displayMode, 0);  // set only
  // A new image list: page 1 current, no selection.
  ZelThumbInfo again{};
  again.imageList = list->list;
  again.flags = zelthumb::ImageList;
  ZelThumbCtrlSetInfo(made, &again);
  EXPECT_EQ(c->Selection(), std::vector<int32_t>{});
  again.imageNumber = 1;
  again.flags = zelthumb::ImageNumber;
  ZelThumbCtrlSetInfo(made, &again);
  EXPECT_EQ(c->Selection(), std::vector<int32_t>{1});
}

TEST_F(Thumbs, TheLeftWindowsDefaults) {
  // What the frame's left window gives at creation: 0x0A18 with 10000, 120, 120, 1 and 1.
  lib.pages.assign(3, FakePage{});
  ZelThumbInfo i{};
  i.zoom = 10000, i.thumbWidth = i.thumbHeight = 120, i.pageMoves = 1, i.displayMode = 1;
  i.flags = 0x0A18;
  const RECT r{0, 0, 200, 600};
  made = ZelThumbCtrlCreate(&host, &r, &i);
  c = zelmain::thumbCtrlOf(made);
  ASSERT_NE(c, nullptr);
  ZelThumbInfo got{};
  got.flags = 0xFFFF;
  ASSERT_EQ(ZelThumbCtrlGetInfo(made, &got), 1);
  EXPECT_EQ(std::vector<int32_t>({got.zoom, got.thumbWidth, got.thumbHeight, got.pageMoves, got.showImages}),
            std::vector<int32_t>({10000, 120, 120, 1, 0}));
  EXPECT_EQ(got.displayMode, 0);  // set only
  // Without an image the control paints its background only.
  c->repaint();
  EXPECT_EQ(c->TopIndex(), 0);
  EXPECT_EQ(c->Picture().pixel(100, 300), plat::gfx::Rgb::fromColorRef(plat::ui::metrics::systemColour(
                                                plat::ui::metrics::COLOR_APPWORKSPACE)));
  EXPECT_EQ(lib.count("thumb"), 0);
}

TEST_F(Thumbs, SelectionRulesAndClicks) {
  struct Case {
    std::vector<int32_t> before;
    bool range;
    int32_t page;
    std::vector<int32_t> after;
  };
  for (const Case& k : {Case{{3, 4}, true, 7, {3, 4, 5, 6, 7}}, Case{{3, 4, 5}, true, 4, {4}},
                        Case{{5}, true, 2, {2, 3, 4, 5}}, Case{{}, true, 6, {6}}, Case{{4}, false, 4, {4}},
                        Case{{4}, false, 2, {2, 4}}, Case{{2, 4, 6}, false, 4, {2, 6}},
                        Case{{2, 6}, false, 4, {2, 4, 6}}}) {
    EXPECT_EQ(k.range ? zelmain::rangeSelection(k.before, k.page) : zelmain::toggledSelection(k.before, k.page),
              k.after);
  }
  make(10);
  click(c, centreOf(3));
  EXPECT_EQ(c->Selection(), std::vector<int32_t>{3});
  ASSERT_EQ(host.of(zelmsg::CurrentPageClicked).size(), 1u);
  EXPECT_EQ(host.of(zelmsg::CurrentPageClicked)[0].lParam, 3);
  click(c, centreOf(4), Qt::ControlModifier);
  click(c, centreOf(7), Qt::ShiftModifier);
  EXPECT_EQ(c->Selection(), std::vector<int32_t>({3, 4, 5, 6, 7}));
  EXPECT_EQ(ZelThumbCtrlGetSelectedPageCount(made), 5);
  // A press on a selected page keeps the selection until the release.
  press(c, centreOf(5));
  EXPECT_EQ(c->Selection().size(), 5u);
  release(c, centreOf(5));
  EXPECT_EQ(c->Selection(), std::vector<int32_t>{5});
  EXPECT_EQ(host.of(zelmsg::CurrentPageClicked).back().lParam, 5);
  // Ctrl on the only selected page keeps it; beyond the last page nothing happens.
  click(c, centreOf(5), Qt::ControlModifier);
  EXPECT_EQ(c->Selection(), std::vector<int32_t>{5});
  click(c, QPoint(150, 5 * 150 + 40));
  EXPECT_EQ(c->Selection(), std::vector<int32_t>{5});
  ZelThumbCtrlSelecteAllPage(made);
  EXPECT_EQ(ZelThumbCtrlGetSelectedPageCount(made), 10);
  ZelIdxInfo* pages = ZelThumbCtrlGetSelectedPage(made);
  uint32_t n = 0;
  ZelILGetPageImgIdxItemCount(pages, &n);
  EXPECT_EQ(n, 10u);
  ZelILDeletePageImgIdx(pages);
  ZelThumbCtrlCancelSelectedPage(made);
  EXPECT_EQ(c->Selection(), std::vector<int32_t>{5});
  // The right button asks for the context menu.
  press(c, centreOf(2), {}, Qt::RightButton);
  ASSERT_EQ(host.of(zelmsg::ContextMenu).size(), 1u);
  EXPECT_EQ(host.of(zelmsg::ContextMenu)[0].lParam, zelmsg::ThumbMenu);
}

TEST_F(Thumbs, ThumbnailsLoadLazilyForVisibleCells) {
  lib.pages.assign(60, FakePage{400, 400, 200, 200});
  lib.pages[2].noThumb = true;
  list = std::make_unique<ImageList>(lib.image());
  // Without the show-images switch (off until the owner sets it) nothing is fetched.
  ZelThumbInfo i{};
  i.imageList = list->list;
  i.thumbWidth = 88, i.thumbHeight = 90;
  i.flags = zelthumb::ImageList | zelthumb::ThumbSize;
  const RECT r{0, 0, 250, 600};
  made = ZelThumbCtrlCreate(&host, &r, &i);
  c = zelmain::thumbCtrlOf(made);
  c->repaint();
  EXPECT_EQ(lib.count("thumb"), 0);
  i.showImages = 1;
  i.flags = zelthumb::ShowImages;
  ZelThumbCtrlSetInfo(made, &i);
  c->repaint();
  // Only the cells in view, each once; every page but the current one released again.
  std::set<int32_t> fetched(lib.thumbsFetched.begin(), lib.thumbsFetched.end());
  const int32_t shownRows = (600 + c->CellHeight() - 1) / c->CellHeight();
  EXPECT_EQ(int32_t(lib.thumbsFetched.size()), 2 * shownRows - 1);
  EXPECT_EQ(*fetched.rbegin(), 2 * shownRows);
  EXPECT_EQ(lib.count("unmap"), 2 * shownRows - 2);  // page 3 never fetched, page 1 current
  EXPECT_EQ(lib.loaded, std::set<int32_t>{1});
  // Page 3's thumbnail cannot be built: a white numbered box two thirds of the thumbnail wide.
  const RECT cell = c->CellOfPage(3);
  const RECT box{cell.left + 6, cell.top + 6, cell.left + 6 + 88, cell.top + 6 + 90};
  const RECT pic = zelmain::pictureRect(box, 0, 0);
  EXPECT_EQ(pic.right - pic.left, 58);
  EXPECT_EQ(c->Picture().pixel(pic.left + 3, pic.top + 3), (plat::gfx::Rgb{255, 255, 255}));
  EXPECT_NE(c->Picture().pixel(box.left + 2, pic.top + 3), (plat::gfx::Rgb{255, 255, 255}));
  // Dragging the thumb fetches nothing on the way: only the cells in view
  // before it moves and once it is let go.
  QCoreApplication::processEvents();
  lib.thumbsFetched.clear();
  plat::ui::script::dragThumb(c->Bar(), c->Bar()->scrollInfo().max, 6);
  c->repaint();
  const int32_t top = c->TopIndex();
  for (int32_t p : lib.thumbsFetched) {
    EXPECT_TRUE(p <= 2 * shownRows || (p >= top && p < top + 2 * (shownRows + 1))) << p;
  }
  EXPECT_GT(lib.thumbsFetched.size(), 0u);
}

// The page view beside the strip paints a new document first: the strip's
// first paint draws only its background, and its cells with their
// thumbnails follow by themselves in the next turn of the event loop.
TEST_F(Thumbs, TheFirstPaintOfADocumentLeavesTheThumbnailsToTheNextTurn) {
  lib.pages.assign(4, FakePage{400, 400, 200, 200});
  list = std::make_unique<ImageList>(lib.image());
  ZelThumbInfo i{};
  i.imageList = list->list;
  i.thumbWidth = 88, i.thumbHeight = 90;
  i.showImages = 1;
  i.flags = zelthumb::ImageList | zelthumb::ThumbSize | zelthumb::ShowImages;
  const RECT r{0, 0, 250, 600};
  made = ZelThumbCtrlCreate(&host, &r, &i);
  c = zelmain::thumbCtrlOf(made);
  c->repaint();
  EXPECT_EQ(lib.count("thumb"), 0);
  EXPECT_TRUE(testkit::waitUntil([&] {
    QCoreApplication::processEvents();
    return lib.count("thumb") >= 4;
  }));
}

TEST_F(Thumbs, VisibleAreaMovedCentredAndResizedByItsCorner) {
  make(4);
  ZelThumbInfo i{};
  i.visibleLeft = 0, i.visibleTop = 0, i.visibleRight = 200, i.visibleBottom = 200;
  i.flags = zelthumb::VisibleArea;
  ZelThumbCtrlSetInfo(made, &i);
  c->repaint();
  const RECT image = c->CurrentImageRect();
  const RECT v = c->VisibleAreaRect();
  ASSERT_FALSE(image.right <= image.left);
  EXPECT_EQ(v.right - v.left, (image.right - image.left) / 2);
  // Moving the rectangle past the image's edge stops it there, its size unchanged.
  drag(c, QPoint(v.left + 10, v.top + 10), QPoint(v.left + 300, v.top + 10));
  ASSERT_GE(host.of(zelmsg::VisibleAreaChanged).size(), 1u);
  EXPECT_EQ(host.of(zelmsg::VisibleAreaChanged)[0].wParam, zelmsg::FromThumbCtrl);
  ZelThumbInfo got{};
  got.flags = zelthumb::VisibleArea;
  ZelThumbCtrlGetInfo(made, &got);
  EXPECT_EQ(got.visibleRight - got.visibleLeft, 200);
  EXPECT_EQ(got.visibleRight, 400);
  // A click on the current page's image selects it; once it is selected a
  // click centres the area there, clamped at the edges.
  click(c, QPoint(image.left + 2, image.top + 2));
  ZelThumbCtrlGetInfo(made, &got);
  EXPECT_EQ(got.visibleLeft, 200);
  click(c, QPoint(image.left + 2, image.top + 2));
  ZelThumbCtrlGetInfo(made, &got);
  EXPECT_EQ(std::pair(got.visibleLeft, got.visibleTop), std::pair(0, 0));
  // The bottom-right corner dragged to half the width: twice the zoom, anchored top-left.
  i.visibleRight = 400, i.visibleBottom = 400;
  ZelThumbCtrlSetInfo(made, &i);
  c->repaint();
  const RECT whole = c->VisibleAreaRect();
  host.clear();
  drag(c, QPoint(whole.right, whole.bottom),
       QPoint(whole.left + (whole.right - whole.left) / 2, whole.top + (whole.bottom - whole.top) / 2));
  ASSERT_EQ(host.of(zelmsg::DisplayInfo).size(), 1u);
  const Notice z = host.of(zelmsg::DisplayInfo)[0];
  EXPECT_EQ(z.wParam, zelmsg::FromThumbCtrl);
  EXPECT_EQ(z.words, (std::array<int32_t, 5>{0, 20000, 0, 0, 4}));
}

TEST_F(Thumbs, SizeDragGivesSquareThumbnailsFrom50To200) {
  make(4);
  const RECT cell = c->CellOfPage(1);
  const QPoint corner(cell.right - 5, cell.bottom - 5);
  struct Case {
    QPoint by;
    int32_t size;
  };
  for (const Case& k : {Case{QPoint(500, 10), 200}, Case{QPoint(-300, -300), 50}}) {
    host.clear();
    const RECT now = c->CellOfPage(1);
    drag(c, QPoint(now.right - 5, now.bottom - 5), QPoint(now.right - 5, now.bottom - 5) + k.by);
    ASSERT_EQ(host.of(zelmsg::ThumbSizeChanged).size(), 1u);
    EXPECT_EQ(host.of(zelmsg::ThumbSizeChanged)[0].lParam, k.size);
    ZelThumbInfo got{};
    got.flags = zelthumb::ThumbSize;
    ZelThumbCtrlGetInfo(made, &got);
    EXPECT_EQ(std::pair(got.thumbWidth, got.thumbHeight), std::pair(k.size, k.size));
    c->repaint();
  }
  (void)corner;
}

TEST_F(Thumbs, PageDragAndDrop) {
  make(10);
  const RECT three = c->CellOfPage(3);
  const QPoint from = centreOf(3);
  const QPoint ownRightHalf(three.right - 10, from.y());
  // Onto its own right half: no move; with Ctrl a copy before page 4.
  drag(c, from, ownRightHalf);
  EXPECT_TRUE(host.of(zelmsg::PagesMove).empty());
  drag(c, from, ownRightHalf, Qt::ControlModifier);
  ASSERT_EQ(host.of(zelmsg::PagesCopy).size(), 1u);
  EXPECT_EQ(host.of(zelmsg::PagesCopy)[0].wParam, 4u);
  // Onto the left half of page 6: moved before it.
  const RECT six = c->CellOfPage(6);
  drag(c, from, QPoint(six.left + 10, (six.top + six.bottom) / 2));
  ASSERT_EQ(host.of(zelmsg::PagesMove).size(), 1u);
  EXPECT_EQ(host.of(zelmsg::PagesMove)[0].wParam, 6u);
  // Out of the control: 11032 on leaving, 11033 at the drop.
  host.clear();
  drag(c, from, QPoint(400, from.y()));
  ASSERT_EQ(host.of(zelmsg::PageDragLeft).size(), 1u);
  EXPECT_EQ(host.of(zelmsg::PageDragLeft)[0].lParam, 1);
  EXPECT_EQ(host.of(zelmsg::PageDragOutside).size(), 1u);
  EXPECT_TRUE(host.of(zelmsg::PagesMove).empty());
  // Without page moves nothing is dropped.
  ZelThumbInfo i{};
  i.flags = zelthumb::PageMoves;
  ZelThumbCtrlSetInfo(made, &i);
  host.clear();
  drag(c, from, QPoint(six.left + 10, (six.top + six.bottom) / 2));
  EXPECT_TRUE(host.of(zelmsg::PagesMove).empty());
}

TEST_F(Thumbs, DragScrollsByItselfAtTheEdgeWithoutLoading) {
  make(20);
  setCurrent(20);
  ASSERT_GT(c->Position(), 0);
  const QPoint from = centreOf(17);
  const int32_t start = c->Position();
  press(c, from);  // page 17 becomes current
  QCoreApplication::processEvents();
  lib.thumbsFetched.clear();
  moveTo(c, QPoint(from.x(), 0));
  EXPECT_TRUE(c->AutoScrolling());
  // On the way only the current page's built files give a thumbnail.
  ASSERT_TRUE(testkit::waitUntil([&] {
    QCoreApplication::processEvents();
    return c->Position() < start && c->AutoScrolling();
  }));
  for (int32_t p : lib.thumbsFetched) EXPECT_EQ(p, 17);
  // The pointer rests at the edge: the strip runs up to the first row and stops.
  EXPECT_TRUE(testkit::waitUntil([&] {
    QCoreApplication::processEvents();
    return c->Position() == 0 && !c->AutoScrolling();
  }));
  EXPECT_EQ(c->TopIndex(), 1);
  release(c, QPoint(from.x(), 0));
  c->repaint();
  EXPECT_GT(lib.thumbsFetched.size(), 2u);
}

TEST_F(Thumbs, NullControlsAndEmptyImages) {
  ZelThumbInfo i{};
  EXPECT_EQ(ZelThumbCtrlSetInfo(nullptr, &i), 0);
  EXPECT_EQ(ZelThumbCtrlGetInfo(nullptr, &i), 0);
  EXPECT_EQ(ZelThumbCtrlShow(nullptr, 1), 0);
  EXPECT_EQ(ZelThumbCtrlRefresh(nullptr, 1), 0);
  EXPECT_EQ(ZelThumbCtrlGetSelectedPage(nullptr), nullptr);
  EXPECT_EQ(ZelThumbCtrlGetSelectedPageCount(nullptr), 0);
  EXPECT_EQ(ZelThumbCtrlIsVisible(nullptr), 0);
  EXPECT_EQ(ZelThumbCtrlEnableDraw(nullptr, 1), -1);
  EXPECT_EQ(ZelThumbCtrlCreate(nullptr, nullptr, &i), nullptr);
  ZelThumbCtrlDelete(nullptr);
  ZelThumbCtrlSelecteAllPage(nullptr);
  // An image without pages: the background only, no selection, clicks do nothing.
  make(0);
  EXPECT_EQ(c->Selection(), std::vector<int32_t>{});
  click(c, QPoint(50, 50));
  EXPECT_TRUE(host.notices.empty());
  EXPECT_EQ(ZelThumbCtrlGetSelectedPage(made), nullptr);
  // A new parent by its handle; none without a control or a parent.
  Host other{100, 100};
  EXPECT_EQ(ZelThumbCtrlSetParent(nullptr, other.handle()), 0);
  EXPECT_EQ(ZelThumbCtrlSetParent(made, 0), 0);
  EXPECT_EQ(ZelThumbCtrlSetParent(made, other.handle()), 1);
  EXPECT_EQ(made->parentWidget(), &other);
  EXPECT_TRUE(made->isVisible());
  const RECT to{5, 6, 105, 206};
  EXPECT_EQ(ZelThumbCtrlSetRect(made, &to), 1);
  EXPECT_EQ(made->geometry(), QRect(5, 6, 100, 200));
  ASSERT_EQ(ZelThumbCtrlSetParent(made, host.handle()), 1);
  // Frozen drawing keeps the picture.
  EXPECT_EQ(ZelThumbCtrlEnableDraw(made, 0), 0);
  EXPECT_EQ(ZelThumbCtrlShow(made, 0), 1);
  EXPECT_EQ(ZelThumbCtrlIsVisible(made), 0);
}

}  // namespace thumb_ctrl_test
