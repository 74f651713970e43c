/*
 * Checks block transfers and stretches between small surfaces. Most tests draw a source by hand,
 * transfer it through a DeviceContext on the target, and compare the outcome as rows of '#' and
 * '.', as single pixels or as a count of black ones. The last test compares a whole page with a
 * stored picture, so it also notices changes in the drawing calls that prepare its source.
 */
#include <gtest/gtest.h>
#include <plat/gfx.h>

#include <cstring>

#include "golden.h"

using plat::gfx::Brush;
using plat::gfx::DeviceContext;
using plat::gfx::HatchStyle;
using plat::gfx::kBlack;
using plat::gfx::kWhite;
using plat::gfx::Pen;
using plat::gfx::PenStyle;
using plat::gfx::PixelFormat;
using plat::gfx::Rgb;
using plat::gfx::Rop;
using plat::gfx::RowOrder;
using plat::gfx::StretchMode;
using plat::gfx::Surface;
using gfxtest::blackCount;
using gfxtest::picture;

namespace {

// 1-bit surfaces from rows of '#' and '.'.
Surface mono(std::initializer_list<const char*> rows) {
  // The first row sets the width, so later rows must be at least as long. Characters other than
  // '#' become white.
  int w = int(std::strlen(*rows.begin())), h = int(rows.size());
  Surface s = Surface::create(w, h, PixelFormat::Mono1, RowOrder::TopDown, 1);
  int y = 0;
  for (const char* r : rows) {
    for (int x = 0; x < w; ++x) s.setPixel(x, y, r[x] == '#' ? kBlack : kWhite);
    ++y;
  }
  return s;
}

}  // namespace

TEST(Blit, RasterOperationsTreatWhiteAsAllOnes) {
  Surface src = mono({"##..##..##..##..##.."});
  // With white as ones, SrcAnd leaves black where either side is black and SrcPaint only where
  // both are. SrcInvert turns equal pixels black, since 1 ^ 1 and 0 ^ 0 are both 0.
  struct Case {
    Rop rop;
    const char* result;  // of "..##..##..##..##" on a target of "####....####...."
  } cases[] = {
      {Rop::SrcCopy, "..##..##..##..##\n"},   {Rop::SrcAnd, "####..######..##\n"},
      {Rop::SrcPaint, "..##......##....\n"},  {Rop::SrcInvert, "..####....####..\n"},
      {Rop::DstInvert, "....####....####\n"}, {Rop::NotSrcCopy, "##..##..##..##..\n"},
      {Rop::Blackness, "################\n"}, {Rop::Whiteness, "................\n"},
  };
  for (const Case& c : cases) {
    // Unaligned on both sides, so that the shifted byte path is covered.
    Surface dst = mono({"x####....####....x"});
    dst.setPixel(0, 0, kWhite);
    dst.setPixel(17, 0, kWhite);
    DeviceContext dc(dst);
    ASSERT_TRUE(dc.bitBlt(1, 0, 16, 1, src, 2, 0, c.rop)) << std::hex << uint32_t(c.rop);
    EXPECT_EQ(picture(dst, {1, 0, 17, 1}), c.result) << std::hex << uint32_t(c.rop);
    EXPECT_EQ(picture(dst, {0, 0, 1, 1}) + picture(dst, {17, 0, 18, 1}), ".\n.\n") << "outside untouched";
  }
  Surface dst = mono({"...."});
  DeviceContext dc(dst);
  EXPECT_FALSE(dc.bitBlt(0, 0, 4, 1, src, 0, 0, Rop(0x00F00021))) << "pattern operations are refused";
}

