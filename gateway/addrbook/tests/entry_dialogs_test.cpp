// The single-address dialogs, the kind chooser and the book setup, driven
// with typed keys and clicks.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <testkit/addrbook_dialog_fixture.h>

namespace dialogtest {

namespace {

using Entry = DialogTest;
using plat::ui::IDCANCEL;
using plat::ui::IDOK;

// The new-address dialog without a book, open, with `alias` typed.
std::unique_ptr<CNewAddrDlg> newAddress(const char* alias) {
  // A widget can be neither copied nor moved, so the open dialog is handed to the test by pointer.
  auto d = std::make_unique<CNewAddrDlg>();
  d->Create();
  type(*d, 1151, alias);
  return d;
}

// Asks the dialog for its own focus child, which works even when the window is not the active one
// on the desktop.
bool focused(const QWidget& dialog, int id) { return dialog.focusWidget() == item(dialog, id); }

// Types any UTF-8 text into an edit, one key event a character.
void typeText(const QWidget& dialog, int id, const std::string& text) {
  auto* e = item<QLineEdit>(dialog, id);
  ASSERT_TRUE(e);
  e->setFocus();
  // The loop walks UTF-16 units. A three-byte UTF-8 character is one unit and so one event; a
  // four-byte character would arrive as two halves.
  for (QChar c : QString::fromStdString(text)) {
    // The edit inserts the text carried by the event, so no real key code is needed.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(e, &press);
  }
}

}  // namespace

// Each default fills its own field on its own: with 49 typed and 81 and 3 in the registry, the
// result is country 49 with area 3.
TEST_F(Entry, NewAddressFillsEmptyCodesFromTheSendClientsDefaults) {
  struct Case {
    const char* what;
    const char* country;  // the registry's defaults; null: absent
    const char* area;
    bool key;
    const char* typedCountry;
    bool accepted;
    const char* box;
    // The control expected to hold the focus after a refusal; 0 means the focus is not checked.
    int focus;
  } cases[] = {
      {"both defaults", "81", "3", true, "", true, nullptr, 0},
      {"a typed country code is kept", "81", "3", true, "49", true, nullptr, 0},
      {"no area default", "81", nullptr, true, "", false, "Please enter Area Code", 3003},
      {"no country default", nullptr, "3", true, "", false, "Please enter Country Code", 3002},
      {"no key at all", nullptr, nullptr, false, "", false, "A required field was left blank.", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Wiping the key in every pass keeps one case's defaults from reaching the next, and is the
    // whole setup for the case without a key.
    plat::registry::deleteTree(plat::registry::Hive::LocalMachine, vornaddrbook::kGatewayClientKey);
    if (c.key) {
      plat::registry::Key k;
      ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine, vornaddrbook::kGatewayClientKey, k),
                plat::registry::Result::Ok);
      // A null leaves the value out altogether, which is not the same as storing an empty string.
      if (c.country) k.setString("CountryCode", c.country);
      if (c.area) k.setString("AreaCode", c.area);
    }
    auto d = newAddress("Head office");
    // An empty string sends no keys, so the edit stays blank and the default has to supply the
    // code.
    type(*d, 3002, c.typedCountry);
    type(*d, 3004, "5551-234");
    click(*d, IDOK);
    std::vector<std::string> shown = boxes();
    EXPECT_EQ(d->GetResult() == IDOK, c.accepted);
    if (c.accepted) {
      EXPECT_TRUE(shown.empty());
      // Looks at the first character of the typed text: "49" is expected back unchanged, while ""
      // expects the default 81.
      EXPECT_EQ(d->GetCountryCode(), *c.typedCountry ? c.typedCountry : "81");
      EXPECT_EQ(d->GetAreaCode(), "3");
      EXPECT_EQ(d->GetLocalPhone(), "5551-234");
      EXPECT_EQ(d->GetSelAddrType(), ADDRTYPE_G3);
      EXPECT_EQ(item<QLineEdit>(*d, 3003)->text(), "") << "the defaults fill the texts, not the edits";
    } else {
      ASSERT_EQ(shown.size(), 1u);
      // Compares by substring, so a row in the table may give just part of the message.
      EXPECT_NE(shown[0].find(c.box), std::string::npos) << shown[0];
      EXPECT_EQ(lastBoxStyle(), plat::ui::mb::Ok | plat::ui::mb::IconWarning);
      if (c.focus) {
        EXPECT_TRUE(focused(*d, c.focus));
      }
      // A refused OK leaves the dialog open for correction.
      EXPECT_TRUE(d->isVisible());
    }
  }
}

