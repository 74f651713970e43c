#include "plat/file.h"
#include "plat/crash_point.h"
#include "plat/text.h"
#include "plat/last_error.h"
#include "folder_sync.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <climits>
#include <filesystem>
#include <cstdio>
#include <new>
#include <optional>
#include <random>
#include <thread>

namespace plat::file {

namespace detail {

std::string folderOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace detail

Status syncFolder(const std::string& folder) {
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return statusFromErrno(errno);
  Status s = ::fsync(dir) == 0 ? Status::Ok : statusFromErrno(errno);
  ::close(dir);
  return s;
}

namespace {

// A write past the process's file size limit (a user's `ulimit -f`) raises
// SIGXFSZ, which ends the process without a word, in the middle of a save.
// Ignored, the write fails with EFBIG instead, which the calls here report
// as a full disk, and the program says so and keeps the earlier file.  Set
// when the library is loaded, before any program writes a file.
[[maybe_unused]] const bool g_fileSizeLimitFailsTheWrite = [] {
  struct sigaction current {};
  if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) ::signal(SIGXFSZ, SIG_IGN);
  return true;
}();

// Marker bytes of the share modes, at the top of the offset range.  An open
// holds a shared lock on the marker of each access it has and of each share
// it refuses; a conflicting open finds the opposite marker held.
constexpr off_t kMarkerBase = LLONG_MAX - 16;
constexpr off_t kHasRead = kMarkerBase + 0;
constexpr off_t kHasWrite = kMarkerBase + 1;
constexpr off_t kDeniesRead = kMarkerBase + 2;
constexpr off_t kDeniesWrite = kMarkerBase + 3;
// The byte past the markers that a sweep holds (a write lock) while it
// judges a file that may have been left behind: of two sweeps at once one
// takes it, and it meets no open's markers.  A byte-range lock, unlike
// flock, means the same on a network file system.
constexpr off_t kSweepToken = kMarkerBase + 4;

bool markerHeldByOther(int fd, off_t marker, off_t length) {
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = marker;
  probe.l_len = length;
  if (::fcntl(fd, F_OFD_GETLK, &probe) != 0) return false;
  return probe.l_type != F_UNLCK;
}

bool holdMarker(int fd, off_t marker, off_t length) {
  struct flock lock {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = marker;
  lock.l_len = length;
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

void dropMarkers(int fd) {
  struct flock lock {};
  lock.l_type = F_UNLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = kMarkerBase;
  lock.l_len = 4;
  ::fcntl(fd, F_OFD_SETLK, &lock);
}

struct Markers {
  off_t held[4];
  int heldCount = 0;
  off_t refused[4];
  int refusedCount = 0;
};

Markers markersFor(unsigned access, unsigned share) {
  Markers m;
  if (access & kRead) m.held[m.heldCount++] = kHasRead;
  if (access & kWrite) m.held[m.heldCount++] = kHasWrite;
  if (!(share & kShareRead)) m.held[m.heldCount++] = kDeniesRead;
  if (!(share & kShareWrite)) m.held[m.heldCount++] = kDeniesWrite;
  // What this open must not meet in another.
  if (access & kRead) m.refused[m.refusedCount++] = kDeniesRead;
  if (access & kWrite) m.refused[m.refusedCount++] = kDeniesWrite;
  if (!(share & kShareRead)) m.refused[m.refusedCount++] = kHasRead;
  if (!(share & kShareWrite)) m.refused[m.refusedCount++] = kHasWrite;
  return m;
}

// The markers as runs of neighbouring bytes (at most two runs of the
// four), so that a run is held or probed with one call: a shared lock on a
// run is a shared lock on each of its bytes, and a probe of a run finds a
// lock of another on any of them.
struct Run {
  off_t start, length;
};
int runsOf(const off_t* markers, int count, Run* runs) {
  bool in[4] = {};
  for (int i = 0; i < count; ++i) in[markers[i] - kMarkerBase] = true;
  int n = 0;
  for (int b = 0; b < 4; ++b) {
    if (!in[b]) continue;
    if (n > 0 && runs[n - 1].start + runs[n - 1].length == kMarkerBase + b) ++runs[n - 1].length;
    else runs[n++] = {kMarkerBase + b, 1};
  }
  return n;
}

bool conflicts(int fd, const Markers& m) {
  Run runs[4];
  const int n = runsOf(m.refused, m.refusedCount, runs);
  for (int i = 0; i < n; ++i)
    if (markerHeldByOther(fd, runs[i].start, runs[i].length)) return true;
  return false;
}

int flagsFor(unsigned access, Create create) {
  // Write access opens for reading too where the permissions allow, so that
  // its share markers can be shared locks.
  int flags = O_CLOEXEC | ((access & kWrite) ? O_RDWR : O_RDONLY);
  switch (create) {
    case Create::New: flags |= O_CREAT | O_EXCL; break;
    case Create::Always: flags |= O_CREAT; break;
    case Create::OpenExisting: break;
    case Create::OpenAlways: flags |= O_CREAT; break;
    case Create::TruncateExisting: break;
  }
  return flags;
}

using detail::folderOf;

// A move's folder synced; a folder that cannot be synced leaves the move as
// it stands.
void syncFolderOf(const std::string& path) { (void)syncFolder(folderOf(path)); }

// A write refused for want of room is also left as the thread's last error,
// so that a caller several libraries up can tell the user why a save
// failed.
Status diskFull() {
  SetLastError(winerr::ERROR_DISK_FULL);
  return Status::DiskFull;
}

// So is a write refused by the place itself: a read-only file system, or a
// file or folder the user may not change.
Status accessDenied(uint32_t error) {
  SetLastError(error);
  return Status::AccessDenied;
}

uint32_t tempSerial() {
  static std::atomic<uint32_t> counter{[] {
    std::random_device rd;
    return static_cast<uint32_t>(rd());
  }()};
  return counter.fetch_add(0x9E3779B1u);
}

}  // namespace

Status statusFromErrno(int error) {
  switch (error) {
    case 0: return Status::Ok;
    case ENOENT:
    case ENOTDIR: return Status::NotFound;
    case EEXIST: return Status::AlreadyExists;
    case EACCES:
    case EPERM: return accessDenied(winerr::ERROR_ACCESS_DENIED);
    case EROFS: return accessDenied(winerr::ERROR_WRITE_PROTECT);
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return diskFull();
    case EISDIR: return Status::IsDirectory;
    case EINVAL:
    case ENAMETOOLONG:
    case EBADF: return Status::InvalidArgument;
    case ENOMEM: return Status::NoMemory;
    default: return Status::IoError;
  }
}

const char* describe(Status status) {
  switch (status) {
    case Status::Ok: return "ok";
    case Status::NotFound: return "file not found";
    case Status::AlreadyExists: return "file already exists";
    case Status::SharingViolation: return "file in use by another open";
    case Status::AccessDenied: return "access denied";
    case Status::DiskFull: return "disk full";
    case Status::IsDirectory: return "is a folder";
    case Status::EndOfFile: return "unexpected end of file";
    case Status::InvalidArgument: return "invalid argument";
    case Status::NoMemory: return "out of memory";
    case Status::IoError: return "input/output error";
  }
  return "unknown";
}

File::~File() { close(); }

File::File(File&& other) noexcept : fd_(other.fd_), pos_(other.pos_) { other.fd_ = -1; }

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.fd_;
    pos_ = other.pos_;
    other.fd_ = -1;
  }
  return *this;
}

Status File::lockShares(unsigned access, unsigned share) {
  Markers m = markersFor(access, share);
  // Markers are taken first and checked after, so of two opens racing each
  // other at least one sees the other.  Both may see each other: then both
  // step back, wait a moment and try again, and only a conflict that stays
  // is reported.
  // The pause's jitter is seeded at the first retry: most opens meet no one.
  std::optional<std::minstd_rand> jitter;
  const auto pause = [&] {
    if (!jitter) jitter.emplace(static_cast<uint32_t>(::getpid()) ^ static_cast<uint32_t>(fd_));
    std::this_thread::sleep_for(std::chrono::microseconds(50 + (*jitter)() % 400));
  };
  for (int attempt = 0; attempt < 8; ++attempt) {
    if (attempt > 0 && conflicts(fd_, m)) {
      pause();
      if (conflicts(fd_, m)) continue;
    }
    bool held = true;
    Run runs[4];
    const int n = runsOf(m.held, m.heldCount, runs);
    for (int i = 0; i < n && held; ++i) held = holdMarker(fd_, runs[i].start, runs[i].length);
    if (!held) {
      // A file system without open-file-description locks, or another
      // program's lock over the whole file, which knows no share modes:
      // the open goes on without them.
      dropMarkers(fd_);
      return Status::Ok;
    }
    if (!conflicts(fd_, m)) return Status::Ok;
    dropMarkers(fd_);
    pause();
  }
  return Status::SharingViolation;
}

Folder::~Folder() { close(); }

Folder& Folder::operator=(Folder&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

Status Folder::open(const std::string& path) {
  close();
  if (path.empty()) return Status::InvalidArgument;
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return statusFromErrno(errno);
  fd_ = fd;
  return Status::Ok;
}

void Folder::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

Status File::open(const std::string& path, unsigned access, unsigned share, Create create, mode_t mode) {
  return openAt(AT_FDCWD, path, access, share, create, mode);
}

Status File::openIn(const Folder& folder, const std::string& name, unsigned access, unsigned share, Create create,
                    mode_t mode) {
  if (!folder.isOpen() || name.find('/') != std::string::npos) {
    close();
    return Status::InvalidArgument;
  }
  return openAt(folder.fd(), name, access, share, create, mode);
}

Status File::openAt(int folder, const std::string& path, unsigned access, unsigned share, Create create, mode_t mode) {
  close();
  if (path.empty() || (access & ~kReadWrite) != 0 || access == 0) return Status::InvalidArgument;
  if ((access & kWrite) || create != Create::OpenExisting) crashPoint();
  int flags = flagsFor(access, create);
  int fd = ::openat(folder, path.c_str(), flags, mode);
  if (fd < 0 && errno == EACCES && (flags & O_RDWR) && !(access & kRead)) {
    // A file we may write but not read.
    fd = ::openat(folder, path.c_str(), (flags & ~O_RDWR) | O_WRONLY, mode);
  }
  if (fd < 0) return statusFromErrno(errno);
  // A folder opens only for reading (an open for writing fails with EISDIR).
  struct stat st;
  if (!(flags & (O_RDWR | O_WRONLY)) && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return Status::IsDirectory;
  }
  fd_ = fd;
  pos_ = 0;
  if (Status s = lockShares(access, share); s != Status::Ok) {
    // A file this call made exclusively goes again: left empty, it would
    // stand for a creation that never succeeded (a lock nobody holds).
    if (create == Create::New) ::unlinkat(folder, path.c_str(), 0);
    ::close(fd_);
    fd_ = -1;
    return s;
  }
  // Emptying waits until the share modes allow this open, so a denied open
  // never destroys another's file.
  bool empty = create == Create::Always || create == Create::TruncateExisting;
  if (empty && ::ftruncate(fd_, 0) != 0) {
    Status s = statusFromErrno(errno);
    ::close(fd_);
    fd_ = -1;
    return s;
  }
  return Status::Ok;
}

Status File::close() {
  if (fd_ < 0) return Status::Ok;
  int rc = ::close(fd_);
  fd_ = -1;
  pos_ = 0;
  return rc == 0 ? Status::Ok : Status::IoError;
}

Status File::adopt(int fd, unsigned access, unsigned share) {
  close();
  if (fd < 0 || (access & ~kReadWrite) != 0 || access == 0) {
    if (fd >= 0) ::close(fd);
    return Status::InvalidArgument;
  }
  fd_ = fd;
  if (Status s = lockShares(access, share); s != Status::Ok) {
    ::close(fd_);
    fd_ = -1;
    return s;
  }
  return Status::Ok;
}

Status File::readSomeAt(uint64_t offset, void* data, size_t n, size_t& got) const {
  got = 0;
  if (fd_ < 0) return Status::InvalidArgument;
  auto* p = static_cast<uint8_t*>(data);
  while (got < n) {
    ssize_t r = ::pread(fd_, p + got, n - got, static_cast<off_t>(offset + got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return statusFromErrno(errno);
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return Status::Ok;
}

Status File::readAt(uint64_t offset, void* data, size_t n) const {
  size_t got = 0;
  Status s = readSomeAt(offset, data, n, got);
  if (s != Status::Ok) return s;
  return got == n ? Status::Ok : Status::EndOfFile;
}

Status File::writeAt(uint64_t offset, const void* data, size_t n) {
  iovec piece{const_cast<void*>(data), n};
  return writePiecesAt(offset, std::span<const iovec>(&piece, 1));
}

Status File::writePiecesAt(uint64_t offset, std::span<const iovec> pieces) {
  if (fd_ < 0) return Status::InvalidArgument;
  crashPoint();
  std::vector<iovec> left;
  try {
    left.assign(pieces.begin(), pieces.end());
  } catch (const std::bad_alloc&) {
    return Status::NoMemory;
  }
  size_t first = 0;
  while (first < left.size()) {
    if (left[first].iov_len == 0) {
      ++first;
      continue;
    }
    int count = static_cast<int>(std::min<size_t>(left.size() - first, IOV_MAX));
    ssize_t put = ::pwritev(fd_, left.data() + first, count, static_cast<off_t>(offset));
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return statusFromErrno(errno);
    if (put == 0) return diskFull();
    offset += static_cast<uint64_t>(put);
    auto done = static_cast<size_t>(put);
    while (done > 0) {
      size_t step = std::min(done, left[first].iov_len);
      left[first].iov_base = static_cast<uint8_t*>(left[first].iov_base) + step;
      left[first].iov_len -= step;
      done -= step;
      if (left[first].iov_len == 0) ++first;
    }
  }
  return Status::Ok;
}

Status File::append(const void* data, size_t n) {
  if (fd_ < 0) return Status::InvalidArgument;
  crashPoint();
  const auto* p = static_cast<const uint8_t*>(data);
  while (n > 0) {
    iovec piece{const_cast<uint8_t*>(p), n};
    // RWF_APPEND: this write goes to the end whatever the offset says.
    ssize_t put = ::pwritev2(fd_, &piece, 1, 0, RWF_APPEND);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return statusFromErrno(errno);
    if (put == 0) return diskFull();
    p += put;
    n -= static_cast<size_t>(put);
  }
  return Status::Ok;
}

Status File::readSome(void* data, size_t n, size_t& got) {
  Status s = readSomeAt(pos_, data, n, got);
  pos_ += got;
  return s;
}

Status File::read(void* data, size_t n) {
  size_t got = 0;
  Status s = readSome(data, n, got);
  if (s != Status::Ok) return s;
  return got == n ? Status::Ok : Status::EndOfFile;
}

Status File::write(const void* data, size_t n) {
  Status s = writeAt(pos_, data, n);
  if (s == Status::Ok) pos_ += n;
  return s;
}

Status File::seek(uint64_t offset) {
  if (fd_ < 0 || offset > static_cast<uint64_t>(LLONG_MAX)) return Status::InvalidArgument;
  pos_ = offset;
  return Status::Ok;
}

Status File::size(uint64_t& out) const {
  struct stat st;
  if (fd_ < 0) return Status::InvalidArgument;
  if (::fstat(fd_, &st) != 0) return statusFromErrno(errno);
  out = static_cast<uint64_t>(st.st_size);
  return Status::Ok;
}

Status File::resize(uint64_t length) {
  if (fd_ < 0 || length > static_cast<uint64_t>(kMarkerBase)) return Status::InvalidArgument;
  crashPoint();
  uint64_t now = 0;
  if (Status s = size(now); s != Status::Ok) return s;
  if (length > now) {
    // posix_fallocate reserves the blocks (writing them where the file
    // system cannot), so the space is there before anyone maps it.
    int rc = ::posix_fallocate(fd_, static_cast<off_t>(now), static_cast<off_t>(length - now));
    if (rc != 0) {
      while (::ftruncate(fd_, static_cast<off_t>(now)) != 0 && errno == EINTR) {
      }
      return statusFromErrno(rc);
    }
    return Status::Ok;
  }
  if (::ftruncate(fd_, static_cast<off_t>(length)) != 0) return statusFromErrno(errno);
  return Status::Ok;
}

Status File::sync() {
  if (fd_ < 0) return Status::InvalidArgument;
  return ::fsync(fd_) == 0 ? Status::Ok : statusFromErrno(errno);
}

Mapping::~Mapping() { unmap(); }

Mapping::Mapping(Mapping&& other) noexcept
    : data_(other.data_), size_(other.size_), device_(other.device_), node_(other.node_) {
  other.data_ = nullptr;
  other.size_ = 0;
}

Mapping& Mapping::operator=(Mapping&& other) noexcept {
  if (this != &other) {
    unmap();
    data_ = other.data_;
    size_ = other.size_;
    device_ = other.device_;
    node_ = other.node_;
    other.data_ = nullptr;
    other.size_ = 0;
  }
  return *this;
}

Status Mapping::map(const File& file, bool writable) {
  unmap();
  struct stat st {};
  if (file.fd() < 0) return Status::InvalidArgument;
  if (::fstat(file.fd(), &st) != 0) return statusFromErrno(errno);
  const uint64_t length = static_cast<uint64_t>(st.st_size);
  if (length == 0) return Status::Ok;
  if (length > SIZE_MAX) return Status::NoMemory;
  if (writable) crashPoint();
  int prot = PROT_READ | (writable ? PROT_WRITE : 0);
  void* p = ::mmap(nullptr, static_cast<size_t>(length), prot, MAP_SHARED, file.fd(), 0);
  if (p == MAP_FAILED) return statusFromErrno(errno);
  data_ = static_cast<uint8_t*>(p);
  size_ = static_cast<size_t>(length);
  device_ = st.st_dev;
  node_ = st.st_ino;
  return Status::Ok;
}

bool Mapping::stillMaps(const std::string& path) const {
  struct stat st {};
  return data_ && ::stat(path.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == node_ &&
         static_cast<uint64_t>(st.st_size) >= size_;
}

void Mapping::unmap() {
  if (data_) ::munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

Status Mapping::flush() {
  if (!data_) return Status::Ok;
  return ::msync(data_, size_, MS_SYNC) == 0 ? Status::Ok : statusFromErrno(errno);
}

Status appendTo(const std::string& path, std::span<const uint8_t> bytes, mode_t mode) {
  File f;
  if (Status s = f.open(path, kWrite, kShareAll, Create::OpenAlways, mode); s != Status::Ok) return s;
  if (Status s = f.append(bytes.data(), bytes.size()); s != Status::Ok) return s;
  return f.close();
}

namespace {

template <class Bytes>
Status readOpenInto(const File& f, Bytes& out, size_t most = SIZE_MAX) {
  uint64_t length = 0;
  if (Status s = f.size(length); s != Status::Ok) return s;
  if (length > SIZE_MAX / 2 || length > most) return Status::NoMemory;
  try {
    out.clear();  // nothing of the old bytes is copied when it grows
    out.reserve(static_cast<size_t>(length));
    out.resize(static_cast<size_t>(length));
  } catch (const std::bad_alloc&) {
    return Status::NoMemory;
  }
  size_t got = 0;
  Status s = f.readSomeAt(0, out.data(), out.size(), got);
  out.resize(got);  // a file that shrank meanwhile reads as what is there
  return s;
}

template <class Bytes>
Status readWholeInto(const std::string& path, Bytes& out, size_t most = SIZE_MAX) {
  File f;
  if (Status s = f.openRead(path); s != Status::Ok) return s;
  return readOpenInto(f, out, most);
}

}  // namespace

Status readWhole(const std::string& path, std::vector<uint8_t>& out, size_t most) {
  return readWholeInto(path, out, most);
}
Status readWhole(const std::string& path, plat::memory::BlockBytes& out) { return readWholeInto(path, out); }
Status readWhole(const File& file, std::vector<uint8_t>& out, size_t most) { return readOpenInto(file, out, most); }
Status readWhole(const File& file, plat::memory::BlockBytes& out) { return readOpenInto(file, out); }

Status createTemp(const std::string& folder, const std::string& prefix, std::string& path, File& out, mode_t mode) {
  return createFirstFree(
      folder,
      [&](int) {
        char digits[9];
        std::snprintf(digits, sizeof digits, "%08X", tempSerial());
        return prefix + digits + ".tmp";
      },
      path, out, mode);
}

Status createFirstFree(const std::string& folder, const std::function<std::string(int attempt)>& nameOf,
                       std::string& path, File& out, mode_t mode) {
  std::string base = folder.empty() ? "." : folder;
  if (base.back() != '/') base += '/';
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string candidate = base + nameOf(attempt);
    Status s = out.open(candidate, kReadWrite, kShareNone, Create::New, mode);
    if (s == Status::Ok) {
      path = candidate;
      return s;
    }
    if (s != Status::AlreadyExists) return s;
  }
  return Status::AlreadyExists;
}

int createUnnamed(const std::string& folder, mode_t mode, bool& unsupported) {
  unsupported = ::access("/proc/self/fd", X_OK) != 0;
  if (unsupported) return -1;
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
  unsupported = fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL);
  return fd;
}

Status nameUnnamed(int fd, const std::string& folder, const std::string& prefix, std::string& path) {
  std::string base = folder.empty() ? "." : folder;
  if (base.back() != '/') base += '/';
  const std::string self = unnamedPath(fd);
  for (int attempt = 0; attempt < 1000; ++attempt) {
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08X", tempSerial());
    std::string candidate = base + prefix + digits + ".tmp";
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      path = std::move(candidate);
      return Status::Ok;
    }
    if (errno != EEXIST) return statusFromErrno(errno);
  }
  return Status::AlreadyExists;
}

Status replace(const std::string& from, const std::string& to) {
  crashPoint();
  if (::rename(from.c_str(), to.c_str()) == 0) {
    if (!detail::joinFolderSync(folderOf(to))) syncFolderOf(to);
    return Status::Ok;
  }
  if (errno != EXDEV) return statusFromErrno(errno);
  std::vector<uint8_t> bytes;
  if (Status s = readWhole(from, bytes); s != Status::Ok) return s;
  struct stat st;
  mode_t mode = ::stat(from.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
  if (Status s = replaceContent(to, bytes, mode); s != Status::Ok) return s;
  ::unlink(from.c_str());
  return Status::Ok;
}

namespace {

// The prefix of the temporaries that replace `leaf`, and the length of what
// createTemp adds to a prefix: eight hexadecimal digits and ".tmp".
std::string replacementPrefix(std::string_view leaf) { return "." + std::string(leaf) + "."; }
constexpr size_t kTempTail = 8 + 4;
// The digits every replacement of a file tries first, so that the next one
// finds what a stopped one left without reading the folder.
constexpr const char* kFirstDigits = "00000000";

void pauseAMoment(std::optional<std::minstd_rand>& jitter) {
  if (!jitter) jitter.emplace(static_cast<uint32_t>(::getpid()) ^ tempSerial());
  std::this_thread::sleep_for(std::chrono::microseconds(50 + (*jitter)() % 400));
}

enum class Left { Removed, Held, Unknown };

// Opens an entry a sweep judges, never through a link, and takes its lock
// without waiting: -1 with `left` set when it cannot be had.  A file's lock
// is the sweep's token byte, which needs it open for writing; a file that
// may not be written (a copy made read-only before its move), and a folder,
// take flock, which a network file system may refuse: such a one stays.
int openToJudge(const std::string& path, bool folder, Left& left) {
  const int flags = O_NOFOLLOW | O_CLOEXEC | (folder ? O_DIRECTORY : O_NONBLOCK);
  int fd = folder ? -1 : ::open(path.c_str(), flags | O_RDWR);
  const bool token = fd >= 0;
  if (fd < 0 && (folder || errno == EACCES || errno == EROFS)) fd = ::open(path.c_str(), flags | O_RDONLY);
  if (fd < 0) {
    left = errno == ENOENT ? Left::Removed : Left::Unknown;
    return -1;
  }
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = kSweepToken;
  lock.l_len = 1;
  if (token ? ::fcntl(fd, F_OFD_SETLK, &lock) == 0 : ::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
  left = errno == EWOULDBLOCK || errno == EAGAIN || errno == EACCES ? Left::Held : Left::Unknown;
  ::close(fd);
  return -1;
}

// What a sweep does with one entry that may have been left behind (a plain
// file, or a folder with everything in it): opens and locks it (a running
// user's lock shows it held, and of two sweeps at once one takes it); lets
// `inUse` tell from the descriptor and status what else shows it in use or
// not to be judged (nullopt: nothing); keeps an empty entry made in the last
// two seconds; and removes it only while its name still names the entry
// locked.
template <class InUse>
Left removeUnlessUsed(const std::string& path, bool folder, const InUse& inUse) {
  Left unopened = Left::Unknown;
  const int fd = openToJudge(path, folder, unopened);
  if (fd < 0) return unopened;
  const auto answer = [fd](Left left) {
    ::close(fd);
    return left;
  };
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !(folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode))) return answer(Left::Unknown);
  if (const std::optional<Left> used = inUse(fd, st)) return answer(*used);
  // Its maker makes it, then takes it: an empty new one may be about to be
  // taken.
  std::error_code ec;
  const bool empty = folder ? std::filesystem::is_empty(path, ec) && !ec : st.st_size == 0;
  if (empty && ::time(nullptr) - st.st_ctime < 2) return answer(Left::Held);
  // No one else removes or moves it while this process holds it.
  struct stat named {};
  if (::lstat(path.c_str(), &named) != 0 || named.st_dev != st.st_dev || named.st_ino != st.st_ino)
    return answer(Left::Unknown);
  crashPoint();
  if (folder) {
    std::filesystem::remove_all(path, ec);
    return answer(ec ? Left::Unknown : Left::Removed);
  }
  return answer(::unlink(path.c_str()) == 0 || errno == ENOENT ? Left::Removed : Left::Unknown);
}

// Held when an open holds a share mode (a marker lock) on the file.
std::optional<Left> markersHeld(int fd) {
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = kMarkerBase;
  probe.l_len = 4;
  if (::fcntl(fd, F_OFD_GETLK, &probe) != 0) return Left::Unknown;
  if (probe.l_type != F_UNLCK) return Left::Held;
  return std::nullopt;
}

// What removeLeftTemporary does, telling a file a writer holds (worth a
// moment's wait) from one that cannot be judged.  A writer named from the
// start makes its file, then takes its share mode.
Left removeIfLeft(const std::string& path) {
  return removeUnlessUsed(path, false, [](int fd, const struct stat&) { return markersHeld(fd); });
}

// Gives a replacement's temporary its name beside its file: `make` makes it
// under a candidate (AlreadyExists when the name is taken).  The first
// candidate is the same for every replacement of the file, and what a
// stopped one left there goes; one that a running replacement holds gets a
// moment's wait, then names with fresh digits are tried.
Status nameReplacement(const std::string& prefix, const std::function<Status(const std::string&)>& make,
                       std::string& named) {
  const std::string first = prefix + kFirstDigits + ".tmp";
  std::optional<std::minstd_rand> jitter;
  for (int attempt = 0; attempt < 8; ++attempt) {
    Status s = make(first);
    if (s == Status::Ok) named = first;
    if (s != Status::AlreadyExists) return s;
    const Left left = removeIfLeft(first);
    if (left == Left::Unknown) break;
    if (left == Left::Held) pauseAMoment(jitter);
  }
  for (int attempt = 0; attempt < 1000; ++attempt) {
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08X", tempSerial());
    std::string candidate = prefix + digits + ".tmp";
    Status s = make(candidate);
    if (s == Status::Ok) named = std::move(candidate);
    if (s != Status::AlreadyExists) return s;
  }
  return Status::AlreadyExists;
}

// The folder and prefix of the temporaries that replace `path`.
std::string replacementPrefixBeside(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "./" + replacementPrefix(path)
                                    : path.substr(0, slash + 1) + replacementPrefix(path.substr(slash + 1));
}

// The new content of a file while it is written: open for writing, sharing
// nothing, without a name where the file system allows, else under its
// temporary name.
class Replacement {
 public:
  explicit Replacement(const std::string& path) : path_(path), prefix_(replacementPrefixBeside(path)) {}
  ~Replacement() {
    // Nothing of a replacement that did not end stays.
    if (!temp_.empty()) ::unlink(temp_.c_str());
    if (kept_ >= 0) ::close(kept_);
  }

  Status begin(mode_t mode) {
    bool unsupported = false;
    const int fd = createUnnamed(folderOf(path_), mode, unsupported);
    if (fd >= 0) return file_.adopt(fd, kReadWrite, kShareNone);
    if (!unsupported) return statusFromErrno(errno);
    return nameReplacement(
        prefix_, [&](const std::string& name) { return file_.open(name, kReadWrite, kShareNone, Create::New, mode); },
        temp_);
  }

  File& file() { return file_; }

  // The written content takes the place of the file.
  Status commit() {
    if (Status s = file_.sync(); s != Status::Ok) return s;
    // A second descriptor keeps the share mode, and the unnamed file, while
    // the close reports what the system could not write.
    kept_ = ::fcntl(file_.fd(), F_DUPFD_CLOEXEC, 0);
    if (kept_ < 0) return statusFromErrno(errno);
    if (Status s = file_.close(); s != Status::Ok) return s;
    if (temp_.empty()) return placeUnnamed(kept_, path_);
    if (Status s = replace(temp_, path_); s != Status::Ok) return s;
    temp_.clear();
    return Status::Ok;
  }

 private:
  std::string path_, prefix_, temp_;
  File file_;
  int kept_ = -1;
};

}  // namespace

namespace {

// Whether `fileName` ends in what createTemp adds to a prefix.
bool endsInTempTail(std::string_view fileName) {
  if (fileName.size() < kTempTail || !fileName.ends_with(".tmp")) return false;
  const std::string_view digits = fileName.substr(fileName.size() - kTempTail, 8);
  return digits.find_first_not_of("0123456789ABCDEFabcdef") == std::string_view::npos;
}

}  // namespace

std::string replacementTarget(std::string_view fileName) {
  // "." NAME "." DIGITS ".tmp", with a name of at least one byte.
  if (fileName.size() < 2 + 1 + kTempTail || fileName[0] != '.' || !endsInTempTail(fileName) ||
      fileName[fileName.size() - kTempTail - 1] != '.')
    return {};
  return std::string(fileName.substr(1, fileName.size() - 2 - kTempTail));
}

bool isTempName(std::string_view fileName, std::string_view prefix) {
  return fileName.size() == prefix.size() + kTempTail && fileName.starts_with(prefix) && endsInTempTail(fileName);
}

Status placeUnnamed(int fd, const std::string& path) {
  const std::string self = unnamedPath(fd);
  const auto link = [&self](const std::string& name) {
    crashPoint();
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? Status::Ok
                                                                                            : statusFromErrno(errno);
  };
  // A file not there yet is the unnamed one at once.
  Status s = link(path);
  if (s == Status::Ok && !detail::joinFolderSync(folderOf(path))) syncFolderOf(path);
  if (s != Status::AlreadyExists) return s;
  std::string temp;
  if (s = nameReplacement(replacementPrefixBeside(path), link, temp); s != Status::Ok) return s;
  if (s = replace(temp, path); s != Status::Ok) ::unlink(temp.c_str());
  return s;
}

bool removeLeftTemporary(const std::string& path) { return removeIfLeft(path) == Left::Removed; }

void removeLeftTemporaries(const std::string& folder, std::string_view prefix, std::string_view suffix, bool anyCase) {
  const auto same = [anyCase](std::string_view a, std::string_view b) {
    return anyCase ? plat::text::iequals(a, b) : a == b;
  };
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec), end;
  const auto now = std::filesystem::file_time_type::clock::now();
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() <= prefix.size() + suffix.size() ||
        !same(std::string_view(name).substr(0, prefix.size()), prefix) ||
        !same(std::string_view(name).substr(name.size() - suffix.size()), suffix))
      continue;
    std::error_code timeError;
    const auto written = std::filesystem::last_write_time(it->path(), timeError);
    if (timeError || now - written < std::chrono::minutes(1)) continue;
    removeLeftTemporary(it->path().string());
  }
}

std::vector<std::string> removeLeftTemps(const std::string& folder, std::string_view prefix,
                                         std::chrono::seconds unmarkedAge) {
  std::vector<std::string> names, removed;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (isTempName(it->path().filename().string(), prefix)) names.push_back(it->path().string());
  const auto judge = [unmarkedAge](int fd, const struct stat& st) -> std::optional<Left> {
    // Another user's file is not this process's to judge.
    if (st.st_uid != ::geteuid()) return Left::Unknown;
    if (const std::optional<Left> held = markersHeld(fd)) return held;
    // A writer that takes no share mode (another build, another program)
    // shows itself only by changing the file; the newer of its two times,
    // against this computer's clock, which may differ from the server's.
    const time_t changed = std::max(st.st_mtime, st.st_ctime);
    if (::time(nullptr) - changed < unmarkedAge.count()) return Left::Held;
    return std::nullopt;
  };
  for (const std::string& path : names)
    if (removeUnlessUsed(path, false, judge) == Left::Removed) removed.push_back(path);
  return removed;
}

int holdFolder(const std::string& folder, bool justMade) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  // A sweep keeps a folder it looks at locked for a few system calls.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  std::optional<std::minstd_rand> jitter;
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK || !justMade || std::chrono::steady_clock::now() >= until) {
      ::close(fd);
      return -1;
    }
    pauseAMoment(jitter);
  }
  return fd;
}

