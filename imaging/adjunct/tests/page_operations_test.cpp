/*
 * Checks three operations on a page's annotation record: stripping drawn items, making a turned
 * copy and merging in a second record. The records are nested memory blocks, an info block holding
 * areas that hold items, and each test builds them, runs one operation and reads the result back
 * through areaAt and itemAt. Ownership is the shared theme: a strip empties the slots it vacates,
 * a turned copy is released apart from its source, and a merge moves blocks out of the source.
 * Each record still holding data must therefore be released once.
 */
#include <gtest/gtest.h>

#include <testkit/adjunct_builders.h>
#include "memblk_ops.h"
#include "page_operations.h"

namespace {

using adjtest::area;
using adjtest::at;
using adjtest::figure;
using adjtest::info;
using adjtest::item;
using adjtest::release;

const uint8_t kPageBlackRgb[3] = {0, 0, 0};

// Items differ only in kind and rotation, so the tests recognise them by kind after a move.
II_MEMBLK plainItem(uint32_t kind, uint32_t rotation = 0) {
  return item(kind, 0, rotation, 0, 0, 10, 10, {figure(0, 0, 10, 10, 1, 0, kPageBlackRgb, 0, kPageBlackRgb)});
}

// Neither this nor itemAt compares n with the stored count, so callers must stay within it. The
// pointers lead into the record and end with its release.
II_ANNOAREA* areaAt(II_MEMBLK& info, uint32_t n) { return at<II_ANNOAREA>(at<II_ANNOINFO>(info)->Area[n]); }
II_ANNOITEM* itemAt(II_ANNOAREA* area, uint32_t n) { return at<II_ANNOITEM>(area->Item[n]); }

TEST(StripAnnotation, RemovesDrawnItemsAndPacksTheRest) {
  for (uint32_t keepTags : {1u, 0u}) {
    II_MEMBLK page = info({area(0, 0, 0, 100, 100,
                                {plainItem(II_ITEM_TEXT), plainItem(II_ITEM_TAG), plainItem(II_ITEM_BOOKMARK),
                                 plainItem(II_ITEM_RECT), plainItem(II_ITEM_ACTIVE)}),
                           area(0, 0, 0, 10, 10, {plainItem(II_ITEM_LINE)})});
    // The result is 2 in both rounds although three items go in one and four in the other; it
    // matches the number of areas.
    EXPECT_EQ(AnnotationFreeItems(&page, keepTags), 2u);
    II_ANNOAREA* first = areaAt(page, 0);
    std::vector<uint32_t> kinds;
    for (uint32_t i = 0; i < first->dwNumItems; ++i) kinds.push_back(itemAt(first, i)->dwItemKind);
    if (keepTags) EXPECT_EQ(kinds, (std::vector<uint32_t>{II_ITEM_TAG, II_ITEM_BOOKMARK, II_ITEM_ACTIVE}));
    else EXPECT_EQ(kinds, (std::vector<uint32_t>{II_ITEM_BOOKMARK, II_ITEM_ACTIVE}));
    // The kept items move to the front and the next slot must be empty: with tags kept, five items
    // become three and Item[3] is cleared.
    EXPECT_EQ(first->Item[kinds.size()].dwKind, II_MEMBLK_EMPTY);
    // An area whose items all went stays, empty.
    EXPECT_EQ(areaAt(page, 1)->dwNumItems, 0u);
    EXPECT_EQ(at<II_ANNOINFO>(page)->dwNumAreas, 2u);
    release(page);
  }
  // A block with its size set but no data gives 0, unlike a record without areas, which is freed
  // and gives 1.
  II_MEMBLK none{};
  none.dwSize = II_MEMBLK_SIZE;
  EXPECT_EQ(CommSubStripAnnotation(&none, 0), 0u);
  II_MEMBLK empty = info({});
  EXPECT_EQ(CommSubStripAnnotation(&empty, 0), 1u);  // freed
  EXPECT_EQ(empty.lpData, nullptr);
}

TEST(StripAnnotation, CountsBeyondTheRecordAreNotWalked) {
  II_MEMBLK page = info({area(0, 0, 0, 10, 10, {plainItem(II_ITEM_TEXT)})});
  // Both counts are far larger than the blocks behind them; the strip must stop at the real end.
  areaAt(page, 0)->dwNumItems = 0x7FFFFFFF;
  at<II_ANNOINFO>(page)->dwNumAreas = 0xFFFFFFFF;
  EXPECT_EQ(CommSubStripAnnotation(&page, 0), 0xFFFFFFFFu);
  // The counts are put back before the release, to 0 items because the only one was stripped.
  areaAt(page, 0)->dwNumItems = 0;
  at<II_ANNOINFO>(page)->dwNumAreas = 1;
  release(page);
}

// Turns 0, 1 and 2 are one, two and three quarter turns, adding 1, 2 and 3 to the item's rotation;
// 7 turns nothing.
struct TurnCase {
  uint8_t turn;
  uint32_t areaKind;
  int32_t x, y, w, h;
  uint32_t rotation;
};

TEST(RotateAnnotation, TurnsAreasAndItemsWithThePage) {
  // Area (10, 20, 30, 40) on a page of 200 x 300 after the turn.
  const TurnCase cases[] = {
      {0, 0, 300 - 20 - 40, 10, 40, 30, 1},
      {0, 2, 20, 200 - 10 - 30, 40, 30, 1},
      {1, 0, 160, 240, 30, 40, 2},
      // From the bottom: the half-turned area is as far from the bottom as it
      // was from the top.
      {1, 2, 160, 240, 30, 40, 2},
      {2, 0, 20, 200 - 10 - 30, 40, 30, 3},
      {2, 2, 300 - 20 - 40, 10, 40, 30, 3},
      {7, 0, 10, 20, 30, 40, 0},
      {1, 3, 10, 20, 30, 40, 0},  // kind 3 stays unturned
  };
  for (const TurnCase& c : cases) {
    // a and b are the page's width and height after the turn, so quarter turns swap them to 300 x
    // 200. For turn 0 and kind 0, x is 300 - 20 - 40 = 240.
    int32_t a = c.turn == 1 ? 200 : 300, b = c.turn == 1 ? 300 : 200;
    if (c.turn > 2) a = 200, b = 300;
    II_MEMBLK page = info({area(c.areaKind, 10, 20, 30, 40, {plainItem(II_ITEM_TEXT, 0)})});
    II_MEMBLK copy{};
    // Size and kind are filled in before the call, which then provides the data.
    copy.dwSize = II_MEMBLK_SIZE;
    copy.dwKind = II_MEMBLK_GLOBAL;
    ASSERT_EQ(AnnotationRotateCopy(&copy, at<II_ANNOINFO>(page), c.turn, a, b), 1u);
    II_ANNOAREA* turned = areaAt(copy, 0);
    EXPECT_EQ(turned->lX, c.x) << int(c.turn) << "/" << c.areaKind;
    EXPECT_EQ(turned->lY, c.y) << int(c.turn) << "/" << c.areaKind;
    EXPECT_EQ(turned->lWidth, c.w);
    EXPECT_EQ(turned->lHeight, c.h);
    EXPECT_EQ(itemAt(turned, 0)->dwRotation, c.rotation);
    EXPECT_EQ(areaAt(page, 0)->lX, 10);  // the source stays
    release(page);
    release(copy);
  }
}

// Kind 2 is in both records and is joined; kind 5 is only in the second and is appended as a third
// area.
TEST(MergeAnnotation, JoinsAreasOfOneKindAndAppendsTheOthers) {
  II_MEMBLK page =
      info({area(0, 10, 10, 20, 20, {plainItem(II_ITEM_TEXT)}), area(2, 50, 50, 10, 10, {plainItem(II_ITEM_RECT)})});
  II_MEMBLK back = info({area(2, 40, 70, 30, 5, {plainItem(II_ITEM_LINE), plainItem(II_ITEM_STAMP)}),
                         area(5, 1, 2, 3, 4, {plainItem(II_ITEM_TAG)})});
  ASSERT_EQ(AnnotationMergeAreas(&page, at<II_ANNOINFO>(back)), 1u);
  auto* merged = at<II_ANNOINFO>(page);
  ASSERT_EQ(merged->dwNumAreas, 3u);
  II_ANNOAREA* joined = areaAt(page, 1);
  ASSERT_EQ(joined->dwNumItems, 3u);
  EXPECT_EQ(itemAt(joined, 0)->dwItemKind, uint32_t(II_ITEM_RECT));
  EXPECT_EQ(itemAt(joined, 1)->dwItemKind, uint32_t(II_ITEM_LINE));
  EXPECT_EQ(itemAt(joined, 2)->dwItemKind, uint32_t(II_ITEM_STAMP));
  // The joined area holds both rectangles: (40, 50) to (70, 75).
  EXPECT_EQ(joined->lX, 40);
  EXPECT_EQ(joined->lY, 50);
  // The rectangles reach from (50, 50) to (60, 60) and from (40, 70) to (70, 75), so the width is
  // 70 - 40 and the height 75 - 50.
  EXPECT_EQ(joined->lWidth, 30);
  EXPECT_EQ(joined->lHeight, 25);
  EXPECT_EQ(areaAt(page, 2)->dwAreaKind, 5u);
  EXPECT_EQ(areaAt(page, 0)->dwNumItems, 1u);
  // The source owns nothing it handed over.
  auto* left = at<II_ANNOINFO>(back);
  EXPECT_EQ(left->Area[1].dwKind, II_MEMBLK_EMPTY);
  EXPECT_EQ(at<II_ANNOAREA>(left->Area[0])->Item[0].dwKind, II_MEMBLK_EMPTY);
  // Both records can be released because the moved slots were marked empty; otherwise the same
  // blocks would be freed twice.
  release(page);
  release(back);

  II_MEMBLK nothing{};
  nothing.dwSize = II_MEMBLK_SIZE;
  II_MEMBLK src = info({area(0, 0, 0, 1, 1, {})});
  // A target without data still reports 1, but the source keeps its area and must be released
  // here.
  EXPECT_EQ(CommSubMergeAnnotation(&nothing, at<II_ANNOINFO>(src)), 1u);
  EXPECT_EQ(at<II_ANNOINFO>(src)->Area[0].dwKind, II_MEMBLK_GLOBAL);  // nothing moved
  release(src);
}

}  // namespace
