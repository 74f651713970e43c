// The recorded annotation edits: every Ex form hands back the record or
// list that undoes it exactly and keeps the changed flags; the list forms
// undo in the reverse of the order they changed things, bookmark labels
// included.
#include <gtest/gtest.h>
#include <zelcmn/ant_api.h>
#include <zelcmn/bk_api.h>
#include <zelcmn/errors.h>
#include <zelcmn/page_edit.h>

#include <functional>
#include <string>
#include <vector>

#include "bk_doc_support.h"
#include "doc_test_support.h"
#include "draw_test_support.h"

namespace {

using zeltest::Image;

// What an undo must bring back of an item.
std::string stateOf(ZelAntItem* item) {
  // The state is a string so that a mismatch prints readably. The list position comes first, so a
  // change of z-order alone already makes two states differ.
  std::string s = std::to_string(item->listPosition) + " " + std::to_string(item->x) + "," + std::to_string(item->y) +
                  " " + std::to_string(item->width) + "x" + std::to_string(item->height) + " " + item->title;
  // A part the item lacks adds nothing, so a part that is gained or lost shows up too.
  if (item->draw)
    s += " draw " + std::to_string(item->draw->lineStyle) + " " + std::to_string(item->draw->lineColor) + " " +
         std::to_string(item->draw->lineWeight) + " " + std::to_string(item->draw->fillMode) + " " +
         std::to_string(item->draw->fillColor) + " " + std::to_string(item->draw->arrowStyle);
  if (item->text) s += " text " + std::string(item->text->text) + " " + std::to_string(item->text->textColor);
  if (item->stamp) s += " stamp " + std::to_string(item->stamp->transparentRange);
  return s;
}

// Collects the states from the top down. Comparing two such vectors covers the number of items,
// their order and their contents at once.
std::vector<std::string> statesOf(ZelAntInfo* info) {
  std::vector<std::string> out;
  int32_t n = 0;
  AntGetItemCount(info, &n);
  for (int32_t p = 1; p <= n; ++p) {
    ZelAntItem* item = nullptr;
    AntGetItemAt(info, p, &item);
    out.push_back(stateOf(item));
  }
  return out;
}

class RecordedEdits : public zeltest::ZelDocument {
 protected:
  void SetUp() override {
    ZelDocument::SetUp();
    // A fatal failure in the base class only returns from the base's own SetUp, so without this
    // check the setup would carry on after it.
    if (HasFatalFailure()) return;
    ZelImgHandle* made = nullptr;
    ASSERT_EQ(ZelILCreateImgHandle(&made), 0);
    // From here the image owns the handle; made remains only as a borrowed pointer for the calls
    // below.
    image_.reset(made);
    const std::vector<uint8_t> dib = zeltest::whiteDib(400, 300, 1, 200, 200);
    ASSERT_EQ(ZelILAddPageImgFormDib(made, dib.data(), nullptr), 0);
    ASSERT_EQ(ZelILGetAntInfo(made, 1, &info_), 0);
    stamp_ = zeltest::stampBitmap();
    // From the top: a stamp, a text, a line and two boxes.
    for (int32_t kind : {ZEL_ANT_RECT, ZEL_ANT_RECT, ZEL_ANT_LINE, ZEL_ANT_TEXT, ZEL_ANT_STAMP}) {
      ZelCreateAntInfo r = zeltest::kindRecord(kind, {10, 10, 60, 40}, 200, 200, 400, 300);
      r.bitmap = stamp_.get();
      ZelAntItem* item = nullptr;
      // Each new item goes on top, so the kinds are created in reverse: the stamp, made last, is
      // at 1, the text at 2, the line at 3 and the boxes at 4 and 5. The cases below rely on these
      // places.
      ASSERT_EQ(ZelILCreateAntItem(info_, &item, &r), 0);
    }
    // Cleared last, so that changed() reports only what a case itself does.
    AntSetInfoChanged(info_, 0);
  }
  // Looks the item up at the moment of the call. The table's lambdas therefore act on the current
  // page, even after an undo has replaced info_.
  ZelAntItem* item(int32_t position) {
    ZelAntItem* got = nullptr;
    EXPECT_EQ(ZelILGetAntItem(info_, position, &got), 0);
    return got;
  }
  int32_t changed() {
    // Starts at a value the flag does not take, so a call that wrote nothing would not pass for 0
    // or 1.
    int32_t c = -1;
    AntGetInfoChanged(info_, &c);
    return c;
  }

