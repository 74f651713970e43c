#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <plat/message.h>
#include <plat/process.h>
#include <testkit/fixture.h>

#include "helper_process.h"
#include "hidden_user.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using plat::ipc::Result;
using plat::message::CopyData;
using plat::message::defWindowProc;
using plat::message::destroyWindow;
using plat::message::dispatchMessage;
using plat::message::ensureQueue;
using plat::message::enumWindows;
using plat::message::findWindow;
using plat::message::findWindowWithProp;
using plat::message::getMessage;
using plat::message::getProp;
using plat::message::HWND;
using plat::message::isWindow;
using plat::message::killTimer;
using plat::message::Msg;
using plat::message::Peek;
using plat::message::peekMessage;
using plat::message::postMessage;
using plat::message::postQuitMessage;
using plat::message::postThreadMessage;
using plat::message::removeProp;
using plat::message::runMessageLoop;
using plat::message::sendMessage;
using plat::message::sendMessageTimeout;
using plat::message::setProp;
using plat::message::setTimer;
using plat::message::setWindowText;
using plat::message::waitMessage;
using plat::message::Window;
using plat::message::windowClassName;
using plat::message::windowText;
using plat::message::windowThreadProcessId;
using plat::message::WM_CLOSE;
using plat::message::WM_COMMAND;
using plat::message::WM_COPYDATA;
using plat::message::WM_DESTROY;
using plat::message::WM_QUIT;
using plat::message::WM_TIMER;
using plat::message::WM_USER;
using testhelp::kLongWait;
namespace fs = std::filesystem;

class MessageTest : public testkit::SuiteRootTest {
 protected:
  // Gets the next message with a time limit (false when none came).
  static bool next(Msg& m, uint32_t ms = kLongWait) { return waitMessage(ms) && getMessage(m); }
  // A helper with a window; returns its handle once it can be found.
  HWND startWindowHelper(const char* cls, const char* title) {
    helper_ = testhelp::startHelper({"window", cls, title});
    EXPECT_EQ(helper_.waitForInputIdle(kLongWait).code(), plat::ipc::WAIT_OBJECT_0);
    return findWindow(cls, nullptr);
  }
  void TearDown() override {
    testhelp::stopHelper(helper_);
    SuiteRootTest::TearDown();
  }
  // This root's runtime folder, found by an event made there and held by
  // probe.  The event's name carries this process's id and the time: another
  // copy of this program running beside it makes its own in its own root's
  // folder, and a probe an earlier process of the same number left in
  // another root is not taken for it.
  static fs::path runtimeFolderOf(plat::ipc::Event& probe) {
    const std::string name = "runtime-folder-probe-" + std::to_string(plat::process::currentProcessId()) + "-" +
                             std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    EXPECT_EQ(plat::ipc::Event::create(name, plat::ipc::Event::Reset::Manual, false, probe), Result::Ok);
    fs::path folder;
    for (const char* base : {static_cast<const char*>("/dev/shm"), static_cast<const char*>(std::getenv("TMPDIR"))})
      for (std::error_code ec, seen; const auto& e : fs::directory_iterator(base ? base : "/nonexistent", ec))
        if (fs::exists(e.path() / "o" / ("n" + name), seen)) folder = e.path();  // another user's: not seen
    return folder;
  }
  plat::process::Process helper_;
};

