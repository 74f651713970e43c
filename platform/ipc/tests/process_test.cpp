#include <gtest/gtest.h>
#include <plat/ipc.h>
#include <plat/process.h>
#include <testkit/fixture.h>
#include <testkit/suite_root.h>
#include <testkit/wait.h>

#include "helper_process.h"
#include "hidden_user.h"

#include <plat/cmdline.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using plat::ipc::Result;
using plat::process::computerName;
using plat::process::currentEnvironment;
using plat::process::currentProcessId;
using plat::process::currentThreadId;
using plat::process::enumerate;
using plat::process::Priority;
using plat::process::Process;
using plat::process::ProcessEntry;
using plat::process::StartOptions;
using plat::process::STILL_ACTIVE;
using plat::process::userName;
using testhelp::kLongWait;

class ProcessTest : public testkit::SuiteRootTest {};

TEST_F(ProcessTest, ExitCodeIsStillActiveUntilTheEnd) {
  Process p;
  ASSERT_EQ(Process::start(plat::cmdline::join({IPC_HELPER, "exit", "23"}), {}, p), Result::Ok);
  ASSERT_TRUE(p.wait(kLongWait).signalled());
  EXPECT_EQ(p.exitCode(), 23u);
  EXPECT_FALSE(p.running());

  Process sleeper = testhelp::startHelper({"sleep"});
  EXPECT_NE(sleeper.id(), 0u);
  EXPECT_EQ(sleeper.threadId(), sleeper.id());
  EXPECT_EQ(sleeper.exitCode(), STILL_ACTIVE);
  EXPECT_EQ(sleeper.wait(20).code(), plat::ipc::WAIT_TIMEOUT);
  EXPECT_EQ(sleeper.terminate(77), Result::Ok);
  ASSERT_TRUE(sleeper.wait(kLongWait).signalled());
  EXPECT_EQ(sleeper.exitCode(), 77u);
  EXPECT_EQ(sleeper.endSignal(), 0);  // ended as asked, not by a crash
  EXPECT_EQ(sleeper.terminate(1), Result::Gone);
}

// Only a process a signal ended has an end signal: a program's own exit
// code of 128 + n is no crash.
TEST_F(ProcessTest, TheEndSignalTellsAKilledProcessFromItsOwnExitCode) {
  Process own;
  ASSERT_EQ(Process::start(plat::cmdline::join({IPC_HELPER, "exit", "137"}), {}, own), Result::Ok);
  ASSERT_TRUE(own.wait(kLongWait).signalled());
  EXPECT_EQ(own.exitCode(), 137u);
  EXPECT_EQ(own.endSignal(), 0);

  Process killed = testhelp::startHelper({"sleep"});
  EXPECT_EQ(killed.endSignal(), 0);  // still running
  ASSERT_EQ(::kill(pid_t(killed.id()), SIGKILL), 0);
  ASSERT_TRUE(killed.wait(kLongWait).signalled());
  EXPECT_EQ(killed.exitCode(), 137u);
  EXPECT_EQ(killed.endSignal(), SIGKILL);
}

// Both ways of starting a child (with and without the death signal) give it
// the same folder, environment and arguments, and fail alike.
class ProcessStartTest : public ProcessTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ProcessStartTest, StartsWithFolderEnvironmentAndQuotedArguments) {
  testkit::TempFolder folder;
  std::string out = rootPath("info with blank.txt");
  StartOptions options;
  options.endsWithStarter = GetParam();
  options.currentFolder = folder.path();
  options.environment = currentEnvironment();
  options.environment->push_back("NORVALENT_TEST_VALUE=a \"quoted\" value");
  // A starter named by the environment given is replaced by this process.
  options.environment->push_back(std::string(plat::process::kStarterVariable) + "=1@1");
  options.priority = Priority::BelowNormal;
  Process p;
  // ".exe" may be written; quoting keeps the blank inside the argument.
  std::string line = "\"" + std::string(IPC_HELPER) + ".exe\" info \"" + out + "\"";
  ASSERT_EQ(Process::start(line, options, p), Result::Ok);
  ASSERT_TRUE(p.wait(kLongWait).signalled());
  EXPECT_EQ(p.exitCode(), 0u);
  EXPECT_EQ(testkit::readFile(out), folder.path() + "\na \"quoted\" value\n" + plat::process::ownerMark() + "\n");
}

TEST_P(ProcessStartTest, StartFailures) {
  StartOptions plain;
  plain.endsWithStarter = GetParam();
  Process p;
  EXPECT_EQ(Process::start("no-such-program-anywhere", plain, p), Result::NotFound);
  EXPECT_EQ(Process::start(std::vector<std::string>{}, plain, p), Result::InvalidArgument);
  StartOptions options = plain;
  options.currentFolder = rootPath("missing");
  EXPECT_EQ(Process::start(std::vector<std::string>{IPC_HELPER, "exit", "0"}, options, p), Result::NotFound);
  EXPECT_FALSE(p.valid());
  // A file that is not a program fails at the exec, after the fork.
  const std::string notProgram = rootPath("not-a-program");
  testkit::writeFile(notProgram, "text");
  EXPECT_NE(Process::start(std::vector<std::string>{notProgram}, plain, p), Result::Ok);
  EXPECT_FALSE(p.valid());
}

