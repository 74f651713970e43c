// The settings pages, the dial code dialogs and the Auto-Dial List page.
#include <gtest/gtest.h>

#include <gatecommon/archive.h>
#include <plat/registry.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <telvora/App.h>
#include <telvora/Dialogs.h>
#include <telvora/Pages.h>
#include <telvora/Settings.h>
#include <vornmfcx/CJListCtrl.h>
#include <vornmfcx/EditNum.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <testkit/mapi_test_support.h>
#include <testkit/suite_root.h>

namespace {

namespace reg = plat::registry;
namespace box = plat::ui;
using plat::ui::script::Script;

class TelvoraPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit::qtApp();
    state_.key = telvora::OpenClientKey();
    state_.autoDialIndex.filePath = root_.at("VornADGW.ini");
  }
  std::string text(const char* name, size_t buffer = 300) {
    std::string out = "<none>";
    telvora::ReadText(state_.key, name, buffer, out);
    return out;
  }
  std::vector<uint8_t> bytes(const char* name) {
    reg::Value v;
    state_.key.query(name, v);
    return v.data;
  }
  static QLineEdit* edit(plat::ui::PropertyPage& p, int id) { return p.controlAs<QLineEdit>(id); }

  testkit::TempRoot root_;
  telvora::ClientState state_;
};

TEST_F(TelvoraPageTest, FaxGatewayShowsTheStoredModeAndValues) {
  telvora::WriteText(state_.key, "Default Gateway Name", "Main");
  telvora::WriteText(state_.key, "Default Gateway Password", "secret");
  telvora::WriteText(state_.key, "Default Gateway Domain", std::string(51, 'd'));  // too long
  telvora::WriteText(state_.key, "Default Gateway Distance Dial", "9");
  telvora::WriteText(state_.key, "LongDistCode", "1");
  state_.key.setDword("UseGatewayDatabase", 153);
  telvora::FaxGateway page(state_);
  page.show();
  EXPECT_EQ(edit(page, 1017)->text(), "Main");
  EXPECT_EQ(edit(page, 1021)->echoMode(), QLineEdit::Password);
  EXPECT_EQ(edit(page, 1025)->text(), "");
  EXPECT_TRUE(page.controlAs<QRadioButton>(1049)->isChecked());
  EXPECT_FALSE(page.control(1103)->isEnabled());
  EXPECT_FALSE(page.control(1047)->isEnabled());
  EXPECT_TRUE(page.control(1017)->isEnabled());
  // The long-distance access code keeps the dial-out prefix empty and off.
  EXPECT_EQ(edit(page, 1037)->text(), "");
  EXPECT_FALSE(page.control(1037)->isEnabled());

  // Clear: empty fields, empty texts of one zero byte, PIN place 0.
  QTest::mouseClick(page.controlAs<QPushButton>(1058), Qt::LeftButton);
  EXPECT_EQ(edit(page, 1017)->text(), "");
  EXPECT_EQ(bytes("Default Gateway Name"), std::vector<uint8_t>{0});
  EXPECT_EQ(bytes("PIN"), std::vector<uint8_t>{0});
}

TEST_F(TelvoraPageTest, FaxGatewayStoresOnLeavingEvenWhenCancelled) {
  telvora::NorvalentFax sheet(state_);
  sheet.show();
  sheet.setCurrentPage(2);
  telvora::FaxGateway& page = *sheet.GatewayPage();
  ASSERT_TRUE(page.initialised());
  EXPECT_TRUE(page.controlAs<QRadioButton>(1046)->isChecked());  // missing: online
  QTest::mouseClick(page.controlAs<QRadioButton>(1049), Qt::LeftButton, {}, QPoint(6, 10));
  QTest::keyClicks(edit(page, 1017), "Branch");
  QTest::keyClicks(edit(page, 1027), "4x9");  // digits only
  // Send stores the fields of the page in view; with nobody to send to the
  // sheet stays open.
  {
    Script script;
    script.messageBox(box::id::Ok, "No Address specified");
    QTest::mouseClick(sheet.okButton(), Qt::LeftButton);
    EXPECT_EQ(script.unanswered(), 0u);
  }
  EXPECT_TRUE(sheet.isVisible());
  EXPECT_EQ(text("Default Gateway Name"), "Branch");
  QTest::keyClicks(edit(page, 1017), "2");
  QTest::mouseClick(sheet.cancelButton(), Qt::LeftButton);
  EXPECT_EQ(text("Default Gateway Name"), "Branch2");
  EXPECT_EQ(bytes("Default Gateway Name").size(), 7u);
  EXPECT_EQ(text("Default Gateway Country Code"), "49");
  uint32_t use = 0;
  telvora::ReadNumber(state_.key, "UseGatewayDatabase", use);
  EXPECT_EQ(use, 153u);
}