void removeEndedFolders(const std::string& base, const std::string& held,
                        const std::function<bool(std::string_view)>& named) {
  // A file system that keeps no locks lets a second open lock a held folder:
  // every folder there would look ended.
  const int probe = ::open(held.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (probe < 0) return;
  const bool locks = ::flock(probe, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(probe);
  if (!locks) return;
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (named(name)) names.push_back(std::move(name));
  }
  for (const std::string& name : names)
    removeUnlessUsed((std::filesystem::path(base) / name).string(), true,
                     [](int, const struct stat& st) -> std::optional<Left> {
                       // Another user's folder is not this process's to judge.
                       if (st.st_uid != ::geteuid()) return Left::Unknown;
                       return std::nullopt;
                     });
}

Status replaceContent(const std::string& path, std::span<const uint8_t> bytes, mode_t mode) {
  return replaceContentBy(
      path, [&](File& f) { return f.writeAt(0, bytes.data(), bytes.size()); }, mode);
}

Status replaceContentBy(const std::string& path, const std::function<Status(File&)>& write, mode_t mode) {
  Replacement r(path);
  Status s = r.begin(mode);
  if (s == Status::Ok) s = write(r.file());
  if (s == Status::Ok) s = r.commit();
  return s;
}

Status renameNoReplace(const std::string& from, const std::string& to) {
  crashPoint();
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    syncFolderOf(to);
    return Status::Ok;
  }
  if (errno != EINVAL && errno != ENOSYS) return statusFromErrno(errno);
  // File systems without the flag: a hard link refuses an existing target.
  if (::link(from.c_str(), to.c_str()) != 0) return statusFromErrno(errno);
  if (::unlink(from.c_str()) != 0) {
    int error = errno;
    ::unlink(to.c_str());
    return statusFromErrno(error);
  }
  syncFolderOf(to);
  return Status::Ok;
}

