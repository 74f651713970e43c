// The recipient fields and the typed address dialog against real address
// books and a real gateway database server.
#include <gtest/gtest.h>

#include <plat/qt_message_pump.h>
#include <plat/registry.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <telvora/Dialogs.h>
#include <telvora/Pages.h>
#include <telvora/Settings.h>
#include <vornaddrbook/AddrDialogs.h>
#include <vornaddrbook/VornAddrBook.h>
#include <vornmapi/VornMapi.h>
#include <vornmfcx/CJListCtrl.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <QAbstractTextDocumentLayout>

#include <algorithm>
#include <csignal>

#include <testkit/storeclient_fixture.h>
#include <testkit/mapi_test_support.h>

namespace {

namespace reg = plat::registry;
namespace box = plat::ui;
using plat::ui::script::Script;

CVornAddr ifax(const char* alias, const char* email) {
  CVornAddr a;
  a.SetIFaxAddr(email, alias);
  return a;
}
CVornAddr g3(const char* alias, const char* country, const char* area, const char* number) {
  CVornAddr a;
  a.SetG3Addr(country, area, number, alias, "");
  return a;
}

// A gateway database server with the Munich gateway, the client set up
// for it, and a personal book with Smith and Munich Office.
class TelvoraFieldTest : public storeclient::testing::ServerFixture {
 protected:
  void SetUp() override {
    testkit::qtApp();
    ServerFixture::SetUp();
    pump_ = std::make_unique<plat::qt::MessagePump>();
    key_ = telvora::OpenClientKey();
    key_.setDword("UseGatewayDatabase", 51);
    telvora::WriteText(key_, "Server", "127.0.0.1");
    telvora::WriteText(key_, "Gateway Database", "C:\\gw\\test.gwd");
    telvora::WriteText(key_, "CountryCode", "49");
    telvora::WriteText(key_, "AreaCode", "89");
    auto munich = gatedb::fixture::makeRecord(1, "munich", "munich.example", "49", "89");
    gatedb::fixture::putText(munich.text1, sizeof munich.text1, "0");
    gatedb::fixture::putText(munich.text6, sizeof munich.text6, "relay");
    ASSERT_TRUE(gatedb::fixture::writeDatabase(db(), {munich}));
    personal_ = root_.at("personal.tfb");
    ASSERT_TRUE(CVornAddrBook::WriteAddrBookFile(
        personal_.c_str(), {ifax("Smith", "smith@office.example"), g3("Munich Office", "49", "89", "77")}));
    reg::Key book;
    reg::Key::create(reg::Hive::LocalMachine, vornaddrbook::kBookKey, book);
    book.setString(vornaddrbook::kPersonalFileValue, personal_);
  }

  // The send client's state with this fixture's service and settings.
  telvora::ClientState clientState() {
    telvora::ClientState state;
    state.service = &service_;
    state.key = key_;
    return state;
  }
  static void type(telvora::CAddressEdit& f, const char* text) { QTest::keyClicks(f.viewport(), text); }
  static bool underlinedAt(telvora::CAddressEdit& f, int position) {
    QTextCursor c(f.document());
    c.setPosition(position + 1);  // the format of the character before
    return c.charFormat().fontUnderline();
  }

