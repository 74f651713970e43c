// Arranging, lining up and selecting the tiles of the open folder, cut
// marks, totals and paging the first selected document.
#include <plat/ui/beep.h>
#include <plat/ui/message_box.h>
#include <plat/ui/metrics.h>

#include <algorithm>
#include <string>
#include <vector>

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

// The totals take each record as the area keeps it between uses: after
// record changes, selection changes and a deletion they equal a count
// made afresh from the selected tiles.
TEST_F(SelectionTest, KeptTotalsEqualAFreshCountAfterEveryChange) {
  const auto same = [&](const char* step) {
    uint64_t pages = 0, bytes = 0;
    for (DocumentNo d : selectedDocuments()) {
      pages += tile(d)->GetNumberOfPages();
      bytes += tile(d)->GetDocumentSize();
    }
    EXPECT_EQ(area().GetSelectedPageCount(), pages) << step;
    EXPECT_EQ(area().GetSelectedDataSize(), bytes) << step;
    EXPECT_EQ(app().GetSelectedDataSize(), bytes) << step;
  };
  same("opened");
  ASSERT_EQ(area().AllSelectionOfFolderDocument(), 1);
  same("all chosen");
  paperdesk::DocumentInformation* r = tile(c_)->LockDocumentInformation(true);
  ASSERT_NE(r, nullptr);
  r->dataSize += 5000;
  tile(c_)->UnlockDocumentInformation(r, true);
  ASSERT_EQ(tile(a_)->Unselect(true, true, true), 1);
  same("C grown, A let go");
  ASSERT_EQ(tile(a_)->Select(true, true, true, 0), 1);
  same("A chosen again");
  area().AllUnselectionOfFolderDocument(int(b_));
  {
    plat::ui::script::Script s;
    s.messageBox(plat::ui::id::Yes, "Are you sure you want to delete the document 'B' ?");
    ASSERT_EQ(area().DeleteSelectedFolderDocument(), 1);
  }
  same("B deleted");
  ASSERT_EQ(area().AllSelectionOfFolderDocument(), 1);
  same("the rest chosen");
  EXPECT_EQ(selectedDocuments().size(), 2u);
}

// A selection of more than 4 GiB is counted whole (the status bar shows
// its kilobytes), not held at 2^32 bytes.
TEST_F(SelectionTest, TotalsOverFourGigabytesStayWhole) {
  for (DocumentNo d : {a_, b_, c_}) {
    paperdesk::DocumentInformation* r = tile(d)->LockDocumentInformation(true);
    ASSERT_NE(r, nullptr);
    r->dataSize = 0x80000000u;
    tile(d)->UnlockDocumentInformation(r, true);
  }
  ASSERT_EQ(area().AllSelectionOfFolderDocument(), 1);
  EXPECT_EQ(area().GetSelectedDataSize(), 3ull << 31);
  EXPECT_EQ(app().GetSelectedDataSize(), 3ull << 31);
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

// Forty documents, the first twenty stored as selected (numbers 1..20).
class ManyDocumentsTest : public ViewTest {
 protected:
  static constexpr uint32_t kCount = 40;
  void SetUp() override {
    ViewTest::SetUp();
    for (uint32_t i = 0; i < kCount; ++i)
      documents.push_back(makeDocument(kDesk, (i < 10 ? "D0" : "D") + std::to_string(i), 1, 40 + int(i % 8) * 100,
                                       40 + int(i / 8) * 140, i < kCount / 2 ? i + 1 : 0));
    open(kDesk);
  }
  std::vector<DocumentNo> documentsWhere(bool selected) {
    std::vector<DocumentNo> out;
    for (DocumentNo d : documents)
      if ((tile(d)->GetSelectStatus(false) != 0) == selected) out.push_back(d);
    return out;
  }
  std::vector<DocumentNo> rowsSelectedInTheList() {
    std::vector<DocumentNo> out;
    for (int r = 0; r < area().rowCount(); ++r)
      if (list().topLevelItem(r)->isSelected()) out.push_back(area().tileOfRow(r)->GetDocumentNo());
    return out;
  }
  qsizetype ranges() { return list().selectionModel()->selection().size(); }
  std::vector<DocumentNo> documents;
};

TEST_F(ManyDocumentsTest, RowsSelectedOneByOneStayTheSelectionInFewRanges) {
  // The stored selection came in row by row at the opening.
  EXPECT_EQ(selectedDocuments(), documentsWhere(true));
  EXPECT_EQ(selectedDocuments().size(), kCount / 2);
  EXPECT_LT(ranges(), qsizetype(kCount / 2));  // fewer than the rows
  // The others selected one by one, as imports select their documents,
  // from the last row upwards, each a range of its own to the list.
  for (uint32_t i = kCount; i-- > kCount / 2;) ASSERT_EQ(tile(documents[i])->Select(true, true, true, 0), 1);
  EXPECT_EQ(selectedDocuments(), documents);
  EXPECT_EQ(rowsSelectedInTheList(), documents);
  EXPECT_LE(ranges(), qsizetype(kCount / 2));
  EXPECT_EQ(app().GetNumberOfSelectedDocuments(), kCount);
  EXPECT_EQ(app().GetSelectedPageCount(), kCount);
  EXPECT_EQ(tile(documents[kCount - 1])->GetSelectedNumber(false), kCount / 2 + 1);
  EXPECT_EQ(tile(documents[kCount / 2])->GetSelectedNumber(false), kCount);
  // Every third taken out of the selection again: the merged ranges give
  // the rows up as the tiles do.
  for (uint32_t i = 0; i < kCount; i += 3) ASSERT_EQ(tile(documents[i])->Unselect(true, true, true), 1);
  EXPECT_EQ(selectedDocuments(), documentsWhere(true));
  EXPECT_EQ(rowsSelectedInTheList(), documentsWhere(true));
  EXPECT_EQ(app().GetNumberOfSelectedDocuments(), kCount - (kCount + 2) / 3);
  EXPECT_EQ(app().GetSelectedPageCount(), kCount - (kCount + 2) / 3);
  ASSERT_EQ(area().ReoderSelectNumberOfSelectedFolderDocument(), 1);
  std::vector<uint32_t> numbers;
  for (DocumentNo d : documentsWhere(true)) numbers.push_back(tile(d)->GetSelectedNumber(false));
  std::sort(numbers.begin(), numbers.end());
  for (size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], i + 1);
}

}  // namespace
}  // namespace pdtest