// One dialog goes through the whole sequence, so each refusal also shows that the fields typed
// before it survive.
TEST_F(Entry, NewAddressChecksItsFieldsInOrderAndSwitchesKinds) {
  auto d = newAddress("");
  // Without a book the recipient buttons are disabled; the G3 fields are on.
  for (int id : {3008, 3009, 3010}) EXPECT_FALSE(item(*d, id)->isEnabled());
  EXPECT_TRUE(item(*d, 3002)->isEnabled());
  EXPECT_FALSE(item(*d, 3000)->isEnabled());
  type(*d, 3002, "0-81x");  // digits only
  // The phone field is wider than the code field: it keeps the dash, star, hash, w and T but drops
  // the space and the x. The country code above loses its dash and x and keeps its leading zero.
  type(*d, 3004, "03-5*#wT9 x");
  EXPECT_EQ(item<QLineEdit>(*d, 3002)->text(), "081");
  EXPECT_EQ(item<QLineEdit>(*d, 3004)->text(), "03-5*#wT9");
  // The area code is blank too, yet the missing alias is the one reported, so the alias is checked
  // first.
  click(*d, IDOK);
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Alias Name must be supplied."}));
  EXPECT_TRUE(focused(*d, 1151));

  // The Internet-fax kind: its fields on, the G3 fields and labels off.
  QTest::mouseClick(item<QRadioButton>(*d, 3005), Qt::LeftButton);
  for (int id : {3000, 1024, 1140, 1155, 1156}) EXPECT_TRUE(item(*d, id)->isEnabled()) << id;
  for (int id : {3002, 3003, 3004, 1152, 1153, 1154}) EXPECT_FALSE(item(*d, id)->isEnabled()) << id;
  type(*d, 1151, "Branch");
  // Each OK reports just the first missing field. With no user name the first click names that;
  // once "fax" is typed the second names the domain, so the two boxes come in this order.
  click(*d, IDOK);
  type(*d, 3000, "fax");
  click(*d, IDOK);
  EXPECT_EQ(boxes(), (std::vector<std::string>{"IFAX Name must be supplied.", "IFAX Domain Name must be supplied."}));
  EXPECT_TRUE(focused(*d, 1024));
  EXPECT_EQ(d->GetIFaxAddr(), "") << "a user name without a domain gives no address";
  type(*d, 1024, "branch.example");
  click(*d, IDOK);
  EXPECT_EQ(d->GetResult(), IDOK);
  // The country code and phone typed earlier are still in their edits; the selected radio decides
  // the kind of address.
  EXPECT_EQ(d->GetSelAddrType(), ADDRTYPE_IFAX);
  EXPECT_EQ(d->GetIFaxAddr(), "fax@branch.example");
  EXPECT_EQ(d->GetAlias(), "Branch");
}

