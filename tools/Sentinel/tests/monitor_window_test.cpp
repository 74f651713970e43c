// The monitor's window in this process against the real device data
// service and the simulated device: start-up, the cycle from status changes
// in the device to tray icon, tip, pages and pop-up, power save, the tool
// start, and a picture of the window.
#include "service_fixture.h"

#include <sentinel/sentinel_app.h>

#include <plat/file.h>
#include <plat/message.h>
#include <plat/path.h>
#include <plat/registry.h>
#include <plat/ui/help.h>
#include <plat/ui/menu.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/ui/system_menu.h>
#include <plat/ui/window_handle.h>

#include <testkit/wait.h>

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

using sentinel::CConfigTabPage;
using sentinel::CMonitorMessageDlg;
using sentinel::CRegistryData;
using sentinel::CSentinelApp;
using sentinel::CSentinelDlg;
using sentinel::CStatusTabPage;
using sentinel::CTabPage;
using sentinel::CTrayTabPage;
using sentinel::kIconError;
using sentinel::kIconNormal;
using sentinel::kIconPowerSave;
using sentinel::MonitorPolling;
namespace reg = plat::registry;

constexpr const char* kTitle = "Device Status Monitor - MFP";
// Where the test was started (the device chain works in its suite root).
const std::string kStartFolder = std::filesystem::current_path().string();

class MonitorWindowTest : public sentinel_test::ServiceChainTest {
 protected:
  void SetUp() override {
    ServiceChainTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(RegisterDevice("MFP", 1, "COM1"));
    ASSERT_NO_FATAL_FAILURE(startService());
  }
  void TearDown() override {
    app.reset();
    ServiceChainTest::TearDown();
  }

  CSentinelDlg& Start() {
    app = std::make_unique<CSentinelApp>(serviceFolder + "/", std::vector<std::string>{"MFP"});
    EXPECT_TRUE(app->InitInstance());
    return *app->MainWindow();
  }
  // Waits while the window's timer runs.
  static bool Until(const std::function<bool()>& done) {
    return testkit::waitUntil([&] {
      QCoreApplication::processEvents();
      return done();
    });
  }
  size_t Sent(const std::string& command) {
    const auto c = deviceCommands();
    return static_cast<size_t>(std::count(c.begin(), c.end(), command));
  }
  static std::string Text(CTabPage* page, int id) { return page->GetDlgItemText(id); }

  std::unique_ptr<CSentinelApp> app;
};

