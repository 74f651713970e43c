#pragma once
// Files as the suite's libraries use them: opens with Win32 access, share and
// creation modes (a share mode denies other opens in any process, this one
// included), positioned and sequential reads and writes, lengthening with real
// allocation, whole-file mappings, exclusive temporary files, atomic replace
// and a rename that never replaces.
//
// Share modes live in open-file-description locks on bytes far beyond any real
// data, so they hold across processes, vanish with the last descriptor of a
// crashed holder, and leave the file's own byte ranges free for the callers.
#include <sys/types.h>
#include <sys/uio.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plat/export.h"
#include "plat/large_block.h"

namespace plat::file {

enum class Status {
  Ok,
  NotFound,          // the file or a folder of its path is missing
  AlreadyExists,     // CreateNew or renameNoReplace met an existing file
  SharingViolation,  // another open's share mode denies this access, or this share mode denies an open one
  AccessDenied,      // the file's permissions refuse the access
  DiskFull,          // no room (or the process's file size limit) for what was asked
  IsDirectory,
  EndOfFile,  // fewer bytes than asked were there
  InvalidArgument,
  NoMemory,
  IoError,
};

// What this open may do.
inline constexpr unsigned kRead = 1;
inline constexpr unsigned kWrite = 2;
inline constexpr unsigned kReadWrite = kRead | kWrite;

// What other opens may do while this one stays open.
inline constexpr unsigned kShareNone = 0;
inline constexpr unsigned kShareRead = 1;
inline constexpr unsigned kShareWrite = 2;
inline constexpr unsigned kShareAll = kShareRead | kShareWrite;

enum class Create {
  New,               // make the file; AlreadyExists when it is there
  Always,            // make the file, emptying one that is there
  OpenExisting,      // NotFound when it is missing
  OpenAlways,        // open it, making it when missing
  TruncateExisting,  // open and empty it; NotFound when missing
};

// The text of a status, for logs and error messages.
PLAT_EXPORT const char* describe(Status status);

// An open folder, for opening many of its files by name alone: the system
// then looks up one name, not every folder of the path again.  It stays the
// folder it was when opened (a folder renamed or replaced since is not
// followed).
class PLAT_EXPORT Folder {
 public:
  Folder() = default;
  ~Folder();
  Folder(Folder&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Folder& operator=(Folder&& other) noexcept;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  Status open(const std::string& path);
  void close();
  bool isOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

class PLAT_EXPORT File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens `path`, closing what this object held.  `mode` gives the
  // permissions of a file that is made (the umask applies).
  Status open(const std::string& path, unsigned access, unsigned share, Create create, mode_t mode = 0644);
  // The same for the file `name` (no folder in it) of an open folder.
  Status openIn(const Folder& folder, const std::string& name, unsigned access, unsigned share, Create create,
                mode_t mode = 0644);
  // Takes the open descriptor `fd` (closed with this object, or at once on
  // failure) with the share mode of an open of `access` and `share`.
  Status adopt(int fd, unsigned access, unsigned share);
  // The usual shapes: read with others reading and writing, and a new or
  // emptied file for writing that others may read.
  Status openRead(const std::string& path) { return open(path, kRead, kShareAll, Create::OpenExisting); }
  Status create(const std::string& path) { return open(path, kReadWrite, kShareRead, Create::Always); }

  bool isOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // Closes; IoError when the system reports a failed write at the close.
  Status close();

  // Exactly `n` bytes at `offset`; EndOfFile when the file ends before.
  Status readAt(uint64_t offset, void* data, size_t n) const;
  // Up to `n` bytes at `offset`; `got` is the count read (0 at the end).
  Status readSomeAt(uint64_t offset, void* data, size_t n, size_t& got) const;
  Status writeAt(uint64_t offset, const void* data, size_t n);
  // Every byte of the pieces, one after the other, from `offset`.
  Status writePiecesAt(uint64_t offset, std::span<const iovec> pieces);
  // `n` bytes at the end of the file, in one write where the system allows:
  // lines that several processes append at once never overwrite or split
  // each other (the file position does not move).
  Status append(const void* data, size_t n);

  // Sequential access from the file position, which reads and writes move
  // on (positioned calls leave it where it is).
  // Exactly `n` bytes; EndOfFile when the file ends before (the position
  // moves past what was read).
  Status read(void* data, size_t n);
  Status readSome(void* data, size_t n, size_t& got);
  Status write(const void* data, size_t n);
  Status seek(uint64_t offset);
  uint64_t position() const { return pos_; }

  Status size(uint64_t& out) const;
  // Sets the length.  Growing allocates the new blocks for real, so a full
  // disk fails here (and the length stays) instead of at a later write
  // through a mapping, which would kill the process.
  Status resize(uint64_t length);
  // Flushes data and metadata to the disk.
  Status sync();

 private:
  Status lockShares(unsigned access, unsigned share);
  Status openAt(int folder, const std::string& path, unsigned access, unsigned share, Create create, mode_t mode);

  int fd_ = -1;
  uint64_t pos_ = 0;
};

// A whole-file mapping; unmapped with the object.  A writable mapping of a
// file opened for writing writes through to the file.
class PLAT_EXPORT Mapping {
 public:
  Mapping() = default;
  ~Mapping();
  Mapping(Mapping&& other) noexcept;
  Mapping& operator=(Mapping&& other) noexcept;
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;

