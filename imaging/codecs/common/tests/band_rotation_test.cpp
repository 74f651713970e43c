/*
 * Turns random 8-line bands with rotateBand and checks, pixel by pixel, where each one lands, and
 * that a refused angle leaves the output alone.
 */
#include <faxcodec/band_rotation.h>
#include <gtest/gtest.h>
#include <testkit/pages.h>

#include <vector>

namespace faxcodec {
namespace {

testkit::Page turned(const testkit::Page& band, unsigned angle) {
  // A quarter turn swaps the sides: a band 24 wide and 8 high becomes 8 wide and 24 high.
  const bool sideways = angle != 180;
  testkit::Page out = testkit::blankPage(sideways ? 8 : band.width, sideways ? band.width : 8);
  EXPECT_TRUE(rotateBand(angle, band.bits.data(), band.stride, out.bits.data(), out.stride, unsigned(band.width)));
  return out;
}

TEST(BandRotation, TurnsPixelsClockwiseAndBack) {
  testkit::Page band = testkit::noisePage({24, 8}, 11, 0.4);
  testkit::Page right = turned(band, 90), left = turned(band, 270), half = turned(band, 180);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 24; ++x) {
      // At 90 degrees the top left pixel (0, 0) lands at (7, 0), the top right.
      EXPECT_EQ(right.black(7 - y, x), band.black(x, y));
      EXPECT_EQ(left.black(y, 23 - x), band.black(x, y));
      EXPECT_EQ(half.black(23 - x, 7 - y), band.black(x, y));
    }
  }
  testkit::Page block = testkit::noisePage({8, 8}, 12, 0.5);
  EXPECT_TRUE(turned(turned(block, 90), 270).samePixels(block));
  EXPECT_TRUE(turned(turned(block, 180), 180).samePixels(block));
}

TEST(BandRotation, RefusesOtherAnglesWithoutWriting) {
  // The source is all black, so a write of its pixels would change the 0x11 fill.
  std::vector<uint8_t> src(8, 0xFF), dst(8, 0x11);
  for (unsigned angle : {0u, 45u, 360u}) EXPECT_FALSE(rotateBand(angle, src.data(), 1, dst.data(), 1, 8));
  EXPECT_EQ(dst, std::vector<uint8_t>(8, 0x11));
}

}  // namespace
}  // namespace faxcodec