TEST_F(MonitorWindowTest, StartUpShowsTheDeviceAndFollowsItsStatus) {
  CSentinelDlg& dlg = Start();
  EXPECT_EQ(dlg.GetWindowTitle(), kTitle);
  EXPECT_EQ(plat::message::windowText(plat::ui::handleOf(&dlg)), kTitle);
  // Hidden behind its tray icon; on a desktop without a tray (as here, on
  // the offscreen platform) the window opens at once.
  const bool tray = plat::ui::TrayIcon::available();
  EXPECT_EQ(dlg.isVisible(), !tray);
  EXPECT_EQ(dlg.TrayIconId(), kIconNormal);
  EXPECT_EQ(dlg.Tray().toolTip(), "MFP - Ready");
  for (const char* c : {"@MFP INFO ID", "@MFP INFO PAGECOUNT", "@MFP INFO STATUS"}) EXPECT_GE(Sent(c), 1u) << c;
  EXPECT_EQ(dlg.LastPolling(), (MonitorPolling{tray ? 30000 : 5000, {"@MFP INFO STATUS"}}));
  EXPECT_EQ(dlg.ModelFolder(), serviceFolder + "/cfg/NORVALENT MFP/");

  // A double-click on the icon opens the window.
  dlg.Tray().activate(plat::ui::TrayIcon::Activation::DoubleClick);
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(dlg.LastPolling().interval, 5000);
  CStatusTabPage* status = dlg.StatusPage();
  EXPECT_TRUE(status->isVisible());
  EXPECT_EQ(Text(status, CStatusTabPage::kModelName), "NORVALENT MFP");
  EXPECT_EQ(Text(status, CStatusTabPage::kStatusEdit), "Ready");
  EXPECT_EQ(Text(status, CStatusTabPage::kPanelEdit), "READY");

  // A jam in the device: error icon, tip, page and the error interval.
  devsim::SetMonitorStatus(*mfp, {{0, "M2100", "JAM"}, {1, "M1000", "READY"}});
  ASSERT_TRUE(Until([&] { return dlg.TrayIconId() == kIconError; }));
  EXPECT_EQ(dlg.Tray().toolTip(), "MFP - Paper jam Ready");
  EXPECT_EQ(dlg.LastPolling().interval, 10000);
  ASSERT_TRUE(Until([&] { return Text(status, CStatusTabPage::kStatusEdit) == "Paper jam"; }));
  EXPECT_FALSE(status->IsDlgItemEnabled(CStatusTabPage::kLeft));
  EXPECT_TRUE(status->IsDlgItemEnabled(CStatusTabPage::kRight));
  const QString artefacts = QString::fromStdString(kStartFolder + "/artefacts");
  QDir().mkpath(artefacts);
  EXPECT_TRUE(dlg.grab().save(artefacts + "/sentinel_status_page.png"));

  // A device that reports itself offline beside its "Ready" code: the
  // offline comes first, as a warning, on the icon, in the tip and on the
  // page; back online, it goes.
  devsim::SetMonitorStatus(*mfp, {{0, "M1000", "READY"}}, false);
  ASSERT_TRUE(Until([&] { return dlg.TrayIconId() == sentinel::kIconWarning; }));
  EXPECT_EQ(dlg.Tray().toolTip(), "MFP - The device is offline. Ready");
  ASSERT_TRUE(Until([&] { return Text(status, CStatusTabPage::kStatusEdit) == "The device is offline."; }));
  EXPECT_TRUE(status->IsDlgItemEnabled(CStatusTabPage::kRight)) << "its Ready code follows";
  devsim::SetMonitorStatus(*mfp, {{0, "M2100", "JAM"}, {1, "M1000", "READY"}});
  ASSERT_TRUE(Until([&] { return dlg.TrayIconId() == kIconError; }));
  ASSERT_TRUE(Until([&] { return Text(status, CStatusTabPage::kStatusEdit) == "Paper jam"; }));

  // The configuration page: the described pairs and the page count.
  dlg.findChild<QTabBar*>()->setCurrentIndex(1);
  auto* tree = dlg.ConfigPage()->GetDlgItem<QTreeWidget>(CConfigTabPage::kLines);
  ASSERT_TRUE(Until([&] { return tree->topLevelItemCount() == 2; }));
  EXPECT_EQ(tree->topLevelItem(0)->text(0), "Memory: 32MB MB");
  EXPECT_EQ(tree->topLevelItem(1)->text(0), "Pages printed: 1,234");

  // Cancel hides the window (without a tray it goes to the task list):
  // back to the icon interval, kept as the error one.
  dlg.GetDlgItem<QPushButton>(plat::ui::IDCANCEL)->click();
  EXPECT_EQ(dlg.isVisible(), !tray);
  EXPECT_EQ(dlg.isMinimized(), !tray);
  EXPECT_EQ(dlg.LastPolling().interval, 10000);
}

TEST_F(MonitorWindowTest, TheTrayMenuHoldsEveryCommandAndStaysAsItIsWhileItShows) {
  CSentinelDlg& dlg = Start();
  QMenu* menu = dlg.Tray().menu();
  const QList<QAction*> before = menu->actions();
  std::string texts;
  for (const QAction* a : before) texts += a->isSeparator() ? "|" : a->text().toStdString() + ";";
  EXPECT_EQ(texts, "&About Device Status...;&Open Device Status;Show &errors;Device &settings...;|E&xit;");
  for (const QAction* a : before) EXPECT_TRUE(a->isSeparator() || a->isEnabled()) << a->text().toStdString();
  // The desktop asks for the menu: it shows the one it has.
  dlg.Tray().activate(plat::ui::TrayIcon::Activation::Context);
  EXPECT_EQ(menu->actions(), before);
  // A state change makes it anew.
  ASSERT_TRUE(dlg.Tray().trigger(CSentinelDlg::kCmdError));
  EXPECT_NE(menu->actions(), before);
}

