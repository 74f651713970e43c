// The auto-dial address book dialog and the page's auto-dial recipients.
#include <gtest/gtest.h>

#include <gatecommon/archive.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <telvora/AutoDialBookDlg.h>
#include <telvora/Pages.h>
#include <telvora/SendWorker.h>
#include <telvora/Settings.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <testkit/qt_app.h>
#include <testkit/suite_root.h>

namespace {

gatedesk::AutoDialEntry station(const char* number, const char* name, const char* address, int32_t program) {
  gatedesk::AutoDialEntry e;
  e.entryNumber = number;
  e.stationName = name;
  e.address = address;
  e.programKind = program;
  return e;
}

class AutoDialBookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit::qtApp();
    gatedesk::GatewayAutoDialList l;
    l.path = root_.at("hq.gwa");
    l.gatewayAlias = "HQ";
    l.model = "RZ-1600";
    l.gatewayEmail = "fax@gw.example";
    l.relayPassword = "pw";
    l.entries = {station("001", "Sales", "5551", gatedesk::kNoProgram),
                 station("002", "Tokyo", "5552", gatedesk::kNoProgram),
                 station("010", "Team", "", gatedesk::kProgramGroup), station("011", "", "5553", gatedesk::kNoProgram)};
    l.entries[2].memberList = "001-002";
    ASSERT_TRUE(gatecommon::writeArchiveFile(l.path, l.Encode(gatedesk::ListForm::V22)));
    index_.pairs = {{"Head Office", l.path}};
  }
  static int rowNamed(QTreeWidget& t, const char* name) {
    for (int i = 0; i < t.topLevelItemCount(); ++i) {
      if (t.topLevelItem(i)->text(0) == name) return i;
    }
    return -1;
  }
  testkit::TempRoot root_;
  telvora::AutoDialListIndex index_;
};

TEST_F(AutoDialBookTest, WithoutListFilesEverythingIsEmptyAndOff) {
  telvora::AutoDialListIndex none;
  telvora::CAutoDialBookDlg dlg(none);
  dlg.Create();
  EXPECT_EQ(dlg.Names()->topLevelItemCount(), 0);
  EXPECT_FALSE(dlg.IsDlgItemEnabled(1004));
  EXPECT_FALSE(dlg.IsDlgItemEnabled(1003));
}

TEST_F(AutoDialBookTest, ChoosingStationsMakesRecordsAndDeleteRemovesByPosition) {
  telvora::CAutoDialBookDlg dlg(index_);
  dlg.Create();
  QTreeWidget& names = *dlg.Names();
  ASSERT_EQ(names.topLevelItemCount(), 4);
  EXPECT_EQ(names.topLevelItem(rowNamed(names, "Team"))->text(1), "Group");
  EXPECT_TRUE(dlg.IsDlgItemEnabled(1004));
  dlg.GetDlgItem<QLineEdit>(1000)->setText("to");
  EXPECT_EQ(names.currentItem()->text(0), "Tokyo");

  names.clearSelection();
  names.topLevelItem(rowNamed(names, "Sales"))->setSelected(true);
  names.topLevelItem(rowNamed(names, "Tokyo"))->setSelected(true);
  dlg.OnTo();
  ASSERT_EQ(dlg.m_chosen.size(), 2u);
  EXPECT_EQ(dlg.m_chosen[0].mailAddress, "pw#*001@gw.example");
  EXPECT_EQ(dlg.m_chosen[1].gatewayName, "Head Office");
  EXPECT_EQ(dlg.GetDlgItem<QLineEdit>(1000)->text(), "");
  // Delete on the first chosen row leaves the second's record at 0.
  dlg.Chosen()->clearSelection();
  dlg.Chosen()->item(0)->setSelected(true);
  QTest::keyClick(dlg.Chosen(), Qt::Key_Delete);
  ASSERT_EQ(dlg.m_chosen.size(), 1u);
  EXPECT_EQ(dlg.m_chosen[0].name, "Tokyo");
  EXPECT_EQ(dlg.Chosen()->item(0)->text(), "Tokyo");

  // A group brings its members' names.
  names.clearSelection();
  names.topLevelItem(rowNamed(names, "Team"))->setSelected(true);
  dlg.OnTo();
  EXPECT_EQ(dlg.m_chosen.back().memberNames, (std::vector<std::string>{"Sales", "Tokyo"}));
}

TEST_F(AutoDialBookTest, AnEntryWithoutNameIsRefused) {
  telvora::CAutoDialBookDlg dlg(index_);
  dlg.Create();
  QTreeWidget& names = *dlg.Names();
  names.clearSelection();
  names.topLevelItem(rowNamed(names, ""))->setSelected(true);
  names.topLevelItem(rowNamed(names, "Sales"))->setSelected(true);
  plat::ui::script::Script script;
  script.messageBox(plat::ui::id::Ok, telvora::kNoNameEntry);
  dlg.OnTo();
  EXPECT_EQ(script.unanswered(), 0u);
  EXPECT_TRUE(dlg.m_chosen.empty());
}

TEST_F(AutoDialBookTest, ChosenRecordsGoToTheToFieldAndMailToTheirAutoDialAddress) {
  telvora::ClientState state;
  state.key = telvora::OpenClientKey();
  telvora::SendFax page(state);
  page.show();
  telvora::CAutoDialBookDlg dlg(index_);
  dlg.Create();
  dlg.Names()->clearSelection();
  dlg.Names()->topLevelItem(rowNamed(*dlg.Names(), "Sales"))->setSelected(true);
  dlg.Names()->topLevelItem(rowNamed(*dlg.Names(), "Tokyo"))->setSelected(true);
  dlg.OnTo();
  page.AppendAutoDialRecipients(dlg.m_chosen);
  EXPECT_EQ(page.Field(0)->Text(), "Sales; Tokyo");
  ASSERT_EQ(state.recipients[0].size(), 2u);
  EXPECT_EQ(state.recipients[0][1].kind, telvora::kKindAutoDial);
  EXPECT_EQ(state.recipients[0][1].first, 7);
  telvora::SendJob job;
  ASSERT_TRUE(telvora::CollectRecipients(state.recipients, nullptr, job, {}));
  EXPECT_EQ(job.addresses[0], (std::vector<std::string>{"pw#*001@gw.example", "pw#*002@gw.example"}));
  // The properties dialog hides the relay password.
  const auto shown = telvora::AutoDialPropertiesFor(*state.recipients[0][0].autoDial);
  EXPECT_EQ(shown.maskedAutoDialAddress, "**#*001@gw.example");
}

}  // namespace