Status remove(const std::string& path) {
  crashPoint();
  return ::unlink(path.c_str()) == 0 ? Status::Ok : statusFromErrno(errno);
}

Status times(const std::string& path, Times& out) {
  struct statx sx {};
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_ATIME | STATX_MTIME | STATX_CTIME | STATX_BTIME, &sx) != 0)
    return statusFromErrno(errno);
  out = Times{};
  out.written = {sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec};
  out.accessed = {sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec};
  out.changed = {sx.stx_ctime.tv_sec, sx.stx_ctime.tv_nsec};
  out.hasBirth = (sx.stx_mask & STATX_BTIME) != 0;
  if (out.hasBirth) out.birth = {sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec};
  return Status::Ok;
}

Status setTimes(const std::string& path, const timespec& written, const timespec& accessed) {
  const timespec both[2] = {accessed, written};
  return ::utimensat(AT_FDCWD, path.c_str(), both, 0) == 0 ? Status::Ok : statusFromErrno(errno);
}

namespace {
constexpr const char* kAttributeName = "user.norvalent.attributes";
constexpr uint8_t kStoredAttributes = kAttrHidden | kAttrSystem | kAttrArchive;
}  // namespace

Status attributes(const std::string& path, uint8_t& out) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return statusFromErrno(errno);
  out = (st.st_mode & S_IWUSR) ? 0 : kAttrReadOnly;
  uint8_t stored = 0;
  if (::getxattr(path.c_str(), kAttributeName, &stored, 1) == 1) out |= stored & kStoredAttributes;
  return Status::Ok;
}

Status setAttributes(const std::string& path, uint8_t attributes) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return statusFromErrno(errno);
  uint8_t stored = attributes & kStoredAttributes;
  if (::setxattr(path.c_str(), kAttributeName, &stored, 1, 0) != 0 && errno != ENOTSUP && errno != EPERM)
    return statusFromErrno(errno);
  mode_t mode = st.st_mode & 07777;
  mode = (attributes & kAttrReadOnly) ? mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH) : mode | S_IWUSR;
  return ::chmod(path.c_str(), mode) == 0 ? Status::Ok : statusFromErrno(errno);
}

void raiseOpenFileLimit() {
  rlimit r{};
  if (::getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max) {
    r.rlim_cur = r.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &r);
  }
}

}  // namespace plat::file
