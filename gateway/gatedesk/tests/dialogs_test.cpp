// The database dialogs: their checks in order, offline and online names,
// the remembered database in the registry, the password and owner changes.
#include <gatedesk/Database.h>
#include <gatedesk/DatabaseDialogs.h>
#include <gtest/gtest.h>
#include <plat/process.h>
#include <plat/registry.h>
#include <plat/ui/dialog_items.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <storeclient/StoreClient.h>
#include <testkit/fixture.h>
#include <testkit/repaint_while_waiting.h>
#include <testkit/ports.h>
#include <testkit/qt_app.h>

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <unistd.h>

namespace {

namespace box = plat::ui::id;
namespace reg = plat::registry;

// Drives the dialogs as a user would: a test fills items through `set` and `click`, then compares
// the dialog's items, members and result. Prompts open inside the click that causes them, so their
// answers are queued in `script_` before that click and used in order. A prompt with no queued
// answer fails the test through the handler from `SetUp`, and a final `unanswered()` of 0 shows
// that no expected prompt was left out. Settings that the dialogs read or store pass through the
// registry, so keys are written before the dialog that needs them is created.
class DialogsTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    testkit::qtApp();
    plat::ui::script::setFailureHandler([](const std::string& what) { ADD_FAILURE() << "unscripted: " << what; });
  }
  void TearDown() override {
    // The handler belongs to the script namespace and not to `script_`, so it would outlive this
    // test if it were not cleared.
    plat::ui::script::setFailureHandler({});
    SuiteRootTest::TearDown();
  }
  static void set(plat::ui::Dialog& d, int id, const char* text) {
    plat::ui::dlgItem<QLineEdit>(&d, id)->setText(text);
  }
  static void click(plat::ui::Dialog& d, int id) {
    auto* b = plat::ui::dlgItem<QAbstractButton>(&d, id);
    // A mouse click lands on the widget's centre, which on a wide check box can lie beyond its
    // label and toggle nothing; `click()` toggles it whatever its size.
    if (qobject_cast<QCheckBox*>(b)) b->click();
    else QTest::mouseClick(b, Qt::LeftButton);
  }
  plat::ui::script::Script script_;
};