TEST_F(MonitorWindowTest, ASecondStartBringsTheWindowBackAfterOkOrCancel) {
  CSentinelDlg& dlg = Start();
  const bool tray = plat::ui::TrayIcon::available();
  for (int button : {plat::ui::IDOK, plat::ui::IDCANCEL}) {
    ASSERT_TRUE(dlg.Tray().trigger(CSentinelDlg::kCmdOpen));
    dlg.GetDlgItem<QPushButton>(button)->click();
    // Without a tray nothing else would bring a hidden window back.
    if (!tray) {
      EXPECT_TRUE(dlg.isVisible() && dlg.isMinimized()) << button;
    }
    // What a second start sends the running monitor.
    ASSERT_EQ(plat::message::sendMessage(plat::ui::handleOf(&dlg), CSentinelDlg::kActivateMessage, 0, 0),
              plat::message::Result::Ok);
    EXPECT_TRUE(dlg.isVisible() && !dlg.isMinimized()) << button;
  }
}

TEST_F(MonitorWindowTest, AStoppedServiceIsShownAndTheMonitorGoesOnWhenItRunsAgain) {
  CSentinelDlg& dlg = Start();
  ASSERT_TRUE(dlg.Tray().trigger(CSentinelDlg::kCmdOpen));
  host.stop(20000);
  ASSERT_TRUE(Until([&] { return dlg.ServiceStopped(); }));
  EXPECT_NE(dlg.GetDlgItemText(CSentinelDlg::kMessageArea).find("The device data service stopped."), std::string::npos)
      << dlg.GetDlgItemText(CSentinelDlg::kMessageArea);
  EXPECT_EQ(dlg.TrayIconId(), kIconError);
  EXPECT_NE(dlg.Tray().toolTip().find("The device data service stopped."), std::string::npos) << dlg.Tray().toolTip();
  EXPECT_TRUE(dlg.Cycling());

  ASSERT_NO_FATAL_FAILURE(startService());
  ASSERT_TRUE(Until([&] { return !dlg.ServiceStopped(); }));
  EXPECT_TRUE(dlg.Printer().IsRegistered());
  devsim::SetMonitorStatus(*mfp, {{0, "M2200", "COVER"}});
  EXPECT_TRUE(Until([&] { return dlg.Tray().toolTip() == "MFP - Cover open"; })) << dlg.Tray().toolTip();
}

TEST_F(MonitorWindowTest, SystemMenuKeepsMoveAndCloseWithTheConfiguredTexts) {
  CSentinelDlg& dlg = Start();
  QMenu* menu = plat::ui::systemMenu(&dlg);
  ASSERT_EQ(plat::ui::menuItemCount(menu), 2);
  EXPECT_EQ(plat::ui::menuItemCommand(menu, 0), plat::ui::sc::Move);
  EXPECT_EQ(plat::ui::menuItemText(menu, plat::ui::sc::Move, plat::ui::By::Command), "&Move");
  EXPECT_EQ(plat::ui::menuItemText(menu, plat::ui::sc::Close, plat::ui::By::Command), "&Close");

  // Close from the menu hides the window as Cancel does (to the task list
  // when there is no tray icon to bring it back).
  const bool tray = plat::ui::TrayIcon::available();
  dlg.Tray().activate(plat::ui::TrayIcon::Activation::DoubleClick);
  dlg.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
  QTest::keyClick(&dlg, Qt::Key_Space, Qt::AltModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 5000));
  QAction* close = plat::ui::findMenuItem(menu, plat::ui::sc::Close, plat::ui::By::Command);
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(close).center());
  EXPECT_TRUE(QTest::qWaitFor([&] { return tray ? !dlg.isVisible() : dlg.isMinimized(); }, 5000));
  EXPECT_FALSE(menu->isVisible());
}

