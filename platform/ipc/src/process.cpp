// Starting, opening, waiting for and ending processes.
#include <plat/cmdline.h>
#include <plat/path.h>
#include <plat/process.h>
#include <plat/text.h>

#include "input_idle.h"
#include "wait_access.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <linux/close_range.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>
#include <vector>

extern char** environ;

namespace plat::process {
namespace {

// A process handle: a pidfd, which becomes readable when the process ends.
// For our own children it also reaps them and keeps the exit code.
class ProcessObject : public ipc::detail::Object {
 public:
  // Takes ownership of the pidfd. The child flag must be true only for a process that this one
  // started, since waitid works on children alone.
  ProcessObject(pid_t pid, int pidfd, bool child) : pid_(pid), pidfd_(pidfd), child_(child) {}
  ~ProcessObject() override;
  ipc::detail::Kind kind() const override { return ipc::detail::Kind::Process; }
  ipc::detail::FutexWait prepare() override { return {nullptr, 0, false}; }
  // An ended process stays signalled for every waiter, so nothing is taken and undo() has nothing
  // to give back. For a child, this test also reaps.
  int tryAcquire(uint32_t, bool) override { return ended() ? 1 : 0; }
  void undo() override {}
  int pollFd() const override { return pidfd_; }

  bool ended();
  uint32_t exitCode();
  int endSignal();
  pid_t pid() const { return pid_; }
  Result terminate(uint32_t code);

 private:
  void reap();
  pid_t pid_;
  int pidfd_;
  bool child_;
  // Guards the fields below, which threads with handles to the same object share.
  std::mutex mutex_;
  bool reaped_ = false;
  uint32_t code_ = STILL_ACTIVE;
  int signal_ = 0;
  bool terminated_ = false;
  uint32_t terminateCode_ = 0;
};

// Children whose handles were all closed while they still ran: one thread
// waits for them all and reaps each as it ends, so that a program started
// and let go (a sibling tool, a notice box) leaves no zombie behind.
class OrphanReaper {
 public:
  static OrphanReaper& instance() {
    static auto* reaper = new OrphanReaper();  // lives as long as the process
    return *reaper;
  }
  // Takes over `pidfd` (a pidfd of our own child that still ran).
  void adopt(int pidfd) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      adopted_.push_back(pidfd);
      if (!started_) {
        started_ = true;
        std::thread([this] { run(); }).detach();
      }
    }
    // The eventfd keeps its count, so a wake sent before the thread reaches poll is not lost.
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
  }

 private:
  OrphanReaper() : wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

  void run() {
    std::vector<int> watched;
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        watched.insert(watched.end(), adopted_.begin(), adopted_.end());
        adopted_.clear();
      }
      // Slot 0 is the wake descriptor, which is why the loop over the children starts at 1. The
      // list is rebuilt each round, so newly adopted children join it.
      std::vector<pollfd> fds{{wake_, POLLIN, 0}};
      for (int fd : watched) fds.push_back({fd, POLLIN, 0});
      if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) return;
      uint64_t count = 0;
      // Non-blocking, so it returns at once when a child and not an adoption ended the poll;
      // otherwise it resets the count so that the next poll can sleep.
      [[maybe_unused]] const ssize_t n = ::read(wake_, &count, sizeof count);
      std::vector<int> still;
      for (size_t i = 1; i < fds.size(); ++i) {
        siginfo_t info{};
        const bool ended = (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
        // An error from waitid drops the child too, as there is nothing left to reap. Success with
        // si_pid still 0 means that it has not ended yet, so it stays watched.
        if (ended && (::waitid(P_PIDFD, static_cast<id_t>(fds[i].fd), &info, WEXITED | WNOHANG) != 0 ||
                      info.si_pid != 0)) {
          ::close(fds[i].fd);
          continue;
        }
        still.push_back(fds[i].fd);
      }
      watched = std::move(still);
    }
  }

  std::mutex mutex_;
  std::vector<int> adopted_;
  bool started_ = false;
  int wake_;
};

int openPidfd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

// The last handle is gone. A child that still runs passes its pidfd to the OrphanReaper, which
// closes it later; hence the return ahead of close.
ProcessObject::~ProcessObject() {
  if (child_ && !reaped_) {
    reap();
    if (!reaped_ && pidfd_ >= 0) {
      OrphanReaper::instance().adopt(pidfd_);
      return;
    }
  }
  if (pidfd_ >= 0) ::close(pidfd_);
}

