// The gateway record's property sheet: the checks of the General page, the
// rules between the pages, and the service areas with their code dialog.
#include <gatedesk/GWInfoSheet.h>
#include <gatedesk/RemoteDialogs.h>
#include <gtest/gtest.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <testkit/fixture.h>
#include <testkit/qt_app.h>
#include <vornmfcx/CJListCtrl.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

using gatedesk::GWInfoSheet;
namespace box = plat::ui::id;

// Rows of a gateway list: names in column 0, domains in column 2.
class FakeRows : public gatedesk::GatewayRowFinder {
 public:
  bool FindRowText(int column, const std::string& text, int skip) const override {
    const std::vector<std::string>& cells = column == 0 ? names : domains;
    for (size_t i = 0; i < cells.size(); ++i)
      if (static_cast<int>(i) != skip && QString::fromStdString(cells[i]).compare(QString::fromStdString(text),
                                                                                    Qt::CaseInsensitive) == 0)
        return true;
    return false;
  }
  std::vector<std::string> names = {"Munich", "Paris"};
  std::vector<std::string> domains = {"munich.example", "paris.example"};
};

class SheetTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    testkit::qtApp();
    plat::ui::script::setFailureHandler([](const std::string& what) { ADD_FAILURE() << "unscripted: " << what; });
    sheet_ = std::make_unique<GWInfoSheet>("Add Gateway", &rows_);
    sheet_->show();
  }
  void TearDown() override {
    sheet_.reset();
    plat::ui::script::setFailureHandler({});
    SuiteRootTest::TearDown();
  }
  QLineEdit* edit(plat::ui::PropertyPage* p, int id) { return p->GetDlgItem<QLineEdit>(id); }
  void fillGeneral(const char* name = "Rome", const char* domain = "rome.example") {
    edit(sheet_->general, gatedesk::IDC_GW_NAME)->setText(name);
    edit(sheet_->general, gatedesk::IDC_GW_RELAY_PWD)->setText("pw");
    edit(sheet_->general, gatedesk::IDC_GW_DOMAIN)->setText(domain);
    edit(sheet_->general, gatedesk::IDC_GW_COUNTRY)->setText("49");
    edit(sheet_->general, gatedesk::IDC_GW_AREA)->setText("30");
    edit(sheet_->general, gatedesk::IDC_GW_LOCAL)->setText("12-34");
  }
  void ok() { QTest::mouseClick(sheet_->okButton(), Qt::LeftButton); }
  CCJListCtrl* countries() {
    return dynamic_cast<CCJListCtrl*>(sheet_->service->GetDlgItem(gatedesk::IDC_SVC_COUNTRIES));
  }
  CCJListCtrl* areas() { return dynamic_cast<CCJListCtrl*>(sheet_->service->GetDlgItem(gatedesk::IDC_SVC_AREAS)); }
  std::vector<std::string> texts(CCJListCtrl* l) {
    std::vector<std::string> out;
    for (int i = 0; i < l->GetItemCount(); ++i) out.push_back(l->GetItemText(i, 0));
    return out;
  }

  plat::ui::script::Script script_;
  FakeRows rows_;
  std::unique_ptr<GWInfoSheet> sheet_;
};

