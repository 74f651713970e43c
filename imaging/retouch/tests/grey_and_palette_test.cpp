/*
 * Checks the conversions to grey levels, to two fixed colour palettes, and from windows of
 * black-and-white or eight-colour pixels. The tests wrap a library call in a lambda taking source
 * and destination and run it on small pictures with worked values. They then run it on random
 * pictures, where the result in the plain layout is the reference for the other layouts. Where the
 * sizes differ, only the shared rectangle may change, so the destination starts out with known
 * content. Full-colour pixels are written as 0xRRGGBB.
 */
#include <gtest/gtest.h>
#include <retouch/ic_functions.h>

#include "test_areas.h"

namespace {

using ictest::Picture;

// A one-line picture of the given values.
Picture line(uint16_t type, std::vector<uint32_t> v) {
  // The width is read from v before v is moved into px, so the picture's size and its pixel count
  // agree.
  Picture p(type, uint32_t(v.size()), 1);
  p.px = std::move(v);
  return p;
}

TEST(GreyAndPalette, SixteenGreyLevels) {
  auto f = [](const IC_MEMINFO* s, IC_MEMINFO* d) { return icImageTypeConvertTo16Gray(s, d, nullptr); };
  // The level is the grey value divided by 17 with the fraction dropped: 16 gives 0, 17 gives 1,
  // 254 gives 14, and only 255 reaches 15.
  Picture want = ictest::convertPlain(line(IC_GRAY256, {16, 17, 254, 255, 33, 34}), Picture(IC_GRAY16, 6, 1), f);
  EXPECT_EQ(want.px, (std::vector<uint32_t>{0, 1, 14, 15, 1, 2}));

  // A source larger than the destination one way and smaller the other.
  Picture src = ictest::randomPicture(IC_GRAY256, 9, 4, 1), before = ictest::randomPicture(IC_GRAY16, 7, 5, 2);
  // The expected picture starts as the old destination, and the loops fill only the 7 x 4 pixels
  // that both pictures have. Row 4 must therefore survive the conversion.
  Picture out = before;
  for (uint32_t r = 0; r < 4; ++r)
    for (uint32_t c = 0; c < 7; ++c) out.at(c, r) = src.at(c, r) / 17;
  ictest::expectEveryLayout(src, before, out, f);
}

TEST(GreyAndPalette, FullColourToGreyByMode) {
  Picture src = line(IC_RGB16M, {0xFFFFFF, 0x646464, 0x102030, 0x000000, 0xFF0000, 0x00FF00});
  auto mode = [](uint32_t m) {
    return [m](const IC_MEMINFO* s, IC_MEMINFO* d) { return icImageTypeConvertTo256Gray(m, s, d, nullptr); };
  };
  Picture before(IC_GRAY256, 6, 1);
  // Modes 1, 2 and 3 pick the red, green or blue channel unchanged, so 0x102030 gives 16, 32 and
  // 48 in turn.
  EXPECT_EQ(ictest::convertPlain(src, before, mode(1)).px, (std::vector<uint32_t>{255, 100, 16, 0, 255, 0}));
  EXPECT_EQ(ictest::convertPlain(src, before, mode(2)).px, (std::vector<uint32_t>{255, 100, 32, 0, 0, 255}));
  EXPECT_EQ(ictest::convertPlain(src, before, mode(3)).px, (std::vector<uint32_t>{255, 100, 48, 0, 0, 0}));
  Picture mixed = ictest::convertPlain(src, before, mode(7));
  // The values fit weights of 0.33, 0.34 and 0.33 with the fraction dropped: pure red is 84.15 and
  // gives 84, pure green 86.7 and gives 86. White must still come out as 255.
  EXPECT_EQ(mixed.px, (std::vector<uint32_t>{255, 100, 32, 0, 84, 86}));
  // Only the low 16 bits of the mode count, so 0x10002 acts as 2.
  EXPECT_EQ(ictest::convertPlain(src, before, mode(0x10002)).px, ictest::convertPlain(src, before, mode(2)).px);
  Picture rnd = ictest::randomPicture(IC_RGB16M, 8, 3, 5);
  ictest::expectEveryLayout(rnd, Picture(IC_GRAY256, 8, 3),
                            ictest::convertPlain(rnd, Picture(IC_GRAY256, 8, 3), mode(0)), mode(0));
}

TEST(GreyAndPalette, FixedColourPalettes) {
  auto to16 = [](const IC_MEMINFO* s, IC_MEMINFO* d) { return icImageTypeConvertTo16RGB(s, d, nullptr); };
  auto to256 = [](const IC_MEMINFO* s, IC_MEMINFO* d) { return icImageTypeConvertTo256RGB(s, d, nullptr); };
  Picture src = line(IC_RGB16M, {0xFF0000, 0x646464, 0x000064, 0xFFFFFF, 0xC8C800, 0x2A2BFF, 0x555556});
  // 0x55 and 0x56 lie on either side of a step. In 0x555556 red and green count as dark, so it
  // gets entry 6 just like 0x000064, while the equal channels of 0x646464 lead to entry 15.
  EXPECT_EQ(ictest::convertPlain(src, Picture(IC_RGB16, 7, 1), to16).px,
            (std::vector<uint32_t>{2, 15, 6, 14, 8, 6, 6}));
  // The index is red + 6 * green + 36 * blue, each channel reduced to a level 0..5 by v * 6 / 256
  // without its fraction. For 0x2A2BFF the levels are 0, 1 and 5, so the index is 6 + 180 = 186;
  // white gives 5 + 30 + 180 = 215.
  EXPECT_EQ(ictest::convertPlain(src, Picture(IC_RGB256, 7, 1), to256).px,
            (std::vector<uint32_t>{5, 86, 72, 215, 28, 186, 79}));
  Picture rnd = ictest::randomPicture(IC_RGB16M, 8, 3, 6);
  for (auto [type, f] : {std::pair<uint16_t, ictest::Convert>{IC_RGB16, to16}, {IC_RGB256, to256}}) {
    Picture before = ictest::randomPicture(type, 8, 3, 7);
    ictest::expectEveryLayout(rnd, before, ictest::convertPlain(rnd, before, f), f);
  }
}

TEST(GreyAndPalette, BlackAndWhiteWindowsToGrey) {
  auto win = [](uint32_t n) {
    return [n](const IC_MEMINFO* s, IC_MEMINFO* d) { return icImageTypeConvertToGrayscaleFromBW(n, s, d, nullptr); };
  };
  Picture bw = ictest::randomPicture(IC_BW, 9, 5, 8);
  Picture one = ictest::convertPlain(bw, Picture(IC_GRAY256, 9, 5), win(1));
  for (size_t i = 0; i < bw.px.size(); ++i) EXPECT_EQ(one.px[i], bw.px[i] ? 255u : 0u);

  // Two by two windows over 0 to 4 white pixels, and cut windows at the edges.
  Picture counts(IC_BW, 10, 3, 0);
  // Window k covers columns 2k and 2k + 1 of the first two rows and receives k white pixels. The
  // checks below read each window at its top left pixel.
  for (uint32_t k = 0; k < 5; ++k)
    for (uint32_t i = 0; i < k; ++i) counts.at(2 * k + i % 2, i / 2) = 1;
  Picture two = ictest::convertPlain(counts, Picture(IC_GRAY256, 10, 3), win(2));
  EXPECT_EQ(two.at(0, 0), 0u);
  // A single white pixel out of four still gives 0. From there each further one adds 85, up to 255
  // for a full window.
  EXPECT_EQ(two.at(2, 0), 0u);
  EXPECT_EQ(two.at(4, 0), 85u);
  EXPECT_EQ(two.at(6, 0), 170u);
  EXPECT_EQ(two.at(8, 0), 255u);
  // Neither 5 nor 3 is a multiple of 2, so the last column and row get cut windows, down to one
  // pixel in the corner. They must still reach full white, so the level depends on the pixels
  // really inside the window.
  Picture white(IC_BW, 5, 3, 1);
  for (uint32_t v : ictest::convertPlain(white, Picture(IC_GRAY256, 5, 3), win(2)).px) EXPECT_EQ(v, 255u);

  for (uint32_t n : {2u, 3u}) {
    Picture before = ictest::randomPicture(IC_GRAY256, 8, 6, n);
    ictest::expectEveryLayout(bw, before, ictest::convertPlain(bw, before, win(n)), win(n));
  }
}

TEST(GreyAndPalette, EightColourWindowsToFullColour) {
  auto win = [](uint32_t n) {
    return [n](const IC_MEMINFO* s, IC_MEMINFO* d) { return icImageTypeConvertTo16MRGBFrom8RGB(n, s, d, nullptr); };
  };
  Picture colours = line(IC_RGB8, {0, 1, 2, 3, 4, 5, 6, 7, 9, 15});
  // Bit 0 stands for red, bit 1 for green and bit 2 for blue. Bit 3 is ignored, so 9 reads as 1
  // and 15 as 7.
  EXPECT_EQ(ictest::convertPlain(colours, Picture(IC_RGB16M, 10, 1), win(1)).px,
            (std::vector<uint32_t>{0x000000, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
                                   0xFF0000, 0xFFFFFF}));
  // A window of 4 x 3 cells (cut by the bottom edge) with five of them white:
  // red takes its share unrounded and comes out one below green and blue.
  Picture p(IC_RGB8, 4, 3, 0);
  // This whitens the whole first row and the first cell of the second.
  for (uint32_t i = 0; i < 5; ++i) p.at(i % 4, i / 4) = 7;
  Picture out = ictest::convertPlain(p, Picture(IC_RGB16M, 4, 3), win(4));
  EXPECT_EQ(out.at(0, 0), 0x545555u);

  Picture rnd = ictest::randomPicture(IC_RGB8, 7, 5, 9);
  Picture before = ictest::randomPicture(IC_RGB16M, 7, 5, 10);
  ictest::expectEveryLayout(rnd, before, ictest::convertPlain(rnd, before, win(3)), win(3));
}

TEST(GreyAndPalette, RefusesWrongTypesAndEmptyWindows) {
  ictest::Area g16(IC_GRAY16, 4, 2), g256(IC_GRAY256, 4, 2), rgb(IC_RGB16M, 4, 2), rgb8(IC_RGB8, 4, 2), bw(IC_BW, 4, 2);
  EXPECT_EQ(icImageTypeConvertTo16Gray(&g16.info, &g16.info, nullptr), IC_REFUSED);
  EXPECT_EQ(icImageTypeConvertTo16RGB(&rgb.info, &rgb8.info, nullptr), IC_REFUSED);
  EXPECT_EQ(icImageTypeConvertTo256RGB(&rgb.info, &g256.info, nullptr), IC_REFUSED);
  EXPECT_EQ(icImageTypeConvertTo256Gray(0, &g256.info, &g256.info, nullptr), IC_REFUSED);
  // A window of 0 holds no pixels. The 0x10000 below has nothing but zeros in its low 16 bits and
  // is refused as well.
  EXPECT_EQ(icImageTypeConvertToGrayscaleFromBW(0, &bw.info, &g256.info, nullptr), IC_REFUSED);
  EXPECT_EQ(icImageTypeConvertTo16MRGBFrom8RGB(0x10000, &rgb8.info, &rgb.info, nullptr), IC_REFUSED);
  for (auto* a : {&g16, &g256, &rgb, &rgb8, &bw}) EXPECT_TRUE(a->unchanged());
}

}  // namespace
