// The single-grid pages with real input: fill, in-place editing by keys
// and clicks, Enter along the rows up to the row limit, sorting by the
// headers, the automatic blank entry and validation.
#include "page_fixture.h"

#include <toollib/tool_dialogs.h>

using dialbook::CAddressPage;
using dialbook::CDialNumberPage;
using dialbook::PAGE_ABBRNO;
using dialbook::PAGE_ADDRESS;
using dialbook::PAGE_DIRECTORY;
using dialbook_test::PageFixture;
using Lines = std::vector<std::string>;
namespace vk = plat::ui::vk;

namespace {

class Pages : public PageFixture {
 protected:
  // Adds entries 1 to n with matching values: the second is 002, N2, 1002.
  void addAbbr(int n) {
    for (int i = 1; i <= n; ++i) {
      // The number must be written as the list box writes it, or the page would not find it among
      // the list's items.
      const std::string no = dialbook::FormatListNumber("%03d", i);
      add("ABBR_DIAL", {{"NO", no}, {"NAME", "N" + std::to_string(i)}, {"TEL", std::to_string(1000 + i)}});
    }
  }
};

TEST_F(Pages, FillShowsTheTableAndAnEmptyNewEntryRow) {
  add("ADDRESS", {{"NAME", "Oak"}, {"TEL1", "111"}, {"MAIL", "oak@x"}}, 1);
  add("ADDRESS", {{"NAME", "Ash"}}, 1);
  open<CAddressPage>(PAGE_ADDRESS);
  plat::ui::Grid& g = gridOf();
  // Header, two entries and the new-entry row; the columns are the row number, the name and three
  // addresses.
  ASSERT_EQ(g.rows(), 4);
  ASSERT_EQ(g.cols(), 5);
  EXPECT_EQ(g.text(0, 1) + "|" + g.text(0, 4), "Name|Mail");
  EXPECT_EQ(column(0), (Lines{"1", "2"}));
  EXPECT_EQ(column(1), (Lines{"Oak", "Ash"}));
  EXPECT_EQ(g.text(3, 0) + g.text(3, 1), "") << "the new-entry row";
  // Row and column are packed into one number so that a single check covers both: 11 is row 1,
  // column 1.
  EXPECT_EQ(g.row() * 10 + g.col(), 11);
  // The book counts columns without the row-number column, so its 0 is grid column 1.
  EXPECT_EQ(g.colWidth(1), book.GetColumnWidth(PAGE_ADDRESS, 0));
  EXPECT_EQ(g.selectionBackColor(), plat::ui::syscolor::Window);
  EXPECT_GT(host->updates, 0);
}

TEST_F(Pages, KeysOpenTheEditorWhereTheRulesAllow) {
  add("ADDRESS", {{"NAME", "Oak"}, {"TEL1", "111"}}, 1);
  open<CAddressPage>(PAGE_ADDRESS);
  plat::ui::Grid& g = gridOf();
  // A letter opens the edit box with that letter alone.
  grid().clickItem(1, 1);
  typeLetter('W');
  ASSERT_TRUE(page->EditBox()->isVisible());
  EXPECT_EQ(page->EditBox()->text(), "w");
  // The cast to a reference throws if the box has another validator, so the type is checked along
  // with the limit.
  EXPECT_EQ(dynamic_cast<const toollib::CCodePageValidator&>(*page->EditBox()->validator()).Limit(), 20);
  typeIntoEditor("illow");
  EXPECT_FALSE(page->EditBox()->isVisible());
  EXPECT_EQ(g.text(1, 1), "willow");
  // A key that starts editing without a character opens the box empty.
  grid().press(vk::Back);
  ASSERT_TRUE(page->EditBox()->isVisible());
  EXPECT_EQ(page->EditBox()->text(), "");
  QTest::keyClick(page->EditBox(), Qt::Key_Escape);
  EXPECT_EQ(host->exits, 1) << "Escape in the box is EXIT too";
  // Escape left the box open and empty. Ending the edit stores that empty text, so the name is put
  // back by hand for the steps below.
  page->BeginEdit(false);
  EXPECT_EQ(g.text(1, 1), "");
  g.setText(1, 1, "willow");
  // F2 opens it on the cell's text; leaving the box stores it.
  grid().clickItem(1, 4);
  grid().press(vk::F2);
  ASSERT_TRUE(page->EditBox()->isVisible());
  EXPECT_EQ(page->EditBox()->text(), "");
  page->EditBox()->setText("w@x");
  grid().clickItem(1, 1);
  EXPECT_FALSE(page->EditBox()->isVisible());
  // The text was entered in column 4 while column 3 was empty, so it moved one column left.
  EXPECT_EQ(g.text(1, 2) + "|" + g.text(1, 3) + "|" + g.text(1, 4), "111|w@x|") << "the address columns close up";
  // Nothing opens on the new-entry row.
  grid().clickItem(2, 1);
  grid().press(vk::F2);
  typeLetter('Q');
  EXPECT_FALSE(page->EditBox()->isVisible());
  // A paste with a line end is refused: the cell keeps its text.
  grid().clickItem(1, 1);
  grid().press(vk::F2);
  // setText is not held back by the validator, so the line end gets into the box and has to be
  // refused at Enter.
  page->EditBox()->setText("two\nlines");
  QTest::keyClick(page->EditBox(), Qt::Key_Return);
  EXPECT_EQ(g.text(1, 1), "willow");
  // Delete clears an editable cell; the rest closes up.
  grid().clickItem(1, 2);
  grid().press(vk::Delete);
  EXPECT_EQ(g.text(1, 2) + "|" + g.text(1, 3) + "|" + g.text(1, 4), "w@x||");
  // Escape is the main dialog's EXIT.
  grid().press(vk::Escape);
  // Counts both: the Escape in the edit box earlier and this one in the grid.
  EXPECT_EQ(host->exits, 2);
  page->StoreBack();
  // Deleting 111 moved the mail address into the first address column, so it is now stored as
  // TEL1.
  EXPECT_EQ(value("ADDRESS", 0, "NAME") + "|" + value("ADDRESS", 0, "TEL1"), "willow|w@x");
}

TEST_F(Pages, ListCellsOfferTheFreeNumbersAndDeleteSparesLockedColumns) {
  addAbbr(2);
  open<CDialNumberPage>(PAGE_ABBRNO);
  grid().doubleClickCell(1, 1);
  QComboBox* list = page->ListBox();
  ASSERT_TRUE(list->isVisible());
  EXPECT_EQ(list->count(), 99) << "002 is in use";
  // The cell's own number is offered although it is in use, and the list opens on it.
  EXPECT_EQ(list->currentText(), "001");
  list->setCurrentIndex(list->findText("050"));
  // Ends the edit, which writes the chosen item to the cell.
  page->BeginEdit(false);
  EXPECT_EQ(gridOf().text(1, 1), "050");
  // Typing on a list cell selects the first item it begins.
  grid().clickItem(2, 1);
  grid().press('0', false, false, "0");
  // Row 1 now holds 050, so 001 is free again and is the first item beginning with 0. Had the
  // change not reached the cell, 002 would come first.
  EXPECT_EQ(list->currentText(), "001");
}

TEST_F(Pages, EnterWalksTheRowsAndAppendsUpToTheRowLimit) {
  // One entry short of the limit, so one Enter may still append and the next may not.
  addAbbr(99);
  open<CDialNumberPage>(PAGE_ABBRNO);
  plat::ui::Grid& g = gridOf();
  grid().press(vk::Return);
  grid().press(vk::Return);
  // Two Enters went from column 1 to 3 of row 1; the next one wraps to the start of row 2.
  EXPECT_EQ(g.row() * 10 + g.col(), 13);
  grid().press(vk::Return);
  EXPECT_EQ(g.row() * 10 + g.col(), 21);
  // Jumps to the last column of the last entry, where Enter appends instead of moving on. The mark
  // is cleared next so that only the append can set it.
  g.setCurrent(99, 3);
  data.ClearModified();
  grid().press(vk::Return);
  EXPECT_EQ(data.GetEntryCount("ABBR_DIAL"), 100) << "the hundredth";
  // Packed with 1000 because the row has three digits: row 100, column 1.
  EXPECT_EQ(g.row() * 1000 + g.col(), 100001);
  EXPECT_EQ(g.text(100, 0), "100");
  EXPECT_EQ(data.IsModified(), 1);
  g.setCurrent(100, 3);
  grid().press(vk::Return);
  EXPECT_EQ(data.GetEntryCount("ABBR_DIAL"), 100) << "[MaxRow] ItemAbbrno=100";
  // Header, 100 entries and the new-entry row.
  EXPECT_EQ(g.rows(), 102);
}

TEST_F(Pages, HeaderClicksSortUpThenDownAndReorderTheTable) {
  // These values tell the two orders apart: as numbers 9, 10, 100, but as text 10, 100, 9.
  for (const char* tel : {"10", "9", "100"}) add("ABBR_DIAL", {{"NAME", std::string("n") + tel}, {"TEL", tel}});
  open<CDialNumberPage>(PAGE_ABBRNO);
  grid().clickColumn(3);  // Number, sorted as a number
  EXPECT_EQ(column(3), (Lines{"9", "10", "100"}));
  // The table itself is reordered by the click, with no StoreBack in between.
  EXPECT_EQ(value("ABBR_DIAL", 0, "TEL") + "," + value("ABBR_DIAL", 2, "TEL"), "9,100");
  EXPECT_EQ(gridOf().selectionBackColor(), plat::ui::syscolor::Window);
  grid().clickColumn(3);
  EXPECT_EQ(column(3), (Lines{"100", "10", "9"}));
  EXPECT_EQ(value("ABBR_DIAL", 0, "TEL"), "100");
  grid().clickColumn(2);  // Name, sorted as text
  // A click on another column starts upwards again, although the last sort ran downwards.
  EXPECT_EQ(column(2), (Lines{"n10", "n100", "n9"}));
  // Column 0 is the row's position, so it does not move with the entries.
  EXPECT_EQ(column(0), (Lines{"1", "2", "3"}));
  EXPECT_EQ(value("ABBR_DIAL", 2, "NAME"), "n9");
}

TEST_F(Pages, JapaneseNamesSortInTheDevicesOrder) {
  for (const char* name : {"漢字", "ｱｲ", "かな", "Ａ社"}) add("ADDRESS", {{"NAME", name}}, 1);
  open<CAddressPage>(PAGE_ADDRESS);
  grid().clickColumn(1);
  // The order is that of the Shift_JIS bytes: 82 60 for Ａ, 82 A9 for か, 8A BF for 漢 and B1 for ｱ.
  // Plain Unicode order would put Ａ社 third.
  EXPECT_EQ(column(1), (Lines{"Ａ社", "かな", "漢字", "ｱｲ"}));
  EXPECT_EQ(value("ADDRESS", 3, "NAME"), "ｱｲ");
}

TEST_F(Pages, NumberColumnClicksSelectRowsForInsertAndDelete) {
  addAbbr(3);
  open<CDialNumberPage>(PAGE_ABBRNO);
  plat::ui::Grid& g = gridOf();
  grid().clickItem(2, 0);
  EXPECT_EQ(page->Helper().SelectedRow(), 2);
  EXPECT_EQ(g.colSel(), 3);
  EXPECT_EQ(g.selectionBackColor(), plat::ui::syscolor::Highlight);
  // Selecting a row passes the focus on through the host's FocusRowButtons.
  EXPECT_EQ(plat::ui::controlId(host->focusWidget()), dialbook_test::kInsertButton);
  // The new entry takes the selected row's place, index 1, and N2 moves down.
  EXPECT_EQ(page->InsertLine(), 1);
  EXPECT_EQ(column(2), (Lines{"N1", "", "N2", "N3"}));
  EXPECT_EQ(value("ABBR_DIAL", 1, "NAME"), "");
  // No new click is needed: row 2 is still selected after the insert, so the blank entry is the
  // one deleted.
  EXPECT_EQ(page->DeleteLine(), 1);
  EXPECT_EQ(column(2), (Lines{"N1", "N2", "N3"}));
  grid().clickItem(2, 2);
  // 0 means no row is selected, as row 0 is the header. DeleteLine then does nothing and returns
  // -1, while InsertLine appends.
  EXPECT_EQ(page->Helper().SelectedRow(), 0);
  EXPECT_EQ(page->DeleteLine(), -1);
  EXPECT_EQ(page->InsertLine(), 3) << "appended";
  EXPECT_EQ(data.GetEntryCount("ABBR_DIAL"), 4);
  // A release on the new-entry row shows it in the button face.
  grid().clickItem(g.rows() - 1, 2);
  EXPECT_EQ(g.selectionBackColor(), plat::ui::syscolor::ButtonFace);
}

TEST_F(Pages, TheAutomaticEntryGoesOnATabChangeUntilItIsEdited) {
  data.AddTable("ADDRESS");
  open<CAddressPage>(PAGE_ADDRESS);
  ASSERT_EQ(data.GetEntryCount("ADDRESS"), 1);
  // Header, the automatic entry and the new-entry row.
  EXPECT_EQ(gridOf().rows(), 3);
  EXPECT_EQ(data.IsModified(), 0);
  // Left on for the second half as well, so there the entry survives a tab change only through the
  // edit.
  host->tabChanging = true;
  EXPECT_EQ(page->StoreBack(), 1);
  EXPECT_EQ(data.GetEntryCount("ADDRESS"), 0);
  EXPECT_EQ(data.IsModified(), 0);

  // The table is empty again, so this Fill makes a new automatic entry to type into.
  page->Fill();
  grid().clickItem(1, 1);
  typeLetter('K');
  typeIntoEditor("ate");
  page->StoreBack();
  ASSERT_EQ(data.GetEntryCount("ADDRESS"), 1);
  EXPECT_EQ(value("ADDRESS", 0, "NAME"), "kate");
  EXPECT_EQ(data.IsModified(), 1);
}

TEST_F(Pages, TheDirectoryShowsItsSingleEntriesAndCountsGroupsAgainstTheLimit) {
  add("DIRECTORY", {{"NAME", "Team"}}, dialbook::CLASS_GROUP);
  add("DIRECTORY", {{"NAME", "Oak"}}, dialbook::CLASS_SINGLE);
  open<CAddressPage>(PAGE_DIRECTORY);
  EXPECT_EQ(column(1), (Lines{"Oak"}));
  grid().clickColumn(1);
  // The place among the shown single entries, where Oak is 0.
  EXPECT_EQ(page->InsertLine(), 1);
  EXPECT_EQ(data.GetClassCount("DIRECTORY", dialbook::CLASS_SINGLE), 2);
  // Two singles and one group already make 3. If the page counted only the entries it shows, Enter
  // would still append one.
  book.MaxRowAddress = 3;
  gridOf().setCurrent(2, 3);
  grid().press(vk::Return);
  EXPECT_EQ(data.GetClassCount("DIRECTORY", dialbook::CLASS_SINGLE), 2) << "two singles and a group reach 3";
}

TEST_F(Pages, ValidateSelectsTheFirstBadCellWithItsMessage) {
  add("ABBR_DIAL", {{"NO", "001"}, {"NAME", "Oak"}, {"TEL", "123"}});
  add("ABBR_DIAL", {{"NO", "002"}, {"NAME", "Ash"}, {"TEL", ""}});
  open<CDialNumberPage>(PAGE_ABBRNO);
  // This second page shares the data, empty Number included, but passes because it has no rows of
  // its own to check.
  CDialNumberPage unfilled(dialbook::PageContext{book, common, data, *host, ""}, PAGE_ABBRNO);
  EXPECT_EQ(unfilled.Validate(0), 1) << "never filled";
  plat::ui::script::Script script;
  script.messageBox(plat::ui::id::Ok, "Enter the Number.");
  EXPECT_EQ(page->Validate(0), 0);
  EXPECT_EQ(gridOf().row() * 10 + gridOf().col(), 23);
  // With 1 the same error is found but no message box opens; no answer is queued for one.
  EXPECT_EQ(page->Validate(1), 0) << "quiet";
  // An empty number and one with a letter fail with different messages, so each gets its own
  // queued answer.
  gridOf().setText(2, 3, "12a");
  script.messageBox(plat::ui::id::Ok, "Enter a dial number");
  EXPECT_EQ(page->Validate(0), 0);
  gridOf().setText(2, 3, "456");
  EXPECT_EQ(page->Validate(0), 1);
  EXPECT_EQ(script.unanswered(), 0u);
}

TEST_F(Pages, DoubleClickOnTheNumberColumnFitsTheRowToItsTexts) {
  add("ADDRESS", {{"NAME", "A name long enough to wrap onto several lines of its column"}}, 1);
  open<CAddressPage>(PAGE_ADDRESS);
  plat::ui::Grid& g = gridOf();
  const int before = g.rowHeight(1);
  grid().doubleClickCell(1, 0);
  EXPECT_GT(g.rowHeight(1), before);
}

}  // namespace