  reg::Key key_;
  std::string personal_;
  std::unique_ptr<plat::qt::MessagePump> pump_;
  CVornMapi service_;
};

TEST_F(TelvoraFieldTest, CheckNamesResolvesKeepsAndReports) {
  telvora::RecipientList list;
  telvora::CAddressEdit field(1, list, &service_);
  field.show();
  field.setFocus();
  field.CheckNames();  // an empty field: nothing, no message
  EXPECT_TRUE(list.empty());

  type(field, "Smith; Jones;munich office");
  EXPECT_TRUE(field.Modified());
  Script script;
  script.messageBox(box::id::Ok, "Failed to resolve following addresses:\nJones");
  field.CheckNames();
  EXPECT_EQ(script.unanswered(), 0u);
  // The name that did not resolve stays as typed, unmarked, to be corrected.
  EXPECT_EQ(field.Text(), "Smith; Jones; munich office");
  EXPECT_FALSE(field.Modified());
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].resolved, 1);
  EXPECT_EQ(list[0].addr->GetVornAddrEmailString(), "smith@office.example");
  EXPECT_EQ(list[1].resolved, 0);
  EXPECT_EQ(list[2].kind, ADDRTYPE_G3);
  EXPECT_EQ(list[2].addr->GetVornAddrEmailString(), "relay#077@munich.example");
  EXPECT_EQ(list[2].first, 14);
  EXPECT_EQ(list[2].last, 26);
  EXPECT_TRUE(underlinedAt(field, 0));
  EXPECT_FALSE(underlinedAt(field, 5));  // the separator
  EXPECT_FALSE(underlinedAt(field, 7));
  EXPECT_TRUE(underlinedAt(field, 14));

  // Properties are offered on a resolved entry of an unmodified field only.
  auto enabled = [&](int command) {
    for (const auto& item : field.ContextMenuItems())
      if (item.command == command) return item.enabled;
    return false;
  };
  QTextCursor c = field.textCursor();
  c.setPosition(9);
  field.setTextCursor(c);
  EXPECT_FALSE(enabled(telvora::cmd::kProperties));  // the unresolved name
  c.setPosition(16);
  field.setTextCursor(c);
  EXPECT_TRUE(enabled(telvora::cmd::kProperties));
  EXPECT_TRUE(enabled(telvora::cmd::kCheckNames));
  EXPECT_FALSE(enabled(telvora::cmd::kCopy));
  c.setPosition(6);
  field.setTextCursor(c);
  EXPECT_FALSE(enabled(telvora::cmd::kProperties));  // between the entries
  {
    mapitest::DialogAnswer shown("", [](QDialog& d) { EXPECT_NE(dynamic_cast<CAddrPropertyDlg*>(&d), nullptr); });
    c.setPosition(2);
    field.setTextCursor(c);
    field.RunCommand(telvora::cmd::kProperties);
    EXPECT_TRUE(shown.seen());
  }

  // Another case keeps the entry and its resolution; new text after an
  // underlined entry is typed plain.
  c.movePosition(QTextCursor::End);
  field.setTextCursor(c);
  type(field, "; a@b.example");
  EXPECT_FALSE(underlinedAt(field, 30));
  EXPECT_TRUE(enabled(telvora::cmd::kCheckNames));
  EXPECT_FALSE(enabled(telvora::cmd::kProperties));  // modified
  field.selectAll();
  QTest::keyClick(field.viewport(), Qt::Key_Backspace);
  type(field, "SMITH; a@b.example");
  field.SyncEntries();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].addr->GetVornAddrEmailString(), "smith@office.example");
  EXPECT_EQ(list[1].resolved, 1);  // the e-mail shape
  EXPECT_EQ(field.Text(), "Smith; a@b.example");
  EXPECT_TRUE(underlinedAt(field, 8));
}

TEST_F(TelvoraFieldTest, TypingInsertsAtTheSelectionStartAndDoubleClickSelectsTheEntry) {
  telvora::RecipientList list;
  telvora::CAddressEdit field(2, list, &service_);
  field.show();
  field.setFocus();
  type(field, "Smith; Jones");
  field.SyncEntries();
  QTextCursor c = field.textCursor();
  c.setPosition(1);
  c.setPosition(4, QTextCursor::KeepAnchor);
  field.setTextCursor(c);
  type(field, "x");
  EXPECT_EQ(field.Text(), "Sxmith; Jones");

  field.SyncEntries();  // a new unresolved Sxmith, positions follow
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].first, 8);
  c.setPosition(10);
  field.setTextCursor(c);
  const QPoint at = field.cursorRect().center();
  QTest::mouseDClick(field.viewport(), Qt::LeftButton, {}, at);
  (void)QTest::qWaitFor([&] { return field.textCursor().selectionEnd() == 13; }, 5000);
  EXPECT_EQ(field.textCursor().selectionStart(), 8);
  EXPECT_EQ(field.textCursor().selectionEnd(), 13);

  // The menu event the window system sends after a right press shows no
  // menu: the field's own came with the press.
  bool popped = false;
  QTimer::singleShot(0, [&] {
    if (QWidget* menu = QApplication::activePopupWidget()) {
      popped = true;
      menu->close();
    }
  });
  QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, field.viewport()->mapToGlobal(at));
  QCoreApplication::sendEvent(field.viewport(), &menuEvent);
  QCoreApplication::processEvents();
  EXPECT_FALSE(popped);
}

