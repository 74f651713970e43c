// The manager's database document against a real database server: New,
// Open in three attempts, Save, Close, the history, the owner password.
#include <gatedesk/Database.h>
#include <gatedesk/GWInfoSheet.h>
#include <gatedesk/RemoteDialogs.h>
#include <plat/file.h>
#include <plat/path.h>
#include <plat/ui/application.h>

#include <QDir>
#include <QMenu>
#include <QComboBox>
#include <QCursor>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>

#include <testkit/repaint_while_waiting.h>
#include <testkit/ports.h>
#include <testkit/signalled_program.h>
#include <testkit/wait.h>

#include <chrono>
#include <csignal>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>

#include "manager_fixture.h"

namespace gatedesktest {
namespace {

using gatedesk::GWInfoSheet;
namespace cmd = gatedesk::cmd;

void pageType(plat::ui::PropertyPage* page, int id, const std::string& text) {
  auto* e = page->GetDlgItem<QLineEdit>(id);
  ASSERT_NE(e, nullptr) << id;
  e->setFocus();
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Backspace);
  QTest::keyClicks(e, QString::fromStdString(text));
}

struct NewGateway {
  std::string name, password, domain, country, area, local;
};

// The sheet answered with a gateway's General fields, its Service Area
// page visited (which takes the gateway's own codes), then OK.
void answerSheet(Modals& m, const NewGateway& g) {
  m.on<GWInfoSheet>([g](GWInfoSheet& s) {
    pageType(s.general, gatedesk::IDC_GW_NAME, g.name);
    pageType(s.general, gatedesk::IDC_GW_RELAY_PWD, g.password);
    pageType(s.general, gatedesk::IDC_GW_DOMAIN, g.domain);
    pageType(s.general, gatedesk::IDC_GW_COUNTRY, g.country);
    pageType(s.general, gatedesk::IDC_GW_AREA, g.area);
    pageType(s.general, gatedesk::IDC_GW_LOCAL, g.local);
    s.setCurrentPage(2);
    QTest::mouseClick(s.okButton(), Qt::LeftButton);
  });
}

std::vector<uint8_t> fileBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  plat::file::readWhole(path, bytes);
  return bytes;
}

std::vector<std::string> historyMenuTexts(gatedesk::CMainFrame& frame) {
  std::vector<std::string> out;
  for (QAction* a : frame.HistoryMenu()->actions())
    out.push_back(a->isSeparator() ? "-" : a->objectName().toStdString() + " " + a->text().toStdString());
  return out;
}

class DocumentTest : public ManagerTest {
 protected:
  void addGateway(const NewGateway& g) {
    Modals m;
    answerSheet(m, g);
    command(cmd::kAddGateway);
    ASSERT_EQ(m.pending(), 0u);
  }
  void save() {
    script_.messageBox(box::Ok, "Database update completed successfully.");
    keys(Qt::Key_S, Qt::ControlModifier);
  }
  // A logout as the session sends it (SIGTERM; `meanwhile` raises it) to
  // the program whose main window is the frame; what it said on stderr.
  std::string logOut(const std::function<void()>& meanwhile = [] { ::raise(SIGTERM); }) {
    testkit::SignalledProgram signalled("GateEndProbe", "probe");
    EXPECT_TRUE(signalled.started);
    plat::ui::Application& program = signalled.application;
    program.markMainWindow(&*frame_);
    testing::internal::CaptureStderr();
    meanwhile();
    EXPECT_TRUE(testkit::waitUntil([&] {
      QCoreApplication::processEvents();
      return !frame_->isVisible();
    }));
    program.markMainWindow(nullptr);
    return testing::internal::GetCapturedStderr();
  }
  // The one file of the unsent folder (its path in `path`).
  static std::vector<uint8_t> keptFile(std::string& path) {
    const std::string unsent = plat::path::suiteFolder("unsent");
    const QStringList kept = QDir(QString::fromStdString(unsent)).entryList(QDir::Files);
    EXPECT_EQ(kept.size(), 1);
    path = kept.isEmpty() ? std::string() : plat::path::join(unsent, kept.front().toStdString());
    return path.empty() ? std::vector<uint8_t>() : fileBytes(path);
  }
};