TEST_F(MessageTest, ThreadMessagesCrossProcessesInOrder) {
  ASSERT_EQ(ensureQueue(), Result::Ok);
  helper_ = testhelp::startHelper({"echo"});
  ASSERT_EQ(helper_.waitForInputIdle(kLongWait).code(), plat::ipc::WAIT_OBJECT_0);
  uint32_t me = plat::process::currentThreadId();
  for (int64_t i = 0; i < 500; ++i) {
    ASSERT_EQ(postThreadMessage(helper_.threadId(), WM_USER + 7, me, i), Result::Ok);
  }
  for (int64_t i = 0; i < 500; ++i) {
    Msg m;
    ASSERT_TRUE(next(m));
    EXPECT_EQ(m.hwnd, 0u);
    EXPECT_EQ(m.message, WM_USER + 7);
    ASSERT_EQ(m.lParam, i);
    // The queue tells who posted, whatever the parameters claim.
    EXPECT_EQ(m.senderProcessId, helper_.id());
    EXPECT_EQ(m.senderThreadId, helper_.threadId());
  }
  // The helper ends with WM_QUIT; posting to its thread then fails cleanly.
  ASSERT_EQ(postThreadMessage(helper_.threadId(), WM_QUIT, 0, 0), Result::Ok);
  ASSERT_TRUE(helper_.wait(kLongWait).signalled());
  EXPECT_EQ(helper_.exitCode(), 0u);
  Result r = postThreadMessage(helper_.threadId(), WM_USER, 0, 0);
  EXPECT_TRUE(r == Result::NotFound || r == Result::Gone) << plat::ipc::describe(r);
}

// A queue's owner sleeps on a word of its ring that senders wake only when
// it sleeps: a long exchange between two threads finds a lost wake-up.
TEST_F(MessageTest, ThreadsExchangingPostsLoseNoWakeUp) {
  constexpr int64_t kRounds = 5000;
  ASSERT_EQ(ensureQueue(), Result::Ok);
  const uint32_t me = plat::process::currentThreadId();
  std::atomic<uint32_t> otherId{0};
  std::thread other([&] {
    ensureQueue();
    otherId = plat::process::currentThreadId();
    Msg m;
    for (int64_t i = 0; i < kRounds; ++i) {
      if (!next(m) || postThreadMessage(me, WM_USER + 2, 0, m.lParam + 1) != Result::Ok) return;
    }
  });
  while (otherId == 0) std::this_thread::yield();
  int64_t answered = 0;
  for (int64_t i = 0; i < kRounds; ++i) {
    Msg m;
    if (postThreadMessage(otherId, WM_USER + 1, 0, i) != Result::Ok || !next(m)) break;
    if (m.lParam == i + 1) ++answered;
  }
  other.join();
  EXPECT_EQ(answered, kRounds);
}

TEST_F(MessageTest, PostToAKilledProcessFailsCleanly) {
  helper_ = testhelp::startHelper({"echo"});
  ASSERT_EQ(helper_.waitForInputIdle(kLongWait).code(), plat::ipc::WAIT_OBJECT_0);
  ASSERT_EQ(postThreadMessage(helper_.threadId(), WM_USER, 0, 0), Result::Ok);
  testhelp::stopHelper(helper_);  // killed: its queue files stay behind
  EXPECT_EQ(postThreadMessage(helper_.threadId(), WM_USER, 0, 0), Result::Gone);
  EXPECT_EQ(postThreadMessage(1, WM_USER, 0, 0), Result::NotFound);
  // The next process to make a queue in the folder takes the killed one's
  // away; a live one stays.
  plat::process::Process next = testhelp::startHelper({"echo"});
  ASSERT_EQ(next.waitForInputIdle(kLongWait).code(), plat::ipc::WAIT_OBJECT_0);
  EXPECT_EQ(postThreadMessage(helper_.threadId(), WM_USER, 0, 0), Result::NotFound);
  EXPECT_EQ(postThreadMessage(next.threadId(), WM_USER, 0, 0), Result::Ok);
  testhelp::stopHelper(next);
}

