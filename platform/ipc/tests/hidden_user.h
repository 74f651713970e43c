#pragma once
// A check run in a child process as another user (nobody) that sees /proc
// mounted with hidepid=2: the test process, and every process of another
// user, cannot be read from there.
#include <plat/process.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace testhelp {

inline constexpr uid_t kHiddenUser = 65534;
inline constexpr int kNoHiddenProc = 250;

// The check's exit code (0: it passed), or kNoHiddenProc where this machine
// cannot hide processes that way (not root, no /proc of one's own, or one
// that still shows the test process).
inline int runAsHiddenUser(const std::function<int()>& check) {
  if (::geteuid() != 0) return kNoHiddenProc;
  const std::string self = std::to_string(::getpid());
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return kNoHiddenProc;
  if (child == 0) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("proc", "/proc", "proc", 0, "hidepid=2") != 0 ||
        ::setresgid(kHiddenUser, kHiddenUser, kHiddenUser) != 0 ||
        ::setresuid(kHiddenUser, kHiddenUser, kHiddenUser) != 0 ||
        ::access(("/proc/" + self + "/stat").c_str(), F_OK) == 0)
      ::_exit(kNoHiddenProc);
    ::_exit(check());
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The folders above `path` that others may not pass through made passable
// (search only) while the object lives, so that the hidden user reaches a
// folder of the test's own temporary root.
class PassableTo {
 public:
  explicit PassableTo(const std::string& path) {
    for (std::filesystem::path p = std::filesystem::path(path).parent_path(); p.has_relative_path();
         p = p.parent_path()) {
      struct stat st {};
      if (::stat(p.c_str(), &st) != 0 || (st.st_mode & S_IXOTH)) continue;
      if (::chmod(p.c_str(), (st.st_mode & 07777) | S_IXOTH) == 0) changed_.emplace_back(p.string(), st.st_mode & 07777);
    }
  }
  ~PassableTo() {
    for (const auto& [path, mode] : changed_) ::chmod(path.c_str(), mode);
  }
  PassableTo(const PassableTo&) = delete;
  PassableTo& operator=(const PassableTo&) = delete;

 private:
  std::vector<std::pair<std::string, mode_t>> changed_;
};

// A process of the calling user that made itself undumpable, which hidepid
// hides from its own user too: its ownerMark is `mark` until the object ends.
class UndumpableProcess {
 public:
  UndumpableProcess() {
    int marks[2], hold[2];
    if (::pipe(marks) != 0 || ::pipe(hold) != 0) return;
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(marks[0]);
      ::close(hold[1]);
      const std::string own = plat::process::ownerMark();
      ::prctl(PR_SET_DUMPABLE, 0);
      if (::write(marks[1], own.data(), own.size()) != ssize_t(own.size())) ::_exit(1);
      ::close(marks[1]);
      char c;
      while (::read(hold[0], &c, 1) > 0) {
      }
      ::_exit(0);
    }
    ::close(marks[1]);
    ::close(hold[0]);
    hold_ = hold[1];
    char buf[128];
    ssize_t n;
    while ((n = ::read(marks[0], buf, sizeof buf)) > 0) mark.append(buf, size_t(n));
    ::close(marks[0]);
  }
  ~UndumpableProcess() {
    if (hold_ >= 0) ::close(hold_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  UndumpableProcess(const UndumpableProcess&) = delete;
  UndumpableProcess& operator=(const UndumpableProcess&) = delete;

  pid_t pid() const { return pid_; }
  std::string mark;

 private:
  pid_t pid_ = -1;
  int hold_ = -1;
};

}  // namespace testhelp
