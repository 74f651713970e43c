// Index lists, page lists and undo records: positions after every change,
// the undo table's do, undo and release, and records outside the table.
#include <gtest/gtest.h>
#include <testkit/fixture.h>
#include <zelcmn/annotation.h>
#include <zelcmn/document.h>
#include <zelcmn/errors.h>

#include <algorithm>
#include <vector>

#include "document/image.h"
#include "document/page_store.h"
#include "document/undo.h"

namespace {

// The count's result code is left unchecked because an empty list answers ZEL_IDX_EMPTY. It also
// sets n to 0, so the loop is skipped and the vector comes back empty.
std::vector<intptr_t> itemsOf(ZelIdxInfo* list) {
  std::vector<intptr_t> items;
  uint32_t n = 0;
  ZelILGetIdxItemCount(list, &n);
  for (uint32_t i = 1; i <= n; ++i) {
    void* item = nullptr;
    EXPECT_EQ(ZelILGetIdxItem(list, int32_t(i), &item), 0);
    items.push_back(intptr_t(item));
  }
  return items;
}

// The list tests compare entries and never follow them, so a small integer cast to a pointer will
// do.
void* item(intptr_t v) { return reinterpret_cast<void*>(v); }

TEST(ZelIdxList, PositionsRunOneToCountAfterEveryChange) {
  ZelIdxInfo* list = nullptr;
  ASSERT_EQ(ZelILCreateIdxInfo(&list), 0);
  uint32_t n = 99;
  EXPECT_EQ(ZelILGetIdxItemCount(list, &n), ZEL_IDX_EMPTY);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(ZelILInsertIdxItem(list, 5, item(1)), 0);  // an empty list gets entry 1
  EXPECT_EQ(ZelILInsertIdxItem(list, 0, item(2)), 0);  // position 0 appends
  EXPECT_EQ(ZelILInsertIdxItem(list, 9, item(3)), 0);  // past the end appends
  EXPECT_EQ(ZelILAddIdxItemToTop(list, item(4)), 0);
  EXPECT_EQ(ZelILInsertIdxItem(list, 2, item(5)), 0);
  EXPECT_EQ(ZelILInsertIdxItem(list, -1, item(6)), 0);  // before the last
  // Step by step: {1}, {1,2}, {1,2,3}, {4,1,2,3}, {4,5,1,2,3}, then 6 goes in ahead of the last
  // entry, 3.
  EXPECT_EQ(itemsOf(list), (std::vector<intptr_t>{4, 5, 1, 2, 6, 3}));
  EXPECT_EQ(ZelILDeleteIdxItem(list, 1), 0);
  // Positions close up after each delete, so 3 now names entry 2 in {5,1,2,6,3}. The -1 below then
  // takes the last entry, 3.
  EXPECT_EQ(ZelILDeleteIdxItem(list, 3), 0);
  EXPECT_EQ(ZelILDeleteIdxItem(list, -1), 0);
  EXPECT_EQ(ZelILDeleteIdxItem(list, 7), ZEL_IDX_NO_POSITION);
  EXPECT_EQ(itemsOf(list), (std::vector<intptr_t>{5, 1, 6}));
  // Starts non-null, so the null check shows that a failed get clears its output.
  void* got = item(7);
  EXPECT_EQ(ZelILGetIdxItem(list, 0, &got), ZEL_IDX_NO_POSITION);
  EXPECT_EQ(got, nullptr);

  ZelIdxInfo* copy = nullptr;
  ASSERT_EQ(ZelILReplicateIdxInfo(&copy, list), 0);
  EXPECT_EQ(itemsOf(copy), itemsOf(list));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ZelILDeleteIdxItem(copy, 1), 0);
  EXPECT_EQ(ZelILGetIdxItemCount(copy, &n), ZEL_IDX_EMPTY);
  EXPECT_EQ(ZelILAddIdxItemToTop(copy, item(8)), 0);  // an emptied list takes entries again
  EXPECT_EQ(itemsOf(copy), (std::vector<intptr_t>{8}));
  ZelILDeleteIdxInfo(copy);
  ZelILDeleteIdxItem(list, 1);
  ZelILDeleteIdxItem(list, 1);
  ZelILDeleteIdxItem(list, 1);
  // copy still holds the address deleted above; the call has to overwrite it with null when there
  // is nothing to replicate.
  EXPECT_EQ(ZelILReplicateIdxInfo(&copy, list), ZEL_IDX_EMPTY);
  EXPECT_EQ(copy, nullptr);
  EXPECT_EQ(ZelILGetIdxItemCount(nullptr, &n), ZEL_IDX_NONE);
  EXPECT_EQ(ZelILDeleteIdxInfo(list), 0);
  EXPECT_EQ(ZelILDeleteIdxInfo(nullptr), 0);
}

