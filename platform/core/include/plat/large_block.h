#pragma once
// Blocks of the C heap for page-sized buffers.  On a virtual machine the
// first touch of fresh memory is what a page-sized buffer costs: a fault
// for every 4 KB page.  Blocks of kLargeBlockBytes and more are therefore
// aligned to 2 MB and marked for transparent huge pages (where the system
// grants them only on request), which fault in 2 MB at a time.  Every
// block, small or large, is an ordinary C heap block: std::free frees it
// and malloc_usable_size gives its size (at least the size asked for).
#include <plat/export.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

namespace plat::memory {

// Blocks from this size on are aligned to 2 MB and marked for huge pages.
inline constexpr size_t kLargeBlockBytes = size_t{4} << 20;

// A block of `bytes` (at least 1 byte is taken), its contents undefined;
// nullptr when there is no memory for it.
PLAT_EXPORT void* allocateBlock(size_t bytes);
// The same, zero-filled, as calloc gives it.
PLAT_EXPORT void* allocateZeroedBlock(size_t bytes);

// An allocator over allocateBlock, for vectors that hold a page.
template <class T>
struct BlockAllocator {
  using value_type = T;
  BlockAllocator() noexcept = default;
  template <class U>
  BlockAllocator(const BlockAllocator<U>&) noexcept {}
  T* allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    void* p = allocateBlock(n * sizeof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t) noexcept { std::free(p); }
  // Elements made without a value are left as they are (resize does not
  // clear what it adds): a page buffer is written whole.
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
  friend bool operator==(const BlockAllocator&, const BlockAllocator&) noexcept { return true; }
};

// Bytes of a page in blocks of the allocator above.
using BlockBytes = std::vector<uint8_t, BlockAllocator<uint8_t>>;

}  // namespace plat::memory
