#include "testkit/tools.h"

#include "testkit/ports.h"
#include "testkit/wait.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <algorithm>
#include <string>
#include <vector>

extern char** environ;

namespace testkit {

namespace {

// Reads both pipes to their ends at once, so that neither can fill up and
// stall the program.
void drain(int outFd, std::string* out, int errFd, std::string& err) {
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* sinks[2] = {out, &err};
  int open = (outFd >= 0) + 1;
  if (outFd < 0) fds[0].fd = -1;
  char buf[4096];
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, size_t(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

// The path of the tool `name`: searched along $PATH, then in the system
// folders, where the print system's administration tools lie although a
// user's own $PATH does not name them.  A name with a slash is kept.
std::string toolPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  std::string folders = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  folders += ":/usr/sbin:/sbin";
  for (size_t from = 0; from <= folders.size();) {
    const size_t to = std::min(folders.find(':', from), folders.size());
    const std::string folder = folders.substr(from, to - from);
    from = to + 1;
    if (folder.empty()) continue;
    const std::string candidate = folder + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return name;
}

// Starts `program` with `args`, `in` as its standard input and `out`
// (unless -1) as its standard output.  The child is killed when the thread
// that started it ends, so that a test that crashes leaves no server behind
// holding the test's output open.  -1 when the program cannot be started.
pid_t spawnTiedToThisThread(const std::string& program, std::vector<char*>& args, int in, int out) {
  int report[2];  // carries exec's errno; closed on a successful exec
  if (::pipe2(report, O_CLOEXEC) != 0) return -1;
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only async-signal-safe calls from here on.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    ::dup2(in, 0);
    if (out >= 0) ::dup2(out, 1);
    ::execv(program.c_str(), args.data());
    const int e = errno;
    (void)!::write(report[1], &e, sizeof e);
    ::_exit(127);
  }
  ::close(report[1]);
  if (pid < 0) {
    ::close(report[0]);
    return -1;
  }
  int e = 0;
  ssize_t n;
  while ((n = ::read(report[0], &e, sizeof e)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  if (n > 0) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return -1;
  }
  return pid;
}

}  // namespace

ToolRun runTool(const std::vector<std::string>& argv, const std::string& outFile) {
  ToolRun run;
  if (argv.empty()) return run;
  int outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1};
  int outTarget = -1;
  if (outFile.empty()) {
    if (::pipe2(outPipe, O_CLOEXEC) != 0) return run;
  } else {
    outTarget = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (outTarget < 0) return run;
  }
  if (::pipe2(errPipe, O_CLOEXEC) != 0) {
    if (outTarget >= 0) ::close(outTarget);
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outFile.empty() ? outPipe[1] : outTarget, 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  const std::string program = toolPath(argv[0]);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (outPipe[1] >= 0) ::close(outPipe[1]);
  if (outTarget >= 0) ::close(outTarget);
  ::close(errPipe[1]);
  if (rc != 0) {
    if (outPipe[0] >= 0) ::close(outPipe[0]);
    ::close(errPipe[0]);
    run.err = "cannot start " + argv[0];
    return run;
  }
  drain(outPipe[0], &run.out, errPipe[0], run.err);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

ToolProcess::~ToolProcess() { stop(); }

bool ToolProcess::start(const std::vector<std::string>& argv, Output output) {
  if (argv.empty() || pid_ > 0) return false;
  // The input is a socket, so that a write to a program that has ended
  // fails instead of raising SIGPIPE.
  int inSocket[2], outPipe[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, inSocket) != 0) return false;
  if (::pipe2(outPipe, O_CLOEXEC) != 0) {
    ::close(inSocket[0]);
    ::close(inSocket[1]);
    return false;
  }
  const std::string program = toolPath(argv[0]);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = spawnTiedToThisThread(program, args, inSocket[0], output == Output::Piped ? outPipe[1] : -1);
  const int rc = pid > 0 ? 0 : -1;
  ::close(inSocket[0]);
  ::close(outPipe[1]);
  if (output == Output::Inherited) {
    ::close(outPipe[0]);
    outPipe[0] = -1;
  }
  if (rc != 0) {
    ::close(inSocket[1]);
    if (outPipe[0] >= 0) ::close(outPipe[0]);
    return false;
  }
  pid_ = pid;
  ended_ = false;
  exitCode_ = -1;
  in_ = inSocket[1];
  out_ = outPipe[0];
  pending_.clear();
  return true;
}

bool ToolProcess::reap() {
  if (pid_ <= 0 || ended_) return ended_;
  int status = 0;
  pid_t r;
  while ((r = ::waitpid(pid_, &status, WNOHANG)) < 0 && errno == EINTR) {
  }
  if (r == pid_) {
    ended_ = true;
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return ended_;
}

bool ToolProcess::running() { return pid_ > 0 && !reap(); }

std::optional<std::string> ToolProcess::readLine(std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    if (const size_t end = pending_.find('\n'); end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    if (out_ < 0) return std::nullopt;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd p{out_, POLLIN, 0};
    const int r = ::poll(&p, 1, static_cast<int>(left.count()));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return std::nullopt;
    char buf[512];
    const ssize_t n = ::read(out_, buf, sizeof buf);
    if (n > 0) {
      pending_.append(buf, size_t(n));
    } else if (n == 0 || errno != EINTR) {
      ::close(out_);
      out_ = -1;
    }
  }
}

bool ToolProcess::write(std::string_view bytes) {
  while (!bytes.empty() && in_ >= 0) {
    const ssize_t n = ::send(in_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(size_t(n));
  }
  return bytes.empty();
}

void ToolProcess::closeInput() {
  if (in_ >= 0) ::close(in_);
  in_ = -1;
}

int ToolProcess::wait(std::chrono::milliseconds bound) {
  if (pid_ <= 0) return -1;
  waitUntil([&] { return reap(); }, bound);
  return ended_ ? exitCode_ : -1;
}

void ToolProcess::stop(int graceSeconds) {
  closeInput();
  if (out_ >= 0) ::close(out_);
  out_ = -1;
  if (pid_ > 0 && !reap()) {
    int pid = pid_;
    stopServerProcess(pid, graceSeconds);
  }
  pid_ = -1;
  ended_ = false;
}

std::string goneOwnerMark() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  if (child > 0) ::waitpid(child, nullptr, 0);
  return std::to_string(child) + "@1";
}

}  // namespace testkit
