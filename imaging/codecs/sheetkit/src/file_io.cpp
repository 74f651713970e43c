#include "file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <new>
#include <string>

namespace sheetkit {

namespace {

constexpr size_t kReadPiece = 32767;

}  // namespace

File::~File() { close(); }

bool File::openRead(const std::string& path) {
  close();
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  return fd_ >= 0;
}

bool File::openReadWrite(const std::string& path, bool create, bool truncate) {
  close();
  int flags = O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0) | (truncate ? O_TRUNC : 0);
  fd_ = ::open(path.c_str(), flags, 0644);
  return fd_ >= 0;
}

void File::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int64_t File::size() const {
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool File::readAt(uint64_t offset, void* data, size_t n) const {
  auto* p = static_cast<uint8_t*>(data);
  while (n > 0) {
    ssize_t got = ::pread(fd_, p, std::min(n, kReadPiece), static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got, offset += static_cast<uint64_t>(got), n -= static_cast<size_t>(got);
  }
  return true;
}

bool File::writeAt(uint64_t offset, const void* data, size_t n) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (n > 0) {
    ssize_t put = ::pwrite(fd_, p, n, static_cast<off_t>(offset));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    p += put, offset += static_cast<uint64_t>(put), n -= static_cast<size_t>(put);
  }
  return true;
}

bool File::truncate(uint64_t size) { return fd_ >= 0 && ::ftruncate(fd_, static_cast<off_t>(size)) == 0; }

bool File::sync() { return fd_ >= 0 && ::fsync(fd_) == 0; }

ReadResult readWholeFile(const std::string& path, Bytes& out) {
  File f;
  if (!f.openRead(path)) return ReadResult::OpenFailed;
  int64_t size = f.size();
  if (size < 0) return ReadResult::ReadFailed;
  try {
    out.assign(static_cast<size_t>(size), 0);
  } catch (const std::bad_alloc&) {
    return ReadResult::NoMemory;
  }
  return f.readAt(0, out.data(), out.size()) ? ReadResult::Ok : ReadResult::ReadFailed;
}

bool replaceFile(const std::string& path, std::span<const uint8_t> bytes) {
  // A unique name beside the file; open() gives it the mode a plain create
  // would (the umask applies).
  static std::atomic<unsigned> serial{0};
  std::string temp;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temp = path + "." + std::to_string(::getpid()) + "." + std::to_string(serial++) + ".tmp";
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  size_t done = 0;
  bool ok = true;
  while (ok && done < bytes.size()) {
    ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    ok = put > 0;
    if (ok) done += static_cast<size_t>(put);
  }
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

}  // namespace sheetkit