TEST_F(DocumentTest, CreateAddSaveCloseAndReopenFromTheHistory) {
  createDatabase("fleet.gwd");
  EXPECT_EQ(frame_->windowTitle().toStdString(), "Telvora Gateway Manager [ C:\\gw\\fleet.gwd ]");
  EXPECT_FALSE(frame_->CommandAction(cmd::kDbNew)->isEnabled());
  addGateway({"Munich", "relay1", "munich.example", "49", "89", "1234"});
  addGateway({"Paris", "relay2", "paris.example", "33", "1", "5678"});
  ASSERT_EQ(list().GetItemCount(), 2);
  EXPECT_EQ(list().GetItemText(1, 0), "Paris");
  EXPECT_EQ(list().GetItemText(1, 1), "********");
  EXPECT_TRUE(doc().Unsaved());
  save();
  EXPECT_FALSE(doc().Unsaved());

  // What the server stored: the records, and the owner password only as a
  // salted hash in the reserved bytes.
  const std::vector<uint8_t> bytes = fileBytes(dbFile("fleet.gwd"));
  ASSERT_EQ(bytes.size(), gatedesk::kDbHeaderSize + 2 * gatedesk::kDbRecordSize);
  gatedesk::DbHeader header;
  std::copy_n(bytes.begin(), header.size(), header.begin());
  const gatedesk::DbHeaderFields f = gatedesk::ReadDbHeader(header);
  EXPECT_EQ(f.version, 2);
  EXPECT_EQ(f.recordCount, 2);
  EXPECT_EQ(f.owner, "admin");
  EXPECT_TRUE(f.hasHash);
  EXPECT_TRUE(std::all_of(bytes.begin() + 236, bytes.begin() + 256, [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + gatedesk::kDbHeaderSize).find("s3cret"), std::string::npos);
  EXPECT_TRUE(gatedesk::PasswordMatches(header, "s3cret"));
  EXPECT_FALSE(gatedesk::PasswordMatches(header, "S3cret"));
  std::vector<gatedesk::GatewayInfo> stored;
  gatedesk::UnpackGatewayRecords(std::span(bytes).subspan(gatedesk::kDbHeaderSize), stored);
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].id, 1u);
  EXPECT_EQ(stored[1].id, 2u);
  EXPECT_EQ(stored[1].relayPassword, "relay2");
  ASSERT_EQ(stored[1].serviceGroups.size(), 1u);
  EXPECT_EQ(stored[1].serviceGroups[0].countryCode, "33");
  EXPECT_EQ(stored[1].serviceGroups[0].areaCodes, std::vector<std::string>{"1"});

  // Closing unchanged asks nothing and records the database in the history.
  command(cmd::kDbClose);
  EXPECT_EQ(list().GetItemCount(), 0);
  EXPECT_EQ(frame_->windowTitle().toStdString(), "Telvora Gateway Manager");
  ASSERT_EQ(history_.entries.size(), 1u);
  EXPECT_EQ(history_.entries[0], (gatedesk::HistoryEntry{dbName("fleet.gwd"), kServer, "admin", "2"}));
  EXPECT_EQ(historyMenuTexts(*frame_),
            (std::vector<std::string>{"32816 " + dbName("fleet.gwd"), "-", "32826 Clear History"}));

  // The history entry opens the database through its own dialog, offline
  // for a local file and with an empty password.
  Modals m;
  m.on<gatedesk::CDatabaseHistoryDlg>([](gatedesk::CDatabaseHistoryDlg& d) {
    EXPECT_EQ(d.GetDlgItemText(gatedesk::IDC_HIST_COUNT), "2");
    EXPECT_EQ(d.GetDlgItemText(plat::ui::IDOK), "&Open...");
    clickItem(&d, plat::ui::IDOK);
  });
  m.on<gatedesk::COpenDatabaseDlg>([](gatedesk::COpenDatabaseDlg& d) {
    EXPECT_TRUE(plat::ui::dlgItem<QCheckBox>(&d, gatedesk::IDC_WORK_OFFLINE)->isChecked());
    EXPECT_EQ(d.GetDlgItemText(gatedesk::IDC_OPENDB_USER), "admin");
    EXPECT_EQ(d.GetDlgItemText(gatedesk::IDC_OPENDB_PASSWORD), "");
    typeText(&d, gatedesk::IDC_OPENDB_PASSWORD, "s3cret");
    clickItem(&d, plat::ui::IDOK);
  });
  frame_->CommandAction(cmd::kHistoryFirst)->trigger();
  EXPECT_EQ(m.pending(), 0u);
  ASSERT_TRUE(doc().IsOpen());
  ASSERT_EQ(list().GetItemCount(), 2);
  EXPECT_EQ(list().GetItemText(0, 2), "munich.example");
  EXPECT_EQ(list().GetSelectedRows(), std::vector<int>{0});
  EXPECT_EQ(doc().Database().records.records(), stored);
  EXPECT_EQ(script_.unanswered(), 0u);
}

