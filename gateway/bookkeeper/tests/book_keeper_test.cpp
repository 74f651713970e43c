// The address-book manager's window driven offscreen with keys, clicks and
// scripted file dialogs on real book files.
#include <testkit/addrbook_dialog_fixture.h>
#include <testkit/rename_watch.h>
#include <plat/ui/about_box.h>
#include <plat/process.h>
#include <plat/spool_dc.h>
#include <plat/ui/help.h>
#include <plat/ui/print_dialog.h>
#include <testkit/printed.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include <bookkeeper/book_keeper.h>
#include "old_book_support.h"

namespace {

namespace ui = plat::ui;
using bookkeeper::CMainFrame;
using dialogtest::ModalDriver;
using dialogtest::type;

// Title checks put the book's full path or "Untitled" in front of this, so the leading spaces
// belong to the expected text.
constexpr const char* kTitle = "  -  Telvora Address Book Manager";

// Gives each test a window of its own and checks results on screen and in the file on disk. Dialog
// answers are queued, through ownScript or a ModalDriver, before the key or command that needs
// them, because that call runs the dialogs to their end before it returns.
class Keeper : public dialogtest::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    frame = std::make_unique<CMainFrame>();
    frame->show();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
  }
  void TearDown() override {
    // The window goes before the base class takes down what it set up, the reverse of the order in
    // SetUp.
    frame.reset();
    DialogTest::TearDown();
  }

  // A shortcut pressed in the window.
  void press(const char* keys) {
    // A closed dialog leaves no window active on the offscreen platform.
    frame->activateWindow();
    // A failed ASSERT returns from this helper only; the test that called it goes on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    QTest::keySequence(frame.get(), QKeySequence(QString::fromLatin1(keys)));
    // Brings the actions in line with what the keys did, since Qt ignores the shortcut of a
    // disabled action.
    frame->updateCommands();
  }
  // A command chosen from the menus.
  void choose(int command) {
    QAction* a = frame->action(command);
    ASSERT_NE(a, nullptr);
    a->trigger();
  }
  // Refreshes the commands first, so that the answer reflects the present book and selection. The
  // command must have an action.
  bool enabled(int command) {
    frame->updateCommands();
    return frame->action(command)->isEnabled();
  }
  CCJListCtrl& list() { return frame->view().GetListCtrl(); }
  std::string title() const { return frame->windowTitle().toStdString(); }

  // Writes through the library, not the window, and returns the full path. Calling it again with
  // the same name replaces the file, which is how a test plays another program.
  std::string writeBook(const std::string& name, const CVornAddrArray& entries) {
    std::string p = path(name);
    EXPECT_TRUE(CVornAddrBook::WriteAddrBookFile(p.c_str(), entries));
    return p;
  }
  // Reads the file from disk, so a check on the result shows what was really saved and not what
  // the window holds.
  CVornAddrArray readBook(const std::string& p) {
    CVornAddrArray out;
    EXPECT_TRUE(CVornAddrBook::ReadVornAddrBookFile(p.c_str(), out)) << p;
    return out;
  }
  // Opens a book through Ctrl+O and the open dialog.
  void open(const std::string& p) {
    // The answer has to be in place before Ctrl+O brings up the dialog. The path check afterwards
    // catches a book that was not loaded.
    ownScript().openFile(p);
    press("Ctrl+O");
    ASSERT_EQ(frame->view().bookPath(), p);
  }

  std::unique_ptr<CMainFrame> frame;
};

// The entries are out of name order, and "branch" starts with a small letter. Sorted by name
// without regard to case they become rows 0 branch, 1 Kyoto, 2 Osaka, the row numbers the tests
// click on.
CVornAddrArray threeEntries() {
  return {booktest::g3("Osaka", "81", "6", "5550001"), booktest::ifax("fax@branch.example", "branch"),
          booktest::g3("Kyoto", "81", "75", "5550002")};
}