// An image with stand-in pages (no files behind them).
class ZelUndo : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    ASSERT_EQ(ZelILCreateImgHandle(&image_), 0);
    for (int i = 1; i <= 5; ++i) {
      ZelPageImg* p;
      ASSERT_EQ(zel::page::make(image_->pages, &p, uint32_t(i), "", zel::image::nextBaseName(image_), ""), 0);
      ASSERT_EQ(zel::image::insertPage(image_, i, p), 0);
      pages_.push_back(p);
    }
    image_->savedPageCount = 5;
  }
  // Undoes SetUp in reverse: the image goes first, while the suite root is still up.
  void TearDown() override {
    ZelILDeleteImgHandle(image_);
    SuiteRootTest::TearDown();
  }
  // The pages in list order as their indexes in pages_, checking that each
  // page's position matches its place.
  std::vector<int> order() {
    std::vector<int> out;
    uint32_t n = 0;
    zel::pagelist::count(image_->pages, n);
    for (uint32_t i = 1; i <= n; ++i) {
      ZelPageImg* p = nullptr;
      zel::image::page(image_, int32_t(i), &p);
      EXPECT_EQ(p->position, i);
      EXPECT_EQ(p->ownerList, image_->pages);
      // A page that is not in pages_ shows up as size + 1, for example 6 with five pages, so a
      // stray page fails the comparison.
      out.push_back(int(std::find(pages_.begin(), pages_.end(), p) - pages_.begin()) + 1);
    }
    return out;
  }
  ZelImgHandle* image_ = nullptr;
  // Kept in creation order and never rearranged, so index + 1 is a page's number for the whole
  // test. A test that frees a page must drop its pointer here.
  std::vector<ZelPageImg*> pages_;
};

TEST_F(ZelUndo, PageMovesLandBeforeTheNamedPageAndUndoInReverseOrder) {
  ZelIdxInfo* list = nullptr;
  ASSERT_EQ(ZelILCreateUndoList(&list), 0);
  // Each move is recorded with the page's number before it.
  auto moveRecorded = [&](int from, int to) {
    ZelPageImg* p = nullptr;
    zel::image::page(image_, from, &p);
    ZelUndoItem* r = nullptr;
    // Must come before the move, which changes p->position; the record would otherwise hold the
    // place to leave instead of the place to return to.
    ASSERT_EQ(zel::undo::make(&r, p->position, 1, 4, p), 0);
    ASSERT_EQ(zel::pagelist::move(image_->pages, from, to), 0);
    // Newest record first, so the list undoes the last move before the earlier ones.
    ZelILAddUndoItemToTop(list, r);
  };
  // The target is counted before the page is taken out: page 2 lands ahead of the page at 5, which
  // makes it fourth.
  moveRecorded(2, 5);
  EXPECT_EQ(order(), (std::vector<int>{1, 3, 4, 2, 5}));
  moveRecorded(5, 2);
  EXPECT_EQ(order(), (std::vector<int>{1, 5, 3, 4, 2}));
  // With five pages, 6 is one past the end and means behind the last page.
  moveRecorded(1, 6);
  EXPECT_EQ(order(), (std::vector<int>{5, 3, 4, 2, 1}));
  ZelUndoItem* first = nullptr;
  ZelILGetUndoItem(list, 1, &first);
  EXPECT_EQ(ZelILIsValidUndoItem(first), 1);
  EXPECT_EQ(ZelILIsValidUndoItem(list), 0);
  // Page 1 returns to place 1, giving {1,5,3,4,2}; page 5 to place 5, giving {1,3,4,2,5}; page 2
  // to place 2.
  EXPECT_EQ(ZelILUndoList(image_, list), 0);
  EXPECT_EQ(order(), (std::vector<int>{1, 2, 3, 4, 5}));
  // The undo used up the record, so from here on first may only be given to the validity check.
  EXPECT_EQ(ZelILIsValidUndoItem(first), 0);
}