// Online, the database is made on the server that the dialog names (this
// machine first), in a data folder that the server lists, and opened again
// from the server's list.
TEST_F(DocumentTest, OnlineADatabaseIsMadeOnTheServerAndOpenedFromItsList) {
  const auto pick = [](gatedesk::CServerDatabasesDlg& d, const std::string& entry) {
    auto* list = d.findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    const auto found = list->findItems(QString::fromStdString(entry), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << entry;
    list->setCurrentItem(found[0]);
  };
  Modals m;
  m.on<gatedesk::CNewDatabaseDlg>([](gatedesk::CNewDatabaseDlg& d) {
    EXPECT_FALSE(plat::ui::dlgItem<QCheckBox>(&d, gatedesk::IDC_WORK_OFFLINE)->isChecked());
    EXPECT_EQ(d.GetDlgItemText(gatedesk::IDC_NEWDB_SERVER), "localhost");
    clickItem(&d, gatedesk::IDC_NEWDB_FILE_BROWSE);
    EXPECT_EQ(d.GetDlgItemText(gatedesk::IDC_NEWDB_FILE), "C:\\gw\\online.gwd");
    EXPECT_EQ(d.GetDlgItemText(gatedesk::IDC_NEWDB_LOG), "C:\\gw\\online.gwl");
    typeText(&d, gatedesk::IDC_NEWDB_USER, "admin");
    typeText(&d, gatedesk::IDC_NEWDB_PASSWORD, "s3cret");
    typeText(&d, gatedesk::IDC_NEWDB_RETYPE, "s3cret");
    clickItem(&d, plat::ui::IDOK);
  });
  m.on<gatedesk::CServerDatabasesDlg>([&](gatedesk::CServerDatabasesDlg& d) {
    pick(d, "C:\\gw\\");
    EXPECT_EQ(d.GetDlgItemText(gatedesk::IDC_SERVERDB_NAME), "C:\\gw\\");
    typeText(&d, gatedesk::IDC_SERVERDB_NAME, "C:\\gw\\online");
    clickItem(&d, plat::ui::IDOK);
  });
  script_.messageBox(box::Ok, "Database created successfully.");
  command(cmd::kDbNew);
  EXPECT_EQ(m.pending(), 0u);
  EXPECT_TRUE(plat::path::exists(dbFile("online.gwd")));
  EXPECT_EQ(frame_->windowTitle().toStdString(), "Telvora Gateway Manager [ C:\\gw\\online.gwd ]");
  command(cmd::kDbClose);

  Modals o;
  o.on<gatedesk::COpenDatabaseDlg>([](gatedesk::COpenDatabaseDlg& d) {
    auto* offline = plat::ui::dlgItem<QCheckBox>(&d, gatedesk::IDC_WORK_OFFLINE);
    if (offline->isChecked()) clickItem(&d, gatedesk::IDC_WORK_OFFLINE);
    typeText(&d, gatedesk::IDC_OPENDB_SERVER, "localhost");
    clickItem(&d, gatedesk::IDC_OPENDB_FILE_BROWSE);
    EXPECT_EQ(d.GetDlgItemText(gatedesk::IDC_OPENDB_FILE), "C:\\gw\\online.gwd");
    typeText(&d, gatedesk::IDC_OPENDB_USER, "admin");
    typeText(&d, gatedesk::IDC_OPENDB_PASSWORD, "s3cret");
    clickItem(&d, plat::ui::IDOK);
  });
  o.on<gatedesk::CServerDatabasesDlg>([&](gatedesk::CServerDatabasesDlg& d) {
    pick(d, "C:\\gw\\online.gwd");
    clickItem(&d, plat::ui::IDOK);
  });
  script_.messageBox(box::Ok, "Note: This Telvora Gateway Database is empty");
  command(cmd::kDbOpen);
  EXPECT_EQ(o.pending(), 0u);
  EXPECT_TRUE(doc().IsOpen());
  EXPECT_EQ(script_.unanswered(), 0u);
}

TEST_F(DocumentTest, OpenGivesThreeAttemptsAndCancelEndsIt) {
  createDatabase("three.gwd");
  command(cmd::kDbClose);

  // Wrong user, then a wrong password twice over the same connection.
  Modals m;
  answerOpen(m, "three.gwd", "root", "s3cret");
  answerOpen(m, "three.gwd", "admin", "wrong");
  answerOpen(m, "three.gwd", "admin", "S3CRET");
  script_.messageBox(box::Ok, "Incorrect User Name")
      .messageBox(box::Ok, "Password is not correct.")
      .messageBox(box::Ok, "Password is not correct.")
      .messageBox(box::Ok, "Failed to open the database.");
  command(cmd::kDbOpen);
  EXPECT_EQ(m.pending(), 0u);
  EXPECT_FALSE(doc().IsOpen());
  EXPECT_FALSE(doc().HasDatabaseName());

  // Cancel on the first showing says nothing; on the second it says so.
  Modals first;
  answerOpen(first, "", "", "", false);
  command(cmd::kDbOpen);
  Modals second;
  answerOpen(second, "missing.gwd", "admin", "s3cret");
  answerOpen(second, "", "", "", false);
  script_.messageBox(box::Ok, "Unable to open Gateway Database File     \n\nC:\\gw\\missing.gwd\n\nEither this file")
      .messageBox(box::Ok, "Open DB is canceled.");
  command(cmd::kDbOpen);
  EXPECT_EQ(second.pending(), 0u);

  // The note of an empty database, and its empty list.
  Modals third;
  answerOpen(third, "three.gwd", "admin", "s3cret");
  script_.messageBox(box::Ok, "Note: This Telvora Gateway Database is empty");
  command(cmd::kDbOpen);
  EXPECT_TRUE(doc().IsOpen());
  EXPECT_EQ(list().GetItemCount(), 0);
  EXPECT_EQ(script_.unanswered(), 0u);
}

TEST_F(DocumentTest, AClearPasswordHeaderIsAcceptedAndHashedAtTheNextSave) {
  gatedb::GatewayRecord r = gatedb::fixture::makeRecord(7, "Old", "old.example", "1", "212");
  ASSERT_TRUE(gatedb::fixture::writeDatabase(dbFile("old.gwd"), {r}));
  {
    std::vector<uint8_t> bytes = fileBytes(dbFile("old.gwd"));
    std::memcpy(bytes.data() + 216, "keeper", 6);
    std::memcpy(bytes.data() + 236, "plain", 5);
    ASSERT_EQ(plat::file::replaceContent(dbFile("old.gwd"), bytes), plat::file::Status::Ok);
  }
  Modals m;
  answerOpen(m, "old.gwd", "keeper", "plain");
  command(cmd::kDbOpen);
  ASSERT_TRUE(doc().IsOpen());
  ASSERT_EQ(list().GetItemCount(), 1);
  save();
  const std::vector<uint8_t> bytes = fileBytes(dbFile("old.gwd"));
  gatedesk::DbHeader header;
  std::copy_n(bytes.begin(), header.size(), header.begin());
  EXPECT_TRUE(gatedesk::ReadDbHeader(header).hasHash);
  EXPECT_EQ(bytes[236], 0);
  EXPECT_TRUE(gatedesk::PasswordMatches(header, "plain"));
  EXPECT_EQ(script_.unanswered(), 0u);
}

// A logout with changes not saved: no one answers the question about them,
// whose Cancel would keep the program for good.  Changes no one confirmed
// are not written to the database others use: they are kept in a new file
// of the unsent folder in the database file's own form (header and
// records, the password as its hash), the program says where, and ends.
TEST_F(DocumentTest, ALogoutKeepsTheChangesNotSavedInADatabaseFileOfTheirOwn) {
  createDatabase("logout.gwd");
  addGateway({"Rome", "relay", "rome.example", "39", "6", "42"});
  const std::string told = logOut();
  EXPECT_LT(fileBytes(dbFile("logout.gwd")).size(), gatedesk::kDbHeaderSize + gatedesk::kDbRecordSize) << told;
  std::string path;
  const std::vector<uint8_t> bytes = keptFile(path);
  const std::string name = std::filesystem::path(path).filename().string();
  EXPECT_EQ(name.rfind("Unsent-GateDesk-logout-", 0), 0u) << name;
  EXPECT_EQ(std::filesystem::path(path).extension(), ".gwd");
  EXPECT_NE(told.find("logout.gwd\" are not saved; they were kept in " + path + ".\n"), std::string::npos) << told;
  ASSERT_EQ(bytes.size(), gatedesk::kDbHeaderSize + gatedesk::kDbRecordSize);
  gatedesk::DbHeader header;
  std::copy_n(bytes.begin(), header.size(), header.begin());
  const gatedesk::DbHeaderFields f = gatedesk::ReadDbHeader(header);
  EXPECT_EQ(f.version, 2);
  EXPECT_EQ(f.recordCount, 1);
  EXPECT_EQ(f.owner, "admin");
  EXPECT_TRUE(f.hasHash);
  EXPECT_TRUE(gatedesk::PasswordMatches(header, "s3cret"));
  std::vector<gatedesk::GatewayInfo> records;
  gatedesk::UnpackGatewayRecords(std::span(bytes).subspan(header.size()), records);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].name, "Rome");
  EXPECT_EQ(records[0].smtpHostDomain, "rome.example");
  EXPECT_EQ(script_.unanswered(), 0u);
}

