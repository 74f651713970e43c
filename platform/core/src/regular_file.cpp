#include "plat/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace plat::file {

Status openRegularRead(File& file, const std::string& path) {
  file.close();
  if (path.empty()) return Status::InvalidArgument;
  // Without waiting: the open of a pipe with no writer returns at once, and
  // is refused below.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0 && (errno == EWOULDBLOCK || errno == EAGAIN)) {
    // Another program holds a lease on the file (a file server's
    // delegation): a regular file is opened the usual way, which waits
    // until the holder lets go.
    struct stat named {};
    if (::stat(path.c_str(), &named) == 0 && S_ISREG(named.st_mode)) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  }
  // A socket cannot be opened at all (ENXIO): no file, as a pipe is none.
  if (fd < 0) return errno == ENXIO ? Status::InvalidArgument : statusFromErrno(errno);
  struct stat st {};
  Status s = Status::Ok;
  if (::fstat(fd, &st) != 0) s = statusFromErrno(errno);
  else if (S_ISDIR(st.st_mode)) s = Status::IsDirectory;
  else if (!S_ISREG(st.st_mode)) s = Status::InvalidArgument;
  else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) s = statusFromErrno(errno);
  if (s != Status::Ok) {
    ::close(fd);
    return s;
  }
  return file.adopt(fd, kRead, kShareAll);
}

bool startsAsPdf(const std::string& path) {
  File file;
  char head[5] = {};
  return openRegularRead(file, path) == Status::Ok && file.readAt(0, head, sizeof head) == Status::Ok &&
         std::memcmp(head, "%PDF-", sizeof head) == 0;
}

bool startsAsGif(std::span<const uint8_t> head) {
  return head.size() >= 6 && (std::memcmp(head.data(), "GIF87a", 6) == 0 || std::memcmp(head.data(), "GIF89a", 6) == 0);
}

bool startsAsGif(const std::string& path) {
  File file;
  uint8_t head[6] = {};
  return openRegularRead(file, path) == Status::Ok && file.readAt(0, head, sizeof head) == Status::Ok &&
         startsAsGif(std::span<const uint8_t>(head));
}

}  // namespace plat::file