TEST_F(Entry, TextFieldsTakeNoMoreBytesThanTheBookHolds) {
  // Three-byte characters: 26 fill 78 of the alias's 80 bytes, and the
  // 27th is refused as typed, as the 81st ASCII character is.
  std::string wide;
  // Thirty characters of three bytes make 90 bytes, more than an 80-byte field can take.
  for (int i = 0; i < 30; ++i) wide += "\xE6\x9D\xB1";
  auto d = newAddress("");
  typeText(*d, 1151, wide);
  // size() counts characters here, not bytes: 26 make 78 bytes, and one more would make 81.
  EXPECT_EQ(item<QLineEdit>(*d, 1151)->text().size(), 26);
  QTest::mouseClick(item<QRadioButton>(*d, 3005), Qt::LeftButton);
  typeText(*d, 3000, std::string(90, 'u'));
  // The domain field holds 256 bytes: the 90 bytes of wide text fit whole, and 166 of the 300
  // letters fill the rest.
  typeText(*d, 1024, wide + std::string(300, 'd'));
  EXPECT_EQ(item<QLineEdit>(*d, 3000)->text().toStdString(), std::string(80, 'u'));
  EXPECT_EQ(item<QLineEdit>(*d, 1024)->text().toUtf8().size(), 256);
  // A pasted text longer than a field is cut to what the field holds.
  item<QLineEdit>(*d, 3000)->clear();
  item<QLineEdit>(*d, 3000)->insert(QString(90, 'p'));
  EXPECT_EQ(item<QLineEdit>(*d, 3000)->text().toStdString(), std::string(80, 'p'));
  item<QLineEdit>(*d, 3000)->clear();
  item<QLineEdit>(*d, 3000)->insert(QString::fromStdString(wide));
  // The cut falls between characters: 78 bytes are kept and the last two stay unused rather than
  // splitting a character.
  EXPECT_EQ(item<QLineEdit>(*d, 3000)->text().toStdString(), wide.substr(0, 26 * 3));
  // Pasted before a text already there, only the paste is cut.
  item<QLineEdit>(*d, 3000)->setText("tail");
  // setText leaves the cursor at the end, so it is moved to the front for the paste to land before
  // "tail".
  item<QLineEdit>(*d, 3000)->setCursorPosition(0);
  item<QLineEdit>(*d, 3000)->insert(QString(90, 'p'));
  // The four bytes already there leave room for 76 of the 90 pasted letters.
  EXPECT_EQ(item<QLineEdit>(*d, 3000)->text().toStdString(), std::string(76, 'p') + "tail");
  // Fills the name to its limit again, so the saved address has its greatest length: 80 bytes, the
  // @ and 256 bytes, 337 in all.
  item<QLineEdit>(*d, 3000)->setText(QString(80, 'u'));
  click(*d, IDOK);
  ASSERT_EQ(d->GetResult(), IDOK);
  EXPECT_EQ(d->GetAlias().size(), 78u);
  // What the dialog gave is what a book keeps.
  CVornAddr a;
  // Passes the dialog's texts on unchanged, so a limit that differed between dialog and book would
  // show up as a mismatch after reading back.
  a.SetIFaxAddr(d->GetIFaxAddr().c_str(), d->GetAlias().c_str());
  const std::string p = path("limits.tfb");
  ASSERT_EQ(CVornAddrBook::WriteAddrBookFile(p.c_str(), CVornAddrArray{a}), 1);
  CVornAddrArray back;
  ASSERT_EQ(CVornAddrBook::ReadVornAddrBookFile(p.c_str(), back), 1);
  // Must stop the test on failure, because the lines below index the first element.
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].GetVornAddrAlias(), d->GetAlias());
  EXPECT_EQ(back[0].GetVornAddrEmailString(), d->GetIFaxAddr());
}

// The property dialog's buttons by how it is opened; each row names the
// state of "&To", "&Cc", "&Bcc", "&<<", "&>>" and the label "Add To:":
// E enabled, D disabled, H hidden.
TEST_F(Entry, PropertyButtonsFollowTheViewTheBookAndItsPlace) {
  // Three entries give a first, a middle and a last place. Index 0 greys "&<<", index 2 greys
  // "&>>", and index 1 leaves both enabled; the one-entry book greys both.
  CVornAddrArray given{booktest::g3("Abe"), booktest::g3("Bob"), booktest::g3("Cy")};
  CVornAddrArray one{booktest::g3("Abe")};
  struct Case {
    const char* what;
    int mode;  // of the owning book; 0: no book
    CVornAddrArray* book;
    int view;  // 0 read-only (SetAddrParm / ShowAddrDetails flag 0), 1 display flag, 2 editing
    int index;
    const char* states;
  } cases[] = {
      {"first of three, mode 2", 2, &given, 0, 0, "EEEDEE"},
      {"last of three, mode 2", 2, &given, 0, 2, "EEEEDE"},
      {"a book's only entry", 2, &one, 0, 0, "EEEDDE"},
      {"mode 1 offers no recipient", 1, &given, 0, 1, "DDDEEE"},
      {"no book, flag 0", 0, nullptr, 0, -1, "DDDDDE"},
      {"no book, display flag", 0, nullptr, 1, -1, "HHHHHH"},
      {"editing with a book", 2, &given, 2, 1, "DDDDDE"},
      {"editing without a book", 0, nullptr, 2, 1, "HHHHHH"},
  };
  // The order matches the letters of the states strings, with 1029 and 1031 as the two arrows and
  // 2014 as the label.
  const int ids[] = {3008, 3009, 3010, 1029, 1031, 2014};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<CVornAddrBook> book;
    // Mode 0 leaves the pointer null, and the dialog is then built without an owner.
    if (c.mode) {
      book = std::make_unique<CVornAddrBook>(c.mode, c.book);
      book->Create();
    }
    CAddrPropertyDlg d(book.get());
    CVornAddr shown = booktest::g3("Bob", "44", "20", "7946-0000");
    // The way of opening is chosen before Create: editing comes first whether or not there is a
    // book, then a view with a place in a book, then a view without one, where the flag decides
    // between disabled and hidden buttons.
    if (c.view == 2) d.EditAddrParm(c.index, &shown);
    else if (c.mode) d.SetAddrParm(c.index, &shown);
    else d.ShowAddrDetails(&shown, c.view);
    d.Create();
    std::string states;
    for (int id : ids) {
      QWidget* w = item(d, id);
      // Visibility is tested first, since a hidden button has an enabled state too and would
      // otherwise be reported as E or D.
      states += !w->isVisible() ? 'H' : w->isEnabled() ? 'E' : 'D';
    }
    EXPECT_EQ(states, c.states);
    auto* ok = item<QPushButton>(d, IDOK);
    if (c.view == 2) {
      EXPECT_EQ(d.windowTitle(), "Address Property");
      EXPECT_TRUE(item(d, 1151)->isEnabled());
      EXPECT_TRUE(item(d, IDCANCEL)->isVisible());
    } else {
      EXPECT_EQ(d.windowTitle(), "Properties : Bob");
      EXPECT_EQ(ok->text(), "Close");
      EXPECT_FALSE(item(d, IDCANCEL)->isVisible());
      // Cancel is hidden but keeps its geometry, so it can still serve as the reference for where
      // OK has moved.
      EXPECT_EQ(ok->geometry(), item(d, IDCANCEL)->geometry()) << "OK takes Cancel's place";
      EXPECT_FALSE(item(d, 1151)->isEnabled());
    }
    EXPECT_EQ(item<QLineEdit>(d, 3004)->text(), "7946-0000");
    // The entry is a G3 one: its own radio stays enabled while the Internet-fax radio is greyed.
    EXPECT_TRUE(item(d, 3007)->isEnabled());
    EXPECT_FALSE(item(d, 3005)->isEnabled()) << "the kind cannot change";
  }
}

