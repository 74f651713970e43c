#include "plat/write_back.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>

#include "folder_sync.h"
#include "plat/crash_point.h"

namespace plat::file {

using detail::folderOf;
using detail::syncFolder;

Status startWriteBack(int fd) {
  if (fd < 0) return Status::InvalidArgument;
  if (::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE) == 0) return Status::Ok;
  // Pipes and file systems that write back only at a sync: nothing started.
  if (errno == ESPIPE || errno == EINVAL || errno == ENOSYS) return Status::Ok;
  return statusFromErrno(errno);
}

Status startWriteBack(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return statusFromErrno(errno);
  Status s = startWriteBack(fd);
  ::close(fd);
  return s;
}

Status waitWriteBack(int fd) {
  if (fd < 0) return Status::InvalidArgument;
  return ::fdatasync(fd) == 0 ? Status::Ok : statusFromErrno(errno);
}

DurableSet::~DurableSet() {
  for (const Pending& p : files_) ::close(p.fd);
}

Status DurableSet::addFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return statusFromErrno(errno);
  files_.push_back({fd, path});
  return startWriteBack(fd);
}

Status DurableSet::waitFiles() {
  Status result = Status::Ok;
  for (const Pending& p : files_) {
    Status s = waitWriteBack(p.fd);
    ::close(p.fd);
    if (result == Status::Ok) result = s;
  }
  files_.clear();
  return result;
}

Status DurableSet::move(const std::string& from, const std::string& to) {
  if (Status s = waitFiles(); s != Status::Ok) return s;
  crashPoint();
  if (::rename(from.c_str(), to.c_str()) != 0) {
    if (errno != EXDEV) return statusFromErrno(errno);
    // Across file systems the file is copied beside `to`, synced there.
    return replace(from, to);
  }
  std::string folder = folderOf(to);
  if (std::find(folders_.begin(), folders_.end(), folder) == folders_.end()) folders_.push_back(folder);
  return Status::Ok;
}

Status DurableSet::finish() {
  Status result = waitFiles();
  for (const std::string& folder : folders_) {
    Status s = syncFolder(folder);
    if (result == Status::Ok) result = s;
  }
  folders_.clear();
  return result;
}

}  // namespace plat::file