TEST_F(Keeper, OpensABookSortedByName) {
  std::string p = writeBook("Book.tfb", threeEntries());
  EXPECT_EQ(title(), std::string("Untitled") + kTitle);
  EXPECT_FALSE(enabled(bookkeeper::ID_FILE_CLOSE));
  open(p);
  EXPECT_EQ(title(), p + kTitle);
  // A plain byte comparison would put "branch" last, since capitals come before small letters
  // there; the list ignores case.
  EXPECT_EQ(dialogtest::rows(list()), (std::vector<std::string>{"branch", "Kyoto", "Osaka"}));
  EXPECT_EQ(dialogtest::rows(list(), 1), (std::vector<std::string>{"fax@branch.example", "", ""}));
  // Column 3 holds the area code, which an Internet-fax entry lacks, so its row is blank. The
  // values follow their rows through the sort: Kyoto has 75 and Osaka 6.
  EXPECT_EQ(dialogtest::rows(list(), 3), (std::vector<std::string>{"", "75", "6"}));
  EXPECT_EQ(list().GetSelectedCount(), 1);
  EXPECT_EQ(list().GetSelectionMark(), 0);
  for (int c : {bookkeeper::ID_FILE_CLOSE, bookkeeper::ID_FILE_PRINT, bookkeeper::ID_EXPORT_CSV,
                bookkeeper::ID_EDIT_ENTRY, bookkeeper::ID_ADD_FAX, bookkeeper::ID_DELETE_ENTRY}) {
    EXPECT_TRUE(enabled(c)) << c;
  }
  EXPECT_FALSE(enabled(bookkeeper::ID_FILE_SAVE)) << "nothing changed";

  // The load sorted by name: a click on Name keeps it ascending, the next
  // one turns it.
  QHeaderView* header = list().header();
  // Clicks inside the section, ten pixels from its left edge, so that the click sorts and does not
  // catch the border between two columns.
  auto clickColumn = [&](int column) {
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
  };
  clickColumn(0);
  EXPECT_EQ(dialogtest::rows(list()), (std::vector<std::string>{"branch", "Kyoto", "Osaka"}));
  clickColumn(0);
  EXPECT_EQ(dialogtest::rows(list()), (std::vector<std::string>{"Osaka", "Kyoto", "branch"}));
  // A click on another column starts ascending again, although Name was just turned to descending.
  // The blank cell comes first, then Osaka's 5550001 and Kyoto's 5550002.
  clickColumn(4);
  EXPECT_EQ(dialogtest::rows(list()), (std::vector<std::string>{"branch", "Osaka", "Kyoto"}));

  choose(bookkeeper::ID_FILE_CLOSE);
  EXPECT_EQ(title(), std::string("Untitled") + kTitle);
  EXPECT_EQ(list().GetItemCount(), 0);
}

// New Internet-fax entries go first in the book, fax entries last.
TEST_F(Keeper, AddsEntriesAndSavesThem) {
  std::string p = path("New.tfb");
  ownScript().saveFile(p);
  press("Ctrl+N");
  EXPECT_EQ(title(), p + kTitle);
  EXPECT_TRUE(readBook(p).empty()) << "New writes the empty book";

  {
    ModalDriver driver;
    // The step runs while the dialog is open inside choose(). The typed values come back from the
    // saved file below: 1151 is the name, 3002 to 3004 the country code, area code and local
    // number.
    driver.then<CNewAddrDlg>([](CNewAddrDlg& d) {
      type(d, 1151, "Zed Fax");
      type(d, 3002, "81");
      type(d, 3003, "3");
      type(d, 3004, "5550000");
      dialogtest::click(d, ui::IDOK);
    });
    choose(bookkeeper::ID_ADD_FAX);
    // Nothing pending means that the dialog did appear and its step ran; without this check a
    // command that opened nothing would be noticed only later, by the rows.
    EXPECT_EQ(driver.pending(), 0u);
  }
  {
    ModalDriver driver;
    driver.then<CNewAddrDlg>([](CNewAddrDlg& d) {
      QTest::mouseClick(dialogtest::item<QRadioButton>(d, 3005), Qt::LeftButton);
      type(d, 1151, "Branch");
      type(d, 3000, "fax");
      type(d, 1024, "branch.example");
      dialogtest::click(d, ui::IDOK);
    });
    choose(bookkeeper::ID_ADD_FAX);
    EXPECT_EQ(driver.pending(), 0u);
  }
  // On screen a new entry goes below the rows already there, without a new sort. The saved order
  // differs: the Internet-fax entry, added second, is first in the file.
  EXPECT_EQ(dialogtest::rows(list()), (std::vector<std::string>{"Zed Fax", "Branch"}));
  EXPECT_EQ(list().GetSelectionMark(), 1) << "the added row is selected";
  EXPECT_TRUE(enabled(bookkeeper::ID_FILE_SAVE));
  press("Ctrl+S");
  EXPECT_FALSE(enabled(bookkeeper::ID_FILE_SAVE));
  CVornAddrArray saved = readBook(p);
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0].GetAddrType(), ADDRTYPE_IFAX);
  EXPECT_EQ(saved[0].GetVornAddrEmailString(), "fax@branch.example");
  EXPECT_EQ(saved[1].GetVornAddrAlias(), "Zed Fax");
  G3ADDR g3;
  ASSERT_TRUE(saved[1].GetG3Addr(g3));
  EXPECT_EQ(g3.countryCode + "|" + g3.areaCode + "|" + g3.localPhone, "81|3|5550000");
}