TEST_F(TelvoraFieldTest, TypedAddressDialogChecksAndBuilds) {
  std::array<telvora::RecipientList, 3> lists;
  lists[1].push_back(telvora::RecipientEntry::FromAddress(ifax("Kept", "kept@x.example"), true));
  telvora::CEnterAddressDlg dlg(service_, lists);
  dlg.Create();
  ASSERT_EQ(dlg.ListView(1)->GetItemCount(), 1);
  auto setText = [&](int id, const char* t) { dlg.GetDlgItem<QLineEdit>(id)->setText(t); };

  // Alias first; the Internet-fax fields are not looked at in G3 mode.
  Script script;
  script.messageBox(box::id::Ok, "No Alias was entered.");
  setText(1074, "fax");
  setText(1081, "x.example");
  EXPECT_EQ(dlg.AddToList(0), 6);
  setText(1073, "Munich");
  script.messageBox(box::id::Ok, "No Local Phone Number was entered.");
  EXPECT_EQ(dlg.AddToList(0), 8);
  // Empty codes take the client's; the gateway address comes from the server.
  setText(1072, "123");
  ASSERT_EQ(dlg.AddToList(0), 0);
  ASSERT_EQ(dlg.m_lists[0].size(), 1u);
  EXPECT_EQ(dlg.m_lists[0][0].addr->GetVornAddrEmailString(), "relay#0123@munich.example");
  EXPECT_EQ(dlg.m_lists[0][0].resolved, 1);
  EXPECT_EQ(dlg.ListView(0)->GetItemText(0, 0), "Munich");

  // Internet fax into CC; a malformed domain is refused.
  QTest::mouseClick(dlg.GetDlgItem<QRadioButton>(1083), Qt::LeftButton, {}, QPoint(6, 10));
  EXPECT_FALSE(dlg.IsDlgItemEnabled(1072));
  setText(1073, "Office");
  setText(1081, "example.");
  script.messageBox(box::id::Ok, "Invalid Domain Name was entered.");
  EXPECT_EQ(dlg.AddToList(1), 12);
  setText(1081, "office.example");
  ASSERT_EQ(dlg.AddToList(1), 0);
  ASSERT_EQ(dlg.AddToList(1), 0);
  EXPECT_EQ(dlg.m_lists[1].back().addr->GetVornAddrEmailString(), "fax@office.example");

  // Two selected CC rows go with their entries.
  CCJListCtrl* cc = dlg.ListView(1);
  cc->ClearSelection();
  cc->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  cc->SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  dlg.DeleteSelected(1);
  ASSERT_EQ(dlg.m_lists[1].size(), 1u);
  EXPECT_EQ(cc->GetItemCount(), 1);
  EXPECT_EQ(dlg.m_lists[1][0].addr->GetVornAddrEmailString(), "fax@office.example");

  // Into the personal book after confirming.
  script.messageBox(box::id::Ok, "The address 'Office' will be added to the Telvora Address Book.");
  dlg.AddToAddressBook();
  CVornAddrArray book;
  ASSERT_TRUE(CVornAddrBook::ReadVornAddrBookFile(personal_.c_str(), book));
  EXPECT_EQ(book.back().GetVornAddrAlias(), "Office");

  // Addresses picked in the book join the dialog's lists, resolved.
  {
    mapitest::DialogAnswer pick("", [](QDialog& d) {
      dynamic_cast<CVornAddrBook&>(d).AddIFaxAddrToBCCList("pick@x.example", "Picked");
    });
    dlg.OpenAddressBook();
    ASSERT_TRUE(pick.seen());
  }
  ASSERT_EQ(dlg.m_lists[2].size(), 1u);
  EXPECT_EQ(dlg.m_lists[2][0].resolved, 1);
  EXPECT_EQ(dlg.ListView(2)->GetItemText(0, 0), "Picked");

  // The online database without a server refuses before the fields.
  QTest::mouseClick(dlg.GetDlgItem<QRadioButton>(1084), Qt::LeftButton, {}, QPoint(6, 10));
  key_.deleteValue("Server");
  setText(1073, "");
  script.messageBox(box::id::Ok, "Please select a database server.");
  EXPECT_EQ(dlg.AddToList(2), 14);
  EXPECT_EQ(dlg.m_lists[2].size(), 1u);
  EXPECT_EQ(script.unanswered(), 0u);
}