TEST_F(DialogsTest, NewDatabaseOfflineAndOnlineNames) {
  gatedesk::CNewDatabaseDlg d;
  d.Create();
  script_.messageBox(box::Ok, "Only local server & local database are available in offline mode.");
  click(d, gatedesk::IDC_WORK_OFFLINE);
  // The server item takes at most 35 characters of the computer name; a shorter name appears
  // whole.
  EXPECT_EQ(d.GetDlgItemText(gatedesk::IDC_NEWDB_SERVER), plat::process::computerName().substr(0, 35));
  EXPECT_FALSE(d.IsDlgItemEnabled(gatedesk::IDC_NEWDB_SERVER_BROWSE));
  // A network path is refused offline and the dialog asks again.
  script_.saveFile("\\\\srv\\gw\\far.gwd")
      .messageBox(box::Ok, "Remote database not accessible in offline mode.")
      .saveFile("C:\\gw\\abc.db");
  // This one click uses up all three answers: the refused path, the message, then the second file
  // choice.
  click(d, gatedesk::IDC_NEWDB_FILE_BROWSE);
  EXPECT_EQ(d.GetDlgItemText(gatedesk::IDC_NEWDB_FILE), "C:\\gw\\abc.db");
  // The log name is the file name less its last four characters, plus ".gwl". With a
  // three-character extension such as ".db" this takes a letter of the name too: "abc.db" gives
  // "ab" and so "ab.gwl", while "far.gwd" gives "far.gwl".
  EXPECT_EQ(d.GetDlgItemText(gatedesk::IDC_NEWDB_LOG), "C:\\gw\\ab.gwl");

  // Online: the server's own list is asked for; a server that cannot be
  // reached is said, and a path typed by hand is taken.
  click(d, gatedesk::IDC_WORK_OFFLINE);
  // Going back online empties the file name that was chosen offline.
  EXPECT_EQ(d.GetDlgItemText(gatedesk::IDC_NEWDB_FILE), "");
  set(d, gatedesk::IDC_NEWDB_SERVER, "127.0.0.1");
  {
    reg::Key client;
    ASSERT_EQ(reg::Key::create(reg::Hive::LocalMachine, storeclient::kClientKey, client), reg::Result::Ok);
    const int nobody = testkit::freeLoopbackPort();  // nothing listens there
    client.setDword("RequestPort", static_cast<uint32_t>(nobody));
    // The reply port is the request port's neighbour: 40000 gives 40001, but 65535 gives 65534, as
    // 65536 is no valid port.
    client.setDword("ReplyPort", static_cast<uint32_t>(nobody + 1 > 65535 ? nobody - 1 : nobody + 1));
  }
  script_.messageBox(box::Ok, "Failed to establish connection to Gateway Server 127.0.0.1.");
  click(d, gatedesk::IDC_NEWDB_FILE_BROWSE);
  EXPECT_EQ(d.GetDlgItemText(gatedesk::IDC_NEWDB_FILE), "");
  set(d, gatedesk::IDC_NEWDB_FILE, "\\\\srv\\gw\\far.gwd");

  // OK checks the fields in order.
  set(d, gatedesk::IDC_NEWDB_SERVER, "");
  // Each row holds the refusal expected first and then the field that cures it, so a row depends
  // on what the rows before it filled in. The retype field comes twice: empty it is asked for, and
  // "PW" against "pw" is refused because case counts. Reordering the rows breaks the sequence.
  const struct {
    int field;
    const char* text;
    const char* refusal;
  } steps[] = {
      {gatedesk::IDC_NEWDB_SERVER, "srv", "Enter the Server directory."},
      {gatedesk::IDC_NEWDB_USER, "admin", "Please enter User Name."},
      {gatedesk::IDC_NEWDB_PASSWORD, "pw", "Please enter Password."},
      {gatedesk::IDC_NEWDB_RETYPE, "PW", "Please retype password."},
      {gatedesk::IDC_NEWDB_RETYPE, "pw", "Retyped password is not correct"},
  };
  for (const auto& s : steps) {
    script_.messageBox(box::Ok, s.refusal);
    click(d, plat::ui::IDOK);
    EXPECT_EQ(d.GetResult(), 0) << s.refusal;
    set(d, s.field, s.text);
  }
  // A database not named as the server finds it is refused online.
  set(d, gatedesk::IDC_NEWDB_FILE, "far.gwd");
  set(d, gatedesk::IDC_NEWDB_LOG, "");
  script_.messageBox(box::Ok,
                     "Please name the database as the server finds it, such as C:\\gw\\gateway.gwd, or choose it "
                     "with Browse.");
  click(d, plat::ui::IDOK);
  EXPECT_EQ(d.GetResult(), 0);
  set(d, gatedesk::IDC_NEWDB_FILE, "C:\\gw\\far.gwd");
  set(d, gatedesk::IDC_NEWDB_LOG, "");
  // No message is queued, so this OK must pass in silence. The log item was emptied after the file
  // was set, so the log name checked below has to be derived during OK.
  click(d, plat::ui::IDOK);
  EXPECT_EQ(d.GetResult(), plat::ui::IDOK);
  EXPECT_EQ(d.m_logName, "C:\\gw\\far.gwl");
  EXPECT_EQ(d.m_server, "srv");
  EXPECT_EQ(d.m_password, "pw");
  EXPECT_EQ(script_.unanswered(), 0u);
}