TEST_F(Entry, PropertiesOfAnInternetFaxAddressAndItsEditing) {
  // With no @ to split at, the whole text is taken as the domain and the user name stays empty.
  CVornAddr noAt = booktest::ifax("faxgate", "Gate");
  CAddrPropertyDlg view;
  view.ShowAddrDetails(&noAt, 1);
  view.Create();
  EXPECT_EQ(item<QLineEdit>(view, 3000)->text(), "");
  EXPECT_EQ(item<QLineEdit>(view, 1024)->text(), "faxgate");
  EXPECT_FALSE(item(view, 1152)->isEnabled());

  CVornAddr branch = booktest::ifax("fax@branch.example", "Branch");
  CAddrPropertyDlg edit;
  edit.EditAddrParm(0, &branch);
  edit.Create();
  auto* domain = item<QLineEdit>(edit, 1024);
  // Only the domain is emptied. The user name "fax" is still there, so the domain is what gets
  // reported, and the address is later joined from "fax" and the new domain.
  domain->clear();
  click(edit, IDOK);
  EXPECT_EQ(boxes(), (std::vector<std::string>{"IFAX Domain Name must be supplied."}));
  type(edit, 1024, "main.example");
  click(edit, IDOK);
  EXPECT_EQ(edit.GetResult(), IDOK);
  EXPECT_EQ(edit.GetIFaxAddr(), "fax@main.example");
}

TEST_F(Entry, KindChooserGivesTheRadio) {
  // A new chooser is built for each radio, so each pass starts from the default, 2000. Clicking
  // the radio that is already checked keeps it checked.
  for (int radio : {2000, 2001}) {
    CSelectAddrType d;
    d.Create();
    EXPECT_TRUE(item<QRadioButton>(d, 2000)->isChecked());
    QTest::mouseClick(item<QRadioButton>(d, radio), Qt::LeftButton);
    click(d, IDOK);
    EXPECT_EQ(d.GetResult(), IDOK);
    // The stored kind is the radio's offset from 2000, so 0 or 1.
    EXPECT_EQ(d.m_nAddrType, radio - 2000);
  }
}