TEST_F(TelvoraPageTest, OfflineModeKeepsTheDatabasePathAndTheUncRule) {
  telvora::WriteText(state_.key, "Gateway Database", "\\\\srv\\gw\\test.gwd");
  telvora::FaxGateway page(state_);
  page.show();
  auto* offline = page.controlAs<QCheckBox>(1120);
  Script script;
  script.messageBox(box::id::Ok, "Remote database not accessible in off-line mode.");
  QTest::mouseClick(offline, Qt::LeftButton, {}, QPoint(6, 10));
  EXPECT_EQ(edit(page, 1103)->text(), "");
  EXPECT_FALSE(page.control(1047)->isEnabled());
  EXPECT_EQ(bytes("Gateway Database Bak").size(), 260u);
  EXPECT_EQ(text("Gateway Database Bak"), "\\\\srv\\gw\\test.gwd");
  // Unchecked: the saved UNC path comes back without a message.
  QTest::mouseClick(offline, Qt::LeftButton, {}, QPoint(6, 10));
  EXPECT_EQ(edit(page, 1103)->text(), "\\\\srv\\gw\\test.gwd");
  EXPECT_TRUE(page.control(1047)->isEnabled());
  EXPECT_EQ(script.unanswered(), 0u);

  // A local path saved while off-line is refused when going back on-line.
  edit(page, 1103)->setText("C:\\gw\\local.gwd");
  QTest::mouseClick(offline, Qt::LeftButton, {}, QPoint(6, 10));  // off-line: saves the local path
  EXPECT_EQ(text("Gateway Database Bak"), "C:\\gw\\local.gwd");
  script.messageBox(box::id::Ok, "is not in UNC format");
  QTest::mouseClick(offline, Qt::LeftButton, {}, QPoint(6, 10));
  EXPECT_EQ(edit(page, 1103)->text(), "");
  EXPECT_EQ(script.unanswered(), 0u);

  // Browsing on-line insists on a UNC path until one is chosen.
  script.openFile("C:\\gw\\local.gwd");
  script.messageBox(box::id::Ok, "Please start your selection with Network Neighborhood.");
  script.openFile("\\\\srv\\gw\\other.gwd");
  page.OnBrowseDatabase();
  EXPECT_EQ(edit(page, 1103)->text(), "\\\\srv\\gw\\other.gwd");
  EXPECT_EQ(script.unanswered(), 0u);
}

TEST_F(TelvoraPageTest, AccessCodesClearTheLongDistancePrefix) {
  telvora::FaxGateway page(state_);
  page.show();
  QTest::mouseClick(page.controlAs<QRadioButton>(1049), Qt::LeftButton, {}, QPoint(6, 10));
  edit(page, 1037)->setText("8");
  {
    // With a dial-out prefix the long-distance code is empty and off.
    mapitest::DialogAnswer codes("", [](QDialog& d) {
      auto& dlg = dynamic_cast<telvora::CAccessCodesDlg&>(d);
      EXPECT_FALSE(dlg.IsDlgItemEnabled(1042));
      dlg.SetDlgItemText(1040, "00");
    });
    page.OnAccessCodes();
    ASSERT_TRUE(codes.seen());
  }
  EXPECT_EQ(text("InternatCode"), "00");
  EXPECT_EQ(text("LongDistCode"), "");
  EXPECT_TRUE(page.control(1037)->isEnabled());
  {
    mapitest::DialogAnswer codes("", [](QDialog& d) {
      auto& dlg = dynamic_cast<telvora::CAccessCodesDlg&>(d);
      EXPECT_EQ(dlg.GetDlgItemText(1040), "00");
      // The prefix field was cleared first here, so the code is open.
      dlg.SetDlgItemText(1042, "1");
    });
    edit(page, 1037)->setText("");
    page.OnAccessCodes();
  }
  EXPECT_EQ(text("LongDistCode"), "1");
  EXPECT_EQ(bytes("Default Gateway Distance Dial").size(), 0u);
  EXPECT_FALSE(page.control(1037)->isEnabled());
}

