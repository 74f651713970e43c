// Remote operations through a real mail server: the address, the model
// check, the remote-operation dialog with its registration, the mailed
// script; the journal file and the tool launches.
#include <gatecommon/AutoDialList.h>
#include <gatedesk/AutoDialListDlg.h>
#include <gatedesk/Commands.h>
#include <gatedesk/GateDeskView.h>
#include <gatedesk/JournalDlg.h>
#include <gatedesk/MainFrame.h>
#include <gatedesk/RemoteDialogs.h>
#include <gatedesk/RemoteScript.h>
#include <plat/file.h>
#include <plat/registry.h>
#include <plat/ui/dialog_items.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <vornmfcx/CJListCtrl.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <testkit/mapi_test_support.h>
#include <testkit/wait.h>

#include "manager_fixture.h"

namespace gatedesktest {
namespace {

namespace cmd = gatedesk::cmd;
using gatedesk::CChooseModelDlg;
using gatedesk::CGatewayAddressDlg;
using gatedesk::CRemoteOperationDlg;

bool windowPublished() {
  reg::Key key;
  std::vector<uint8_t> value;
  return reg::Key::open(reg::Hive::LocalMachine, gatedesk::kManagerKey, key) == reg::Result::Ok &&
         key.queryBinary("hGateDeskOldWnd", value) == reg::Result::Ok && value.size() == 4;
}

bool remoteMutexFree() {
  plat::ipc::Mutex m;
  bool created = false;
  return plat::ipc::Mutex::create(gatedesk::kRemoteOperationMutex, false, m, &created) == plat::ipc::Result::Ok &&
         created;
}

// The lines of a script as the mail reader gives them back.
std::string lineFeeds(std::string s) {
  for (size_t at = s.find("\r\n"); at != std::string::npos; at = s.find("\r\n", at)) s.erase(at, 1);
  return s;
}

class RemoteTest : public mapitest::MailServerTest {
 protected:
  void SetUp() override {
    MailServerTest::SetUp();
    ASSERT_TRUE(plat::mapi::markInstalled());
    plat::ui::script::setFailureHandler([](const std::string& what) { ADD_FAILURE() << "unscripted: " << what; });
    reg::Key key;
    ASSERT_EQ(reg::Key::create(reg::Hive::LocalMachine, gatedesk::kManagerKey, key), reg::Result::Ok);
    key.setString("GateDeskInstallationPath", root_.path());
    frame_ = std::make_unique<gatedesk::CMainFrame>(history_, [](int) { return false; });
  }
  void TearDown() override {
    frame_.reset();
    plat::ui::script::setFailureHandler({});
  }
  void answerAddress(Modals& m, const std::string& address, const std::string& password, bool accept = true) {
    m.on<CGatewayAddressDlg>([=](CGatewayAddressDlg& d) {
      if (!accept) {
        clickItem(&d, plat::ui::IDCANCEL);
        return;
      }
      if (!address.empty()) typeText(&d, gatedesk::IDC_GWADDR_ADDRESS, address);
      typeText(&d, gatedesk::IDC_GWADDR_PASSWORD, password);
      clickItem(&d, plat::ui::IDOK);
    });
  }
  void answerModel(Modals& m, int index, std::string* title = nullptr) {
    m.on<CChooseModelDlg>([=](CChooseModelDlg& d) {
      if (title) *title = d.windowTitle().toStdString();
      auto* list = plat::ui::dlgItem<QComboBox>(&d, gatedesk::IDC_MODEL_LIST);
      list->setFocus();
      for (int i = 0; i < index; ++i) QTest::keyClick(list, Qt::Key_Down);
      clickItem(&d, plat::ui::IDOK);
    });
  }
  // Sends from the remote-operation dialog, noting what it showed.
  void answerSend(Modals& m, std::string* title = nullptr, bool* published = nullptr) {
    m.on<CRemoteOperationDlg>([=](CRemoteOperationDlg& d) {
      if (title) *title = d.windowTitle().toStdString();
      if (published) *published = windowPublished() && !remoteMutexFree();
      clickItem(&d, plat::ui::IDOK);
    });
  }
  void command(int id) { frame_->OnCommand(id); }
  std::vector<testkit::MailMessage> mails() {
    std::vector<testkit::MailMessage> out;
    for (const std::string& path : server_.messages()) out.push_back(testkit::readMail(path));
    return out;
  }