// A new distribution list takes its members from the open book and goes
// last in the saved file.
TEST_F(Keeper, AddsADistributionListLast) {
  std::string p = writeBook("Book.tfb", threeEntries());
  open(p);
  // The pop-up menu of a writable book: Edit needs one row, Delete one or more.
  std::vector<std::string> items;
  // The menu keeps rightClickRow busy until it closes, so the step that reads it is put on a timer
  // beforehand and runs from the menu's own event loop.
  QTimer::singleShot(0, [&] { items = dialogtest::chooseFromMenu(0); });
  dialogtest::rightClickRow(list(), 0);
  EXPECT_EQ(items, (std::vector<std::string>{"&Edit Entry...\tAlt+E", "Add Entry", "&Delete Entry     \tDelete"}));

  ModalDriver driver;
  // The two steps overlap. The click on 2003 opens the book dialog, whose step runs to its end
  // before that click returns; only then does the first step press OK on the list dialog.
  driver
      .then<CTelvoraDistListDlg>([](CTelvoraDistListDlg& d) {
        type(d, 2001, "Crew");
        dialogtest::click(d, 2003);  // the members, from the book in a dialog of its own
        dialogtest::click(d, ui::IDOK);
      })
      .then<CVornAddrBook>([](CVornAddrBook& b) {
        CCJListCtrl& addr = *b.GetAddrList();
        // The row is looked up by name, so the step does not depend on how this dialog orders the
        // book. It must be selected before 1004 makes it a member.
        dialogtest::clickRow(addr, addr.FindItem("Kyoto", false));
        dialogtest::click(b, 1004);
        dialogtest::click(b, ui::IDOK);
      });
  choose(bookkeeper::ID_ADD_LIST);
  EXPECT_EQ(driver.pending(), 0u);
  // "Crew" stays below the others, where it was added; a sort by name would have put it between
  // branch and Kyoto.
  EXPECT_EQ(dialogtest::rows(list()), (std::vector<std::string>{"branch", "Kyoto", "Osaka", "Crew"}));
  press("Ctrl+S");
  CVornAddrArray saved = readBook(p);
  ASSERT_EQ(saved.size(), 4u);
  EXPECT_EQ(saved[3].GetAddrType(), ADDRTYPE_PDL);
  EXPECT_EQ(saved[3].GetVornAddrAlias(), "Crew");
  ASSERT_EQ(saved[3].GetPDLMemberCount(), 1);
  CVornAddr member;
  // The member is read from the file just saved, which shows that the list carries its member's
  // data with it and not only its own name.
  ASSERT_TRUE(saved[3].GetPDLMemberAddr(0, member));
  EXPECT_EQ(member.GetVornAddrAlias(), "Kyoto");
  EXPECT_EQ(list().GetItemCount(), 4);
}

