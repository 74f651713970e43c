// The port controller killed (SIGKILL) at each step of a send and of a
// fetch: the step is the device's n-th command, the kill comes once the
// device has acted on it and before its answer leaves.  The next start
// must send every page exactly once and store every reception exactly
// once, with the journal telling what happened.
#include "porter_fixture.h"

#include <mfp/command_block.h>

#include <plat/db.h>
#include <plat/path.h>
#include <testkit/wait.h>

#include <signal.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>

namespace porter::testing {
namespace {

class PorterCrash : public PorterTest {
 protected:
  // Arms the device to kill the running port controller after the
  // `step`-th command counted from the first `from` command.
  void killAt(int step, uint16_t from) {
    dev([this, step, from](devsim::FaxState& s) {
      s.acted = [this, step, from, counting = false, n = 0](uint16_t code) mutable {
        counting = counting || code == from;
        if (counting && ++n == step && victim > 0) {
          ::kill(static_cast<pid_t>(victim.load()), SIGKILL);
          killed = true;
        }
      };
    });
  }
  void disarm() {
    dev([](devsim::FaxState& s) { s.acted = nullptr; });
  }
  // Starts Porter; true once it was killed, false when the round `done`
  // came first.
  template <class Done>
  bool runUntilKilledOr(Done&& done) {
    killed = false;
    started.emplace_back();
    start(started.back(), {"-n"}, "Porter");
    victim = started.back().id();
    const bool ended = testkit::waitUntil([&] { return killed.load() || done(); }, std::chrono::seconds(60));
    EXPECT_TRUE(ended) << log();
    if (killed) {
      EXPECT_TRUE(gone(started.back()));
    }
    victim = 0;
    disarm();
    return killed;
  }
  void stopPorter() {
    runToEnd({"-remove"}, "Porter");
    EXPECT_TRUE(gone(started.back()));
  }
  std::atomic<uint32_t> victim{0};
  std::atomic<bool> killed{false};
};

TEST_F(PorterCrash, AKillAtAnyStepOfASendSendsEveryPageOnce) {
  int rounds = 0;
  for (int step = 1;; ++step) {
    SCOPED_TRACE("killed after command " + std::to_string(step) + " of the send");
    ASSERT_NO_FATAL_FAILURE(ready({{"Output Timer", 1}, {"End Timer", 1}}));
    // The transmission takes a while, so that kills fall into it too.
    dev([](devsim::FaxState& s) { s.transmission.runningMs = 1500; });
    ASSERT_EQ(enterJob(), 1);
    killAt(step, mfp::ListFiles);
    const bool wasKilled = runUntilKilledOr([&] { return sendRows("Status") == "16"; });
    if (wasKilled) {
      // The next start ends the job from what the device tells.
      started.emplace_back();
      ASSERT_NO_FATAL_FAILURE(start(started.back(), {"-n"}, "Porter"));
    }
    EXPECT_TRUE(rowsBecome("Status, ErrCode, CSPages", "16 0 3")) << sendRows("Status, ErrCode, CSPages") << log();
    // Whatever the device may still be doing has ended.
    EXPECT_TRUE(testkit::waitUntil([&] {
      return dev([](devsim::FaxState& s) { return s.transmission.runningMs == 0 || s.sentAt.empty() ||
                                                  std::chrono::steady_clock::now() - s.sentAt.rbegin()->second >
                                                      std::chrono::milliseconds(1600); });
    }));
    size_t transmitted = 0;
    dev([&](devsim::FaxState& s) {
      for (const devsim::SendRequest& r : s.sends)
        if (r.accepted) transmitted += r.pages;
    });
    EXPECT_EQ(transmitted, 3u) << log();
    stopPorter();
    ++rounds;
    TearDown();
    SetUp();
    if (!wasKilled) break;
  }
  // The send's steps were all reached.
  EXPECT_GT(rounds, 8);
}

}  // namespace
}  // namespace porter::testing
