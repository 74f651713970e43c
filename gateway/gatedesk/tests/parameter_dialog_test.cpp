// The parameters list dialog with its sender and domain dialogs, driven
// offscreen; the update goes out to a real mail server.
#include <gatedesk/AutoDialListDlg.h>
#include <gatedesk/AutoDialRules.h>
#include <gatedesk/ParameterListDlg.h>
#include <gatedesk/RemoteDialogs.h>
#include <vornmfcx/CJListCtrl.h>
#include <vornmfcx/TabCtrlEx.h>

#include <QComboBox>

#include <testkit/mapi_test_support.h>

#include "mail_window_fixture.h"
#include "manager_fixture.h"

namespace gatedesktest {
namespace {

using gatedesk::CDomainEntryDlg;
using gatedesk::CParameterListDlg;
using gatedesk::CSenderEntryDlg;
using gatedesk::GatewayParametersList;
namespace pld = gatedesk::pld;
using Texts = std::vector<std::string>;

Texts columnOf(const CCJListCtrl& list, int c) {
  Texts out;
  for (int r = 0; r < list.GetItemCount(); ++r) out.push_back(list.GetItemText(r, c));
  return out;
}

// Reads the stored order, to be compared with the order of the rows on screen.
Texts senderNames(const GatewayParametersList& l) {
  Texts out;
  for (const auto& s : l.senders) out.push_back(s.senderName);
  return out;
}

// Each test edits one parameters list through the dialog and then checks both the rows and the
// list behind them. The entry dialogs are answered by queued steps, the message boxes by the
// script of the base fixture.
class ParameterDialogTest : public MailWindowTest {
 protected:
  void SetUp() override {
    MailWindowTest::SetUp();
    // The list gets a real file here, so every test starts with a valid path.
    ASSERT_TRUE(list_.CreateNew(files_.at("office.gwp")));
  }

  // A sender typed into the entry dialog; refusals answered in turn, then Cancel.
  void addSender(CParameterListDlg& d, const std::string& number, const std::string& email,
                 const std::string& refusal = {}) {
    // The step is queued before the command, which does not return until the entry dialog is
    // closed.
    Modals m;
    m.on<CSenderEntryDlg>([=, this](CSenderEntryDlg& s) {
      EXPECT_EQ(s.windowTitle(), "Add Entry (Sender)");
      typeText(&s, gatedesk::IDC_SENDER_NUMBER, number);
      typeText(&s, gatedesk::IDC_SENDER_NAME, "Sender " + number);
      typeText(&s, gatedesk::IDC_SENDER_EMAIL, email);
      // The refusal is scripted just before OK, because its box opens within that click.
      if (!refusal.empty()) script_.messageBox(box::Ok, refusal);
      clickItem(&s, plat::ui::IDOK);
      if (!refusal.empty()) {
        // A refused entry leaves the dialog open with result 0. Cancel then has to close it, or
        // the Add command would never return.
        EXPECT_EQ(s.GetResult(), 0);
        clickItem(&s, plat::ui::IDCANCEL);
      }
    });
    d.OnCommand(pld::kAdd);
    EXPECT_EQ(m.pending(), 0u);
  }
  void addDomain(CParameterListDlg& d, const std::string& number, const std::string& name,
                 const std::string& refusal = {}) {
    Modals m;
    m.on<CDomainEntryDlg>([=, this](CDomainEntryDlg& s) {
      EXPECT_EQ(s.windowTitle(), "New Entry");
      // Relay domains are entered without a number, so an empty one leaves the field alone.
      if (!number.empty()) typeText(&s, gatedesk::IDC_DOMAIN_NUMBER, number);
      plat::ui::dlgItem<QLineEdit>(&s, gatedesk::IDC_DOMAIN_NAME)->setText(QString::fromStdString(name));
      if (!refusal.empty()) script_.messageBox(box::Ok, refusal);
      clickItem(&s, plat::ui::IDOK);
      if (!refusal.empty()) {
        EXPECT_EQ(s.GetResult(), 0);
        clickItem(&s, plat::ui::IDCANCEL);
      }
    });
    d.OnCommand(pld::kAdd);
    EXPECT_EQ(m.pending(), 0u);
  }

