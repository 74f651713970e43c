/*
 * Creates, finds and removes the shared segments on which named and unnamed objects rest.
 * openSegment takes the namespace lock, drops a stale file, then attaches to the live one or
 * creates and fills a new one; an empty name gives a memfd that skips all this. The resulting
 * Segment owns descriptor, lock and mapping, and its destructor removes the name if nobody else
 * holds it. Callers that want to share a live object put it in the cache table themselves with
 * addCached, and openSegment looks there before it hands out a second mapping.
 */
#include "object.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

namespace plat::ipc::detail {
namespace {

thread_local int lastErrno = 0;

std::mutex cacheMutex;
// Not destroyed at exit, so it can still be used while other statics go. Weak entries leave an
// object's lifetime to its handles.
std::map<std::pair<dev_t, ino_t>, std::weak_ptr<void>>& cache() {
  static auto* table = new std::map<std::pair<dev_t, ino_t>, std::weak_ptr<void>>();
  return *table;
}

// Byte 0 of an object file carries the holders' locks.
bool setLock(int fd, short type) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 1;
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// True when no open file description holds a lock on the file: its holders
// are gone (they crashed, or closed without removing it).
bool unheld(int fd) {
  // Asks whether an exclusive lock could be placed: shared locks block it, even this process's own
  // through another open of the file. A failed query counts as held, so the file is not removed.
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 1;
  if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
  return fl.l_type == F_UNLCK;
}

bool sameFile(const std::string& path, dev_t dev, ino_t ino) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && st.st_dev == dev && st.st_ino == ino;
}

// The page is stored before fstat, so the Segment's destructor unmaps it even if that fails. The
// file must already be sized, or touching the page raises SIGBUS.
Result mapFirstPage(Segment& seg) {
  seg.pageBytes = pageSize();
  void* p = ::mmap(nullptr, seg.pageBytes, PROT_READ | PROT_WRITE, MAP_SHARED, seg.fd, 0);
  if (p == MAP_FAILED) return systemError();
  seg.page = p;
  struct stat st;
  if (::fstat(seg.fd, &st) != 0) return systemError();
  seg.dev = st.st_dev;
  seg.ino = st.st_ino;
  return Result::Ok;
}

// The magic goes in last, behind the fence, so that a half-written header does not carry it; the
// file comes zero-filled from ftruncate.
void writeHeader(Segment& seg, const SegmentRequest& req, std::string_view name) {
  ObjectHeader* h = seg.header();
  h->kind = static_cast<uint32_t>(req.kind);
  h->dataSize = req.dataSize;
  h->nameLength = static_cast<uint32_t>(name.size());
  if (!name.empty()) std::memcpy(h->name, name.data(), name.size());
  if (req.init) req.init(seg);
  std::atomic_thread_fence(std::memory_order_release);
  h->magic = kObjectMagic;
}

Result createUnnamed(const SegmentRequest& req, std::shared_ptr<Segment>& out) {
  auto seg = std::make_shared<Segment>();
  seg->fd = ::memfd_create("norvalent-object", MFD_CLOEXEC);
  if (seg->fd < 0) return systemError();
  off_t bytes = static_cast<off_t>(pageSize() + req.dataSize);
  if (::ftruncate(seg->fd, bytes) != 0) return systemError();
  if (Result r = mapFirstPage(*seg); r != Result::Ok) return r;
  writeHeader(*seg, req, {});
  out = std::move(seg);
  return Result::Ok;
}

}  // namespace

void initRobustMutex(pthread_mutex_t* m) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
  pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
  pthread_mutex_init(m, &attr);
  pthread_mutexattr_destroy(&attr);
}

// EOWNERDEAD means that the lock was obtained. Without the consistent call, the next unlock would
// leave the mutex unusable for everybody.
void lockRobust(pthread_mutex_t* m) {
  if (pthread_mutex_lock(m) == EOWNERDEAD) pthread_mutex_consistent(m);
}

// Call it before anything else can change errno.
Result systemError() {
  lastErrno = errno;
  return Result::SystemError;
}

void Segment::removeNameIfLastHolder(bool letGoFirst) {
  // A name already gone (its root's runtime folder removed) needs no lock:
  // taking it would make the folder again.
  if (fd < 0 || path.empty() || !sameFile(path, dev, ino)) return;
  // Only the last holder anywhere can turn its shared lock exclusive.
  // Without the lock the file stays; the next open finds it unheld and
  // removes it.
  NamespaceLock lock;
  if (!lock.held()) return;
  if (letGoFirst) setLock(fd, F_UNLCK);
  // The path is compared again because another process may have replaced the file before the
  // namespace lock was obtained.
  if (setLock(fd, F_WRLCK) && sameFile(path, dev, ino)) ::unlink(path.c_str());
}

Segment::~Segment() {
  removeNameIfLastHolder();
  if (page) ::munmap(page, pageBytes);
  if (fd >= 0) ::close(fd);
}