  // Maps the file's present length (an empty file maps to no bytes).
  Status map(const File& file, bool writable);
  void unmap();
  // Writes the mapped pages back to the file.
  Status flush();
  // Whether `path` still names the mapped file (not one put in its place)
  // and the file still holds every mapped byte, so that a mapping kept
  // between uses can be used again: it shows every process's writes.
  bool stillMaps(const std::string& path) const;

  uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  dev_t device_ = 0;
  ino_t node_ = 0;
};

// Reads a whole file.  Into page blocks, the bytes are not zeroed first.
// The size is taken once: a file its writer grows meanwhile is read only as
// far as it was.  A file larger than `most` bytes is NoMemory (nothing read).
PLAT_EXPORT Status readWhole(const std::string& path, std::vector<uint8_t>& out, size_t most = SIZE_MAX);
PLAT_EXPORT Status readWhole(const std::string& path, plat::memory::BlockBytes& out);
// The same from a file already open for reading.
PLAT_EXPORT Status readWhole(const File& file, std::vector<uint8_t>& out, size_t most = SIZE_MAX);
PLAT_EXPORT Status readWhole(const File& file, plat::memory::BlockBytes& out);

// Appends `bytes` to `path` (made when missing, with `mode`), as a log line
// is added: opened for writing with every sharing allowed, one append, closed.
PLAT_EXPORT Status appendTo(const std::string& path, std::span<const uint8_t> bytes, mode_t mode = 0644);
inline Status appendTo(const std::string& path, std::string_view text, mode_t mode = 0644) {
  return appendTo(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), mode);
}

// Makes a new, empty file in `folder` named `prefix`, eight hexadecimal
// digits and ".tmp", created exclusively (never an existing file), open for
// reading and writing with no sharing; `path` gets its name.
PLAT_EXPORT Status createTemp(const std::string& folder, const std::string& prefix, std::string& path, File& out,
                              mode_t mode = 0600);
// The same under the first free one of the names nameOf(0), nameOf(1) and
// on (a thousand at most): AlreadyExists when all are taken.
PLAT_EXPORT Status createFirstFree(const std::string& folder, const std::function<std::string(int attempt)>& nameOf,
                                   std::string& path, File& out, mode_t mode = 0600);

// A new, empty file in `folder` that has no name until nameUnnamed gives it
// one: a process that ends before that leaves nothing in the folder.  The
// open descriptor (others open it by unnamedPath), or -1: then `unsupported`
// says the file system, or a missing /proc through which such a file is
// named, cannot make one, and the caller names its file from the start.
PLAT_EXPORT int createUnnamed(const std::string& folder, mode_t mode, bool& unsupported);
inline std::string unnamedPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }
// Gives the unnamed file `fd` a fresh name in `folder`, made as createTemp
// makes its names (`prefix`, eight hexadecimal digits, ".tmp"); `path`
// gets it.  The descriptor stays open.
PLAT_EXPORT Status nameUnnamed(int fd, const std::string& folder, const std::string& prefix, std::string& path);

// Puts the unnamed file `fd`, written and synced, in the place of `path` in
// one step, as replaceContent does: named `path` at once when no file is
// there, else named beside it as replaceContent's temporary for the move.
// `fd` must be open sharing nothing (File::fd() of such an open), which
// tells that temporary name from one a stopped process left.  On failure
// `path` is as it was and the file stays unnamed.
PLAT_EXPORT Status placeUnnamed(int fd, const std::string& path);

// Syncs the folder itself, so that the entries made, moved or removed in it
// are on the disk.
PLAT_EXPORT Status syncFolder(const std::string& folder);

// Moves `from` onto `to` in one step, replacing a file that is there (a
// reader sees the old file or the new one, never a mixture), and makes the
// move durable.  Across file systems the file is copied beside `to` first;
// on failure `to` is left as it was.
PLAT_EXPORT Status replace(const std::string& from, const std::string& to);

// Writes `bytes` as the whole new content of `path`: the new content is
// written and synced in a file of its own beside it, which takes the place of
// `path` in one step, so that `path` holds the old content or the new, never
// a mixture.  On failure `path` is left as it was and no temporary stays.
// The file has no name while it is written (where the file system can make
// unnamed files), so a process stopped then leaves nothing; it is named
// ".NAME.00000000.tmp" only for the move, and where it must be named from the
// start, under that name all along.  Such a temporary that a stopped process
// left goes at the next replacement of the same file.
PLAT_EXPORT Status replaceContent(const std::string& path, std::span<const uint8_t> bytes, mode_t mode = 0644);
// The same with the content written by `write` into the open temporary file
// (its result other than Ok fails the replacement), for content made as it
// is written.
PLAT_EXPORT Status replaceContentBy(const std::string& path, const std::function<Status(File&)>& write,
                                    mode_t mode = 0644);
