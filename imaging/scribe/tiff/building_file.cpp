#include "building_file.h"

#include <plat/file.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <utility>

namespace scribe::tiffio {

namespace fs = plat::file;

bool BuildingFile::create(const std::string& folder, const std::string& prefix) {
  drop();
  folder_ = folder.empty() ? "." : folder;
  prefix_ = prefix;
  if (::access("/proc/self/fd", X_OK) == 0) {
    fd_ = ::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
    if (fd_ >= 0) {
      path_ = "/proc/self/fd/" + std::to_string(fd_);
      return true;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
  }
  fs::File file;
  return fs::createTemp(folder_, prefix_, path_, file, 0644) == fs::Status::Ok;
}

bool BuildingFile::replace(const std::string& target) {
  if (path_.empty()) return false;
  std::string named = path_;
  if (fd_ >= 0) {
    // A fresh name beside the target, in the named file's pattern, for the
    // moment between taking it and the move.
    thread_local std::minstd_rand pick(std::random_device{}());
    named.clear();
    for (int tries = 0; tries < 100 && named.empty(); ++tries) {
      char digits[9];
      std::snprintf(digits, sizeof digits, "%08X", static_cast<unsigned>(pick()));
      const std::string name = folder_ + "/" + prefix_ + digits + ".tmp";
      if (::linkat(AT_FDCWD, path_.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) named = name;
      else if (errno != EEXIST) break;
    }
    if (named.empty()) {
      drop();
      return false;
    }
    ::close(std::exchange(fd_, -1));
    path_ = named;
  }
  const bool ok = fs::replace(named, target) == fs::Status::Ok;
  if (ok) path_.clear();
  drop();
  return ok;
}

void BuildingFile::drop() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  else if (!path_.empty()) fs::remove(path_);
  path_.clear();
}

}  // namespace scribe::tiffio
