// The distribution-list dialog and the choice among matching entries.
#include <QPushButton>

#include <testkit/addrbook_dialog_fixture.h>

namespace dialogtest {

namespace {

using booktest::g3;
using booktest::ifax;
using booktest::list;
using plat::ui::IDCANCEL;
using plat::ui::IDOK;
using DistList = DialogTest;
using Resolve = DialogTest;

// Reads the dialog's member array, which keeps pick order, whereas rows() reads the list control,
// which shows the members sorted by name.
std::vector<std::string> memberAliases(CTelvoraDistListDlg& d) { return aliases(*d.GetMemberArray()); }

// Picks the named rows of the member picker's address list into its TO list.
void pick(CVornAddrBook& book, std::vector<const char*> names) {
  CCJListCtrl& addr = *book.GetAddrList();
  for (const char* name : names) {
    // A click without modifiers selects this row alone, so button 1004 moves one entry per pass.
    // The lookup yields a single row for a name, so entries sharing a name have to be picked by
    // row number instead.
    clickRow(addr, addr.FindItem(name, false));
    click(book, 1004);
  }
  // Closing the picker ends its modal loop and lets the click that opened it return.
  click(book, IDOK);
}

}  // namespace

// Two picker runs over one array must give three members: Zed is picked twice but counts once,
// while the two Abe entries differ in their number and both count.
TEST_F(DistList, MembersPickedFromAGivenArrayStayLinkedToTheirRows) {
  // The dialog is given this array's address, so the array is declared first and outlives it. The
  // entries are out of name order, which lets the checks tell sorted rows from array order.
  CVornAddrArray given{g3("Zed", "44", "20", "1111"), g3("Abe", "1", "212", "5555"),
                       g3("Abe", "1", "212", "6666"), ifax("ann@gate.example", "Ann")};
  CTelvoraDistListDlg d(4, &given);
  d.Create();
  CCJListCtrl& members = *d.GetMemberList();
  // Mode 4: no "Add To" row, a taller member list, the buttons lower.
  for (int id : {2012, 2014, 3008, 3009, 3010, 1029, 1031}) EXPECT_FALSE(item(d, id)->isVisible()) << id;
  // The list grows by the same 39 pixels that button 2003 moves down: 196 becomes 235 and 42
  // becomes 81.
  EXPECT_EQ(members.height(), 196 + 24 + 15);
  EXPECT_EQ(item(d, 2003)->y(), 42 + 24 + 15);

  // Both steps are queued before the clicks below, because each click returns only once its picker
  // has closed. The driver's timer keeps firing inside the picker's event loop.
  ModalDriver driver;
  driver.then<CVornAddrBook>([](CVornAddrBook& b) {
    EXPECT_EQ(b.GetMode(), 4);
    pick(b, {"Zed"});
  });
  driver.then<CVornAddrBook>([](CVornAddrBook& b) {
    // Zed again, and both entries named Abe.
    CCJListCtrl& addr = *b.GetAddrList();
    // The picker's rows are sorted Abe, Abe, Ann, Zed, so rows 0, 1 and 3 skip Ann. Control adds a
    // row to the selection instead of replacing it.
    clickRow(addr, 0);
    clickRow(addr, 1, Qt::ControlModifier);
    clickRow(addr, 3, Qt::ControlModifier);
    click(b, 1004);
    click(b, IDOK);
  });
  click(d, 2003);
  click(d, 2003);
  // Shows that both pickers really opened; a step whose dialog never came would still be queued
  // here.
  EXPECT_EQ(driver.pending(), 0u);
  EXPECT_EQ(rows(members), (std::vector<std::string>{"Abe", "Abe", "Zed"}));
  EXPECT_EQ(rows(members, 1), (std::vector<std::string>{"1 212 5555", "1 212 6666", "44 20 1111"}));
  EXPECT_EQ(memberAliases(d), (std::vector<std::string>{"Zed", "Abe", "Abe"})) << "picked once each, in pick order";

  // Removing the first Abe row removes exactly that member.
  clickRow(members, 0);
  // Row 0 is the Abe ending in 5555, but element 0 of the array is Zed. Deleting by row number
  // would drop Zed, so each row has to lead to its own member.
  QTest::keyClick(&members, Qt::Key_Delete);
  EXPECT_EQ(rows(members, 1), (std::vector<std::string>{"1 212 6666", "44 20 1111"}));
  ASSERT_EQ(d.GetMemberArray()->size(), 2u);
  // The array is now Zed, then the Abe ending in 6666, so element 1 is the surviving Abe.
  EXPECT_EQ((*d.GetMemberArray())[1]->G3Value()->localPhone, "6666");

  // Without a name, OK shows the box, leaves the dialog open and puts the focus on the name field,
  // so the same dialog can be completed below.
  click(d, IDOK);
  EXPECT_EQ(boxes(), std::vector<std::string>{"You must type a name for this address book entry."});
  EXPECT_EQ(d.focusWidget(), item(d, 2001));
  type(d, 2001, "Crew");
  click(d, IDOK);
  EXPECT_EQ(d.GetResult(), IDOK);
  EXPECT_EQ(d.GetPDLName(), "Crew");
}

TEST_F(DistList, ReadOnlyViewsFollowTheOwnerBook) {
  writePersonal({list("Alpha", {g3("Bob"), ifax("ann@gate.example", "Ann")}), list("Beta", {g3("Cy")})});
  CVornAddrBook owner(2);
  owner.Create();
  struct Case {
    const char* what;
    int index;
    int addTo;
    const char* states;  // "&To", "&Cc", "&Bcc", "&<<", "&>>"
  } cases[] = {
      {"first of two from Properties", 0, 1, "EEEDE"},
      {"last of two from Properties", 1, 1, "EEEED"},
      {"from the context menu", 1, 0, "DDDDD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTelvoraDistListDlg d(&owner);
    // The view is set up before Create, and the controls are checked after it. With two entries,
    // index 0 has nothing before it and disables 1029, index 1 has nothing after it and disables
    // 1031, and an addTo of 0 disables all five buttons.
    d.ShowAddrDetails(owner.GetEntries()[size_t(c.index)], c.index, c.addTo);
    d.Create();
    std::string states;
    for (int id : {3008, 3009, 3010, 1029, 1031}) states += item(d, id)->isEnabled() ? 'E' : 'D';
    EXPECT_EQ(states, c.states);
    EXPECT_TRUE(item<QLineEdit>(d, 2001)->isReadOnly());
    EXPECT_FALSE(item(d, 2003)->isEnabled());
    EXPECT_FALSE(item(d, IDOK)->isVisible());
    EXPECT_EQ(d.GetDlgItemText(IDCANCEL), "Close");
    EXPECT_EQ(d.windowTitle().toStdString(),
              std::string("Telvora Distribution list Properties : ") + (c.index ? "Beta" : "Alpha"));
  }
  // "Add To" hands the list to the owner's TO list as its last row; the dialog stays.
  CTelvoraDistListDlg d(&owner);
  d.ShowAddrDetails(owner.GetEntries()[0], 0, 1);
  d.Create();
  EXPECT_EQ(rows(*d.GetMemberList()), (std::vector<std::string>{"Ann", "Bob"}));
  // Dan goes in first so that the list has to be appended: Alpha is then expected at position 1
  // both in the TO array and in the recipient control.
  owner.AddG3AddrToTOList("1", "2", "3", "Dan");
  click(d, 3008);
  EXPECT_TRUE(d.isVisible());
  ASSERT_EQ(owner.GetTOArray().size(), 2u);
  const CVornAddr* added = owner.GetTOArray()[1];
  EXPECT_EQ(added->GetVornAddrAlias(), "Alpha");
  EXPECT_EQ(added->GetPDLMemberCount(), 2);
  EXPECT_EQ(owner.GetRecipientList(0)->GetItemText(1, 0), "Alpha");
  EXPECT_EQ(owner.GetRecipientList(0)->GetItemImage(1), 1);
}

TEST_F(DistList, AnEmptyListCannotBeAdded) {
  CVornAddrBook owner(2);
  owner.Create();
  CTelvoraDistListDlg d(&owner);
  CVornAddr empty = list("Nobody", {});
  d.ShowAddrDetails(&empty, 0, 1);
  d.Create();
  // click() itself asserts that the button is enabled, so the refusal comes from the message box
  // and not from a greyed button.
  click(d, 3009);
  EXPECT_EQ(boxes(),
            std::vector<std::string>{"The Telvora distribution list is empty. Add at least one recipient to the list"});
  EXPECT_TRUE(owner.GetCCArray().empty());
}

TEST_F(Resolve, TheFirstSortedMatchIsChosenUntilARowIsClicked) {
  // The names differ only in letter case and the rows keep the given order, so row numbers and
  // array positions agree throughout this test.
  CVornAddrArray matches{g3("smith", "44", "20", "1111"), ifax("smith@gate.example", "Smith"),
                         list("SMITH", {g3("Bob")})};
  std::string typed = "smith";
  CResolveNameDlg d(typed, &matches);
  d.Create();
  EXPECT_EQ(d.GetPrompt(),
            "Several matches were found for 'smith' in your Telvora Address Book. \nPlease select the one which you "
            "intended for 'smith'.");
  CCJListCtrl& list = *d.GetMatchList();
  ASSERT_EQ(list.GetItemCount(), 3);
  // The second column holds the phone number or the fax address, and stays empty for a
  // distribution list.
  EXPECT_EQ(rows(list, 1), (std::vector<std::string>{"44 20 1111", "smith@gate.example", ""}));
  EXPECT_EQ(list.GetItemImage(2), 1);
  EXPECT_EQ(d.GetChosenIndex(), 0);
  EXPECT_EQ(list.GetSelectedRows(), std::vector<int>{0});
  list.setFocus();
  QTest::keyClick(&list, Qt::Key_Down);
  EXPECT_EQ(list.GetSelectedRows(), std::vector<int>{1});
  EXPECT_EQ(d.GetChosenIndex(), 0) << "the keyboard alone does not choose";
  clickRow(list, 2);
  EXPECT_EQ(d.GetChosenIndex(), 2);
  EXPECT_TRUE(item(d, 2010)->isEnabled());
  // The point lies three pixels above the bottom of the viewport, below the last of the three
  // rows. Such a click disables Properties but keeps the earlier choice, 2.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(5, list.viewport()->height() - 3));
  EXPECT_FALSE(item(d, 2010)->isEnabled()) << "a click beside the rows";
  EXPECT_EQ(d.GetChosenIndex(), 2);
  EXPECT_FALSE(item(d, 2011)->isVisible());

  // Properties show a copy of the chosen match read-only.
  clickRow(list, 1);
  // The click on row 1 enabled Properties again, which click() requires. The step is queued first
  // because the property dialog is modal.
  ModalDriver driver;
  driver.then<CAddrPropertyDlg>([](CAddrPropertyDlg& p) {
    EXPECT_EQ(p.windowTitle(), "Properties : Smith");
    EXPECT_FALSE(item(p, 3008)->isEnabled());
    click(p, IDOK);
  });
  click(d, 2010);
  EXPECT_EQ(driver.pending(), 0u);
  click(d, IDOK);
  EXPECT_EQ(d.GetResult(), IDOK);
  // The visit to Properties left the chosen row as it was.
  EXPECT_EQ(d.GetChosenIndex(), 1);
}

TEST_F(Resolve, BuiltWithAParentOnlyItIsEmpty) {
  QWidget parent;
  CResolveNameDlg d(&parent);
  d.Create();
  EXPECT_EQ(d.GetDlgItemText(2009), "");
  EXPECT_EQ(d.GetMatchList()->GetItemCount(), 0);
  click(d, IDOK);
  // The index is 0 even with no rows, so it does not prove that there is a match; a caller has to
  // know that the list was not empty.
  EXPECT_EQ(d.GetChosenIndex(), 0);
}

}  // namespace dialogtest
