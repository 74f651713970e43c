// The monitor on an installed suite root against the shipped DevSim in its
// own process, with the shipped device-data file: each status the device
// reports, turned on through DevSim's fault plan, on the tray icon and the
// status page.
#include <testkit/shipped_device_fixture.h>

#include <sentinel/monitor_rules.h>
#include <sentinel/sentinel_app.h>

#include <testkit/qt_app.h>
#include <testkit/wait.h>

#include <QCoreApplication>
#include <QTest>

#include <unistd.h>

namespace {

using sentinel::CSentinelApp;
using sentinel::CSentinelDlg;
using sentinel::CStatusTabPage;
using sentinel::kIconError;
using sentinel::kIconNormal;
using sentinel::kIconPowerSave;
using sentinel::kIconWarning;

class SentinelOnTheShippedDevice : public testkit::ShippedDeviceTest {
 protected:
  void SetUp() override {
    ShippedDeviceTest::SetUp();
    if (HasFatalFailure()) return;
    testkit::qtApp();
  }
  void TearDown() override {
    app.reset();
    ShippedDeviceTest::TearDown();
  }
  static bool Until(const std::function<bool()>& done) {
    return testkit::waitUntil([&] {
      QCoreApplication::processEvents();
      return done();
    });
  }
  // The texts of the status page's entries, one after the other from the
  // first.
  static std::vector<std::string> Entries(CStatusTabPage* page) {
    for (int i = 0; i < 10 && page->IsDlgItemEnabled(CStatusTabPage::kLeft); ++i)
      QTest::mouseClick(page->GetDlgItem(CStatusTabPage::kLeft), Qt::LeftButton);
    std::vector<std::string> out{page->GetDlgItemText(CStatusTabPage::kStatusEdit)};
    while (page->IsDlgItemEnabled(CStatusTabPage::kRight) && out.size() < 10) {
      QTest::mouseClick(page->GetDlgItem(CStatusTabPage::kRight), Qt::LeftButton);
      out.push_back(page->GetDlgItemText(CStatusTabPage::kStatusEdit));
    }
    return out;
  }