// The name of the file that a temporary of the two above named `fileName`
// (".NAME." with createTemp's digits and ".tmp") was to replace: what a
// process stopped during the move, or a named write, leaves beside NAME.
// Empty when `fileName` is no such temporary.
PLAT_EXPORT std::string replacementTarget(std::string_view fileName);
// Removes the temporary file `path` when no running process writes it: no
// open holds a share mode on it (a writer holds it sharing nothing from
// before it has a name until it is moved), and it is not an empty file made
// in the last two seconds (one a writer may be about to take).  True when it
// went.  Where the file system keeps no open-file-description locks nothing
// tells a stopped writer from a running one, and the file stays.
PLAT_EXPORT bool removeLeftTemporary(const std::string& path);
// Removes with removeLeftTemporary the files of `folder` named `prefix`,
// something, then `suffix` (ASCII letters of both matched in any case when
// `anyCase`) that nobody wrote in the last minute: a process may have made
// such a file for another, which has not opened it yet.
PLAT_EXPORT void removeLeftTemporaries(const std::string& folder, std::string_view prefix, std::string_view suffix,
                                       bool anyCase);
// Whether `fileName` is a name createTemp gives for `prefix`: the prefix,
// eight hexadecimal digits and ".tmp".
PLAT_EXPORT bool isTempName(std::string_view fileName, std::string_view prefix);
// Removes as removeLeftTemporary does the files of `folder` whose names
// createTemp gave for `prefix` that are this user's: one no share mode holds
// goes only once unchanged for `unmarkedAge` (a writer that takes none shows
// itself only by writing); the paths removed.
PLAT_EXPORT std::vector<std::string> removeLeftTemps(const std::string& folder, std::string_view prefix,
                                                     std::chrono::seconds unmarkedAge = {});

// A working folder a process keeps for as long as it runs (its temporary
// pages, say) holds a lock through an open descriptor, so that a process
// killed before it removed the folder can be told from a running one.
// holdFolder takes that lock on `folder` (a descriptor to close once the
// folder is gone), or -1 when it cannot be taken: the folder is missing,
// another process holds it, or its file system keeps no such locks (a
// second open of a held folder still gets the lock).  `justMade`: the
// caller has just made the folder, which another process's sweep
// (removeEndedFolders) may be holding for a moment to look at it; the lock
// is then waited for, up to about a second.
PLAT_EXPORT int holdFolder(const std::string& folder, bool justMade = false);
// Removes, with everything in them, the folders of `base` whose names
// `named` accepts and that no process holds (holdFolder): those of
// processes that stopped before removing them.  A folder that is not this
// user's, a link, and an empty folder made in the last two seconds (one its
// maker may be about to hold) stay.  `held` is a folder this process holds
// in `base`: nothing is removed unless its lock shows that the file system
// keeps such locks.
PLAT_EXPORT void removeEndedFolders(const std::string& base, const std::string& held,
                                    const std::function<bool(std::string_view)>& named);

// Renames `from` to `to`; AlreadyExists (and nothing moved) when `to` exists.
PLAT_EXPORT Status renameNoReplace(const std::string& from, const std::string& to);

// Removes a file; NotFound when it is not there.
PLAT_EXPORT Status remove(const std::string& path);

// Times of a file, in seconds and nanoseconds since the epoch.  The birth
// time is there only where the file system records one; Linux cannot set it.
// `changed` is the last change of the file's status (the stand-in for the
// birth time where there is none: a file never renamed, chmodded or
// resized after it was made keeps its creation time there).
struct Times {
  timespec written{};
  timespec accessed{};
  timespec birth{};
  timespec changed{};
  bool hasBirth = false;
  // The birth time, else the status change time.
  const timespec& created() const { return hasBirth ? birth : changed; }
};
PLAT_EXPORT Status times(const std::string& path, Times& out);
// Sets the last-write and last-access times (the birth time stays).
PLAT_EXPORT Status setTimes(const std::string& path, const timespec& written, const timespec& accessed);

// The attribute byte of a file as the suite's documents store it.  Read-only
// is the owner's write permission; hidden, system and archive live in the
// extended attribute "user.norvalent.attributes" where the file system
// allows one (elsewhere they read as clear and setting them is skipped).
inline constexpr uint8_t kAttrReadOnly = 0x01;
inline constexpr uint8_t kAttrHidden = 0x02;
inline constexpr uint8_t kAttrSystem = 0x04;
inline constexpr uint8_t kAttrArchive = 0x20;
PLAT_EXPORT Status attributes(const std::string& path, uint8_t& out);
PLAT_EXPORT Status setAttributes(const std::string& path, uint8_t attributes);

// Raises this process's limit of open descriptors to its hard limit, for
// programs that keep thousands of files open with their share modes.
PLAT_EXPORT void raiseOpenFileLimit();

// The status of the last failed system call in this thread.
PLAT_EXPORT Status statusFromErrno(int error);

}  // namespace plat::file
