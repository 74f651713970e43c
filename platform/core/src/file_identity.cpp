// File identities and the settle rule (see plat/file_identity.h).
#include <plat/file_identity.h>

#include <sys/stat.h>

#include <algorithm>

namespace plat::file {

namespace {

// Widening tv_sec to 64 bits before multiplying keeps the product from overflowing where time_t is
// narrower.
int64_t nanoseconds(const timespec& t) { return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

Identity identityOfStat(const struct stat& st) {
  return Identity{uint64_t(st.st_dev), uint64_t(st.st_ino), uint64_t(st.st_size), st.st_mtim, st.st_ctim};
}

std::optional<Identity> identityFrom(const struct stat& st) {
  // A folder, device or FIFO gives nullopt, the same answer as a failed stat, so callers cannot
  // tell the two apart.
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  return identityOfStat(st);
}

}  // namespace

std::optional<Identity> identityOf(int fd) {
  struct stat st{};
  if (fd < 0 || ::fstat(fd, &st) != 0) return std::nullopt;
  return identityFrom(st);
}

std::optional<Identity> identityAt(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return identityFrom(st);
}

std::optional<Identity> folderIdentityAt(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return identityOfStat(st);
}

bool settledAt(const Identity& id, const timespec& readAt) {
  // The later of the two times counts, because a program can set a file's modification time back,
  // but doing so moves its change time forward. A change stamped after readAt makes the difference
  // below negative.
  const int64_t lastChange = std::max(nanoseconds(id.modified), nanoseconds(id.changed));
  return nanoseconds(readAt) - lastChange >= kSettleNs;
}

timespec realTimeNow() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

}  // namespace plat::file