  plat::ui::script::Script script_;
  gatedesk::ManagerHistory history_;
  std::unique_ptr<gatedesk::CMainFrame> frame_;
};

TEST_F(RemoteTest, GetJournalMailsItsScriptAndReleasesTheRegistration) {
  Modals m;
  std::string modelTitle, title;
  bool published = false;
  answerAddress(m, "gw@berlin.example", "remote1");
  answerModel(m, 1, &modelTitle);
  answerSend(m, &title, &published);
  script_.messageBox(box::Ok, "Get Journal operation is done. \nYou'll receive the Journal via return E-mail.");
  command(cmd::kGetJournal);
  EXPECT_EQ(m.pending(), 0u);
  EXPECT_EQ(modelTitle, "Choose Model for Gateway (gw@berlin.example)");
  EXPECT_EQ(title, "Remote Operation : Get Journal");
  EXPECT_TRUE(published);
  EXPECT_FALSE(windowPublished());
  EXPECT_TRUE(remoteMutexFree());

  gatedesk::RemoteOperationScript expected;
  ASSERT_TRUE(gatedesk::BuildGetScript(gatedesk::kGetJournal, "remote1", expected));
  const std::vector<testkit::MailMessage> sent = mails();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].subject, expected.subject);
  EXPECT_EQ(sent[0].rcptTo, std::vector<std::string>{"gw@berlin.example"});
  EXPECT_EQ(script_.unanswered(), 0u);
}

TEST_F(RemoteTest, ModelsThatCannotRunAnOperationSendNothing) {
  const struct {
    int command;
    int model;
    const char* refusal;
  } cases[] = {
      {cmd::kGetJournal, 0, "Get Journal command is not available for model KV-5100."},
      {cmd::kGetParameters, 0, "Get Parameters command is not available for model KV-5100."},
      {cmd::kDeleteAutoDial, 1, "Delete Auto-Dial List command is not available for the selected model."},
  };
  for (const auto& c : cases) {
    Modals m;
    answerAddress(m, "gw@berlin.example", "remote1");
    answerModel(m, c.model);
    script_.messageBox(box::Ok, c.refusal);
    command(c.command);
    EXPECT_EQ(m.pending(), 0u) << c.refusal;
  }
  // Cancel in the address dialog ends a command without a word.
  Modals cancelled;
  answerAddress(cancelled, "", "", false);
  command(cmd::kGetAutoDial);
  // Deleting the list of a KV-5100 goes on to the mail.
  Modals del;
  answerAddress(del, "gw@old.example", "pw");
  answerModel(del, 0);
  answerSend(del);
  script_.messageBox(box::Ok, "the auto-dial list will be removed from the gateway.");
  command(cmd::kDeleteAutoDial);
  EXPECT_EQ(del.pending(), 0u);
  const std::vector<testkit::MailMessage> sent = mails();
  ASSERT_EQ(sent.size(), 1u);
  gatedesk::RemoteOperationScript expected;
  ASSERT_TRUE(gatedesk::BuildDeleteListScript("pw", expected));
  EXPECT_EQ(sent[0].subject, expected.subject);
  EXPECT_EQ(sent[0].body, lineFeeds(expected.body));
  EXPECT_EQ(script_.unanswered(), 0u);
}

