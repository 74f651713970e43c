#include <plat/large_block.h>

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstring>

namespace {

using plat::memory::allocateBlock;
using plat::memory::allocateZeroedBlock;
using plat::memory::BlockAllocator;
using plat::memory::BlockBytes;
using plat::memory::kLargeBlockBytes;

bool allZero(const void* p, size_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  return std::all_of(b, b + n, [](uint8_t v) { return v == 0; });
}

// Sizes on either side of the large-block threshold, and none at all.
TEST(LargeBlock, ZeroedBlocksOfEverySizeAreHeapBlocksOfAtLeastTheirSize) {
  for (size_t bytes : {size_t{0}, size_t{1}, size_t{4095}, kLargeBlockBytes - 1, kLargeBlockBytes,
                       kLargeBlockBytes + 12345, size_t{26} << 20}) {
    SCOPED_TRACE(bytes);
    // Memory given back dirty must come back zeroed: fill a block of the
    // same size first, so that the heap is likely to hand it out again.
    void* dirty = allocateBlock(bytes);
    ASSERT_NE(dirty, nullptr);
    std::memset(dirty, 0xA5, bytes);
    std::free(dirty);
    void* p = allocateZeroedBlock(bytes);
    ASSERT_NE(p, nullptr);
    EXPECT_GE(malloc_usable_size(p), std::max<size_t>(bytes, 1));
    EXPECT_TRUE(allZero(p, bytes));
    if (bytes >= kLargeBlockBytes) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % (size_t{2} << 20), 0u);
    }
    // The whole block is writable, then realloc and free take it as theirs.
    std::memset(p, 1, std::max<size_t>(bytes, 1));
    p = std::realloc(p, std::max<size_t>(bytes, 1) + 100);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(static_cast<uint8_t*>(p)[0], 1);
    std::free(p);
  }
}

TEST(LargeBlock, ImpossibleSizesGiveNoBlock) {
  EXPECT_EQ(allocateBlock(SIZE_MAX - 4096), nullptr);
  EXPECT_EQ(allocateZeroedBlock(SIZE_MAX - 4096), nullptr);
  EXPECT_THROW(BlockAllocator<uint8_t>().allocate(SIZE_MAX / 2), std::bad_alloc);
}

TEST(LargeBlock, VectorsOfAPageTakeLargeBlocks) {
  BlockBytes page(size_t{6} << 20, 7);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(page.data()) % (size_t{2} << 20), 0u);
  EXPECT_EQ(page.back(), 7);
  BlockBytes copy = page;
  EXPECT_EQ(copy, page);
}

}  // namespace
