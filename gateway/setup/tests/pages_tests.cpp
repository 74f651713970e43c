// The setup's pages, driven by clicks and keys on the offscreen platform:
// what each stores, its checks and messages, Cancel and the exit dialog,
// the frame's etched line and first paint, and one page run by its entry.
#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

#include <plat/path.h>
#include <plat/registry.h>
#include <plat/ui/script.h>
#include <plat/ui/testing.h>
#include <plat/ui/window_handle.h>
#include <testkit/qt_app.h>
#include <testkit/suite_root.h>
#include <testkit/without_suite_root.h>

#include <vorninst/pages.h>
#include "vorninst/vorninst.h"

namespace {

namespace reg = plat::registry;
namespace script = plat::ui::script;

std::string value(const char* keyPath, const char* name) {
  reg::Key key;
  std::string v;
  if (reg::Key::open(reg::Hive::LocalMachine, keyPath, key) != reg::Result::Ok) return "<no key>";
  return key.queryString(name, v) == reg::Result::Ok ? v : "<none>";
}

class PageTest : public ::testing::Test {
 protected:
  void SetUp() override { testkit::qtApp(); }
  // Clicks a control and answers what the page ended with (-1: still open).
  int click(vorninst::SetupPage& page, int id) {
    int ended = -1;
    auto c = QObject::connect(&page, &QDialog::finished, [&](int r) { ended = r; });
    QTest::mouseClick(page.button(id), Qt::LeftButton);
    QObject::disconnect(c);
    return ended;
  }
  void type(vorninst::SetupPage& page, int id, const QString& text) {
    page.edit(id)->clear();
    QTest::keyClicks(page.edit(id), text);
  }
  testkit::TempRoot root_;
};

TEST_F(PageTest, ServerPageStoresAValidNetworkDatabase) {
  {
    vorninst::ServerPage page(nullptr);
    page.show();
    // Nothing in the database field: nothing is stored.
    type(page, 1003, "gwhost");
    EXPECT_EQ(click(page, 1), 1);
    EXPECT_EQ(value(vorninst::kGatewayKey, "Server"), "<none>");
  }
  vorninst::ServerPage page(nullptr);
  page.show();
  script::Script s;
  s.messageBox(1, "Invalid Gateway Database selection");
  type(page, 1004, "\\\\gw\\share\\db.x.gwd");
  EXPECT_EQ(click(page, 1), -1);
  EXPECT_EQ(page.focusWidget(), page.edit(1004));
  type(page, 1003, "gwhost");
  type(page, 1004, "\\\\gw.example\\share\\Gateway.GWD");
  EXPECT_EQ(click(page, 1000), 12);
  EXPECT_EQ(value(vorninst::kGatewayKey, "Server"), "gwhost");
  EXPECT_EQ(value(vorninst::kGatewayKey, "Gateway Database"), "\\\\gw.example\\share\\Gateway.GWD");
  EXPECT_EQ(s.unanswered(), 0u);

  // Shown again, the page holds what was stored.
  vorninst::ServerPage again(nullptr);
  EXPECT_EQ(again.edit(1003)->text(), "gwhost");
  EXPECT_EQ(again.edit(1004)->text(), "\\\\gw.example\\share\\Gateway.GWD");
}

TEST_F(PageTest, ServerPageBrowsersTakeHostsAndNetworkFiles) {
  vorninst::ServerPage page(nullptr);
  page.chooseHost = [](QWidget*) { return std::optional<std::string>("gwhost"); };
  page.show();
  QTest::mouseClick(page.button(1005), Qt::LeftButton);
  EXPECT_EQ(page.edit(1003)->text(), "gwhost");

  std::string share = root_.at("unc/gw/share");
  ASSERT_TRUE(plat::path::ensureFolder(share));
  script::Script s;
  s.openFile(share + "/x.gwd");
  s.openFile(root_.at("c/local.gwd"));
  s.messageBox(1, "Database selection must be made from Network Neighborhood");
  QTest::mouseClick(page.button(1006), Qt::LeftButton);
  EXPECT_EQ(page.edit(1004)->text(), "\\\\gw\\share\\x.gwd");
  QTest::mouseClick(page.button(1006), Qt::LeftButton);
  EXPECT_EQ(page.edit(1004)->text(), "\\\\gw\\share\\x.gwd");
  EXPECT_EQ(s.unanswered(), 0u);
  ASSERT_EQ(s.asked().size(), 3u);
  EXPECT_EQ(s.asked()[0].caption, "Select Gateway Database");
  EXPECT_EQ(s.asked()[2].caption, "Telvora Fax Gateway");
}

TEST_F(PageTest, CancelLeavesOnlyThroughTheExitDialog) {
  vorninst::UserInfoPage page(nullptr);
  int asked = 0;
  int answer = 1;
  page.askExit = [&](QWidget*) {
    ++asked;
    return answer;
  };
  page.show();
  EXPECT_EQ(click(page, 2), -1);  // &Resume
  answer = 0;
  EXPECT_EQ(click(page, 2), 0);  // E&xit Setup
  EXPECT_EQ(asked, 2);

  vorninst::ExitSetupDialog resume(nullptr), leave(nullptr);
  int r1 = -1, r2 = -1;
  QObject::connect(&resume, &QDialog::finished, [&](int r) { r1 = r; });
  QObject::connect(&leave, &QDialog::finished, [&](int r) { r2 = r; });
  resume.show();
  leave.show();
  QTest::mouseClick(resume.findChild<QPushButton*>("1"), Qt::LeftButton);
  EXPECT_EQ(r1, 1);
  // Through the dialog procedure: any other command leaves.
  EXPECT_EQ(ExitSetupDlgProc(plat::ui::handleOf(&leave), 0x111, 1016, 0), 1);
  EXPECT_EQ(r2, 0);
}

TEST_F(PageTest, UserInformationTakesDigitsAndStoresWhatIsGiven) {
  vorninst::UserInfoPage page(nullptr);
  page.show();
  type(page, 1008, "4x9");
  EXPECT_EQ(page.edit(1008)->text(), "49");
  EXPECT_EQ(ChooseCCAndACInfoDlgProc(plat::ui::handleOf(&page), 0x111, 1007, 0), 1);
  EXPECT_EQ(page.result(), 12);
  EXPECT_EQ(value(vorninst::kGatewayKey, "CountryCode"), "49");
  EXPECT_EQ(value(vorninst::kGatewayKey, "AreaCode"), "<none>");
  // The wrong page's procedure does nothing.
  EXPECT_EQ(ChooseServerInfoDlgProc(plat::ui::handleOf(&page), 0x111, 1, 0), 0);
}

TEST_F(PageTest, AccountPageKeepsWhatWasEntered) {
  vorninst::AccountPage page(nullptr);
  page.show();
  type(page, 1010, "VORNDOM1\\robin");
  type(page, 1011, "pa55");
  EXPECT_EQ(page.edit(1011)->echoMode(), QLineEdit::Password);
  EXPECT_EQ(click(page, 1), 1);
  EXPECT_EQ(vorninst::moduleState().account, "VORNDOM1\\robin");
  EXPECT_EQ(vorninst::moduleState().password, "pa55");
  EXPECT_EQ(page.button(2), nullptr);  // OK only
}

TEST_F(PageTest, AddressBookPageStoresBothBooks) {
  {
    vorninst::AddrBookPage page(nullptr, "C:\\Windows");
    EXPECT_EQ(page.edit(1012)->text(), "C:\\Windows\\Tlvxnmab.tfb");
    page.show();
    type(page, 1012, "");
    EXPECT_EQ(click(page, 1), 1);
    EXPECT_EQ(value(vorninst::kBookKey, "PersonalAddrBookFile"), " ");
    EXPECT_EQ(value(vorninst::kBookKey, "GlobalAddrBookFile"), " ");
    EXPECT_EQ(value(vorninst::kBookKey, "PersonalAddrBookName"), "Personal Telvora Address Book");
    EXPECT_EQ(value(vorninst::kBookKey, "GlobalAddrBookName"), "Global Telvora Address Book");
  }
  vorninst::AddrBookPage page(nullptr, "C:\\Windows");
  EXPECT_EQ(page.edit(1012)->text(), "C:\\Windows\\Tlvxnmab.tfb");  // a blank is no path
  page.show();
  script::Script s;
  s.openFile(root_.at("c/books/mine.tfb"));
  s.messageBox(1, "The Global Address Book file specified, \\\\gw\\books\\all.tfb, does not exist.");
  QTest::mouseClick(page.button(1015), Qt::LeftButton);
  type(page, 1013, "\\\\gw\\books\\all.tfb");
  EXPECT_EQ(click(page, 1016), 12);
  EXPECT_EQ(value(vorninst::kBookKey, "PersonalAddrBookFile"), root_.at("c/books/mine.tfb"));
  EXPECT_EQ(vorninst::moduleState().personalPath, root_.at("c/books/mine.tfb"));
  EXPECT_EQ(s.unanswered(), 0u);
  EXPECT_EQ(s.asked()[1].style, 0x40u);
}

TEST_F(PageTest, FirstPaintHidesTheWindowBehindAndDrawsTheEtchedLine) {
  QWidget behind;
  behind.show();
  vorninst::UserInfoPage page(&behind);
  page.show();
  QImage image = plat::ui::renderWidget(page);
  EXPECT_FALSE(behind.isVisible());
  // The etched line above the buttons: a dark row over a light one, across the page.
  QFrame* line = nullptr;
  for (QFrame* f : page.findChildren<QFrame*>()) {
    if (f->frameShape() == QFrame::HLine) line = f;
  }
  ASSERT_NE(line, nullptr);
  EXPECT_GT(line->width(), page.width() * 9 / 10);
  EXPECT_GT(line->y(), page.GetDlgItem(1)->y() - 20);
  const QPoint mid = line->geometry().center();
  int dark = -1;
  for (int y = line->y(); y <= line->geometry().bottom() && dark < 0; ++y) {
    if (qGray(image.pixel(mid.x(), y)) < qGray(image.pixel(mid.x(), line->y() - 2))) dark = y;
  }
  ASSERT_GE(dark, 0);
  EXPECT_GT(qGray(image.pixel(mid.x(), dark + 1)), qGray(image.pixel(mid.x(), dark)));
  behind.show();
  vorninst::UserInfoPage second(&behind);
  second.show();
  plat::ui::renderWidget(second);
  EXPECT_TRUE(behind.isVisible());  // once per process
}

TEST_F(PageTest, AnEntryRunsItsPageModally) {
  QTimer::singleShot(0, [] {
    auto* page = dynamic_cast<vorninst::SetupPage*>(QApplication::activeModalWidget());
    ASSERT_NE(page, nullptr);
    QTest::keyClicks(page->edit(1009), "89");
    QTest::mouseClick(page->button(1), Qt::LeftButton);
  });
  EXPECT_EQ(ChooseCountryandAreaCodeInfo(0), 1);
  EXPECT_EQ(value(vorninst::kGatewayKey, "AreaCode"), "89");

  char account[255] = "x", password[36] = "y";
  QTimer::singleShot(0, [] {
    auto* page = dynamic_cast<vorninst::SetupPage*>(QApplication::activeModalWidget());
    ASSERT_NE(page, nullptr);
    QTest::keyClicks(page->edit(1010), "DOM\\me");
    QTest::mouseClick(page->button(1), Qt::LeftButton);
  });
  EXPECT_EQ(GetUserAccountInfo(0, account, password), 1);
  EXPECT_STREQ(account, "DOM\\me");
  EXPECT_STREQ(password, "");
}

TEST(SetupNames, GatewayDatabaseNamesAndNetworkPaths) {
  testkit::TempRoot root;
  struct {
    const char* name;
    bool ok;
  } names[] = {{"\\\\gw\\s\\db.gwd", true}, {"DB.GwD", true}, {"\\\\gw.example\\s\\db.gwd", true},
               {"db.x.gwd", false},         {"db", false},     {"db.gwdx", false}};
  for (auto& n : names) EXPECT_EQ(vorninst::isGatewayDatabaseName(n.name), n.ok) << n.name;
  EXPECT_EQ(vorninst::networkPath("\\\\h\\s\\a.gwd"), "\\\\h\\s\\a.gwd");
  EXPECT_EQ(vorninst::networkPath(root.at("unc/h/s/a.gwd")), "\\\\h\\s\\a.gwd");
  EXPECT_EQ(vorninst::networkPath(root.at("c/a.gwd")), "");
  EXPECT_EQ(vorninst::networkPath("/tmp/a.gwd"), "");
  EXPECT_FALSE(vorninst::knownHosts().empty());
}

// Without a suite root there is no network folder: a "unc" folder where the
// setup was started is not taken for it, by its path or by a relative one.
TEST(SetupNames, WithoutASuiteRootNoFileIsOnTheNetwork) {
  if (!testkit::canRunWithoutSuiteRoot()) GTEST_SKIP() << "only root can take a user id without a home";
  const testkit::RunWithoutSuiteRoot run = testkit::runWithoutSuiteRoot([] {
    if (!plat::path::ensureFolder("unc/h/s") || !testkit::writeFile("unc/h/s/a.gwd", "")) return 2;
    const std::string whole = std::filesystem::current_path().string() + "/unc/h/s/a.gwd";
    return vorninst::networkPath(whole).empty() && vorninst::networkPath("unc/h/s/a.gwd").empty() ? 0 : 1;
  });
  EXPECT_EQ(run.status, 0);
}

}  // namespace
