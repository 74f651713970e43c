#include "ring.h"

#include "object.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <list>
#include <mutex>
#include <set>
#include <string_view>

namespace plat::message::detail {

using ipc::Result;

inline constexpr uint32_t kRingMagic = 0x51564e4eu;  // "NNVQ"
inline constexpr uint32_t kRingCapacity = 2048;      // records

struct OwnRing::Header {
  uint32_t magic;
  uint32_t ownerTid;
  uint32_t ownerPid;
  uint32_t capacity;
  uint32_t head;  // next record to read
  uint32_t count;
  std::atomic<uint32_t> bells;         // doorbells sent and not yet taken off the socket
  ipc::detail::CountedWord delivered;  // moves with every record written: the owner sleeps on it
  pthread_mutex_t lock;
  // Held by the owner thread for the life of its queue: when the thread
  // ends without closing the queue (its process was killed), the kernel
  // marks it as the robust lock of a dead owner.
  pthread_mutex_t life;
  alignas(64) WireMessage slots[1];
};

namespace {

using Header = OwnRing::Header;

size_t ringBytes() { return offsetof(Header, slots) + sizeof(WireMessage) * kRingCapacity; }

bool fillAddress(sockaddr_un& addr, const std::string& file) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  if (file.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, file.c_str(), file.size() + 1);
  return true;
}

int connectTo(const std::string& file) {
  sockaddr_un addr;
  if (!fillAddress(addr, file)) return -1;
  int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    int e = errno;
    ::close(fd);
    errno = e;
    return -1;
  }
  return fd;
}

// Takes the ring lock; a holder that died mid-write leaves a ring we keep
// using (a half-written record is dropped by the reader's checks).
void lockRing(Header* h) { ipc::detail::lockRobust(&h->lock); }

// Whether the owner thread still holds its queue, read from the life lock's
// word (its owner's id, cleared when the owner closed the queue or died).
bool ownerAlive(const Header* h) {
  static_assert(sizeof(std::atomic<uint32_t>) == sizeof(int));
  const auto* word = reinterpret_cast<const std::atomic<uint32_t>*>(&h->life.__data.__lock);
  return (word->load(std::memory_order_acquire) & FUTEX_TID_MASK) == h->ownerTid;
}

// A sender's view of another thread's queue.
struct Target {
  std::string folder;
  uint32_t tid = 0;
  Header* header = nullptr;
  int socket = -1;
  ~Target() {
    if (header) ::munmap(header, ringBytes());
    if (socket >= 0) ::close(socket);
  }
};

// The most recently used targets of this process.
constexpr size_t kTargetCache = 32;
std::mutex targetMutex;
std::list<std::shared_ptr<Target>>& targets() {
  static auto* list = new std::list<std::shared_ptr<Target>>();
  return *list;
}