TEST_F(Entry, BookSetupStoresNameAndPathOrRefusesWhatIsNoBook) {
  using booktest::writeFile;
  // The dialog's first argument selects the book, 1 for the global and 0 for the personal one, and
  // with it the pair of registry values that is written.
  const char* key = vornaddrbook::kBookKey;
  {
    // A global book without a path: name and an empty file, no file touched.
    CAddrBookSetupDlg d(1, "Company book", "", nullptr);
    d.Create();
    EXPECT_TRUE(item<QLineEdit>(d, 2005)->isReadOnly());
    click(d, IDOK);
    EXPECT_EQ(d.GetResult(), IDOK);
    EXPECT_EQ(localMachineString(key, "GlobalAddrBookName"), "Company book");
    // localMachineString gives "-" for a missing value, so the empty text shows that the value was
    // written.
    EXPECT_EQ(localMachineString(key, "GlobalAddrBookFile"), "");
  }
  {
    const std::string notBook = path("notes.txt");
    // The length is given because the bytes contain zeros, at which a plain C string would end.
    writeFile(notBook, std::string("\x07\0\0\0\0\0\0\0", 8));
    CAddrBookSetupDlg d(1, "Company book", notBook, nullptr);
    d.Create();
    click(d, IDOK);
    EXPECT_EQ(boxes(), (std::vector<std::string>{"The file \"" + notBook + "\" is not the Telvora Address Book"}));
    EXPECT_EQ(lastBoxStyle(), plat::ui::mb::Ok);
    auto* edit = item<QLineEdit>(d, 2006);
    EXPECT_EQ(d.focusWidget(), edit);
    // The whole path is selected, so typing replaces it at once.
    EXPECT_EQ(edit->selectedText().toStdString(), notBook);
    EXPECT_TRUE(d.isVisible());
  }
  {
    // The personal book: an empty path is refused, a new file is made a book.
    CAddrBookSetupDlg d(0, "Mine", "", nullptr);
    d.Create();
    // The empty path that the global book accepted above is refused for the personal one.
    click(d, IDOK);
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Path field for Personal Address Book can not be empty"}));
    const std::string made = path("Mine.tfb");
    type(d, 2006, made.c_str());
    click(d, IDOK);
    EXPECT_EQ(d.GetResult(), IDOK);
    // The file did not exist before; OK created it with a header and nothing after it.
    EXPECT_EQ(booktest::readFile(made), booktest::header(2, 0));
    EXPECT_EQ(localMachineString(key, "PersonalAddrBookName"), "Mine");
    EXPECT_EQ(localMachineString(key, "PersonalAddrBookFile"), made);
  }
  {
    // Browsing starts in the path's folder and takes the chosen file.
    auto& s = ownScript();
    const std::string chosen = path("Chosen.tfb");
    // The answer is scripted ahead of the click, because the file dialog is asked for while that
    // click is being handled.
    s.openFile(chosen);
    CAddrBookSetupDlg d(0, "Mine", path("old\\"), nullptr);
    d.Create();
    click(d, 2007);
    EXPECT_EQ(item<QLineEdit>(d, 2006)->text().toStdString(), chosen);
    ASSERT_EQ(s.asked().size(), 1u);
    EXPECT_EQ(s.asked()[0].caption, "Select Address Book File");
    // The path is filled in, so the blank name is the reason for the refusal.
    CAddrBookSetupDlg empty(0, "", "x", nullptr);
    // ownScript() dropped the fixture's automatic OK answers, so this box needs an answer of its
    // own.
    s.messageBox(plat::ui::id::Ok, "Name field can not be empty");
    empty.Create();
    click(empty, IDOK);
    EXPECT_TRUE(empty.isVisible());
  }
}

TEST_F(Entry, SelectorReportsTheRightButtonToItsParent) {
  QWidget parent;
  int seen = 0;
  plat::ui::attachWindowHandle(&parent, "#32770", [&](plat::message::HWND, uint32_t m, uint64_t w, int64_t l) {
    // Counts one message with both parameters zero; any other message reaching the parent is
    // answered with 0 and ignored.
    if (m == 0x400 + 100 && w == 0 && l == 0) ++seen;
    return int64_t(0);
  });
  auto* combo = new CMenuComboBox(&parent);
  combo->addItem("Personal Telvora Address Book");
  parent.show();
  QTest::mouseClick(combo, Qt::RightButton);
  QTest::mouseClick(combo, Qt::LeftButton);
  // The left click may open the drop-down list, which is closed so that it does not stay open past
  // the test.
  if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  // One right and one left click give a count of one, so the left button sends the parent no such
  // message.
  EXPECT_EQ(seen, 1);
}

}  // namespace dialogtest