bool ProcessObject::ended() {
  pollfd p{pidfd_, POLLIN, 0};
  if (::poll(&p, 1, 0) <= 0) return false;
  reap();
  return true;
}

// Under the lock a child is collected once: after a successful waitid the kernel forgets it, and a
// second call would fail. For processes that are not children it does nothing.
void ProcessObject::reap() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (reaped_ || !child_) return;
  siginfo_t info{};
  if (::waitid(P_PIDFD, static_cast<id_t>(pidfd_), &info, WEXITED | WNOHANG) != 0 || info.si_pid == 0) return;
  reaped_ = true;
  // After terminate() the code is the one given there and signal_ stays 0. Otherwise exit(3) gives
  // 3, and death by SIGSEGV (11) gives 139 with signal_ 11.
  if (terminated_) code_ = terminateCode_;
  else if (info.si_code == CLD_EXITED) code_ = static_cast<uint32_t>(info.si_status) & 0xFF;
  else {
    code_ = 128u + static_cast<uint32_t>(info.si_status);
    signal_ = info.si_status;
  }
}

// The kernel gives an exit status only to the parent, so a process opened by its id reports 0 once
// it has ended.
uint32_t ProcessObject::exitCode() {
  if (!ended()) return STILL_ACTIVE;
  std::lock_guard<std::mutex> lock(mutex_);
  return child_ ? code_ : 0;
}

int ProcessObject::endSignal() {
  if (!ended()) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  return signal_;
}

Result ProcessObject::terminate(uint32_t code) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (reaped_) return Result::Gone;
    // Stored before the signal goes out, so that a thread which reaps at once finds the code.
    terminated_ = true;
    terminateCode_ = code;
  }
  // The pidfd stands for the process itself, so the signal cannot reach a newer process that was
  // given the same pid.
  if (::syscall(SYS_pidfd_send_signal, pidfd_, SIGKILL, nullptr, 0) != 0) {
    return errno == ESRCH ? Result::Gone : ipc::detail::systemError();
  }
  return Result::Ok;
}

ProcessObject* objectOf(const ipc::Waitable& w) { return static_cast<ProcessObject*>(ipc::WaitAccess::get(w).get()); }

