/*
 * Checks icMaskingBySpecificationColor, which paints an area in place, either solid for a first
 * argument of 0 or like a marker for 1. The helper runs one call on a copy of a picture and also
 * checks that the bytes outside the area stay as they were. Its results are compared with worked
 * values and then serve as the reference for the other layouts. The colour is given as red, green
 * and blue whatever the area's type or byte order.
 */
#include <gtest/gtest.h>
#include <retouch/ic_functions.h>

#include "test_areas.h"

namespace {

using ictest::Picture;

// Paints `pic` laid out plainly and returns the result.
Picture paint(const Picture& pic, int16_t marker, std::array<uint8_t, 3> colour, const ictest::Layout& l = {}) {
  ictest::Area a(pic, l);
  EXPECT_EQ(icMaskingBySpecificationColor(marker, colour.data(), &a.info, nullptr), IC_OK);
  EXPECT_TRUE(a.outsideIntact());
  return a.read();
}

TEST(Masking, FullColourFillAndMarker) {
  Picture p(IC_RGB16M, 3, 1);
  p.px = {0xC80300, 0xFFFFFF, 0x286440};
  EXPECT_EQ(paint(p, 1, {255, 255, 255}).px, p.px);
  // The marker turns a channel x above the colour's c into (x + 3 * c) / 4 without the fraction
  // and leaves the others alone. For c = 64, 200 becomes 392 / 4 = 98, or 0x62, while 3 stays 3.
  EXPECT_EQ(paint(p, 1, {0, 0, 0}).px, (std::vector<uint32_t>{0x320000, 0x3F3F3F, 0x0A1910}));
  EXPECT_EQ(paint(p, 1, {64, 64, 64}).px, (std::vector<uint32_t>{0x620300, 0x6F6F6F, 0x284940}));
  EXPECT_EQ(paint(p, 0, {255, 0, 0}).px, (std::vector<uint32_t>{0xFF0000, 0xFF0000, 0xFF0000}));
  ictest::Area bgr(p, {false, 0, 0, true});
  const uint8_t red[3] = {255, 0, 0};
  ASSERT_EQ(icMaskingBySpecificationColor(0, red, &bgr.info, nullptr), IC_OK);
  // In this layout blue comes first in memory, so the red of the colour lands in the third byte.
  EXPECT_EQ((std::vector<int>{bgr.bytes[0], bgr.bytes[1], bgr.bytes[2]}), (std::vector<int>{0, 0, 255}));
}

TEST(Masking, GreyEightColoursAndBlackAndWhite) {
  // Grey levels and cube corners of the colour: (127, 200, 127) is 152 and
  // green, (128, 128, 128) is 128 and white, (127, 127, 127) is 127 and black.
  Picture g(IC_GRAY256, 3, 1);
  g.px = {10, 200, 152};
  EXPECT_EQ(paint(g, 0, {127, 200, 127}).px, (std::vector<uint32_t>{152, 152, 152}));
  // The marker rule works on the colour's grey level, 152: 200 becomes (200 + 456) / 4 = 164, and
  // 10 and 152 are not above it.
  EXPECT_EQ(paint(g, 1, {127, 200, 127}).px, (std::vector<uint32_t>{10, 164, 152}));
  Picture e(IC_RGB8, 4, 1);
  e.px = {7, 3, 2, 9};
  EXPECT_EQ(paint(e, 0, {127, 200, 127}).px, (std::vector<uint32_t>{2, 2, 2, 2}));
  // Here the marker keeps only the bits that pixel and colour share: 7 & 1 is 1 and 2 & 1 is 0.
  EXPECT_EQ(paint(e, 1, {255, 0, 0}).px, (std::vector<uint32_t>{1, 1, 0, 1}));
  Picture b = ictest::randomPicture(IC_BW, 13, 2, 1);
  // One-bit areas come out the same for both flags: the whole area takes the colour's black or
  // white.
  for (int16_t flag : {0, 1}) {
    for (uint32_t v : paint(b, flag, {128, 128, 128}, {false, 3, 1}).px) EXPECT_EQ(v, 1u);
    for (uint32_t v : paint(b, flag, {127, 127, 127}, {true, 5, 0}).px) EXPECT_EQ(v, 0u);
  }
}

TEST(Masking, EveryLayoutAndProgress) {
  for (uint16_t type : ictest::Types{IC_BW, IC_GRAY256, IC_RGB8, IC_RGB16M}) {
    for (int16_t flag : {0, 1}) {
      Picture pic = ictest::randomPicture(type, 11, 3, type + flag);
      Picture want = paint(pic, flag, {90, 180, 30});
      for (const auto& l : ictest::allLayouts()) {
        ictest::ProgressLog::steps().clear();
        ictest::Area a(pic, l);
        const uint8_t colour[3] = {90, 180, 30};
        ASSERT_EQ(icMaskingBySpecificationColor(flag, colour, &a.info, ictest::ProgressLog::record), IC_OK);
        EXPECT_EQ(a.read(), want) << type << " " << ictest::describe(l);
        EXPECT_TRUE(a.outsideIntact()) << type << " " << ictest::describe(l);
        // Three lines log 50 / 3 and 100 / 3 rounded, and nothing for the last line.
        EXPECT_EQ(ictest::ProgressLog::steps(), (std::vector<int>{17, 33}));
      }
    }
  }
  const uint8_t colour[3] = {1, 2, 3};
  for (uint16_t type : ictest::Types{IC_GRAY16, IC_RGB16, IC_RGB256, 7}) {
    ictest::Area a(IC_GRAY256, 3, 3);
    a.info.wImgType = type;
    EXPECT_EQ(icMaskingBySpecificationColor(0, colour, &a.info, nullptr), IC_REFUSED);
    EXPECT_TRUE(a.unchanged());
  }
}

}  // namespace