TEST_P(ProcessStartTest, StandardFilesOnlyAndAGroupOfItsOwn) {
  // An inheritable descriptor of ours reaches a plain child, not a child
  // limited to the standard files.
  const int inherited = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(inherited, 3);
  const std::string out = rootPath("fds.txt");
  const std::string script =
      "ls /proc/$$/fd > '" + out + "'; echo \"group $(cut -d' ' -f5 /proc/$$/stat) $$\" >> '" + out + "'";
  for (bool limited : {false, true}) {
    SCOPED_TRACE(limited);
    StartOptions options;
    options.endsWithStarter = GetParam();
    options.standardFilesOnly = limited;
    options.newProcessGroup = limited;
    Process p;
    ASSERT_EQ(Process::start(std::vector<std::string>{"/bin/sh", "-c", script}, options, p), Result::Ok);
    ASSERT_TRUE(p.wait(kLongWait).signalled());
    const std::string text = testkit::readFile(out);
    const bool seen = ("\n" + text).find("\n" + std::to_string(inherited) + "\n") != std::string::npos;
    EXPECT_EQ(seen, !limited) << text;
    unsigned group = 0, pid = 0;
    ASSERT_EQ(std::sscanf(text.c_str() + text.find("group "), "group %u %u", &group, &pid), 2) << text;
    EXPECT_EQ(group == pid, limited) << text;
  }
  ::close(inherited);
}

// Standard input from a pipe and standard output to a file, both opened
// close-on-exec as a filter opens them, reach the child, also one limited to
// the standard files.
TEST_P(ProcessStartTest, StandardInputAndOutputRedirected) {
  const std::string out = rootPath("upper.txt");
  for (bool limited : {false, true}) {
    SCOPED_TRACE(limited);
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    const int file = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(file, 0);
    StartOptions options;
    options.endsWithStarter = GetParam();
    options.standardFilesOnly = limited;
    options.standardInput = pipe[0];
    options.standardOutput = file;
    Process p;
    ASSERT_EQ(Process::start(std::vector<std::string>{"/bin/sh", "-c", "tr a-z A-Z"}, options, p), Result::Ok);
    ::close(pipe[0]);
    ::close(file);
    ASSERT_EQ(::write(pipe[1], "page one\n", 9), 9);
    ::close(pipe[1]);
    ASSERT_TRUE(p.wait(kLongWait).signalled());
    EXPECT_EQ(p.exitCode(), 0u);
    EXPECT_EQ(testkit::readFile(out), "PAGE ONE\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Spawn, ProcessStartTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "EndingWithStarter" : "Plain"; });

TEST_F(ProcessTest, AChildTiedToItsStarterEndsWithTheStartingThread) {
  Process tied, free;
  StartOptions options;
  options.endsWithStarter = true;
  std::thread([&] {
    ASSERT_EQ(Process::start(std::vector<std::string>{IPC_HELPER, "sleep"}, options, tied), Result::Ok);
    ASSERT_EQ(Process::start(std::vector<std::string>{IPC_HELPER, "sleep"}, {}, free), Result::Ok);
  }).join();
  ASSERT_TRUE(tied.valid() && free.valid());
  EXPECT_TRUE(tied.wait(kLongWait).signalled());
  EXPECT_TRUE(free.running());
  free.terminate(1);
  EXPECT_TRUE(free.wait(kLongWait).signalled());
}

// A child let go while it runs is reaped when it ends, with no later start
// to tidy up after it: no zombie stays in the process table.
TEST_F(ProcessTest, AChildLetGoWhileItRunsLeavesNoZombie) {
  int pid = 0;
  {
    Process child;
    ASSERT_EQ(Process::start(std::vector<std::string>{IPC_HELPER, "sleep"}, {}, child), Result::Ok);
    pid = int(child.id());
  }
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  const auto gone = [pid] {
    siginfo_t info{};
    // ECHILD: reaped (no zombie left); a zombie would still be waitable.
    return ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 && errno == ECHILD;
  };
  EXPECT_TRUE(testkit::waitUntil(gone, std::chrono::seconds(30)));
}

TEST_F(ProcessTest, WaitsUntilTheMessageLoopIsIdle) {
  plat::ipc::Event go;
  ASSERT_EQ(plat::ipc::Event::create("idle-go", plat::ipc::Event::Reset::Manual, false, go), plat::ipc::Result::Ok);
  Process p = testhelp::startHelper({"idle-when", "idle-go"});
  // The helper cannot reach its message loop before the event is set.
  EXPECT_EQ(p.waitForInputIdle(50).code(), plat::ipc::WAIT_TIMEOUT);
  go.set();
  EXPECT_EQ(p.waitForInputIdle(kLongWait).code(), plat::ipc::WAIT_OBJECT_0);
  EXPECT_TRUE(p.running());
  testhelp::stopHelper(p);
  // A program that ends without a message loop: the wait fails.
  Process q = testhelp::startHelper({"exit", "0"});
  EXPECT_EQ(q.waitForInputIdle(kLongWait).code(), plat::ipc::WAIT_FAILED);
  // Only the starter can wait for idleness.
  Process opened;
  ASSERT_EQ(Process::open(currentProcessId(), opened), Result::Ok);
  EXPECT_EQ(opened.waitForInputIdle(0).code(), plat::ipc::WAIT_FAILED);
}

TEST_F(ProcessTest, EnumeratesRunningProcessesWithTheirProgramNames) {
  Process p = testhelp::startHelper({"sleep"});
  auto list = enumerate();
  auto it = std::find_if(list.begin(), list.end(), [&](const ProcessEntry& e) { return e.processId == p.id(); });
  ASSERT_NE(it, list.end());
  EXPECT_EQ(it->programName, "plat_ipc_helper");
  EXPECT_EQ(it->parentProcessId, currentProcessId());
  Process opened;
  ASSERT_EQ(Process::open(p.id(), opened), Result::Ok);
  EXPECT_TRUE(opened.running());
  testhelp::stopHelper(p);
  EXPECT_TRUE(opened.wait(kLongWait).signalled());  // a handle of our own to another's child also sees the end
  // A child that has ended but is not reaped yet is not listed.
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ASSERT_GT(ended, 0);
  siginfo_t info{};
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(ended), &info, WEXITED | WNOWAIT), 0);
  list = enumerate();
  EXPECT_EQ(
      std::count_if(list.begin(), list.end(), [&](const ProcessEntry& e) { return e.processId == uint32_t(ended); }),
      0);
  ::waitpid(ended, nullptr, 0);
  EXPECT_EQ(Process::open(0x7FFFFFF0, opened), Result::NotFound);
  EXPECT_FALSE(userName().empty());
  EXPECT_FALSE(computerName().empty());
  EXPECT_NE(currentThreadId(), 0u);
}

TEST_F(ProcessTest, TheEnvironmentNamesAnotherUserAndComputer) {
  const std::string user = userName(), computer = computerName();
  ::setenv("NORVALENT_USER_NAME", "carol", 1);
  ::setenv("NORVALENT_COMPUTER_NAME", "DESK-B", 1);
  EXPECT_EQ(userName(), "carol");
  EXPECT_EQ(computerName(), "DESK-B");
  ::setenv("NORVALENT_USER_NAME", "", 1);  // empty: the real names
  ::unsetenv("NORVALENT_COMPUTER_NAME");
  EXPECT_EQ(userName(), user);
  EXPECT_EQ(computerName(), computer);
  ::unsetenv("NORVALENT_USER_NAME");
}

}  // namespace

