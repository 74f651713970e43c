// Walks over the bookmark tree: numbering keys, tree order and the sort
// of a page, reading order, searches, change flags, hit tests and the
// copy of a page's bookmarks.
#include <gtest/gtest.h>
#include <zelcmn/bookmark.h>
#include <zelcmn/errors.h>

#include <cstring>

#include "bk_test_support.h"

namespace {

using zeltest::BookmarkTree;
using zeltest::checkedTitles;
using Titles = std::vector<std::string>;

// Reads the key through a buffer of the full ZEL_BK_KEY_SIZE, as BkItemGetNumberKey is given no
// length, and returns it as a string up to its terminator.
std::string keyOf(ZelBkItem* item) {
  char key[ZEL_BK_KEY_SIZE];
  EXPECT_EQ(BkItemGetNumberKey(item, key), 0);
  return key;
}

TEST(NumberKey, IsThePathThePageAndTheTitle) {
  BookmarkTree tree;
  ZelBkItem* first = tree.add(nullptr, "A", 1);
  // The literal is split after each \x16 because a hex escape takes in all hex digits that follow
  // it: "\x160001" would be one escape, and so would "\x16A".
  EXPECT_EQ(keyOf(first),
            "001\x16"
            "0001\x16"
            "A");
  ZelBkItem* second = tree.add(nullptr, "B", 2);
  tree.add(second, "B1", 2);
  ZelBkItem* sub = tree.add(second, "B2", 3);
  tree.add(sub, "x", 9);
  tree.add(sub, "y", 9);
  tree.add(second, "B3", 5);
  // B is second at the top, B2 second below it, and this is the third item below B2 after x and y,
  // hence 002-002-003. B3 was added to B in between and does not count at this level.
  ZelBkItem* summary = tree.add(sub, "Summary", 12);
  EXPECT_EQ(keyOf(summary),
            "002-002-003\x16"
            "0012\x16"
            "Summary");
  // A and B already hold positions 1 and 2, so the loop ends with exactly 1000 items. Three digits
  // are a minimum width: position 1000 is written in full, not cut.
  for (int i = 3; i <= 1000; ++i) tree.add(nullptr, "n", 1);
  ZelBkItem* thousandth = nullptr;
  ASSERT_EQ(BkInfoGetItem(tree.root, 1000, &thousandth), 0);
  EXPECT_EQ(keyOf(thousandth).substr(0, 5), "1000\x16");
  char key[ZEL_BK_KEY_SIZE];
  // The buffer is uninitialised here, so the check of its first character shows that a failing
  // call still writes an empty string.
  EXPECT_EQ(BkItemGetNumberKey(nullptr, key), 902);
  EXPECT_EQ(key[0], '\0');
}

// Each character of the title is three bytes of UTF-8, and the part before the title is 3 + 1 + 4
// + 1 = 9 bytes. What is left of the title must be a multiple of three bytes, or a character was
// cut in half.
TEST(NumberKey, AnOverlongTitleIsCutAtACharacterBoundary) {
  BookmarkTree tree;
  std::string title;
  for (int i = 0; i < 400; ++i) title += "\xE3\x81\x82";  // 1200 bytes
  ZelBkItem* item = tree.add(nullptr, title, 1);
  std::string key = keyOf(item);
  EXPECT_LE(key.size(), ZEL_BK_KEY_SIZE - 1);
  std::string head =
      "001\x16"
      "0001\x16";
  ASSERT_EQ(key.substr(0, head.size()), head);
  EXPECT_EQ((key.size() - head.size()) % 3, 0u);
  // At most two bytes may stay unused before the terminator. With three free bytes, another whole
  // character would have fitted.
  EXPECT_GT(key.size(), ZEL_BK_KEY_SIZE - 4);
}

// A tree whose member names give the positions of the items. Six fillers at 001-004 to 001-009
// make the next child the tenth. The items named 001-001 to 001-003 and 002 are on page 7, the
// rest on page 1.
struct Numbered {
  BookmarkTree tree;
  ZelBkItem* n001;
  ZelBkItem* n001_002;
  ZelBkItem* n001_003;
  ZelBkItem* n001_010;
  ZelBkItem* n002;
  ZelBkItem* n001_001;
  Numbered() {
    n001 = tree.add(nullptr, "001", 1);
    n001_001 = tree.add(n001, "001-001", 7);
    n001_002 = tree.add(n001, "001-002", 7);
    n001_003 = tree.add(n001, "001-003", 7);
    for (int i = 4; i < 10; ++i) tree.add(n001, "001-0xx", 1);
    n001_010 = tree.add(n001, "001-010", 1);
    n002 = tree.add(nullptr, "002", 7);
  }
};

// The result is 1 when the first item comes earlier, 2 when the second does, and 0 when neither
// does. Only the levels both items have are compared: 002 against 001-003 is decided by 2 against
// 1, while 001 against 001-003 has just 1 against 1 and is equal. Null also gives 0.
TEST(TreeOrder, ComparesByPlaceOverTheCommonDepth) {
  Numbered t;
  EXPECT_EQ(BkItemCompare(t.n001_002, t.n001_010), 1);
  EXPECT_EQ(BkItemCompare(t.n002, t.n001_003), 2);
  EXPECT_EQ(BkItemCompare(t.n001, t.n001_003), 0);
  EXPECT_EQ(BkItemCompare(t.n001, nullptr), 0);
}

TEST(TreeOrder, SortsAPagesBookmarks) {
  Numbered t;
  // Page 7 holds, in the order they were added, 001-001 .. 001-003, 002.
  // Rebuild it as 002, 001-002, 001-001.
  ZelPageBkInfo* page = t.tree.page(7);
  // Leaving a page's list does not change an item's place in the tree, and that place is what the
  // sort compares. 001-003 stays off the page afterwards but is still in the tree, which frees it.
  for (ZelBkItem* item : {t.n001_001, t.n001_002, t.n001_003, t.n002}) ASSERT_EQ(PageBkInfoRemove(page, item), 0);
  for (ZelBkItem* item : {t.n002, t.n001_002, t.n001_001}) ASSERT_EQ(PageBkInfoAppend(page, item), 0);
  ASSERT_EQ(PageBkInfoSort(page), 0);
  EXPECT_EQ(checkedTitles(page->list), (Titles{"001-001", "001-002", "002"}));
  // An item and those below it are equal: their order stays.
  ZelPageBkInfo* other = t.tree.page(1);
  // Moving these two to the end gives the six fillers, 001-010, 001. The item 001 compares equal
  // to everything below it, so a stable sort must leave it last, though reading order would put it
  // first.
  for (ZelBkItem* item : {t.n001_010, t.n001}) {
    PageBkInfoRemove(other, item);
    PageBkInfoAppend(other, item);
  }
  ASSERT_EQ(PageBkInfoSort(other), 0);
  Titles before = checkedTitles(other->list);
  EXPECT_EQ(before.back(), "001");
  EXPECT_EQ(before[before.size() - 2], "001-010");
  EXPECT_EQ(PageBkInfoSort(t.tree.page(99)), 0);  // an empty page
}

TEST(TreeOrder, ReadingOrderSubtreesAndPages) {
  BookmarkTree tree;
  ZelBkItem* a = tree.add(nullptr, "a", 1);
  ZelBkItem* a1 = tree.add(a, "a1", 2);
  ZelBkItem* a1x = tree.add(a1, "a1x", 3);
  ZelBkItem* b = tree.add(nullptr, "b", 4);
  struct Step {
    ZelBkItem* from;
    ZelBkItem* next;
  };
  // Reading order goes to the first child, then to the next sibling, then to the next sibling of
  // the nearest ancestor that has one. From a1x the step climbs two levels to reach b. After the
  // last item the call succeeds with null.
  for (Step s : {Step{a, a1}, Step{a1, a1x}, Step{a1x, b}, Step{b, nullptr}}) {
    ZelBkItem* next = reinterpret_cast<ZelBkItem*>(1);
    ASSERT_EQ(BkItemGetNext(s.from, &next), 0);
    EXPECT_EQ(next, s.next);
  }
  EXPECT_EQ(BkItemIsInSubtree(a, a), 1);
  EXPECT_EQ(BkItemIsInSubtree(a, a1x), 1);
  // The first argument is the top of the subtree and the second the item looked for, so a1 does
  // not contain its parent a. An item counts as part of its own subtree.
  EXPECT_EQ(BkItemIsInSubtree(a1, a), 0);
  EXPECT_EQ(BkItemIsInSubtree(b, a1), 0);
  ZelBkItem* found = nullptr;
  ASSERT_EQ(BkInfoFindOnPage(tree.root, 3, &found), 0);
  EXPECT_EQ(found, a1x);
  ASSERT_EQ(BkInfoFindOnPage(tree.root, 4, &found), 0);
  EXPECT_EQ(found, b);
  // `found` still holds b from the search before, so null here shows that a search without a match
  // clears it, and without an error code.
  ASSERT_EQ(BkInfoFindOnPage(tree.root, 8, &found), 0);
  EXPECT_EQ(found, nullptr);
}

TEST(ChangeFlags, AChangeBelowMarksTheTreeUntilItIsCleared) {
  BookmarkTree tree;
  ZelBkItem* a = tree.add(nullptr, "a", 1);
  ZelBkItem* a1 = tree.add(a, "a1", 1);
  int32_t changed = -1;
  ASSERT_EQ(BkInfoIsTreeChanged(tree.root, &changed), 0);
  EXPECT_EQ(changed, 0);
  // A child added and deleted again still leaves its level changed.
  ZelBkInfo* level = nullptr;
  // This level below a1 is empty, so the flag has to be found on the level itself, two steps below
  // the root, and not through any item in it.
  ASSERT_EQ(BkItemGetChildInfo(a1, &level), 0);
  ASSERT_EQ(BkInfoSetChanged(level, 1), 0);
  ASSERT_EQ(BkInfoIsTreeChanged(tree.root, &changed), 0);
  EXPECT_EQ(changed, 1);
  ASSERT_EQ(BkInfoClearTreeChanged(tree.root), 0);
  ASSERT_EQ(BkInfoIsTreeChanged(tree.root, &changed), 0);
  EXPECT_EQ(changed, 0);
}

TEST(PageHits, CountFindAndPoint) {
  BookmarkTree tree;
  // Labels at (0, 0) and (200, 300) on page 1 (100 dpi, 850 x 1100).
  tree.add(nullptr, "top", 1, 0, 0);
  tree.add(nullptr, "low", 1, 200, 300);
  ZelPageBkInfo* page = tree.page(1);
  // Labels are 40 by 20, so "top" covers (0, 0) to (40, 20) and "low" (200, 300) to (240, 320).
  // The resolution and page size passed are those the labels were made with. The area from (150,
  // 250), 700 by 800, therefore meets "low" alone.
  auto hits = [&](int32_t x, int32_t y, int32_t w, int32_t h) {
    return PageBkInfoCountHits(page, x, y, w, h, 100, 100, 850, 1100, 10000);
  };
  EXPECT_EQ(hits(0, 0, 850, 1100), 2);
  EXPECT_EQ(hits(150, 250, 700, 800), 1);
  int32_t position = 0;
  // The search starts after the position given, so 0 searches the whole list and finds "low" at 2.
  // Passing 2 back continues behind it, where nothing is left, and gives 911.
  ASSERT_EQ(PageBkInfoFindHit(page, 150, 250, 700, 800, 0, &position, 100, 100, 850, 1100, 10000), 0);
  EXPECT_EQ(position, 2);
  EXPECT_EQ(PageBkInfoFindHit(page, 150, 250, 700, 800, 2, &position, 100, 100, 850, 1100, 10000), 911);
  ZelAntItem* label = nullptr;
  ASSERT_EQ(PageBkInfoGetHitAntItem(page, 150, 250, 700, 800, 1, &label, 100, 100, 850, 1100, 10000), 0);
  EXPECT_EQ(std::string(label->text->text), "low");
  ASSERT_EQ(PageBkInfoGetAntItemAt(page, 205, 305, &label, 100, 100, 850, 1100, 10000), 0);
  EXPECT_EQ(std::string(label->text->text), "low");
  EXPECT_EQ(PageBkInfoGetAntItemAt(page, 600, 900, &label, 100, 100, 850, 1100, 10000), 911);
  EXPECT_EQ(label, nullptr);
  // A page without any bookmarks gives 905, so callers can tell it from a page whose bookmarks all
  // lie outside the area, which gives 911.
  EXPECT_EQ(PageBkInfoFindHit(tree.page(2), 0, 0, 10, 10, 1, &position, 100, 100, 850, 1100, 10000), 905);
}

TEST(PageCopy, HoldsIndependentDuplicates) {
  BookmarkTree tree;
  tree.add(nullptr, "one", 5);
  tree.add(nullptr, "two", 5);
  ZelPageBkInfo* copy = nullptr;
  ASSERT_EQ(PageBkInfoDuplicate(tree.page(5), &copy), 0);
  EXPECT_EQ(copy->page, tree.page(5)->page);
  EXPECT_EQ(checkedTitles(copy->list), (Titles{"one", "two"}));
  ZelBkItem* duplicate = nullptr;
  ASSERT_EQ(PageBkInfoGetItem(copy, 1, &duplicate), 0);
  // The duplicates join the copied page list but no level of the tree, so they have no parent
  // info. Each has its own label, linked back to the duplicate.
  EXPECT_EQ(duplicate->parentInfo, nullptr);
  EXPECT_EQ(duplicate->antItem->bookmarkItem, duplicate);
  ZelBkItem* original = nullptr;
  PageBkInfoGetItem(tree.page(5), 1, &original);
  EXPECT_NE(duplicate->antItem, original->antItem);
  // PageBkInfoDestroy also destroys the items still in its list, which is right for a copy that
  // owns them. The teardown of BookmarkTree has to empty the real page lists first, because there
  // the tree owns the items.
  PageBkInfoDestroy(copy);  // the copies are its own
  EXPECT_EQ(checkedTitles(tree.page(5)->list), (Titles{"one", "two"}));
}

}  // namespace
