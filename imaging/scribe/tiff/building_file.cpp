/*
 * Builds a file in one of two forms: fd_ at 0 or above marks the unnamed one, while fd_ at -1 with
 * path_ set marks the named temporary, and replace() and drop() choose their way by fd_ first.
 */
#include "building_file.h"

#include <plat/file.h>

#include <unistd.h>

#include <utility>

namespace scribe::tiffio {

namespace fs = plat::file;

bool BuildingFile::create(const std::string& folder, const std::string& prefix) {
  drop();
  const std::string in = folder.empty() ? "." : folder;
  bool unsupported = false;
  fd_ = fs::createUnnamed(in, 0644, unsupported);
  if (fd_ >= 0) {
    path_ = fs::unnamedPath(fd_);
    return true;
  }
  // Only a folder without support for unnamed files goes on to the named temporary; other failures
  // end here.
  if (!unsupported) return false;
  fs::File file;
  return fs::createTemp(in, prefix, path_, file, 0644) == fs::Status::Ok;
}

bool BuildingFile::replace(const std::string& target) {
  if (path_.empty()) return false;
  bool ok = false;
  if (fd_ >= 0) {
    // Held sharing nothing from here on, which tells the temporary name the
    // move gives it from one a stopped process left.
    path_.clear();
    fs::File file;
    // fd_ becomes -1 as the descriptor is handed over, so the drop() below cannot close it a
    // second time.
    ok = file.adopt(std::exchange(fd_, -1), fs::kReadWrite, fs::kShareNone) == fs::Status::Ok &&
         file.sync() == fs::Status::Ok && fs::placeUnnamed(file.fd(), target) == fs::Status::Ok;
  } else {
    fs::File file;
    ok = file.open(path_, fs::kReadWrite, fs::kShareAll, fs::Create::OpenExisting) == fs::Status::Ok &&
         file.sync() == fs::Status::Ok && fs::replace(path_, target) == fs::Status::Ok;
    // After a failed move path_ stays set, so that drop() removes the temporary.
    if (ok) path_.clear();
  }
  drop();
  return ok;
}

void BuildingFile::drop() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  else if (!path_.empty()) fs::remove(path_);
  path_.clear();
}

}  // namespace scribe::tiffio