// The suite's window table is named in the root's runtime folder while a
// program of the root holds it, and goes with the last one to end.
TEST_F(MessageTest, TheWindowTableGoesWithTheLastProgramThatHeldIt) {
  // The folder, found by a name made there (this process opens no table).
  plat::ipc::Event probe;
  const fs::path folder = runtimeFolderOf(probe);
  ASSERT_FALSE(folder.empty());
  const fs::path table = folder / "s" / "nwindows";
  const auto windowMade = [] {
    plat::process::Process made = testhelp::startHelper({"window-made", "MadeClass", "Made"});
    return made.wait(kLongWait).code() == plat::ipc::WAIT_OBJECT_0 && made.exitCode() == 0;
  };
  ASSERT_TRUE(windowMade());
  EXPECT_FALSE(fs::exists(table));
  // A program still holding the table keeps it.
  helper_ = testhelp::startHelper({"window", "HeldClass", "Held"});
  ASSERT_EQ(helper_.waitForInputIdle(kLongWait).code(), plat::ipc::WAIT_OBJECT_0);
  ASSERT_TRUE(windowMade());
  EXPECT_TRUE(fs::exists(table));
}

// A program whose window table outlived its root's runtime folder (a test
// root that ended first) leaves the folder gone as it ends.
TEST_F(MessageTest, AProgramEndingAfterItsRootsRuntimeFolderWentDoesNotMakeItAgain) {
  plat::ipc::Event probe;
  const fs::path folder = runtimeFolderOf(probe);
  ASSERT_FALSE(folder.empty());
  plat::process::Process made = testhelp::startHelper({"window-made-removed", "GoneClass", "Gone"});
  ASSERT_EQ(made.wait(kLongWait).code(), plat::ipc::WAIT_OBJECT_0);
  EXPECT_EQ(made.exitCode(), 0u);
  EXPECT_FALSE(fs::exists(folder)) << folder;
}

TEST_F(MessageTest, QueueOfTheCallingThread) {
  uint32_t me = plat::process::currentThreadId();
  ASSERT_EQ(postThreadMessage(me, WM_USER + 1, 1, 2), Result::Ok);
  ASSERT_EQ(postThreadMessage(me, WM_COMMAND, 768, 0), Result::Ok);
  Msg m;
  ASSERT_TRUE(peekMessage(m, Peek::NoRemove));
  EXPECT_EQ(m.message, WM_USER + 1);
  ASSERT_TRUE(peekMessage(m, Peek::Remove, 0, WM_COMMAND, WM_COMMAND));  // the filter skips the first
  EXPECT_EQ(m.wParam, 768u);
  EXPECT_EQ(m.senderProcessId, plat::process::currentProcessId());
  EXPECT_EQ(m.senderThreadId, me);
  postQuitMessage(4);
  ASSERT_TRUE(getMessage(m));  // posted messages come before the quit
  EXPECT_EQ(m.message, WM_USER + 1);
  EXPECT_EQ(m.lParam, 2);
  EXPECT_FALSE(getMessage(m));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 4u);
  EXPECT_FALSE(peekMessage(m, Peek::Remove));
  EXPECT_FALSE(waitMessage(20));
}

TEST_F(MessageTest, ThreadAndWindowTimersFire) {
  // A thread timer in another process: three WM_TIMER with its id.
  ASSERT_EQ(ensureQueue(), Result::Ok);
  helper_ = testhelp::startHelper({"timer", std::to_string(plat::process::currentThreadId())});
  Msg m;
  ASSERT_TRUE(next(m));
  EXPECT_EQ(m.message, WM_USER + 9);
  EXPECT_NE(m.lParam, 0);

  // A window timer here, dispatched to the window.
  int ticks = 0;
  Window w;
  ASSERT_EQ(Window::create(
                "TimerWindow", "",
                [&](HWND, uint32_t msg, uint64_t wParam, int64_t) -> int64_t {
                  if (msg == WM_TIMER && wParam == 42 && ++ticks == 2) postQuitMessage(0);
                  return 0;
                },
                w),
            Result::Ok);
  ASSERT_EQ(setTimer(w.handle(), 42, 5), 42u);
  EXPECT_EQ(setTimer(0x7FFFFFF0, 1, 5), 0u);  // no window of ours
  EXPECT_EQ(runMessageLoop(), 0);
  EXPECT_EQ(ticks, 2);
  EXPECT_TRUE(killTimer(w.handle(), 42));
  EXPECT_FALSE(killTimer(w.handle(), 42));
}

