/*
 * Owns one POSIX descriptor and does positioned I/O on it. The open calls first close whatever was
 * held, so an object can be reused. Reads and writes loop until the full count is moved, because
 * the kernel may transfer less than asked, and a call broken off by a signal is repeated.
 */
#include "file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace fxpages {

bool File::openRead(const std::string& path) {
  close();
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  return fd_ >= 0;
}

bool File::create(const std::string& path) {
  close();
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  return fd_ >= 0;
}

bool File::openUpdate(const std::string& path) {
  close();
  fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  return fd_ >= 0;
}

bool File::close() {
  if (fd_ < 0) return true;
  int rc = ::close(fd_);
  // Cleared whatever ::close returned: the number may be handed out again, so it must not be
  // closed twice.
  fd_ = -1;
  return rc == 0;
}

bool File::readAt(uint64_t offset, void* buffer, size_t n) const {
  auto* p = static_cast<char*>(buffer);
  while (n > 0) {
    ssize_t got = ::pread(fd_, p, n, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    // Zero means end of file; the buffer may then be partly filled.
    if (got <= 0) return false;
    p += got, offset += static_cast<uint64_t>(got), n -= static_cast<size_t>(got);
  }
  return true;
}

bool File::writeAt(uint64_t offset, const iovec* pieces, int count) {
  // A copy, because the loop below consumes the pieces as they are written.
  std::vector<iovec> left(pieces, pieces + count);
  size_t first = 0;
  while (first < left.size()) {
    // Skipped so that a write of nothing, which returns 0, is not taken for a failure.
    if (left[first].iov_len == 0) {
      ++first;
      continue;
    }
    ssize_t put = ::pwritev(fd_, left.data() + first, static_cast<int>(left.size() - first),
                            static_cast<off_t>(offset));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    offset += static_cast<uint64_t>(put);
    auto done = static_cast<size_t>(put);
    // Pieces of 10 and 20 bytes with 15 written: the first is used up, the second moves on by 5
    // and keeps 15.
    while (done > 0) {
      size_t step = done < left[first].iov_len ? done : left[first].iov_len;
      left[first].iov_base = static_cast<char*>(left[first].iov_base) + step;
      left[first].iov_len -= step;
      done -= step;
      if (left[first].iov_len == 0) ++first;
    }
  }
  return true;
}

bool File::truncate(uint64_t size) { return ::ftruncate(fd_, static_cast<off_t>(size)) == 0; }

bool File::size(uint64_t& out) const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) return false;
  out = static_cast<uint64_t>(st.st_size);
  return true;
}

}  // namespace fxpages
