#pragma once
// Durable writes of several files at once: each file's write-back to the disk
// is started as soon as its bytes are written, and waited for only where its
// durability is needed, so that the files' writes overlap instead of running
// one after another.  A set of files and moves is made durable together,
// each folder synced once after every move into it.
#include <functional>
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

namespace detail {
bool joinFolderSync(const std::string& folder);  // write_back.cpp
}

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
  // As move(), but what `to` named is put at `from` instead of being freed
  // (one step, for a working file written again next time); `from`'s
  // folder is not synced.  Fails, changing nothing, where the file system
  // cannot swap two names.
  Status exchange(const std::string& from, const std::string& to);
  // Runs `done` once a later finish() has made everything durable.
  void onDurable(std::function<void()> done);
  // Waits for every file added and syncs each folder moved into, once.
  Status finish();

 private:
  friend bool detail::joinFolderSync(const std::string& folder);
  Status waitFiles();
  void addFolder(const std::string& folder);

  struct Pending {
    int fd;
    std::string path;
  };
  std::vector<Pending> files_;
  std::vector<std::string> folders_;
  std::vector<std::function<void()>> durable_;
};

// While one lives, a replace() on this thread into `folder` leaves the
// folder's sync to the set's finish(), so that a run of moves into one
// folder costs one sync.  For moves whose durability something else covers
// until the finish (a journal that undoes them after a crash); the set must
// be finished.
class PLAT_EXPORT JoinedFolderSyncs {
 public:
  JoinedFolderSyncs(DurableSet& set, const std::string& folder);
  ~JoinedFolderSyncs();
  JoinedFolderSyncs(const JoinedFolderSyncs&) = delete;
  JoinedFolderSyncs& operator=(const JoinedFolderSyncs&) = delete;

 private:
  friend bool detail::joinFolderSync(const std::string& folder);
  DurableSet& set_;
  std::string folder_;
  JoinedFolderSyncs* outer_;
};

}  // namespace plat::file