TEST_F(Keeper, EditsAndDeletesEntries) {
  open(writeBook("Book.tfb", threeEntries()));
  ModalDriver driver;
  // Selecting the old name first makes the typed text replace it; otherwise "Kobe" would be added
  // to what the field holds.
  driver.then<CAddrPropertyDlg>([](CAddrPropertyDlg& d) {
    auto* alias = dialogtest::item<QLineEdit>(d, 1151);
    alias->selectAll();
    QTest::keyClicks(alias, "Kobe");
    dialogtest::click(d, ui::IDOK);
  });
  dialogtest::doubleClickRow(list(), 2);  // Osaka
  EXPECT_EQ(driver.pending(), 0u);
  // The edited row keeps its place, though Kobe sorts before Kyoto. Its area code is still 6, so
  // changing the name left the rest of the entry alone.
  EXPECT_EQ(dialogtest::rows(list()), (std::vector<std::string>{"branch", "Kyoto", "Kobe"}));
  EXPECT_EQ(dialogtest::rows(list(), 3), (std::vector<std::string>{"", "75", "6"}));
  EXPECT_TRUE(enabled(bookkeeper::ID_FILE_SAVE));

  dialogtest::clickRow(list(), 0);
  // Control adds the second row to the selection, so a single Delete removes both branch and
  // Kyoto.
  dialogtest::clickRow(list(), 1, Qt::ControlModifier);
  QTest::keyClick(list().viewport(), Qt::Key_Delete);
  EXPECT_EQ(dialogtest::rows(list()), (std::vector<std::string>{"Kobe"}));
  std::vector<std::string> left;
  // The view's entries are checked apart from the visible rows. The two have to stay in step, or a
  // save could write entries that the user has deleted.
  for (const CVornAddr* e : frame->view().entries()) left.push_back(e->GetVornAddrAlias());
  EXPECT_EQ(left, (std::vector<std::string>{"Kobe"}));
  press("Ctrl+S");
  EXPECT_FALSE(frame->view().modified());
  CVornAddrArray saved = readBook(frame->view().bookPath());
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].GetVornAddrAlias(), "Kobe");
}

// A book without write permission is shown, never changed.
TEST_F(Keeper, ReadOnlyBookOffersViewsOnly) {
  std::string p = writeBook("Locked.tfb", threeEntries());
  // The write permission is removed after the book is made and before it is opened, since the
  // window has to find it missing when it loads the book.
  ASSERT_EQ(::chmod(p.c_str(), 0444), 0);
  open(p);
  EXPECT_TRUE(frame->view().readOnly());
  for (int c :
       {bookkeeper::ID_ADD_FAX, bookkeeper::ID_ADD_LIST, bookkeeper::ID_DELETE_ENTRY, bookkeeper::ID_FILE_SAVE}) {
    EXPECT_FALSE(enabled(c)) << c;
  }
  // Editing stays on offer because the same dialog serves to view an entry; its name field is
  // disabled for this book, as the step below records.
  EXPECT_TRUE(enabled(bookkeeper::ID_EDIT_ENTRY));
  bool readOnlyView = false;
  ModalDriver driver;
  driver.then<CAddrPropertyDlg>([&](CAddrPropertyDlg& d) {
    readOnlyView = !dialogtest::item(d, 1151)->isEnabled();
    dialogtest::click(d, ui::IDOK);
  });
  dialogtest::doubleClickRow(list(), 1);
  EXPECT_EQ(driver.pending(), 0u);
  EXPECT_TRUE(readOnlyView);
  // This key goes straight to the list and not through a menu command, so the refusal must hold
  // there as well.
  QTest::keyClick(list().viewport(), Qt::Key_Delete);
  EXPECT_EQ(list().GetItemCount(), 3);
  EXPECT_FALSE(frame->view().modified());

  // The pop-up menu greys what a read-only book refuses.
  std::vector<std::string> items;
  QTimer::singleShot(0, [&] { items = dialogtest::chooseFromMenu(0); });
  dialogtest::rightClickRow(list(), 0);
  // Labels in brackets are the greyed ones. Edit is not among them, matching the command states
  // checked above.
  EXPECT_EQ(items, (std::vector<std::string>{"&Edit Entry...\tAlt+E", "(Add Entry)", "(&Delete Entry     \tDelete)"}));
}