TEST_F(MonitorWindowTest, HelpPopsUpAtControlsOfTheWindowAndOfThePageShown) {
  CSentinelDlg& dlg = Start();
  dlg.Tray().activate(plat::ui::TrayIcon::Activation::DoubleClick);
  namespace help = plat::ui::help;
  // The help calls since `from`, as "command:data" in hex.
  const auto callsSince = [](size_t from) {
    std::vector<std::string> out;
    const auto all = plat::ui::helpCalls();
    for (size_t i = from; i < all.size(); ++i) {
      EXPECT_EQ(all[i].file, "Sentinel.hlp");
      char text[32];
      std::snprintf(text, sizeof text, "%x:%x", all[i].command, all[i].data);
      out.emplace_back(text);
    }
    return out;
  };
  const auto popupAt = [](const QWidget* control, uint32_t id) {
    const QPoint at = control->mapToGlobal(QPoint(0, 0));
    char pos[32], popup[32];
    std::snprintf(pos, sizeof pos, "d:%x", help::popupPos(at.x(), at.y()));
    std::snprintf(popup, sizeof popup, "8:%x", id);
    return std::vector<std::string>{pos, popup};
  };

  // F1 on a control of the status page.
  QWidget* edit = dlg.StatusPage()->GetDlgItem(CStatusTabPage::kStatusEdit);
  edit->setFocus();
  size_t from = plat::ui::helpCalls().size();
  QTest::keyClick(edit, Qt::Key_F1);
  EXPECT_EQ(callsSince(from), popupAt(edit, CSentinelDlg::HelpId(103, CStatusTabPage::kStatusEdit)));

  // The hook itself, by help id: the window's controls, the page shown only.
  QWidget* tabs = dlg.GetDlgItem(CSentinelDlg::kTabs);
  struct Case {
    uint32_t data, command;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {CSentinelDlg::HelpId(102, 1000), help::ContextPopup, popupAt(tabs, 0x806603E8)},
      {CSentinelDlg::HelpId(104, 1002), help::ContextPopup, {}},  // the config page is hidden
      {CSentinelDlg::HelpId(105, 1000), help::ContextPopup, {}},  // no such dialog
      {CSentinelDlg::HelpId(107, 1000), help::ContextPopup, {}},  // past the range
      {CSentinelDlg::HelpId(102, 0xFFFF), help::ContextPopup, {}},  // no such control
      {CSentinelDlg::kHelpContext, help::Context, {"1:20067"}},
      {0x20001, help::Context, {"1:20001"}},
  };
  for (const Case& c : cases) {
    from = plat::ui::helpCalls().size();
    dlg.WinHelp(c.data, c.command);
    EXPECT_EQ(callsSince(from), c.calls) << std::hex << c.data;
  }

  // The Help button asks for the page shown.
  dlg.findChild<QTabBar*>()->setCurrentIndex(2);
  from = plat::ui::helpCalls().size();
  QTest::mouseClick(dlg.GetDlgItem<QPushButton>(CSentinelDlg::kHelp), Qt::LeftButton);
  EXPECT_EQ(callsSince(from), std::vector<std::string>{"1:2006a"});
}

TEST_F(MonitorWindowTest, EndOfSessionStopsTheCycleAndACalledOffEndConnectsAgain) {
  CSentinelDlg& dlg = Start();
  namespace msg = plat::message;
  const msg::HWND window = plat::ui::handleOf(&dlg);
  int64_t allowed = 0;
  ASSERT_EQ(msg::sendMessage(window, msg::WM_QUERYENDSESSION, 0, 0, &allowed), msg::Result::Ok);
  EXPECT_EQ(allowed, 1);
  EXPECT_FALSE(dlg.Cycling());
  EXPECT_FALSE(dlg.Tray().visible());
  EXPECT_FALSE(dlg.Printer().IsRegistered());
  EXPECT_FALSE(dlg.Printer().IsSessionOpen());

  // The end called off: registered again and following the device.
  const size_t ids = Sent("@MFP INFO ID");
  ASSERT_EQ(msg::sendMessage(window, msg::WM_ENDSESSION, 0, 0), msg::Result::Ok);
  EXPECT_TRUE(dlg.Cycling());
  EXPECT_TRUE(dlg.Tray().visible());
  EXPECT_TRUE(dlg.Printer().IsRegistered());
  EXPECT_GT(Sent("@MFP INFO ID"), ids);
  devsim::SetMonitorStatus(*mfp, {{0, "M2100", "JAM"}});
  EXPECT_TRUE(Until([&] { return dlg.TrayIconId() == kIconError; }));
}

TEST_F(MonitorWindowTest, AServiceThatStoppedUnnoticedIsLetGoSoThatTheNextOneStarts) {
  CSentinelDlg& dlg = Start();
  host.stop(20000);
  // The device is let go before the cycle saw the stop.
  namespace msg = plat::message;
  int64_t allowed = 0;
  ASSERT_EQ(msg::sendMessage(plat::ui::handleOf(&dlg), msg::WM_QUERYENDSESSION, 0, 0, &allowed), msg::Result::Ok);
  EXPECT_FALSE(dlg.Printer().IsConnected());
  ASSERT_NO_FATAL_FAILURE(startService());
}

