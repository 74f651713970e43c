// The one-touch and group pages with real input: the INSERT dialog, member
// counts, related values, locked cells, group strings, slots and the sum
// item, the member sort and the member checks.
#include <dialbook/insert_dlg.h>
#include <plat/ui/application.h>
#include <testkit/wait.h>

#include <QCoreApplication>

#include <csignal>

#include "page_fixture.h"

using dialbook::CMemberPage;
using dialbook::kMemberGrid;
using dialbook::PAGE_GROUP;
using dialbook::PAGE_ONETOUCH;
using dialbook_test::PageFixture;
using Lines = std::vector<std::string>;
namespace vk = plat::ui::vk;

namespace {

// Tests on both member pages start from here. A test fills the tables first and opens the page
// after, since open() runs Fill, which reads the data and may already ask for a first entry.
class MemberPages : public PageFixture {
 protected:
  // The cast is unchecked, and `page` is null until open() has run, so call this only after
  // open<CMemberPage>.
  CMemberPage* members() { return static_cast<CMemberPage*>(page); }
  // The next INSERT dialog is answered with a click on `button` (0: Escape).
  void answerInsert(int button) {
    // The answer is only queued here and runs when the dialog opens, after this method has
    // returned; that is why `button` is captured by value. Queue it before the call that opens the
    // dialog.
    script.dialog("Insert Line", [button](plat::ui::script::DialogDriver& d) {
      if (button) d.click(button);
      else d.press(vk::Escape);
    });
  }
  void addSpeedDials() {
    add("ABBR_DIAL", {{"NO", "001"}, {"NAME", "Oak"}, {"TEL", "111"}});
    add("ABBR_DIAL", {{"NO", "002"}, {"NAME", "Ash"}, {"TEL", "222"}});
    // The comma in "0,3" is also the separator of a MEMBER list, so this number must never be
    // offered as a member.
    add("ABBR_DIAL", {{"NO", "0,3"}, {"NAME", "Bad"}, {"TEL", "333"}});
  }
  plat::ui::script::Script script;
};

TEST_F(MemberPages, TheInsertDialogsThreeAnswers) {
  // The table exists but is empty, so the Fill inside open() asks for a first entry; the Cancel
  // answer has to be queued before that.
  data.AddTable("ONETOUCH");
  answerInsert(dialbook::kInsertCancel);
  open<CMemberPage>(PAGE_ONETOUCH);
  EXPECT_EQ(data.GetEntryCount("ONETOUCH"), 0) << "Cancel adds nothing";
  // Header and new-entry row, with no entry between them.
  EXPECT_EQ(gridOf().rows(), 2);

  answerInsert(dialbook::kInsertOnetouch);
  // InsertLine returns the new entry's index counted from 0, or -1 when the dialog was cancelled.
  EXPECT_EQ(page->InsertLine(), 0);
  EXPECT_EQ(value("ONETOUCH", 0, "KIND"), "1");
  EXPECT_EQ(gridOf().text(1, 2), "One-Touch") << "group strings shown as texts";
  EXPECT_EQ(gridOf(kMemberGrid).rows(), 3) << "one member row";

  answerInsert(0);
  EXPECT_EQ(page->InsertLine(), -1) << "Escape cancels";
  answerInsert(dialbook::kInsertGroup);
  EXPECT_EQ(page->InsertLine(), 1);
  EXPECT_EQ(value("ONETOUCH", 1, "KIND") + "/" + value("ONETOUCH", 1, "MEMBERS"), "2/1");
  EXPECT_EQ(gridOf().text(2, 2), "Group");
  // Entries count from 0 and grid rows from 1 below the header, so grid row 2 is entry 1.
  EXPECT_EQ(members()->ShownEntry(), 1);
  EXPECT_EQ(gridOf(kMemberGrid).rows(), 3);
  // Four answers were queued above; none left over means each of the four calls did open the
  // dialog.
  EXPECT_EQ(script.unanswered(), 0u);

  dialbook::CInsertDlg dlg(common);
  script.dialog("Insert Line", [](plat::ui::script::DialogDriver& d) {
    EXPECT_EQ(d.text(dialbook::kInsertExplanation), "Insert a one-touch dial or a group dial?");
    EXPECT_EQ(d.text(dialbook::kInsertGroup), "Group");
    d.click(dialbook::kInsertOnetouch);
  });
  EXPECT_EQ(dlg.Ask(), dialbook::INSERT_ONETOUCH);
}

// An empty one-touch page asks at its first fill whether its first entry
// is a one-touch dial or a group.  At an end forced on the program (a
// logout taken in while the start read the page) no one would answer: the
// dialog is not opened and no entry is made.
TEST_F(MemberPages, AnEndForcedOpensNoInsertDialog) {
  int argc = 1;
  char name[] = "pages";
  char* argv[] = {name, nullptr};
  plat::ui::Application application(argc, argv, {.name = "InsertEndProbe"});
  application.start();
  // The handler must be in place before the raise: by default SIGTERM would end the whole test
  // process.
  application.closeOnSignals();
  ::raise(SIGTERM);
  // The signal takes effect through the event loop, so events are pumped until the forced end
  // shows. Without it the checks below would prove nothing, hence the ASSERT.
  ASSERT_TRUE(testkit::waitUntil([] {
    QCoreApplication::processEvents();
    return plat::ui::Application::endForced();
  }));
  data.AddTable("ONETOUCH");
  // This answer is meant to stay unused. If the dialog opened after all, it would be consumed and
  // a one-touch entry made, and both checks below would fail.
  answerInsert(dialbook::kInsertOnetouch);
  open<CMemberPage>(PAGE_ONETOUCH);
  EXPECT_EQ(script.unanswered(), 1u) << "the dialog was opened";
  EXPECT_EQ(data.GetEntryCount("ONETOUCH"), 0);
}

TEST_F(MemberPages, AGroupDialsMemberCountFollowsItsRows) {
  addSpeedDials();
  add("ONETOUCH", {{"KEY", "01"}, {"KIND", "1"}, {"MEMBER", "001"}});
  // One member is plain and one quoted; both forms must be read as the same kind of number, 001
  // and 002.
  add("ONETOUCH", {{"KEY", "02"}, {"KIND", "2"}, {"MEMBERS", "2"}, {"MEMBER", "001,\"002\""}});
  open<CMemberPage>(PAGE_ONETOUCH);
  // A one-touch dial: one member row, and Enter adds none.
  EXPECT_EQ(column(1, kMemberGrid), (Lines{"001"}));
  grid(kMemberGrid).clickItem(1, 3);
  grid(kMemberGrid).press(vk::Return);
  EXPECT_EQ(gridOf(kMemberGrid).rows(), 3);

  // The group dial: members with the related values of the relation.
  grid().clickItem(2, 1);
  EXPECT_EQ(members()->ShownEntry(), 1);
  EXPECT_EQ(column(1, kMemberGrid), (Lines{"001", "002"}));
  EXPECT_EQ(column(2, kMemberGrid), (Lines{"Oak", "Ash"}));
  grid(kMemberGrid).clickItem(2, 3);
  grid(kMemberGrid).press(vk::Return);
  // The count is written to the data by Enter itself, before any StoreBack.
  EXPECT_EQ(value("ONETOUCH", 1, "MEMBERS"), "3");
  EXPECT_EQ(gridOf(kMemberGrid).row(), 3);
  // A click in column 0 selects the member row, which DeleteLine needs. With the member grid
  // active it removes the member, not the entry, and returns the member's index: row 3 is 2.
  grid(kMemberGrid).clickItem(3, 0);
  EXPECT_EQ(page->DeleteLine(), 2);
  EXPECT_EQ(value("ONETOUCH", 1, "MEMBERS"), "2");

  // Choosing a member fills its related values; the list offers neither
  // used numbers nor texts a member list cannot hold.
  grid(kMemberGrid).doubleClickCell(2, 1);
  QComboBox* list = page->ListBox();
  ASSERT_TRUE(list->isVisible());
  Lines offered;
  for (int i = 0; i < list->count(); ++i) offered.push_back(list->itemText(i).toStdString());
  // 001 is taken by row 1 and "0,3" contains a comma; 002 is in use too, but by this very cell, so
  // it stays on offer.
  EXPECT_EQ(offered, (Lines{"002"}));
  page->BeginEdit(false);
  // The cell is set to another number past the editor, so that picking 002 next is a real change.
  gridOf(kMemberGrid).setText(2, 1, "001");
  grid(kMemberGrid).doubleClickCell(2, 1);
  list->setCurrentIndex(list->findText("002"));
  EXPECT_EQ(gridOf(kMemberGrid).text(2, 2), "Ash");
  page->BeginEdit(false);
  page->StoreBack();
  // Stored again without the quotes the second member came with, as neither number needs them.
  EXPECT_EQ(value("ONETOUCH", 1, "MEMBER"), "001,002");
  EXPECT_EQ(value("ONETOUCH", 1, "KIND"), "2") << "stored as its code";
}

TEST_F(MemberPages, AOneTouchDialsLockedCellsAreNeitherEditedNorChecked) {
  book.NoEditTables = {"ONETOUCH"};
  // The lock set by these two lists holds for the NAME of a KIND 1 entry only; the KIND 2 entry in
  // the same table stays editable.
  book.NoEditItems = {"NAME"};
  add("ONETOUCH", {{"KEY", "01"}, {"KIND", "1"}, {"NAME", "Oak"}, {"MEMBER", "001"}});
  add("ONETOUCH", {{"KEY", "02"}, {"KIND", "2"}, {"NAME", "Team"}, {"MEMBERS", "1"}, {"MEMBER", "001"}});
  open<CMemberPage>(PAGE_ONETOUCH);
  grid().clickItem(1, 3);
  // F2, a letter and Delete are tried in turn on the locked cell; the checks after them cover all
  // three.
  grid().press(vk::F2);
  typeLetter('X');
  grid().press(vk::Delete);
  EXPECT_FALSE(page->EditBox()->isVisible());
  EXPECT_EQ(gridOf().text(1, 3), "Oak");
  grid().clickItem(2, 3);
  grid().press(vk::Delete);
  EXPECT_EQ(gridOf().text(2, 3), "") << "a group dial's name is free";
}

TEST_F(MemberPages, MemberChecksSelectTheFailingMember) {
  addSpeedDials();
  add("ONETOUCH", {{"KEY", "01"}, {"KIND", "1"}, {"MEMBER", "001"}});
  // "001," splits into two members, 001 and an empty one. That agrees with MEMBERS, so it is the
  // empty second member that fails the check.
  add("ONETOUCH", {{"KEY", "02"}, {"KIND", "2"}, {"MEMBERS", "2"}, {"MEMBER", "001,"}});
  open<CMemberPage>(PAGE_ONETOUCH);
  script.messageBox(plat::ui::id::Ok, "Enter the Speed Dial.");
  // The page opened on entry 0, which is valid. To report the error, Validate has to show entry 1
  // and then go to its member row 2.
  EXPECT_EQ(page->Validate(0), 0);
  EXPECT_TRUE(members()->MemberGridActive());
  EXPECT_EQ(members()->ShownEntry(), 1);
  EXPECT_EQ(gridOf().row(), 2);
  EXPECT_EQ(gridOf().selectionBackColor(), plat::ui::syscolor::Highlight);
  EXPECT_EQ(gridOf(kMemberGrid).row(), 2);
  EXPECT_EQ(script.unanswered(), 0u);
}

TEST_F(MemberPages, TabMakesTheGridItLandsOnActiveWithItsColours) {
  addSpeedDials();
  add("ONETOUCH", {{"KEY", "01"}, {"KIND", "2"}, {"MEMBERS", "2"}, {"MEMBER", "001,"}});
  open<CMemberPage>(PAGE_ONETOUCH);
  // Tab is sent from the main grid, so the focus must start there for the rest to mean anything.
  ASSERT_TRUE(gridOf().hasFocus());
  grid().press(vk::Tab);
  EXPECT_TRUE(gridOf(kMemberGrid).hasFocus());
  EXPECT_TRUE(members()->MemberGridActive());
  grid(kMemberGrid).press(vk::Tab, true);
  EXPECT_TRUE(gridOf().hasFocus());
  EXPECT_FALSE(members()->MemberGridActive());

  // A failed check leaves the entry row highlighted and the member grid
  // focused; Down moves the member grid onto its new-entry row.
  script.messageBox(plat::ui::id::Ok, "Enter the Speed Dial.");
  EXPECT_EQ(page->Validate(0), 0);
  ASSERT_TRUE(gridOf(kMemberGrid).hasFocus());
  grid(kMemberGrid).press(vk::Down);
  // Header, two members and the new-entry row make four rows; Down went from row 2 to row 3.
  ASSERT_EQ(gridOf(kMemberGrid).row(), gridOf(kMemberGrid).rows() - 1);
  // The highlight must still be there, or the colour checks after the next Tab would pass without
  // anything being reset.
  ASSERT_EQ(gridOf().selectionBackColor(), plat::ui::syscolor::Highlight);

  grid(kMemberGrid).press(vk::Tab, true);
  EXPECT_FALSE(members()->MemberGridActive());
  EXPECT_EQ(gridOf().selectionBackColor(), plat::ui::syscolor::Window);
  EXPECT_EQ(gridOf().selectionForeColor(), plat::ui::syscolor::WindowText);
  grid().press(vk::Tab);
  EXPECT_TRUE(members()->MemberGridActive());
  // The member grid still stands on its new-entry row. Text and background get the same colour
  // there, so the selection shows no text.
  EXPECT_EQ(gridOf(kMemberGrid).selectionBackColor(), plat::ui::syscolor::ActiveBorder);
  EXPECT_EQ(gridOf(kMemberGrid).selectionForeColor(), plat::ui::syscolor::ActiveBorder);
  EXPECT_EQ(script.unanswered(), 0u);
}

TEST_F(MemberPages, AMemberTypedInCannotHoldACommaOrAQuote) {
  // Makes MEMBER a typed column instead of a list, so the edit box opens on it. The page reads the
  // column lines when opened, so this comes before open().
  book.OnetouchTable.rightLines[0] = "ONETOUCH,MEMBER,EDIT,Speed Dial,6,CENTER,CHAR,TRUE,10,CHAR,1,NEED";
  add("ONETOUCH", {{"KEY", "01"}, {"KIND", "2"}, {"MEMBERS", "1"}, {"MEMBER", ""}});
  open<CMemberPage>(PAGE_ONETOUCH);
  grid(kMemberGrid).clickItem(1, 1);
  typeLetter('A', kMemberGrid);
  typeIntoEditor(",b\"c");
  // The letter opened the box with "a" and the keys , b " c followed; the comma and the quote,
  // which have a meaning in the MEMBER string, were dropped.
  EXPECT_EQ(gridOf(kMemberGrid).text(1, 1), "abc");
  page->StoreBack();
  EXPECT_EQ(value("ONETOUCH", 0, "MEMBER"), "abc");
}

// Here each member has an item of its own, MEMBER1 to MEMBER4, instead of sharing one MEMBER
// string.
class GroupPage : public MemberPages {
 protected:
  void SetUp() override {
    MemberPages::SetUp();
    // Must follow the base SetUp, which reads the shipped book and would overwrite it. Four
    // variables mean at most four member rows.
    book.GroupTable.rightVariables = {"MEMBER1", "MEMBER2", "MEMBER3", "MEMBER4"};
  }
};

TEST_F(GroupPage, MembersCompactIntoTheSlotsAndTheSumFollows) {
  add("GROUP", {{"NAME", "Single"}}, dialbook::CLASS_SINGLE);
  add("GROUP", {{"NAME", "Team"}}, dialbook::CLASS_GROUP);
  open<CMemberPage>(PAGE_GROUP);
  EXPECT_EQ(column(1), (Lines{"Team"})) << "class-2 entries only";
  EXPECT_EQ(column(1, kMemberGrid), (Lines{""})) << "one empty member row";
  grid(kMemberGrid).clickItem(1, 1);
  typeLetter('A', kMemberGrid);
  // Types nothing more; the Enter it sends closes the box with the single letter in it.
  typeIntoEditor("");
  grid(kMemberGrid).press(vk::Return);  // a second row, left empty
  grid(kMemberGrid).press(vk::Return);  // a third
  typeLetter('C', kMemberGrid);
  typeIntoEditor("");
  EXPECT_EQ(column(1, kMemberGrid), (Lines{"a", "", "c"}));
  EXPECT_EQ(gridOf().text(1, 2), "2") << "the sum shown at once";
  grid(kMemberGrid).press(vk::Return);
  grid(kMemberGrid).press(vk::Return);
  // The first Enter added the fourth member row and the second was refused: header, four members
  // and the new-entry row are 6.
  EXPECT_EQ(gridOf(kMemberGrid).rows(), 6) << "four slots";
  page->StoreBack();
  std::string v;
  // The index counts within the class: Team is entry 1 of the table but 0 among the groups.
  // value() would read entry 0, which is Single.
  data.GetValueOfClass("GROUP", 0, "MEMBER1", v, dialbook::CLASS_GROUP);
  EXPECT_EQ(v, "a");
  // The empty second row is skipped on storing, so "c" from row 3 lands in MEMBER2.
  data.GetValueOfClass("GROUP", 0, "MEMBER2", v, dialbook::CLASS_GROUP);
  EXPECT_EQ(v, "c");
  data.GetValueOfClass("GROUP", 0, "COUNT", v, dialbook::CLASS_GROUP);
  EXPECT_EQ(v, "2");
}

TEST_F(GroupPage, TheMemberSortIsStoredWithoutMarkingTheData) {
  add("GROUP", {{"NAME", "Team"}, {"MEMBER1", "b"}, {"MEMBER2", "a"}, {"COUNT", "2"}}, dialbook::CLASS_GROUP);
  open<CMemberPage>(PAGE_GROUP);
  // add() has changed the data, so the mark is cleared to see what the sort alone does.
  data.ClearModified();
  grid(kMemberGrid).clickColumn(1);
  EXPECT_EQ(column(1, kMemberGrid), (Lines{"a", "b"}));
  // Read without a StoreBack: the header click has already written the new order.
  EXPECT_EQ(value("GROUP", 0, "MEMBER1"), "a");
  EXPECT_EQ(data.IsModified(), 0);
}

TEST_F(GroupPage, TheAutomaticGroupStaysOnceAMemberChanged) {
  data.AddTable("GROUP");
  open<CMemberPage>(PAGE_GROUP);
  ASSERT_EQ(data.GetClassCount("GROUP", dialbook::CLASS_GROUP), 1);
  EXPECT_EQ(data.IsModified(), 0);
  // Stays true to the end of the test. The first StoreBack drops the untouched group, and the
  // second keeps it only because a member was typed in.
  host->tabChanging = true;
  page->StoreBack();
  EXPECT_EQ(data.GetClassCount("GROUP", dialbook::CLASS_GROUP), 0);

  page->Fill();
  grid(kMemberGrid).clickItem(1, 1);
  typeLetter('M', kMemberGrid);
  typeIntoEditor("");
  page->StoreBack();
  EXPECT_EQ(data.GetClassCount("GROUP", dialbook::CLASS_GROUP), 1);
  EXPECT_EQ(value("GROUP", 0, "MEMBER1"), "m");
}

}  // namespace
