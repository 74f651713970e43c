// Page-sized C heap blocks on huge pages.
#include <plat/large_block.h>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

namespace plat::memory {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

// The C library hands blocks above its mapping threshold straight from the
// system and gives them back when freed, and it gives back the free top of
// its heap beyond the trim threshold: either way the next page-sized block
// is fresh memory.  It raises both itself once such a block is freed, but
// the threshold it learns from an aligned block stays below the next
// aligned request, so every page would be mapped anew.  The thresholds are
// set once, at the highest the library allows, so that page-sized blocks
// come from its heap and what they leave there stays for the next page.
void keepPageBlocksInTheHeap() {
  static const bool set = [] {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    return true;
  }();
  (void)set;
}

// A block aligned to a huge page, its whole range marked for huge pages.
// The advice is only advice: where the system has no huge pages to give,
// the block is an ordinary one.
void* hugePageBlock(size_t bytes) {
  keepPageBlocksInTheHeap();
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