// A book another program (a second manager, the send client) wrote after
// this window read it is not replaced without a question.
TEST_F(Keeper, SaveAsksBeforeReplacingABookChangedElsewhere) {
  const std::string p = writeBook("Shared.tfb", threeEntries());
  open(p);
  dialogtest::clickRow(list(), 0);
  QTest::keyClick(list().viewport(), Qt::Key_Delete);
  ASSERT_TRUE(frame->view().modified());
  // The other program adds an entry and saves first.
  CVornAddrArray theirs = threeEntries();
  // The sizes tell whose book is on disk: four entries are the other program's, two are this
  // window's after its first deletion, one after its second.
  theirs.push_back(booktest::g3("Nara", "81", "742", "5550003"));
  writeBook("Shared.tfb", theirs);
  // A new script counts from nothing, without the file dialog that open() answered, so asked()
  // below holds the questions of the saves alone.
  ui::script::Script& s = ownScript();
  const std::string question = "The address book \"" + p +
                               "\" was changed by another program after it was opened here.\nDo you want to "
                               "replace it with this list?";
  s.messageBox(ui::id::No, question);
  press("Ctrl+S");
  EXPECT_EQ(readBook(p).size(), 4u) << "No keeps their book";
  EXPECT_TRUE(frame->view().modified()) << "and this window's change";
  // No has left both sides as they were, so a second Ctrl+S meets the same conflict and asks
  // again. Yes then writes this window's two entries over the other four.
  s.messageBox(ui::id::Yes, question);
  press("Ctrl+S");
  EXPECT_EQ(readBook(p).size(), 2u);
  EXPECT_FALSE(frame->view().modified());
  // This window's own save is no change by another program.
  QTest::keyClick(list().viewport(), Qt::Key_Delete);
  press("Ctrl+S");
  EXPECT_EQ(readBook(p).size(), 1u);
  EXPECT_EQ(s.unanswered(), 0u);
  // Three saves but two questions: the last one, right after this window's own write, went through
  // without asking.
  EXPECT_EQ(s.asked().size(), 2u);
  EXPECT_EQ(s.asked().at(0).style, ui::mb::YesNo | ui::mb::IconWarning);
}

// Another program that puts its book in place the moment this window's own
// save has moved its file there is asked about at the next save.
TEST_F(Keeper, ABookReplacedRightAfterTheOwnSaveIsAskedAbout) {
  const std::string p = writeBook("Shared.tfb", threeEntries());
  open(p);
  CVornAddrArray theirs = threeEntries();
  theirs.push_back(booktest::g3("Nara", "81", "742", "5550003"));
  // The other book is made complete beforehand, so that the step run in the middle of the save has
  // only to move it into place.
  const std::string other = writeBook("other.tfb", theirs);
  dialogtest::clickRow(list(), 0);
  QTest::keyClick(list().viewport(), Qt::Key_Delete);
  // The step runs just after the save has moved its file onto the book. If the window then noted
  // whatever it found at that path as its own, it would take the other program's book for its own
  // save, and the next save would replace it without a question.
  const auto armed = testkit::renamewatch::atNextMoveOnto(
      p, [&] { ASSERT_EQ(testkit::renamewatch::realRename(other.c_str(), p.c_str()), 0); });
  press("Ctrl+S");
  ASSERT_TRUE(testkit::renamewatch::stepRan()) << "the save moved no file onto the book";
  // Four entries show that the other book did land last, although the save itself ended without
  // asking anything.
  ASSERT_EQ(readBook(p).size(), 4u);
  ui::script::Script& s = ownScript();
  // Part of the message is enough for the script to match it.
  s.messageBox(ui::id::No, "was changed by another program after it was opened here");
  QTest::keyClick(list().viewport(), Qt::Key_Delete);
  press("Ctrl+S");
  EXPECT_EQ(readBook(p).size(), 4u) << "No keeps their book";
  EXPECT_EQ(s.unanswered(), 0u);
  EXPECT_EQ(s.asked().size(), 1u);
}

