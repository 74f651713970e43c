// Arranging, lining up and selecting the tiles of the open folder, cut
// marks, totals and paging the first selected document.
#include <plat/ui/beep.h>
#include <plat/ui/metrics.h>

#include "view_fixture.h"

namespace pdtest {
namespace {

using paperdesk::DocumentNo;

class SelectionTest : public ThreeDocumentsTest {
 protected:
  std::vector<uint32_t> numbers() {
    return {tile(a_)->GetSelectedNumber(false), tile(b_)->GetSelectedNumber(false),
            tile(c_)->GetSelectedNumber(false)};
  }
};

TEST_F(SelectionTest, ArrangeBySizeThenByNameTwice) {
  // The area starts in name order, ascending: a new key starts ascending,
  // the same key again reverses.
  ASSERT_EQ(area().ArrangeOfFolderDocument(2, 1), 1);
  EXPECT_TRUE(area().ascending());
  EXPECT_EQ(rectOf(a_).left, cx);
  EXPECT_EQ(rectOf(a_).top, cy);
  EXPECT_EQ(rectOf(b_).left, rectOf(a_).right + cx);
  EXPECT_EQ(rectOf(c_).left, rectOf(b_).right + cx);
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"A", "B", "C"}));
  ASSERT_EQ(area().ArrangeOfFolderDocument(1, 0), 1);
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"A", "B", "C"}));
  ASSERT_EQ(area().ArrangeOfFolderDocument(1, 0), 1);  // the same key: descending
  EXPECT_EQ(rectOf(c_).left, cx);
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"C", "B", "A"}));
  EXPECT_FALSE(area().ascending());
  EXPECT_EQ(folders[kDesk].extentX, rectOf(a_).right + cx);
}

TEST_F(SelectionTest, LineUpKeepsTheReadingOrder) {
  ASSERT_EQ(area().LineupOfFolderDocument(0), 1);
  // B (top 40) first, then A and C of the row below from the left.
  EXPECT_EQ(rectOf(b_).left, cx);
  EXPECT_EQ(rectOf(a_).left, rectOf(b_).right + cx);
  EXPECT_EQ(rectOf(c_).left, rectOf(a_).right + cx);
}

TEST_F(SelectionTest, SelectAllNumbersTheOthersAfterAndUnselectAllKeepsOne) {
  EXPECT_EQ(numbers(), (std::vector<uint32_t>{2, 1, 0}));
  ASSERT_EQ(area().AllSelectionOfFolderDocument(), 1);
  EXPECT_EQ(numbers(), (std::vector<uint32_t>{2, 1, 3}));
  EXPECT_EQ(app().GetNumberOfSelectedDocuments(), 3u);
  EXPECT_EQ(area().selectedRows().size(), 3u);
  EXPECT_EQ(area().GetSelectedPageCount(), 6u);
  EXPECT_EQ(area().GetSelectedDataSize(),
            tile(a_)->GetDocumentSize() + tile(b_)->GetDocumentSize() + tile(c_)->GetDocumentSize());
  ASSERT_EQ(area().AllUnselectionOfFolderDocument(int(c_)), 1);
  EXPECT_EQ(numbers(), (std::vector<uint32_t>{0, 0, 1}));
  EXPECT_EQ(app().GetNumberOfSelectedDocuments(), 1u);
  EXPECT_EQ(app().GetNumberOfSelectedAttachOnlyDocuments(), 0u);
  EXPECT_EQ(selectedDocuments(), std::vector<DocumentNo>{c_});
  ASSERT_EQ(area().AllUnselectionOfFolderDocument(0), 1);
  EXPECT_EQ(numbers(), (std::vector<uint32_t>{0, 0, 0}));
  EXPECT_EQ(app().GetNumberOfSelectedDocuments(), 0u);
  EXPECT_EQ(area().GetSelectedPageCount(), 0u);
}

TEST_F(SelectionTest, ATileSelectedOnItsOwnCountsIntoTheApplicationsTotals) {
  // As an import selects its new document: numbered after the others, and
  // the counts, pages and bytes the status bar and menus read include it.
  ASSERT_EQ(tile(c_)->Select(true, true, true, 0), 1);
  EXPECT_EQ(numbers(), (std::vector<uint32_t>{2, 1, 3}));
  EXPECT_EQ(app().GetNumberOfSelectedDocuments(), 3u);
  EXPECT_EQ(app().GetSelectedPageCount(), 6u);
  EXPECT_EQ(app().GetSelectedDataSize(),
            tile(a_)->GetDocumentSize() + tile(b_)->GetDocumentSize() + tile(c_)->GetDocumentSize());
  // The totals follow the next change too.
  ASSERT_EQ(tile(a_)->Unselect(true, true, true), 1);
  EXPECT_EQ(app().GetNumberOfSelectedDocuments(), 2u);
  EXPECT_EQ(app().GetSelectedDataSize(), tile(b_)->GetDocumentSize() + tile(c_)->GetDocumentSize());
}

