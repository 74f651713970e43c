// Service mode in the running editor: the password dialog opened from the
// model icon, the password change, the stored hash, and GO USER.
#include "editor_fixture.h"

#include <prefs/service_dlg.h>
#include <prefs/service_password.h>

#include <plat/ui/help.h>
#include <plat/ui/message_box.h>

#include <QApplication>
#include <QTest>
#include <QTreeWidget>

namespace {

namespace reg = prefs_test::reg;
namespace sc = prefs_test::sc;
using prefs_test::EditorFixture;
using prefs_test::kModel;
using prefs_test::kPrefsCfg;
using prefs_test::kRingsId;
using prefs_test::readFile;
using prefs::CPrefsDlg;
using prefs::CServiceManChangeDlg;
using prefs::CServiceManDlg;
namespace id = plat::ui::id;

constexpr const char* kPasswordKey = "SOFTWARE\\Norvalent\\Prefs";

int entries(const QTreeWidget* tree) {
  int n = 0;
  for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it) ++n;
  return n;
}

std::string storedPassword() {
  reg::Key key;
  std::string value;
  if (reg::Key::open(reg::Hive::LocalMachine, kPasswordKey, key) == reg::Result::Ok) key.queryString("ServiceMan", value);
  return value;
}

TEST_F(EditorFixture, ServiceModeTakesThePasswordAndGoUserLeavesIt) {
  // Two service entries, the second below the first.
  writeFile(folder + "CFG/" + kModel + "/PREFS.CFG",
            std::string(kPrefsCfg) + "[ServiceItem]\r\nService\r\n\tCounters\tClockJob\tCLOCK_SET\r\n");
  ASSERT_NO_FATAL_FAILURE(startService());
  sc::Script script;
  const int result = runEditor({"MFP"}, [&](sc::DialogDriver& d, prefs::CPrefsApp& app) {
    QWidget* icon = d.dialog()->GetDlgItem(CPrefsDlg::kModelIconId);
    const auto* tree = d.dialog()->GetDlgItem<QTreeWidget>(CPrefsDlg::kTreeId);
    const int userEntries = entries(tree);
    const std::string userHelp = app.HelpFile();
    // The start-up made the value, empty: the installation's default applies.
    EXPECT_EQ(storedPassword(), "");

    // A wrong password keeps the dialog open; the default opens service mode.
    script.dialog("Service Mode", [&](sc::DialogDriver& p) {
      script.messageBox(id::Ok, "The password is not correct.");
      p.type(CServiceManDlg::kPasswordId, "mfp").click(id::Ok);
      EXPECT_TRUE(p.isOpen());
      EXPECT_EQ(p.focus(), CServiceManDlg::kPasswordId);
      p.type(CServiceManDlg::kPasswordId, "MFP").click(id::Ok);
    });
    QTest::mouseDClick(icon, Qt::RightButton);
    EXPECT_TRUE(app.ServiceMode());
    EXPECT_EQ(entries(tree), userEntries + 2);
    EXPECT_TRUE(d.visible(CPrefsDlg::kGoUserId));
    EXPECT_FALSE(d.visible(CPrefsDlg::kExitId));
    EXPECT_NE(app.HelpFile(), userHelp);
    // A second double-click asks nothing and adds nothing.
    QTest::mouseDClick(icon, Qt::RightButton);
    EXPECT_EQ(entries(tree), userEntries + 2);

    // GO USER on a page whose value fails its check stays in service mode.
    // (The checks run as the focus leaves a field of the active window.)
    QApplication::setActiveWindow(d.dialog());
    script.messageBox(id::Ok, "Digits only.");
    d.type(kRingsId, "x5").click(CPrefsDlg::kGoUserId);
    EXPECT_TRUE(app.ServiceMode());
    script.messageBox(id::No, "have changed");
    d.type(kRingsId, "5").click(CPrefsDlg::kGoUserId);
    EXPECT_FALSE(app.ServiceMode());
    EXPECT_EQ(entries(tree), userEntries);
    EXPECT_TRUE(d.visible(CPrefsDlg::kExitId));
    EXPECT_EQ(app.HelpFile(), userHelp);

    // A value of the older form opens for its password; a change asks the
    // new one at once and stores it hashed.
    setString(kPasswordKey, "ServiceMan", "TEVHQUNZ");  // "LEGACY"
    script.dialog("Service Mode", [&](sc::DialogDriver& p) {
      script.dialog("Change Password", [&](sc::DialogDriver& c) {
        script.messageBox(id::Ok, "The old password is not correct.");
        c.type(CServiceManChangeDlg::kOldId, "MFP")
            .type(CServiceManChangeDlg::kNewId, "Fresh 1")
            .type(CServiceManChangeDlg::kReInputId, "Fresh 1")
            .click(id::Ok);
        EXPECT_EQ(c.focus(), CServiceManChangeDlg::kOldId);
        script.messageBox(id::Ok, "The new passwords differ.");
        c.type(CServiceManChangeDlg::kOldId, "LEGACY").type(CServiceManChangeDlg::kReInputId, "Fresh 2").click(id::Ok);
        EXPECT_EQ(c.focus(), CServiceManChangeDlg::kNewId);
        script.messageBox(id::Ok, "The password was changed.");
        c.type(CServiceManChangeDlg::kReInputId, "Fresh 1").click(id::Ok);
      });
      p.click(CServiceManDlg::kChangeId);
      EXPECT_TRUE(p.isOpen());
      EXPECT_EQ(p.focus(), CServiceManDlg::kPasswordId);
      script.messageBox(id::Ok, "The password is not correct.");
      p.type(CServiceManDlg::kPasswordId, "LEGACY").click(id::Ok);
      p.type(CServiceManDlg::kPasswordId, "Fresh 1").click(id::Ok);
    });
    QTest::mouseDClick(icon, Qt::RightButton);
    EXPECT_TRUE(app.ServiceMode());
    const std::string stored = storedPassword();
    EXPECT_TRUE(stored.starts_with("$y$")) << stored;
    EXPECT_TRUE(prefs::CServicePassword::Stored(stored).Verify("Fresh 1"));

    // The edit left unsent at the first GO USER is still offered, at this
    // GO USER and at the exit.
    script.messageBox(id::No, "have changed");
    d.click(CPrefsDlg::kGoUserId);
    EXPECT_FALSE(app.ServiceMode());
    script.messageBox(id::No, "have changed").messageBox(id::Ok, "exit");
    d.click(CPrefsDlg::kExitId);
  }, script);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(script.unanswered(), 0u);
  // No password reaches a log.
  for (const char* log : {"SETNG_EN.LOG", "SETNG_CM.LOG", "SETNG_CF.LOG"})
    for (const char* password : {"Fresh 1", "LEGACY"})
      EXPECT_EQ(readFile(folder + log).find(password), std::string::npos) << log << ": " << password;
}

}  // namespace