// A failed write keeps the book marked as changed, so that leaving asks.
TEST_F(Keeper, FailedSaveKeepsTheChanges) {
  std::filesystem::create_directories(path("d"));
  std::string p = writeBook("d/Book.tfb", threeEntries());
  open(p);
  QTest::keyClick(list().viewport(), Qt::Key_Delete);
  // With the folder moved away and a plain file in its place, the book's path leads through
  // something that is not a folder. Opening it for writing then fails whatever the user's
  // permissions are.
  std::filesystem::rename(path("d"), path("moved"));
  booktest::writeFile(path("d"), "a file where the folder was");
  ui::script::Script& s = ownScript();
  s.messageBox(ui::id::Ok, "Cannot open address book");
  press("Ctrl+S");
  EXPECT_TRUE(frame->view().modified());
  EXPECT_TRUE(enabled(bookkeeper::ID_FILE_SAVE));
  // Open asks first; Yes with a write that fails again keeps the book.
  s.messageBox(ui::id::Yes, "Do you want to save the changes?").messageBox(ui::id::Ok, "Cannot open address book");
  // Yes leads to a save that fails, and that must stop the opening too. No file choice is queued,
  // so the title and the two remaining rows show that the book was kept.
  press("Ctrl+O");
  EXPECT_EQ(title(), p + kTitle);
  EXPECT_EQ(list().GetItemCount(), 2);
  // Leaving asks; Cancel keeps the window, No lets it go.
  s.messageBox(ui::id::Cancel, "Do you want to save the changes?");
  // close() returns false when the window refuses to go, which is how Cancel shows here.
  EXPECT_FALSE(frame->close());
  EXPECT_TRUE(frame->isVisible());
  s.messageBox(ui::id::No, "Do you want to save the changes?");
  EXPECT_TRUE(frame->close());
  EXPECT_EQ(s.unanswered(), 0u);
  EXPECT_EQ(s.asked().at(1).style, ui::mb::YesNoCancel | ui::mb::IconWarning);
  // One message came from the failed save, a question and a message from Ctrl+O, and two questions
  // from closing, which makes five. File dialogs are counted as well, so an open dialog would have
  // been a sixth.
  EXPECT_EQ(s.asked().size(), 5u) << "no open dialog while the book stays";
}

TEST_F(Keeper, ConvertsAnOldBook) {
  std::string old = path("Old.tfb");
  booktest::writeFile(old, oldbooktest::oldBook(2, {{0, "Head Office", "81", "3", "55512345"},
                                                    {1, "scanner", "branch.example", "", ""}}));
  std::string converted = path("Converted.tfb");
  {
    SCOPED_TRACE("cancelled");
    // An answer of nullopt cancels the Save As dialog. The conversion is then dropped whole: no
    // title, no rows and no open book.
    ownScript().openFile(old).messageBox(ui::id::Ok, "in the old address book format").saveFile(std::nullopt);
    press("Ctrl+O");
    EXPECT_EQ(title(), std::string("Untitled") + kTitle);
    EXPECT_EQ(list().GetItemCount(), 0);
    EXPECT_FALSE(enabled(bookkeeper::ID_FILE_CLOSE));
  }
  ui::script::Script& s = ownScript();
  s.openFile(old)
      .messageBox(ui::id::Ok,
                  "The selected address book file '" + old +
                      "' is found\nin the old address book format.\nTo convert this file into a new format click OK "
                      "and then enter the new file name.")
      .saveFile(converted);
  press("Ctrl+O");
  EXPECT_EQ(s.unanswered(), 0u);
  // The open dialog is entry 0, the message entry 1 and the Save As dialog entry 2.
  EXPECT_EQ(s.asked().at(2).caption, "Save As");
  EXPECT_EQ(title(), converted + kTitle);
  EXPECT_EQ(dialogtest::rows(list()), (std::vector<std::string>{"Head Office", "scanner"}));
  CVornAddrArray saved = readBook(converted);
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0].GetAddrType(), ADDRTYPE_G3);
  EXPECT_EQ(saved[1].GetVornAddrEmailString(), "scanner@branch.example");
  // The converted book is already on disk when it is shown, so there is nothing left to save.
  EXPECT_FALSE(frame->view().modified());
}