TEST_F(MessageTest, WindowsAreFoundAndServeSendsAcrossProcesses) {
  HWND hwnd = startWindowHelper("cPorter", "Port Control");
  ASSERT_NE(hwnd, 0u);
  EXPECT_EQ(findWindow("CPORTER", "port control"), hwnd);  // case does not matter
  EXPECT_EQ(findWindow(nullptr, "Port Control"), hwnd);
  EXPECT_EQ(findWindow("cPorter", "Other"), 0u);
  EXPECT_TRUE(isWindow(hwnd));
  EXPECT_EQ(windowText(hwnd), "Port Control");
  EXPECT_EQ(windowClassName(hwnd), "cPorter");
  EXPECT_EQ(windowClassName(0x7FFFFFF0), "");
  uint32_t pid = 0;
  EXPECT_EQ(windowThreadProcessId(hwnd, &pid), helper_.threadId());
  EXPECT_EQ(pid, helper_.id());

  int64_t result = 0;
  ASSERT_EQ(sendMessage(hwnd, WM_USER + 1, 41, 0, &result), Result::Ok);
  EXPECT_EQ(result, 42);
  const char text[] = "payload";
  CopyData cds{1000, sizeof text, text};
  ASSERT_EQ(sendMessage(hwnd, WM_COPYDATA, 0, reinterpret_cast<int64_t>(&cds), &result), Result::Ok);
  int64_t sum = 1000;
  for (char c : text) sum += static_cast<unsigned char>(c);
  EXPECT_EQ(result, sum);
  EXPECT_EQ(postMessage(hwnd, WM_COPYDATA, 0, 0), Result::InvalidArgument);
  // A payload beyond the bound is refused before anything goes to the receiver.
  const std::vector<char> big(plat::message::kMostCopyDataBytes + 1, 'x');
  const CopyData huge{1000, static_cast<uint32_t>(big.size()), big.data()};
  EXPECT_EQ(sendMessage(hwnd, WM_COPYDATA, 0, reinterpret_cast<int64_t>(&huge), &result), Result::InvalidArgument);

  // A slow handler: the time-out gives up, a later send still works.
  EXPECT_EQ(sendMessageTimeout(hwnd, WM_USER + 4, 0, 500, 20, &result), Result::Timeout);
  ASSERT_EQ(sendMessageTimeout(hwnd, WM_USER + 1, 1, 0, kLongWait, &result), Result::Ok);
  EXPECT_EQ(result, 2);

  // WM_CLOSE destroys the window (default handling), which ends the helper.
  ASSERT_EQ(postMessage(hwnd, WM_CLOSE, 0, 0), Result::Ok);
  ASSERT_TRUE(helper_.wait(kLongWait).signalled());
  EXPECT_FALSE(isWindow(hwnd));
  EXPECT_EQ(postMessage(hwnd, WM_USER, 0, 0), Result::NotFound);
}