// A logout while the Add Gateway sheet stands open: the close waits until
// the sheet is cancelled and its command is over, and the gateway typed in
// it, unchecked, is kept with the changes made before.
TEST_F(DocumentTest, ALogoutAtTheGatewaySheetKeepsWhatWasTypedInIt) {
  createDatabase("typed.gwd");
  addGateway({"Rome", "relay", "rome.example", "39", "6", "42"});
  Modals m;
  m.on<GWInfoSheet>([](GWInfoSheet& s) {
    pageType(s.general, gatedesk::IDC_GW_NAME, "Oslo");
    pageType(s.general, gatedesk::IDC_GW_DOMAIN, "oslo.example");
    ::raise(SIGTERM);
  });
  const std::string told = logOut([&] { frame_->command(cmd::kAddGateway); });
  EXPECT_NE(told.find("The session ends: \"Add Gateway\" is cancelled."), std::string::npos) << told;
  std::string path;
  const std::vector<uint8_t> bytes = keptFile(path);
  ASSERT_EQ(bytes.size(), gatedesk::kDbHeaderSize + 2 * gatedesk::kDbRecordSize) << told;
  std::vector<gatedesk::GatewayInfo> records;
  gatedesk::UnpackGatewayRecords(std::span(bytes).subspan(gatedesk::kDbHeaderSize), records);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].name, "Rome");
  EXPECT_EQ(records[1].name, "Oslo");
  EXPECT_EQ(records[1].smtpHostDomain, "oslo.example");
  EXPECT_EQ(records[1].id, records[0].id + 1);
  EXPECT_EQ(script_.unanswered(), 0u);
}

// The usual way to edit a gateway, a double-click on its row, is a command
// of the frame as the menus are: a logout in the Edit sheet waits for the
// sheet too, and the fields typed in it are kept in place of the record's.
TEST_F(DocumentTest, ALogoutAtTheSheetADoubleClickOpenedKeepsTheEditedGateway) {
  createDatabase("edited.gwd");
  addGateway({"Rome", "relay", "rome.example", "39", "6", "42"});
  Modals m;
  m.on<GWInfoSheet>([this](GWInfoSheet& s) {
    pageType(s.general, gatedesk::IDC_GW_DOMAIN, "roma.example");
    ::raise(SIGTERM);
    // The logout cancels the sheet; a frame that closed under it instead
    // would leave it open for good.
    EXPECT_TRUE(testkit::waitUntil([&] {
      QCoreApplication::processEvents();
      return !s.isVisible() || !frame_->isVisible();
    }));
    if (s.isVisible()) {
      ADD_FAILURE() << "the frame closed while the Edit sheet stood open";
      s.cancelButton()->click();
    }
  });
  const std::string told = logOut(
      [&] { QTest::mouseDClick(list().viewport(), Qt::LeftButton, Qt::NoModifier, list().GetItemRect(0).center()); });
  EXPECT_NE(told.find("The session ends: \"Edit Gateway Information\" is cancelled."), std::string::npos) << told;
  std::string path;
  const std::vector<uint8_t> bytes = keptFile(path);
  ASSERT_EQ(bytes.size(), gatedesk::kDbHeaderSize + gatedesk::kDbRecordSize) << told;
  std::vector<gatedesk::GatewayInfo> records;
  gatedesk::UnpackGatewayRecords(std::span(bytes).subspan(gatedesk::kDbHeaderSize), records);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].name, "Rome");
  EXPECT_EQ(records[0].smtpHostDomain, "roma.example");
  EXPECT_EQ(m.pending(), 0u);
  EXPECT_EQ(script_.unanswered(), 0u);
}

TEST_F(DocumentTest, ExitAsksAboutChangesAndCancelKeepsTheProgram) {
  createDatabase("exit.gwd");
  addGateway({"Rome", "relay", "rome.example", "39", "6", "42"});
  script_.messageBox(box::Cancel, "Save your changes to the Database?");
  frame_->close();
  EXPECT_TRUE(frame_->isVisible());
  EXPECT_TRUE(doc().IsOpen());

  script_.messageBox(box::Yes, "Save your changes to the Database?")
      .messageBox(box::Ok, "Database update completed successfully.");
  frame_->close();
  EXPECT_FALSE(frame_->isVisible());
  EXPECT_EQ(fileBytes(dbFile("exit.gwd")).size(), gatedesk::kDbHeaderSize + gatedesk::kDbRecordSize);
  // The history file holds the database now.
  std::vector<gatedesk::HistoryEntry> saved;
  ASSERT_TRUE(gatedesk::DecodeHistory(fileBytes(root_.path() + "/gwdb.his"), saved));
  EXPECT_EQ(saved, (std::vector<gatedesk::HistoryEntry>{{dbName("exit.gwd"), kServer, "admin", "1"}}));
  EXPECT_EQ(script_.unanswered(), 0u);
}