TEST_F(SheetTest, GeneralChecksItsFieldsInOrder) {
  struct Case {
    int clear;
    const char* message;
  } cases[] = {
      {gatedesk::IDC_GW_NAME, "Input the Gateway Name"},   {gatedesk::IDC_GW_DOMAIN, "Input the Host Domain"},
      {gatedesk::IDC_GW_RELAY_PWD, "Input the Relay Password"}, {gatedesk::IDC_GW_COUNTRY, "Input a country code"},
      {gatedesk::IDC_GW_AREA, "Input a Area Code"},        {gatedesk::IDC_GW_LOCAL, "Input a Local Number"},
  };
  for (const Case& c : cases) {
    fillGeneral();
    edit(sheet_->general, c.clear)->clear();
    sheet_->setCurrentPage(1);
    script_.messageBox(box::Ok, c.message);
    ok();
    EXPECT_TRUE(sheet_->isVisible()) << c.message;
    EXPECT_EQ(sheet_->findChild<QTabWidget*>()->currentIndex(), 0) << c.message;
  }
  // Another row's name in other letters, or its domain, is refused; the
  // edited row keeps its own.
  fillGeneral("MUNICH");
  script_.messageBox(box::Ok, "Record with Gateway name \"MUNICH\"already exists \nin the list.\n\nPlease enter a "
                              "different Gateway name.");
  ok();
  EXPECT_EQ(edit(sheet_->general, gatedesk::IDC_GW_NAME)->selectedText().toStdString(), "MUNICH");
  fillGeneral("Rome", "Paris.Example");
  script_.messageBox(box::Ok, "Record with SMTP Host domain \"Paris.Example\"already exists");
  ok();
  EXPECT_TRUE(sheet_->isVisible());
  sheet_->general->m_row = 0;
  fillGeneral("munich", "munich.example");
  ok();
  EXPECT_FALSE(sheet_->isVisible());
  EXPECT_EQ(sheet_->result(), QDialog::Accepted);
  EXPECT_EQ(script_.unanswered(), 0u);
}

TEST_F(SheetTest, LongDistancePrefixOnOnePageOnlyAndAccessCodesLoseInnerDashes) {
  QLineEdit* prefix = edit(sheet_->general, gatedesk::IDC_GW_DIAL_LONG);
  QTest::keyClicks(prefix, "0");
  sheet_->setCurrentPage(1);
  EXPECT_FALSE(edit(sheet_->code, gatedesk::IDC_CODE_LONG)->isEnabled());
  sheet_->setCurrentPage(0);
  prefix->clear();
  sheet_->setCurrentPage(1);
  QLineEdit* code = edit(sheet_->code, gatedesk::IDC_CODE_LONG);
  EXPECT_TRUE(code->isEnabled());
  QTest::keyClicks(code, "1-2-3-");
  edit(sheet_->code, gatedesk::IDC_CODE_PIN)->setText("9-9");
  sheet_->setCurrentPage(0);
  EXPECT_FALSE(prefix->isEnabled());
  fillGeneral();
  ok();
  EXPECT_EQ(sheet_->code->m_longDistance, "123-");
  EXPECT_EQ(sheet_->code->m_pin, "99");
  gatedesk::GatewayInfo record;
  sheet_->ReadInto(record, true);
  EXPECT_EQ(record.longDistanceAccessCode, "123-");
  EXPECT_EQ(record.localNumber, "12-34");
  EXPECT_EQ(record.serviceGroups, std::vector<gatedesk::ServiceAreaGroup>{});
}

