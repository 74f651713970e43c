// The page list window in grid and trash-box mode over stand-in pages: the
// record, the cell size and layout, real clicks, arrow keys and thumb
// drags with the notices the host receives, and the trash-box host.
#include <plat/gfx/dc.h>
#include <plat/ui/scroll_bar.h>
#include <plat/ui/script_controls.h>
#include <zelmain/image_list.h>
#include <zelmain/record_handles.h>

#include <QApplication>
#include <QKeyEvent>

#include "cell_grid.h"
#include "image_list_wnd.h"
#include "zelmain_test_support.h"

namespace image_list_test {

using zelmaintest::click;
using zelmaintest::FakeLibrary;
using zelmaintest::FakePage;
using zelmaintest::Host;
using zelmaintest::ImageList;
using zelmaintest::Notice;
using zelmain::CZelImageListWnd;

class PageList : public ::testing::Test {
 protected:
  CZelImageListWnd* make(int pages, int32_t thumb = 75, int width = 300, int height = 200) {
    lib.pages.assign(size_t(pages), FakePage{400, 400, 200, 200});
    list = std::make_unique<ImageList>(lib.image());
    ZelImageListInfo i{};
    i.imageList = ZelMainRecordHandle(list->list);
    i.thumbWidth = i.thumbHeight = thumb;
    i.mask = zelimagelist::ImageList | zelimagelist::ThumbSize;
    w.reset(CZelImageListWnd::Create(&host, RECT{0, 0, width, height}, i));
    w->repaint();
    host.clear();
    return w.get();
  }
  void key(int k) {
    QKeyEvent p(QEvent::KeyPress, k, Qt::NoModifier), r(QEvent::KeyRelease, k, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &p);
    QApplication::sendEvent(w.get(), &r);
  }
  std::vector<int64_t> changes() const {
    std::vector<int64_t> out;
    for (const Notice& n : host.of(zelimagelist::SelChange)) out.push_back(n.lParam);
    return out;
  }
  FakeLibrary lib;
  Host host{400, 300};
  std::unique_ptr<ImageList> list;
  std::unique_ptr<CZelImageListWnd> w;
};

TEST_F(PageList, RecordAndCellSize) {
  static_assert(sizeof(ZelImageListInfo) == 100);
  make(10);
  // The cell never narrower than seven X and the margins, whatever the thumbnail width.
  ZelImageListInfo i{};
  i.thumbWidth = 4, i.thumbHeight = 50;
  i.mask = zelimagelist::ThumbSize;
  w->SetInfo(i);
  plat::gfx::Surface s = plat::gfx::Surface::create(1, 1, plat::gfx::PixelFormat::Bgr24);
  plat::gfx::DeviceContext dc(s);
  dc.setFont(plat::gfx::fonts::fromLogFont(plat::gfx::fonts::defaultGuiFont()));
  EXPECT_EQ(w->CellWidth(), dc.textExtent("XXXXXXX").width + 12);
  EXPECT_EQ(w->CellHeight(), 62);
  // Fields by mask; the selection comes back as the window's own list.
  i.currentPage = 3;
  i.mask = zelimagelist::CurrentPage;
  w->SetInfo(i);
  ZelImageListInfo got{};
  got.mask = 0xFFFF;
  ASSERT_EQ(w->GetInfo(got), 1);
  EXPECT_EQ(got.imageList, ZelMainRecordHandle(list->list));
  EXPECT_EQ(std::vector<int32_t>({got.item, got.currentPage, got.thumbWidth, got.thumbHeight, got.showThumbnails}),
            std::vector<int32_t>({1, 3, 4, 50, 1}));
  EXPECT_EQ(zelmain::numbersOf(zelmain::recordObject<ZelIdxInfo>(got.selection)), std::vector<int32_t>{3});
  EXPECT_EQ(got.trashBox, 0);  // set only
  ZelImageListInfo one{};
  one.mask = zelimagelist::Item;
  w->GetInfo(one);
  EXPECT_EQ(std::vector<int32_t>({one.item, one.currentPage, one.thumbWidth}), std::vector<int32_t>({1, 0, 0}));
  // The square branch: a square thumbnail is sized by the box's height and width.
  const RECT square = zelmain::pictureRect(RECT{0, 0, 90, 60}, 100, 100);
  EXPECT_EQ(std::pair(square.right, square.bottom), std::pair(90, 60));
  const RECT tall = zelmain::pictureRect(RECT{0, 0, 90, 60}, 50, 100);
  EXPECT_EQ(std::vector<int32_t>({tall.left, tall.right, tall.bottom}), std::vector<int32_t>({22, 67, 60}));
}

TEST_F(PageList, GridClicksKeysAndScrolling) {
  make(10);  // 300 x 200 with 87 x 87 cells: 3 columns, 2 rows, a bar
  ASSERT_EQ(w->CellWidth(), std::max(87, w->CellWidth()));
  EXPECT_TRUE(w->BarShown());
  const int32_t columns = w->Columns();
  EXPECT_EQ(columns, (300 - 17) / w->CellWidth());
  // A click makes a page current and tells the parent; the current page clicked again sends nothing.
  const RECT two = w->CellRect(2);
  click(w.get(), QPoint((two.left + two.right) / 2, (two.top + two.bottom) / 2));
  EXPECT_EQ(changes(), std::vector<int64_t>{2});
  click(w.get(), QPoint((two.left + two.right) / 2, (two.top + two.bottom) / 2));
  EXPECT_EQ(changes(), std::vector<int64_t>{2});
  // Arrow keys move within the grid and stop at its ends.
  key(Qt::Key_Down);
  key(Qt::Key_Right);
  key(Qt::Key_Up);
  key(Qt::Key_Left);
  EXPECT_EQ(changes(), std::vector<int64_t>({2, 2 + columns, 3 + columns, 3, 2}));
  ZelImageListInfo i{};
  i.currentPage = 10;
  i.mask = zelimagelist::CurrentPage;
  w->SetInfo(i);
  host.clear();
  key(Qt::Key_Right);  // the last page
  key(Qt::Key_Down);   // no page below
  EXPECT_TRUE(host.notices.empty());
  EXPECT_EQ(w->CurrentPage(), 10);
  EXPECT_GT(w->Position(), 0);  // brought into view
  // Held to the last screenful (range - height + 1); a line up moves one cell.
  const int32_t ch = w->CellHeight();
  EXPECT_EQ(w->Position(), 4 * ch - 200 + 1);
  plat::ui::script::clickScrollPart(w->Bar(), plat::ui::script::ScrollPart::LineUp);
  EXPECT_EQ(w->Position(), 4 * ch - 200 + 1 - ch);
  EXPECT_EQ(w->FirstVisible(), 1);
}

TEST_F(PageList, ThumbTrackingShowsPlaceholders) {
  make(30);
  w->repaint();
  lib.thumbsFetched.clear();
  // While the thumb is dragged nothing is fetched.
  w->OnScroll(true, plat::ui::sb::ThumbTrack, 100);
  w->OnScroll(true, plat::ui::sb::ThumbTrack, 200);
  EXPECT_TRUE(lib.thumbsFetched.empty());
  w->OnScroll(true, plat::ui::sb::EndScroll, 0);
  EXPECT_FALSE(lib.thumbsFetched.empty());
  EXPECT_EQ(w->FirstVisible(), 200 / w->CellHeight() * w->Columns() + 1);
}

TEST_F(PageList, TrashBoxRowAndHost) {
  lib.trash.assign(8, FakePage{400, 200, 200, 200});
  {
    zelmain::CZelTrashListStatic host2(&host);
    host2.setGeometry(0, 0, 300, 110);
    host2.show();
    lib.pages.assign(2, FakePage{});
    host2.SetImage(lib.image(), 60);
    CZelImageListWnd* t = host2.List();
    ASSERT_NE(t, nullptr);
    t->repaint();
    EXPECT_EQ(host2.GetCurrentPage(), 0);
    EXPECT_TRUE(t->BarShown());
    EXPECT_EQ(t->Bar()->orientation(), Qt::Horizontal);
    // The trash box's pages are drawn and their files released again.
    EXPECT_GT(lib.count("trashThumb"), 0);
    EXPECT_EQ(lib.count("unmapInTrash"), lib.count("trashThumb"));
    // The last page made current scrolls so that it is the rightmost cell.
    host2.SetCurrentPage(8);
    t->repaint();
    const RECT last = t->CellRect(8);
    EXPECT_LE(last.right, 300);
    EXPECT_GT(last.right, 300 - t->CellWidth());
    // Up and down do nothing in the row; left moves back.
    host.clear();
    t->setFocus();
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier), left(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(t, &up);
    QApplication::sendEvent(t, &left);
    EXPECT_EQ(host2.GetCurrentPage(), 7);
    // A second image replaces the list the host made (the first is released).
    host2.SetImage(lib.image(), 60);
  }
  // The host's image list and the window's selection go with it (the leak check sees to it).
}

TEST_F(PageList, EmptyImagesAndNoImage) {
  make(0);
  w->repaint();
  EXPECT_FALSE(w->BarShown());
  click(w.get(), QPoint(20, 20));
  EXPECT_TRUE(host.notices.empty());
  ZelImageListInfo i{};
  i.mask = zelimagelist::ImageList;
  w->SetInfo(i);
  w->repaint();
  EXPECT_EQ(w->FirstVisible(), 0);
  EXPECT_EQ(w->HitTest(QPoint(20, 20)), 0);
  EXPECT_EQ(CZelImageListWnd::Create(nullptr, RECT{}, i), nullptr);
}

}  // namespace image_list_test