TEST_F(TelvoraFieldTest, SendPageTakesAddressesFromTheBookAndTheTypedDialog) {
  telvora::ClientState state = clientState();
  telvora::SendFax page(state);
  page.show();
  type(*page.Field(0), "a@b.example");
  {
    mapitest::DialogAnswer pick("", [](QDialog& d) {
      auto& book = dynamic_cast<CVornAddrBook&>(d);
      book.AddIFaxAddrToTOList("fax@office.example", "Office");
      book.AddG3AddrToCCList("49", "89", "123", "Munich");
    });
    page.OnTelvoraAddressBook();
    ASSERT_TRUE(pick.seen());
  }
  EXPECT_EQ(page.Field(0)->Text(), "a@b.example; Office");
  EXPECT_EQ(page.Field(1)->Text(), "Munich");
  ASSERT_EQ(state.recipients[0].size(), 2u);
  EXPECT_EQ(state.recipients[0][1].first, 13);
  EXPECT_EQ(state.recipients[1][0].addr->GetVornAddrEmailString(), "relay#0123@munich.example");
  EXPECT_FALSE(page.Field(0)->Modified());

  // The typed dialog edits copies: Cancel changes nothing, OK replaces.
  {
    mapitest::DialogAnswer cancel("", nullptr, false);
    page.OnEnterAddress();
  }
  EXPECT_EQ(state.recipients[0].size(), 2u);
  {
    mapitest::DialogAnswer add("", [](QDialog& d) {
      auto& dlg = dynamic_cast<telvora::CEnterAddressDlg&>(d);
      dlg.GetDlgItem<QLineEdit>(1073)->setText("Home");
      dlg.GetDlgItem<QLineEdit>(1072)->setText("555");
      EXPECT_EQ(dlg.AddToList(2), 0);
    });
    page.OnEnterAddress();
    ASSERT_TRUE(add.seen());
  }
  EXPECT_EQ(page.Field(2)->Text(), "Home");
  EXPECT_EQ(state.recipients[2][0].addr->GetVornAddrEmailString(), "relay#0555@munich.example");
  EXPECT_EQ(page.Field(0)->Text(), "a@b.example; Office");
}