// While the manager holds its copy, sends go through the server's routing,
// which counts each use in the stored record; a save keeps those counts,
// except where the manager itself set a counter back (a new gateway for
// the same number starts the used ones afresh).
TEST_F(DocumentTest, ASaveKeepsTheUsesTheRoutingCountedMeanwhile) {
  createDatabase("routes.gwd");
  addGateway({"Munich", "relay1", "munich.example", "49", "89", "1"});
  addGateway({"Paris", "relay2", "paris.example", "33", "1", "2"});
  save();
  auto route = [&](const char* country, const char* area, int times) {
    CStoreClient c;
    ASSERT_EQ(c.Connect("127.0.0.1", nullptr), gatedb::S_OK);
    ASSERT_TRUE(testkit::waitUntil([&] { return c.OpenDB(dbName("routes.gwd").c_str(), 1, 0) == gatedb::kOpened; },
                                   std::chrono::seconds(10)));
    auto key = gatedb::fixture::codeKey(country, area);
    for (int i = 0; i < times; ++i) {
      char* found = nullptr;
      uint32_t status = 0;
      ASSERT_EQ(c.QueryCode(key.data(), &found, status, gatedb::kLeastUsed), gatedb::S_OK);
      c.ClearArray(found);
    }
    c.Disconnect();
  };
  auto storedCounters = [&] {
    const std::vector<uint8_t> bytes = fileBytes(dbFile("routes.gwd"));
    std::vector<gatedesk::GatewayInfo> stored;
    gatedesk::UnpackGatewayRecords(std::span(bytes).subspan(gatedesk::kDbHeaderSize), stored);
    std::vector<int32_t> counters;
    for (const auto& r : stored) counters.push_back(r.usageCounter);
    return counters;
  };
  route("49", "89", 3);
  route("33", "1", 2);
  ASSERT_EQ(storedCounters(), (std::vector<int32_t>{3, 2}));
  // An edit of another field, and a gateway for another number.
  addGateway({"Oslo", "relay3", "oslo.example", "47", "2", "3"});
  save();
  EXPECT_EQ(storedCounters(), (std::vector<int32_t>{3, 2, 0}));
  // The counts read at this save are the manager's own now: a new gateway
  // for Munich's number sets Munich's back, Paris keeps its later uses.
  route("33", "1", 1);
  addGateway({"Munich 2", "relay4", "munich2.example", "49", "89", "4"});
  save();
  EXPECT_EQ(storedCounters(), (std::vector<int32_t>{0, 3, 0, 0}));
  // Uses counted after the last save, where this copy still shows 0: a new
  // gateway for that number sets them back all the same, so that the two
  // share the next faxes; the save after keeps the routing's counts again.
  route("47", "2", 3);
  ASSERT_EQ(storedCounters(), (std::vector<int32_t>{0, 3, 3, 0}));
  addGateway({"Oslo 2", "relay5", "oslo2.example", "47", "2", "5"});
  save();
  EXPECT_EQ(storedCounters(), (std::vector<int32_t>{0, 3, 0, 0, 0}));
  route("47", "2", 2);
  addGateway({"Rome", "relay6", "rome.example", "39", "6", "6"});
  save();
  EXPECT_EQ(storedCounters(), (std::vector<int32_t>{0, 3, 1, 0, 1, 0}));
  EXPECT_EQ(script_.unanswered(), 0u);
}

TEST_F(DocumentTest, TheHistoryKeepsTenEntriesAndOneEntryPerDatabase) {
  for (int i = 0; i < 10; ++i) history_.entries.push_back({"db" + std::to_string(i), "s", "o", "0"});
  frame_->BuildHistoryMenu();
  createDatabase("eleventh.gwd");
  command(cmd::kDbClose);
  createDatabase("eleventh2.gwd");
  addGateway({"Oslo", "relay", "oslo.example", "47", "2", "1"});
  script_.messageBox(box::No, "Save your changes to the Database?");
  command(cmd::kDbClose);
  ASSERT_EQ(history_.entries.size(), 10u);
  EXPECT_EQ(history_.entries[8].database, "db8");
  EXPECT_EQ(history_.entries[9].database, dbName("eleventh2.gwd"));
  EXPECT_EQ(history_.entries[9].recordCount, "1");
  int items = 0;
  for (QAction* a : frame_->HistoryMenu()->actions()) {
    const int id = a->objectName().toInt();
    if (id >= cmd::kHistoryFirst && id <= cmd::kHistoryLast) ++items;
  }
  EXPECT_EQ(items, 10);
  EXPECT_EQ(script_.unanswered(), 0u);
}

TEST_F(DocumentTest, ALostServerOffersRetryUntilCancelled) {
  reg::Key key;
  ASSERT_EQ(reg::Key::open(reg::Hive::LocalMachine, storeclient::kClientKey, key), reg::Result::Ok);
  key.setDword("RequestPort", static_cast<uint32_t>(testkit::freeLoopbackPort()));
  key.setDword("Timeout", 500);
  Modals m;
  answerNew(m, "nowhere.gwd", "admin", "pw");
  script_.messageBox(box::Retry, "Failed to establish connection to Gateway Server.")
      .messageBox(box::Cancel, "Failed to establish connection to Gateway Server.");
  command(cmd::kDbNew);
  EXPECT_FALSE(doc().IsOpen());
  EXPECT_TRUE(doc().ServerName().empty());
  EXPECT_EQ(frame_->statusBar()->currentMessage().toStdString(), "Ready");
  EXPECT_EQ(script_.unanswered(), 0u);
}