Result openTarget(const std::string& folder, uint32_t tid, std::shared_ptr<Target>& out) {
  std::string ring = ringFile(folder, tid);
  int fd = ::open(ring.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return errno == ENOENT ? Result::NotFound : ipc::detail::systemError();
  struct stat st;
  void* p = MAP_FAILED;
  if (::fstat(fd, &st) == 0 && static_cast<size_t>(st.st_size) == ringBytes()) {
    p = ::mmap(nullptr, ringBytes(), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  }
  ::close(fd);
  if (p == MAP_FAILED) return Result::NotFound;
  auto t = std::make_shared<Target>();
  t->folder = folder;
  t->tid = tid;
  t->header = static_cast<Header*>(p);
  if (t->header->magic != kRingMagic || t->header->ownerTid != tid) return Result::NotFound;
  t->socket = connectTo(socketFile(folder, tid));
  if (t->socket < 0) return (errno == ECONNREFUSED || errno == ENOENT) ? Result::Gone : ipc::detail::systemError();
  out = std::move(t);
  return Result::Ok;
}

std::shared_ptr<Target> cachedTarget(const std::string& folder, uint32_t tid) {
  std::lock_guard<std::mutex> lock(targetMutex);
  auto& list = targets();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if ((*it)->tid == tid && (*it)->folder == folder) {
      auto t = *it;
      list.splice(list.begin(), list, it);
      return t;
    }
  }
  return nullptr;
}

void remember(const std::shared_ptr<Target>& t) {
  std::lock_guard<std::mutex> lock(targetMutex);
  auto& list = targets();
  list.push_front(t);
  if (list.size() > kTargetCache) list.pop_back();
}

void forget(const std::shared_ptr<Target>& t) {
  std::lock_guard<std::mutex> lock(targetMutex);
  targets().remove(t);
}

// The queues of threads whose process ended without closing them (killed,
// crashed) would stay in the folder until a thread of the same id made its
// own, 128 KB of shared memory each.  The first queue a process makes in a
// folder takes away those whose doorbell nobody holds any more: a socket
// refuses a connection once no process has it bound, and a queue being made
// binds its socket before its ring takes its name.  A socket replaced
// meanwhile (a new thread of that id) is left.
void removeEndedQueues(const std::string& folder) {
  static std::mutex sweptMutex;
  static auto* swept = new std::set<std::string>();
  {
    std::lock_guard<std::mutex> lock(sweptMutex);
    if (!swept->insert(folder).second) return;
  }
  DIR* d = ::opendir(folder.c_str());
  if (!d) return;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (!name.ends_with(".s")) continue;
    const std::string socket = folder + "/" + std::string(name);
    struct stat before, after;
    if (::lstat(socket.c_str(), &before) != 0 || !S_ISSOCK(before.st_mode)) continue;
    if (const int fd = connectTo(socket); fd >= 0) {
      ::close(fd);
      continue;
    }
    if (errno != ECONNREFUSED) continue;
    if (::lstat(socket.c_str(), &after) != 0 || after.st_ino != before.st_ino) continue;
    ::unlink((socket.substr(0, socket.size() - 2) + ".q").c_str());
    ::unlink(socket.c_str());
  }
  ::closedir(d);
}

}  // namespace

std::string ringFile(const std::string& folder, uint32_t tid) { return folder + "/" + std::to_string(tid) + ".q"; }
std::string socketFile(const std::string& folder, uint32_t tid) { return folder + "/" + std::to_string(tid) + ".s"; }