TEST_F(MessageTest, PropertiesAreReadAcrossProcessesAndSetOnlyByTheOwner) {
  HWND hwnd = startWindowHelper("cMarked", "Marked");
  ASSERT_NE(hwnd, 0u);
  EXPECT_EQ(findWindowWithProp("HelperMark"), 0u);
  int64_t result = 0;
  ASSERT_EQ(sendMessage(hwnd, WM_USER + 6, 1, 77, &result), Result::Ok);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(getProp(hwnd, "helpermark"), 77);  // case does not matter
  EXPECT_EQ(findWindowWithProp("HelperMark"), hwnd);
  EXPECT_FALSE(setProp(hwnd, "HelperMark", 5));  // another process's window
  EXPECT_EQ(removeProp(hwnd, "HelperMark"), 0);
  EXPECT_EQ(getProp(hwnd, "HelperMark"), 77);
  ASSERT_EQ(sendMessage(hwnd, WM_USER + 6, 0, 0, &result), Result::Ok);
  EXPECT_EQ(result, 77);
  EXPECT_EQ(getProp(hwnd, "HelperMark"), 0);

  // Our own window: names are bounded, slots are eight, a new window starts bare.
  Window own;
  ASSERT_EQ(Window::create("cOwn", "", defWindowProc, own), Result::Ok);
  EXPECT_FALSE(setProp(own.handle(), "", 1));
  EXPECT_FALSE(setProp(own.handle(), std::string(32, 'n'), 1));
  EXPECT_TRUE(setProp(own.handle(), std::string(31, 'n'), 1));
  for (int i = 1; i < 8; ++i) EXPECT_TRUE(setProp(own.handle(), "p" + std::to_string(i), i));
  EXPECT_FALSE(setProp(own.handle(), "p8", 8));
  EXPECT_TRUE(setProp(own.handle(), "P7", 70));  // an existing name is changed, not added
  EXPECT_EQ(getProp(own.handle(), "p7"), 70);
  HWND old = own.handle();
  own.destroy();
  EXPECT_EQ(getProp(old, "p7"), 0);
  Window fresh;
  ASSERT_EQ(Window::create("cOwn", "", defWindowProc, fresh), Result::Ok);
  EXPECT_EQ(getProp(fresh.handle(), "p1"), 0);
}

TEST_F(MessageTest, BlockedSendServesASendThatComesBack) {
  HWND remote = startWindowHelper("Remote", "r");
  ASSERT_NE(remote, 0u);
  std::vector<uint64_t> seen;
  Window local;
  ASSERT_EQ(Window::create(
                "Local", "l",
                [&](HWND, uint32_t msg, uint64_t wParam, int64_t) -> int64_t {
                  if (msg != WM_USER + 3) return 0;
                  seen.push_back(wParam);
                  return 7;
                },
                local),
            Result::Ok);
  int64_t result = 0;
  ASSERT_EQ(sendMessageTimeout(remote, WM_USER + 2, local.handle(), 0, kLongWait, &result), Result::Ok);
  EXPECT_EQ(result, 1007);
  EXPECT_THAT(seen, ::testing::ElementsAre(5u));
}

// An event loop watches the queue's descriptor: a post that came while the
// thread waited for a send's answer still makes it readable afterwards.
TEST_F(MessageTest, APostThatCameDuringASendStillWakesAnEventLoop) {
  ASSERT_EQ(ensureQueue(), Result::Ok);
  const uint32_t me = plat::process::currentThreadId();
  std::atomic<HWND> window{0};
  std::thread other([&] {
    ensureQueue();
    Window w;
    // Its handler posts to the sender before it answers.
    if (Window::create(
            "cPosting", "",
            [me](HWND, uint32_t msg, uint64_t, int64_t) -> int64_t {
              if (msg == WM_USER + 4) postThreadMessage(me, WM_USER + 9, 0, 0);
              return 1;
            },
            w) != Result::Ok)
      return;
    window = w.handle();
    runMessageLoop(nullptr);
  });
  const uint32_t otherId = [&] {
    while (window == 0) std::this_thread::yield();
    return windowThreadProcessId(window, nullptr);
  }();
  Msg m;
  while (peekMessage(m, Peek::Remove)) {
  }
  EXPECT_EQ(sendMessage(window, WM_USER + 4, 0, 0), Result::Ok);
  pollfd fd{plat::message::queueDescriptor(), POLLIN, 0};
  EXPECT_EQ(::poll(&fd, 1, 0), 1);
  ASSERT_TRUE(peekMessage(m, Peek::Remove));
  EXPECT_EQ(m.message, WM_USER + 9);
  postThreadMessage(otherId, WM_QUIT, 0, 0);
  other.join();
}

