// Threads with waitable handles, the process list, user and computer names.
#include <plat/path.h>
#include <plat/process.h>

#include "runtime.h"
#include "sync.h"
#include "wait_access.h"

#include <dirent.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <thread>

namespace plat::process {

struct Thread::State {
  std::atomic<uint32_t> tid{0};
  std::atomic<uint32_t> exitCode{STILL_ACTIVE};
  std::shared_ptr<ipc::detail::EventObject> ended;
};

Result Thread::start(std::function<uint32_t()> body, Thread& out) {
  out.close();
  out.state_.reset();
  auto state = std::make_shared<State>();
  state->ended = ipc::detail::makeUnnamedEvent(true);
  auto started = ipc::detail::makeUnnamedEvent(true);
  if (!state->ended || !started || !body) return Result::SystemError;
  try {
    std::thread([state, started, body = std::move(body)]() mutable {
      state->tid.store(currentThreadId());
      started->set();
      uint32_t code = body();
      // The body goes before the end is told: its code may be a library's
      // that the waiter unloads as soon as it knows the thread has ended.
      body = nullptr;
      state->exitCode.store(code);
      state->ended->set();
    }).detach();
  } catch (const std::system_error&) {
    return Result::SystemError;
  }
  // The id is known once the thread runs.
  ipc::Event startedHandle;
  ipc::WaitAccess::set(startedHandle, started);
  ipc::wait(startedHandle);
  ipc::WaitAccess::set(out, state->ended);
  out.state_ = std::move(state);
  return Result::Ok;
}

uint32_t Thread::id() const { return state_ ? state_->tid.load() : 0; }
uint32_t Thread::exitCode() const { return state_ ? state_->exitCode.load() : 0; }

namespace {

std::string readText(const std::string& file) {
  FILE* f = std::fopen(file.c_str(), "re");
  if (!f) return std::string();
  char buf[512];
  size_t n = std::fread(buf, 1, sizeof buf, f);
  std::fclose(f);
  return std::string(buf, n);
}

// A process that has ended and waits to be reaped (or is being reaped).
bool endedIn(const std::string& stat) {
  size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) return false;
  return stat[close + 2] == 'Z' || stat[close + 2] == 'X';
}

uint32_t parentOf(const std::string& stat) {
  size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 4 > stat.size()) return 0;
  return static_cast<uint32_t>(std::strtoul(stat.c_str() + close + 4, nullptr, 10));
}

}  // namespace

std::vector<ProcessEntry> enumerate() {
  std::vector<ProcessEntry> list;
  DIR* d = ::opendir("/proc");
  if (!d) return list;
  while (dirent* e = ::readdir(d)) {
    if (!std::isdigit(static_cast<unsigned char>(e->d_name[0]))) continue;
    std::string base = std::string("/proc/") + e->d_name;
    ProcessEntry entry;
    entry.processId = static_cast<uint32_t>(std::strtoul(e->d_name, nullptr, 10));
    std::string stat = readText(base + "/stat");
    if (stat.empty() || endedIn(stat)) continue;  // ended, meanwhile or before
    entry.parentProcessId = parentOf(stat);
    char exe[4096];
    ssize_t n = ::readlink((base + "/exe").c_str(), exe, sizeof exe - 1);
    if (n > 0) {
      std::string target(exe, static_cast<size_t>(n));
      const std::string deleted = " (deleted)";
      if (target.size() > deleted.size() && target.ends_with(deleted)) target.resize(target.size() - deleted.size());
      entry.programName = path::fileNameOf(target);
    } else {
      // Another user's process (or a kernel thread): the short command name.
      std::string comm = readText(base + "/comm");
      while (!comm.empty() && (comm.back() == '\n' || comm.back() == '\r')) comm.pop_back();
      entry.programName = comm;
    }
    list.push_back(std::move(entry));
  }
  ::closedir(d);
  return list;
}

std::string ownerMark() {
  const pid_t self = ::getpid();
  return std::to_string(self) + "@" + std::to_string(ipc::detail::processStartTime(self)) + "@" +
         std::to_string(::getuid());
}

bool ownerRunning(std::string_view mark) {
  const std::string text(mark);
  const size_t at = text.find('@');
  if (at == std::string::npos) return false;
  const auto pid = static_cast<pid_t>(std::strtol(text.c_str(), nullptr, 10));
  // 0: the writer could not read its own start (no /proc there).
  const uint64_t start = std::strtoull(text.c_str() + at + 1, nullptr, 10);
  // Gone only when that is certain: no process of the pid, or one whose
  // start differs.  A process whose /proc entry this one may not read still
  // runs, whoever's it is: a stale mark kept costs a wait, a live writer
  // taken for gone costs its document.
  const ipc::detail::ProcessSeen seen = ipc::detail::seeProcess(pid);
  switch (seen.state) {
    case ipc::detail::ProcessSeen::Gone: return false;
    case ipc::detail::ProcessSeen::Hidden: return true;
    case ipc::detail::ProcessSeen::Read: return start == 0 || seen.start == start;
  }
  return false;
}

std::string starterMark() {
  const char* mark = ::getenv(kStarterVariable);
  return mark ? mark : "";
}

// NORVALENT_USER_NAME and NORVALENT_COMPUTER_NAME stand in for the real
// names, so that a test can run processes as another user on another
// computer (the shared folders' records name both).
namespace {
const char* givenName(const char* variable) {
  const char* v = ::getenv(variable);
  return v && *v ? v : nullptr;
}
}  // namespace

std::string userName() {
  if (const char* given = givenName("NORVALENT_USER_NAME")) return given;
  passwd pw{};
  passwd* found = nullptr;
  char buf[4096];
  if (::getpwuid_r(::geteuid(), &pw, buf, sizeof buf, &found) == 0 && found) return found->pw_name;
  const char* user = ::getenv("USER");
  return user ? user : "";
}

std::string computerName() {
  if (const char* given = givenName("NORVALENT_COMPUTER_NAME")) return given;
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) return "localhost";
  return host;
}

}  // namespace plat::process
