// The auto-dial list window with its entry dialogs, driven with real input
// offscreen; updates go out to a real mail server.
#include <gatedesk/AutoDialEntryDlg.h>
#include <gatedesk/AutoDialListDlg.h>
#include <gatedesk/AutoDialRules.h>
#include <gatedesk/Database.h>
#include <gatedesk/RemoteDialogs.h>
#include <gatedesk/RemoteScript.h>
#include <plat/file.h>
#include <vornaddrbook/VornAddrBook.h>
#include <vornmfcx/CJListCtrl.h>
#include <vornmfcx/EditNum.h>
#include <vornmfcx/TabCtrlEx.h>

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include <testkit/mapi_test_support.h>

#include "mail_window_fixture.h"
#include "manager_fixture.h"

namespace gatedesktest {
namespace {

using gatedesk::AutoDialEntry;
using gatedesk::CAutoDialEntryDlg;
using gatedesk::CAutoDialListDlg;
using gatedesk::CGatewayAddressDlg;
using gatedesk::GatewayAutoDialList;
namespace adl = gatedesk::adl;

AutoDialEntry station(const char* number, const char* name, const char* address, int type = 0) {
  AutoDialEntry e;
  e.entryNumber = number;
  e.stationName = name;
  e.address = address;
  e.addressKind = 0;
  e.entryType = type;
  return e;
}

AutoDialEntry popKey(const char* number, const char* user, const char* password) {
  AutoDialEntry e = station(number, "", user, gatedesk::kEntryProgram);
  e.programKind = gatedesk::kProgramPop;
  e.subAddress = password;
  return e;
}

std::vector<std::string> column(const CCJListCtrl& list, int c) {
  std::vector<std::string> out;
  for (int r = 0; r < list.GetItemCount(); ++r) out.push_back(list.GetItemText(r, c));
  return out;
}

std::vector<std::string> numbers(const GatewayAutoDialList& l) {
  std::vector<std::string> out;
  for (const AutoDialEntry& e : l.entries) out.push_back(e.entryNumber);
  return out;
}

using Texts = std::vector<std::string>;

class AutoDialWindowTest : public MailWindowTest {
 protected:
  GatewayAutoDialList listOf(const char* model, std::vector<AutoDialEntry> entries) {
    GatewayAutoDialList l;
    EXPECT_TRUE(l.CreateNew(files_.at("office.gwa"), model));
    l.entries = std::move(entries);
    l.relayPassword = "relay";
    l.gatewayEmail = l.gatewayAlias = "gw@office.example";
    return l;
  }
  // OK refused with `text`, the focus left in `focus` with its text selected.
  void refused(CAutoDialEntryDlg& d, const std::string& text, QLineEdit* focus, bool selected = true) {
    script_.messageBox(box::Ok, text);
    clickItem(&d, plat::ui::IDOK);
    EXPECT_EQ(d.GetResult(), 0) << text;
    if (focus) {
      EXPECT_EQ(d.focusWidget(), focus) << text;
      if (selected) {
        EXPECT_EQ(focus->selectedText(), focus->text()) << text;
      }
    }
  }
  void typeInto(QLineEdit* e, const std::string& text) {
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, QString::fromStdString(text));
  }
  QLineEdit* numberBox(CAutoDialEntryDlg& d) { return plat::ui::dlgItem<QLineEdit>(&d, gatedesk::IDC_ENTRY_NUMBER); }
  // Adds an ABBR station through the window's Add command.
  void addStation(CAutoDialListDlg& w, const std::string& number, const std::string& refusal = {}) {
    Modals m;
    m.on<CAutoDialEntryDlg>([=, this](CAutoDialEntryDlg& d) {
      typeInto(numberBox(d), number);
      typeInto(d.Page(gatedesk::kEntryAbbr)->station, "Station " + number);
      typeInto(d.Page(gatedesk::kEntryAbbr)->address, "a@b.example");
      if (!refusal.empty()) {
        refused(d, refusal, numberBox(d));
        clickItem(&d, plat::ui::IDCANCEL);
      } else {
        clickItem(&d, plat::ui::IDOK);
      }
    });
    w.OnCommand(adl::kAdd);
    EXPECT_EQ(m.pending(), 0u);
  }
  std::vector<testkit::MailMessage> mails() {
    std::vector<testkit::MailMessage> out;
    for (const std::string& path : server_.messages()) out.push_back(testkit::readMail(path));
    return out;
  }

};

TEST_F(AutoDialWindowTest, StationChecksRunInOrderAndKeepTheDialogOpen) {
  GatewayAutoDialList l = listOf("RZ-1100", {});
  Modals m;
  m.on<CAutoDialEntryDlg>([this](CAutoDialEntryDlg& d) {
    EXPECT_EQ(d.windowTitle(), "Add Entry");
    gatedesk::CStationPage& p = *d.Page(gatedesk::kEntryAbbr);
    QLineEdit* number = numberBox(d);
    refused(d, "Entry Number can't be empty.", number);
    typeInto(number, "0");
    refused(d, "ABBR Key number must be between 1-175 for model RZ-1100.", number);
    EXPECT_EQ(d.RangeTip(), "Range is 1-175");
    typeInto(number, "7");
    // Enter in a page is the dialog's OK.
    script_.messageBox(box::Ok, "Station name is required.");
    QTest::keyClick(p.tsi, Qt::Key_Return);
    EXPECT_EQ(d.focusWidget(), p.station);
    refused(d, "Station name is required.", p.station);
    typeInto(p.station, "Home");
    refused(d, "Email Address/Phone Number is required.", p.address);
    struct Case {
      bool phone;
      const char* typed;
      const char* refusal;
    } cases[] = {
        {false, "@home.example", "Email address is not correct."},
        {false, "a@b@c", "Email address is not correct."},
        {false, "ab", "Email address is not correct."},
        {true, "012 34", "Only digits,'-' ,'*' and '#' are allowed for phone number."},
    };
    for (const Case& c : cases) {
      clickItem(&p, c.phone ? gatedesk::IDC_ST_PHONE : gatedesk::IDC_ST_EMAIL);
      p.address->setText(c.typed);  // set as a paste past the filter would
      refused(d, c.refusal, p.address);
    }
    // A script separator cannot be stored.
    typeInto(p.address, "0-1*2#");
    p.tsi->setText("12;34");
    refused(d, gatedesk::kScriptBreakMessage, p.tsi);
    p.tsi->clear();
    clickItem(&d, plat::ui::IDOK);
  });
  CAutoDialListDlg w(l);
  w.Create();
  w.OnCommand(adl::kAdd);
  EXPECT_EQ(m.pending(), 0u);
  ASSERT_EQ(l.entries.size(), 1u);
  EXPECT_EQ(l.entries[0].entryNumber, "007");
  EXPECT_EQ(l.entries[0].address, "0-1*2#");
  EXPECT_EQ(l.entries[0].addressKind, 1);
  EXPECT_EQ(script_.unanswered(), 0u);
}

TEST_F(AutoDialWindowTest, AddedEntriesGoInNumericOrderAndDuplicatesAreReportedAsTyped) {
  GatewayAutoDialList l = listOf("KV-5200", {station("001", "A", "a@x"), station("010", "B", "b@x"),
                                             station("1001", "T", "t@x", gatedesk::kEntryOneTouch)});
  l.deletedNumbers = {"003", "005"};
  l.deletedCount = 2;
  CAutoDialListDlg w(l);
  w.Create();
  addStation(w, "5");
  EXPECT_EQ(numbers(l), (Texts{"001", "005", "010", "1001"}));
  EXPECT_EQ(column(w.List(), 0), (Texts{"001", "005", "010", "1001"}));
  EXPECT_EQ(w.List().GetSelectedRows(), std::vector<int>{1});
  // The number returned is no longer a deleted one.
  EXPECT_EQ(l.deletedNumbers, Texts{"003"});
  EXPECT_EQ(l.deletedCount, 1);
  addStation(w, "005", "Entry 005 already exists in the current Auto-Dial List");
  addStation(w, "5", "Entry 5 already exists in the current Auto-Dial List");
  EXPECT_EQ(l.entries.size(), 4u);
  EXPECT_EQ(script_.unanswered(), 0u);
}

TEST_F(AutoDialWindowTest, ProgramKeyTypesFollowTheModel) {
  // RZ-1600: two entry types, the second the Program type; Group needs a
  // key name there.
  GatewayAutoDialList rz = listOf("RZ-1600", {station("010", "A", "a@x")});
  Modals m;
  m.on<CAutoDialEntryDlg>([this](CAutoDialEntryDlg& d) {
    auto* types = plat::ui::dlgItem<QComboBox>(&d, gatedesk::IDC_ENTRY_TYPE);
    ASSERT_EQ(types->count(), 2);
    types->setCurrentIndex(1);
    EXPECT_EQ(d.EntryType(), gatedesk::kEntryProgram);
    EXPECT_FALSE(d.Tabs()->IsTabEnabled(0));
    EXPECT_FALSE(d.Tabs()->IsTabEnabled(1));
    EXPECT_TRUE(d.Tabs()->IsTabEnabled(2));
    EXPECT_EQ(d.Tabs()->GetCurSel(), 2);
    gatedesk::CProgramKeysPage& p = *d.ProgramPage();
    EXPECT_EQ(p.typeList->count(), 2);
    EXPECT_EQ(p.Type(), gatedesk::kProgramGroup);
    typeInto(numberBox(d), "1001");
    refused(d, "Key Name field is required.", p.keyName);
    typeInto(p.keyName, "Team");
    refused(d, "Group name is required.", p.name);
    typeInto(p.name, "Sales");
    p.memberList = "010";
    clickItem(&d, plat::ui::IDOK);
  });
  CAutoDialListDlg w(rz);
  w.Create();
  w.OnCommand(adl::kAdd);
  ASSERT_EQ(rz.entries.size(), 2u);
  const AutoDialEntry& g = rz.entries[1];
  EXPECT_EQ(g.entryNumber, "1001");
  EXPECT_EQ(g.entryType, gatedesk::kEntryProgram);
  EXPECT_EQ(g.programKind, gatedesk::kProgramGroup);
  EXPECT_EQ(g.keyName, "Team");
  EXPECT_EQ(g.stationName, "Sales");
  EXPECT_EQ(g.memberList, "010");

  // KV-5200 without any possible member starts as POP User and refuses Group.
  GatewayAutoDialList kv52 = listOf("KV-5200", {});
  CAutoDialEntryDlg d52("KV-5200", kv52, "");
  d52.Create();
  gatedesk::CProgramKeysPage& p52 = *d52.ProgramPage();
  EXPECT_EQ(p52.Type(), gatedesk::kProgramPop);
  script_.messageBox(box::Ok, "At least one ABBR/One-Touch/One-Touch Program key is required to create a Group.");
  p52.typeList->setCurrentIndex(0);
  EXPECT_EQ(p52.Type(), gatedesk::kProgramPop);
  EXPECT_EQ(p52.second->echoMode(), QLineEdit::Password);

  // KV-5100 lists Group and POP User but takes One-Touch only.
  GatewayAutoDialList kv51 = listOf("KV-5100", {station("001", "A", "a@x")});
  CAutoDialEntryDlg d51("KV-5100", kv51, "");
  d51.Create();
  gatedesk::CProgramKeysPage& p51 = *d51.ProgramPage();
  EXPECT_EQ(p51.Type(), gatedesk::kProgramOneTouch);
  script_.messageBox(box::Ok, "Group and POP User entries are not available for KV-5100");
  p51.typeList->setCurrentIndex(1);
  EXPECT_EQ(p51.Type(), gatedesk::kProgramOneTouch);
  EXPECT_EQ(p51.second->echoMode(), QLineEdit::Normal);
  EXPECT_EQ(script_.unanswered(), 0u);
}

TEST_F(AutoDialWindowTest, AnUnchangedEditClosesAsCancel) {
  GatewayAutoDialList l = listOf("KV-5200", {station("001", "A", "a@x"), popKey("1034", "user", "pw")});
  {
    CAutoDialEntryDlg d("KV-5200", l, "1034");
    Modals m;
    m.on<CAutoDialEntryDlg>([](CAutoDialEntryDlg& dlg) {
      EXPECT_EQ(dlg.windowTitle(), "Edit Entry");
      EXPECT_FALSE(plat::ui::dlgItem<QLineEdit>(&dlg, gatedesk::IDC_ENTRY_NUMBER)->isEnabled());
      EXPECT_EQ(dlg.ProgramPage()->Type(), gatedesk::kProgramPop);
      clickItem(&dlg, plat::ui::IDOK);
    });
    EXPECT_EQ(d.DoModal(), plat::ui::IDCANCEL);
  }
  {
    // Only the program key type changed: stored.
    CAutoDialEntryDlg d("KV-5200", l, "1034");
    Modals m;
    m.on<CAutoDialEntryDlg>([this](CAutoDialEntryDlg& dlg) {
      gatedesk::CProgramKeysPage& p = *dlg.ProgramPage();
      p.typeList->setCurrentIndex(2);
      typeInto(p.name, "Desk");
      typeInto(p.address, "desk@x");
      clickItem(&dlg, plat::ui::IDOK);
    });
    EXPECT_EQ(d.DoModal(), plat::ui::IDOK);
  }
  EXPECT_EQ(l.entries[1].programKind, gatedesk::kProgramOneTouch);
  EXPECT_EQ(l.entries[1].address, "desk@x");
  EXPECT_EQ(numbers(l), (Texts{"001", "1034"}));
}

TEST_F(AutoDialWindowTest, GroupMembersAreCheckedFromTheListAndComposedBack) {
  GatewayAutoDialList l = listOf("KV-5200", {station("000", "Z", "z@x"), station("001", "A", "a@x"),
                                             station("002", "b", "b@x"), station("003", "C", "c@x"),
                                             station("007", "D", "d@x"), popKey("1035", "u", "p")});
  gatedesk::CGroupMembersDlg d(l, "003,005-005,001-002", "KV-5200");
  d.Create();
  CCJListCtrl& list = d.List();
  EXPECT_EQ(column(list, 1), (Texts{"000", "001", "002", "003", "007"}));  // the POP key is no member
  std::vector<bool> checks;
  for (int r = 0; r < list.GetItemCount(); ++r) checks.push_back(list.GetCheck(r));
  EXPECT_EQ(checks, (std::vector<bool>{false, true, true, true, false}));
  // The check-box column does not sort; the number column sorts descending
  // on its second click.
  d.SortColumn(0);
  EXPECT_EQ(column(list, 1), (Texts{"000", "001", "002", "003", "007"}));
  d.SortColumn(1);
  d.SortColumn(1);
  EXPECT_EQ(column(list, 1), (Texts{"007", "003", "002", "001", "000"}));
  list.SetCheck(4, true);  // 000
  list.SetCheck(0, true);  // 007
  list.SetCheck(2, false); // 002
  // The rows' order composes the list: 007, 003, 001, 000.
  clickItem(&d, plat::ui::IDOK);
  EXPECT_EQ(d.m_members, "007, 003, 001, 000");
  // The flags last beyond the dialog: another one sorts ascending first.
  gatedesk::CGroupMembersDlg again(l, "", "KV-5200");
  again.Create();
  again.SortColumn(1);
  EXPECT_EQ(column(again.List(), 1), (Texts{"000", "001", "002", "003", "007"}));
}

TEST_F(AutoDialWindowTest, RowsMaskPopPasswordsAndRemoveExactlyTheSelectedEntries) {
  GatewayAutoDialList kv = listOf("KV-5100", {station("001", "A", "a@x"), popKey("1035", "user", "secret")});
  {
    CAutoDialListDlg w(kv);
    w.Create();
    EXPECT_EQ(column(w.List(), 3), (Texts{"   ", "*****"}));
  }
  GatewayAutoDialList rz = listOf("RZ-1100", {popKey("1035", "user", "secret")});
  {
    CAutoDialListDlg w(rz);
    w.Create();
    EXPECT_EQ(column(w.List(), 3), Texts{"secret"});
  }
  GatewayAutoDialList l = listOf("KV-5200", {station("001", "b", "x@x"), station("002", "C", "y@x"),
                                             station("003", "a", "z@x"), station("004", "D", "w@x")});
  l.deletedNumbers = {"010"};
  CAutoDialListDlg w(l);
  w.Create();
  CCJListCtrl& list = w.List();
  // Sorting reorders the rows, not the stored entries.
  w.SortColumn(1);
  EXPECT_EQ(column(list, 1), (Texts{"a", "b", "C", "D"}));
  w.SortColumn(1);
  EXPECT_EQ(column(list, 1), (Texts{"b", "a", "D", "C"}));
  w.SortColumn(0);
  w.SortColumn(1);
  EXPECT_EQ(column(list, 1), (Texts{"a", "b", "C", "D"}));
  EXPECT_EQ(numbers(l), (Texts{"001", "002", "003", "004"}));
  list.ClearSelection();
  list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);  // 003
  list.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);  // 004
  w.OnCommand(adl::kRemove);
  EXPECT_EQ(column(list, 0), (Texts{"001", "002"}));
  EXPECT_EQ(numbers(l), (Texts{"001", "002"}));
  EXPECT_EQ(l.deletedNumbers, (Texts{"003", "004", "010"}));
  list.ClearSelection();
  script_.messageBox(box::Ok, "select a entry first.");
  w.OnCommand(adl::kEdit);
  script_.messageBox(box::Ok, "select a entry first.");
  w.OnCommand(adl::kRemove);
  EXPECT_EQ(script_.unanswered(), 0u);
}