TEST_F(MonitorWindowTest, ErrorPopupPowerSaveAndWaking) {
  CSentinelDlg& dlg = Start();
  ASSERT_TRUE(dlg.Tray().trigger(CSentinelDlg::kCmdError));
  uint32_t popup = 0;
  reg::Key key;
  ASSERT_EQ(reg::Key::open(reg::Hive::LocalMachine, dlg.Config().StatsRegKey, key), reg::Result::Ok);
  EXPECT_EQ(key.queryDword("ErrorPopup", popup), reg::Result::Ok);
  EXPECT_EQ(popup, 1u);

  devsim::SetMonitorStatus(*mfp, {{0, "M1000", "READY"}, {1, "M3101", "TRAY 1"}, {2, "M2200", "COVER"}});
  ASSERT_TRUE(Until([&] { return dlg.ErrorPopup() && dlg.ErrorPopup()->isVisible(); }))
      << dlg.Tray().toolTip();
  EXPECT_EQ(dlg.ErrorPopup()->Lines(), (std::vector<std::string>{"Cover open", "Tray 1: load plain paper"}));
  EXPECT_EQ(dlg.TrayIconId(), kIconError);

  // Power save: 30 s and nothing polled; the pop-up goes with the error.
  devsim::SetMonitorStatus(*mfp, {{0, "M1010", "SLEEP"}});
  ASSERT_TRUE(Until([&] { return dlg.TrayIconId() == kIconPowerSave; }));
  EXPECT_EQ(dlg.LastPolling(), (MonitorPolling{30000, {}}));
  EXPECT_EQ(dlg.ErrorPopup(), nullptr);

  // Waking fetches the status page's data once.  (The service checks a
  // sleeping device every 30 s; the awake status is handed over here.)
  const size_t ids = Sent("@MFP INFO ID");
  dlg.Printer().m_PrinterInfoData.Status.list = {{0, "M1000", "READY"}};
  dlg.EvaluateStatus();
  dlg.EvaluateStatus();
  EXPECT_EQ(dlg.TrayIconId(), kIconNormal);
  ASSERT_TRUE(Until([&] { return Sent("@MFP INFO ID") == ids + 1; }));
  const int64_t interval = dlg.isVisible() ? 5000 : 30000;
  EXPECT_EQ(dlg.LastPolling(), (MonitorPolling{interval, {"@MFP INFO STATUS"}}));
  ASSERT_TRUE(Until([&] { return !dlg.Printer().m_PrinterInfoData.ID.bReading; }));
  EXPECT_EQ(Sent("@MFP INFO ID"), ids + 1);
}

TEST_F(MonitorWindowTest, AnIdChangeReloadsFromTheNewModelFolder) {
  CSentinelDlg& dlg = Start();
  view.id = "../OTHER";
  devsim::ShowMonitorView(*mfp, view);
  // F5 asks again; the new ID's folder stays below "cfg" and lacks the
  // model file: the reader says so and the monitor runs on with what it had.
  plat::ui::script::Script script;
  script.messageBox(plat::ui::id::Ok, "Config File Not Found");
  QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
  QCoreApplication::sendEvent(&dlg, &f5);
  ASSERT_TRUE(Until([&] { return dlg.Printer().m_PrinterInfoData.ID.text == "../OTHER" && !dlg.Busy(); }));
  ASSERT_TRUE(Until([&] { return script.unanswered() == 0; }));
  EXPECT_EQ(dlg.ModelFolder(), serviceFolder + "/cfg/.._OTHER/");
  EXPECT_EQ(dlg.Config().ModelName, "NORVALENT MFP");
  EXPECT_EQ(dlg.TrayIconId(), kIconNormal);
}

