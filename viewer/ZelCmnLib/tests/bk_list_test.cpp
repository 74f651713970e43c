// Bookmark lists, infos and items: positions, the cursor, the links an
// item takes from the lists it joins, and failures that leave nothing
// half made.
#include <gtest/gtest.h>
#include <zelcmn/bookmark.h>
#include <zelcmn/errors.h>

#include "records/ant_block.h"
#include "bk_test_support.h"

namespace {

using zeltest::BookmarkTree;
using zeltest::checkedTitles;
using Titles = std::vector<std::string>;

// BookmarkTree::add puts an item into two lists, its level's and its page's. The calls here change
// just the level's list, so an item taken out of tree.root is still in its page's list and can be
// put back. checkedTitles walks the list after the edits and checks positions, neighbour links,
// cursor and parent links before it returns the titles.
TEST(BookmarkList, InsertsRemovesAndSeeksKeepingPositionsAndCursor) {
  BookmarkTree tree;
  ZelBkList* list = nullptr;
  ASSERT_EQ(BkInfoGetList(tree.root, &list), 0);
  int32_t count = -1;
  // An empty list is reported as 905, yet the count is still written: -1 becomes 0.
  EXPECT_EQ(BkListGetCount(list, &count), 905);
  EXPECT_EQ(count, 0);
  tree.add(nullptr, "a", 1);
  ASSERT_EQ(BkListGetCount(list, &count), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(list->cursor, list->first);
  tree.add(nullptr, "b", 1);
  tree.add(nullptr, "c", 1);
  EXPECT_EQ(list->cursor, list->first);  // appending leaves the cursor

  // Insert before position 2, and past the end.
  ZelBkItem* moved = tree.add(nullptr, "x", 1);
  // add has just appended x as the fourth item, so it has to leave the level before it can go in
  // again elsewhere. Inserting also moves the cursor to the new node.
  ASSERT_EQ(BkInfoRemove(tree.root, moved), 0);
  ASSERT_EQ(BkInfoInsert(tree.root, 2, moved), 0);
  EXPECT_EQ(checkedTitles(list), (Titles{"a", "x", "b", "c"}));
  EXPECT_EQ(list->cursor->item, moved);
  ASSERT_EQ(BkInfoRemove(tree.root, moved), 0);
  // The list holds three items at this point, so position 7 is beyond the end and the item is
  // appended instead of refused.
  ASSERT_EQ(BkInfoInsert(tree.root, 7, moved), 0);
  EXPECT_EQ(checkedTitles(list), (Titles{"a", "b", "c", "x"}));

  // Seeks outside the list fail and leave the cursor.
  ASSERT_EQ(BkListSeek(list, 2), 0);
  const ZelBkNode* cursor = list->cursor;
  // With four items the valid positions are 1 to 4. 0 and 5 lie just outside on either side, while
  // -1 below stands for the last item.
  EXPECT_EQ(BkListSeek(list, 0), 906);
  EXPECT_EQ(BkListSeek(list, 5), 906);
  EXPECT_EQ(list->cursor, cursor);
  ASSERT_EQ(BkListSeek(list, -1), 0);
  EXPECT_EQ(list->cursor, list->last);

  // Removing the middle leaves the cursor on the one after it, removing
  // the last on the new last.
  ZelBkItem* gone = nullptr;
  // The list is a, b, c, x, so position 2 is b. The cursor must not stay on the removed node, and
  // c, which moves up into position 2, takes it.
  ASSERT_EQ(BkListRemove(list, 2, &gone), 0);
  EXPECT_EQ(checkedTitles(list), (Titles{"a", "c", "x"}));
  EXPECT_EQ(std::string(list->cursor->item->antItem->text->text), "c");
  EXPECT_EQ(gone->parentInfo, tree.root);  // the link stays as it was
  // A null third argument means the caller does not want the item back. The item is not destroyed:
  // `moved` still points to x and is appended again below.
  ASSERT_EQ(BkListRemove(list, 3, nullptr), 0);
  EXPECT_EQ(list->cursor, list->last);
  EXPECT_EQ(checkedTitles(list), (Titles{"a", "c"}));

  // The removed items still sit in their page's list: put them back.
  ASSERT_EQ(BkInfoAppend(tree.root, gone), 0);
  // The teardown of BookmarkTree destroys the items it reaches from the root, and the page lists
  // merely let go of theirs. An item left out of the root's level would therefore not be freed.
  ASSERT_EQ(BkInfoAppend(tree.root, moved), 0);
  int32_t position = -1;
  ZelBkItem stranger{};
  // Searching for an item that is not in the list succeeds with position 0. Removing it is an
  // error instead: 906 from a list with items, 905 from an empty one.
  ASSERT_EQ(BkListFindItem(list, &stranger, &position), 0);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(BkInfoRemove(tree.root, &stranger), 906);
  ZelBkInfo* empty = nullptr;
  // Asking for the child info gives `gone` an empty level of its own. Since `gone` is back under
  // the root, the teardown frees that level too.
  ASSERT_EQ(BkItemGetChildInfo(gone, &empty), 0);
  EXPECT_EQ(BkInfoRemove(empty, &stranger), 905);
}

// Detaching hands out the node itself with its item still on it, so a move needs no new node. The
// target position counts in the list without the detached node.
TEST(BookmarkList, DetachedNodesGoBackInPlace) {
  BookmarkTree tree;
  for (const char* t : {"a", "b", "c"}) tree.add(nullptr, t, 1);
  ZelBkList* list = tree.root->list;
  struct Case {
    int32_t from, to;
    Titles after;
  };
  // The cases build on each other. From a, b, c, detaching 1 leaves b, c, and inserting at 2 gives
  // b, a, c. Detaching 3 and inserting at 1 gives c, b, a. Detaching 2 leaves c, a, and 9 is past
  // the end, so b is appended.
  for (const Case& c : {Case{1, 2, {"b", "a", "c"}}, Case{3, 1, {"c", "b", "a"}}, Case{2, 9, {"c", "a", "b"}}}) {
    ZelBkNode* node = nullptr;
    ASSERT_EQ(BkListDetach(list, c.from, &node), 0);
    ASSERT_EQ(BkListInsertNode(list, c.to, node), 0);
    EXPECT_EQ(checkedTitles(list), c.after);
  }
  ZelBkNode* node = nullptr;
  EXPECT_EQ(BkListDetach(list, 4, &node), 906);
  EXPECT_EQ(node, nullptr);
  EXPECT_EQ(BkListDetach(nullptr, 1, &node), 904);
}

TEST(BookmarkList, AnItemTakesThePageAndTheLevelOfTheListsItJoins) {
  BookmarkTree tree;
  ZelBkItem* top = tree.add(nullptr, "top", 3);
  ZelBkItem* child = tree.add(top, "child", 4);
  EXPECT_EQ(top->parentInfo, tree.root);
  EXPECT_EQ(top->pageInfo, tree.page(3));
  EXPECT_EQ(child->parentInfo, top->childInfo);
  ASSERT_EQ(PageBkInfoRemove(tree.page(4), child), 0);
  EXPECT_EQ(child->pageInfo, tree.page(4));  // kept after leaving
  ASSERT_EQ(PageBkInfoAppend(tree.page(4), child), 0);
  EXPECT_EQ(checkedTitles(tree.page(4)->list), Titles{"child"});

  int32_t level = 0;
  // A pointer value of 1 shows that the call really writes null for a top-level item and does not
  // just leave the variable alone.
  ZelBkItem* parent = reinterpret_cast<ZelBkItem*>(1);
  ASSERT_EQ(BkItemGetParentItem(top, &parent), 0);
  EXPECT_EQ(parent, nullptr);
  ASSERT_EQ(BkItemGetLevel(top, &level), 0);
  EXPECT_EQ(level, 1);
  ASSERT_EQ(BkItemGetLevel(child, &level), 0);
  EXPECT_EQ(level, 2);
  ZelBkInfo *first = nullptr, *again = nullptr;
  // The child has no bookmarks below it, yet it hands out a child info, and the second call must
  // give the same one. Its level is 3, that of the items it would hold, and its owner is the one
  // given to the root.
  ASSERT_EQ(BkItemGetChildInfo(child, &first), 0);
  ASSERT_EQ(BkItemGetChildInfo(child, &again), 0);
  EXPECT_EQ(first, again);
  ASSERT_EQ(BkInfoGetLevel(first, &level), 0);
  EXPECT_EQ(level, 3);
  ZelImgHandle* owner = nullptr;
  ASSERT_EQ(BkInfoGetOwner(first, &owner), 0);
  EXPECT_EQ(owner, reinterpret_cast<ZelImgHandle*>(&tree.owner));
  ZelBkInfo* upper = nullptr;
  ASSERT_EQ(BkInfoGetUpper(first, &upper), 0);
  EXPECT_EQ(upper, top->childInfo);
  // The root is its own upper info. A climb through the levels has to stop where an info equals
  // its upper one, not at null.
  ASSERT_EQ(BkInfoGetUpper(tree.root, &upper), 0);
  EXPECT_EQ(upper, tree.root);

  EXPECT_EQ(PageBkInfoIsValid(tree.page(3)), 1);
  EXPECT_EQ(PageBkInfoIsValid(tree.root), 0);
  EXPECT_EQ(PageBkInfoIsValid(nullptr), 0);
  int32_t pageNo = 0;
  // The number comes from the page info's page through standInPageNumber, which BookmarkTree
  // installs. An item that has joined no page list has nothing to read and gives 910.
  ASSERT_EQ(BkItemGetPageNo(child, &pageNo), 0);
  EXPECT_EQ(pageNo, 4);
  ZelBkItem loose{};
  EXPECT_EQ(BkItemGetPageNo(&loose, &pageNo), 910);
}

TEST(BookmarkItem, CreationFailuresHandOutNoItemAndTheirCode) {
  ZelCreateAntInfo r = zeltest::creation(ZEL_ANT_BOOKMARK, 0, 0, 10, 10);
  ZelAntItem* label = nullptr;
  ASSERT_EQ(AntCreateBookmarkItem(&label, &r), 0);
  ZelBkItem* item = reinterpret_cast<ZelBkItem*>(1);
  // An argument of 1 makes the next allocation fail and 0 switches the failures off again. The
  // label must come out of the failure without a link to an item, because it is used for the
  // successful creation below.
  zel::block::failAllocation(1);
  EXPECT_EQ(BkItemCreate(&item, label), 901);
  zel::block::failAllocation(0);
  EXPECT_EQ(item, nullptr);
  EXPECT_EQ(label->bookmarkItem, nullptr);
  EXPECT_EQ(BkItemCreate(&item, nullptr), 602);
  EXPECT_EQ(item, nullptr);

  ASSERT_EQ(BkItemCreate(&item, label), 0);
  EXPECT_EQ(label->bookmarkItem, item);
  // Every allocation of a duplicate fails in turn: each failure hands out
  // nothing (the address sanitizer's leak check sees the rest); the last
  // one to fail is the bookmark item's own.
  int32_t last = 0;
  // n picks the allocation that fails. Once n is larger than the number of allocations a duplicate
  // needs, the call succeeds, the copy is destroyed and the loop ends. The bound of 50 just keeps
  // the loop finite.
  for (int n = 1; n < 50; ++n) {
    ZelBkItem* copy = reinterpret_cast<ZelBkItem*>(1);
    zel::block::failAllocation(n);
    int32_t result = BkItemDuplicate(item, &copy);
    zel::block::failAllocation(0);
    if (result == 0) {
      BkItemDestroy(copy);
      break;
    }
    EXPECT_EQ(copy, nullptr);
    last = result;
  }
  EXPECT_EQ(last, 901);

  // Replacing the annotation item hands the old one back when asked.
  ZelAntItem* other = nullptr;
  ASSERT_EQ(AntCreateBookmarkItem(&other, &r), 0);
  ZelAntItem* previous = nullptr;
  // The exchange passes ownership both ways: the item now holds `other` and frees it in
  // BkItemDestroy, while the old label belongs to the caller, who frees it with AntFreeItem.
  ASSERT_EQ(BkItemSetAntItem(item, other, &previous), 0);
  EXPECT_EQ(previous, label);
  EXPECT_EQ(other->bookmarkItem, item);
  AntFreeItem(previous);
  BkItemDestroy(item);
  EXPECT_EQ(BkItemGetAntItem(nullptr, &previous), 902);
}

// A snapshot keeps its own copy of the label, so editing the live text does not reach it.
// Restoring uses the snapshot up, and one that is not restored has to go to BkItemFreeSnapshot.
TEST(BookmarkItem, SnapshotsPutTheLabelBack) {
  BookmarkTree tree;
  ZelBkItem* item = tree.add(nullptr, "before", 1);
  ZelBkItem* snapshot = nullptr;
  ASSERT_EQ(BkItemSnapshot(item, &snapshot), 0);
  EXPECT_EQ(snapshot->parentInfo, item->parentInfo);
  ASSERT_EQ(AntSetTextString(item->antItem->text, "after"), 0);
  ASSERT_EQ(BkItemRestore(item, snapshot), 0);
  char title[32];
  ASSERT_EQ(BkItemGetTitle(item, title, sizeof title), 0);
  EXPECT_EQ(std::string(title), "before");
  // The label now on the item must point back to the live item, not to the snapshot it came from.
  EXPECT_EQ(item->antItem->bookmarkItem, item);
  ASSERT_EQ(BkItemSnapshot(item, &snapshot), 0);
  BkItemFreeSnapshot(snapshot);
}

}  // namespace
