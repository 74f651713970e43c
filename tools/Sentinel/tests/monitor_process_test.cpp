// The monitor as the program other programs start: its window found by its
// title through the platform's window search (as the firmware wizard looks
// for it), one monitor per device connection, and the starts that end at
// once.
#include "service_fixture.h"

#include <sentinel/sentinel_app.h>

#include <flasher/wizard_logic.h>

#include <plat/message.h>
#include <plat/process.h>

#include <testkit/wait.h>

#include <conduit/IpcMsg.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>
#include <thread>

namespace {

namespace msg = plat::message;
using plat::process::Process;

class MonitorProcessTest : public sentinel_test::ServiceChainTest {
 protected:
  void SetUp() override {
    ServiceChainTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(RegisterDevice("MFP", 1, "COM1"));
    ASSERT_NO_FATAL_FAILURE(RegisterDevice("MFP copy", 1, "COM1"));
    ASSERT_NO_FATAL_FAILURE(startService());
  }
  void TearDown() override {
    if (first.running()) first.terminate(0);
    first.wait(20000);
    ServiceChainTest::TearDown();
  }

  bool Start(Process& p, const std::vector<std::string>& args) {
    std::vector<std::string> argv{serviceFolder + "/Sentinel"};
    argv.insert(argv.end(), args.begin(), args.end());
    return Process::start(argv, datakeeper::testing::ProgramFolderOptions(serviceFolder), p) == plat::ipc::Result::Ok;
  }
  // The exit code of a start that must end by itself.
  uint32_t RunToEnd(const std::vector<std::string>& args) {
    Process p;
    if (!Start(p, args)) return 999;
    if (!p.wait(60000).signalled()) {
      p.terminate(1);
      return 998;
    }
    return p.exitCode();
  }
  static msg::HWND WindowTitled(const std::string& title) {
    for (msg::HWND w : msg::enumWindows())
      if (msg::windowText(w) == title) return w;
    return 0;
  }
  size_t LogCount(const std::string& line) const {
    const std::string log = traceLog();
    size_t n = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
  }

  Process first;
};

TEST_F(MonitorProcessTest, OneMonitorPerConnectionFoundByItsTitle) {
  EXPECT_FALSE(flasher::findRunningPrograms().statusMonitor);
  ASSERT_TRUE(Start(first, {"MFP"}));
  ASSERT_TRUE(testkit::waitUntil([&] { return WindowTitled("Device Status Monitor - MFP") != 0; },
                                 std::chrono::seconds(60)));
  EXPECT_TRUE(flasher::findRunningPrograms().statusMonitor);

  // A second start for the device asks the first forward and ends.
  EXPECT_EQ(RunToEnd({"/x", "MFP"}), 0u);
  EXPECT_TRUE(testkit::waitUntil([&] { return LogCount("another start asked the window forward") == 1; }));
  // Another name on the same connection: the titles differ, nothing comes forward.
  EXPECT_EQ(RunToEnd({"MFP copy"}), 0u);
  EXPECT_TRUE(testkit::waitUntil([&] { return LogCount("runs under another title") == 1; }));
  // A name the device list lacks ends silently.
  EXPECT_EQ(RunToEnd({"Nowhere"}), 0u);
  EXPECT_TRUE(first.running());
  EXPECT_EQ(LogCount("another start asked the window forward"), 1u);
  EXPECT_EQ(WindowTitled("Device Status Monitor - MFP copy"), 0u);
}

TEST_F(MonitorProcessTest, TheEndOfTheSessionEndsTheMonitorCleanly) {
  ASSERT_TRUE(Start(first, {"MFP"}));
  msg::HWND window = 0;
  ASSERT_TRUE(testkit::waitUntil([&] { return (window = WindowTitled("Device Status Monitor - MFP")) != 0; },
                                 std::chrono::seconds(60)));
  int64_t allowed = 0;
  ASSERT_EQ(msg::sendMessageTimeout(window, msg::WM_QUERYENDSESSION, 0, 0, 30000, &allowed), msg::Result::Ok);
  EXPECT_EQ(allowed, 1);
  ASSERT_EQ(msg::postMessage(window, msg::WM_ENDSESSION, 1, 0), msg::Result::Ok);
  ASSERT_TRUE(first.wait(60000).signalled());
  EXPECT_EQ(first.exitCode(), 0u);
  EXPECT_EQ(LogCount("the session ends: the monitoring cycle stops"), 1u);
}

// A service that is starting (its readiness event made, not yet set): the
// monitor says that it connects and waits for it, and an end signal ends it
// inside that wait, without a box.
class MonitorWaitTest : public sentinel_test::ServiceChainTest {
 protected:
  void SetUp() override {
    ServiceChainTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(RegisterDevice("MFP", 1, "COM1"));
    ASSERT_EQ(plat::ipc::Event::create(INPROCESS_EVENT_NAME, plat::ipc::Event::Reset::Manual, false, starting),
              plat::ipc::Result::Ok);
  }
  void TearDown() override {
    if (monitor.running()) monitor.terminate(0);
    monitor.wait(20000);
    ServiceChainTest::TearDown();
  }
  plat::ipc::Event starting;
  Process monitor;
};

// Whether the process has a handler of SIGTERM (its caught signals' mask).
bool TakesSigterm(uint32_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
  return false;
}

TEST_F(MonitorWaitTest, AnEndSignalEndsTheWaitForTheService) {
  ASSERT_EQ(Process::start({serviceFolder + "/Sentinel", "MFP"}, datakeeper::testing::ProgramFolderOptions(serviceFolder),
                           monitor),
            plat::ipc::Result::Ok);
  // Once its end signals are taken, the monitor is in its start, which
  // waits for the service.
  ASSERT_TRUE(testkit::waitUntil([&] { return TakesSigterm(monitor.id()); }, std::chrono::seconds(30)));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_EQ(::kill(static_cast<pid_t>(monitor.id()), SIGTERM), 0);
  // The wait for the service is a minute long: the end comes well before.
  ASSERT_TRUE(monitor.wait(20000).signalled());
  EXPECT_EQ(monitor.exitCode(), 0u);
}

TEST(MonitorKey, NamesTheConnection) {
  EXPECT_EQ(sentinel::SentinelDeviceMutex({"", 1, "LPT1:", ""}),
            "RQTN.Telvora.Multifunction.Sentinel.MUTEX.00000001..LPT1:");
  EXPECT_EQ(sentinel::SentinelDeviceMutex({"NET", 0x1a, "", "10.0.0.7"}),
            "RQTN.Telvora.Multifunction.Sentinel.MUTEX.0000001a.10.0.0.7.");
  EXPECT_EQ(sentinel::DeviceNameOfArguments({"/a", "-b", "MFP 1", "other"}), "MFP 1");
  EXPECT_EQ(sentinel::DeviceNameOfArguments({"-x"}), "");
}

}  // namespace
