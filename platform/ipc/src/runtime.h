#pragma once
// The runtime folder of the current suite root: where named objects, thread
// queues and the window table live.  Each suite root gets its own folder
// (named from a hash of the root), owned by the user with mode 0700, so two
// roots never share an object and other users cannot reach ours.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat::ipc::detail {

// Folders inside the runtime folder.
enum class Space {
  Objects,   // named objects of the callers
  System,    // the layer's own shared objects (window table, ...)
  Queues,    // thread message queues
  Payloads,  // large payloads in transit
};

// The runtime folder of the current suite root, created on first use;
// "" when it cannot be made safely (errno tells why).
std::string runtimeFolder();

// The folder of a space, created on first use; "" on failure.
std::string spaceFolder(Space space);

// The file that holds a named object.  Names that are too long for a file
// name are hashed; the object keeps its full name for checking.
std::string objectPath(Space space, std::string_view name);

// How long a NamespaceLock waits for another process to drop it.
inline constexpr std::chrono::seconds kNamespaceLockWait{5};

// Holds the runtime folder's lock (an flock on its "lock" file) while alive.
// Creating, opening and closing named objects and making a thread's queue
// happen under it, so that an object is never seen half made or opened
// while its last holder removes it, and the folder is never removed under
// them.  Taken, it finds the folder and its spaces in place (made again
// when the root's last program had removed them).
class NamespaceLock {
 public:
  NamespaceLock();
  // The lock of a given runtime folder.
  explicit NamespaceLock(const std::string& folder);
  ~NamespaceLock();
  NamespaceLock(const NamespaceLock&) = delete;
  NamespaceLock& operator=(const NamespaceLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// A 64-bit FNV-1a hash.
uint64_t hash64(std::string_view data);

// The start time of a process in clock ticks since boot (from /proc), 0 when
// the process does not exist.  With the pid it names a process uniquely.
// `unreadable`, when given, is set when the 0 is only that /proc would not
// tell (a process hidden from this one, or one that ended meanwhile).
uint64_t processStartTime(pid_t pid, bool* unreadable = nullptr);

// True while the process with this pid and start time runs, and for a
// process of the pid that this one may signal but not read in /proc: false
// when no process has the pid, its start differs, or it is another user's
// (kill says EPERM; the tables asking are this user's own).
bool processAlive(pid_t pid, uint64_t startTime);

// What this process can tell of the process `pid`.  Gone only when that is
// certain: no process has the pid (kill says ESRCH), or it ended and is not
// reaped yet.  Hidden: a process of the pid exists but its /proc entry may
// not be read (hidepid, another user's, one that made itself undumpable, no
// /proc at all).  Read: `start` holds its start.
struct ProcessSeen {
  enum State { Gone, Hidden, Read } state = Gone;
  uint64_t start = 0;
};
ProcessSeen seeProcess(pid_t pid);

// The calling thread's system-wide id.
uint32_t currentTid();

// The calling process's id, kept like the thread's (no system call).
uint32_t currentPid();

}  // namespace plat::ipc::detail