TEST_F(SelectionTest, TheRubberBandAndItsTouchingEdges) {
  area().AllUnselectionOfFolderDocument(0);
  const TileRect a = rectOf(a_), c = rectOf(c_);
  // A band from inside A to C's left edge exactly.
  const TileRect band{a.left + 5, a.top + 5, c.left, c.top};
  area().TemporarySelectionOfFolderDocumentInTheArea(band);
  EXPECT_TRUE(tile(a_)->GetTemporarySelectionStatus());
  EXPECT_TRUE(tile(c_)->GetTemporarySelectionStatus());
  EXPECT_FALSE(tile(b_)->GetTemporarySelectionStatus());
  area().TemporarySelectionReleaseOfFolderDocument();
  EXPECT_FALSE(tile(a_)->GetTemporarySelectionStatus());
  ASSERT_EQ(area().SelectionOfFolderDocumentInTheArea(band), 1);
  EXPECT_EQ(app().GetNumberOfSelectedDocuments(), 2u);
  EXPECT_TRUE(tile(a_)->GetSelectStatus(false));
  EXPECT_TRUE(tile(c_)->GetSelectStatus(false));
  // A band elsewhere takes the selection away again.
  ASSERT_EQ(area().SelectionOfFolderDocumentInTheArea({0, 0, 1, 1}), 1);
  EXPECT_EQ(app().GetNumberOfSelectedDocuments(), 0u);
  EXPECT_EQ(area().SelectionOfFolderDocumentInTheArea(band), 1);
  area().SetViewMode(1);
  EXPECT_EQ(area().SelectionOfFolderDocumentInTheArea(band), 0);  // not in the list form
}

TEST_F(SelectionTest, SelectingOneAndRemovingANumber) {
  area().AllUnselectionOfFolderDocument(0);
  EXPECT_EQ(area().SelectFolderDocument(c_), 1);
  EXPECT_EQ(area().SelectFolderDocument(a_), 1);
  EXPECT_EQ(area().SelectFolderDocument(b_), 1);
  EXPECT_EQ(numbers(), (std::vector<uint32_t>{2, 3, 1}));
  EXPECT_EQ(area().selectedRows().size(), 3u);
  EXPECT_EQ(area().SelectFolderDocument(999), 0);
  // Number 2 leaves the selection; its gap is closed.
  EXPECT_EQ(area().UnselectFolderDocument(a_), 1);
  EXPECT_EQ(area().DeleteSelectNumberOfSelectedFolderDocument(2), 1);
  EXPECT_EQ(numbers(), (std::vector<uint32_t>{0, 2, 1}));
  EXPECT_EQ(area().GetFirstSelectedDocumentNo(), c_);
  EXPECT_EQ(area().CutFolderDocument(b_), 1);
  EXPECT_TRUE(tile(b_)->GetCutStatus());
  EXPECT_EQ(area().UncutFolderDocument(b_), 1);
  EXPECT_FALSE(tile(b_)->GetCutStatus());
  EXPECT_EQ(area().CutFolderDocument(999), 0);
}

TEST_F(SelectionTest, PagingTurnsTheFirstSelectedDocumentAndNarrowsTheSelection) {
  area().AllSelectionOfFolderDocument();
  area().sortRows(2);  // rows A, B, C
  // B is the first selected row with pages to turn after A (one page).
  const uint32_t beeps = plat::ui::beepCount();
  ASSERT_EQ(area().PageUpOfSelectedFolderDocument(), 1);
  EXPECT_EQ(selectedDocuments(), std::vector<DocumentNo>{a_});  // A, on its last page, beeped
  EXPECT_EQ(plat::ui::beepCount(), beeps + 1);
  EXPECT_EQ(tile(a_)->GetCurrentPage(), 1u);
  area().AllSelectionOfFolderDocument();
  ASSERT_EQ(area().ChangeCurrentPageOfSelectedFolderDocument(3), 1);  // only C has a page 3
  EXPECT_EQ(tile(c_)->GetCurrentPage(), 3u);
  EXPECT_EQ(selectedDocuments(), std::vector<DocumentNo>{c_});
  ASSERT_EQ(area().ChangeCurrentPageOfSelectedFolderDocument(0), 1);
  EXPECT_EQ(tile(c_)->GetCurrentPage(), 3u);
  ASSERT_EQ(area().ChangeFirstPageOfSelectedFolderDocument(), 1);
  EXPECT_EQ(tile(c_)->GetCurrentPage(), 1u);
  ASSERT_EQ(area().ChangeEndPageOfSelectedFolderDocument(), 1);
  EXPECT_EQ(tile(c_)->GetCurrentPage(), 3u);
}

}  // namespace
}  // namespace pdtest
