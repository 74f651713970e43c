#pragma once
// The file a TIFF write builds beside its target.  Where the file system
// has files without a name, it is one in the target's folder, which the
// TIFF library opens through /proc/self/fd and which takes a name only as
// it replaces the target: a write that is dropped, or a process stopped
// during it, leaves nothing in the folder, and one stopped during the move
// leaves the temporary that the next replacement of the target removes.
// Elsewhere it is a named file ("<prefix><8 hex digits>.tmp"), removed when
// the write is dropped.
#include <string>

namespace scribe::tiffio {

class BuildingFile {
 public:
  BuildingFile() = default;
  BuildingFile(const BuildingFile&) = delete;
  BuildingFile& operator=(const BuildingFile&) = delete;
  ~BuildingFile() { drop(); }

  // A new, empty file in `folder`; false when none can be made.
  bool create(const std::string& folder, const std::string& prefix);
  bool empty() const { return path_.empty(); }
  // The name the TIFF library opens the file by.
  const std::string& path() const { return path_; }
  // Syncs the file, written and closed by the TIFF library, and moves it
  // over `target` in one durable step; the file is dropped when that fails.
  bool replace(const std::string& target);
  // Removes the file (the unnamed one goes with its descriptor).
  void drop();

 private:
  int fd_ = -1;  // the unnamed file
  std::string path_;
};

}  // namespace scribe::tiffio
