// A process stopped while it holds the root's namespace lock (a debugger,
// SIGSTOP) does not freeze the others: their opens fail after a bounded
// wait, and work again once the holder is gone.
#include <plat/ipc.h>
#include <testkit/suite_root.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// The namespace's lock file, found beside the file of an object we hold.
std::string lockFileOfTheRoot() {
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ignored;
    const fs::path target = fs::read_symlink(entry.path(), ignored);
    const fs::path lock = target.parent_path().parent_path() / "lock";
    if (target.parent_path().filename() == "o" && fs::exists(lock, ignored)) return lock.string();
  }
  return {};
}

TEST(StoppedHolder, OpensGiveUpInsteadOfWaitingForever) {
  // A root of its own: the stopped holder would otherwise hold up every
  // other test sharing the default root, and their locks would hold it up.
  testkit::TempRoot root;
  plat::ipc::Mutex held;
  ASSERT_EQ(plat::ipc::Mutex::createNew("Stopped.Held", false, held), plat::ipc::Result::Ok);
  const std::string lock = lockFileOfTheRoot();
  ASSERT_FALSE(lock.empty());
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    // The holder outlives a hang-up and stops again when continued from
    // outside; it ends with the test, or with the test's process.
    ::signal(SIGHUP, SIG_IGN);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int fd = ::open(lock.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
    (void)!::write(ready[1], "x", 1);
    for (;;) ::raise(SIGSTOP);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  // What the kernel sends a stopped member of a process group that becomes
  // orphaned (the shell that started the test run has exited): the holder
  // must go on holding through it.
  ::kill(holder, SIGHUP);
  ::kill(holder, SIGCONT);
  const auto start = std::chrono::steady_clock::now();
  plat::ipc::Mutex other;
  EXPECT_NE(plat::ipc::Mutex::open("Stopped.Held", other), plat::ipc::Result::Ok);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  int status = 0;
  EXPECT_EQ(::waitpid(holder, &status, WNOHANG), 0) << "the holder ended early, status " << status;
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_EQ(plat::ipc::Mutex::open("Stopped.Held", other), plat::ipc::Result::Ok);
}

}  // namespace
