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

namespace {

// The innermost JoinedFolderSyncs of this thread.
thread_local JoinedFolderSyncs* innermostJoined = nullptr;

// A folder's path without trailing slashes, so that "a/b/" and "a/b" meet.
std::string bareFolder(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace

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
  addFolder(folderOf(to));
  return Status::Ok;
}

Status DurableSet::exchange(const std::string& from, const std::string& to) {
  if (Status s = waitFiles(); s != Status::Ok) return s;
  crashPoint();
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) != 0) return statusFromErrno(errno);
  addFolder(folderOf(to));
  return Status::Ok;
}

void DurableSet::onDurable(std::function<void()> done) { durable_.push_back(std::move(done)); }

void DurableSet::addFolder(const std::string& folder) {
  if (std::find(folders_.begin(), folders_.end(), folder) == folders_.end()) folders_.push_back(folder);
}

Status DurableSet::finish() {
  Status result = waitFiles();
  for (const std::string& folder : folders_) {
    Status s = syncFolder(folder);
    if (result == Status::Ok) result = s;
  }
  folders_.clear();
  std::vector<std::function<void()>> done;
  done.swap(durable_);
  if (result == Status::Ok)
    for (const std::function<void()>& d : done) d();
  return result;
}

JoinedFolderSyncs::JoinedFolderSyncs(DurableSet& set, const std::string& folder)
    : set_(set), folder_(bareFolder(folder)), outer_(innermostJoined) {
  innermostJoined = this;
}

JoinedFolderSyncs::~JoinedFolderSyncs() { innermostJoined = outer_; }

namespace detail {

bool joinFolderSync(const std::string& folder) {
  const std::string bare = bareFolder(folder);
  for (JoinedFolderSyncs* j = innermostJoined; j; j = j->outer_) {
    if (j->folder_ != bare) continue;
    j->set_.addFolder(bare);
    return true;
  }
  return false;
}

}  // namespace detail

}  // namespace plat::file