// A mark's process counts as gone only when that is certain: none of its
// pid, or one of another start.  Seen from another user through a /proc
// that hides other users' processes (hidepid=2), this test process still
// runs, and so does an undumpable process of the looking user's own, which
// that /proc hides too, and a hidden process under a mark of the looking
// user's own that it may not signal (a confinement can forbid both); a
// reaped child and a mark of a later start are gone.
TEST_F(ProcessTest, AnOwnerWhoseProcessCannotBeReadStillRuns) {
  const std::string mine = plat::process::ownerMark();
  const pid_t reaped = ::fork();
  if (reaped == 0) ::_exit(0);
  ::waitpid(reaped, nullptr, 0);
  const std::string self = std::to_string(::getpid());
  EXPECT_TRUE(plat::process::ownerRunning(mine));
  EXPECT_FALSE(plat::process::ownerRunning(std::to_string(reaped) + "@1"));
  EXPECT_FALSE(plat::process::ownerRunning(self + "@1"));
  // A mark without a start (its writer had no /proc) is any process of its pid.
  EXPECT_TRUE(plat::process::ownerRunning(self + "@0"));
  EXPECT_FALSE(plat::process::ownerRunning(std::to_string(reaped) + "@0"));
  const int answer = testhelp::runAsHiddenUser([&] {
    const std::string reused = mine.substr(0, mine.rfind('@')) + "@" + std::to_string(testhelp::kHiddenUser);
    if (!plat::process::ownerRunning(mine)) return 4;
    if (plat::process::ownerRunning(std::to_string(reaped) + "@1")) return 5;
    if (!plat::process::ownerRunning(reused)) return 6;
    const testhelp::UndumpableProcess undumpable;
    if (undumpable.mark.empty()) return 7;
    if (::access(("/proc/" + std::to_string(undumpable.pid()) + "/stat").c_str(), F_OK) == 0) return 0;  // not hidden
    return plat::process::ownerRunning(undumpable.mark) ? 0 : 8;
  });
  if (answer == testhelp::kNoHiddenProc) GTEST_SKIP() << "no hidden /proc here";
  EXPECT_EQ(answer, 0)
      << "4: the hidden process counted as gone; 5: the reaped one as running; "
         "6: a hidden one under the looker's own mark that it may not signal as gone; 7: no undumpable process; "
         "8: the looker's own undumpable process counted as gone";
}