TEST_F(MessageTest, WindowOfADeadProcessIsNoWindowAndASendToItEnds) {
  HWND hwnd = startWindowHelper("Doomed", "d");
  ASSERT_NE(hwnd, 0u);
  int64_t result = 0;
  // The handler ends its process without answering.
  EXPECT_EQ(sendMessageTimeout(hwnd, WM_USER + 5, 0, 0, kLongWait, &result), Result::Gone);
  ASSERT_TRUE(helper_.wait(kLongWait).signalled());
  EXPECT_EQ(helper_.exitCode(), 7u);
  EXPECT_FALSE(isWindow(hwnd));
  EXPECT_EQ(findWindow("Doomed", nullptr), 0u);
  EXPECT_EQ(sendMessage(hwnd, WM_USER + 1, 0, 0, &result), Result::NotFound);
}

TEST_F(MessageTest, EnumerationListsTheLiveWindowsOfEveryProcess) {
  HWND other = startWindowHelper("cPorter", "Port Control");
  ASSERT_NE(other, 0u);
  Window mine, gone;
  ASSERT_EQ(Window::create("Mine", "SENTINEL", defWindowProc, mine), Result::Ok);
  ASSERT_EQ(Window::create("Mine", "closed", defWindowProc, gone), Result::Ok);
  const HWND goneHandle = gone.handle();
  gone.destroy();
  EXPECT_THAT(enumWindows(), ::testing::UnorderedElementsAre(other, mine.handle()));
  EXPECT_NE(goneHandle, 0u);

  // Closed in the other process, its window is no longer listed.
  ASSERT_EQ(postMessage(other, WM_CLOSE, 0, 0), Result::Ok);
  ASSERT_TRUE(helper_.wait(kLongWait).signalled());
  EXPECT_THAT(enumWindows(), ::testing::ElementsAre(mine.handle()));
}

