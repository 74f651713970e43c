#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <plat/qt_message_pump.h>
#include <plat/process.h>
#include <testkit/fixture.h>

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using plat::message::HWND;
using plat::message::killTimer;
using plat::message::Msg;
using plat::message::postMessage;
using plat::message::postQuitMessage;
using plat::message::postThreadMessage;
using plat::message::sendMessageTimeout;
using plat::message::setTimer;
using plat::message::Window;
using plat::message::WM_QUIT;
using plat::message::WM_TIMER;
using plat::message::WM_USER;

class QtMessagePumpTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    if (!QCoreApplication::instance()) {
      static int argc = 1;
      static char name[] = "platqtbridge_tests";
      static char* argv[] = {name, nullptr};
      new QCoreApplication(argc, argv);
    }
  }
};

// Another thread posts to a window and to the Qt thread, sends to the
// window (answered from inside the Qt loop) and finally posts WM_QUIT,
// which ends the loop with its exit code.
TEST_F(QtMessagePumpTest, DispatchesPostsAndSendsInsideTheEventLoop) {
  std::vector<uint32_t> windowMessages;
  Window window;
  ASSERT_EQ(Window::create(
                "QtBridgeTest", "bridge",
                [&](HWND, uint32_t msg, uint64_t wParam, int64_t) -> int64_t {
                  windowMessages.push_back(msg);
                  return msg == WM_USER + 2 ? static_cast<int64_t>(wParam * 2) : 0;
                },
                window),
            plat::ipc::Result::Ok);
  plat::qt::MessagePump pump;
  ASSERT_TRUE(pump.valid());
  std::vector<uint32_t> threadMessages;
  QObject::connect(&pump, &plat::qt::MessagePump::threadMessage,
                   [&](const Msg& m) { threadMessages.push_back(m.message); });

  uint32_t qtThread = plat::process::currentThreadId();
  HWND hwnd = window.handle();
  std::atomic<int64_t> sendResult{0};
  std::thread peer([&] {
    postMessage(hwnd, WM_USER + 1, 0, 0);
    postThreadMessage(qtThread, WM_USER + 5, 0, 0);
    int64_t r = 0;
    sendMessageTimeout(hwnd, WM_USER + 2, 21, 0, 10000, &r);
    sendResult = r;
    postThreadMessage(qtThread, WM_QUIT, 3, 0);
  });
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  guard.start(20000);
  int code = QCoreApplication::exec();
  peer.join();
  EXPECT_EQ(code, 3);
  EXPECT_EQ(sendResult.load(), 42);
  // A send is handled as soon as it arrives, ahead of posted messages.
  EXPECT_THAT(windowMessages, ::testing::UnorderedElementsAre(WM_USER + 1, WM_USER + 2));
  EXPECT_EQ(threadMessages, std::vector<uint32_t>{WM_USER + 5});
}

// The filter sees each posted message first; what it takes is not
// dispatched, the rest is.
TEST_F(QtMessagePumpTest, FilterTakesMessagesBeforeDispatch) {
  std::vector<uint32_t> dispatched, offered;
  Window window;
  ASSERT_EQ(Window::create(
                "QtBridgeFilter", "filter",
                [&](HWND, uint32_t msg, uint64_t, int64_t) -> int64_t {
                  dispatched.push_back(msg);
                  if (msg == WM_USER + 3) postQuitMessage(0);
                  return 0;
                },
                window),
            plat::ipc::Result::Ok);
  plat::qt::MessagePump pump;
  pump.setFilter([&](const Msg& m) {
    offered.push_back(m.message);
    return m.message == WM_USER + 2;
  });
  for (uint32_t m : {WM_USER + 1, WM_USER + 2, WM_USER + 3}) postMessage(window.handle(), m, 0, 0);
  QTimer guard;
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  guard.start(20000);
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_EQ(offered, (std::vector<uint32_t>{WM_USER + 1, WM_USER + 2, WM_USER + 3}));
  EXPECT_EQ(dispatched, (std::vector<uint32_t>{WM_USER + 1, WM_USER + 3}));
}

