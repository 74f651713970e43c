#include "runtime.h"

#include <plat/ipc_identity.h>

#include <plat/path.h>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

namespace plat::ipc::detail {
namespace {

// A folder we own with mode 0700 (created when missing); false when the path
// is something else or someone else's.
bool ownFolder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  if (::lstat(folder.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
    errno = EACCES;
    return false;
  }
  return true;
}

// Where runtime folders go: /dev/shm, else the temporary folder.  Never
// the session's runtime folder ($XDG_RUNTIME_DIR): the programs of one
// suite root meet there whether a desktop session started them or the
// print service (a CUPS backend, a filter) or a service manager did, which
// give them none.
std::string baseFolder() {
  if (::access("/dev/shm", W_OK) == 0) return "/dev/shm";
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp == '/' && std::strlen(tmp) < 48 ? tmp : "/tmp";
}

std::string canonical(const std::string& root) {
  char resolved[PATH_MAX];
  if (::realpath(root.c_str(), resolved)) return resolved;
  return root;
}

const char* spaceName(Space s) {
  switch (s) {
    case Space::Objects: return "o";
    case Space::System: return "s";
    case Space::Queues: return "q";
    case Space::Payloads: return "p";
  }
  return "o";
}

bool plainChar(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
}

std::mutex runtimeCacheMutex;
std::map<std::string, std::string> folderCache;  // suite root as named -> runtime folder

// The folder and its spaces, made where missing; false when one cannot be
// made safely.
constexpr Space kSpaces[] = {Space::Objects, Space::System, Space::Queues, Space::Payloads};

bool makeFolders(const std::string& folder) {
  if (!ownFolder(folder)) return false;
  for (Space s : kSpaces) {
    if (!ownFolder(folder + "/" + spaceName(s))) return false;
  }
  return true;
}

void removeUnusedFoldersAtExit();

}  // namespace

uint64_t hash64(std::string_view data) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : data) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

namespace {
// The runtime folder's name for a suite root (nothing is created).
std::string folderNameOf(const std::string& root) {
  char leaf[64];
  std::snprintf(leaf, sizeof leaf, "/norvalent-%u-%016llx", static_cast<unsigned>(outerUserId()),
                static_cast<unsigned long long>(hash64(canonical(root))));
  return baseFolder() + leaf;
}
std::string folderName() { return folderNameOf(path::suiteRoot()); }

int removeEntry(const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }
}  // namespace

std::string runtimeFolder() {
  // Looked up by the root as named (cheap) and made from the root as it
  // resolves, so that two names of one folder share a namespace.
  std::string named = path::suiteRoot();
  std::lock_guard<std::mutex> lock(runtimeCacheMutex);
  auto it = folderCache.find(named);
  if (it != folderCache.end()) return it->second;
  std::string folder = folderName();
  // Made without the lock (it lives in the folder): the root's last other
  // program may remove the folder as it is made, and then it is made again.
  bool made = makeFolders(folder);
  for (int tries = 0; !made && errno == ENOENT && tries < 100; ++tries) made = makeFolders(folder);
  if (!made) return std::string();
  // The folder goes when the last program of its root ends (at the end of
  // each, the one that finds it empty removes it).
  if (folderCache.empty()) std::atexit(removeUnusedFoldersAtExit);
  folderCache.emplace(named, folder);
  return folder;
}

std::string spaceFolder(Space space) {
  std::string folder = runtimeFolder();
  if (folder.empty()) return folder;
  return folder + "/" + spaceName(space);
}

std::string objectPath(Space space, std::string_view name) {
  std::string folder = spaceFolder(space);
  if (folder.empty()) return folder;
  std::string leaf = "n";
  for (unsigned char c : name) {
    if (plainChar(c)) {
      leaf += static_cast<char>(c);
    } else {
      char esc[4];
      std::snprintf(esc, sizeof esc, "%%%02X", c);
      leaf += esc;
    }
  }
  if (leaf.size() > 200) {
    char hashed[40];
    std::snprintf(hashed, sizeof hashed, "h%016llx%016llx", static_cast<unsigned long long>(hash64(name)),
                  static_cast<unsigned long long>(hash64(std::string(name) + "\x01")));
    leaf = hashed;
  }
  return folder + "/" + leaf;
}