  std::unique_ptr<CSentinelApp> app;
};

// The tests that wait out the reply wait (30 s and more) each have a suite of
// their own: one suite runs in one process, so that these run side by side.
class SentinelWhenTheDeviceAndTheServiceGo : public SentinelOnTheShippedDevice {};
class SentinelWhenNobodyAsks : public SentinelOnTheShippedDevice {};
class SentinelWithAnUnansweredRequest : public SentinelOnTheShippedDevice {};

TEST_F(SentinelOnTheShippedDevice, EachStatusOfTheDeviceShowsOnTheIconAndThePage) {
  struct Case {
    const char* plan;
    int icon;
    std::vector<std::string> entries;
  };
  const Case cases[] = {
      {"", kIconNormal, {"Ready"}},
      {"status paper-out\nstatus cover-open\nstatus paper-jam\nstatus toner-empty\nstatus memory-full\n", kIconError,
       {"Tray 1: load plain paper", "Cover open", "Paper jam", "Toner empty", "Memory full"}},
      {"status paper-out\n", kIconWarning, {"Tray 1: load plain paper"}},
      {"status power-save\n", kIconPowerSave, {"Power save"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plan);
    ASSERT_NO_FATAL_FAILURE(startDevice(c.plan));
    app = std::make_unique<CSentinelApp>(programFolder, std::vector<std::string>{kDevice});
    ASSERT_TRUE(app->InitInstance());
    CSentinelDlg& dlg = *app->MainWindow();
    EXPECT_EQ(dlg.ModelFolder(), programFolder + "cfg/NORVALENT MFP/");
    ASSERT_TRUE(dlg.Tray().trigger(CSentinelDlg::kCmdOpen));
    EXPECT_TRUE(Until([&] { return dlg.TrayIconId() == c.icon; })) << dlg.TrayIconId();
    EXPECT_TRUE(Until([&] { return Entries(dlg.StatusPage()) == c.entries; }))
        << testing::PrintToString(Entries(dlg.StatusPage()));
    app.reset();
    stopDevice();
  }
}

// The monitor follows the device and its service and names what stops it:
// the device gone while the service runs is the device's silence, on the
// icon, in the message area and on the status page (no longer "Ready"),
// and the service stopped is the service; a request left unanswered is
// given up within the reply wait.
TEST_F(SentinelWhenTheDeviceAndTheServiceGo, TheDeviceGoneAndTheServiceStoppedAreEachNamed) {
  ASSERT_NO_FATAL_FAILURE(startDevice());
  app = std::make_unique<CSentinelApp>(programFolder, std::vector<std::string>{kDevice});
  ASSERT_TRUE(app->InitInstance());
  CSentinelDlg& dlg = *app->MainWindow();
  ASSERT_TRUE(dlg.Tray().trigger(CSentinelDlg::kCmdOpen));
  ASSERT_TRUE(Until([&] { return Entries(dlg.StatusPage()) == std::vector<std::string>{"Ready"}; }));
  const auto area = [&] { return dlg.GetDlgItemText(CSentinelDlg::kMessageArea); };

  stopSimulatedDevice();
  const auto silent = [&] { return area().find("The device does not answer.") != std::string::npos; };
  EXPECT_TRUE(testkit::waitUntil([&] {
    QCoreApplication::processEvents();
    return silent();
  }, std::chrono::milliseconds(CSentinelDlg::kReplyWaitMs + 20000))) << area();
  EXPECT_EQ(area().find("service stopped"), std::string::npos) << area();
  EXPECT_EQ(dlg.TrayIconId(), kIconError);
  EXPECT_EQ(Entries(dlg.StatusPage()), std::vector<std::string>{"The device does not answer."});
  EXPECT_EQ(area().find("Reading"), std::string::npos) << area();

  // The device back: the monitor finds it again on its own.
  ASSERT_NO_FATAL_FAILURE(startSimulatedDevice());
  EXPECT_TRUE(testkit::waitUntil([&] {
    QCoreApplication::processEvents();
    return dlg.Problem().empty() && Entries(dlg.StatusPage()) == std::vector<std::string>{"Ready"};
  }, std::chrono::seconds(60))) << area();
  EXPECT_EQ(dlg.TrayIconId(), kIconNormal);

  stopService();
  EXPECT_TRUE(Until([&] { return area().find("The device data service stopped.") != std::string::npos; })) << area();
  EXPECT_EQ(dlg.TrayIconId(), kIconError);
  EXPECT_EQ(Entries(dlg.StatusPage()), std::vector<std::string>{"The device data service stopped."});
}

// The service tells the monitor only changes of the status: when nothing
// comes for a polling interval and the reply wait, the monitor asks itself,
// so that a service or device that stopped answering while nobody asked is
// said, and the last status ("Ready") does not stay on show.
TEST_F(SentinelWhenNobodyAsks, SilenceWhileNobodyAsksIsFoundAndSaid) {
  ASSERT_NO_FATAL_FAILURE(startDevice());
  app = std::make_unique<CSentinelApp>(programFolder, std::vector<std::string>{kDevice});
  ASSERT_TRUE(app->InitInstance());
  CSentinelDlg& dlg = *app->MainWindow();
  ASSERT_TRUE(Until([&] { return dlg.Tray().toolTip() == std::string(kDevice) + " - Ready"; })) << dlg.Tray().toolTip();
  const auto area = [&] { return dlg.GetDlgItemText(CSentinelDlg::kMessageArea); };
  // Everything asked is answered: from here on only the monitor's own
  // question can find the silence.
  const auto reading = [&] {
    const sentinel::PrinterInfoData& d = dlg.Printer().m_PrinterInfoData;
    return d.ID.bReading || d.Status.bReading || d.Config.bReading || d.PageCount.bReading;
  };
  ASSERT_TRUE(Until([&] { return !reading(); }));
  const int64_t interval = dlg.LastPolling().interval;
  ASSERT_GT(interval, 0);
  holdService(true);
  EXPECT_TRUE(testkit::waitUntil(
      [&] {
        QCoreApplication::processEvents();
        return area().find("The device data service does not answer.") != std::string::npos;
      },
      std::chrono::milliseconds(interval + 2 * CSentinelDlg::kReplyWaitMs + 20000)))
      << area();
  EXPECT_EQ(dlg.TrayIconId(), kIconError);
  EXPECT_EQ(dlg.Tray().toolTip().find("Ready"), std::string::npos) << dlg.Tray().toolTip();
  holdService(false);
}

// A service that takes the monitor's requests and never answers them (its
// process held): "Reading the device data..." does not stay; after the reply
// wait the window says the service does not answer, and the status shows
// again once it answers.
TEST_F(SentinelWithAnUnansweredRequest, AnUnansweredRequestIsGivenUpAndSaid) {
  ASSERT_NO_FATAL_FAILURE(startDevice());
  app = std::make_unique<CSentinelApp>(programFolder, std::vector<std::string>{kDevice});
  ASSERT_TRUE(app->InitInstance());
  CSentinelDlg& dlg = *app->MainWindow();
  ASSERT_TRUE(dlg.Tray().trigger(CSentinelDlg::kCmdOpen));
  ASSERT_TRUE(Until([&] { return Entries(dlg.StatusPage()) == std::vector<std::string>{"Ready"}; }));
  const auto area = [&] { return dlg.GetDlgItemText(CSentinelDlg::kMessageArea); };
  // Held stopped outside the test's process group: when that group is
  // orphaned the kernel hangs up only groups that hold a stopped process.
  EXPECT_NE(::getpgid(heldServicePid()), ::getpgrp());
  holdService(true);
  QTest::keyClick(&dlg, Qt::Key_F5);
  EXPECT_TRUE(testkit::waitUntil([&] {
    QCoreApplication::processEvents();
    return area().find("The device data service does not answer.") != std::string::npos;
  }, std::chrono::milliseconds(CSentinelDlg::kReplyWaitMs + 10000))) << area();
  EXPECT_EQ(dlg.TrayIconId(), kIconError);
  holdService(false);
  QTest::keyClick(&dlg, Qt::Key_F5);
  EXPECT_TRUE(Until([&] { return Entries(dlg.StatusPage()) == std::vector<std::string>{"Ready"}; }))
      << testing::PrintToString(Entries(dlg.StatusPage()));
  EXPECT_EQ(dlg.Problem(), "");
}

}  // namespace
