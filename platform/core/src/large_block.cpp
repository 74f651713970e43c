// Page-sized C heap blocks on huge pages.
#include <plat/large_block.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

namespace plat::memory {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

// A block aligned to a huge page, its whole range marked for huge pages.
// The advice is only advice: where the system has no huge pages to give,
// the block is an ordinary one.
void* hugePageBlock(size_t bytes) {
  void* p = nullptr;
  if (posix_memalign(&p, kHugePage, bytes) != 0) return nullptr;
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  (void)madvise(p, (bytes + page - 1) / page * page, MADV_HUGEPAGE);
  return p;
}

}  // namespace

void* allocateBlock(size_t bytes) {
  if (bytes < kLargeBlockBytes) return std::malloc(bytes ? bytes : 1);
  return hugePageBlock(bytes);
}

void* allocateZeroedBlock(size_t bytes) {
  if (bytes < kLargeBlockBytes) return std::calloc(bytes ? bytes : 1, 1);
  void* p = hugePageBlock(bytes);
  if (p) std::memset(p, 0, bytes);
  return p;
}

}  // namespace plat::memory