TEST_F(RemoteTest, UpdateAutoDialListMailsTheListFile) {
  gatedesk::GatewayAutoDialList list;
  const std::string path = files_.at("office.gwa");
  ASSERT_TRUE(list.CreateNew(path, "KV-5200"));
  list.gatewayAlias = "Office";
  list.gatewayEmail = "gw@office.example";
  gatedesk::AutoDialEntry e;
  e.entryNumber = "001";
  e.stationName = "Sales";
  e.address = "0301234";
  list.entries.push_back(e);
  list.entryCount = 1;
  ASSERT_TRUE(list.Write());

  // A capital ending is no list file.
  script_.openFile(files_.at("office.GWA")).messageBox(box::Ok, "Can not open the Auto-Dial List file.");
  command(cmd::kUpdateAutoDial);

  script_.openFile(path);
  Modals m;
  m.on<CGatewayAddressDlg>([](CGatewayAddressDlg& d) {
    EXPECT_EQ(d.windowTitle().toStdString().rfind("Update Auto-Dial List - \"", 0), 0u);
    EXPECT_EQ(d.GetDlgItemText(gatedesk::IDC_GWADDR_ADDRESS), "Office");
    typeText(&d, gatedesk::IDC_GWADDR_PASSWORD, "pw5");
    clickItem(&d, plat::ui::IDOK);
  });
  std::string title;
  answerSend(m, &title);
  script_.messageBox(box::Ok, "Auto-Dial List Update operation was successful ");
  command(cmd::kUpdateAutoDial);
  EXPECT_EQ(m.pending(), 0u);
  EXPECT_EQ(title, "Remote Operation : Update Auto-Dial List");

  gatedesk::GatewayAutoDialList read;
  ASSERT_TRUE(read.Read(path));
  read.remotePassword = "pw5";
  gatedesk::RemoteOperationScript expected;
  ASSERT_TRUE(gatedesk::BuildUpdateListScript(read, expected));
  const std::vector<testkit::MailMessage> sent = mails();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].subject, expected.subject);
  EXPECT_EQ(sent[0].body, lineFeeds(expected.body));
  EXPECT_EQ(sent[0].rcptTo, std::vector<std::string>{"gw@office.example"});
  EXPECT_EQ(script_.unanswered(), 0u);
}

TEST_F(RemoteTest, UpdateParametersMailsTheParametersList) {
  gatedesk::GatewayParametersList list;
  const std::string path = files_.at("office.gwp");
  ASSERT_TRUE(list.CreateNew(path));
  list.senders.push_back({"01", "Sales", "sales@office.example"});
  list.senderCount = 1;
  list.defaultDomain = "office.example";
  list.managerEmail = "admin@office.example";
  ASSERT_TRUE(list.Write());

  script_.openFile(path);
  Modals m;
  answerAddress(m, "gw@office.example", "pw6");
  answerModel(m, 2);
  std::string title;
  answerSend(m, &title);
  script_.messageBox(box::Ok, "Update Parameters List operation is successful.");
  command(cmd::kUpdateParameters);
  EXPECT_EQ(m.pending(), 0u);
  EXPECT_EQ(title, "Remote Operation : Update Parameters List");

  gatedesk::GatewayParametersList read;
  ASSERT_TRUE(read.Read(path));
  gatedesk::RemoteOperationScript expected;
  ASSERT_TRUE(gatedesk::BuildUpdateParametersScript(read, "pw6", expected));
  const std::vector<testkit::MailMessage> sent = mails();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].subject, expected.subject);
  EXPECT_EQ(sent[0].body, lineFeeds(expected.body));
  EXPECT_NE(sent[0].body.find("01;Sales;sales@office.example"), std::string::npos);

  // The first model cannot take parameters.
  script_.openFile(path);
  Modals first;
  answerAddress(first, "gw@office.example", "pw6");
  answerModel(first, 0);
  script_.messageBox(box::Ok, "Update Parameters command is not available for model KV-5100.");
  command(cmd::kUpdateParameters);
  EXPECT_EQ(mails().size(), 1u);
  EXPECT_EQ(script_.unanswered(), 0u);
}