TEST_F(DocumentTest, AttributeChangesAreAppliedAtSave) {
  createDatabase("attr.gwd");
  command(cmd::kDbAttributes);
  gatedesk::CDatabaseInfoDlg* info = doc().InfoWindow();
  ASSERT_NE(info, nullptr);
  ASSERT_TRUE(info->isVisible());
  EXPECT_EQ(info->GetDlgItemText(gatedesk::IDC_INFO_OWNER), "admin");
  EXPECT_EQ(info->GetDlgItemText(gatedesk::IDC_INFO_COUNT), "0");
  Modals m;
  m.on<gatedesk::CChangePasswordDlg>([](gatedesk::CChangePasswordDlg& d) {
    typeText(&d, gatedesk::IDC_PWD_OLD, "s3cret");
    typeText(&d, gatedesk::IDC_PWD_NEW, "n3w");
    typeText(&d, gatedesk::IDC_PWD_REPEAT, "n3w");
    clickItem(&d, plat::ui::IDOK);
  });
  m.on<gatedesk::CChangeUserDlg>([](gatedesk::CChangeUserDlg& d) {
    typeText(&d, gatedesk::IDC_USER_NEW, "boss");
    clickItem(&d, plat::ui::IDOK);
  });
  script_.messageBox(box::Ok, "Changes will be applied after database is saved.")
      .messageBox(box::Ok, "Changes will be applied after database is saved.");
  clickItem(info, gatedesk::IDC_INFO_CHANGE_PASSWORD);
  clickItem(info, gatedesk::IDC_INFO_CHANGE_USER);
  clickItem(info, plat::ui::IDOK);
  EXPECT_FALSE(info->isVisible());
  EXPECT_EQ(doc().Database().owner, "admin");  // not before the save
  save();
  EXPECT_EQ(doc().Database().owner, "boss");
  reg::Key key;
  std::string user;
  ASSERT_EQ(reg::Key::open(reg::Hive::LocalMachine, gatedesk::kManagerKey, key), reg::Result::Ok);
  key.queryString("ActiveUser", user);
  EXPECT_EQ(user, "boss");
  const std::vector<uint8_t> bytes = fileBytes(dbFile("attr.gwd"));
  gatedesk::DbHeader header;
  std::copy_n(bytes.begin(), header.size(), header.begin());
  EXPECT_EQ(gatedesk::ReadDbHeader(header).owner, "boss");
  EXPECT_TRUE(gatedesk::PasswordMatches(header, "n3w"));
  EXPECT_EQ(script_.unanswered(), 0u);
}

