#pragma once
// The page tables of files read lately, kept for the next handle on the
// same file: a document read page by page opens it once a page, and
// without them each open walks the whole directory chain again.
#include <fxpages/fxpages.h>
#include <plat/file_identity.h>
#include <time.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace fxpages {

// What tells one state of a file from another: the file itself and its size
// and times as the open descriptor reports them.
using FileIdentity = plat::file::Identity;

// A table is kept only for a file whose last change lies at least the
// settle time before the moment it was walked.
class PageTableCache {
 public:
  static constexpr int64_t kMarginNs = plat::file::kSettleNs;
  static constexpr size_t kEntries = 8;

  std::optional<std::vector<TIFPAGEATTR>> find(const FileIdentity& id) const;
  void keep(const FileIdentity& id, const std::vector<TIFPAGEATTR>& table, const timespec& walkedAt);

 private:
  struct Kept {
    FileIdentity id;
    std::vector<TIFPAGEATTR> table;
  };
  std::vector<Kept> kept_;  // the latest last
};

// The process's cache, safe to use from several threads.
std::optional<std::vector<TIFPAGEATTR>> findPageTable(int fd);
void keepPageTable(int fd, const std::vector<TIFPAGEATTR>& table, const timespec& walkedAt);

}  // namespace fxpages
