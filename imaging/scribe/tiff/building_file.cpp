#include "building_file.h"

#include <plat/file.h>

#include <unistd.h>

#include <utility>

namespace scribe::tiffio {

namespace fs = plat::file;

bool BuildingFile::create(const std::string& folder, const std::string& prefix) {
  drop();
  folder_ = folder.empty() ? "." : folder;
  prefix_ = prefix;
  bool unsupported = false;
  fd_ = fs::createUnnamed(folder_, 0644, unsupported);
  if (fd_ >= 0) {
    path_ = fs::unnamedPath(fd_);
    return true;
  }
  if (!unsupported) return false;
  fs::File file;
  return fs::createTemp(folder_, prefix_, path_, file, 0644) == fs::Status::Ok;
}

bool BuildingFile::replace(const std::string& target) {
  if (path_.empty()) return false;
  std::string named = path_;
  if (fd_ >= 0) {
    // A name beside the target for the moment between taking it and the move.
    if (fs::nameUnnamed(fd_, folder_, prefix_, named) != fs::Status::Ok) {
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