// A server that takes the connection but does not answer holds Browse's
// list up to the client's time-out (shortened here): the dialog goes on
// painting under the wait cursor meanwhile, then says it could not connect.
TEST_F(DialogsTest, BrowseKeepsPaintingWhileAServerDoesNotAnswer) {
  int port = 0;
  // The system completes connections to a listening socket by itself, so the client connects and
  // then waits for an answer, unlike with a closed port, which refuses at once.
  const int silent = testkit::listeningLoopbackSocket(port);  // never accepts
  ASSERT_GE(silent, 0);
  {
    reg::Key client;
    ASSERT_EQ(reg::Key::create(reg::Hive::LocalMachine, storeclient::kClientKey, client), reg::Result::Ok);
    client.setDword("RequestPort", static_cast<uint32_t>(port));
    client.setDword("ReplyPort", static_cast<uint32_t>(port));
    client.setDword("Timeout", 1000);
  }
  gatedesk::CNewDatabaseDlg d;
  d.Create();
  set(d, gatedesk::IDC_NEWDB_SERVER, "127.0.0.1");
  // Must exist before the click, which does not return until the wait is over. `overrideCursor()`
  // is null while no override is set, hence the check before its shape is read.
  const testkit::RepaintWhileWaiting during(d, [] {
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
  });
  script_.messageBox(box::Ok, "Failed to establish connection to Gateway Server 127.0.0.1.");
  click(d, gatedesk::IDC_NEWDB_FILE_BROWSE);
  ::close(silent);
  EXPECT_TRUE(during.repainted());
  // Override cursors stack, so null here means that each one set during the wait was restored, on
  // the failure path as well.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(d.GetDlgItemText(gatedesk::IDC_NEWDB_FILE), "");
}

TEST_F(DialogsTest, OpenDatabaseRemembersTheDatabaseButNeverThePassword) {
  reg::Key key;
  ASSERT_EQ(reg::Key::create(reg::Hive::LocalMachine, gatedesk::kManagerKey, key), reg::Result::Ok);
  key.setString("ActiveServer", "srv");
  key.setString("ActiveGatewayDatabase", "\\\\srv\\gw\\a.gwd");
  {
    gatedesk::COpenDatabaseDlg d;
    d.Create();
    EXPECT_EQ(d.GetDlgItemText(gatedesk::IDC_OPENDB_SERVER), "srv");
    // Only the server and the database were stored above, so there is no user to show yet.
    EXPECT_EQ(d.GetDlgItemText(gatedesk::IDC_OPENDB_USER), "");
    EXPECT_FALSE(plat::ui::dlgItem<QCheckBox>(&d, gatedesk::IDC_WORK_OFFLINE)->isChecked());
    set(d, gatedesk::IDC_OPENDB_FILE, "a.gwd");
    script_.messageBox(box::Ok,
                       "Please name the database as the server finds it, such as C:\\gw\\gateway.gwd, or choose it "
                       "with Browse.");
    click(d, plat::ui::IDOK);
    EXPECT_EQ(d.GetResult(), 0);
    set(d, gatedesk::IDC_OPENDB_FILE, "\\\\srv\\gw\\b.gwd");
    set(d, gatedesk::IDC_OPENDB_USER, "ann");
    set(d, gatedesk::IDC_OPENDB_PASSWORD, "secret");
    click(d, plat::ui::IDOK);
    EXPECT_EQ(d.GetResult(), plat::ui::IDOK);
  }
  reg::Value v;
  ASSERT_EQ(key.query("ActiveGatewayDatabase", v), reg::Result::Ok);
  EXPECT_EQ(v.type, reg::Type::String);
  // The comparison covers the whole data, so it also requires that the string is stored without a
  // terminating zero byte.
  EXPECT_EQ(std::string(v.data.begin(), v.data.end()), "\\\\srv\\gw\\b.gwd");
  ASSERT_EQ(key.query("ActiveUser", v), reg::Result::Ok);
  EXPECT_EQ(std::string(v.data.begin(), v.data.end()), "ann");
  ASSERT_EQ(key.query("ModeOffline", v), reg::Result::Ok);
  EXPECT_EQ(v.type, reg::Type::Dword);
  std::vector<reg::ValueInfo> values;
  key.values(values);
  // Looks through the values under this key whatever their name or type, so the password is found
  // even if it is stored under an unexpected name.
  for (const reg::ValueInfo& i : values)
    EXPECT_EQ(std::string(i.value.data.begin(), i.value.data.end()).find("secret"), std::string::npos) << i.name;

  // From a history entry of a local database: offline, no password; a
  // network path is refused offline.
  gatedesk::COpenDatabaseDlg h(gatedesk::HistoryEntry{"C:\\gw\\c.gwd", "pc", "cy", "12"});
  h.Create();
  EXPECT_TRUE(plat::ui::dlgItem<QCheckBox>(&h, gatedesk::IDC_WORK_OFFLINE)->isChecked());
  // The user comes from the history entry, not from "ann", which the first dialog has just stored.
  EXPECT_EQ(h.GetDlgItemText(gatedesk::IDC_OPENDB_USER), "cy");
  EXPECT_EQ(h.GetDlgItemText(gatedesk::IDC_OPENDB_PASSWORD), "");
  set(h, gatedesk::IDC_OPENDB_FILE, "\\\\srv\\gw\\c.gwd");
  script_.messageBox(box::Ok, "Remote database not accessible in offline mode.");
  click(h, plat::ui::IDOK);
  EXPECT_EQ(h.GetResult(), 0);
  EXPECT_EQ(script_.unanswered(), 0u);
}

