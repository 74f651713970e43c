// The jump list: texts good and bad, ranges kept ascending without
// overlaps, and where previous and next go in jump mode.
#include <gtest/gtest.h>

#include "protocol/page_jump.h"

namespace {

using zel::pagejump::JumpList;
using zel::pagejump::Range;

// A caret with nothing behind it counts as a range only when a comma follows: 3^ gives nothing but
// 3^,7 gives 3 to 7. A reversed range keeps its first page, so 9^4 is 9 alone, and numbers too
// large stop at 2147483647.
TEST(ZelPageJump, TextsAreReadWithBoundsIntoAscendingRanges) {
  struct Case {
    const char* text;
    std::vector<Range> ranges;
  } cases[] = {
      {"1,3^5,12", {{1, 1}, {3, 5}, {12, 12}}},
      {"", {}},
      {",", {}},
      {"^", {}},
      {"2, 5", {{2, 2}, {5, 5}}},
      {"3^", {}},
      {"3^,7", {{3, 7}}},
      {"-4", {}},
      {"0", {}},
      {"0^5", {{5, 5}}},
      {"9^4", {{9, 9}}},
      {"4^5^6", {{4, 6}}},
      {"x7,8y", {{8, 8}}},
      {"99999999999^3", {{2147483647, 2147483647}}},
      // Not ascending, overlapping and touching ranges: merged in order.
      {"12,3^5,1", {{1, 1}, {3, 5}, {12, 12}}},
      {"3^6,5^9,2", {{2, 9}}},
      {"7,7,7", {{7, 7}}},
      {"10^12,1^20", {{1, 20}}},
      {"5,1^3,8^9,4", {{1, 5}, {8, 9}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    JumpList list;
    // If the old range survived, 40 to 41 would appear in every result, including the empty ones.
    list.addRange(40, 41);  // a new text replaces the list
    list.setFromText(c.text);
    EXPECT_EQ(list.ranges(), c.ranges);
  }
  // A token longer than 127 characters keeps its first 127.
  JumpList list;
  // Even cut to 127 digits the number is far above the limit, so it is held at 2147483647 and
  // sorts behind the 3.
  list.setFromText("12" + std::string(200, '0') + ",3");
  EXPECT_EQ(list.ranges(), (std::vector<Range>{{3, 3}, {2147483647, 2147483647}}));
}

TEST(ZelPageJump, JumpModeNavigationFollowsTheRanges) {
  JumpList list;
  list.setFromText("3^5,9");
  // Page 7 is two pages from both 5 and 9; on a tie the earlier range wins.
  EXPECT_EQ(list.findNearest(7), 0);
  EXPECT_EQ(list.findNearest(1), 0);
  EXPECT_EQ(list.findNearest(11), 1);
  EXPECT_EQ(list.findContaining(4), 0);
  EXPECT_EQ(list.findContaining(7), -1);
  struct Case {
    int32_t page;
    // No value means there is nowhere to go. From 5, the end of its range, next leaps to 9; from
    // 7, outside the ranges, previous goes to 5, the end of the range before.
    std::optional<int32_t> next, previous;
    bool previousOn, nextOn;
  } cases[] = {
      {4, 5, 3, true, true},
      {5, 9, 4, true, true},
      {9, std::nullopt, 5, true, false},
      {7, 9, 5, true, true},
      {1, 3, std::nullopt, false, true},
      {3, 4, std::nullopt, false, true},
      {11, std::nullopt, 9, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    EXPECT_EQ(list.nextTarget(c.page, 12), c.next);
    EXPECT_EQ(list.previousTarget(c.page), c.previous);
    EXPECT_EQ(list.buttonStates(c.page).previous, c.previousOn);
    EXPECT_EQ(list.buttonStates(c.page).next, c.nextOn);
  }
  list.setFromText("3^12");
  EXPECT_EQ(list.nextTarget(11, 12), 12);
  // The range reaches 12, but the second argument limits the target to a document of 11 pages.
  EXPECT_EQ(list.nextTarget(11, 11), std::nullopt);  // beyond the document
  JumpList empty;
  EXPECT_EQ(empty.findNearest(3), -1);
  EXPECT_EQ(empty.nextTarget(3, 9), std::nullopt);
  EXPECT_EQ(empty.previousTarget(3), std::nullopt);
  EXPECT_FALSE(empty.buttonStates(3).previous || empty.buttonStates(3).next);
}

}  // namespace
