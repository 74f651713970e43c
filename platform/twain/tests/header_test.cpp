// The container sizes of the TWAIN header, which sources use to check an
// application's container against its block before reading it.
#include <plat/twain.h>

#include <gtest/gtest.h>

namespace {

TEST(TwainHeader, ContainerSizesFollowThePublishedLayouts) {
  struct Case {
    TW_UINT16 conType, itemType;
    uint64_t items, size;
  };
  const Case cases[] = {
      {TWON_ONEVALUE, TWTY_BOOL, 1, 6},
      {TWON_ONEVALUE, TWTY_FIX32, 1, 6},
      {TWON_ONEVALUE, TWTY_FRAME, 1, 18},  // the item in place of Item
      {TWON_RANGE, TWTY_UINT8, 0, 22},
      {TWON_ENUMERATION, TWTY_UINT16, 3, 20},
      {TWON_ENUMERATION, TWTY_STR32, 2, 82},
      {TWON_ARRAY, TWTY_UINT16, 25, 56},
      {TWON_ARRAY, TWTY_INT32, 0xffffffffu, 6 + 4 * 0xffffffffull},  // no 32-bit wrap
      {TWON_ARRAY, 0x00ff, 1, 0},                                     // unknown item type
      {TWON_DONTCARE16, TWTY_UINT16, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.conType << "/" << c.itemType << " x" << c.items);
    EXPECT_EQ(twContainerSize(c.conType, c.itemType, c.items), c.size);
  }
  TW_HANDLE h = twGlobalAlloc(20);
  EXPECT_GE(twGlobalSize(h), 20u);
  EXPECT_EQ(twGlobalSize(nullptr), 0u);
  twGlobalFree(h);
}

}  // namespace