// The gateway lookups of the book's fax numbers run while the window keeps
// handling its events (here a timer, under the wait cursor, while the
// server is held stopped); the results and the questions, in the lists'
// order, are those of lookups made one after another.
TEST_F(TelvoraFieldTest, BookLookupsLeaveTheWindowRunningAndAskInTurn) {
  telvora::ClientState state = clientState();
  telvora::SendFax page(state);
  page.show();
  const int server = server_.pid();
  // Ticks from the book's OK on; the first under the wait cursor lets the
  // server go on.
  bool lookingUp = false, tickedDuringLookups = false;
  QTimer tick;
  tick.setInterval(20);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const QCursor* cursor = QApplication::overrideCursor();
    if (!lookingUp || !cursor || cursor->shape() != Qt::WaitCursor) return;
    tickedDuringLookups = true;
    tick.stop();
    ::kill(server, SIGCONT);
  });
  Script script;
  script.messageBox(box::id::No, "No Gateway is available for the recipient 'Paris' in the selected database.");
  script.messageBox(box::id::Yes, "No Gateway is available for the recipient 'Rome' in the selected database.");
  script.messageBox(box::id::Ok, "Default gateway information is not available.");
  // Then the numbers left out, together.
  script.messageBox(box::id::Ok, "Failed to resolve following addresses:\nParis, Rome");
  {
    mapitest::DialogAnswer pick("", [&](QDialog& d) {
      auto& book = dynamic_cast<CVornAddrBook&>(d);
      book.AddG3AddrToTOList("49", "89", "123", "Munich");
      book.AddG3AddrToTOList("33", "1", "555", "Paris");
      book.AddIFaxAddrToCCList("fax@office.example", "Office");
      book.AddG3AddrToCCList("39", "6", "777", "Rome");
      book.AddG3AddrToBCCList("49", "89", "456", "Munich Two");
      // The server answers no lookup until the timer has run.
      ASSERT_EQ(::kill(server, SIGSTOP), 0);
      lookingUp = true;
      tick.start();
    });
    page.OnTelvoraAddressBook();
    lookingUp = false;
    ::kill(server, SIGCONT);
    ASSERT_TRUE(pick.seen());
  }
  EXPECT_TRUE(tickedDuringLookups);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(script.unanswered(), 0u);
  EXPECT_EQ(script.asked().size(), 4u);
  EXPECT_EQ(page.Field(0)->Text(), "Munich");
  EXPECT_EQ(page.Field(1)->Text(), "Office");
  EXPECT_EQ(page.Field(2)->Text(), "Munich Two");
  ASSERT_EQ(state.recipients[0].size(), 1u);
  EXPECT_EQ(state.recipients[0][0].addr->GetVornAddrEmailString(), "relay#0123@munich.example");
  ASSERT_EQ(state.recipients[2].size(), 1u);
  EXPECT_EQ(state.recipients[2][0].addr->GetVornAddrEmailString(), "relay#0456@munich.example");
}

// The recipients a book hands back fill a field in one change of its
// document (laid out once, not once a name), in their places, the resolved
// ones underlined, with the caret at the end and the field not marked
// modified; a second fill appends behind what the field holds.
TEST_F(TelvoraFieldTest, BookRecipientsFillTheFieldInOneChange) {
  telvora::ClientState state;
  telvora::SendFax page(state);
  page.show();
  telvora::CAddressEdit& to = *page.Field(0);
  auto& list = state.recipients[0];
  list.push_back(telvora::RecipientEntry::FromAddress(ifax("Smith", "smith@office.example"), true));
  list.push_back(telvora::RecipientEntry::FromAddress(ifax("M\xC3\xBCller \xF0\x9D\x84\x9E", "m@office.example"), true));
  list.push_back(telvora::RecipientEntry::FromAddress(ifax("typed@office.example", "typed@office.example"), false));
  // The sizes of the document's changes that added text.
  std::vector<int> added;
  QObject::connect(to.document(), &QTextDocument::contentsChange, [&](int, int, int chars) {
    if (chars > 0) added.push_back(chars);
  });
  page.RefreshRecipientFields({0, 0, 0});
  EXPECT_EQ(added.back(), 38) << "every name in one change";
  EXPECT_LE(added.size(), 2u) << "the field's clearing and the names";
  EXPECT_EQ(to.Text(), "Smith; M\xC3\xBCller \xF0\x9D\x84\x9E; typed@office.example");
  // The second name holds a character of two units: the third starts after both.
  EXPECT_EQ((std::vector<int32_t>{list[0].first, list[0].last, list[1].first, list[1].last, list[2].first}),
            (std::vector<int32_t>{0, 4, 7, 15, 18}));
  EXPECT_TRUE(underlinedAt(to, 0));
  EXPECT_FALSE(underlinedAt(to, 5)) << "the separator";
  EXPECT_TRUE(underlinedAt(to, 15));
  EXPECT_FALSE(underlinedAt(to, 18));
  EXPECT_EQ(to.textCursor().position(), to.Length());
  EXPECT_EQ(to.Length(), telvora::FieldLength(to.Text()));
  EXPECT_FALSE(to.Modified());

  list.push_back(telvora::RecipientEntry::FromAddress(ifax("Late", "late@office.example"), true));
  added.clear();
  page.RefreshRecipientFields({3, 0, 0});
  EXPECT_EQ(added, std::vector<int>{6});
  EXPECT_EQ(to.Text(), "Smith; M\xC3\xBCller \xF0\x9D\x84\x9E; typed@office.example; Late");
  EXPECT_EQ(list[3].first, 40);
  EXPECT_TRUE(underlinedAt(to, 40));
  EXPECT_EQ(to.textCursor().position(), to.Length());
}

