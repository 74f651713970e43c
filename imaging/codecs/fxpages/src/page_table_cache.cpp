// The page tables of files read lately (see page_table_cache.h).
#include "page_table_cache.h"

#include <algorithm>
#include <mutex>

namespace fxpages {

namespace {

std::mutex& cacheLock() {
  static std::mutex m;
  return m;
}

PageTableCache& processCache() {
  static PageTableCache cache;
  return cache;
}

}  // namespace

std::optional<std::vector<TIFPAGEATTR>> PageTableCache::find(const FileIdentity& id) const {
  for (const Kept& k : kept_)
    if (k.id == id) return k.table;
  return std::nullopt;
}

void PageTableCache::keep(const FileIdentity& id, const std::vector<TIFPAGEATTR>& table, const timespec& walkedAt) {
  if (!plat::file::settledAt(id, walkedAt)) return;
  std::erase_if(kept_, [&](const Kept& k) { return k.id.device == id.device && k.id.inode == id.inode; });
  if (kept_.size() >= kEntries) kept_.erase(kept_.begin());
  kept_.push_back({id, table});
}

std::optional<std::vector<TIFPAGEATTR>> findPageTable(int fd) {
  std::optional<FileIdentity> id = plat::file::identityOf(fd);
  if (!id) return std::nullopt;
  std::lock_guard<std::mutex> lock(cacheLock());
  return processCache().find(*id);
}

void keepPageTable(int fd, const std::vector<TIFPAGEATTR>& table, const timespec& walkedAt) {
  std::optional<FileIdentity> id = plat::file::identityOf(fd);
  if (!id) return;
  std::lock_guard<std::mutex> lock(cacheLock());
  processCache().keep(*id, table, walkedAt);
}

}  // namespace fxpages