TEST_F(AutoDialWindowTest, SaveNeedsTheRelayPasswordAndTheGatewayAndKeepsAnOldForm) {
  GatewayAutoDialList l = listOf("KV-5200", {station("001", "A", "a@x")});
  l.gatewayEmail.clear();
  l.gatewayAlias.clear();
  l.relayPassword.clear();
  CAutoDialListDlg w(l);
  w.Create();
  auto* relay = plat::ui::dlgItem<QLineEdit>(&w, gatedesk::IDC_ADL_RELAY);
  EXPECT_EQ(relay->echoMode(), QLineEdit::Password);
  script_.messageBox(box::Ok, "Relay Password is required.");
  w.OnCommand(adl::kSave);
  EXPECT_EQ(w.focusWidget(), relay);
  typeInto(relay, "relay9");
  Modals m;
  m.on<CGatewayAddressDlg>([](CGatewayAddressDlg& d) {
    EXPECT_EQ(d.windowTitle(), "Set Gateway Information");
    EXPECT_FALSE(d.IsDlgItemEnabled(plat::ui::IDOK));
    clickItem(&d, plat::ui::IDCANCEL);
  });
  script_.messageBox(box::Ok, "Gateway Information is required.");
  w.OnCommand(adl::kSave);
  EXPECT_EQ(m.pending(), 0u);

  // Save As needs no gateway, and moves the list to the new file.
  const std::string copy = files_.at("copy.gwa");
  script_.saveFile(copy);
  w.OnCommand(adl::kSaveAs);
  EXPECT_EQ(w.windowTitle().toStdString(), copy);
  GatewayAutoDialList read;
  ASSERT_TRUE(read.Read(copy));
  EXPECT_EQ(read.relayPassword, "relay9");
  EXPECT_EQ(numbers(read), Texts{"001"});

  // A version-1.1 list kept in its form when the question is answered No.
  l.signature = gatedesk::kAutoDialSigV11;
  l.gatewayEmail = "gw@office.example";
  script_.messageBox(box::No, "is created with \nversion 1.1 of Gateway Manager.");
  w.OnCommand(adl::kSave);
  ASSERT_TRUE(read.Read(copy));
  EXPECT_EQ(read.signature, gatedesk::kAutoDialSigV11);

  // OK whose write fails stays open with the list as it is.
  l.signature = gatedesk::kAutoDialSigV22;
  l.path = files_.at("missing/office.gwa");
  script_.messageBox(box::Ok, "Sorry, can not save the Auto-Dial List because it is already in use.");
  clickItem(&w, plat::ui::IDOK);
  EXPECT_EQ(w.GetResult(), 0);
  EXPECT_EQ(script_.unanswered(), 0u);
}