  GatewayParametersList list_;
};

TEST_F(ParameterDialogTest, SendersStayInStepWithTheirRowsAndTheDeletedNumbers) {
  // The numbers leave a gap at 05, which is also listed as deleted, so that one added sender tests
  // both the place of its row and the deleted list.
  list_.senders = {{"03", "Carol", "c@x"}, {"07", "alice", "a@x"}};
  list_.deletedSenderNumbers = {"05"};
  CParameterListDlg d(list_);
  d.Create();
  EXPECT_EQ(d.windowTitle().toStdString(), "Parameters List - \"" + list_.path + "\"");
  // The typed 5 is stored as 05, goes between 03 and 07, and is taken off the deleted numbers
  // because it is in use again.
  addSender(d, "5", "e@x");
  EXPECT_EQ(columnOf(d.Senders(), 0), (Texts{"03", "05", "07"}));
  EXPECT_EQ(list_.senders[1].entryNumber, "05");
  EXPECT_TRUE(list_.deletedSenderNumbers.empty());
  // Each refusal breaks one rule only: 9 is a free number, so there the address is at fault. The
  // typed 3 is compared as 03 and so meets Carol's entry.
  addSender(d, "", "e@x", "Entry Number can't be empty.");
  addSender(d, "25", "e@x", "Entry number are allowed between 01 & 24");
  addSender(d, "9", "e@", "Email address is not correct.");
  addSender(d, "3", "e@x", "Entry \"03\" already exists in the Sender list.");
  addSender(d, "9", "e;f@x", gatedesk::kScriptBreakMessage);

  // Sorted by name, the first row is the sender removed.
  d.SortSenders(1);
  // The sort ignores case; by character code Carol would come before alice. The stored senders are
  // reordered with the rows, so a row index still finds its sender.
  EXPECT_EQ(columnOf(d.Senders(), 1), (Texts{"alice", "Carol", "Sender 5"}));
  EXPECT_EQ(senderNames(list_), (Texts{"alice", "Carol", "Sender 5"}));
  d.Senders().ClearSelection();
  // Rows 0 and 1 are alice and Carol after the sort. If only the rows had moved, Remove would take
  // the wrong stored senders.
  d.Senders().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  d.Senders().SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  d.OnCommand(pld::kRemove);
  EXPECT_EQ(senderNames(list_), Texts{"Sender 5"});
  // Both removed numbers are recorded, 03 before 07, although alice's 07 was the upper row.
  EXPECT_EQ(list_.deletedSenderNumbers, (Texts{"03", "07"}));
  EXPECT_EQ(list_.senderCount, 1);

  // With the sender left over this makes 25 entries, past the limit of 24. The refusal comes
  // before an entry dialog opens, so no step is queued for one.
  for (int i = 1; i <= 24; ++i) list_.senders.push_back({gatedesk::SenderNumberText(i), "s", "s@x"});
  script_.messageBox(box::Ok, "Maximum 24 sender entries are allowed");
  d.OnCommand(pld::kAdd);
  EXPECT_EQ(script_.unanswered(), 0u);
}

TEST_F(ParameterDialogTest, DomainsAreTrimmedNumberedAndUniqueWithoutCase) {
  list_.relayDomains = {{"", "relay.example"}};
  CParameterListDlg d(list_);
  d.Create();
  d.Tabs().SelectTab(2);
  // Tab 2 holds the system fields and has no list to add to.
  EXPECT_FALSE(d.IsCommandEnabled(pld::kAdd));
  d.Tabs().SelectTab(1);
  // The blanks around the name are dropped and its case is kept; the next entry is refused
  // although it differs from a stored name in case only.
  addDomain(d, "", "  Branch.example ");
  addDomain(d, "", "RELAY.example", "Entry \"RELAY.example\" already exists in the Domain list.");
  EXPECT_EQ(columnOf(d.Relay(), 0), (Texts{"relay.example", "Branch.example"}));
  EXPECT_EQ(list_.relayDomains[1].domainName, "Branch.example");
  EXPECT_EQ(list_.domainCount, 2);

  d.Tabs().SelectTab(4);
  addDomain(d, "5", "five.example");
  // 0 and 11 lie just outside the range of 01 to 10, and 00 shows that two digits alone are not
  // enough.
  for (const char* bad : {"0", "00", "11"}) addDomain(d, bad, "bad.example", "Entry Number must be 01-10.");
  // The earlier 5 was stored as 05, so this is the same number.
  addDomain(d, "05", "other.example", "Entry \"05\" already exists in the Domain list.");
  addDomain(d, "2", "two.example");
  // New selectable domains go to the end; unlike senders, they are not placed by number.
  EXPECT_EQ(columnOf(d.Selectable(), 0), (Texts{"05", "02"}));
  // The first click sorts descending, the next ascending; the stored
  // entries follow the rows.
  d.SortSelectable();
  // The rows were already 05, 02, so the descending sort leaves them as they are.
  EXPECT_EQ(list_.selectableDomains[0].entryNumber, "05");
  d.SortSelectable();
  EXPECT_EQ(columnOf(d.Selectable(), 0), (Texts{"02", "05"}));
  // The name has moved together with its number.
  EXPECT_EQ(list_.selectableDomains[0].domainName, "two.example");
  EXPECT_EQ(script_.unanswered(), 0u);
}

TEST_F(ParameterDialogTest, SaveAsThatCannotCreateKeepsThePathAndOkStoresTheSystemValues) {
  CParameterListDlg d(list_);
  d.Create();
  const std::string before = list_.path;
  // The folder does not exist, so the file cannot be created and the list must keep its old path.
  script_.saveFile(files_.at("missing/other.gwp"));
  script_.messageBox(box::Ok, "Failed to create the Parameter List file.");
  d.OnCommand(pld::kSaveAs);
  EXPECT_EQ(list_.path, before);
  EXPECT_EQ(plat::ui::dlgItem<QLineEdit>(d.Tabs().widget(2), gatedesk::IDC_PL_RELAY_PASSWORD)->echoMode(),
            QLineEdit::Password);
  // The value is only in the edit field at this point. Save As has to collect the fields before it
  // writes, which reading the copy back proves.
  plat::ui::dlgItem<QLineEdit>(d.Tabs().widget(2), gatedesk::IDC_PL_DEFAULT_DOMAIN)->setText("office.example");
  const std::string copy = files_.at("copy.gwp");
  script_.saveFile(copy);
  d.OnCommand(pld::kSaveAs);
  // After Save As the title is worded differently from the one shown when the dialog opens.
  EXPECT_EQ(d.windowTitle().toStdString(), "Parameter List : \"" + copy + "\"");
  GatewayParametersList read;
  ASSERT_TRUE(read.Read(copy));
  EXPECT_EQ(read.defaultDomain, "office.example");
  clickItem(&d, plat::ui::IDOK);
  EXPECT_EQ(d.GetResult(), plat::ui::IDOK);
  EXPECT_EQ(script_.unanswered(), 0u);
}

TEST_F(ParameterDialogTest, UpdateMailsTheListForTheChosenModel) {
  list_.machineEmail = "gw@office.example";
  // Given out of order on purpose: the update leaves them sorted by number, as checked below.
  list_.selectableDomains = {{"02", "b.example"}, {"01", "a.example"}};
  CParameterListDlg d(list_);
  d.Create();
  // The steps run in the order they are queued: address and password, then the model, then the
  // remote operation.
  Modals m;
  m.on<gatedesk::CGatewayAddressDlg>([](gatedesk::CGatewayAddressDlg& a) {
    EXPECT_EQ(a.windowTitle(), "Update Parameters List");
    EXPECT_EQ(a.GetDlgItemText(gatedesk::IDC_GWADDR_ADDRESS), "gw@office.example");
    typeText(&a, gatedesk::IDC_GWADDR_PASSWORD, "pw8");
    clickItem(&a, plat::ui::IDOK);
  });
  m.on<gatedesk::CChooseModelDlg>([](gatedesk::CChooseModelDlg& c) {
    auto* list = plat::ui::dlgItem<QComboBox>(&c, gatedesk::IDC_MODEL_LIST);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);  // KV-5200
    clickItem(&c, plat::ui::IDOK);
  });
  m.on<gatedesk::CRemoteOperationDlg>([](gatedesk::CRemoteOperationDlg& r) { clickItem(&r, plat::ui::IDOK); });
  // The chosen model does not take part of the list, so this notice comes before the box that
  // reports success.
  script_.messageBox(box::Ok, "The KV-5200 does not support this, so this information will not be sent.");
  script_.messageBox(box::Ok, "Update Parameters List operation is successful.");
  d.OnCommand(pld::kUpdate);
  EXPECT_EQ(m.pending(), 0u);
  EXPECT_EQ(list_.model, "KV-5200");
  EXPECT_EQ(list_.selectableDomains[0].entryNumber, "01");
  EXPECT_EQ(script_.unanswered(), 0u);
  ASSERT_EQ(server_.messages().size(), 1u);
  const testkit::MailMessage sent = testkit::readMail(server_.messages()[0]);
  EXPECT_EQ(sent.rcptTo, std::vector<std::string>{"gw@office.example"});
  // The password typed in the address dialog travels in the subject of the mail.
  EXPECT_NE(sent.subject.find("pw8"), std::string::npos);
}

}  // namespace
}  // namespace gatedesktest