// A record list the server does not store after the header went in: the
// user is told the database was not updated, so its header (owner,
// password, count) is put back as it was, and the changes wait for the
// next save.
TEST_F(DocumentTest, ARecordListThatIsNotStoredLeavesTheHeaderAsItWas) {
  createDatabase("kept.gwd");
  const std::vector<uint8_t> before = fileBytes(dbFile("kept.gwd"));
  addGateway({"Lima", "relay", "lima.example", "51", "1", "2"});
  struct ListRefused : CStoreClient {
    gatedb::HRESULT SetRecordList(const char*, uint32_t) override { return gatedb::E_FAIL; }
  };
  doc().makeClient = [] { return std::make_unique<ListRefused>(); };
  script_.messageBox(box::Ok, "Database was not updated.");
  keys(Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(fileBytes(dbFile("kept.gwd")), before);
  EXPECT_TRUE(doc().Unsaved());

  doc().makeClient = [] { return std::make_unique<CStoreClient>(); };
  save();
  EXPECT_EQ(fileBytes(dbFile("kept.gwd")).size(), gatedesk::kDbHeaderSize + gatedesk::kDbRecordSize);
  EXPECT_EQ(script_.unanswered(), 0u);
}

// An answer of the server that waits until the window's thread lets it go.
// Bounded, so that a window that does not run fails rather than hangs.
struct Gate {
  void pass() {
    std::unique_lock lock(m);
    waiting = true;
    cv.wait_for(lock, std::chrono::seconds(20), [this] { return open; });
    waiting = false;
  }
  // An answer is held at the gate now.
  bool holding() {
    std::lock_guard lock(m);
    return waiting;
  }
  void release() {
    std::lock_guard lock(m);
    open = true;
    cv.notify_all();
  }
  std::mutex m;
  std::condition_variable cv;
  bool open = false, waiting = false;
};

// The record list comes at the server's pace, minutes for a large
// database: while it is on its way the window goes on painting under the
// wait cursor (a timer of this thread runs) with its status bar saying what
// it waits for, and a close asked for then waits until the database is in
// and closes it as usual; the status bar says "Ready" again.
TEST_F(DocumentTest, TheWindowPaintsWhileTheRecordsComeAndACloseWaitsForThem) {
  auto gate = std::make_shared<Gate>();
  struct SlowList : CStoreClient {
    explicit SlowList(std::shared_ptr<Gate> g) : gate(std::move(g)) {}
    gatedb::HRESULT GetRecordList(char** out, uint32_t& status, uint32_t& length) override {
      gate->pass();
      return CStoreClient::GetRecordList(out, status, length);
    }
    std::shared_ptr<Gate> gate;
  };
  doc().makeClient = [gate] { return std::make_unique<SlowList>(gate); };
  bool ranWhileLoading = false, waitCursor = false, stayedOpen = false;
  std::string statusWhileLoading;
  QTimer during;
  QObject::connect(&during, &QTimer::timeout, [&] {
    if (!gate->holding()) return;
    during.stop();
    ranWhileLoading = true;
    waitCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    statusWhileLoading = frame_->statusBar()->currentMessage().toStdString();
    frame_->close();
    stayedOpen = frame_->isVisible();
    gate->release();
  });
  during.start(5);
  std::vector<gatedesk::GatewayInfo> records(2);
  records[0].id = 1, records[0].name = "Oslo";
  records[1].id = 2, records[1].name = "Rome";
  writeDatabase("slow.gwd", records);
  Modals m;
  answerOpen(m, "slow.gwd", "admin", "s3cret");
  command(cmd::kDbOpen);
  EXPECT_TRUE(ranWhileLoading);
  EXPECT_TRUE(waitCursor);
  EXPECT_EQ(statusWhileLoading, "Getting the gateway records from the Gateway Server...");
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(frame_->statusBar()->currentMessage().toStdString(), "Ready");
  // The close came once the rows were in: no changes, so no question, and
  // the database went to the history.
  EXPECT_FALSE(frame_->isVisible());
  EXPECT_EQ(history_.entries, (std::vector<gatedesk::HistoryEntry>{{dbName("slow.gwd"), kServer, "admin", "2"}}));
  EXPECT_EQ(script_.unanswered(), 0u);
}

// A server that takes the connection but is slow to answer (up to the
// client's time-out) holds the connection and the database's open as well:
// the window paints meanwhile under the wait cursor, its status bar says
// what it waits for, and a close asked for then waits until the database
// is in and closes it as usual.
TEST_F(DocumentTest, TheWindowPaintsWhileTheServerIsSlowToConnectOrOpen) {
  enum class Slow { Connect, Open };
  struct SlowServer : CStoreClient {
    SlowServer(std::shared_ptr<Gate> g, Slow s) : gate(std::move(g)), slow(s) {}
    gatedb::HRESULT Connect(const char* host, const char* fallbackHost) override {
      if (slow == Slow::Connect) gate->pass();
      return CStoreClient::Connect(host, fallbackHost);
    }
    gatedb::HRESULT OpenDB(const char* path, int openExisting, int readOnly) override {
      if (slow == Slow::Open) gate->pass();
      return CStoreClient::OpenDB(path, openExisting, readOnly);
    }
    std::shared_ptr<Gate> gate;
    Slow slow;
  };
  std::vector<gatedesk::GatewayInfo> records(1);
  records[0].id = 1, records[0].name = "Oslo";
  writeDatabase("late.gwd", records);
  for (const Slow slow : {Slow::Connect, Slow::Open}) {
    SCOPED_TRACE(slow == Slow::Connect ? "connect" : "open");
    history_.entries.clear();
    frame_->show();
    auto gate = std::make_shared<Gate>();
    doc().makeClient = [gate, slow] { return std::make_unique<SlowServer>(gate, slow); };
    bool waitCursor = false, stayedOpen = false;
    std::string status;
    const testkit::RepaintWhileWaiting during(*frame_, [&] { return gate->holding(); }, [&] {
      waitCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
      status = frame_->statusBar()->currentMessage().toStdString();
      frame_->close();
      stayedOpen = frame_->isVisible();
      gate->release();
    });
    Modals m;
    answerOpen(m, "late.gwd", "admin", "s3cret");
    command(cmd::kDbOpen);
    EXPECT_TRUE(during.repainted());
    EXPECT_TRUE(waitCursor);
    EXPECT_EQ(status, slow == Slow::Connect ? "Connecting to the Gateway Server..."
                                            : "Opening the database on the Gateway Server...");
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(frame_->statusBar()->currentMessage().toStdString(), "Ready");
    EXPECT_FALSE(frame_->isVisible());
    EXPECT_EQ(history_.entries, (std::vector<gatedesk::HistoryEntry>{{dbName("late.gwd"), kServer, "admin", "1"}}));
    EXPECT_EQ(script_.unanswered(), 0u);
  }
}

// The server lets a session's database file go a moment after the client
// left, and on a loaded machine that can take more than a second: the
// next command on the same file (Open, New, Save) asks again until the
// file is free, the status bar saying what it waits for, and goes on as
// usual.
TEST_F(DocumentTest, TheFileTheLastSessionHeldIsWaitedForUntilTheServerLetsItGo) {
  struct Held {
    // Held for a while from the first ask on.
    bool stillHeld() {
      std::lock_guard lock(m);
      const auto now = std::chrono::steady_clock::now();
      if (!asked) until = now + std::chrono::milliseconds(1500), asked = true;
      return now < until;
    }
    bool holding() {
      std::lock_guard lock(m);
      return asked && std::chrono::steady_clock::now() < until;
    }
    std::mutex m;
    bool asked = false;
    std::chrono::steady_clock::time_point until;
  };
  struct LateRelease : CStoreClient {
    explicit LateRelease(std::shared_ptr<Held> h) : held(std::move(h)) {}
    gatedb::HRESULT OpenDB(const char* path, int openExisting, int readOnly) override {
      return held->stillHeld() ? 9 : CStoreClient::OpenDB(path, openExisting, readOnly);
    }
    std::shared_ptr<Held> held;
  };
  enum class Next { Open, New, Save };
  for (const Next next : {Next::Open, Next::New, Next::Save}) {
    SCOPED_TRACE(next == Next::Open ? "open" : next == Next::New ? "new" : "save");
    const std::string file = next == Next::Open ? "held-open.gwd" : next == Next::New ? "held-new.gwd" : "held-save.gwd";
    createDatabase(file);
    if (next == Next::Save) addGateway({"Lima", "relay", "lima.example", "51", "1", "2"});
    else command(cmd::kDbClose);
    auto held = std::make_shared<Held>();
    doc().makeClient = [held] { return std::make_unique<LateRelease>(held); };
    std::string status;
    QTimer during;
    QObject::connect(&during, &QTimer::timeout, [&] {
      if (held->holding()) status = frame_->statusBar()->currentMessage().toStdString();
    });
    during.start(5);
    Modals m;
    switch (next) {
      case Next::Open:
        answerOpen(m, file, "admin", "s3cret");
        script_.messageBox(box::Ok, "Note: This Telvora Gateway Database is empty");
        command(cmd::kDbOpen);
        EXPECT_TRUE(doc().IsOpen());
        break;
      case Next::New:
        createDatabase(file);
        EXPECT_TRUE(doc().IsOpen());
        break;
      case Next::Save:
        save();
        EXPECT_FALSE(doc().Unsaved());
        break;
    }
    during.stop();
    EXPECT_FALSE(held->holding());
    EXPECT_EQ(status, next == Next::New ? "Creating the database on the Gateway Server..."
                                        : "Opening the database on the Gateway Server...");
    EXPECT_EQ(frame_->statusBar()->currentMessage().toStdString(), "Ready");
    EXPECT_EQ(script_.unanswered(), 0u);
    doc().makeClient = [] { return std::make_unique<CStoreClient>(); };
    if (next != Next::Save) command(cmd::kDbClose);
  }
}

// A Save chosen from the list's pop-up menu waits for the server as the
// menu bar's does: a close asked for meanwhile closes the window once the
// records are stored, not at the user's next command.
TEST_F(DocumentTest, ACloseDuringASaveFromTheListsMenuClosesOnceItIsStored) {
  createDatabase("menu.gwd");
  addGateway({"Lima", "relay", "lima.example", "51", "1", "2"});
  auto gate = std::make_shared<Gate>();
  struct SlowStore : CStoreClient {
    explicit SlowStore(std::shared_ptr<Gate> g) : gate(std::move(g)) {}
    gatedb::HRESULT SetRecordList(const char* list, uint32_t length) override {
      gate->pass();
      return CStoreClient::SetRecordList(list, length);
    }
    std::shared_ptr<Gate> gate;
  };
  doc().makeClient = [gate] { return std::make_unique<SlowStore>(gate); };
  frame_->show();
  bool stayedOpen = false;
  const testkit::RepaintWhileWaiting during(*frame_, [&] { return gate->holding(); }, [&] {
    frame_->close();
    stayedOpen = frame_->isVisible();
    gate->release();
  });
  QTimer pick;
  QObject::connect(&pick, &QTimer::timeout, [&pick] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      pick.stop();
      QTest::keyClick(menu, Qt::Key_S);
    }
  });
  pick.start(5);
  script_.messageBox(box::Ok, "Database update completed successfully.");
  view().OnContextMenu(-1, QPoint(10, 10));
  EXPECT_TRUE(stayedOpen);
  EXPECT_FALSE(doc().Unsaved());
  EXPECT_FALSE(frame_->isVisible());
  EXPECT_EQ(script_.unanswered(), 0u);
}