TEST_F(Keeper, ExportsAndImportsCsv) {
  std::string p = path("Empty.tfb");
  ownScript().saveFile(p).messageBox(ui::id::Ok, "Please open an address book");
  // A new book has no entries, and exporting it brings up a message in place of the transfer
  // dialog.
  press("Ctrl+N");
  press("Ctrl+E");
  EXPECT_EQ(script->unanswered(), 0u);

  std::string book = writeBook("Book.tfb", threeEntries());
  open(book);
  std::string csv = path("book.csv");
  ModalDriver driver;
  driver.then<bookkeeper::CCsvTransferDlg>([&](bookkeeper::CCsvTransferDlg& d) {
    auto* ok = dialogtest::item<QPushButton>(d, ui::IDOK);
    EXPECT_EQ(ok->text().toStdString(), "Export");
    // OK becomes available once a file is named. Field 1119, the address book to import into, has
    // no use in an export and is hidden.
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_TRUE(dialogtest::item(d, 1119)->isHidden());
    type(d, 1118, csv.c_str());
    dialogtest::click(d, ui::IDOK);
  });
  press("Ctrl+E");
  EXPECT_EQ(driver.pending(), 0u);
  std::string text = booktest::readText(csv);
  // The text is cut at the line feed, so the carriage return stays in the expected header: lines
  // end in both.
  EXPECT_EQ(text.substr(0, text.find('\n')),
            "#Name,Email Address,Country Code,Area Code,Phone Number,Address Type,Member Count\r");

  // Importing into the open book's own file is refused; another file is
  // written, and opened on request.
  std::string imported = path("Imported.tfb");
  std::string upper = book;
  // The last eight characters are the file name "Book.tfb". Putting it in capitals names the open
  // book in another spelling, which shows that the comparison ignores case.
  upper.replace(upper.size() - 8, 8, "BOOK.TFB");
  ui::script::Script& s = ownScript();
  s.messageBox(ui::id::Ok, "is already opened by the\nTelvora Address Book Manager.\nPlease select another file.")
      .messageBox(ui::id::Yes, "Do you want to open recently imported file.");
  bool stayed = false;
  ModalDriver importing;
  importing.then<bookkeeper::CCsvTransferDlg>([&](bookkeeper::CCsvTransferDlg& d) {
    EXPECT_EQ(dialogtest::item<QPushButton>(d, ui::IDOK)->text().toStdString(), "Import");
    type(d, 1118, csv.c_str());
    type(d, 1119, upper.c_str());
    dialogtest::click(d, ui::IDOK);
    // The first OK is refused while the dialog stays open, so the same step can look at it and try
    // again. The refused path is selected, and typing the new one replaces it without clearing the
    // field.
    stayed = d.isVisible() && d.focusWidget() == dialogtest::item(d, 1119);
    auto* field = dialogtest::item<QLineEdit>(d, 1119);
    EXPECT_EQ(field->selectedText().toStdString(), upper);
    QTest::keyClicks(field, imported.c_str());
    dialogtest::click(d, ui::IDOK);
  });
  press("Ctrl+I");
  EXPECT_EQ(importing.pending(), 0u);
  EXPECT_TRUE(stayed);
  EXPECT_EQ(s.unanswered(), 0u);
  EXPECT_EQ(s.asked().at(0).style, ui::mb::Ok | ui::mb::IconError);
  EXPECT_EQ(title(), imported + kTitle);
  EXPECT_EQ(dialogtest::rows(list()), (std::vector<std::string>{"branch", "Kyoto", "Osaka"}));

  // A file with a bad line makes no book: the user is told the line, then
  // that nothing was imported, and the open book stays.
  std::string bad = path("bad.csv");
  // The second line has five fields and lacks the sixth, the address type. The first line is good,
  // yet it is not imported alone: one bad line refuses the whole file.
  testkit::writeFile(bad, "Good,,49,89,1,G3\r\nNo type,,49,89,2\r\n");
  std::string none = path("None.tfb");
  ui::script::Script& refused = ownScript();
  // Both messages are expected in this order. There is no question about opening the result, since
  // no book was made.
  refused.messageBox(ui::id::Ok, "Address type field is missing at line 2 in the file")
      .messageBox(ui::id::Ok, "Nothing was imported from \"" + bad + "\": no address book was made.");
  ModalDriver failing;
  failing.then<bookkeeper::CCsvTransferDlg>([&](bookkeeper::CCsvTransferDlg& d) {
    type(d, 1118, bad.c_str());
    type(d, 1119, none.c_str());
    dialogtest::click(d, ui::IDOK);
  });
  press("Ctrl+I");
  EXPECT_EQ(failing.pending(), 0u);
  EXPECT_EQ(refused.unanswered(), 0u);
  EXPECT_FALSE(std::filesystem::exists(none));
  EXPECT_EQ(title(), imported + kTitle);
}

