#include "writers.h"

#include <plat/file.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

namespace scanfiles {

bool ColourMap::rampOf(uint8_t bits, bool rising) const {
  if (bits > 8) return false;
  const unsigned n = 1u << bits;
  if (count != n) return false;
  for (unsigned k = 0; k < n; ++k) {
    const unsigned level = (rising ? k : n - 1 - k) * 255 / (n - 1);
    if (entries[k][0] != level || entries[k][1] != level || entries[k][2] != level) return false;
  }
  return true;
}

namespace {

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A name beside `target` that no file has: `target` and six letters.
std::string freshName(const std::string& target) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::minstd_rand pick(std::random_device{}());
  std::string name = target + ".";
  for (int k = 0; k < 6; ++k) name += kLetters[pick() % (sizeof kLetters - 1)];
  return name;
}

}  // namespace

PartFile::~PartFile() { remove(); }

bool PartFile::create(const std::string& target) {
  target_ = target;
  // A file without a name in the target's folder: a process that ends
  // before the page is whole leaves nothing behind.  It takes its name
  // through /proc, so without /proc the file is named from the start.
  if (::access("/proc/self/fd", X_OK) == 0) {
    fd_ = ::open(folderOf(target).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
    if (fd_ >= 0) return true;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
  }
  // A file system without such files: a named one beside the target.
  std::string name = target + ".XXXXXX";
  fd_ = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) return false;
  part_ = name;
  ::fchmod(fd_, 0644);
  return true;
}

// The unnamed file takes a fresh name beside the target.
bool PartFile::name() {
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  for (int tries = 0; tries < 100; ++tries) {
    std::string name = freshName(target_);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      part_ = std::move(name);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool PartFile::commit() {
  if (fd_ < 0) return false;
  // On the disk before it takes the target's name, so that a page reported
  // saved is never an empty or partial file after a power loss.
  bool ok = ::fsync(fd_) == 0 && (!part_.empty() || name());
  ok = ::close(std::exchange(fd_, -1)) == 0 && ok;
  ok = ok && plat::file::replace(part_, target_) == plat::file::Status::Ok;
  if (ok) part_.clear();
  return ok;
}

void PartFile::remove() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!part_.empty()) ::unlink(part_.c_str());
  part_.clear();
}

}  // namespace scanfiles
