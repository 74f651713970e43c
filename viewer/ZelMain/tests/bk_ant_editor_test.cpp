// The bookmark-annotation editor over a real document: creating a
// bookmark annotation with its title dialog and placing it by a click,
// a cancelled title, moving three at once as one undo list, and corner
// handles that move rather than resize.
#include <gtest/gtest.h>
#include <plat/ui/script.h>
#include <zelcmn/ant_api.h>
#include <zelcmn/bk_api.h>
#include <zelmain/messages.h>
#include <zelmain/page_scroll.h>

#include "ant_edit_test_support.h"
#include "bk_ant_editor.h"
#include "bookmark_dlg.h"
#include "dialog_test_support.h"
#include "page_scroll_wnd.h"
#include "track_geometry.h"

namespace bk_ant_editor_test {

namespace script = plat::ui::script;
namespace vk = plat::ui::vk;
using anttest::Editing;
using anttest::textOf;
using plat::ui::IDOK;
using zelmain::normalised;
using zelmaintest::click;

class BookmarkEditing : public Editing {
 protected:
  void SetUp() override {
    Editing::SetUp();
    ASSERT_EQ(ZelImgSetEditMode(window, 4), 0);
  }
  ZelPageBkInfo* pageBk() const {
    ZelPageBkInfo* p = nullptr;
    ZelILGetPageBkInfo(image, 1, &p);
    return p;
  }
  int32_t bookmarks() const {
    int32_t n = 0;
    ZelILGetBkItemCount(pageBk(), &n);
    return n;
  }
  ZelAntItem* bookmarkAt(int32_t position) const {
    ZelAntItem* item = nullptr;
    ZelILGetChildBkAntItem(pageBk(), position, &item);
    return item;
  }
  // A bookmark titled `title` placed by a click at a page point.
  void place(const std::string& title, QPoint point) {
    script::Script s;
    s.dialog("Bookmark", [&](script::DialogDriver& dd) {
      dd.type(zelmain::CZelBookmarkDlg::IdTitle, title);
      dd.click(IDOK);
    });
    ASSERT_EQ(ZelImgCreateBookmark(window), 0);
    int32_t state = 0;
    ZelImgGetBookmarkStat(window, &state);
    EXPECT_EQ(state, 1);
    click(window, point);
    ZelImgGetBookmarkStat(window, &state);
    EXPECT_EQ(state, 0);
  }
  RECT bookmarkRect(ZelAntItem* item) const {
    RECT r{};
    const RECT page = view->Display()->PageRect();
    ZelILGetAntItemRect(item, POINT{page.left, page.top}, &r, 100, 100, 400, 300, 10000);
    return r;
  }
  zelmaintest::DialogCfg texts{zelmaintest::shippedCfg(0)};
};

TEST_F(BookmarkEditing, PlacedAtTheClickThenAnnouncedThenSelected) {
  const QPoint p = QPoint(40, 60) + at(0, 0);
  place("Chapter 1", p);
  ASSERT_EQ(bookmarks(), 1);
  ZelAntItem* item = bookmarkAt(1);
  EXPECT_EQ(textOf(item), "Chapter 1");
  const RECT r = bookmarkRect(item);
  EXPECT_EQ(std::pair(r.left, r.top), std::pair(p.x(), p.y()));
  // Placed, then announced to the owner, then made current.
  std::vector<uint32_t> order;
  for (const auto& n : host->notices)
    if (n.message == zelmsg::BkAntPlaced || n.message == zelmsg::BkAntCurrent) order.push_back(n.message);
  EXPECT_EQ(order, (std::vector<uint32_t>{zelmsg::BkAntPlaced, zelmsg::BkAntCurrent}));
  ZelBkItem* current = nullptr;
  EXPECT_EQ(ZelImgGetCurrentBkItem(window, &current), 0);
  EXPECT_NE(current, nullptr);
  // Selecting the current item again announces it again.
  host->clear();
  click(window, QPoint(r.left + 3, r.top + 3));
  EXPECT_EQ(host->count(zelmsg::BkAntCurrent), 1);
}

TEST_F(BookmarkEditing, ACancelledTitleLeavesNoAnnotation) {
  script::Script s;
  s.dialog("Bookmark", [&](script::DialogDriver& dd) { dd.press(vk::Escape); });
  EXPECT_EQ(ZelImgCreateBookmark(window), -2);
  int32_t state = 1;
  ZelImgGetBookmarkStat(window, &state);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(bookmarks(), 0);
  EXPECT_EQ(host->count(zelmsg::BkAntPlaced), 0);
}

TEST_F(BookmarkEditing, ADragOfThreeIsOneListAndCornersOnlyMove) {
  place("One", at(20, 20));
  place("Two", at(20, 80));
  place("Three", at(20, 140));
  ASSERT_EQ(bookmarks(), 3);
  std::vector<RECT> before;
  for (int32_t k = 1; k <= 3; ++k) before.push_back(bookmarkRect(bookmarkAt(k)));
  ASSERT_EQ(ZelImgSelectAllAntItem(window), 1);
  host->clear();
  const RECT first = normalised(bookmarkRect(bookmarkAt(1)));
  // Grabbed by the bottom-right corner handle: the boxes move, none grows.
  dragOn(QPoint(first.right, first.bottom), QPoint(first.right + 30, first.bottom + 10));
  ASSERT_EQ(host->count(zelmsg::BkAntChanged), 1);
  ZelIdxInfo* list = nullptr;
  for (const auto& n : host->notices)
    if (n.message == zelmsg::BkAntChanged) list = reinterpret_cast<ZelIdxInfo*>(intptr_t(n.lParam));
  ASSERT_FALSE(ZelILIsValidUndoItem(list));
  uint32_t records = 0;
  ZelILGetUndoListCount(list, &records);
  EXPECT_EQ(records, 3u);
  for (int32_t k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    const RECT a = before[size_t(k - 1)], b = bookmarkRect(bookmarkAt(k));
    // Stored units round a pixel either way.
    EXPECT_NEAR(b.left - a.left, 30, 1);
    EXPECT_NEAR(b.top - a.top, 10, 1);
    EXPECT_EQ(std::pair(b.right - b.left, b.bottom - b.top), std::pair(a.right - a.left, a.bottom - a.top));
  }
  // Undoing the list puts all three back.
  ASSERT_EQ(host->undoLast(), 0);
  for (int32_t k = 1; k <= 3; ++k) {
    const RECT a = before[size_t(k - 1)], b = bookmarkRect(bookmarkAt(k));
    EXPECT_EQ(std::pair(b.left, b.top), std::pair(a.left, a.top));
  }
  // A release at the press point records nothing.
  host->clear();
  const RECT r = normalised(bookmarkRect(bookmarkAt(2)));
  click(window, QPoint(r.left + 4, r.top + 4));
  EXPECT_EQ(host->count(zelmsg::BkAntChanged), 0);
}

}  // namespace bk_ant_editor_test
