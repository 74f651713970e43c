#pragma once
// The counted access to one document's DocumentInformation record, part
// of its tile (CFdrDocCtrl).  A Desktop folder's record is mapped and
// changed in place; the mapping is kept when the last access ends and used
// again while the record's name still names the mapped file (a shared
// mapping shows every process's writes at once), since mapping and
// unmapping a record for each access dominated the area's work over a
// folder of thousands.  A shared folder's is read into a private copy and
// written back field by field, so that the per-computer fields (status,
// selection, tile position, current page) stay in the copy.  Every length
// is checked before a record is used: a short or foreign file is refused
// and left as it is.
#include <paperdesk/document_records.h>
#include <plat/file.h>
#include <plat/file_identity.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace paperdesk {

class CFdrDocCtrl;

// While one lives on a thread, the Desktop records of `folder` that
// readOnce and readSnapshot read there are opened by name in the folder
// opened once, not through their whole paths: a folder's opening reads each
// of its records once.  Without the folder (it could not be opened) the
// reads go by path as before.  Given the documents the opening will bind
// from one read (`ahead`, in its order), those records are read on threads
// ahead of it (record_read_ahead.h) while the tiles are made.
class RecordReadAhead;
class RecordFolderReads {
 public:
  RecordFolderReads(FolderNo folder, const std::string& path, std::vector<DocumentNo> ahead = {});
  ~RecordFolderReads();
  RecordFolderReads(const RecordFolderReads&) = delete;
  RecordFolderReads& operator=(const RecordFolderReads&) = delete;

  // True when records are read ahead and the folder has had no name made,
  // replaced or removed since they began (its times are as they were then,
  // and had settled): what began before a recovery's look at the folder is
  // then what the records are after it.
  bool folderAsWhenBegun() const;

 private:
  friend class DocumentRecordAccess;
  FolderNo folder_;
  std::string path_;
  plat::file::Folder open_;
  RecordFolderReads* outer_;
  std::unique_ptr<RecordReadAhead> ahead_;
  // The folder as the reads ahead began, when it had settled by then.
  std::optional<plat::file::Identity> begun_;
};

class DocumentRecordAccess {
 public:
  explicit DocumentRecordAccess(CFdrDocCtrl& tile) : tile_(tile) {}
  ~DocumentRecordAccess();
  DocumentRecordAccess(const DocumentRecordAccess&) = delete;
  DocumentRecordAccess& operator=(const DocumentRecordAccess&) = delete;

  // The access, with the tile noted for the area's kept places
  // (tile_places.h): the tile's own accesses begin, end and change the
  // record's state through it.
  DocumentRecordAccess& noted();
  // The record (the mapped file, or the private copy), or none; each
  // record given is paired with one Unlock.
  DocumentInformation* Lock(bool reread);
  // 0 with no access open; `write`: the caller changed the record.
  int Unlock(bool write);
  // The first access to a new record, or none.
  DocumentInformation* Create();
  int Update();
  int Delete();
  int Open(bool reread);
  int Reload();
  int Close(bool write);
  int count() const { return count_; }
  // The record the access holds now, read or not; none when it holds none.
  const DocumentInformation* held() const;
  // The record as last read, when it was read whole; none before.  A
  // Desktop folder's record not mapped yet gives its last snapshot.
  const DocumentInformation* asLastRead() const;
  // A Desktop folder's record read once, without a lasting access.
  bool readOnce(DocumentInformation& out);
  // The same, kept as the record's last read (its snapshot) until an access
  // maps the record; none when it cannot be read whole.
  const DocumentInformation* readSnapshot();
  // The mapping and the copy given up (another folder or document).
  void forget();

 private:
  enum class Mode { Mapped, Copy };
  std::string recordPath();
  void setCopyStatus(bool ok);
  bool readSharedFile();
  bool writeSharedFile();
  void closeMapping();
  // readOnce; a record the opening's read-ahead holds goes to `ahead`
  // instead of `out` when `ahead` is given.
  bool readOnce(DocumentInformation& out, std::shared_ptr<const DocumentInformation>* ahead);

  CFdrDocCtrl& tile_;
  int count_ = 0;
  Mode mode_ = Mode::Mapped;
  // A Desktop folder's record stays mapped between accesses (within the
  // process's budget of kept mappings), so that a folder's many reads of
  // its tiles map each record once.
  plat::file::Mapping view_;
  bool keptMapping_ = false;
  // A shared folder's private copy.
  std::unique_ptr<DocumentInformation> copy_;
  // A Desktop folder's snapshot until its record is mapped: shared with the
  // opening's read-ahead when it came from there.
  std::shared_ptr<const DocumentInformation> snapshot_;
};

}  // namespace paperdesk