TEST(Blit, ConversionsBetweenFormatsUseTheContextColours) {
  Surface src = mono({"#.#."});
  Surface colour = Surface::create(4, 1, PixelFormat::Bgr24);
  DeviceContext dc(colour);
  // A 1-bit source has no colours of its own: its black pixels take the text colour and its white
  // ones the background colour, hence red and then blue below.
  dc.setTextColour(Rgb{255, 0, 0});
  dc.setBackgroundColour(Rgb{0, 0, 255});
  ASSERT_TRUE(dc.bitBlt(0, 0, 4, 1, src, 0, 0, Rop::SrcCopy));
  EXPECT_EQ(colour.pixel(0, 0), (Rgb{255, 0, 0}));
  EXPECT_EQ(colour.pixel(1, 0), (Rgb{0, 0, 255}));

  // Colour to 1 bit: the source context's background colour becomes white.
  Surface picture = Surface::create(3, 1, PixelFormat::Bgr24);
  // The third pixel keeps the white of a new surface. It comes out black in the first transfer,
  // where only (250, 250, 0) counts as background, and white in the second.
  picture.setPixel(0, 0, Rgb{200, 200, 200});
  picture.setPixel(1, 0, Rgb{250, 250, 0});
  DeviceContext pictureDc(picture);
  pictureDc.setBackgroundColour(Rgb{250, 250, 0});
  Surface page = Surface::create(3, 1, PixelFormat::Mono1);
  DeviceContext pageDc(page);
  ASSERT_TRUE(pageDc.bitBlt(0, 0, 3, 1, pictureDc, 0, 0, Rop::SrcCopy));
  EXPECT_EQ(gfxtest::picture(page, page.bounds()), "#.#\n");
  ASSERT_TRUE(pageDc.bitBlt(0, 0, 3, 1, picture, 0, 0, Rop::SrcCopy));
  EXPECT_EQ(gfxtest::picture(page, page.bounds()), "##.\n") << "a plain surface's background is white";
}

TEST(Blit, SameFormatCopiesKeepEveryPixelAcrossRowOrdersAndOffsets) {
  for (PixelFormat format : {PixelFormat::Bgr24, PixelFormat::Grey8}) {
    Surface src = Surface::create(5, 4, format, RowOrder::BottomUp);
    for (int y = 0; y < 4; ++y) {
      // The channels reach at most 160 and 180, so no source pixel is white and a copied pixel
      // can't be mistaken for an untouched one.
      for (int x = 0; x < 5; ++x) src.setPixel(x, y, Rgb{uint8_t(40 * x), uint8_t(40 * x), uint8_t(60 * y)});
    }
    Surface dst = Surface::create(6, 5, format);
    DeviceContext dc(dst);
    // Partly outside the target: only what both hold is copied.
    ASSERT_TRUE(dc.bitBlt(2, 1, 5, 5, src, 1, 1, Rop::SrcCopy));
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 6; ++x) {
        // Source column 1 lands in target column 2, hence x - 1 below. Rows keep their number, and
        // row 4 stays white because the source ends at row 3.
        bool copied = x >= 2 && y >= 1 && y < 4;
        EXPECT_EQ(dst.pixel(x, y), copied ? src.pixel(x - 1, y) : kWhite) << x << "," << y;
      }
    }
  }
}

TEST(Blit, OverlappingTransfersReadTheOldPixels) {
  Surface s = mono({"##......"});
  DeviceContext dc(s);
  // Copying pixel by pixel from the left, without regard to the overlap, would read pixels just
  // written and smear black over the whole row.
  ASSERT_TRUE(dc.bitBlt(1, 0, 7, 1, s, 0, 0, Rop::SrcCopy));
  EXPECT_EQ(picture(s, s.bounds()), "###.....\n");
}

TEST(Stretch, SamplingModes) {
  // Halving makes each target pixel cover a 2 x 2 block. The black pixels sit at even coordinates,
  // while the centre samples fall on 1 and 3: (2 * 0 + 1) * 4 / 4 = 1 and (2 * 1 + 1) * 4 / 4 = 3.
  // Nearest therefore misses both.
  Surface src = mono({"#...", "....", "..#.", "...."});
  struct Case {
    StretchMode mode;
    const char* result;
  } cases[] = {
      {StretchMode::BlackOnWhite, "#.\n.#\n"},  // shrinking keeps every black pixel
      {StretchMode::Nearest, "..\n..\n"},       // the pixels under the centres are white
  };
  for (const Case& c : cases) {
    Surface dst = Surface::create(2, 2, PixelFormat::Mono1);
    DeviceContext dc(dst);
    dc.setStretchMode(c.mode);
    ASSERT_TRUE(dc.stretchBlt(dst.bounds(), src, src.bounds(), Rop::SrcCopy));
    EXPECT_EQ(picture(dst, dst.bounds()), c.result) << int(c.mode);
  }
  // Enlarging repeats pixels in every mode but halftone.
  Surface big = Surface::create(8, 2, PixelFormat::Mono1);
  DeviceContext dc(big);
  // Four columns spread over eight, so target columns 0 and 1 both sample source column 0, and
  // both target rows sample the single source row.
  ASSERT_TRUE(dc.stretchBlt(big.bounds(), src, {0, 0, 4, 1}, Rop::SrcCopy));
  EXPECT_EQ(picture(big, big.bounds()), "##......\n##......\n");
  EXPECT_FALSE(dc.stretchBlt(big.bounds(), src, {0, 0, 5, 1}, Rop::SrcCopy)) << "outside the source";
}