TEST_F(SheetTest, TheGatewaysOwnCodesAreAFixedServiceArea) {
  fillGeneral();
  sheet_->setCurrentPage(2);
  EXPECT_EQ(texts(countries()), std::vector<std::string>{"49"});
  EXPECT_EQ(texts(areas()), std::vector<std::string>{"30"});
  script_.messageBox(box::Ok, "Cannot remove the default area code \"30\"")
      .messageBox(box::Ok, "Cannot remove the default country code \"49\"");
  QTest::mouseClick(sheet_->service->GetDlgItem<QPushButton>(gatedesk::IDC_SVC_REMOVE_AREA), Qt::LeftButton);
  QTest::mouseClick(sheet_->service->GetDlgItem<QPushButton>(gatedesk::IDC_SVC_REMOVE_COUNTRY), Qt::LeftButton);
  EXPECT_EQ(texts(countries()), std::vector<std::string>{"49"});

  // Codes through the code dialog, which takes one after the other.
  EXPECT_TRUE(sheet_->service->AddCountryCode("44"));
  script_.messageBox(box::Ok, "Country code \"44\" already exists in the list.");
  EXPECT_FALSE(sheet_->service->AddCountryCode("44"));
  EXPECT_EQ(texts(countries()), (std::vector<std::string>{"49", "44"}));
  countries()->ClearSelection();
  EXPECT_FALSE(sheet_->service->AddAreaCode("20"));
  countries()->SelectOnly(1);
  auto* timer = new QTimer;
  std::vector<std::string> seen;
  QObject::connect(timer, &QTimer::timeout, [timer, &seen] {
    auto* d = dynamic_cast<gatedesk::CServiceAreaCodeDlg*>(QApplication::activeModalWidget());
    if (!d) return;
    timer->stop();
    timer->deleteLater();
    seen.push_back(d->windowTitle().toStdString());
    auto* field = plat::ui::dlgItem<QLineEdit>(d, gatedesk::IDC_AREA_CODE);
    QTest::keyClicks(field, "1-800-");
    QTest::mouseClick(plat::ui::dlgItem<QPushButton>(d, plat::ui::IDOK), Qt::LeftButton);
    seen.push_back(field->text().toStdString());
    QTest::keyClicks(field, "20");
    QTest::mouseClick(plat::ui::dlgItem<QPushButton>(d, plat::ui::IDOK), Qt::LeftButton);
    d->EndDialog(plat::ui::IDCANCEL);
  });
  timer->start(5);
  QTest::mouseClick(sheet_->service->GetDlgItem<QPushButton>(gatedesk::IDC_SVC_ADD_AREA), Qt::LeftButton);
  EXPECT_EQ(seen, (std::vector<std::string>{"Add Local Service Area Code", ""}));
  EXPECT_EQ(texts(areas()), (std::vector<std::string>{"1800-", "20"}));

  ok();
  ASSERT_EQ(sheet_->service->m_serviceArea.size(), 2u);
  EXPECT_EQ(sheet_->service->m_serviceArea[1].areaCodes, (std::vector<std::string>{"1800-", "20"}));
  EXPECT_EQ(sheet_->service->m_countryList, (std::vector<std::string>{"49", "44"}));
  EXPECT_EQ(script_.unanswered(), 0u);
}

TEST_F(SheetTest, SupportAllCallsAsksAndKeepsAllAreasDisabled) {
  fillGeneral();
  sheet_->setCurrentPage(2);
  auto* allAreas = sheet_->service->GetDlgItem<QCheckBox>(gatedesk::IDC_SVC_ALL_AREAS);
  auto* allCalls = sheet_->service->GetDlgItem<QCheckBox>(gatedesk::IDC_SVC_ALL_CALLS);
  allAreas->click();
  EXPECT_FALSE(areas()->isEnabled());
  EXPECT_EQ(sheet_->service->m_serviceArea[0].supportAllAreas, 1);
  script_.messageBox(box::No, "Using this function will force this Gateway");
  allCalls->click();
  EXPECT_FALSE(allCalls->isChecked());
  EXPECT_TRUE(countries()->isEnabled());
  script_.messageBox(box::Yes, "Using this function will force this Gateway");
  allCalls->click();
  EXPECT_FALSE(countries()->isEnabled());
  EXPECT_FALSE(allAreas->isEnabled());
  allCalls->click();
  EXPECT_TRUE(countries()->isEnabled());
  EXPECT_FALSE(areas()->isEnabled());
  EXPECT_EQ(script_.unanswered(), 0u);
}

TEST_F(SheetTest, NoMoreCodesThanTheRecordHolds) {
  sheet_->setCurrentPage(2);
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(sheet_->service->AddCountryCode(std::to_string(100 + i)));
  script_.messageBox(box::Ok, "at most 20 country codes");
  EXPECT_FALSE(sheet_->service->AddCountryCode("999"));
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(sheet_->service->AddAreaCode(std::to_string(i)));
  script_.messageBox(box::Ok, "at most 40 area codes");
  EXPECT_FALSE(sheet_->service->AddAreaCode("99"));
  EXPECT_EQ(script_.unanswered(), 0u);
}

}  // namespace