TEST_F(AutoDialWindowTest, UpdateShowsTheNoticeAndMailsThePickedGateway) {
  const std::string personal = root_.at("personal.tfb");
  CVornAddr machine;
  machine.SetIFaxAddr("gw@relay.example", "Relay");
  ASSERT_TRUE(CVornAddrBook::WriteAddrBookFile(personal.c_str(), {machine}));
  reg::Key book;
  ASSERT_EQ(reg::Key::create(reg::Hive::LocalMachine, vornaddrbook::kBookKey, book), reg::Result::Ok);
  book.setString(vornaddrbook::kPersonalFileValue, personal);
  reg::Key manager;
  ASSERT_EQ(reg::Key::open(reg::Hive::LocalMachine, gatedesk::kManagerKey, manager), reg::Result::Ok);
  manager.setString(gatedesk::kShowMsgAutoDial, "0");

  GatewayAutoDialList l = listOf("KV-5100", {station("001", "A", "a@x")});
  l.gatewayAlias.clear();
  l.gatewayEmail.clear();
  CAutoDialListDlg w(l);
  w.Create();
  Modals m;
  m.on<gatedesk::CProgramKeyNoticeDlg>([](gatedesk::CProgramKeyNoticeDlg& d) {
    EXPECT_EQ(d.parentWidget(), nullptr);
    clickItem(&d, gatedesk::IDC_NOTICE_DONT_SHOW);
    clickItem(&d, plat::ui::IDOK);
  });
  m.on<CGatewayAddressDlg>([](CGatewayAddressDlg& d) {
    EXPECT_EQ(d.windowTitle(), "Update Auto-Dial List");
    EXPECT_EQ(plat::ui::dlgItem<QLineEdit>(&d, gatedesk::IDC_GWADDR_PASSWORD)->echoMode(), QLineEdit::Password);
    clickItem(&d, gatedesk::IDC_GWADDR_BOOK);
  });
  m.on<CVornAddrBook>([](CVornAddrBook& b) {
    b.AddIFaxAddrToTOList("gw@relay.example", "Relay");
    static_cast<QDialog&>(b).accept();
  });
  m.on<gatedesk::CRemoteOperationDlg>([](gatedesk::CRemoteOperationDlg& d) { clickItem(&d, plat::ui::IDOK); });
  // Back in the address dialog: the pick shown, the password typed.
  QTimer later;
  later.setInterval(20);
  bool typed = false;
  QObject::connect(&later, &QTimer::timeout, [&] {
    auto* d = dynamic_cast<CGatewayAddressDlg*>(QApplication::activeModalWidget());
    if (!d || typed || d->GetDlgItemText(gatedesk::IDC_GWADDR_ADDRESS) != "Relay") return;
    typed = true;
    EXPECT_EQ(d->focusWidget(), plat::ui::dlgItem<QLineEdit>(d, gatedesk::IDC_GWADDR_PASSWORD));
    typeText(d, gatedesk::IDC_GWADDR_PASSWORD, "remote7");
    clickItem(d, plat::ui::IDOK);
  });
  later.start();
  script_.messageBox(box::Ok, "Auto-Dial List Update operation was successful ");
  w.OnCommand(adl::kUpdate);
  later.stop();
  EXPECT_TRUE(typed);
  EXPECT_EQ(script_.unanswered(), 0u);

  reg::Value shown;
  ASSERT_EQ(manager.query(gatedesk::kShowMsgAutoDial, shown), reg::Result::Ok);
  EXPECT_EQ(shown.data, (std::vector<uint8_t>{'1', 0, 0, 0}));
  EXPECT_FALSE(gatedesk::ProgramKeyNoticeWanted());

  EXPECT_EQ(l.gatewayAlias, "Relay");
  EXPECT_EQ(l.gatewayEmail, "gw@relay.example");
  const std::vector<testkit::MailMessage> sent = mails();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].rcptTo, std::vector<std::string>{"gw@relay.example"});
  EXPECT_NE(sent[0].subject.find("remote7"), std::string::npos);

  // The remote password never reaches the list file.
  ASSERT_TRUE(l.Write());
  std::vector<uint8_t> bytes;
  ASSERT_EQ(plat::file::readWhole(l.path, bytes), plat::file::Status::Ok);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find("remote7"), std::string::npos);
}

