#pragma once
// The folder record files and a shared folder's sub-folder list on disk.
//
// A RecordFile is one open FolderInformation: the file opened with no
// sharing (another process cannot open it while this one runs) and mapped,
// so that every assignment to a field is the write.  A SubFolderList is a
// shared directory's subfdr.cfg, opened so that other computers may read
// it but not write it.  The list comes from other computers: it is read
// into memory (never mapped, so that a peer that truncates it cannot fault
// this process), its count is bounded by its size, and it is rewritten in
// place through the locked descriptor.
#include <plat/file.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "folder_record.h"

namespace paperdesk {
class CPaperdeskApp;
}

namespace paperdesk::tree {

// The application object the tree serves.
CPaperdeskApp& app();

inline constexpr const char* kSubFolderListName = "subfdr.cfg";
// Directory paths and sub-folder names as the records and lists hold them.
inline constexpr size_t kMaxPathBytes = 260;
inline constexpr size_t kMaxRenameBytes = 259;

// `dir` joined with `name`: a '/' between them unless `dir` ends in one.
std::string joinPath(std::string_view dir, std::string_view name);
// `dir` with one final '/'.
std::string withSlash(std::string_view dir);
// Whether a directory path fits a record's path field with a final '/'.
inline bool fitsRecord(std::string_view dir) { return dir.size() + (dir.ends_with('/') ? 0 : 1) <= kMaxPathBytes; }

class RecordFile {
 public:
  bool isOpen() const { return map_.data() != nullptr; }
  FolderRecord record() const { return FolderRecord(std::span<uint8_t, kFolderRecordSize>(map_.data(), kFolderRecordSize)); }

  // A new record, replacing a file of that name: 560 zero bytes but for
  // the number and the parent (the kind's root).  A failure after the file
  // was made deletes it.
  plat::file::Status create(const std::string& path, FolderNo no);
  // An existing record; a shorter file grows to 560 bytes.  The tree item
  // field is cleared.
  plat::file::Status open(const std::string& path);
  void close();

 private:
  plat::file::File file_;
  plat::file::Mapping map_;
};

class SubFolderList {
 public:
  // The directory's subfdr.cfg, for reading or for writing; others may
  // read it meanwhile.
  plat::file::Status open(const std::string& dir, bool readOnly);
  // A new, empty list (268 bytes); AlreadyExists when there is one.  A
  // failure after the file was made deletes it.
  plat::file::Status create(const std::string& dir);
  void close();
  bool isOpen() const { return file_.isOpen(); }

  // Every entry as stored, and the plain directory names among them (the
  // others are skipped: no folder may point outside its share).
  const std::vector<std::string>& entries() const { return entries_; }
  std::vector<std::string> names() const;
  // The 1-based index of the first entry equal to `name` (bytes compared
  // exactly), 0 when there is none.
  size_t find(std::string_view name) const;
  // The list rewritten with `name` last (cut to 260 bytes), without the
  // first entry equal to `name`, or with that entry renamed (the new name
  // at most 259 bytes; InvalidArgument otherwise, NotFound without it).
  plat::file::Status append(std::string_view name);
  plat::file::Status remove(std::string_view name);
  plat::file::Status rename(std::string_view from, std::string_view to);

 private:
  plat::file::Status read();
  plat::file::Status write();
  plat::file::File file_;
  std::vector<std::string> entries_;
};

// The sub-folder count of `dir`'s list and, below it, of every listed
// sub-folder's list; a directory whose list cannot be read adds nothing.
// Only directories whose paths fit a record are followed, which also ends
// a list that leads back to an ancestor.
uint32_t countAllSubFolders(const std::string& dir);

}  // namespace paperdesk::tree