// A field of many names written on a shown page, and its twin written
// before its page was shown, which keeps one paragraph.
struct LongFields {
  explicit LongFields(int count) {
    for (int i = 0; i < count; ++i) {
      const std::string n = "Office fax " + std::to_string(i);
      for (telvora::ClientState* s : {&state, &twinState})
        s->recipients[0].push_back(telvora::RecipientEntry::FromAddress(ifax(n.c_str(), "o@branch.example"), true));
      text += (i ? "; " : "") + n;
    }
    twinPage.RefreshRecipientFields({0, 0, 0});
    page.show();
    twinPage.show();
    page.RefreshRecipientFields({0, 0, 0});
    for (telvora::CAddressEdit* f : {&to, &twin}) f->clearFocus();
  }
  // The first position of the `n`th paragraph of the field.
  int breakAt(int n) const { return to.document()->findBlockByNumber(n).position(); }
  // Both fields show the same, scrolled to the top, to each of the first
  // breaks and to the end.
  testing::AssertionResult sameLook() {
    // What lies below the field's bottom follows from the event loop.
    for (int i = 0; i < 200; ++i) QCoreApplication::processEvents();
    if (to.Text() != twin.Text()) return testing::AssertionFailure() << "the texts differ";
    if (twin.document()->blockCount() != 1) return testing::AssertionFailure() << "the twin has paragraphs";
    std::vector<int> ys{0, to.verticalScrollBar()->maximum()};
    for (int n = 1; n < std::min(4, to.document()->blockCount()); ++n)
      ys.push_back(static_cast<int>(
                       to.document()->documentLayout()->blockBoundingRect(to.document()->findBlockByNumber(n)).top()) -
                   20);
    for (int y : ys) {
      to.verticalScrollBar()->setValue(y);
      twin.verticalScrollBar()->setValue(y);
      if (to.viewport()->grab().toImage() != twin.viewport()->grab().toImage())
        return testing::AssertionFailure() << "scrolled to " << y;
    }
    return testing::AssertionSuccess();
  }
  // The same selection and key in both.
  void inBoth(int from, int to_, Qt::Key key, const char* text = "") {
    for (telvora::CAddressEdit* f : {&to, &twin}) {
      QTextCursor c = f->textCursor();
      c.setPosition(from);
      c.setPosition(to_, QTextCursor::KeepAnchor);
      f->setTextCursor(c);
      if (*text) QTest::keyClicks(f->viewport(), text);
      else QTest::keyClick(f->viewport(), key);
    }
  }

  telvora::ClientState state, twinState;
  std::string text;
  telvora::SendFax twinPage{twinState};
  telvora::SendFax page{state};
  telvora::CAddressEdit& to = *page.Field(0);
  telvora::CAddressEdit& twin = *twinPage.Field(0);
};

