#include "writers.h"

#include <plat/file.h>

#include <fcntl.h>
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

std::string leafOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

}  // namespace

PartFile::~PartFile() { remove(); }

bool PartFile::create(const std::string& target) {
  target_ = target;
  // A file without a name in the target's folder: a process that ends
  // before the page is whole leaves nothing behind.
  bool unsupported = false;
  fd_ = plat::file::createUnnamed(folderOf(target), 0644, unsupported);
  if (fd_ >= 0) return true;
  if (!unsupported) return false;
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
  return plat::file::nameUnnamed(fd_, folderOf(target_), leafOf(target_) + ".", part_) == plat::file::Status::Ok;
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