bool isFile(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

// "x.exe" may name the program "x".
std::string withOrWithoutExe(const std::string& p) {
  if (isFile(p)) return p;
  // A bare ".exe" is too short to match. "tool.EXE" leads to "tool", but only when no program has
  // the full name.
  if (p.size() > 4 && text::iequals(std::string_view(p).substr(p.size() - 4), ".exe")) {
    std::string bare = p.substr(0, p.size() - 4);
    if (isFile(bare)) return bare;
  }
  return std::string();
}

int niceOf(Priority p) {
  switch (p) {
    case Priority::Idle: return 19;
    case Priority::BelowNormal: return 10;
    case Priority::Normal: return 0;
    case Priority::AboveNormal: return -5;
    case Priority::High: return -10;
    case Priority::Realtime: return -20;
  }
  return 0;
}

// In a forked child: `fd` becomes descriptor `target` (-1: nothing to do),
// open across the exec even when it is `target` already.
bool redirect(int fd, int target) {
  if (fd < 0) return true;
  // dup2 onto itself would leave close-on-exec set, so the flag is cleared by hand.
  if (fd == target) return ::fcntl(fd, F_SETFD, 0) == 0;
  return ::dup2(fd, target) == target;
}

// posix_spawn with the death signal, which posix_spawn cannot ask for: fork
// and exec by hand.  An exec failure comes back through a pipe that the exec
// closes.  Returns 0 or the errno.
int spawnEndingWithStarter(const char* program, const char* folder, char* const argv[], char* const envp[],
                           const StartOptions& options, pid_t& pid) {
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return errno;
  const pid_t parent = ::getpid();
  pid = ::fork();
  if (pid < 0) {
    const int e = errno;
    ::close(report[0]);
    ::close(report[1]);
    return e;
  }
  if (pid == 0) {
    // Only async-signal-safe calls from here on.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The starter may have died between the fork and prctl, and then no death signal would come; a
    // changed parent id shows it.
    if (::getppid() != parent) ::_exit(127);
    // The exec resets caught signals itself but keeps ignored ones ignored, so all are put back.
    // The calls for SIGKILL and SIGSTOP fail without effect.
    struct sigaction deflt = {};
    deflt.sa_handler = SIG_DFL;
    for (int s = 1; s < NSIG; ++s) ::sigaction(s, &deflt, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (!redirect(options.standardInput, 0) || !redirect(options.standardOutput, 1)) {
      const int e = errno;
      [[maybe_unused]] ssize_t n = ::write(report[1], &e, sizeof e);
      ::_exit(127);
    }
    // Closed at the exec, so that the report pipe still tells a failure.
    if (options.standardFilesOnly) ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    if (options.newProcessGroup) ::setpgid(0, 0);
    // An empty folder keeps the current one. execve returns only on failure, so its errno and that
    // of chdir reach the same report.
    if (*folder == '\0' || ::chdir(folder) == 0) ::execve(program, argv, envp);
    const int e = errno;
    [[maybe_unused]] ssize_t n = ::write(report[1], &e, sizeof e);
    ::_exit(127);
  }
  ::close(report[1]);
  int e = 0;
  ssize_t n;
  // Waits until the child has exec'd or failed. The parent's copy of the write end had to be
  // closed first, or end-of-file would never come.
  do n = ::read(report[0], &e, sizeof e);
  while (n < 0 && errno == EINTR);
  ::close(report[0]);
  // No errno arrived, so the exec closed the pipe. In the failure case the child is reaped below,
  // as no ProcessObject will do so.
  if (n != static_cast<ssize_t>(sizeof e)) return 0;
  ::waitpid(pid, nullptr, 0);
  return e;
}

int spawn(const char* program, const char* folder, char* const argv[], char* const envp[], const StartOptions& options,
          pid_t& pid) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (*folder != '\0') posix_spawn_file_actions_addchdir_np(&actions, folder);
  // glibc clears the close-on-exec flag of a descriptor duplicated onto itself.
  if (options.standardInput >= 0) posix_spawn_file_actions_adddup2(&actions, options.standardInput, 0);
  if (options.standardOutput >= 0) posix_spawn_file_actions_adddup2(&actions, options.standardOutput, 1);
  if (options.standardFilesOnly) posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The child starts with default signal handling and an empty mask.
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (options.newProcessGroup) {
    flags |= POSIX_SPAWN_SETPGROUP;
    posix_spawnattr_setpgroup(&attr, 0);
  }
  posix_spawnattr_setflags(&attr, flags);
  int err = ::posix_spawn(&pid, program, &actions, &attr, argv, envp);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  return err;
}

}  // namespace

// Tries a name with a slash only as given. Others are looked for in the program's own folder
// first, then along PATH; an empty result means not found.
std::string findProgram(std::string_view program) {
  const std::string name(program);
  std::string native = path::isWindowsPath(name) ? path::fromWindows(name) : name;
  if (native.find('/') != std::string::npos) return withOrWithoutExe(native);
  if (std::string p = withOrWithoutExe(path::join(path::programFolder(), native)); !p.empty()) return p;
  const char* pathVar = ::getenv("PATH");
  std::string_view dirs = pathVar ? pathVar : "/usr/bin:/bin";
  while (!dirs.empty()) {
    size_t colon = dirs.find(':');
    std::string_view dir = dirs.substr(0, colon);
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    // An empty entry, which a shell takes for the current folder, is passed over.
    if (dir.empty()) continue;
    if (std::string p = withOrWithoutExe(path::join(dir, native)); !p.empty()) return p;
  }
  return std::string();
}


Result Process::start(std::string_view commandLine, const StartOptions& options, Process& out) {
  return start(cmdline::split(commandLine, true), options, out);
}