  Image image_;
  ZelAntInfo* info_ = nullptr;
  zeltest::Handle stamp_;
};

TEST_F(RecordedEdits, EachEditIsUndoneExactly) {
  const POINT origin{0, 0};
  const LOGFONTA font{};
  // kind and operation are what the undo record must report. In the table kind 2 goes with edits
  // of one item and 4 with the page area; operation 1 is a change, 2 a creation, 3 a deletion and
  // 4 a move in the z-order.
  struct Case {
    const char* name;
    uint32_t kind, operation;
    int32_t marks;  // the record's changed flag after the edit
    std::function<int32_t(ZelUndoItem**)> edit;
  };
  // Of all these edits only the rectangle and the text set the changed flag; the others must leave
  // it at 0.
  const std::vector<Case> cases = {
      {"rect", 2, 1, 1,
       [&](ZelUndoItem** u) {
         const RECT r{30, 40, 90, 70};
         return ZelILSetAntItemRectEx(item(4), origin, &r, 200, 200, 400, 300, 10000, u);
       }},
      {"text", 2, 1, 1, [&](ZelUndoItem** u) { return ZelILSetAntItemTextInfoEx(item(2), "New", 0xFF, 0, &font, u); }},
      {"title", 2, 1, 0, [&](ZelUndoItem** u) { return ZelILSetAntItemTitleEx(item(3), "renamed", u); }},
      {"draw", 2, 1, 0, [&](ZelUndoItem** u) { return ZelILSetAntItemDrawInfoEx(item(3), 2, 0xFF00, 5, 2, 0xFF, u); }},
      {"stamp", 2, 1, 0, [&](ZelUndoItem** u) { return ZelILSetAntItemStampInfoEx(item(1), 0xFF, 77, stamp_.get(), u); }},
      {"forward", 2, 4, 0, [&](ZelUndoItem** u) { return ZelILMoveAntItemToForwardEx(item(4), u); }},
      {"top", 2, 4, 0, [&](ZelUndoItem** u) { return ZelILMoveAntItemToTopEx(item(5), u); }},
      {"backward", 2, 4, 0, [&](ZelUndoItem** u) { return ZelILMoveAntItemToBackwardEx(item(1), u); }},
      {"last", 2, 4, 0, [&](ZelUndoItem** u) { return ZelILMoveAntItemToLastEx(item(2), u); }},
      {"delete", 2, 3, 0,
       [&](ZelUndoItem** u) { return ZelILDeleteAntItemEx(item(3), reinterpret_cast<void**>(u)); }},
      {"create", 2, 2, 0,
       [&](ZelUndoItem** u) {
         ZelCreateAntInfo r = zeltest::kindRecord(ZEL_ANT_CIRCLE, {5, 5, 50, 50}, 200, 200, 400, 300);
         ZelAntItem* made = nullptr;
         return ZelILCreateAntItemEx(info_, &made, &r, u);
       }},
      {"area", 4, 1, 0,
       [&](ZelUndoItem** u) {
         // The same rectangle is passed twice, so the items themselves do not change and only the
         // record is of interest.
         const RECT page{0, 0, 400, 300};
         return ZelILSetAntAreaRectEx(info_, &page, &page, 200, 200, 10000, u);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken anew for each case, though every undo must lead back to the same state, so an inexact
    // undo also disturbs the cases after it.
    const std::vector<std::string> before = statesOf(info_);
    ZelUndoItem* undo = nullptr;
    ASSERT_EQ(c.edit(&undo), 0);
    ASSERT_TRUE(ZelILIsValidUndoItem(undo));
    uint32_t kind = 0, operation = 0, page = 0;
    ASSERT_EQ(ZelILGetUndoInfo(undo, &page, &kind, &operation, nullptr), 0);
    EXPECT_EQ(std::tuple(kind, operation, page), std::tuple(c.kind, c.operation, 1u));
    EXPECT_EQ(changed(), c.marks);
    // The area case is left out because its edit leaves the items' states as they were. For the
    // others this proves that there was something to undo.
    if (c.kind == 2) {
      EXPECT_NE(statesOf(info_), before);
    }
    ASSERT_EQ(ZelILUndoEx(image_.get(), undo), 0);
    // The record of the annotation information puts its copy in place.
    ASSERT_EQ(ZelILGetAntInfo(image_.get(), 1, &info_), 0);
    EXPECT_EQ(statesOf(info_), before);
    // Undoing also restores the flag, which matters for the two edits that had set it to 1.
    EXPECT_EQ(changed(), 0);
  }
  // Without an out value the edit stands and the record is gone.
  ASSERT_EQ(ZelILSetAntItemTitleEx(item(1), "kept", nullptr), 0);
  EXPECT_STREQ(item(1)->title, "kept");
  // A failed edit hands nothing back and changes nothing.
  ZelUndoItem* undo = reinterpret_cast<ZelUndoItem*>(1);
  // Item 3 is the line, which has no text part. The dummy value in undo makes the null check below
  // meaningful.
  EXPECT_EQ(ZelILSetAntItemTextInfoEx(item(3), "x", 0, 0, &font, &undo), ZEL_ITEM_NO_TEXT);
  EXPECT_EQ(undo, nullptr);
}

TEST_F(RecordedEdits, ListFormsUndoInReverseOrder) {
  const std::vector<std::string> before = statesOf(info_);
  // Builds an index list that refers to the page's items without taking them over. The caller
  // deletes the list.
  auto listOf = [&](const std::vector<int32_t>& positions) {
    ZelIdxInfo* list = nullptr;
    EXPECT_EQ(ZelILCreateIdxInfo(&list), 0);
    for (int32_t p : positions) EXPECT_EQ(ZelILInsertIdxItem(list, 1000, item(p)), 0);
    return list;
  };
  // records is the number of undo records expected, which can be smaller than the number of items
  // in the list.
  struct Case {
    const char* name;
    std::function<int32_t(ZelIdxInfo*, ZelIdxInfo**)> edit;
    size_t records;
  };
  // Backward gives only 2 records for items 2, 3 and 5, because the one at 5 is already at the
  // bottom and cannot go lower. None of the three is at the top, so forward gives 3.
  const std::vector<Case> cases = {
      {"delete", ZelILDeleteAntItemByIdxEx, 3},  {"forward", ZelILAntItemToForwardByIdxEx, 3},
      {"backward", ZelILAntItemToBackwardByIdxEx, 2}, {"top", ZelILAntItemToTopByIdxEx, 3},
      {"last", ZelILAntItemToLastByIdxEx, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew in each round so that it refers to the items as they stand after the previous
    // undo.
    ZelIdxInfo* list = listOf({2, 3, 5});
    ZelIdxInfo* undo = nullptr;
    ASSERT_EQ(c.edit(list, &undo), 0);
    uint32_t count = 0;
    ASSERT_EQ(ZelILGetUndoListCount(undo, &count), 0);
    EXPECT_EQ(count, c.records);
    ASSERT_EQ(ZelILUndoList(image_.get(), undo), 0);
    // Neighbouring items 2 and 3 affect each other's places, so replaying the records in the wrong
    // order would show up here as a different z-order.
    EXPECT_EQ(statesOf(info_), before);
    // This frees only the index list; the items stay on the page for the next round.
    ZelILDeleteIdxInfo(list);
  }
  // Cut: the clipboard holds the copies; undone, the items are back.
  ZelIdxInfo* list = listOf({1, 4});
  ZelAntInfo* clipboard = nullptr;
  ZelIdxInfo* undo = nullptr;
  // The clipboard record is created by the call and belongs to the caller, who deletes it at the
  // end.
  ASSERT_EQ(ZelILCutAntItemByIdxEx(list, &clipboard, &undo), 0);
  int32_t n = 0;
  AntGetItemCount(clipboard, &n);
  EXPECT_EQ(n, 2);
  // Undoing the cut leaves the clipboard filled, and the paste below takes its sources from it.
  ASSERT_EQ(ZelILUndoList(image_.get(), undo), 0);
  EXPECT_EQ(statesOf(info_), before);
  ZelILDeleteIdxInfo(list);
  // Paste: the sources stay where they are; undone, the copies go.
  zeltest::Info target = zeltest::pageInfo();
  ZelIdxInfo* sources = nullptr;
  ASSERT_EQ(ZelILCreateAntItemIdx(clipboard, &sources), 0);
  // The sources' state is noted before pasting, because a paste that moved the items instead of
  // copying them would change it.
  const std::vector<std::string> clipped = statesOf(clipboard);
  ZelIdxInfo* pasted = nullptr;
  ASSERT_EQ(ZelILPasteAntItemByIdxEx(info_, sources, &pasted, &undo), 0);
  EXPECT_EQ(statesOf(clipboard), clipped);
  AntGetItemCount(info_, &n);
  // Five items on the page plus two pasted copies.
  EXPECT_EQ(n, 7);
  ASSERT_EQ(ZelILUndoList(image_.get(), undo), 0);
  EXPECT_EQ(statesOf(info_), before);
  // The index lists go before the clipboard, whose items sources refers to.
  ZelILDeleteIdxInfo(pasted);
  ZelILDeleteIdxInfo(sources);
  ZelILDeleteAntInfo(clipboard);
}

class RecordedBookmarkLabels : public zeltest::ZelDocument {};

TEST_F(RecordedBookmarkLabels, LabelsAreRecordedThroughTheirBookmarks) {
  const std::string path = rootPath("doc.pdk");
  writeDocument(path, CFILEFRM_RQTN, 0, 2);
  ZelImgHandle* made = nullptr;
  ASSERT_EQ(ZelILCreateImgHandleEx(&made, path.c_str(), 0, nullptr, nullptr, nullptr), 0);
  Image image(made);
  using zeltest::location;
  // The number strings give the nesting, so A1 lies under A. A, A1 and C point to page 1 and B to
  // page 2, which gives page 1 three labels.
  zeltest::setBookmarks(image.get(), {location("001", 1, "A"), location("001-001", 1, "A1"), location("002", 2, "B"),
                                      location("003", 1, "C")});
  const std::vector<std::string> tree = zeltest::shape(image.get());
  ZelPageBkInfo* page = nullptr;
  ASSERT_EQ(ZelILGetPageBkInfo(image.get(), 1, &page), 0);
  ZelIdxInfo* labels = nullptr;
  ASSERT_EQ(ZelILCreateBkAntItemIdx(page, &labels), 0);
  ZelAntItem* label = nullptr;
  ASSERT_EQ(ZelILGetAntItemFromIdx(labels, 1, &label), 0);
  ZelBkItem* bookmark = nullptr;
  // A label leads back to its bookmark, and from there to the two records that carry changed
  // flags: the one of its level and the one of its page.
  ASSERT_EQ(ZelILGetBkItemFromAntItem(label, &bookmark), 0);
  // A moved label marks its bookmark's records and comes back with them.
  BkInfoSetChanged(bookmark->parentInfo, 0);
  // Both flags start at 0, so the pair of ones below must come from moving the label.
  PageBkInfoSetChanged(bookmark->pageInfo, 0);
  const std::string placed = stateOf(label);
  const RECT r{30, 30, 90, 60};
  ZelUndoItem* undo = nullptr;
  // At 72 dpi a page of 612 by 792 pixels has one pixel per point, the unit in which labels are
  // stored.
  ASSERT_EQ(ZelILSetAntItemRectEx(label, {0, 0}, &r, 72, 72, 612, 792, 10000, &undo), 0);
  EXPECT_NE(stateOf(label), placed);
  int32_t levelChanged = 0, pageChanged = 0;
  BkInfoGetChanged(bookmark->parentInfo, &levelChanged);
  PageBkInfoGetChanged(bookmark->pageInfo, &pageChanged);
  EXPECT_EQ(std::pair(levelChanged, pageChanged), std::pair(1, 1));
  uint32_t area = 0;
  void* of = nullptr;
  // Null is passed for the values not wanted here. The record names the bookmark as its object,
  // not the label that was edited.
  ASSERT_EQ(ZelILGetUndoInfoEx(undo, nullptr, nullptr, nullptr, &area, nullptr, &of), 0);
  EXPECT_EQ(std::pair(area, of), std::pair(3u, static_cast<void*>(bookmark)));
  ASSERT_EQ(ZelILUndoEx(image.get(), undo), 0);
  EXPECT_EQ(stateOf(label), placed);
  // The undo takes back the flag as well as the position.
  BkInfoGetChanged(bookmark->parentInfo, &levelChanged);
  EXPECT_EQ(levelChanged, 0);
  // Deleting page 1's labels deletes their bookmarks with their subtrees;
  // each bookmark's whole list goes into the combined one.
  ZelIdxInfo* combined = nullptr;
  ASSERT_EQ(ZelILDeleteAntItemByIdxEx(labels, &combined), 0);
  // Only B is left, since its label is on page 2.
  EXPECT_EQ(zeltest::shape(image.get()), (std::vector<std::string>{"1 B@2"}));
  uint32_t count = 0;
  ZelILGetUndoListCount(combined, &count);
  // A1 is reached twice, through its own label and through the subtree of A, but is recorded once:
  // A, A1 and C make three records.
  EXPECT_EQ(count, 3u);
  for (uint32_t i = 1; i <= count; ++i) {
    ZelUndoItem* record = nullptr;
    // Records are numbered from 1. Looking at one leaves it in the list, which is undone as a
    // whole below.
    ASSERT_EQ(ZelILGetUndoItem(combined, int32_t(i), &record), 0);
    EXPECT_TRUE(ZelILIsValidUndoItem(record));
  }
  ASSERT_EQ(ZelILUndoList(image.get(), combined), 0);
  // The comparison is with the whole tree noted at the start, so A1 must be back under A and all
  // bookmarks in their old order.
  EXPECT_EQ(zeltest::shape(image.get()), tree);
  // The labels it referred to were deleted above, so the list is only freed here and no longer
  // read.
  ZelILDeleteIdxInfo(labels);
}

}  // namespace
