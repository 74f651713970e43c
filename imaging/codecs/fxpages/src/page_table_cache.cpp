// The page tables of files read lately (see page_table_cache.h).
#include "page_table_cache.h"

namespace fxpages {

namespace {

PageTableCache& processCache() {
  static PageTableCache cache;
  return cache;
}

}  // namespace

std::optional<PageTable> findPageTable(int fd) {
  std::optional<FileIdentity> id = plat::file::identityOf(fd);
  if (!id) return std::nullopt;
  return processCache().find(*id);
}

void keepPageTable(int fd, const PageTable& table, const timespec& walkedAt) {
  std::optional<FileIdentity> id = plat::file::identityOf(fd);
  if (id) processCache().keep(*id, table, walkedAt);
}

}  // namespace fxpages