TEST_F(DocumentTest, SaveAsToADatabaseThatCannotBeMadeKeepsThePrevious) {
  createDatabase("first.gwd");
  addGateway({"Lima", "relay", "lima.example", "51", "1", "2"});
  Modals m;
  answerNew(m, "../../outside.gwd", "other", "pw2");
  script_.messageBox(box::Ok, "Failed to open the database.");
  command(cmd::kDbSaveAs);
  EXPECT_EQ(doc().Database().name, dbName("first.gwd"));
  EXPECT_EQ(doc().Database().owner, "admin");
  EXPECT_EQ(doc().ServerName(), kServer);
  EXPECT_TRUE(doc().Unsaved());

  Modals again;
  answerNew(again, "second.gwd", "other", "pw2");
  script_.messageBox(box::Ok, "Database update completed successfully.");
  command(cmd::kDbSaveAs);
  EXPECT_EQ(frame_->windowTitle().toStdString(), "Telvora Gateway Manager [ " + dbName("second.gwd") + " ]");
  EXPECT_EQ(fileBytes(dbFile("second.gwd")).size(), gatedesk::kDbHeaderSize + gatedesk::kDbRecordSize);
  EXPECT_FALSE(doc().Unsaved());
  EXPECT_EQ(script_.unanswered(), 0u);
}

TEST_F(DocumentTest, NoToThePreviousDatabaseDropsItWithoutAHistoryEntry) {
  createDatabase("drop.gwd");
  addGateway({"Kiev", "relay", "kiev.example", "380", "44", "3"});
  command(cmd::kDbAttributes);
  ASSERT_NE(doc().InfoWindow(), nullptr);
  Modals m;
  answerOpen(m, "", "", "", false);
  script_.messageBox(box::No, "Save the previous Database?");
  command(cmd::kDbOpen);
  EXPECT_EQ(m.pending(), 0u);
  // The attributes window forgets the dropped database's name, owner and
  // password as a Close does.
  const gatedesk::CDatabaseInfoDlg& info = *doc().InfoWindow();
  EXPECT_FALSE(info.m_filled);
  EXPECT_TRUE(info.m_appliedOwner.empty());
  EXPECT_TRUE(info.m_password.empty());
  EXPECT_EQ(list().GetItemCount(), 0);
  EXPECT_EQ(frame_->windowTitle().toStdString(), "Telvora Gateway Manager");
  EXPECT_TRUE(history_.entries.empty());
  // New is offered again once the name is gone.
  EXPECT_TRUE(frame_->CommandAction(cmd::kDbNew)->isEnabled());
  // The declined changes are not asked about again: the next database
  // closes without a question.
  EXPECT_FALSE(doc().Unsaved());
  createDatabase("next.gwd");
  command(cmd::kDbClose);
  EXPECT_EQ(history_.entries.size(), 1u);
  EXPECT_EQ(script_.unanswered(), 0u);
}

TEST_F(DocumentTest, WorkingListsAreCreatedAndOpened) {
  std::vector<std::string> shown;
  doc().runAutoDialListWindow = [&shown](gatedesk::GatewayAutoDialList& l) { shown.push_back(l.model); };
  doc().runParametersWindow = [&shown](gatedesk::GatewayParametersList& l) {
    shown.push_back(l.path);
    return plat::ui::IDOK;
  };
  const std::string list = root_.at("fleet.gwa");
  script_.saveFile(list);
  Modals m;
  m.on<gatedesk::CChooseModelDlg>([](gatedesk::CChooseModelDlg& d) {
    EXPECT_EQ(d.windowTitle().toStdString(), "Choose Model");
    plat::ui::dlgItem<QComboBox>(&d, gatedesk::IDC_MODEL_LIST)->setCurrentIndex(3);
    clickItem(&d, plat::ui::IDOK);
  });
  command(cmd::kAutoDialNew);
  script_.openFile(list);
  command(cmd::kAutoDialOpen);
  EXPECT_EQ(shown, (std::vector<std::string>{"RZ-1600", "RZ-1600"}));
  script_.openFile(root_.at("reply.TXT")).messageBox(box::Ok, "Can not open the Auto-Dial List file.");
  command(cmd::kAutoDialOpen);

  const std::string params = root_.at("fleet.gwp");
  script_.saveFile(params);
  command(cmd::kParametersNew);
  ASSERT_EQ(shown.size(), 3u);
  gatedesk::GatewayParametersList read;
  EXPECT_TRUE(read.Read(params));
  EXPECT_EQ(script_.unanswered(), 0u);
}

}  // namespace
}  // namespace gatedesktest
