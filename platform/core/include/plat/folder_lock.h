#pragma once
// An exclusive lock on a folder (flock on the folder itself), held for the
// object's life: processes that take it on the same folder take turns, as
// when one rewrites or moves a file there while another reads and removes it.
// The folder "" is the current folder.  held() says whether the lock was
// taken: not for a folder that cannot be opened, nor where the file system
// refuses the lock; a caller that finds it not held changes nothing there.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace plat::file {

class FolderLock {
 public:
  explicit FolderLock(const std::string& folder)
      : fd_(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0) return;
    // A signal that stops the wait is no reason to go on without the lock.
    int taken;
    while ((taken = ::flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (taken == 0) return;
    ::close(fd_);
    fd_ = -1;
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_;
};

}  // namespace plat::file
