#pragma once
// Durable writes of several files at once: each file's write-back to the disk
// is started as soon as its bytes are written, and waited for only where its
// durability is needed, so that the files' writes overlap instead of running
// one after another.  A set of files and moves is made durable together,
// each folder synced once after every move into it.
#include <string>
#include <vector>

#include "plat/export.h"
#include "plat/file.h"

namespace plat::file {

// Starts writing the file's written bytes to the disk and returns without
// waiting (a hint: nothing is durable until waitWriteBack).  A file system
// that cannot start it early is not an error.
PLAT_EXPORT Status startWriteBack(int fd);
// The same for a file written by others (opened for the call and closed).
PLAT_EXPORT Status startWriteBack(const std::string& path);
// Waits until the file's bytes, and the length and blocks that reach them,
// are on the disk.
PLAT_EXPORT Status waitWriteBack(int fd);

// Files written, moves and folders made durable together at finish().  The
// order holds what a crash may leave: every file's bytes are on the disk
// before any move of it is, and a move is durable once its folder is synced.
class PLAT_EXPORT DurableSet {
 public:
  DurableSet() = default;
  ~DurableSet();
  DurableSet(const DurableSet&) = delete;
  DurableSet& operator=(const DurableSet&) = delete;

  // A file whose bytes are all written: its write-back starts now.
  Status addFile(const std::string& path);
  // Waits for every file added, then moves `from` onto `to` as replace()
  // does (in one step, replacing what is there) but leaves the folder's sync
  // to finish().
  Status move(const std::string& from, const std::string& to);
  // Waits for every file added and syncs each folder moved into, once.
  Status finish();

 private:
  Status waitFiles();

  struct Pending {
    int fd;
    std::string path;
  };
  std::vector<Pending> files_;
  std::vector<std::string> folders_;
};

}  // namespace plat::file