NamespaceLock::NamespaceLock() : NamespaceLock(runtimeFolder()) {}

NamespaceLock::NamespaceLock(const std::string& folder) {
  if (folder.empty()) return;
  const std::string lockFile = folder + "/lock";
  // Held for a few system calls at a time; a holder that was stopped (by a
  // debugger or SIGSTOP) would otherwise freeze every program of the root.
  // Past kNamespaceLockWait the operation fails as with any system error.
  const auto deadline = std::chrono::steady_clock::now() + kNamespaceLockWait;
  for (int tries = 0;; ++tries) {
    if (fd_ < 0) {
      fd_ = ::open(lockFile.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
      // The folder's last program removed it (the lock file last): it is
      // made again, spaces first, so that a lock taken on a new lock file
      // finds every space in place.
      if (fd_ < 0 && errno == ENOENT && makeFolders(folder))
        fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    }
    int error = 0;
    if (fd_ < 0) {
      // ENOENT: the folder went again as it was made; tried once more.
      error = errno;
      if (error != ENOENT) return;
    } else if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
      // Taken on the file still named "lock": no removal of the folder has
      // run under it.  A file its remover unlinked is dropped.
      struct stat held, named;
      if (::fstat(fd_, &held) == 0 && ::lstat(lockFile.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
          held.st_ino == named.st_ino)
        return;
      error = EWOULDBLOCK;
      ::close(fd_);
      fd_ = -1;
    } else {
      error = errno;
      if (error == EINTR) continue;
    }
    if ((error != EWOULDBLOCK && error != ENOENT) || std::chrono::steady_clock::now() >= deadline) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = -1;
      errno = error == EWOULDBLOCK || error == ENOENT ? ETIMEDOUT : error;
      return;
    }
    if (tries < 64) {
      sched_yield();
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
}

NamespaceLock::~NamespaceLock() {
  if (fd_ >= 0) ::close(fd_);  // closing drops the flock
}

namespace {

bool emptyFolder(const std::string& folder) {
  DIR* d = ::opendir(folder.c_str());
  if (!d) return false;
  bool empty = true;
  while (const dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) empty = false;
  }
  ::closedir(d);
  return empty;
}

// Removes a runtime folder that holds nothing but its lock and empty spaces,
// under its lock: the spaces, then the lock file, then the folder.  A
// program that opened the lock file meanwhile finds it unlinked once it has
// the lock and makes the folder again; one that makes the folder again
// while it goes keeps what it made.
void removeIfUnused(const std::string& folder) {
  if (::access((folder + "/lock").c_str(), F_OK) != 0) return;  // gone, or never locked
  NamespaceLock lock(folder);
  if (!lock.held()) return;
  DIR* d = ::opendir(folder.c_str());
  if (!d) return;
  bool onlyOurs = true;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == ".." || name == "lock") continue;
    bool space = false;
    for (Space s : kSpaces) space = space || name == spaceName(s);
    if (!space || !emptyFolder(folder + "/" + name)) onlyOurs = false;
  }
  ::closedir(d);
  if (!onlyOurs) return;
  for (Space s : kSpaces) {
    if (::rmdir((folder + "/" + spaceName(s)).c_str()) != 0) {
      makeFolders(folder);  // something came in: the folder stays whole
      return;
    }
  }
  ::unlink((folder + "/lock").c_str());
  ::rmdir(folder.c_str());
}

void removeUnusedFoldersAtExit() {
  std::map<std::string, std::string> folders;
  {
    std::lock_guard<std::mutex> lock(runtimeCacheMutex);
    folders = folderCache;
  }
  for (const auto& [root, folder] : folders) removeIfUnused(folder);
}

}  // namespace

