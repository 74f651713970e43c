/*
 * Checks the life of a handle: the block it names starts zeroed, can be locked repeatedly at the
 * same contents, and is gone once freed.
 */
#include <plat/global_memory.h>

#include <gtest/gtest.h>

namespace {

using plat::memory::Global;
using plat::memory::globalAlloc;
using plat::memory::globalFree;
using plat::memory::globalLock;
using plat::memory::globalSize;

TEST(GlobalMemory, HandlesNameZeroedBlocksUntilFreed) {
  // Zero bytes still give a handle of their own that locks to a non-null address.
  const Global a = globalAlloc(10), b = globalAlloc(0);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_NE(a, b);
  EXPECT_EQ(globalSize(a), 10u);
  EXPECT_EQ(globalSize(b), 0u);
  ASSERT_NE(globalLock(b), nullptr);
  uint8_t* p = globalLock(a);
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(p[i], 0);
  p[9] = 7;
  EXPECT_EQ(globalLock(a)[9], 7);
  globalFree(a);
  globalFree(a);  // a second free is ignored
  EXPECT_EQ(globalLock(a), nullptr);
  EXPECT_EQ(globalSize(a), 0u);
  EXPECT_EQ(globalLock(0), nullptr);
  globalFree(b);
}

}  // namespace