TEST_F(AutoDialWindowTest, ATypedGatewayAddressMustBeAMachineAddress) {
  GatewayAutoDialList l = listOf("KV-5200", {});
  l.gatewayAlias = "Office";
  CGatewayAddressDlg d(l, "");
  Modals m;
  m.on<CGatewayAddressDlg>([this](CGatewayAddressDlg& dlg) {
    auto* address = plat::ui::dlgItem<QLineEdit>(&dlg, gatedesk::IDC_GWADDR_ADDRESS);
    typeInto(address, "branch");
    script_.messageBox(box::Ok, "Please provide a Norvalent Internet Fax Machine Address");
    clickItem(&dlg, plat::ui::IDOK);
    EXPECT_EQ(dlg.GetResult(), 0);
    EXPECT_EQ(address->selectedText(), "branch");
    typeInto(address, "fax@branch.example");
    typeText(&dlg, gatedesk::IDC_GWADDR_PASSWORD, "pw");
    clickItem(&dlg, plat::ui::IDOK);
  });
  EXPECT_EQ(d.DoModal(), plat::ui::IDOK);
  EXPECT_EQ(l.gatewayAlias, "fax@branch.example");
  EXPECT_EQ(l.gatewayEmail, "fax@branch.example");
  EXPECT_EQ(l.remotePassword, "pw");
  EXPECT_EQ(script_.unanswered(), 0u);
}

}  // namespace
}  // namespace gatedesktest