Result OwnRing::create(const std::string& folder, uint32_t tid) {
  folder_ = folder;
  ringPath_ = ringFile(folder, tid);
  socketPath_ = socketFile(folder, tid);
  removeEndedQueues(folder);
  // A file left by an earlier thread with the same id (that crashed) goes.
  ::unlink(ringPath_.c_str());
  ::unlink(socketPath_.c_str());
  sockaddr_un addr;
  if (!fillAddress(addr, socketPath_)) return Result::InvalidArgument;
  socket_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (socket_ < 0) return ipc::detail::systemError();
  if (::bind(socket_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return ipc::detail::systemError();

  // The ring is made under a temporary name and renamed into place
  // complete, so that a sender never maps a half-made ring.
  std::string temp = ringPath_ + ".new";
  int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return ipc::detail::systemError();
  bytes_ = ringBytes();
  void* p = MAP_FAILED;
  if (::ftruncate(fd, static_cast<off_t>(bytes_)) == 0) {
    p = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  }
  ::close(fd);
  if (p == MAP_FAILED) {
    ::unlink(temp.c_str());
    return ipc::detail::systemError();
  }
  header_ = static_cast<Header*>(p);
  header_->ownerTid = tid;
  header_->ownerPid = static_cast<uint32_t>(::getpid());
  header_->capacity = kRingCapacity;
  ipc::detail::initRobustMutex(&header_->lock);
  ipc::detail::initRobustMutex(&header_->life);
  lifeHeld_ = pthread_mutex_lock(&header_->life) == 0;
  header_->magic = kRingMagic;
  if (::rename(temp.c_str(), ringPath_.c_str()) != 0) {
    ::unlink(temp.c_str());
    return ipc::detail::systemError();
  }
  bell_ = connectTo(socketPath_);
  return Result::Ok;
}

OwnRing::~OwnRing() {
  if (!ringPath_.empty()) ::unlink(ringPath_.c_str());
  if (!socketPath_.empty()) ::unlink(socketPath_.c_str());
  if (socket_ >= 0) ::close(socket_);
  if (bell_ >= 0) ::close(bell_);
  // Unlocked before the page goes: the kernel keeps held robust locks on a
  // list that runs through their memory.
  if (header_ && lifeHeld_) pthread_mutex_unlock(&header_->life);
  if (header_) ::munmap(header_, bytes_);
}

void OwnRing::drainDoorbell() {
  if (!header_) return;
  // A bell is counted after its datagram went out, so each one counted is
  // there to take.
  constexpr uint32_t kEmptyEvery = 64;
  char buf[64];
  uint32_t owed = header_->bells.exchange(0);
  if (owed == 0 && ++quietDrains_ < kEmptyEvery) return;
  if (owed == 0) owed = UINT32_MAX;
  quietDrains_ = 0;
  for (; owed > 0; --owed) {
    if (::recv(socket_, buf, sizeof buf, MSG_DONTWAIT) < 0) break;
  }
}

bool OwnRing::pop(WireMessage& out) {
  if (!header_) return false;
  lockRing(header_);
  bool got = false;
  while (header_->count > 0 && !got) {
    if (header_->head >= kRingCapacity || header_->count > kRingCapacity) {  // damaged: start over
      header_->head = header_->count = 0;
      break;
    }
    out = header_->slots[header_->head];
    header_->head = (header_->head + 1) % kRingCapacity;
    --header_->count;
    got = out.kind >= static_cast<uint32_t>(WireKind::Post) && out.kind <= static_cast<uint32_t>(WireKind::Reply);
  }
  pthread_mutex_unlock(&header_->lock);
  return got;
}

void OwnRing::ringSelf() {
  if (bell_ >= 0 && ::send(bell_, "!", 1, MSG_DONTWAIT | MSG_NOSIGNAL) >= 0 && header_) header_->bells.fetch_add(1);
}

uint32_t OwnRing::wakeMark() const { return header_ ? header_->delivered.word.load(std::memory_order_seq_cst) : 0; }

bool OwnRing::sleepUntilDelivery(uint32_t mark, const ipc::detail::Deadline& deadline) {
  if (!header_) return !deadline.passed();
  const ipc::detail::FutexWait w{&header_->delivered.word, mark, true};
  return ipc::detail::futexWaitAny(&w, 1, deadline) != -1;
}

Result deliver(const std::string& folder, uint32_t tid, const WireMessage& msg) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::shared_ptr<Target> t = cachedTarget(folder, tid);
    if (!t) {
      Result r = openTarget(folder, tid, t);
      if (r != Result::Ok) return r;
      remember(t);
    }
    Header* h = t->header;
    if (!ownerAlive(h)) {  // it ended: a new thread may have the id (and a new queue) by now
      forget(t);
      continue;
    }
    lockRing(h);
    if (h->count >= kRingCapacity || h->head >= kRingCapacity) {
      pthread_mutex_unlock(&h->lock);
      return Result::LimitExceeded;
    }
    h->slots[(h->head + h->count) % kRingCapacity] = msg;
    ++h->count;
    pthread_mutex_unlock(&h->lock);
    // An owner asleep on the ring's word needs only the wake-up; one that
    // is not may be watching the socket (an event loop) and gets the bell.
    if (h->delivered.sleepers.load(std::memory_order_seq_cst) != 0) {
      ipc::detail::bumpAndWake(h->delivered);
      return Result::Ok;
    }
    const bool rung = ::send(t->socket, "!", 1, MSG_DONTWAIT | MSG_NOSIGNAL) >= 0;
    if (rung || errno == EAGAIN) {  // EAGAIN: the socket is full of bells, readable anyway
      if (rung) h->bells.fetch_add(1);
      ipc::detail::bumpAndWake(h->delivered);
      return Result::Ok;
    }
    // The owner's socket is gone: it ended.  A new thread may have the id
    // (and a new queue) by now: look once more.
    forget(t);
  }
  return Result::Gone;
}

}  // namespace plat::message::detail
