// The item list and the z-order of an annotation-info record: every
// operation keeps positions and each item's listPosition equal to its
// place, and a failed operation leaves the list as it was.
#include <gtest/gtest.h>
#include <zelcmn/annotation.h>
#include <zelcmn/errors.h>

#include <functional>
#include <vector>

#include "records/ant_block.h"
#include "ant_test_support.h"

namespace {

using zeltest::checkedOrder;

// An item labelled by its order number.
ZelAntItem* labelled(int32_t label) {
  ZelAntItem* item = nullptr;
  EXPECT_EQ(AntCreateItemRecord(&item), 0);
  // The order number serves as the item's identity: checkedOrder returns these numbers, so a
  // list's contents can be compared with a plain vector.
  item->order = label;
  return item;
}

// One row: how many items to start with, the call to make, the code it must return and the labels
// expected from the head afterwards. For a failing call the last field equals the starting list.
struct ListCase {
  const char* name;
  int initial;  // items 1..initial appended
  std::function<int32_t(ZelAntItemList*)> operation;
  int32_t result;
  std::vector<int32_t> after;
};

class ListOperation : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListOperation, KeepsPlacesAndPositions) {
  const ListCase& c = GetParam();
  ZelAntItemList* list = nullptr;
  ASSERT_EQ(AntListCreate(&list), 0);
  // Labels and places agree at the start, so each expected vector reads directly as what the
  // operation did to 1, 2, 3.
  for (int i = 1; i <= c.initial; ++i) ASSERT_EQ(AntListAppend(list, labelled(i)), 0);
  EXPECT_EQ(c.operation(list), c.result) << c.name;
  // This compares more than the labels: checkedOrder also walks the links and checks positions,
  // both ends and the cursor after each operation.
  EXPECT_EQ(checkedOrder(list), c.after) << c.name;
  int32_t count = -1;
  AntListCount(list, &count);
  EXPECT_EQ(count, int32_t(c.after.size()));
  AntListDestroy(list);
}

// Operations that hand a node or an item out free it themselves.
int32_t detach(ZelAntItemList* list, int32_t at) {
  ZelAntItemNode* node = nullptr;
  int32_t r = AntListDetach(list, at, &node);
  // The caller receives the node as well as the item, so both are freed, the item first because it
  // is reached through the node. On failure the node stays null and nothing is freed.
  if (node) AntFreeItem(node->item), zel::block::release(node);
  return r;
}
int32_t takeOut(ZelAntItemList* list, int32_t at) {
  ZelAntItem* item = nullptr;
  // Unlike detaching, this hands out only the item, so there is no node for the caller to release.
  int32_t r = AntListTakeOut(list, at, &item);
  AntFreeItem(item);
  return r;
}
int32_t insertNode(ZelAntItemList* list, int32_t at) {
  // The node comes from the same block allocator that detach releases to, and it starts zeroed, so
  // its links and position are for the insertion to fill in.
  ZelAntItemNode* node = static_cast<ZelAntItemNode*>(zel::block::zeroed(sizeof(ZelAntItemNode)));
  node->item = labelled(9);
  return AntListInsert(list, at, node);
}
int32_t putIn(ZelAntItemList* list, int32_t at) {
  ZelAntItem* item = labelled(9);
  int32_t r = AntListPutIn(list, at, item);
  // A non-zero result means the list did not take the item, so it still belongs to the caller.
  if (r != 0) AntFreeItem(item);
  return r;
}
// Makes the first allocation inside f fail and switches the failure off before returning. Anything
// f needs beforehand must be allocated outside it.
template <class F>
int32_t failingAllocation(F f) {
  zel::block::failAllocation(1);
  int32_t r = f();
  zel::block::failAllocation(0);
  return r;
}

