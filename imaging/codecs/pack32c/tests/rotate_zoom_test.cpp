// RAW2ROTATE on bands of a page and RAW2ZOOM in blocks.
#include <gtest/gtest.h>
#include <pack32c/pack32c.h>
#include <testkit/pages.h>

#include <algorithm>
#include <vector>

#include "codec_run.h"

namespace pack32c {
namespace {

// Turns a whole page by 90 degrees band by band, the way the viewer does.
testkit::Page turnRight(const testkit::Page& src) {
  testkit::Page dst = testkit::blankPage(src.height, src.width);
  // Only whole bands of eight lines are turned, so the page height has to be a multiple of 8.
  for (int b = 0; b < src.height / 8; ++b) {
    RAW2ROTATESTR r{};
    r.Angle = 90;
    r.lpSrcBuff = const_cast<uint8_t*>(src.row(8 * b));
    // The pitches are given in bits, hence the stride times 8.
    r.PitchSrcBuff = uint16_t(src.stride * 8);
    r.HeightSrcBuff = 8;
    // Each band becomes one byte column, filled from the right because the top of the page ends up
    // at the right edge. With 48 lines there are six bands: band 0 goes to byte 5 and band 5 to
    // byte 0.
    r.lpDstBuff = dst.bits.data() + (src.height / 8 - 1 - b);
    r.PitchDstBuff = uint16_t(dst.stride * 8);
    r.RotateWidth = uint16_t(src.width);
    EXPECT_EQ(RAW2ROTATE(&r), CODEC_DONE);
  }
  return dst;
}

TEST(Rotate, APageTurnedRightBandByBand) {
  testkit::Page page = testing::textPiece(64, 48, 3);
  testkit::Page right = turnRight(page);
  // Pixel (x, y) moves to column 47 - y of row x, so the top left corner lands at the top right.
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(right.black(47 - y, x), page.black(x, y)) << x << "," << y;
}

TEST(Rotate, RefusesOtherAnglesAndWidths) {
  std::vector<uint8_t> src(8, 0xFF), dst(8, 0);
  RAW2ROTATESTR r{0, 0, src.data(), 8, 8, dst.data(), 8, 8};
  // 0 and 360 are refused too, although they would leave the picture as it is.
  for (uint16_t angle : {0, 45, 360}) {
    r.Angle = angle;
    EXPECT_EQ(RAW2ROTATE(&r), CODEC_BAD_COMMAND);
  }
  r.Angle = 90;
  // The angle is valid by now, so the refusal is down to the width, which is no multiple of 8.
  r.RotateWidth = 12;
  EXPECT_EQ(RAW2ROTATE(&r), CODEC_BAD_COMMAND);
  // The source is all ones, so a refused call that had turned anything would have left black here.
  EXPECT_EQ(dst, std::vector<uint8_t>(8, 0));
}

struct Zoom {
  testkit::Page out;
  int moreInput = 0, outputFull = 0;
  uint32_t last = 0;
};

// Drives RAW2ZOOM to its end, handing it the next source or destination block whenever it returns
// for one, and counts both kinds of return. The same record serves all calls, since its Command
// carries the state from one to the next.
Zoom zoom(const testkit::Page& src, int dstWidth, int dstHeight, int srcBlock, int dstBlock) {
  Zoom z;
  z.out = testkit::blankPage(dstWidth, dstHeight);
  // A pattern rather than white, so that a line RAW2ZOOM fails to write does not pass for a white
  // one.
  std::fill(z.out.bits.begin(), z.out.bits.end(), 0xA5);
  std::vector<uint16_t> odd(size_t(src.width) + 5), even(size_t(src.width) + 5);
  std::vector<uint8_t> copy(z.out.stride);
  RAW2ZOOMSTR r{};
  r.lpSrcBuff = const_cast<uint8_t*>(src.bits.data());
  r.PitchSrcBuff = uint16_t(src.stride * 8);
  r.HeightSrcBuff = uint16_t(std::min(srcBlock, src.height));
  r.SrcWidth = uint16_t(src.width);
  r.SrcHeight = uint16_t(src.height);
  r.lpDstBuff = z.out.bits.data();
  r.PitchDstBuff = uint16_t(z.out.stride * 8);
  r.HeightDstBuff = uint16_t(dstBlock);
  r.DstWidth = uint16_t(dstWidth);
  r.DstHeight = uint16_t(dstHeight);
  r.lpChangesOdd = odd.data();
  r.lpChangesEven = even.data();
  r.lpLineCopy = copy.data();
  int srcAt = 0, dstAt = 0;
  for (int guard = 0; guard < 100000; ++guard) {
    z.last = RAW2ZOOM(&r);
    EXPECT_EQ(r.Command, z.last);
    if (z.last == CODEC_MORE_INPUT) {
      ++z.moreInput;
      // Steps by the height of the block just used, so this must come before HeightSrcBuff is set
      // for the next. With 40 lines in blocks of 7 the last block has 5.
      srcAt += r.HeightSrcBuff;
      r.lpSrcBuff = const_cast<uint8_t*>(src.row(srcAt));
      r.HeightSrcBuff = uint16_t(std::min(srcBlock, src.height - srcAt));
    } else if (z.last == CODEC_OUTPUT_FULL) {
      ++z.outputFull;
      dstAt += r.HeightDstBuff;
      r.lpDstBuff = z.out.row(dstAt);
      r.HeightDstBuff = uint16_t(std::min(dstBlock, dstHeight - dstAt));
    } else {
      break;
    }
  }
  return z;
}

TEST(Zoom, EqualSizesCopy) {
  testkit::Page page = testing::textPiece(300, 40, 2);
  // Blocks of 7 and 5 lines run out at different places, so the two kinds of return interleave.
  auto z = zoom(page, 300, 40, 7, 5);
  EXPECT_EQ(z.last, CODEC_DONE);
  EXPECT_TRUE(z.out.samePixels(page));
}

TEST(Zoom, HeightsHalvedDoubledAndByThirds) {
  testkit::Page page = testkit::noisePage({40, 12}, 3, 0.5);
  auto half = zoom(page, 40, 6, 5, 100);
  for (int y = 0; y < 6; ++y)
    EXPECT_TRUE(std::equal(page.row(2 * y + 1), page.row(2 * y + 1) + 5, half.out.row(y))) << "odd lines kept";
  auto twice = zoom(page, 40, 24, 12, 1);
  // The 24th line ends the image with CODEC_DONE instead, which leaves 23.
  EXPECT_EQ(twice.outputFull, 23) << "one return after every destination line, repeats included";
  for (int y = 0; y < 24; ++y) EXPECT_TRUE(std::equal(page.row(y / 2), page.row(y / 2) + 5, twice.out.row(y)));
  testkit::Page three = testkit::noisePage({16, 3}, 4, 0.5);
  auto thirds = zoom(three, 16, 2, 3, 2);
  EXPECT_TRUE(std::equal(three.row(1), three.row(1) + 2, thirds.out.row(0)));
  EXPECT_EQ(thirds.out.row(1)[0], 0);
  EXPECT_EQ(thirds.out.row(1)[1], 0);
  EXPECT_EQ(thirds.last, CODEC_DONE);
}

TEST(Zoom, WidthsScaleRuns) {
  testkit::Page page = testkit::blankPage(16, 1);
  for (int x = 4; x < 8; ++x) page.setBlack(x, 0);
  auto wide = zoom(page, 32, 1, 1, 1);
  for (int x = 0; x < 32; ++x) EXPECT_EQ(wide.out.black(x, 0), x >= 8 && x < 16) << x;
  page.setBlack(15, 0);
  // The run from 4 to 8 shrinks to 2 to 4, while the single black pixel at 15 leaves nothing in
  // the eight-pixel line.
  auto narrow = zoom(page, 8, 1, 1, 1);
  for (int x = 0; x < 8; ++x)
    EXPECT_EQ(narrow.out.black(x, 0), x >= 2 && x < 4) << x;  // position 16 maps past the line
}

TEST(Zoom, RefusedCommands) {
  // The buffer pointers are null throughout, so each command has to be refused before any pixel is
  // touched.
  RAW2ZOOMSTR r{};
  r.Command = 7;
  EXPECT_EQ(RAW2ZOOM(&r), CODEC_BAD_COMMAND);
  r.Command = CODEC_MORE_INPUT;  // never started
  EXPECT_EQ(RAW2ZOOM(&r), CODEC_BAD_COMMAND);
  r.Command = CODEC_START;  // SrcHeight 0
  EXPECT_EQ(RAW2ZOOM(&r), CODEC_BAD_COMMAND);
}

}  // namespace
}  // namespace pack32c
