#pragma once
// What tells one state of a file from another, for readers that keep what
// they read of a file and use it again while the file stays as it was: the
// file itself (device and inode), its size and its modification and change
// times.  A rename over the file, a write, a cut or a touch each give
// another identity.
//
// A file changed within one tick of the file system's clock after it was
// read could keep its size and times, so a read is trusted for later reads
// only when it was made `kSettleNs` or more after the file's last change.
#include <plat/export.h>

#include <time.h>

#include <cstdint>
#include <optional>
#include <string>

namespace plat::file {

struct Identity {
  uint64_t device = 0, inode = 0, size = 0;
  timespec modified{}, changed{};
  bool operator==(const Identity& o) const {
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
           changed.tv_nsec == o.changed.tv_nsec;
  }
};

// The identity of the regular file open as `fd`, or of the regular file
// `path` names (a link followed); none for anything else.
PLAT_EXPORT std::optional<Identity> identityOf(int fd);
PLAT_EXPORT std::optional<Identity> identityAt(const std::string& path);
// The same of the folder `path` names (a link followed): a name made,
// replaced or removed in it gives another.
PLAT_EXPORT std::optional<Identity> folderIdentityAt(const std::string& path);

inline constexpr int64_t kSettleNs = 2'000'000'000;

// True when a read made at `readAt` (real time) came `kSettleNs` or more
// after the last change of the file `id` describes.
PLAT_EXPORT bool settledAt(const Identity& id, const timespec& readAt);

// The real time now, as `settledAt` takes it.
PLAT_EXPORT timespec realTimeNow();

}  // namespace plat::file