// Places count from 1. Inserting at 0 or past the end appends, while deleting, taking out or
// moving from such a place gives 704, or 703 if the list is empty. Inserting at 3 of three puts
// the new item before the old third: 1, 2, 9, 3. Detaching the only item needs memory, because an
// empty list keeps a node of its own with position 0 while the old node goes to the caller; hence
// the 701 in the last row.
INSTANTIATE_TEST_SUITE_P(
    Table, ListOperation,
    ::testing::Values(
        ListCase{"append to empty", 0, [](auto* l) { return AntListAppend(l, labelled(9)); }, 0, {9}},
        ListCase{"append", 3, [](auto* l) { return AntListAppend(l, labelled(9)); }, 0, {1, 2, 3, 9}},
        ListCase{"prepend", 3, [](auto* l) { return AntListPrepend(l, labelled(9)); }, 0, {9, 1, 2, 3}},
        ListCase{"prepend to empty", 0, [](auto* l) { return AntListPrepend(l, labelled(9)); }, 0, {9}},
        ListCase{"insert at 0 appends", 3, [](auto* l) { return insertNode(l, 0); }, 0, {1, 2, 3, 9}},
        ListCase{"insert past the end appends", 3, [](auto* l) { return insertNode(l, 8); }, 0, {1, 2, 3, 9}},
        ListCase{"insert at the head", 3, [](auto* l) { return insertNode(l, 1); }, 0, {9, 1, 2, 3}},
        ListCase{"insert inside", 3, [](auto* l) { return insertNode(l, 3); }, 0, {1, 2, 9, 3}},
        ListCase{"insert into empty", 0, [](auto* l) { return insertNode(l, 7); }, 0, {9}},
        ListCase{"delete the head", 3, [](auto* l) { return AntListDelete(l, 1); }, 0, {2, 3}},
        ListCase{"delete the middle", 3, [](auto* l) { return AntListDelete(l, 2); }, 0, {1, 3}},
        ListCase{"delete the tail", 3, [](auto* l) { return AntListDelete(l, 3); }, 0, {1, 2}},
        ListCase{"delete the only item", 1, [](auto* l) { return AntListDelete(l, 1); }, 0, {}},
        ListCase{"delete at 0", 3, [](auto* l) { return AntListDelete(l, 0); }, 704, {1, 2, 3}},
        ListCase{"delete past the end", 3, [](auto* l) { return AntListDelete(l, 4); }, 704, {1, 2, 3}},
        ListCase{"delete from empty", 0, [](auto* l) { return AntListDelete(l, 1); }, 703, {}},
        ListCase{"detach the middle", 3, [](auto* l) { return detach(l, 2); }, 0, {1, 3}},
        ListCase{"detach the only item", 1, [](auto* l) { return detach(l, 1); }, 0, {}},
        ListCase{"take out the head", 3, [](auto* l) { return takeOut(l, 1); }, 0, {2, 3}},
        ListCase{"take out past the end", 2, [](auto* l) { return takeOut(l, 3); }, 704, {1, 2}},
        ListCase{"put in inside", 3, [](auto* l) { return putIn(l, 2); }, 0, {1, 9, 2, 3}},
        ListCase{"put in past the end", 3, [](auto* l) { return putIn(l, 9); }, 0, {1, 2, 3, 9}},
        ListCase{"move the tail to the top", 3, [](auto* l) { return AntListMove(l, 3, 1); }, 0, {3, 1, 2}},
        ListCase{"move the top to the end", 3, [](auto* l) { return AntListMove(l, 1, 3); }, 0, {2, 3, 1}},
        ListCase{"move down one", 3, [](auto* l) { return AntListMove(l, 1, 2); }, 0, {2, 1, 3}},
        ListCase{"move from nowhere", 3, [](auto* l) { return AntListMove(l, 5, 1); }, 704, {1, 2, 3}},
        ListCase{"append without memory", 2,
                 [](auto* l) {
                   // The item is made before the failure is armed, or its own allocation would be
                   // the one to fail. As the append then fails, the item is still the caller's to
                   // free.
                   ZelAntItem* item = labelled(9);
                   int32_t r = failingAllocation([&] { return AntListAppend(l, item); });
                   AntFreeItem(item);
                   return r;
                 },
                 701, {1, 2}},
        ListCase{"prepend without memory", 2,
                 [](auto* l) {
                   // Same order as above: create first, then fail only the allocation the list
                   // makes for itself.
                   ZelAntItem* item = labelled(9);
                   int32_t r = failingAllocation([&] { return AntListPrepend(l, item); });
                   AntFreeItem(item);
                   return r;
                 },
                 701, {1, 2}},
        ListCase{"put in without memory", 2,
                 [](auto* l) {
                   ZelAntItem* item = labelled(9);
                   int32_t r = failingAllocation([&] { return AntListPutIn(l, 1, item); });
                   AntFreeItem(item);
                   return r;
                 },
                 701, {1, 2}},
        ListCase{"detach the only item without memory", 1,
                 [](auto* l) { return failingAllocation([&] { return detach(l, 1); }); }, 701, {1}}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so "insert at 0 appends" becomes
      // insert_at_0_appends. Case names must therefore still differ after the replacement.
      std::string name = info.param.name;
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(ItemList, SeekFailuresLeaveTheCursorAndNullListsGiveTheirCode) {
  ZelAntItemList* list = nullptr;
  ASSERT_EQ(AntListCreate(&list), 0);
  ZelAntItem stranger{};
  // Starting from a real address shows that the failed lookup sets the pointer to null.
  ZelAntItem* item = &stranger;
  EXPECT_EQ(AntListGet(list, 1, &item), 703);
  EXPECT_EQ(item, nullptr);
  for (int i = 1; i <= 3; ++i) AntListAppend(list, labelled(i));
  ASSERT_EQ(AntListSeek(list, 2), 0);
  // The cursor is remembered after a successful seek to 2, so the two failing seeks, one on each
  // side of the valid range 1 to 3, can be shown not to move it.
  ZelAntItemNode* cursor = list->cursor;
  EXPECT_EQ(AntListSeek(list, 0), 704);
  EXPECT_EQ(AntListSeek(list, 4), 704);
  EXPECT_EQ(list->cursor, cursor);
  // Position -1 means the last item here, which is label 3 although the cursor was at 2.
  ASSERT_EQ(AntListGet(list, -1, &item), 0);
  EXPECT_EQ(item->order, 3);
  AntListDestroy(list);
  // The item is null too, yet the code is the one for a missing list.
  EXPECT_EQ(AntListAppend(nullptr, nullptr), 702);
  EXPECT_EQ(AntListCount(nullptr, nullptr), 702);
  EXPECT_EQ(AntListCreate(nullptr), 702);
}

TEST(ItemList, PrependingNumbersFromTheHead) {
  ZelAntItemList* list = nullptr;
  ASSERT_EQ(AntListCreate(&list), 0);
  // Each new item pushes the others down: 1, then 2 1, then 3 2 1. All existing positions have to
  // be renumbered each time.
  for (int i = 1; i <= 3; ++i) AntListPrepend(list, labelled(i));
  EXPECT_EQ(checkedOrder(list), (std::vector<int32_t>{3, 2, 1}));
  AntListDestroy(list);
}

// A page record with items 1, 2, 3 from the top.
zeltest::Info threeItems() {
  zeltest::Info info = zeltest::pageInfo();
  // Appending puts each item at the bottom, so label and place agree; items made by
  // AntCreateItemByKind go on top instead.
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(AntAppendItem(info.get(), labelled(i)), 0);
  return info;
}

// The returned item still belongs to the page record and must not be freed by the test.
ZelAntItem* at(const zeltest::Info& info, int32_t position) {
  ZelAntItem* item = nullptr;
  EXPECT_EQ(AntGetItemAt(info.get(), position, &item), 0);
  return item;
}

TEST(ZOrder, MovesWithinTheOwnersList) {
  struct Case {
    int32_t (*move)(ZelAntItem*);
    int32_t from;
    std::vector<int32_t> after;
  };
  for (const Case& c : {Case{AntMoveItemToTop, 3, {3, 1, 2}}, Case{AntMoveItemToTop, 1, {1, 2, 3}},
                        Case{AntMoveItemToLast, 1, {2, 3, 1}}, Case{AntMoveItemToLast, 3, {1, 2, 3}},
                        Case{AntMoveItemForward, 2, {2, 1, 3}}, Case{AntMoveItemForward, 1, {1, 2, 3}},
                        Case{AntMoveItemBackward, 2, {1, 3, 2}}, Case{AntMoveItemBackward, 3, {1, 2, 3}}}) {
    // Each case gets a fresh page, because a move would change the starting order of the next one.
    // A move that is already at its limit, such as forward from 1, succeeds and changes nothing.
    zeltest::Info info = threeItems();
    EXPECT_EQ(c.move(at(info, c.from)), 0);
    EXPECT_EQ(checkedOrder(info->items), c.after) << c.from;
  }
  EXPECT_EQ(AntMoveItemToTop(nullptr), 602);
  // An item in no page record has no list to move within, which gives 802 where a null item gives
  // 602. No list owns it, so the test frees it.
  ZelAntItem* loose = labelled(1);
  EXPECT_EQ(AntMoveItemToTop(loose), 802);
  AntFreeItem(loose);
}

TEST(ZOrder, TakingOutAndPuttingBackForUndo) {
  zeltest::Info info = zeltest::pageInfo();
  ZelAntItem* only = labelled(7);
  ASSERT_EQ(AntAppendItem(info.get(), only), 0);
  ZelAntItem* taken = nullptr;
  ASSERT_EQ(AntTakeOutItemAt(info.get(), 1, &taken), 0);
  // The very same item comes out, not a copy. Until it is put back the page no longer holds it.
  EXPECT_EQ(taken, only);
  EXPECT_EQ(taken->owner, info.get());  // the owner field stays for the undo
  int32_t count = -1;
  AntGetItemCount(info.get(), &count);
  EXPECT_EQ(count, 0);
  // The list is empty at this point, so position 1 is also its end.
  ASSERT_EQ(AntPutBackItemAt(info.get(), 1, taken), 0);
  EXPECT_EQ(checkedOrder(info->items), std::vector<int32_t>{7});
}

TEST(ZOrder, DeletingItemsOneByOneAndAll) {
  zeltest::Info info = threeItems();
  // The item finds its list through its owner field, so no page record is passed.
  ASSERT_EQ(AntDeleteItem(at(info, 2)), 0);
  EXPECT_EQ(checkedOrder(info->items), (std::vector<int32_t>{1, 3}));
  ASSERT_EQ(AntDeleteAllItems(info.get()), 0);
  // Deleting everything leaves a valid empty list, which checkedOrder examines as well.
  EXPECT_EQ(checkedOrder(info->items), std::vector<int32_t>{});
  // An item without an owner is freed and reported.
  EXPECT_EQ(AntDeleteItem(labelled(1)), 802);
  EXPECT_EQ(AntDeleteItem(nullptr), 602);
}

}  // namespace