Result Process::start(const std::vector<std::string>& arguments, const StartOptions& options, Process& out) {
  // Cleared first, so that a failure below leaves out without a process.
  out.close();
  out.idle_.reset();
  if (arguments.empty() || arguments[0].empty()) return Result::InvalidArgument;
  std::string program = findProgram(arguments[0]);
  if (program.empty()) return Result::NotFound;

  std::string folder = options.currentFolder;
  if (!folder.empty() && path::isWindowsPath(folder)) folder = path::fromWindows(folder);
  struct stat st;
  if (!folder.empty() && (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) return Result::NotFound;

  auto idle = std::make_shared<ipc::Event>();
  std::string idleName;
  if (Result r = ipc::detail::makeInputIdleEvent(*idle, idleName); r != Result::Ok) return r;

  std::vector<std::string> env = options.environment ? *options.environment : currentEnvironment();
  std::string idleVar = std::string(ipc::detail::kInputIdleVariable) + "=";
  std::string starterVar = std::string(kStarterVariable) + "=";
  // An inherited entry would come first in the list, and getenv in the child would find it instead
  // of the new one. The "=" in the prefix spares longer names that begin alike.
  std::erase_if(env, [&](const std::string& e) {
    return e.compare(0, idleVar.size(), idleVar) == 0 || e.compare(0, starterVar.size(), starterVar) == 0;
  });
  env.push_back(idleVar + idleName);
  env.push_back(starterVar + ownerMark());
  // envp and argv point into the strings of env and args, so neither vector may change until the
  // child is started.
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = arguments;
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int err = options.endsWithStarter
                      ? spawnEndingWithStarter(program.c_str(), folder.c_str(), argv.data(), envp.data(), options, pid)
                      : spawn(program.c_str(), folder.c_str(), argv.data(), envp.data(), options, pid);
  if (err != 0) {
    // systemError() reads errno, but both spawn routes return their error number instead.
    errno = err;
    return err == ENOENT ? Result::NotFound : err == EACCES ? Result::AccessDenied : ipc::detail::systemError();
  }
  // Normal is nice 0 and makes no call, so the child keeps the starter's value. The result is not
  // examined: raising the priority usually needs a privilege, and without it the child runs on
  // unchanged.
  if (int nice = niceOf(options.priority); nice != 0) ::setpriority(PRIO_PROCESS, static_cast<id_t>(pid), nice);
  // The child is not reaped yet, so its pid still belongs to it.
  int fd = openPidfd(pid);
  if (fd < 0) return ipc::detail::systemError();
  ipc::WaitAccess::set(out, std::make_shared<ProcessObject>(pid, fd, true));
  out.idle_ = std::move(idle);
  return Result::Ok;
}

Result Process::open(uint32_t processId, Process& out) {
  out.close();
  out.idle_.reset();
  int fd = openPidfd(static_cast<pid_t>(processId));
  if (fd < 0) return errno == ESRCH ? Result::NotFound : ipc::detail::systemError();
  // Marked as no child: it is not reaped here, its exit code is unknown, and without idle_
  // waitForInputIdle returns at once.
  ipc::WaitAccess::set(out, std::make_shared<ProcessObject>(static_cast<pid_t>(processId), fd, false));
  return Result::Ok;
}

uint32_t Process::id() const { return valid() ? static_cast<uint32_t>(objectOf(*this)->pid()) : 0; }
uint32_t Process::threadId() const { return id(); }  // the primary thread's id is the process id
uint32_t Process::exitCode() const { return valid() ? objectOf(*this)->exitCode() : 0; }
int Process::endSignal() const { return valid() ? objectOf(*this)->endSignal() : 0; }
bool Process::running() const { return valid() && !objectOf(*this)->ended(); }

Result Process::terminate(uint32_t code) {
  if (!valid()) return Result::InvalidArgument;
  return objectOf(*this)->terminate(code);
}

WaitResult Process::wait(uint32_t ms) const { return ipc::wait(*this, ms); }

WaitResult Process::waitForInputIdle(uint32_t ms) const {
  if (!valid() || !idle_) return {};
  // Waits for the process as well, or a child that ends without ever waiting for messages would
  // hold the caller for the full time.
  WaitResult r = ipc::waitAny({idle_.get(), this}, ms);
  if (r.status == WaitResult::Signalled && r.index == 1) return {};  // ended before it was idle
  return r;
}

uint32_t currentProcessId() { return static_cast<uint32_t>(::getpid()); }
uint32_t currentThreadId() { return ipc::detail::currentTid(); }

std::vector<std::string> currentEnvironment() {
  std::vector<std::string> env;
  // environ is null after clearenv(), hence the first test.
  for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
  return env;
}

}  // namespace plat::process