uint64_t processStartTime(pid_t pid, bool* unreadable) {
  if (unreadable) *unreadable = false;
  char file[64];
  std::snprintf(file, sizeof file, "/proc/%d/stat", static_cast<int>(pid));
  int fd = ::open(file, O_RDONLY | O_CLOEXEC);
  char buf[1024];
  const ssize_t n = fd < 0 ? -1 : ::read(fd, buf, sizeof buf - 1);
  if (fd >= 0) ::close(fd);
  if (n <= 0) {
    if (unreadable) *unreadable = true;
    return 0;
  }
  buf[n] = '\0';
  // The command name is in parentheses and may hold blanks: count fields
  // from the last ')'.  The start time is field 22; field 3 follows ')'.
  char* p = std::strrchr(buf, ')');
  if (!p || !p[1] || p[2] == 'Z' || p[2] == 'X') return 0;  // a zombie has ended
  int field = 2;
  for (++p; *p && field < 22; ++p) {
    if (*p == ' ') ++field;
  }
  return std::strtoull(p, nullptr, 10);
}

ProcessSeen seeProcess(pid_t pid) {
  ProcessSeen seen;
  if (pid <= 0) return seen;
  // kill's EPERM is a process of another user: it exists.
  const auto exists = [pid] { return ::kill(pid, 0) == 0 || errno != ESRCH; };
  if (!exists()) return seen;
  bool unreadable = false;
  seen.start = processStartTime(pid, &unreadable);
  // Asked again: one that ended between the two looks unreadable too.
  if (unreadable) seen.state = exists() ? ProcessSeen::Hidden : ProcessSeen::Gone;
  else if (seen.start != 0) seen.state = ProcessSeen::Read;
  return seen;
}

bool processAlive(pid_t pid, uint64_t startTime) {
  // The tables that ask are this user's own (a 0700 folder), so every pid
  // in them was one of this user's processes.  kill's EPERM says the pid
  // now belongs to another user: that process ended and its pid was given
  // out again.  One this process may signal but not read in /proc (an
  // undumpable one under hidepid) still runs.
  if (pid <= 0 || ::kill(pid, 0) != 0) return false;
  bool unreadable = false;
  const uint64_t start = processStartTime(pid, &unreadable);
  if (!unreadable) return start != 0 && start == startTime;
  // Asked again: one that ended between the two looks unreadable too.
  return ::kill(pid, 0) == 0;
}

// The ids are kept; a fork gives the child new ones.
namespace {
std::atomic<uint32_t> forkGeneration{1};
void afterFork() { forkGeneration.fetch_add(1); }
uint32_t forkGenerationNow() {
  static const bool registered = ::pthread_atfork(nullptr, nullptr, afterFork) == 0;
  (void)registered;
  return forkGeneration.load(std::memory_order_relaxed);
}
}  // namespace

uint32_t currentTid() {
  thread_local uint32_t generation = 0;
  thread_local uint32_t tid = 0;
  uint32_t g = forkGenerationNow();
  if (generation != g) {
    tid = static_cast<uint32_t>(::gettid());
    generation = g;
  }
  return tid;
}

uint32_t currentPid() {
  static std::atomic<uint64_t> kept{0};  // fork generation << 32 | pid
  uint64_t g = forkGenerationNow();
  uint64_t k = kept.load(std::memory_order_relaxed);
  if ((k >> 32) != g) {
    k = g << 32 | static_cast<uint32_t>(::getpid());
    kept.store(k, std::memory_order_relaxed);
  }
  return static_cast<uint32_t>(k);
}

}  // namespace plat::ipc::detail

// Removes the runtime folder of a suite root with everything in it, for
// when the suite root itself goes away (test roots, and roots a test made
// inside one).  Processes that still hold objects keep them; their names
// are gone.  The test kit looks both entries up by name.
NV_ENTRY void NvIpcRemoveRuntimeFolderOf(const char* root) {
  using namespace plat::ipc::detail;
  std::string folder = folderNameOf(root);
  {
    std::lock_guard<std::mutex> lock(runtimeCacheMutex);
    for (auto it = folderCache.begin(); it != folderCache.end();) {
      it = it->second == folder ? folderCache.erase(it) : std::next(it);
    }
  }
  ::nftw(folder.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

NV_ENTRY void NvIpcRemoveRuntimeFolder() { NvIpcRemoveRuntimeFolderOf(plat::path::suiteRoot().c_str()); }
