#pragma once
// An exclusive lock on a folder (flock on the folder itself), held for the
// object's life: processes that take it on the same folder take turns, as
// when one rewrites or moves a file there while another reads and removes it.
// The folder "" is the current folder.  A folder that cannot be opened is
// not locked (ok() is false).
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

namespace plat::file {

class FolderLock {
 public:
  explicit FolderLock(const std::string& folder)
      : fd_(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_;
};

}  // namespace plat::file