TEST(Stretch, HalftoneAveragesAndDithers) {
  // Pure pages stay pure; a fine checkerboard halved becomes mid grey.
  Surface black = Surface::create(64, 64, PixelFormat::Mono1);
  black.fill(kBlack);
  // These sizes widen one way and shrink the other by uneven ratios, so source pixels are shared
  // between neighbours. A mean of 0 still never exceeds the lowest dither threshold, 2, and the
  // page stays fully black.
  Surface dst = Surface::create(97, 41, PixelFormat::Mono1);
  DeviceContext dc(dst);
  dc.setStretchMode(StretchMode::Halftone);
  ASSERT_TRUE(dc.stretchBlt(dst.bounds(), black, black.bounds(), Rop::SrcCopy));
  EXPECT_EQ(blackCount(dst, dst.bounds()), 97 * 41);

  Surface checker = Surface::create(64, 64, PixelFormat::Mono1);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) checker.setPixel(x, y, (x + y) % 2 ? kBlack : kWhite);
  }
  Surface grey = Surface::create(32, 32, PixelFormat::Grey8);
  DeviceContext greyDc(grey);
  greyDc.setStretchMode(StretchMode::Halftone);
  ASSERT_TRUE(greyDc.stretchBlt(grey.bounds(), checker, checker.bounds(), Rop::SrcCopy));
  // Two white pixels in four average 127.5, and the mean rounds to the nearest whole number, with
  // halves going up.
  EXPECT_EQ(grey.row(10)[10], 128);
  Surface half = Surface::create(32, 32, PixelFormat::Mono1);
  DeviceContext halfDc(half);
  halfDc.setStretchMode(StretchMode::Halftone);
  ASSERT_TRUE(halfDc.stretchBlt(half.bounds(), checker, checker.bounds(), Rop::SrcCopy));
  // A grey of 128 is white only above its threshold. Matrix entries 0 to 31 give thresholds up to
  // 126, and 32 to 63 start at 130, so half of each 8 x 8 tile is black. The 32 x 32 target holds
  // 16 whole tiles, which makes the count exact.
  EXPECT_EQ(blackCount(half, half.bounds()), 32 * 32 / 2);
}

TEST(Stretch, HalftoneGolden) {
  // A page widened by 2 % as fax pages are before they are sent, and a grey ramp
  // halftoned into 1 bit.
  Surface src = Surface::create(100, 40, PixelFormat::Mono1, RowOrder::TopDown, 1);
  DeviceContext srcDc(src);
  srcDc.setPen(Pen{PenStyle::Solid, 1, kBlack});
  srcDc.setBrush(Brush::hollow());
  srcDc.rectangle({0, 0, 100, 40});
  srcDc.ellipse({10, 5, 50, 35});
  srcDc.fillRect({60, 10, 90, 30}, Brush::hatched(HatchStyle::DiagCross, kBlack));
  Surface ramp = Surface::create(128, 20, PixelFormat::Grey8);
  for (int y = 0; y < 20; ++y) {
    // Writes the grey bytes directly, from 0 on the left to 254 on the right.
    for (int x = 0; x < 128; ++x) ramp.row(y)[x] = uint8_t(x * 2);
  }
  Surface dst = Surface::create(160, 110, PixelFormat::Mono1, RowOrder::TopDown, 1);
  DeviceContext dc(dst);
  dc.setStretchMode(StretchMode::Halftone);
  // The three target rectangles don't overlap, and the gaps keep the white of a new surface. The
  // dither pattern follows surface coordinates, so moving a rectangle can change its dots as well
  // as its place and would then need a new stored picture.
  ASSERT_TRUE(dc.stretchBlt({0, 0, 102, 40}, src, src.bounds(), Rop::SrcCopy));
  ASSERT_TRUE(dc.stretchBlt({0, 44, 150, 104}, src, {0, 0, 100, 40}, Rop::SrcCopy));
  ASSERT_TRUE(dc.stretchBlt({104, 0, 160, 40}, ramp, ramp.bounds(), Rop::SrcCopy));
  EXPECT_TRUE(gfxtest::matchesGolden(dst, "halftone_stretch"));
}
