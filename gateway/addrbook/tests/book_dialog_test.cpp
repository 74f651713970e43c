// The address-book dialog in its four modes, driven with typed keys, clicks,
// right clicks and double clicks; books on disk, boxes scripted.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <plat/file.h>
#include <testkit/addrbook_dialog_fixture.h>
#include <testkit/rename_watch.h>

#include <optional>

namespace dialogtest {

namespace {

using booktest::g3;
using booktest::ifax;
using booktest::list;
using plat::ui::IDCANCEL;
using plat::ui::IDOK;
using BookDialog = DialogTest;

// The entries of a personal book, written out of order.
CVornAddrArray outOfOrder() {
  // The lower-case abe among capitalised aliases shows how rows are compared: by character codes
  // it would come after Zed, but the tests expect it first. The other kinds matter too: Team is
  // the one list and abe and Carl the Internet-fax machines, which modes 1, 3 and 4 treat
  // differently.
  return {g3("Zed", "44", "20", "1111"), ifax("abe@gate.example", "abe"), g3("Mia", "81", "3", "2222"),
          list("Team", {g3("Bob", "1", "212", "3333")}), ifax("carl@gate.example", "Carl")};
}

// The dialog of a mode over the books, open without a modal loop.
std::unique_ptr<CVornAddrBook> openBook(int mode) {
  auto d = std::make_unique<CVornAddrBook>(mode);
  // Create returns at once, so the test can go on to send keys and clicks. The caller owns the
  // dialog, and resetting the pointer ends it.
  d->Create();
  return d;
}

// Looks the row up by alias at the moment of the click, because sorting, deleting and reloading
// shift the row numbers.
int rowOf(const CCJListCtrl& list, const char* text) { return list.FindItem(text, false); }

}  // namespace

// Rows and entries are matched by index: row i of a list control stands for element i of its
// array. Sorting, copying and deleting must therefore change both sides in the same way, which is
// why the test compares aliases with rows after such steps.
TEST_F(BookDialog, RowsAreSortedAndStayLinkedToTheirEntries) {
  writePersonal(outOfOrder());
  auto d = openBook(2);
  CCJListCtrl& addr = *d->GetAddrList();
  EXPECT_EQ(rows(addr), (std::vector<std::string>{"abe", "Carl", "Mia", "Team", "Zed"}));
  EXPECT_EQ(aliases(d->GetEntries()), rows(addr)) << "the entries follow the rows";
  // Row 3 is Team after sorting, the one distribution list in the book.
  EXPECT_EQ(addr.GetItemImage(3), 1) << "a list's image";
  EXPECT_EQ(addr.GetNextItem(-1, LVNI_SELECTED), 0);
  EXPECT_EQ(d->GetBookSelector()->currentText(), "Personal Telvora Address Book");

  // Typing a prefix selects the first match; a prefix without one changes nothing.
  type(*d, 1000, "m");
  // Sorted, the rows are abe 0, Carl 1, Mia 2, so a lower-case m finds Mia at row 2. No alias
  // begins with x, so the next input leaves row 2 selected.
  EXPECT_EQ(addr.GetSelectedRows(), std::vector<int>{2});
  type(*d, 1000, "x");
  EXPECT_EQ(addr.GetSelectedRows(), std::vector<int>{2});

  // Ctrl+clicks pick Zed and abe; "To" copies both in row order and the typed box empties.
  clickRow(addr, rowOf(addr, "Zed"));
  // Zed is clicked before abe, yet TO receives abe first: the copy goes through the selected rows
  // from the top and ignores the order of the clicks.
  clickRow(addr, rowOf(addr, "abe"), Qt::ControlModifier);
  click(*d, 1004);
  EXPECT_EQ(rows(*d->GetRecipientList(0)), (std::vector<std::string>{"abe", "Zed"}));
  EXPECT_EQ(aliases(d->GetTOArray()), (std::vector<std::string>{"abe", "Zed"}));
  // Element 0 is abe on both sides, so the aliases agree and only the elements themselves can show
  // that the recipient is separate from the book's entry.
  EXPECT_NE(d->GetTOArray()[0], d->GetEntries()[0]) << "a copy";
  EXPECT_EQ(item<QLineEdit>(*d, 1000)->text(), "");
  // Starting at -1 searches from the first row. Row 0 of the recipient list must carry both the
  // selection and the focus after the copy.
  EXPECT_EQ(d->GetRecipientList(0)->GetNextItem(-1, LVNI_SELECTED | LVNI_FOCUSED), 0);
  // The same entry again, by a double click, into CC, BCC and TO.
  clickRow(addr, rowOf(addr, "Team"));
  // These two buttons fill CC and BCC. Team stays selected in the address list after the first
  // click, so the second needs no new selection.
  click(*d, 1006);
  click(*d, 1013);
  // Each double click adds one more copy to TO. Duplicates are kept, so TO grows from two entries
  // to four.
  doubleClickRow(addr, rowOf(addr, "Team"));
  doubleClickRow(addr, rowOf(addr, "Team"));
  EXPECT_EQ(aliases(d->GetTOArray()), (std::vector<std::string>{"abe", "Zed", "Team", "Team"}));
  EXPECT_NE(d->GetTOArray()[2], d->GetTOArray()[3]) << "two entries";
  EXPECT_EQ(d->GetRecipientList(0)->GetItemImage(2), 1);
  EXPECT_EQ(aliases(d->GetCCArray()), std::vector<std::string>{"Team"});
  EXPECT_EQ(aliases(d->GetBCCArray()), std::vector<std::string>{"Team"});

  // Delete in the TO list removes exactly the selected rows' entries, without a question.
  CCJListCtrl& to = *d->GetRecipientList(0);
  // TO holds abe, Zed, Team, Team. Removing rows 0 and 2 together leaves Zed and one Team, and the
  // array has to shrink along with the rows.
  clickRow(to, 0);
  clickRow(to, 2, Qt::ControlModifier);
  QTest::keyClick(&to, Qt::Key_Delete);
  EXPECT_EQ(aliases(d->GetTOArray()), (std::vector<std::string>{"Zed", "Team"}));
  EXPECT_EQ(rows(to), (std::vector<std::string>{"Zed", "Team"}));
  EXPECT_TRUE(boxes().empty());
  click(*d, IDOK);
  EXPECT_EQ(d->GetResult(), IDOK);
}

// The save follows the question whatever the answer is; the answer decides only whether the entry
// leaves the list first.
TEST_F(BookDialog, DeletingAsksAndSavesThePersonalBookEvenAfterCancel) {
  writePersonal(outOfOrder());
  auto& s = ownScript();
  // The answers are used in the order they are queued: the first Delete key gets Cancel, the
  // second gets Ok.
  s.messageBox(plat::ui::id::Cancel, "permanently delete").messageBox(plat::ui::id::Ok, "permanently delete");
  // A version-1 book: the save after Cancel rewrites it in version 2 with the same entries.
  booktest::Bytes v1 = booktest::header(1, 2);
  booktest::appendV1(v1, booktest::g3Record("44", "20", "1111", "Zed"));
  booktest::appendV1(v1, booktest::g3Record("81", "3", "2222", "Mia"));
  // Replaces the five-entry book from the first line of the test before the dialog opens, so only
  // Zed and Mia are read.
  booktest::writeFile(personal, v1);
  auto d = openBook(2);
  CCJListCtrl& addr = *d->GetAddrList();
  ASSERT_EQ(rows(addr), (std::vector<std::string>{"Mia", "Zed"}));
  // No click is needed first: the dialog opens with row 0 selected, here Mia.
  QTest::keyClick(&addr, Qt::Key_Delete);
  EXPECT_EQ(rows(addr).size(), 2u);
  // 8 bytes plus 508 for each of the two entries makes 1024. The size proves the rewrite, since
  // the aliases alone would read the same from the old file.
  EXPECT_EQ(booktest::readFile(personal).size(), 8u + 2 * 508) << "rewritten as version 2";
  // The file held Zed before Mia. The saved order is that of the sorted rows.
  EXPECT_EQ(aliases(readPersonal()), (std::vector<std::string>{"Mia", "Zed"}));
  QTest::keyClick(&addr, Qt::Key_Delete);
  EXPECT_EQ(rows(addr), std::vector<std::string>{"Zed"});
  EXPECT_EQ(aliases(readPersonal()), std::vector<std::string>{"Zed"});
  EXPECT_EQ(s.asked().size(), 2u);
  EXPECT_EQ(s.asked()[0].style, plat::ui::mb::OkCancel);
  EXPECT_FALSE(item(*d, 1004)->isEnabled() && rows(addr).empty());
}

// Before saving, the dialog checks whether the file is still the one it last read or wrote. If
// not, No drops the pending change and reloads the file, while Yes overwrites the file with the
// dialog's list. The script's count of questions grows through the whole test, across both
// dialogs.
TEST_F(BookDialog, ASaveAsksBeforeReplacingABookChangedElsewhere) {
  writePersonal({g3("Zed", "44", "20", "1111"), ifax("abe@gate.example", "abe")});
  auto& s = ownScript();
  const std::string changed = "was changed by another program after it was opened here";
  s.messageBox(plat::ui::id::Ok, "permanently delete");
  auto d = openBook(2);
  CCJListCtrl& addr = *d->GetAddrList();
  // Unchanged since the read, and after the dialog's own save: no question.
  clickRow(addr, rowOf(addr, "Zed"));
  // One answer is queued, for the delete question alone. The save that follows must ask nothing,
  // so the count stays at 1.
  QTest::keyClick(&addr, Qt::Key_Delete);
  EXPECT_EQ(aliases(readPersonal()), std::vector<std::string>{"abe"});
  ASSERT_EQ(s.asked().size(), 1u);

  // The manager saves the book meanwhile: No keeps its book, shown in the list.
  writePersonal({ifax("abe@gate.example", "abe"), g3("Mia", "81", "3", "2222"), g3("Ann", "1", "2", "3")});
  // Two boxes are expected from one key: first the delete question, then the warning about the
  // changed file.
  s.messageBox(plat::ui::id::Ok, "permanently delete").messageBox(plat::ui::id::No, changed);
  clickRow(addr, rowOf(addr, "abe"));
  QTest::keyClick(&addr, Qt::Key_Delete);
  ASSERT_EQ(s.asked().size(), 3u);
  EXPECT_EQ(s.asked()[2].style, plat::ui::mb::YesNo | plat::ui::mb::IconWarning);
  // The order abe, Mia, Ann is the one written from outside. A save by the dialog would have left
  // the sorted order, so this shows that the file was not touched.
  EXPECT_EQ(aliases(readPersonal()), (std::vector<std::string>{"abe", "Mia", "Ann"}));
  // The reload brings abe back although its deletion was confirmed, and it adds Ann and Mia in
  // sorted order.
  EXPECT_EQ(rows(addr), (std::vector<std::string>{"abe", "Ann", "Mia"}));

  // Changed again: Yes replaces it with the list.
  writePersonal({ifax("abe@gate.example", "abe"), g3("Mia", "81", "3", "2222"), g3("Bob", "1", "212", "3333")});
  s.messageBox(plat::ui::id::Ok, "permanently delete").messageBox(plat::ui::id::Yes, changed);
  clickRow(addr, rowOf(addr, "Ann"));
  QTest::keyClick(&addr, Qt::Key_Delete);
  // The dialog's list was abe, Ann, Mia and has lost Ann. Written over the file, it also removes
  // Bob, whom the dialog had not read.
  EXPECT_EQ(aliases(readPersonal()), (std::vector<std::string>{"abe", "Mia"}));
  EXPECT_EQ(s.asked().size(), 5u);
  d.reset();

  // A book the dialog could not read (held by another program as it
  // opened) is not replaced by the one new entry without a question.
  std::optional<plat::file::File> held(std::in_place);
  // The file stays open while the next dialog is created, which makes the dialog's read fail. The
  // optional lets the test release it at a chosen moment.
  ASSERT_EQ(held->open(personal, plat::file::kRead, 0, plat::file::Create::OpenExisting), plat::file::Status::Ok);
  s.messageBox(plat::ui::id::Ok, "Failed to open Personal Address book");
  d = openBook(2);
  EXPECT_TRUE(rows(*d->GetAddrList()).empty());
  // Released before the new entry is made, so that the save meets a readable book and the question
  // is about its content, not about access.
  held.reset();
  s.messageBox(plat::ui::id::No, changed);
  ModalDriver driver;
  // The steps are queued before the button is clicked, because the click returns only when the
  // modal dialogs it opens are closed.
  driver.then<CSelectAddrType>([](CSelectAddrType& k) { click(k, IDOK); }).then<CNewAddrDlg>([](CNewAddrDlg& n) {
    type(n, 1151, "Kim");
    type(n, 3002, "81");
    type(n, 3003, "3");
    type(n, 3004, "4444");
    click(n, IDOK);
  });
  click(*d, 1002);
  EXPECT_EQ(driver.pending(), 0u);
  // Five questions from the first dialog, then the failed open and the changed book: seven.
  EXPECT_EQ(s.asked().size(), 7u);
  EXPECT_EQ(aliases(readPersonal()), (std::vector<std::string>{"abe", "Mia"}));
  // After No the list shows the book that is now readable. Kim, the entry just made, is dropped
  // along with the save.
  EXPECT_EQ(rows(*d->GetAddrList()), (std::vector<std::string>{"abe", "Mia"}));
}

// Another program that puts its book in place the moment the dialog's own
// save has moved its file there is asked about at the next save: the
// dialog keeps the identity of the file it wrote, not of what the name
// leads to afterwards.
TEST_F(BookDialog, ABookReplacedRightAfterTheDialogsOwnSaveIsAskedAbout) {
  writePersonal({g3("Zed", "44", "20", "1111"), ifax("abe@gate.example", "abe")});
  auto& s = ownScript();
  s.messageBox(plat::ui::id::Ok, "permanently delete");
  auto d = openBook(2);
  CCJListCtrl& addr = *d->GetAddrList();
  const std::string other = path("other.tfb");
  // Differs from what the dialog is about to save: this book has abe and Mia, the dialog's list
  // after the delete has only abe. The later checks can thus tell which file won.
  ASSERT_TRUE(CVornAddrBook::WriteAddrBookFile(other.c_str(), {ifax("abe@gate.example", "abe"), g3("Mia", "81", "3", "2")}));
  // Armed after the dialog has opened, so the next move onto the book is the one made by the
  // delete's save.
  const auto armed = testkit::renamewatch::atNextMoveOnto(
      personal, [&] { ASSERT_EQ(testkit::renamewatch::realRename(other.c_str(), personal.c_str()), 0); });
  clickRow(addr, rowOf(addr, "Zed"));
  QTest::keyClick(&addr, Qt::Key_Delete);
  // Without this check the test could go on with no replacement having happened, and the checks
  // below would say nothing about it.
  ASSERT_TRUE(testkit::renamewatch::stepRan()) << "the dialog's save moved no file onto the book";
  EXPECT_EQ(aliases(readPersonal()), (std::vector<std::string>{"abe", "Mia"}));

  s.messageBox(plat::ui::id::Ok, "permanently delete")
      .messageBox(plat::ui::id::No, "was changed by another program after it was opened here");
  clickRow(addr, rowOf(addr, "abe"));
  QTest::keyClick(&addr, Qt::Key_Delete);
  // One question for the first delete, then two for the second: the delete itself and the changed
  // book. A dialog that took the file's identity by name after its save would stop at two.
  EXPECT_EQ(s.asked().size(), 3u);
  EXPECT_EQ(aliases(readPersonal()), (std::vector<std::string>{"abe", "Mia"}));
  EXPECT_EQ(rows(addr), (std::vector<std::string>{"abe", "Mia"}));
}

TEST_F(BookDialog, ContextMenusEditAndBrowseTheProperties) {
  writePersonal({g3("Zed", "44", "20", "1111"), g3("abe", "1", "2", "3"), g3("Mia", "81", "3", "2222")});
  auto d = openBook(2);
  CCJListCtrl& addr = *d->GetAddrList();
  std::vector<std::string> menu;
  std::vector<std::string> titles;
  ModalDriver driver;
  // Properties of the first row from its menu, then "&>>" twice: each step
  // closes the shown dialog and opens the next row's.
  driver
      .then<CAddrPropertyDlg>([&](CAddrPropertyDlg& p) {
        titles.push_back(p.windowTitle().toStdString());
        // 1029 steps back and 1031 steps forward. At row 0 there is nothing to step back to.
        EXPECT_FALSE(item(p, 1029)->isEnabled());
        click(p, 1031);
      })
      .then<CAddrPropertyDlg>([&](CAddrPropertyDlg& p) {
        titles.push_back(p.windowTitle().toStdString());
        click(p, 1031);
      })
      .then<CAddrPropertyDlg>([&](CAddrPropertyDlg& p) {
        titles.push_back(p.windowTitle().toStdString());
        EXPECT_FALSE(item(p, 1031)->isEnabled()) << "the last row";
        click(p, 1029);
      })
      .then<CAddrPropertyDlg>([&](CAddrPropertyDlg& p) {
        titles.push_back(p.windowTitle().toStdString());
        click(p, IDOK);
      });
  // The right click does not return while the menu is open, so the choice is scheduled beforehand
  // and runs from the menu's own event loop. 32771 is Properties in this menu.
  QTimer::singleShot(0, [&] { menu = chooseFromMenu(32771); });
  rightClickRow(addr, 0);
  EXPECT_EQ(menu, (std::vector<std::string>{"&Delete\tDel", "&Edit...\tCtrl+E", "&Properties..."}));
  EXPECT_EQ(driver.pending(), 0u);
  EXPECT_EQ(titles, (std::vector<std::string>{"Properties : abe", "Properties : Mia", "Properties : Zed",
                                              "Properties : Mia"}));
  // Browsing went through rows 0, 1, 2 and back to 1, and the list's mark followed. Ctrl+E below
  // therefore edits Mia, not the row that was right-clicked.
  EXPECT_EQ(addr.GetSelectionMark(), 1);

  // Ctrl+E edits the marked row: the new alias renames the row and is saved.
  driver.then<CAddrPropertyDlg>([&](CAddrPropertyDlg& p) {
    // The title tells the two uses of the same dialog class apart: browsing shows the alias in the
    // title, editing has this fixed text.
    EXPECT_EQ(p.windowTitle(), "Address Property");
    auto* alias = item<QLineEdit>(p, 1151);
    alias->clear();
    QTest::keyClicks(alias, "Maya");
    click(p, IDOK);
  });
  QTest::keyClick(&addr, Qt::Key_E, Qt::ControlModifier);
  // Maya still sorts between abe and Zed, so the renamed entry stays at row 1.
  EXPECT_EQ(addr.GetItemText(1, 0), "Maya");
  EXPECT_EQ(aliases(readPersonal()), (std::vector<std::string>{"abe", "Maya", "Zed"}));

  // With two rows selected Edit and Properties are greyed.
  clickRow(addr, 0);
  clickRow(addr, 2, Qt::ControlModifier);
  QTimer::singleShot(0, [&] { menu = chooseFromMenu(0); });
  rightClickRow(addr, 2);
  // Parentheses mark greyed entries in the text that the helper returns.
  EXPECT_EQ(menu, (std::vector<std::string>{"&Delete\tDel", "(&Edit...\tCtrl+E)", "(&Properties...)"}));
  // A right click on a row that is already selected keeps the whole selection.
  EXPECT_EQ(addr.GetSelectedCount(), 2);

  // A recipient row: double click and its menu show its entry without browsing.
  click(*d, 1004);
  driver.then<CAddrPropertyDlg>([&](CAddrPropertyDlg& p) {
    // Disabled although row 1 has a row above it: a recipient's properties do not browse.
    EXPECT_FALSE(item(p, 1029)->isEnabled());
    EXPECT_FALSE(item(p, 3008)->isEnabled()) << "no owning book";
    click(p, IDOK);
  });
  // TO holds abe and Zed, so row 1 is Zed. This double click uses up the one queued property step.
  doubleClickRow(*d->GetRecipientList(0), 1);
  // 32781 is Delete in this menu: it takes Zed out of TO, which leaves abe alone in the check
  // below.
  QTimer::singleShot(0, [&] { menu = chooseFromMenu(32781); });
  rightClickRow(*d->GetRecipientList(0), 1);
  EXPECT_EQ(menu, (std::vector<std::string>{"&Delete\tDel", "&Properties..."}));
  EXPECT_EQ(aliases(d->GetTOArray()), std::vector<std::string>{"abe"});
  EXPECT_EQ(driver.pending(), 0u);
}

TEST_F(BookDialog, NewEntriesJoinTheListInTheirPlaceAndTheBook) {
  writePersonal({g3("Zed"), g3("abe")});
  // These values must be stored before the new-entry dialog opens. The test types only an alias
  // and a number there, and the saved entry still has country code 81.
  setLocalMachineString(vornaddrbook::kGatewayClientKey, "CountryCode", "81");
  setLocalMachineString(vornaddrbook::kGatewayClientKey, "AreaCode", "3");
  auto d = openBook(2);
  ModalDriver driver;
  driver.then<CSelectAddrType>([](CSelectAddrType& s) { click(s, IDOK); })
      .then<CNewAddrDlg>([](CNewAddrDlg& n) {
        EXPECT_TRUE(item(n, 3009)->isEnabled()) << "mode 2 offers all three lists";
        type(n, 1151, "Kim");
        type(n, 3004, "4444");
        // This button puts Kim into TO at once, and OK then adds the entry to the book. TO must
        // end with one Kim, so OK does not add a second.
        click(n, 3008);  // straight into the TO list, the dialog stays
        EXPECT_TRUE(n.isVisible());
        click(n, IDOK);
      });
  click(*d, 1002);
  EXPECT_EQ(rows(*d->GetAddrList()), (std::vector<std::string>{"abe", "Kim", "Zed"}));
  // The new row is selected at its sorted place, 1, between abe and Zed.
  EXPECT_EQ(d->GetAddrList()->GetSelectedRows(), std::vector<int>{1});
  EXPECT_EQ(aliases(d->GetTOArray()), std::vector<std::string>{"Kim"});
  CVornAddrArray saved = readPersonal();
  ASSERT_EQ(aliases(saved), (std::vector<std::string>{"abe", "Kim", "Zed"}));
  EXPECT_EQ(saved[1].G3Value()->countryCode, "81");

  // A new list: its members picked from the books in mode 3.
  driver.then<CSelectAddrType>([](CSelectAddrType& s) {
          // Picks the list kind in place of the preset telephone fax. The number 2001 names a
          // different control in each dialog: here a choice, in the list dialog below the name
          // field.
          QTest::mouseClick(item<QAbstractButton>(s, 2001), Qt::LeftButton);
          click(s, IDOK);
        })
      .then<CTelvoraDistListDlg>([](CTelvoraDistListDlg& l) {
        type(l, 2001, "Crew");
        click(l, 2003);
      })
      .then<CVornAddrBook>([](CVornAddrBook& pick) {
        EXPECT_EQ(pick.GetMode(), 3);
        EXPECT_EQ(pick.GetDlgItemText(1004), "&Members->");
        // The rows are abe, Kim, Zed. Taking 0 and 2 skips Kim, so the saved list must have
        // exactly abe and Zed, in row order.
        clickRow(*pick.GetAddrList(), 0);
        clickRow(*pick.GetAddrList(), 2, Qt::ControlModifier);
        click(pick, 1004);
        click(pick, IDOK);
      })
      .then<CTelvoraDistListDlg>([](CTelvoraDistListDlg& l) { click(l, IDOK); });
  click(*d, 1002);
  EXPECT_EQ(driver.pending(), 0u);
  EXPECT_EQ(rows(*d->GetAddrList()), (std::vector<std::string>{"abe", "Crew", "Kim", "Zed"}));
  saved = readPersonal();
  ASSERT_EQ(saved.size(), 4u);
  EXPECT_EQ(saved[1].GetPDLMemberCount(), 2);
  EXPECT_EQ(saved[1].PDLValue()->GetG3Member(0)->alias, "abe");
  EXPECT_EQ(saved[1].PDLValue()->GetG3Member(1)->alias, "Zed");
}

TEST_F(BookDialog, TheGlobalBookIsOnlyRead) {
  writePersonal({g3("Mine")});
  const std::string global = path("Global.tfb");
  ASSERT_TRUE(CVornAddrBook::WriteAddrBookFile(global.c_str(), {g3("Shared"), g3("Also")}));
  setLocalMachineString(vornaddrbook::kBookKey, vornaddrbook::kGlobalFileValue, global);
  setLocalMachineString(vornaddrbook::kBookKey, vornaddrbook::kGlobalNameValue, "Company");
  // Kept as raw bytes, so that even a rewrite with the same entries in another order would be
  // noticed: the file has Shared before Also, the rows are sorted.
  const booktest::Bytes before = booktest::readFile(global);
  auto d = openBook(2);
  QComboBox* selector = d->GetBookSelector();
  EXPECT_EQ(selector->itemText(1), "Company");
  selector->setFocus();
  QTest::keyClick(selector, Qt::Key_Down);  // the user picks the global book
  ASSERT_EQ(d->GetShownBook(), 1);
  CCJListCtrl& addr = *d->GetAddrList();
  EXPECT_EQ(rows(addr), (std::vector<std::string>{"Also", "Shared"}));
  EXPECT_FALSE(item(*d, 1002)->isEnabled());
  // The keys bypass the greyed menu entries and the disabled button, so the dialog must refuse
  // them on its own. No answer or dialog step is queued for them.
  QTest::keyClick(&addr, Qt::Key_Delete);
  QTest::keyClick(&addr, Qt::Key_E, Qt::ControlModifier);
  std::vector<std::string> menu;
  // Tries the command that deleted a recipient in the menu test; here it is greyed and both rows
  // must remain.
  QTimer::singleShot(0, [&] { menu = chooseFromMenu(32781); });
  rightClickRow(addr, 0);
  EXPECT_EQ(menu, (std::vector<std::string>{"(&Delete\tDel)", "(&Edit...\tCtrl+E)", "&Properties..."}));
  EXPECT_EQ(rows(addr).size(), 2u);
  EXPECT_EQ(booktest::readFile(global), before);
  EXPECT_TRUE(boxes().empty());
  QTest::keyClick(selector, Qt::Key_Up);
  EXPECT_EQ(rows(addr), std::vector<std::string>{"Mine"});
  EXPECT_TRUE(item(*d, 1002)->isEnabled());
}

TEST_F(BookDialog, TheSelectorsSetupNamesAnotherBook) {
  writePersonal({g3("Mine")});
  const std::string other = path("Other.tfb");
  ASSERT_TRUE(CVornAddrBook::WriteAddrBookFile(other.c_str(), {g3("Elsewhere")}));
  auto d = openBook(2);
  ModalDriver driver;
  driver.then<CAddrBookSetupDlg>([&](CAddrBookSetupDlg& s) {
    EXPECT_EQ(item<QLineEdit>(s, 2005)->text(), "Personal Telvora Address Book");
    EXPECT_EQ(item<QLineEdit>(s, 2006)->text().toStdString(), personal);
    auto* pathEdit = item<QLineEdit>(s, 2006);
    // The field already holds the current path. Selecting it all makes the typed path replace it
    // instead of joining it.
    pathEdit->selectAll();
    QTest::keyClicks(pathEdit, QString::fromStdString(other));
    click(s, IDOK);
  });
  std::vector<std::string> menu;
  QTimer::singleShot(0, [&] { menu = chooseFromMenu(32771); });
  QTest::mouseClick(d->GetBookSelector(), Qt::RightButton);
  // A popup that is still open would go on taking the mouse and keyboard input meant for other
  // widgets.
  if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  EXPECT_EQ(menu, std::vector<std::string>{"&Setup..."});
  EXPECT_EQ(driver.pending(), 0u);
  // OK takes effect at once: the open dialog switches to the other book and the new path is stored
  // in the settings.
  EXPECT_EQ(d->GetPersonalPath(), other);
  EXPECT_EQ(rows(*d->GetAddrList()), std::vector<std::string>{"Elsewhere"});
  EXPECT_EQ(localMachineString(vornaddrbook::kBookKey, vornaddrbook::kPersonalFileValue), other);
}

TEST_F(BookDialog, ModeOneTakesOnlyOneInternetFaxMachine) {
  writePersonal(outOfOrder());
  struct Case {
    const char* what;
    std::vector<const char*> picked;
    bool closes;
  } cases[] = {
      {"nothing picked", {}, true},
      {"one Internet-fax machine", {"abe"}, true},
      {"a telephone fax", {"Zed"}, false},
      {"a list", {"Team"}, false},
      {"two machines", {"abe", "Carl"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own dialog, so recipients picked in one case do not count in the next.
    auto d = openBook(1);
    for (int id : {1020, 1022, 1006, 1013}) EXPECT_FALSE(item(*d, id)->isVisible()) << id;
    // A mode 0 dialog is created just for this comparison and lives until the end of the
    // statement.
    EXPECT_EQ(item(*d, 1004)->y(), item(*openBook(0), 1004)->y() + 80) << "moved down by 80 pixels";
    EXPECT_EQ(d->GetRecipientList(0)->height(), d->GetAddrList()->GetClientHeight() + 5);
    for (const char* name : c.picked) {
      clickRow(*d->GetAddrList(), rowOf(*d->GetAddrList(), name));
      // The plain click replaces the previous selection, so each press copies one entry. For abe
      // and Carl this gives two recipients, which is one too many.
      click(*d, 1004);
    }
    click(*d, IDOK);
    std::vector<std::string> shown = boxes();
    // An empty TO list is accepted. Otherwise OK needs exactly one recipient of the Internet-fax
    // kind, and a refusal leaves the dialog's result unset to IDOK.
    EXPECT_EQ(d->GetResult() == IDOK, c.closes);
    if (!c.closes) {
      EXPECT_EQ(shown, std::vector<std::string>{"Please select a single Norvalent Internet Fax Machine Address."});
      EXPECT_EQ(lastBoxStyle(), plat::ui::mb::Ok | plat::ui::mb::IconInformation);
    }
  }
}

TEST_F(BookDialog, PickingModesRelabelAndOfferOnlySingleAddresses) {
  writePersonal(outOfOrder());
  auto three = openBook(3);
  EXPECT_EQ(rows(*three->GetAddrList()), (std::vector<std::string>{"abe", "Carl", "Mia", "Zed"})) << "no lists";
  EXPECT_EQ(three->GetDlgItemText(2004), "Telvora Distribution List");
  EXPECT_FALSE(item(*three, 1002)->isEnabled());
  EXPECT_EQ(three->GetBookSelector()->count(), 1);

  // Declared before the dialog, which receives its address, so that the array outlives it.
  CVornAddrArray given = outOfOrder();
  CVornAddrBook four(4, &given);
  four.Create();
  EXPECT_EQ(rows(*four.GetAddrList()), (std::vector<std::string>{"abe", "Carl", "Mia", "Zed"}));
  EXPECT_FALSE(four.GetBookSelector()->isEnabled());
  EXPECT_FALSE(item(four, 1020)->isVisible());
  // Team is left out of the rows, not removed from the caller's array: four rows, still five
  // entries.
  EXPECT_EQ(given.size(), 5u) << "the given array is only read";
  click(four, IDCANCEL);
  EXPECT_EQ(four.GetResult(), IDCANCEL);
}

TEST_F(BookDialog, MissingBooksAreReported) {
  auto& s = ownScript();
  // Set before the dialog opens, though the warning is expected only when the global book is
  // picked in the selector.
  setLocalMachineString(vornaddrbook::kBookKey, vornaddrbook::kGlobalFileValue, "");
  s.messageBox(plat::ui::id::Ok, "Global Address book file is not defined.");
  auto d = openBook(2);
  EXPECT_TRUE(std::filesystem::exists(personal)) << "the personal book is made when missing";
  EXPECT_EQ(d->GetAddrList()->GetItemCount(), 0);
  // With no entries there is nothing to copy or act on, so these buttons are off.
  for (int id : {1004, 1006, 1013, 1003}) EXPECT_FALSE(item(*d, id)->isEnabled()) << id;
  QTest::keyClick(d->GetBookSelector(), Qt::Key_Down);
  // Shows that the queued answer was used, that is, that the warning did appear.
  EXPECT_EQ(s.unanswered(), 0u);
  EXPECT_EQ(s.asked().at(0).style, plat::ui::mb::Ok | plat::ui::mb::IconWarning);
}

}  // namespace dialogtest