// Each prefix goes at most once, in this order: "Global\Local\x" gives "x", but "Local\Global\x"
// gives "Global\x". The result is a view into the caller's text.
Result normaliseName(std::string_view name, std::string_view& out) {
  for (std::string_view prefix : {"Global\\", "Local\\"}) {
    if (name.substr(0, prefix.size()) == prefix) name.remove_prefix(prefix.size());
  }
  if (name.size() > 260 || name.find('\0') != std::string_view::npos) return Result::InvalidArgument;
  out = name;
  return Result::Ok;
}

std::shared_ptr<void> findCached(dev_t dev, ino_t ino) {
  std::lock_guard<std::mutex> lock(cacheMutex);
  auto it = cache().find({dev, ino});
  if (it == cache().end()) return nullptr;
  auto live = it->second.lock();
  // A dead entry is dropped here, since its inode number may come back with another file.
  if (!live) cache().erase(it);
  return live;
}

void addCached(dev_t dev, ino_t ino, const std::shared_ptr<void>& object) {
  std::lock_guard<std::mutex> lock(cacheMutex);
  cache()[{dev, ino}] = object;
}

Result openSegment(const SegmentRequest& req, std::shared_ptr<Segment>& out, bool* created,
                   std::shared_ptr<void>* cached) {
  out.reset();
  if (created) *created = false;
  std::string_view name;
  if (Result r = normaliseName(req.name, name); r != Result::Ok) return r;
  if (name.empty()) {
    if (req.mode == OpenMode::Open) return Result::InvalidArgument;
    if (created) *created = true;
    return createUnnamed(req, out);
  }
  std::string path = objectPath(req.space, name);
  if (path.empty()) return errno == EACCES ? Result::AccessDenied : systemError();

  // Held from the lookup until the new header is complete, so that no other opener meets a fresh
  // file without its lock and removes it as abandoned.
  NamespaceLock lock;
  if (!lock.held()) return systemError();
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd >= 0 && unheld(fd)) {
    ::close(fd);
    ::unlink(path.c_str());
    // Sends the stale case down the same way as a missing file.
    fd = -1;
    errno = ENOENT;
  }
  if (fd >= 0) {
    if (req.mode == OpenMode::CreateNew) {
      ::close(fd);
      return Result::AlreadyExists;
    }
    auto seg = std::make_shared<Segment>();
    seg->fd = fd;
    // Taken under the namespace lock, so a closing holder cannot remove the file between the open
    // and this lock.
    if (!setLock(fd, F_RDLCK)) return systemError();
    if (Result r = mapFirstPage(*seg); r != Result::Ok) return r;
    const ObjectHeader* h = seg->header();
    if (h->magic != kObjectMagic || h->nameLength != name.size() ||
        std::memcmp(h->name, name.data(), name.size()) != 0) {
      return Result::InvalidArgument;  // not one of ours, or a hash collision
    }
    // Tested before the cache lookup, because callers cast the cached void pointer to the type of
    // the kind they asked for.
    if (h->kind != static_cast<uint32_t>(req.kind)) return Result::WrongType;
    if (cached) {
      *cached = findCached(seg->dev, seg->ino);
      if (*cached) return Result::Ok;  // our new lock goes with `seg`; the cached one stays
    }
    seg->path = path;
    out = std::move(seg);
    return Result::Ok;
  }
  if (errno != ENOENT) return systemError();
  if (req.mode == OpenMode::Open) return Result::NotFound;

  fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return systemError();
  // The path is set only on success: a Segment with a path takes the
  // namespace lock when it goes, and this thread holds it now.
  auto seg = std::make_shared<Segment>();
  seg->fd = fd;
  off_t bytes = static_cast<off_t>(pageSize() + req.dataSize);
  Result r = Result::Ok;
  // The data may be at most 2^48 bytes; a larger request fails before the file is sized.
  if (!setLock(fd, F_RDLCK)) r = systemError();
  else if (bytes < 0 || req.dataSize > (uint64_t(1) << 48)) r = Result::InvalidArgument;
  else if (::ftruncate(fd, bytes) != 0) r = systemError();
  else r = mapFirstPage(*seg);
  // The Segment has no path yet, so its destructor only closes the file; the name must be removed
  // here.
  if (r != Result::Ok) {
    ::unlink(path.c_str());
    return r;
  }
  writeHeader(*seg, req, name);
  seg->path = path;
  if (created) *created = true;
  out = std::move(seg);
  return Result::Ok;
}

}  // namespace plat::ipc::detail

namespace plat::ipc {

size_t pageSize() {
  static const size_t size = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  return size;
}

int lastError() { return detail::lastErrno; }

const char* describe(Result r) {
  switch (r) {
    case Result::Ok: return "ok";
    case Result::AlreadyExists: return "already exists";
    case Result::NotFound: return "not found";
    case Result::WrongType: return "name belongs to another kind of object";
    case Result::InvalidArgument: return "invalid argument";
    case Result::NotOwner: return "not the owner";
    case Result::LimitExceeded: return "limit exceeded";
    case Result::Timeout: return "timed out";
    case Result::Gone: return "peer has ended";
    case Result::AccessDenied: return "access denied";
    case Result::SystemError: return "system error";
  }
  return "unknown result";
}

}  // namespace plat::ipc