TEST_F(TelvoraPageTest, PinAndUserInformationDialogs) {
  {
    telvora::CPinCodeDlg pin;
    pin.Create();
    EXPECT_EQ(pin.GetDlgItem<QLineEdit>(1044)->echoMode(), QLineEdit::Password);
    for (int id : {1114, 1115, 1116}) EXPECT_FALSE(pin.GetDlgItem<QRadioButton>(id)->isChecked());
    pin.SetDlgItemText(1044, "12#");
    QTest::mouseClick(pin.GetDlgItem<QRadioButton>(1114), Qt::LeftButton, {}, QPoint(6, 10));
    QTest::mouseClick(pin.GetDlgItem<QRadioButton>(1116), Qt::LeftButton, {}, QPoint(6, 10));
    EXPECT_FALSE(pin.GetDlgItem<QRadioButton>(1114)->isChecked());  // one group
    QTest::mouseClick(pin.GetDlgItem<QPushButton>(1), Qt::LeftButton);
  }
  EXPECT_EQ(text("PIN"), "12#");
  uint32_t place = 9;
  telvora::ReadNumber(state_.key, "PINLocation", place);
  EXPECT_EQ(place, 2u);

  telvora::WriteText(state_.key, "CountryCode", "49");
  telvora::CUserInfoDlg info;
  info.Create();
  EXPECT_EQ(info.GetDlgItemText(1027), "49");
  auto* area = info.GetDlgItem<QLineEdit>(1071);
  QTest::keyClicks(area, "8a9");
  EXPECT_EQ(area->text(), "89");
  QTest::mouseClick(info.GetDlgItem<QPushButton>(2), Qt::LeftButton);
  EXPECT_EQ(text("AreaCode"), "<none>");
}

TEST_F(TelvoraPageTest, UserPageOptions) {
  state_.key.setDword("ShowEmailClient", 1);
  telvora::Options page(state_);
  page.show();
  auto* client = page.controlAs<QCheckBox>(1124);
  auto* full = page.controlAs<QCheckBox>(1159);
  EXPECT_FALSE(client->isChecked());  // the second value is missing
  EXPECT_FALSE(full->isChecked());
  QTest::mouseClick(full, Qt::LeftButton, {}, QPoint(6, 10));
  uint32_t v = 9;
  telvora::ReadNumber(state_.key, "ShowEmailClient", v);
  EXPECT_EQ(v, 0u);
  telvora::ReadNumber(state_.key, "SendResolvedEmailAddress", v);
  EXPECT_EQ(v, 1u);
}

// --- the Auto-Dial List page

class TelvoraAutoDialPageTest : public TelvoraPageTest {
 protected:
  std::string listFile(const char* name, const std::string& email, const std::string& relay,
                       gatedesk::ListForm form = gatedesk::ListForm::V22) {
    gatedesk::GatewayAutoDialList l;
    l.path = root_.at(name);
    l.gatewayEmail = email;
    l.relayPassword = relay;
    l.model = "RZ-1600";
    EXPECT_TRUE(gatecommon::writeArchiveFile(l.path, l.Encode(form)));
    return l.path;
  }
  // Answers the next entry dialog with a name and a path.
  static std::unique_ptr<mapitest::DialogAnswer> entry(std::string name, std::string path) {
    return std::make_unique<mapitest::DialogAnswer>("", [name, path](QDialog& d) {
      auto& dlg = dynamic_cast<telvora::CAddAutoDialListDlg&>(d);
      dlg.SetDlgItemText(1125, name);
      dlg.SetDlgItemText(1137, path);
    });
  }
  std::vector<std::string> names(CCJListCtrl& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetItemCount(); ++i) out.push_back(list.GetItemText(i, 0));
    return out;
  }
};

