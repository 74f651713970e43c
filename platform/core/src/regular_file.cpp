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
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return statusFromErrno(errno);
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

}  // namespace plat::file