TEST_F(RemoteTest, OneRemoteOperationDialogAtATimeAndAFailedSendReleasesToo) {
  {
    plat::ipc::Mutex held;
    ASSERT_EQ(plat::ipc::Mutex::create(gatedesk::kRemoteOperationMutex, false, held), plat::ipc::Result::Ok);
    CRemoteOperationDlg second(gatedesk::kGetJournal, static_cast<gatedesk::GatewayAutoDialList*>(nullptr), "A",
                               "a@b.example", "pw");
    script_.messageBox(box::Ok, "Telvora Gateway Manager is already running.");
    EXPECT_EQ(second.DoModal(), plat::ui::IDCANCEL);
    EXPECT_FALSE(windowPublished());
  }
  CRemoteOperationDlg refused(gatedesk::kGetParametersList, static_cast<gatedesk::GatewayAutoDialList*>(nullptr),
                              "Nobody", "refused@b.example", "pw");
  Modals m;
  bool published = false;
  answerSend(m, nullptr, &published);
  script_.messageBox(box::Ok, "MAPI Error");
  EXPECT_EQ(refused.DoModal(), plat::ui::IDCANCEL);
  EXPECT_TRUE(published);
  EXPECT_FALSE(windowPublished());
  EXPECT_TRUE(remoteMutexFree());
  EXPECT_TRUE(mails().empty());
  EXPECT_EQ(script_.unanswered(), 0u);
}

TEST_F(RemoteTest, AJournalTextBecomesAJournalFileAndShows) {
  const std::string text =
      "GATEWAY JOURNAL NO COMM PAGES FILE DURATION X/R IDENTIFICATION DATE TIME DIAGNOSTIC\r\n"
      "001 OK    3/3     0012 00:01:02 TX  abc Corp             12/31  23:59 OK\r\n"
      "002 NG    1/2     0013 00:00:40 RX  def Ltd              12/31  23:58 NG\r\n"
      "end\r\n";
  const std::string path = files_.at("journal.txt");
  testkit::writeFile(path, text);
  script_.openFile(path);
  Modals m;
  int rows = -1;
  std::string title;
  m.on<gatedesk::CJournalDlg>([&](gatedesk::CJournalDlg& d) {
    rows = d.list()->GetItemCount();
    title = d.windowTitle().toStdString();
    d.OnCommand(gatedesk::ID_JOURNAL_CLOSE);
  });
  command(cmd::kJournalOpen);
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(title, "Journal   -   ''" + files_.at("journal.gwj") + "''");
  EXPECT_EQ(testkit::readFile(files_.at("journal.gwj")), text);

  script_.openFile(files_.at("none.gwj")).messageBox(box::Ok, "Please select a journal file");
  command(cmd::kJournalOpen);
  EXPECT_EQ(script_.unanswered(), 0u);
}

TEST_F(RemoteTest, ToolsStartFromTheProgramFolderInTheCurrentFolder) {
  // A stand-in for the address-book manager in a program folder of its own.
  const std::string programs = files_.at("programs");
  std::filesystem::create_directories(programs);
  const std::string standIn = programs + "/BookKeeper.exe";
  testkit::writeFile(standIn, "#!/bin/sh\npwd > started.txt\n");
  std::filesystem::permissions(standIn, std::filesystem::perms::owner_all);
  const char* old = std::getenv("NORVALENT_PROGRAM_DIR");
  const std::string kept = old ? old : "";
  const auto folder = std::filesystem::current_path();
  setenv("NORVALENT_PROGRAM_DIR", programs.c_str(), 1);
  std::filesystem::current_path(files_.path());
  command(cmd::kLaunchBookKeeper);
  script_.messageBox(box::Ok, "Failed to launch VornMerge.exe. Please check if this file exists.");
  command(cmd::kLaunchVornMerge);
  std::filesystem::current_path(folder);
  setenv("NORVALENT_PROGRAM_DIR", kept.c_str(), 1);
  const std::string started = files_.at("started.txt");
  // The started program writes its folder and the line end last.
  EXPECT_TRUE(testkit::waitUntil([&] { return testkit::readFile(started).ends_with("\n"); }));
  EXPECT_EQ(testkit::readFile(started), std::filesystem::canonical(files_.path()).string() + "\n");
  EXPECT_EQ(script_.unanswered(), 0u);
}

}  // namespace
}  // namespace gatedesktest
