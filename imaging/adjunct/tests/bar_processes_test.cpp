// The plug-in bar across processes: a second real process hosts a bar;
// list changes, relayout requests and the setup guard cross between them.
#include <gtest/gtest.h>
#include <plat/message.h>
#include <plat/process.h>
#include <plat/qt_message_pump.h>
#include <plat/registry.h>
#include <plat/ui/window_handle.h>
#include <testkit/qt_app.h>
#include <testkit/suite_root.h>

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

#include "bar_support.h"
#include "plugin_bar_host.h"
#include <adjunct/pluginbar/bar_state.h>

namespace {

namespace pb = adjunct::pluginbar;
namespace msg = plat::message;
namespace reg = plat::registry;

struct Report {
  uint32_t message;
  uint64_t wParam;
  int64_t lParam;
};

class BarProcessesTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    testkit::qtApp();
    pump = std::make_unique<plat::qt::MessagePump>();
    pb::BarState& bar = adjtest::freshBarState();
    addPlace("Paint");
    ASSERT_TRUE(pb::SavePluginApplicationList(bar.place, bar.table));
    window = std::make_unique<QWidget>();
    reportWnd = plat::ui::attachWindowHandle(window.get(), "Test Window", [this](msg::HWND, uint32_t m, uint64_t w,
                                                                                 int64_t l) {
      reports.push_back({m, w, l});
      return int64_t(0);
    });
    ASSERT_NE(reportWnd, 0u);
    ASSERT_EQ(plat::process::Process::start({BAR_HOST, std::to_string(reportWnd)}, {}, host),
              plat::process::Result::Ok);
    Report ready = next(barhost::kReady);
    hostBar = msg::HWND(ready.wParam);
    ASSERT_NE(hostBar, 0u);
    // The host's bar enters the running list once its window is on screen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return runningCount() == 1; }, 10000));
  }
  void TearDown() override {
    if (host.running()) {
      msg::postMessage(hostBar, barhost::kQuit, 0, 0);  // not the host's window: ignored by the bar
      host.terminate(9);
      host.wait(5000);
    }
    window.reset();
    pump.reset();
    pb::barState() = pb::BarState{};
    SuiteRootTest::TearDown();
  }
  void addPlace(const std::string& name) {
    pb::PluginTable& t = pb::barState().table;
    t.apps[t.count].name = name;
    t.apps[t.count].programFile = "/opt/" + name;
    ++t.count;
  }
  // The next report of that kind, waiting up to 10 s.
  Report next(uint32_t message) {
    const auto of = [&] {
      return std::find_if(reports.begin(), reports.end(), [&](const Report& r) { return r.message == message; });
    };
    if (!QTest::qWaitFor([&] { return of() != reports.end(); }, 10000)) {
      ADD_FAILURE() << "no report " << message;
      return {0, 0, 0};
    }
    const auto at = of();
    const Report r = *at;
    reports.erase(at);
    return r;
  }
  uint32_t runningCount() {
    reg::Key key;
    uint32_t count = 0;
    if (reg::Key::open(reg::Hive::CurrentUser, adjtest::kBarListKey, key) != reg::Result::Ok) return 0;
    if (key.queryDword(pb::running::kCount, count) != reg::Result::Ok) return 0;
    return count;
  }
  msg::HWND hostWindow() { return msg::findWindow("Bar Host", nullptr); }

  std::unique_ptr<plat::qt::MessagePump> pump;
  std::unique_ptr<QWidget> window;
  msg::HWND reportWnd = 0;
  msg::HWND hostBar = 0;
  plat::process::Process host;
  std::vector<Report> reports;
};

TEST_F(BarProcessesTest, AListSavedInOneProcessReachesTheBarOfTheOther) {
  EXPECT_EQ(msg::windowClassName(hostBar), "Plug-in Window");
  EXPECT_EQ(runningCount(), 1u);
  // Two places saved here: the other bar reloads and reports B+3.
  addPlace("A sending place with a long name");
  EXPECT_TRUE(pb::saveListAndNotify());
  Report changed = next(barhost::kListChanged);
  EXPECT_EQ(changed.wParam, 2u);
  // A relayout from its own table answers the same way.
  pb::barState().table.count = 0;
  ASSERT_EQ(msg::postMessage(hostBar, barhost::kBase + pb::kNotifyRelayout, 0, 0), msg::Result::Ok);
  EXPECT_EQ(next(barhost::kListChanged).wParam, 2u);
  // A clean end leaves the running-bar list empty.
  ASSERT_EQ(msg::postMessage(hostWindow(), barhost::kQuit, 0, 0), msg::Result::Ok);
  ASSERT_TRUE(host.wait(10000).signalled());
  EXPECT_EQ(host.exitCode(), 0u);
  EXPECT_EQ(runningCount(), 0u);
}

TEST_F(BarProcessesTest, TheSetupGuardAndTheSlotOfAProcessThatDied) {
  ASSERT_EQ(msg::postMessage(hostWindow(), barhost::kTakeGuard, 0, 0), msg::Result::Ok);
  EXPECT_EQ(next(barhost::kGuard).wParam, 1u);
  EXPECT_FALSE(pb::takeSetupGuard(pb::barState().place, reportWnd));
  // The host dies without a word: its guard and its slot are stale.
  ASSERT_EQ(host.terminate(9), plat::process::Result::Ok);
  ASSERT_TRUE(host.wait(10000).signalled());
  EXPECT_FALSE(msg::isWindow(hostBar));
  EXPECT_TRUE(pb::takeSetupGuard(pb::barState().place, reportWnd));
  pb::releaseSetupGuard(pb::barState().place);
  EXPECT_EQ(runningCount(), 1u);
  EXPECT_EQ(pb::NotifyPluginBarsOfListChange(0), 1);
  EXPECT_EQ(runningCount(), 0u);
}

}  // namespace