TEST_F(MonitorWindowTest, TrayPageKeepsTypingAndSavesEveryTray) {
  CSentinelDlg& dlg = Start();
  ASSERT_TRUE(dlg.Tray().trigger(CSentinelDlg::kCmdOpen));
  dlg.findChild<QTabBar*>()->setCurrentIndex(2);
  CTrayTabPage* page = dlg.TrayPage();
  EXPECT_EQ(Text(page, CTrayTabPage::kName0), "Tray 1");
  EXPECT_EQ(Text(page, CTrayTabPage::kType0 + 1), "Plain paper");
  EXPECT_FALSE(page->IsDlgItemVisible(CTrayTabPage::kName0 + 2));
  page->SetDlgItemText(CTrayTabPage::kType0 + 1, "Glossy");

  // A status arrival keeps the typing and updates the rest.
  devsim::SetMonitorStatus(*mfp, {{0, "M3101", "TRAY 1"}});
  ASSERT_TRUE(Until([&] { return Text(page, CTrayTabPage::kRemain0) == "Empty"; }));
  EXPECT_EQ(Text(page, CTrayTabPage::kType0 + 1), "Glossy");

  dlg.GetDlgItem<QPushButton>(plat::ui::IDOK)->click();
  const auto saved = [&](const char* tray) {
    reg::Key key;
    std::string type;
    reg::Key::open(reg::Hive::LocalMachine, CRegistryData::TraysKey(dlg.Config().StatsRegKey) + "\\" + tray, key);
    key.queryString("PaperType", type);
    return type;
  };
  EXPECT_EQ(saved("TRAY1"), "Plain paper");
  EXPECT_EQ(saved("TRAY2"), "Glossy");

  // Cancel throws unsaved typing away.
  ASSERT_TRUE(dlg.Tray().trigger(CSentinelDlg::kCmdOpen));
  page->SetDlgItemText(CTrayTabPage::kType0, "Letterhead");
  dlg.GetDlgItem<QPushButton>(plat::ui::IDCANCEL)->click();
  EXPECT_EQ(Text(page, CTrayTabPage::kType0), "Plain paper");
}

TEST_F(MonitorWindowTest, SettingsEditorStartsWithItsArgumentsOrSaysWhatIsMissing) {
  CSentinelDlg& dlg = Start();
  const std::string tool = serviceFolder + "/Device Tools/Prefs tool";
  std::filesystem::create_directories(serviceFolder + "/Device Tools");
  std::filesystem::copy_file(plat::path::programFolder() + "/sentinel_tool_standin", tool);
  std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
  const std::string key = dlg.Config().SetngRegKey, name = dlg.Config().SetngRegValName;

  // Each failure shows its message in the monitor's own dialog.
  std::vector<std::string> shown;
  const auto expectMessage = [&](plat::ui::script::Script& script) {
    script.dialog(kTitle, [&](plat::ui::script::DialogDriver& d) {
      shown.push_back(d.text(CMonitorMessageDlg::kText));
      d.click(CMonitorMessageDlg::kClose);
    });
  };
  {
    plat::ui::script::Script script;
    expectMessage(script);
    dlg.Tray().trigger(CSentinelDlg::kCmdSetng);  // no value in the registry
    reg::Key k;
    reg::Key::create(reg::Hive::LocalMachine, key, k);
    k.setDword(name, 7);
    expectMessage(script);
    dlg.Tray().trigger(CSentinelDlg::kCmdSetng);  // not a REG_SZ
    k.setString(name, tool + "x");
    expectMessage(script);
    dlg.Tray().trigger(CSentinelDlg::kCmdSetng);  // no such file
    dlg.Config().SetngRegKey.clear();
    expectMessage(script);
    dlg.Tray().trigger(CSentinelDlg::kCmdSetng);  // no key in the configuration
    dlg.Config().SetngRegKey = key;
    k.setString(name, tool);
    ASSERT_TRUE(dlg.Tray().trigger(CSentinelDlg::kCmdSetng));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"The device settings editor is not installed.",
                                             "The device settings editor is not installed.",
                                             "The device settings editor was not found.",
                                             "The device settings editor is not configured."}));
  // The path with its blanks is one argument, the device name the next.
  ASSERT_TRUE(Until([&] { return std::filesystem::exists(tool + ".args"); }));
  std::string args;
  ASSERT_TRUE(Until([&] {
    std::ifstream in(tool + ".args");
    args.assign(std::istreambuf_iterator<char>(in), {});
    return !args.empty();
  }));
  EXPECT_EQ(args, "MFP\n");
}

}  // namespace
