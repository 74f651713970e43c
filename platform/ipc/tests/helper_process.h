#pragma once
// Starting the helper program from a test, and waiting for what it signals.
#include <gtest/gtest.h>
#include <plat/ipc.h>
#include <plat/process.h>

#include <string>
#include <vector>

namespace testhelp {

// Generous: "should happen" waits never decide a test by their length.
inline constexpr uint32_t kLongWait = 20000;

// The helper with arguments; fails the test when it cannot start.
inline plat::process::Process startHelper(std::vector<std::string> args) {
  args.insert(args.begin(), IPC_HELPER);
  plat::process::Process p;
  EXPECT_EQ(plat::process::Process::start(args, {}, p), plat::ipc::Result::Ok);
  return p;
}

// A fresh manual-reset event for a child to set.
inline plat::ipc::Event readyEvent(const std::string& name) {
  plat::ipc::Event ev;
  EXPECT_EQ(plat::ipc::Event::createNew(name, plat::ipc::Event::Reset::Manual, false, ev), plat::ipc::Result::Ok);
  return ev;
}

// Kills a helper that is still running and waits for its end.
inline void stopHelper(plat::process::Process& p) {
  if (!p.valid()) return;
  if (p.running()) p.terminate(1);
  p.wait(kLongWait);
}

}  // namespace testhelp
