#pragma once
// The page tables of files read lately, kept for the next handle on the
// same file: a document read page by page opens it once a page, and
// without them each open walks the whole directory chain again.  A file
// the table cannot describe for a tag a page lacks is kept with that
// refusal, which its next opens give at once.
#include <fxpages/fxpages.h>
#include <plat/kept_by_identity.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace fxpages {

// What tells one state of a file from another: the file itself and its size
// and times as the open descriptor reports them.
using FileIdentity = plat::file::Identity;

// The result of a walk: the pages, or the code that refused them.
struct PageTable {
  uint16_t refusal = TIF_OK;
  std::vector<TIFPAGEATTR> pages;
};

// A table is kept only for a file whose last change lies at least the
// settle time before the moment it was walked.
class PageTableCache : public plat::file::KeptByIdentity<PageTable> {
 public:
  static constexpr int64_t kMarginNs = plat::file::kSettleNs;
  static constexpr size_t kEntries = 8;
  PageTableCache() : KeptByIdentity(kEntries) {}
};

// The process's cache.
std::optional<PageTable> findPageTable(int fd);
void keepPageTable(int fd, const PageTable& table, const timespec& walkedAt);

}  // namespace fxpages