TEST_F(ZelUndo, ARemovedPageIsPutBackOrFreedWithItsRecord) {
  ZelPageImg* third = nullptr;
  ASSERT_EQ(zel::image::removePage(image_, 3, &third), 0);
  ZelUndoItem* r = nullptr;
  // Number 3, kind 1, operation 3: the record of a removed page. It takes over the page, which is
  // no longer in the image's list.
  ASSERT_EQ(zel::undo::make(&r, 3, 1, 3, third), 0);
  EXPECT_EQ(order(), (std::vector<int>{1, 2, 4, 5}));
  ASSERT_EQ(ZelILUndoEx(image_, r), 0);
  EXPECT_EQ(order(), (std::vector<int>{1, 2, 3, 4, 5}));
  // Released without undoing, the record frees the page it owns.
  ASSERT_EQ(zel::image::removePage(image_, 5, &third), 0);
  ASSERT_EQ(zel::undo::make(&r, 5, 1, 3, third), 0);
  pages_.pop_back();
  EXPECT_EQ(ZelILDeleteUndoEx(r), 0);
  EXPECT_EQ(order(), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(ZelUndo, ReplacedAnnotationInformationComesBack) {
  ZelAntInfo* info = nullptr;
  ASSERT_EQ(AntBuildInfo(&info, pages_[1], 0, "", 0, 0, 800, 600, 200, 200, 10000), 0);
  ASSERT_EQ(zel::page::setAntInfo(pages_[1], info), 0);
  ZelUndoItem* r = nullptr;
  // No page number is passed, yet the record reports 2, the page that info was set on.
  ASSERT_EQ(ZelILCreateAntUndoInfo(&r, 1, info), 0);
  uint32_t pageNo = 0, kind = 0, op = 0, area = 9;
  ASSERT_EQ(ZelILGetUndoInfo(r, &pageNo, &kind, &op, &area), 0);
  EXPECT_EQ(std::vector<uint32_t>({pageNo, kind, op, area}), std::vector<uint32_t>({2, 4, 1, 0}));
  // The flag is set after the record was made, so the undo has an unchanged state to go back to.
  AntSetInfoChanged(info, 1);
  EXPECT_EQ(ZelILIsImgUpdated(image_), 1);
  ASSERT_EQ(ZelILUndoEx(image_, r), 0);
  // The undo puts a different object on the page, so info is only compared as an address from
  // here.
  EXPECT_NE(pages_[1]->antInfo, info);
  int32_t changed = 1;
  AntGetInfoChanged(pages_[1]->antInfo, &changed);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(ZelILIsImgUpdated(image_), 0);
}

TEST_F(ZelUndo, KindsAndOperationsOutsideTheTableMakeAndChangeNothing) {
  // A non-null start value shows that a refused create clears the output.
  ZelUndoItem* r = reinterpret_cast<ZelUndoItem*>(1);
  // An operation is judged together with its kind: 1 is accepted with kind 4 elsewhere in these
  // tests, while 2 is refused here.
  for (auto [kind, op] : {std::pair{0u, 1u}, {1u, 5u}, {4u, 2u}, {5u, 1u}, {6u, 1u}}) {
    EXPECT_EQ(zel::undo::create(&r, kind, op, pages_[0]), ZEL_UNDO_BAD_KIND) << kind << "/" << op;
    EXPECT_EQ(r, nullptr);
  }
  // Unlike create, make accepts an unknown kind, so the refusal comes only when the record is
  // undone.
  ASSERT_EQ(zel::undo::make(&r, 1, 7, 1, pages_[0]), 0);
  EXPECT_EQ(ZelILUndoEx(image_, r), ZEL_UNDO_BAD_KIND);
  EXPECT_EQ(order(), (std::vector<int>{1, 2, 3, 4, 5}));
  // A refused undo leaves the record with the caller, who still has to delete it. The page stays
  // with the image.
  EXPECT_EQ(ZelILDeleteUndoEx(r), 0);
  EXPECT_EQ(ZelILUndoEx(image_, nullptr), ZEL_UNDO_NONE);
  EXPECT_EQ(ZelILUndoList(image_, nullptr), ZEL_UNDO_NONE);
}

}  // namespace