TEST_F(TelvoraAutoDialPageTest, AddChecksTheListFile) {
  telvora::CADGWTab page(state_.autoDialIndex);
  page.show();
  CCJListCtrl& list = *page.List();
  Script script;
  const std::string good = listFile("hq.gwa", "gw@hq.example", "relay");
  auto a = entry("HQ", good);
  page.OnAdd();
  ASSERT_EQ(list.GetItemCount(), 1);
  EXPECT_EQ(state_.autoDialIndex.pairs.back(), std::make_pair(std::string("HQ"), good));

  // An old list has no gateway information; a foreign signature gives two messages.
  const std::string old = listFile("old.gwa", "", "", gatedesk::ListForm::V11);
  script.messageBox(box::id::Ok, "Gateway information was not found");
  a = entry("Old", old);
  page.OnAdd();
  const std::string noRelay = listFile("norelay.gwa", "gw@x.example", "");
  script.messageBox(box::id::Ok, "No Relay Password is found");
  a = entry("NoRelay", noRelay);
  page.OnAdd();
  gatecommon::ArchiveWriter w;
  w.putText("gw_ab_sig_ver22");
  w.putText("");
  w.putText("");
  w.putInt32(0);
  const std::string foreign = root_.at("foreign.gwa");
  ASSERT_TRUE(gatecommon::writeArchiveFile(foreign, w.bytes()));
  script.messageBox(box::id::Ok, "Not an Auto-Dial List file.");
  script.messageBox(box::id::Ok, "Failed to open Auto-Dial List file\n" + foreign);
  a = entry("Foreign", foreign);
  page.OnAdd();
  EXPECT_EQ(list.GetItemCount(), 1);
  EXPECT_EQ(state_.autoDialIndex.count, 1);

  // A name listed in another case is refused inside the dialog.
  a = std::make_unique<mapitest::DialogAnswer>("", [&](QDialog& d) {
    auto& dlg = dynamic_cast<telvora::CAddAutoDialListDlg&>(d);
    dlg.SetDlgItemText(1125, "hq");
    dlg.SetDlgItemText(1137, good);
    script.messageBox(box::id::Ok, "Gateway Name \"hq\" already exists in the list.\nPlease enter a different");
    QTest::mouseClick(dlg.GetDlgItem<QPushButton>(1), Qt::LeftButton);
    EXPECT_EQ(dlg.GetResult(), 0);
    dlg.SetDlgItemText(1125, "");
    script.messageBox(box::id::Ok, "Please enter Gateway Name.");
    QTest::mouseClick(dlg.GetDlgItem<QPushButton>(1), Qt::LeftButton);
    dlg.SetDlgItemText(1125, "Branch");
  });
  page.OnAdd();
  EXPECT_EQ(names(list), (std::vector<std::string>{"HQ", "Branch"}));
  EXPECT_EQ(script.unanswered(), 0u);

  // Five rows: the maximum.
  for (const char* n : {"C", "D", "E"}) {
    a = entry(n, good);
    page.OnAdd();
  }
  ASSERT_EQ(list.GetItemCount(), 5);
  script.messageBox(box::id::Ok, "Maximum 5 Auto-Dial List entries are allowed\n");
  page.OnAdd();
  EXPECT_EQ(script.unanswered(), 0u);
}

