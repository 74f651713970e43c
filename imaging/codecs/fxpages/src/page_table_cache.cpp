// The page tables of files read lately (see page_table_cache.h).
#include "page_table_cache.h"

#include <sys/stat.h>

#include <algorithm>
#include <mutex>

namespace fxpages {

namespace {

int64_t nanoseconds(const timespec& t) { return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

std::mutex& cacheLock() {
  static std::mutex m;
  return m;
}

PageTableCache& processCache() {
  static PageTableCache cache;
  return cache;
}

}  // namespace

bool FileIdentity::operator==(const FileIdentity& o) const {
  return device == o.device && inode == o.inode && size == o.size && sameTime(modified, o.modified) &&
         sameTime(changed, o.changed);
}

std::optional<FileIdentity> identityOf(int fd) {
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileIdentity{uint64_t(st.st_dev), uint64_t(st.st_ino), uint64_t(st.st_size), st.st_mtim, st.st_ctim};
}

std::optional<std::vector<TIFPAGEATTR>> PageTableCache::find(const FileIdentity& id) const {
  for (const Kept& k : kept_)
    if (k.id == id) return k.table;
  return std::nullopt;
}

void PageTableCache::keep(const FileIdentity& id, const std::vector<TIFPAGEATTR>& table, const timespec& walkedAt) {
  int64_t lastChange = std::max(nanoseconds(id.modified), nanoseconds(id.changed));
  if (nanoseconds(walkedAt) - lastChange < kMarginNs) return;
  std::erase_if(kept_, [&](const Kept& k) { return k.id.device == id.device && k.id.inode == id.inode; });
  if (kept_.size() >= kEntries) kept_.erase(kept_.begin());
  kept_.push_back({id, table});
}

std::optional<std::vector<TIFPAGEATTR>> findPageTable(int fd) {
  std::optional<FileIdentity> id = identityOf(fd);
  if (!id) return std::nullopt;
  std::lock_guard<std::mutex> lock(cacheLock());
  return processCache().find(*id);
}

void keepPageTable(int fd, const std::vector<TIFPAGEATTR>& table, const timespec& walkedAt) {
  std::optional<FileIdentity> id = identityOf(fd);
  if (!id) return;
  std::lock_guard<std::mutex> lock(cacheLock());
  processCache().keep(*id, table, walkedAt);
}

}  // namespace fxpages