// A long field is held in paragraphs of a few dozen lines each; the field
// still reads, copies, edits and looks as the one text of its names.
TEST_F(TelvoraFieldTest, ALongFieldReadsEditsAndLooksAsOneText) {
  LongFields f(1500);
  telvora::CAddressEdit& to = f.to;
  const std::string expected = f.text;
  ASSERT_GT(to.document()->blockCount(), 2);
  EXPECT_EQ(to.Text(), expected);
  EXPECT_EQ(to.Length(), telvora::FieldLength(expected));
  EXPECT_FALSE(to.Modified());
  ASSERT_EQ(to.viewport()->size(), f.twin.viewport()->size());
  EXPECT_TRUE(f.sameLook());
  const int breakAt = f.breakAt(1);

  // The name after the break is an entry of its own positions.
  const auto& list = f.state.recipients[0];
  const auto after = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.first == breakAt; });
  ASSERT_NE(after, list.end());
  QTextCursor c = to.textCursor();
  c.setPosition(breakAt + 2);
  to.setTextCursor(c);
  to.SelectEntryAtCaret();
  EXPECT_EQ(to.textCursor().selectionStart(), breakAt);
  EXPECT_EQ(to.textCursor().selectionEnd(), after->last + 1);

  // A copy across the break holds the space, as plain text alone: a rich
  // text would hold the break as a paragraph.
  c.setPosition(breakAt - 4);
  c.setPosition(breakAt + 3, QTextCursor::KeepAnchor);
  to.setTextCursor(c);
  to.copy();
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), expected.substr(breakAt - 4, 7));
  EXPECT_EQ(QApplication::clipboard()->mimeData()->formats(), QStringList{"text/plain"});

  // Backspace after the break takes the space; undo brings it back.
  c.setPosition(breakAt);
  to.setTextCursor(c);
  QTest::keyClick(to.viewport(), Qt::Key_Backspace);
  std::string edited = expected;
  EXPECT_EQ(to.Text(), edited.erase(breakAt - 1, 1));
  QTest::keyClick(to.viewport(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(to.Text(), expected);
  QTest::keyClick(to.viewport(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(to.Text(), edited);
  QTest::keyClick(to.viewport(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(to.Text(), expected);

  // Line ends the user makes stay line ends: a Return, a pasted line.
  c.setPosition(breakAt + 3);
  to.setTextCursor(c);
  QTest::keyClick(to.viewport(), Qt::Key_Return);
  QApplication::clipboard()->setText("a\nb\r\nc\rd");
  to.paste();
  edited = expected;
  EXPECT_EQ(to.Text(), edited.insert(breakAt + 3, "\na\nb\nc\nd"));

  // Typing at the end goes on after the last name.
  to.moveCursor(QTextCursor::End);
  type(to, "; Jones");
  EXPECT_EQ(to.Text(), edited + "; Jones");
}

// Edits and a narrower field move the lines across the breaks as they
// would in one paragraph.
TEST_F(TelvoraFieldTest, ALongFieldWrapsAsOneParagraphAfterEditsAndResizing) {
  LongFields f(1500);
  ASSERT_TRUE(f.sameLook());
  // A name and its separator taken from before a break: the next line's
  // names move up across it.
  const auto& list = f.state.recipients[0];
  const int first = f.breakAt(1);
  const auto before = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.last == first - 3; });
  ASSERT_NE(before, list.end());
  f.inBoth(before->first, first, Qt::Key_Backspace);
  EXPECT_TRUE(f.sameLook()) << "after the deletion";
  const std::string deleted = f.to.Text();
  // A long name typed before a break: it goes down across it.
  const int second = f.breakAt(2);
  f.inBoth(second - 3, second - 3, Qt::Key_unknown, "Zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz");
  EXPECT_TRUE(f.sameLook()) << "after the long name";
  // Undo and redo take the typed name as one step, as in one paragraph.
  const auto zInBoth = [&](Qt::KeyboardModifiers modifiers) {
    for (telvora::CAddressEdit* e : {&f.to, &f.twin}) QTest::keyClick(e->viewport(), Qt::Key_Z, modifiers);
  };
  const std::string typed = f.to.Text();
  zInBoth(Qt::ControlModifier);
  EXPECT_TRUE(f.to.Text() == deleted);
  EXPECT_TRUE(f.sameLook()) << "after the long name's undo";
  zInBoth(Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(f.to.Text() == typed);
  EXPECT_TRUE(f.sameLook()) << "after its redo";
  const auto resize = [&](int by) {
    for (telvora::CAddressEdit* e : {&f.to, &f.twin}) e->resize(e->width() + by, e->height());
  };
  // Narrower and wider fields; an undo then brings back breaks placed for
  // the old width.
  resize(-57);
  EXPECT_TRUE(f.sameLook()) << "narrower";
  resize(90);
  EXPECT_TRUE(f.sameLook()) << "wider";
  zInBoth(Qt::ControlModifier);
  EXPECT_TRUE(f.to.Text() == deleted);
  EXPECT_TRUE(f.sameLook()) << "after an undo in the wider field";
  EXPECT_GT(f.to.document()->blockCount(), 2);
}

}  // namespace
