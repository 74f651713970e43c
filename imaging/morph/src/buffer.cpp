/*
 * Gets and frees the single memory block behind a Buffer, from the heap below 256 KiB and from an
 * anonymous mapping at or above that; mapped_ records which, so that release() uses the matching
 * call.
 */
#include <sys/mman.h>

#include <cstdlib>

#include "image.h"

namespace morph {

namespace {
constexpr uint64_t kMapped = uint64_t(256) << 10;
constexpr uint64_t kLargest = uint64_t(1) << 40;
}  // namespace

bool Buffer::allocate(uint64_t bytes, bool zero) {
  release();
  if (bytes > kLargest) return false;
  if (bytes >= kMapped) {
    // Anonymous mappings come zero-filled.
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (p == MAP_FAILED) return false;
    data_ = static_cast<uint8_t*>(p);
    mapped_ = true;
  } else {
    // A size of zero still asks for one byte, so data_ is non-null after success.
    data_ = static_cast<uint8_t*>(zero ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1));
    if (!data_) return false;
    mapped_ = false;
  }
  size_ = bytes;
  return true;
}

void Buffer::release() {
  if (!data_) return;
  if (mapped_) munmap(data_, size_);
  else std::free(data_);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace morph