TEST_F(Keeper, PrintsTheListIntoAPdf) {
  plat::spool::FilePrinter fp;
  fp.name = "Book Printer";
  fp.output = path("book.pdf");
  ASSERT_EQ(plat::spool::addFilePrinter(fp), 0u);
  open(writeBook("Book.tfb", threeEntries()));
  ui::PrintChoice choice;
  choice.printer = fp.name;
  // Fills the choice with the printer's own settings before the script hands it to the print
  // command as the user's answer.
  ASSERT_EQ(plat::spool::documentProperties(fp.name, choice.settings), 0u);
  ownScript().print(choice);
  press("Ctrl+P");
  EXPECT_EQ(testkit::pdfPageCount(fp.output), 1);
  auto pages = testkit::renderPdf(fp.output, 100);
  ASSERT_EQ(pages.size(), 1u);
  // The page count would be right for a blank page too, so the page is drawn and searched for dark
  // marks.
  EXPECT_GT(pages[0].darkBox().bottom, 0) << "the rows are printed";
}

TEST_F(Keeper, AboutAndHelp) {
  std::string about;
  ownScript().dialog("About Telvora Address Book Manager", [&](ui::script::DialogDriver& d) {
    // The text has to be copied while the box is open, as the click on OK closes it.
    about = d.text(ui::AboutBox::kFirstTextId);
    d.click(ui::IDOK);
  });
  choose(bookkeeper::ID_APP_ABOUT);
  EXPECT_EQ(about, "Telvora Address Book Manager Version 2.1.29");
  EXPECT_EQ(script->unanswered(), 0u);
  choose(bookkeeper::ID_HELP_CONTENTS);
  auto calls = ui::helpCalls();
  ASSERT_FALSE(calls.empty());
  // Only the file's name is compared, leaving the folder it was found in open.
  EXPECT_EQ(std::filesystem::path(calls.back().file).filename(), "GateHelp.hlp");
  EXPECT_EQ(calls.back().command, 3u);
}

}  // namespace

namespace {

// Runs the built program as a process of its own, so main and its event loop are covered, which
// the window tests above do not reach.
class KeeperProgram : public testkit::SuiteRootTest {};

// The program starts, runs its window's loop and stays until it is ended.
TEST_F(KeeperProgram, StartsAndWaitsForTheUser) {
  plat::process::Process p;
  ASSERT_EQ(plat::process::Process::start(std::vector<std::string>{"BookKeeper"}, {}, p), plat::process::Result::Ok);
  // A program that fails to start ends at once; this one waits.
  EXPECT_EQ(p.wait(3000).status, plat::ipc::WaitResult::Timeout) << "ended with " << p.exitCode();
  ASSERT_EQ(p.terminate(3), plat::process::Result::Ok);
  EXPECT_TRUE(p.wait(10000).signalled());
  // The code passed to terminate comes back as the exit code, which shows that the program ended
  // by that call and not on its own.
  EXPECT_EQ(p.exitCode(), 3u);
}

}  // namespace