TEST_F(DialogsTest, ChangePasswordChecksAndTheSamePasswordChangesNothing) {
  // `refusal` is the text of the one message expected, including the notice that goes with
  // success; null means that no message may appear. Rows two and three each have a single fault,
  // so they tell the two checks apart.
  const struct {
    const char *oldPw, *newPw, *repeat;
    const char* refusal;
    int result;
  } cases[] = {
      {"", "b", "b", "Please fill in all information.", 0},
      {"a", "b", "c", "New passwords don't match.", 0},
      {"x", "b", "b", "Original DB Password is not correct.", 0},
      {"a", "a", "a", nullptr, plat::ui::IDCANCEL},
      {"a", "b", "b", "Changes will be applied after database is saved.", plat::ui::IDOK},
  };
  for (const auto& c : cases) {
    // A new dialog for each case, so that neither the result nor typed text carries over.
    gatedesk::CChangePasswordDlg d;
    d.m_expected = "a";
    d.Create();
    set(d, gatedesk::IDC_PWD_OLD, c.oldPw);
    set(d, gatedesk::IDC_PWD_NEW, c.newPw);
    set(d, gatedesk::IDC_PWD_REPEAT, c.repeat);
    if (c.refusal) script_.messageBox(box::Ok, c.refusal);
    click(d, plat::ui::IDOK);
    EXPECT_EQ(d.GetResult(), c.result) << (c.refusal ? c.refusal : "same");
  }
  EXPECT_EQ(script_.unanswered(), 0u);
}

TEST_F(DialogsTest, DatabaseInformationAppliesOnlyAChange) {
  gatedesk::CDatabaseInfoDlg d([] { return 7; });
  d.m_appliedOwner = "admin";
  d.ShowWindow();
  EXPECT_EQ(d.GetDlgItemText(gatedesk::IDC_INFO_COUNT), "7");
  EXPECT_EQ(d.GetDlgItemText(gatedesk::IDC_INFO_OWNER), "admin");
  click(d, plat::ui::IDOK);
  // OK without a change reports `IDCANCEL`, so a caller need not tell it from a real cancel.
  EXPECT_EQ(d.GetResult(), plat::ui::IDCANCEL);
  EXPECT_FALSE(d.m_changed);

  d.ShowWindow();
  // The new owner is put in both the member and the item; OK then compares it with "admin",
  // reports a change and makes "bob" the applied owner.
  d.m_owner = "bob";
  set(d, gatedesk::IDC_INFO_OWNER, "bob");
  click(d, plat::ui::IDOK);
  EXPECT_EQ(d.GetResult(), plat::ui::IDOK);
  EXPECT_TRUE(d.m_changed);
  EXPECT_EQ(d.m_appliedOwner, "bob");
}

TEST_F(DialogsTest, TheServerIsChosenAmongTheNeighbourhood) {
  std::string server = "old";
  // An empty answer stands for leaving the list without a choice: the result is 0 and the caller's
  // string stays as it was.
  script_.listItem(std::nullopt);
  EXPECT_EQ(gatedesk::BrowseForGatewayServer(server, nullptr), 0);
  EXPECT_EQ(server, "old");
  script_.listItem(plat::process::computerName());
  EXPECT_EQ(gatedesk::BrowseForGatewayServer(server, nullptr), 1);
  EXPECT_EQ(server, plat::process::computerName());
  EXPECT_EQ(script_.asked().back().caption, "Select Gateway Server");
}

}  // namespace
