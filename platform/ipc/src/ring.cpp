#include "ring.h"

#include "object.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <list>
#include <mutex>

namespace plat::message::detail {

using ipc::Result;

inline constexpr uint32_t kRingMagic = 0x51564e4eu;  // "NNVQ"
inline constexpr uint32_t kRingCapacity = 2048;  // records

struct OwnRing::Header {
  uint32_t magic;
  uint32_t ownerTid;
  uint32_t ownerPid;
  uint32_t capacity;
  uint32_t head;  // next record to read
  uint32_t count;
  pthread_mutex_t lock;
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

}  // namespace

std::string ringFile(const std::string& folder, uint32_t tid) { return folder + "/" + std::to_string(tid) + ".q"; }
std::string socketFile(const std::string& folder, uint32_t tid) { return folder + "/" + std::to_string(tid) + ".s"; }

Result OwnRing::create(const std::string& folder, uint32_t tid) {
  folder_ = folder;
  ringPath_ = ringFile(folder, tid);
  socketPath_ = socketFile(folder, tid);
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
  if (header_) ::munmap(header_, bytes_);
}

void OwnRing::drainDoorbell() {
  char buf[64];
  while (::recv(socket_, buf, sizeof buf, MSG_DONTWAIT) >= 0) {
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
  if (bell_ >= 0) ::send(bell_, "!", 1, MSG_DONTWAIT | MSG_NOSIGNAL);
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
    lockRing(h);
    if (h->count >= kRingCapacity || h->head >= kRingCapacity) {
      pthread_mutex_unlock(&h->lock);
      return Result::LimitExceeded;
    }
    h->slots[(h->head + h->count) % kRingCapacity] = msg;
    ++h->count;
    pthread_mutex_unlock(&h->lock);
    if (::send(t->socket, "!", 1, MSG_DONTWAIT | MSG_NOSIGNAL) >= 0 || errno == EAGAIN) return Result::Ok;
    // The owner's socket is gone: it ended.  A new thread may have the id
    // (and a new queue) by now: look once more.
    forget(t);
  }
  return Result::Gone;
}

}  // namespace plat::message::detail
