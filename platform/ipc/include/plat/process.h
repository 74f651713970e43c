#pragma once
// Processes and threads: start a program, wait for it, its exit code, its
// message loop becoming idle, termination; threads whose handles can be
// waited on; the running processes; the current user and computer.
//
// Process and thread ids are the system's (thread ids are unique across
// processes, as the message queues need).  Handles are waitable
// (plat::ipc::wait) and signalled when the process or thread has ended.
#include <plat/export.h>
#include <plat/ipc.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::process {

using ipc::Result;
using ipc::WaitResult;

// The exit code of a process or thread that still runs.
inline constexpr uint32_t STILL_ACTIVE = 259;

// Priority classes, with Win32's values.
enum class Priority : uint32_t {
  Idle = 0x40,
  BelowNormal = 0x4000,
  Normal = 0x20,
  AboveNormal = 0x8000,
  High = 0x80,
  Realtime = 0x100,
};

struct StartOptions {
  // The child's current folder (native or Windows path); "" keeps ours.
  std::string currentFolder;
  // The child's whole environment as "NAME=value" lines; unset inherits ours.
  std::optional<std::vector<std::string>> environment;
  // Raising the priority needs a privilege; without it the child runs at
  // normal priority.
  Priority priority = Priority::Normal;
  // The child is killed when the thread that started it ends, however that
  // thread's process ends (a test's services must not outlive the test).
  bool endsWithStarter = false;
  // Only the standard input, output and error reach the child: every other
  // file this process holds open is closed in it, whatever its flags.
  bool standardFilesOnly = false;
  // The child leads a process group of its own.
  bool newProcessGroup = false;
  // Descriptors of this process that become the child's standard input and
  // output (a pipe's end, a file); -1 leaves the child ours.
  int standardInput = -1;
  int standardOutput = -1;
};

class PLAT_EXPORT Process : public ipc::Waitable {
 public:
  // CreateProcess from a command line split by the Windows quoting rules.
  // The program is a path (native or Windows, ".exe" may be left out of the
  // file name) or a bare name looked up in the program folder, then in PATH.
  static Result start(std::string_view commandLine, const StartOptions& options, Process& out);
  // The same from an argument list (the first is the program).
  static Result start(const std::vector<std::string>& arguments, const StartOptions& options, Process& out);
  // OpenProcess: a handle to a running process (its exit code is known only
  // for processes this one started).
  static Result open(uint32_t processId, Process& out);

  uint32_t id() const;
  // The id of the process's primary thread.
  uint32_t threadId() const;
  // STILL_ACTIVE while it runs; then its exit code (the code given to
  // terminate(), 128 + the signal for a process killed otherwise).
  uint32_t exitCode() const;
  // The signal that ended a process this one started; 0 while it runs, when
  // it exited by itself, or when terminate() ended it (an exit code of
  // 128 + n may be a program's own choice, so only this tells a crash).
  int endSignal() const;
  bool running() const;
  Result terminate(uint32_t exitCode);
  WaitResult wait(uint32_t milliseconds = ipc::INFINITE) const;
  // WaitForInputIdle: until the child's message loop first waits for input.
  // WAIT_OBJECT_0 when it did, WAIT_TIMEOUT, or WAIT_FAILED when the process
  // ended first or was not started by this process.
  WaitResult waitForInputIdle(uint32_t milliseconds = ipc::INFINITE) const;

 private:
  std::shared_ptr<ipc::Waitable> idle_;
};

// A thread of this process whose handle can be waited on.  Destroying the
// handle does not stop the thread (as CloseHandle).
class PLAT_EXPORT Thread : public ipc::Waitable {
 public:
  static Result start(std::function<uint32_t()> body, Thread& out);
  uint32_t id() const;
  uint32_t exitCode() const;  // STILL_ACTIVE while it runs

 private:
  struct State;
  std::shared_ptr<State> state_;
};

struct ProcessEntry {
  uint32_t processId = 0;
  uint32_t parentProcessId = 0;
  std::string programName;  // the file name of its program, as on disk
};

// The program file a start of `program` would run (the rules of
// Process::start); "" when there is none.
PLAT_EXPORT std::string findProgram(std::string_view program);

// The processes of this machine that we can see, those that have ended
// left out (a child not yet reaped too).
PLAT_EXPORT std::vector<ProcessEntry> enumerate();

// This process as "<pid>@<start>@<uid>" (its start in clock ticks since
// boot, its real user): a mark a record can keep to say who is working on
// it, and that a later process given the same pid does not match.  Older
// marks are "<pid>@<start>"; both read alike.
PLAT_EXPORT std::string ownerMark();
// Whether the process of a mark (ownerMark's words, made on this computer)
// still runs: false for one that ended, also while nobody has reaped it,
// and for another process of its pid.  A process of its pid whose start
// this process may not read (/proc mounted with hidepid, another user's,
// one that made itself undumpable, no /proc here) counts as running: it may
// be the one of the mark, whichever user the mark names (a confinement
// that hides a process may also forbid signalling it).  A mark without a
// start (its writer had no /proc) is any process of its pid.  So a stale mark whose pid went to a
// process this one cannot read reads as running for as long as that
// process lives.
PLAT_EXPORT bool ownerRunning(std::string_view mark);

// Process::start hands the child the starter's ownerMark in this variable,
// as the system keeps the creator of a process: a child can tell that the
// program that started it has gone even when that happened before the
// child ran a line (by then it has another parent from its start).
inline constexpr const char* kStarterVariable = "NORVALENT_STARTER";
// The mark of the process that started this one through Process::start
// (inherited when a program started otherwise came in between); "" when
// there is none.
PLAT_EXPORT std::string starterMark();

PLAT_EXPORT uint32_t currentProcessId();
PLAT_EXPORT uint32_t currentThreadId();
PLAT_EXPORT std::string userName();      // NORVALENT_USER_NAME when set and not empty (tests)
PLAT_EXPORT std::string computerName();  // NORVALENT_COMPUTER_NAME when set and not empty

// The current environment as "NAME=value" lines (a base for
// StartOptions::environment).
PLAT_EXPORT std::vector<std::string> currentEnvironment();

}  // namespace plat::process