// A copy's sender that times out before the receiver looks at its queue
// withdraws the copy, an empty one as well: the receiver's handler never
// sees it.  One that the receiver took before the time-out counts as
// taken (Ok), though its answer came after.
TEST_F(MessageTest, ACopyIsWithdrawnAtTheTimeOutUnlessTakenAlready) {
  std::vector<uint32_t> seen;
  std::atomic<bool> senderReturned{false};
  bool waitedForTheSender = false;
  Window w;
  ASSERT_EQ(Window::create(
                "CopyTaker", "copies",
                [&](HWND h, uint32_t msg, uint64_t wParam, int64_t lParam) -> int64_t {
                  seen.push_back(msg);
                  if (msg != WM_COPYDATA) return defWindowProc(h, msg, wParam, lParam);
                  // Answers only once the sender gave up waiting.
                  for (int i = 0; i < 1000 && !senderReturned; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                  waitedForTheSender = senderReturned;
                  return 1;
                },
                w),
            Result::Ok);
  const char text[] = "a.tif";
  for (const CopyData& copy : {CopyData{7, 0, nullptr}, CopyData{7, sizeof text, text}}) {
    SCOPED_TRACE(copy.cbData);
    seen.clear();
    // Not taken: this thread looks at its queue only after the time-out.
    Result r = Result::Ok;
    std::thread late(
        [&, h = w.handle()] { r = sendMessageTimeout(h, WM_COPYDATA, 0, reinterpret_cast<int64_t>(&copy), 50); });
    late.join();
    EXPECT_EQ(r, Result::Timeout);
    Msg m;
    while (peekMessage(m, Peek::Remove)) dispatchMessage(m);
    EXPECT_THAT(seen, ::testing::IsEmpty());

    // Taken at once, answered after the time-out.
    senderReturned = false;
    std::thread taken([&, h = w.handle()] {
      r = sendMessageTimeout(h, WM_COPYDATA, 0, reinterpret_cast<int64_t>(&copy), 2000);
      senderReturned = true;
      postMessage(h, WM_USER, 0, 0);
    });
    while (getMessage(m)) {
      dispatchMessage(m);
      if (m.message == WM_USER) break;
    }
    taken.join();
    EXPECT_EQ(r, Result::Ok);
    EXPECT_TRUE(waitedForTheSender);
    EXPECT_THAT(seen, ::testing::ElementsAre(WM_COPYDATA, WM_USER));
  }
}

TEST_F(MessageTest, WindowsOfThisProcess) {
  std::vector<uint32_t> seen;
  Window a;
  ASSERT_EQ(Window::create(
                "Mine", "first",
                [&](HWND h, uint32_t msg, uint64_t wParam, int64_t lParam) {
                  seen.push_back(msg);
                  return msg == WM_USER ? static_cast<int64_t>(wParam) : defWindowProc(h, msg, wParam, lParam);
                },
                a),
            Result::Ok);
  EXPECT_TRUE(setWindowText(a.handle(), "renamed"));
  EXPECT_EQ(findWindow("Mine", "renamed"), a.handle());
  int64_t r = 0;
  ASSERT_EQ(sendMessage(a.handle(), WM_USER, 9, 0, &r), Result::Ok);  // same thread: a direct call
  EXPECT_EQ(r, 9);
  // From another thread of this process: through the queue, answered when
  // this thread looks at its messages.
  std::atomic<int64_t> fromThread{0};
  std::thread t([&, h = a.handle()] {
    int64_t x = 0;
    if (sendMessageTimeout(h, WM_USER, 11, 0, kLongWait, &x) == Result::Ok) fromThread = x;
    postMessage(h, WM_CLOSE, 0, 0);
  });
  Msg m;
  while (getMessage(m)) {
    dispatchMessage(m);
    if (!isWindow(a.handle())) break;
  }
  t.join();
  EXPECT_EQ(fromThread.load(), 11);
  EXPECT_THAT(seen, ::testing::ElementsAre(WM_USER, WM_USER, WM_CLOSE, WM_DESTROY));
  EXPECT_FALSE(destroyWindow(a.handle()));
}

// A window whose process the looker may not read in /proc (hidepid, an
// undumpable process) is a live window: found, listed, and its entry not
// given to a new window; it goes once its process has ended.
TEST_F(MessageTest, AWindowOfAProcessHiddenFromTheLookerStaysAWindow) {
  const std::string hiddenRoot = root() + "/hidden";
  const int answer = testhelp::runAsHiddenUser([&] {
    // A root of the hidden user's own: the table is its user's.
    ::setenv("NORVALENT_ROOT", hiddenRoot.c_str(), 1);
    int made[2], hold[2];
    if (::pipe(made) != 0 || ::pipe(hold) != 0) return 9;
    const pid_t holder = ::fork();
    if (holder == 0) {
      ::close(made[0]);
      ::close(hold[1]);
      ::prctl(PR_SET_DUMPABLE, 0);
      Window w;
      HWND h = Window::create("Hidden", "held", defWindowProc, w) == Result::Ok ? w.handle() : 0;
      if (::write(made[1], &h, sizeof h) != ssize_t(sizeof h)) ::_exit(1);
      char c;
      while (::read(hold[0], &c, 1) > 0) {
      }
      ::_exit(0);
    }
    ::close(made[1]);
    ::close(hold[0]);
    HWND h = 0;
    const bool told = ::read(made[0], &h, sizeof h) == ssize_t(sizeof h);
    int result = 0;
    if (!told || h == 0) result = 9;
    else if (::access(("/proc/" + std::to_string(holder) + "/stat").c_str(), F_OK) == 0)
      result = testhelp::kNoHiddenProc;
    else if (!isWindow(h) || findWindow("Hidden", nullptr) != h) result = 1;
    else {
      const std::vector<HWND> listed = enumWindows();
      Window mine;
      if (std::find(listed.begin(), listed.end(), h) == listed.end()) result = 2;
      else if (Window::create("Mine", "new", defWindowProc, mine) != Result::Ok || mine.handle() == h || !isWindow(h))
        result = 3;
    }
    ::close(hold[1]);
    ::waitpid(holder, nullptr, 0);
    if (result == 0 && isWindow(h)) result = 4;
    // The hidden user's runtime folder goes with it: its programs end
    // without the exit-time clean-up.
    plat::ipc::Event probe;
    const fs::path folder = runtimeFolderOf(probe);
    std::error_code ec;
    if (!folder.empty()) fs::remove_all(folder, ec);
    return result;
  });
  if (answer == testhelp::kNoHiddenProc) GTEST_SKIP() << "no hidden /proc here";
  EXPECT_EQ(answer, 0) << "1: the hidden process's window not found; 2: not listed; 3: its entry taken by a new "
                          "window; 4: still a window after its process ended; 9: no window made";
}

// The window table is this user's own, so a window's pid that now names
// another user's process (kill says EPERM, and hidepid hides its /proc
// entry) was given out again: the window's own process has ended.  The
// holder makes its window as the hidden user and then becomes root, the
// way a reused pid would look.
TEST_F(MessageTest, AWindowWhosePidNowNamesAnotherUsersProcessIsNoWindow) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a process of another user";
  const std::string hiddenRoot = root() + "/hidden";
  int made[2], turned[2], go[2];
  ASSERT_EQ(::pipe(made), 0);
  ASSERT_EQ(::pipe(turned), 0);
  ASSERT_EQ(::pipe(go), 0);
  std::fflush(nullptr);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    ::close(made[0]);
    ::close(turned[0]);
    ::close(go[1]);
    ::setenv("NORVALENT_ROOT", hiddenRoot.c_str(), 1);
    HWND h = 0;
    Window w;
    if (::setresgid(testhelp::kHiddenUser, testhelp::kHiddenUser, 0) == 0 &&
        ::setresuid(testhelp::kHiddenUser, testhelp::kHiddenUser, 0) == 0 &&
        Window::create("Taken", "held", defWindowProc, w) == Result::Ok)
      h = w.handle();
    if (::write(made[1], &h, sizeof h) != ssize_t(sizeof h)) ::_exit(1);
    char c = 0;
    if (::read(go[0], &c, 1) != 1) ::_exit(1);
    c = ::setresuid(0, 0, 0) == 0 && ::setresgid(0, 0, 0) == 0 ? 1 : 0;
    if (::write(turned[1], &c, 1) != 1) ::_exit(1);
    while (::read(go[0], &c, 1) > 0) {
    }
    ::_exit(0);
  }
  ::close(made[1]);
  ::close(turned[1]);
  ::close(go[0]);
  HWND h = 0;
  char turnedToRoot = 0;
  const bool told = ::read(made[0], &h, sizeof h) == ssize_t(sizeof h) && h != 0 && ::write(go[1], "g", 1) == 1 &&
                    ::read(turned[0], &turnedToRoot, 1) == 1 && turnedToRoot == 1;
  const int answer = !told ? 9 : testhelp::runAsHiddenUser([&] {
    ::setenv("NORVALENT_ROOT", hiddenRoot.c_str(), 1);
    int result = 0;
    if (::kill(holder, 0) == 0 || errno != EPERM ||
        ::access(("/proc/" + std::to_string(holder) + "/stat").c_str(), F_OK) == 0)
      result = testhelp::kNoHiddenProc;
    else if (isWindow(h) || findWindow("Taken", nullptr) != 0) result = 1;
    else {
      const std::vector<HWND> listed = enumWindows();
      if (std::find(listed.begin(), listed.end(), h) != listed.end()) result = 2;
    }
    plat::ipc::Event probe;
    const fs::path folder = runtimeFolderOf(probe);
    std::error_code ec;
    if (!folder.empty()) fs::remove_all(folder, ec);
    return result;
  });
  ::close(go[1]);
  ::close(made[0]);
  ::close(turned[0]);
  ::waitpid(holder, nullptr, 0);
  if (answer == testhelp::kNoHiddenProc) GTEST_SKIP() << "no hidden /proc here";
  EXPECT_EQ(answer, 0) << "1: the window of a pid now another user's still found; 2: still listed; 9: no window "
                          "made or the holder could not change its user";
}

}  // namespace