// A thread's filter sees what the pump's own filter let through, on a pump
// made before or after it; an empty filter removes the owner's.
TEST_F(QtMessagePumpTest, ThreadFiltersSeeEveryPumpsMessagesAfterItsOwn) {
  std::vector<uint32_t> dispatched, offered;
  Window window;
  ASSERT_EQ(Window::create(
                "QtBridgeThreadFilter", "thread filter",
                [&](HWND, uint32_t msg, uint64_t, int64_t) -> int64_t {
                  dispatched.push_back(msg);
                  if (msg == WM_USER + 4) postQuitMessage(0);
                  return 0;
                },
                window),
            plat::ipc::Result::Ok);
  plat::qt::MessagePump pump;
  pump.setFilter([](const Msg& m) { return m.message == WM_USER + 1; });
  int owner = 0, other = 0;
  plat::qt::setThreadFilter(&owner, [&](const Msg& m) {
    offered.push_back(m.message);
    return m.message == WM_USER + 2;
  });
  plat::qt::setThreadFilter(&other, [](const Msg&) { return true; });
  plat::qt::setThreadFilter(&other, nullptr);
  for (uint32_t m : {WM_USER + 1, WM_USER + 2, WM_USER + 3, WM_USER + 4}) postMessage(window.handle(), m, 0, 0);
  QTimer guard;
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  guard.start(20000);
  EXPECT_EQ(QCoreApplication::exec(), 0);
  plat::qt::setThreadFilter(&owner, nullptr);
  EXPECT_EQ(offered, (std::vector<uint32_t>{WM_USER + 2, WM_USER + 3, WM_USER + 4}));
  EXPECT_EQ(dispatched, (std::vector<uint32_t>{WM_USER + 3, WM_USER + 4}));
}

TEST_F(QtMessagePumpTest, ThreadTimerFiresInsideTheEventLoop) {
  plat::qt::MessagePump pump;
  uint32_t id = setTimer(0, 0, 5);
  ASSERT_NE(id, 0u);
  int ticks = 0;
  QObject::connect(&pump, &plat::qt::MessagePump::threadMessage, [&](const Msg& m) {
    if (m.message == WM_TIMER && m.wParam == id && ++ticks == 3) postQuitMessage(0);
  });
  QTimer guard;
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  guard.start(20000);
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_EQ(ticks, 3);
  killTimer(0, id);
}

constexpr const char* kIdleChild = "NORVALENT_PUMP_IDLE_CHILD";

// The started half of the next test, in its starter's suite root: a Qt
// program's loop with the pump and nothing else, until it is ended.
TEST(QtMessagePumpChild, IdleChildLoop) {
  const char* root = std::getenv(kIdleChild);
  if (root == nullptr) GTEST_SKIP() << "run by WaitsForInputIdleTellsAStarterThatTheLoopRuns";
  ::setenv("NORVALENT_ROOT", root, 1);  // the test program's start made a root of its own
  static int argc = 1;
  static char name[] = "platqtbridge_tests";
  static char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  plat::qt::MessagePump pump;
  QTimer::singleShot(60000, [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
}

// A program whose only loop is Qt's is idle for its starter once the loop
// runs (a starter waited for the whole bound before).
TEST_F(QtMessagePumpTest, WaitsForInputIdleTellsAStarterThatTheLoopRuns) {
  plat::process::StartOptions options;
  options.environment = plat::process::currentEnvironment();
  options.environment->push_back(std::string(kIdleChild) + "=" + root());
  plat::process::Process child;
  ASSERT_EQ(plat::process::Process::start(
                std::vector<std::string>{"/proc/self/exe", "--gtest_filter=QtMessagePumpChild.IdleChildLoop"}, options,
                child),
            plat::ipc::Result::Ok);
  EXPECT_EQ(child.waitForInputIdle(30000).code(), plat::ipc::WAIT_OBJECT_0);
  EXPECT_TRUE(child.running());
  child.terminate(0);
  EXPECT_TRUE(child.wait(30000).signalled());
}

}  // namespace