TEST_F(TelvoraAutoDialPageTest, SortEditAndDeleteFollowTheIndex) {
  for (const char* n : {"Delta", "alpha", "Charlie", "bravo"}) state_.autoDialIndex.Add(n, std::string("/l/") + n + ".gwa");
  telvora::CADGWTab page(state_.autoDialIndex);
  page.show();
  CCJListCtrl& list = *page.List();
  page.OnColumnClick(0);
  EXPECT_EQ(names(list), (std::vector<std::string>{"alpha", "bravo", "Charlie", "Delta"}));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(list.GetItemData(i), static_cast<uintptr_t>(i));
  page.OnColumnClick(0);
  EXPECT_EQ(names(list).front(), "Delta");
  page.OnColumnClick(0);  // ascending again

  // Edit the sorted row of Charlie, keeping its name in another case.
  list.SelectOnly(2);
  auto a = std::make_unique<mapitest::DialogAnswer>("", [](QDialog& d) {
    auto& dlg = dynamic_cast<telvora::CAddAutoDialListDlg&>(d);
    EXPECT_EQ(dlg.windowTitle(), "Edit Auto-Dial List Entry");
    EXPECT_EQ(dlg.GetDlgItemText(1125), "Charlie");
    dlg.SetDlgItemText(1125, "CHARLIE");
    dlg.SetDlgItemText(1137, "/l/new.gwa");
  });
  page.OnEdit();
  EXPECT_EQ(page.EditedRow(), -1);
  EXPECT_EQ(state_.autoDialIndex.pairs[2], std::make_pair(std::string("CHARLIE"), std::string("/l/new.gwa")));

  // Three selected rows go, with their pairs.
  list.ClearSelection();
  for (int row : {0, 1, 3}) list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  page.OnDelete();
  EXPECT_EQ(names(list), (std::vector<std::string>{"CHARLIE"}));
  ASSERT_EQ(state_.autoDialIndex.pairs.size(), 1u);
  EXPECT_EQ(state_.autoDialIndex.count, 1);
  ASSERT_TRUE(state_.autoDialIndex.Save());
  telvora::AutoDialListIndex again;
  again.filePath = state_.autoDialIndex.filePath;
  ASSERT_TRUE(again.Load());
  EXPECT_EQ(again.pairs, state_.autoDialIndex.pairs);
}

TEST_F(TelvoraPageTest, SheetHasItsPagesAndSendButton) {
  telvora::NorvalentFax sheet(state_);
  // A command line given before the page exists waits for it.
  sheet.SendPage()->AddAttachments("x.tif, y.tif");
  EXPECT_TRUE(sheet.SendPage()->Attachments().empty());
  sheet.show();
  EXPECT_EQ(sheet.SendPage()->Attachments(), (std::vector<std::string>{"x.tif", "y.tif"}));
  ASSERT_EQ(sheet.pageCount(), 4);
  const char* tabs[] = {"Send Fax", "User", "Fax Gateway", "Auto-Dial List"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(sheet.page(i)->windowTitle(), tabs[i]);
  EXPECT_EQ(sheet.okButton()->text(), "Send");
  EXPECT_FALSE(sheet.applyButton()->isVisible());
  EXPECT_EQ(sheet.okButton()->toolTip().count('\n'), 3);
  EXPECT_EQ(state_.ownPage, sheet.SendPage()->Handle());
  uint32_t master = 0;
  telvora::ReadNumber(state_.key, "MASTERSESSION", master);
  EXPECT_EQ(master, state_.ownPage);
  EXPECT_EQ(plat::message::windowText(sheet.Handle()), "Telvora Fax Gateway");
  EXPECT_EQ(plat::message::windowClassName(sheet.Handle()), "#32770");

  // The printer's companion program: the value "Attachment", and Send enabled.
  state_.key.setString("Attachment", "z.tif");
  plat::message::sendMessage(state_.ownPage, telvora::kReadAttachmentMessage, 0, 0);
  EXPECT_EQ(sheet.SendPage()->Attachments().back(), "z.tif");
  sheet.okButton()->setEnabled(false);
  plat::message::sendMessage(state_.ownPage, plat::message::WM_USER, telvora::kEnableSendParam, 0);
  EXPECT_TRUE(sheet.okButton()->isEnabled());
  {
    mapitest::DialogAnswer about("", [](QDialog& d) {
      EXPECT_EQ(dynamic_cast<plat::ui::ModalDialog&>(d).GetDlgItemText(1163), "Telvora Fax Gateway Version 2.1.29");
    });
    sheet.ShowAbout();
    EXPECT_TRUE(about.seen());
  }
}

}  // namespace
