// Conversions of any type to grey and to full colour through a palette.
#include <gtest/gtest.h>
#include <retouch/ic_functions.h>

#include "test_areas.h"

namespace {

using ictest::fixedPalette;
using ictest::Picture;

// Packs an entry the way a Picture holds a full colour pixel, red highest: {255, 0, 0} gives
// 0xFF0000.
uint32_t rgbOf(const IC_PALENTRY& e) { return uint32_t(e.red) << 16 | uint32_t(e.green) << 8 | e.blue; }

// The returned function keeps a reference to the palette, not a copy, so the palette must outlive
// it. Passing a temporary would leave the reference dangling.
ictest::Convert toGrey(const IC_PALINFO& pal) {
  return [&pal](const IC_MEMINFO* s, IC_MEMINFO* d) { return icImageTypeConvertToGrayscale(&pal, s, d, nullptr); };
}
ictest::Convert toColour(const IC_PALINFO& pal) {
  return [&pal](const IC_MEMINFO* s, IC_MEMINFO* d) { return icImageTypeConvertTo16MRGB(&pal, s, d, nullptr); };
}

TEST(ToGrey, FixedPalettesAndFullColour) {
  IC_PALINFO bw = fixedPalette(IC_BW), g16 = fixedPalette(IC_GRAY16), rgb8 = fixedPalette(IC_RGB8);
  Picture bits(IC_BW, 2, 1);
  bits.px = {0, 1};
  EXPECT_EQ(ictest::convertPlain(bits, Picture(IC_GRAY256, 2, 1), toGrey(bw)).px, (std::vector<uint32_t>{0, 255}));
  IC_PALINFO inverted = bw;
  // With the two entries exchanged, bit 0 must come out as 255, which shows that the level is
  // taken from the palette and not from the bit itself.
  std::swap(inverted.aEntry[0], inverted.aEntry[1]);
  EXPECT_EQ(ictest::convertPlain(bits, Picture(IC_GRAY256, 2, 1), toGrey(inverted)).px,
            (std::vector<uint32_t>{255, 0}));

  Picture levels(IC_GRAY16, 16, 1);
  for (uint32_t n = 0; n < 16; ++n) levels.px[n] = n;
  Picture grey = ictest::convertPlain(levels, Picture(IC_GRAY256, 16, 1), toGrey(g16));
  for (uint32_t n = 0; n < 16; ++n) EXPECT_EQ(grey.px[n], 17 * n);
  // Value 1 is pure red in this palette: 0.33 * 255 = 84.15, rounded to 84. Value 7 is white, and
  // as the weights add up to 1 it keeps 255.
  Picture colours(IC_RGB8, 3, 1);
  colours.px = {1, 7, 0};
  EXPECT_EQ(ictest::convertPlain(colours, Picture(IC_GRAY256, 3, 1), toGrey(rgb8)).px,
            (std::vector<uint32_t>{84, 255, 0}));

  // A palette of a single dark green entry: 0.34 * 2 = 0.68, and adding 0.5 before the cast gives
  // 1.
  IC_PALINFO dim{};
  dim.wColors = 1;
  dim.aEntry[0] = {0, 2, 0};
  Picture zero(IC_GRAY256, 1, 1, 0);
  EXPECT_EQ(ictest::convertPlain(zero, Picture(IC_GRAY256, 1, 1), toGrey(dim)).px[0], 1u);  // 0.68 rounded

  Picture full(IC_RGB16M, 3, 1);
  // Full colour is truncated where palette entries are rounded, so the same green of 2 now gives 0
  // and not 1. The middle pixel (10, 20, 30) gives 3.3 + 6.8 + 9.9 = 20.
  full.px = {0xFFFFFF, 0x0A141E, 0x000200};
  EXPECT_EQ(ictest::convertPlain(full, Picture(IC_GRAY256, 3, 1), toGrey(dim)).px, (std::vector<uint32_t>{255, 20, 0}));
}

// Every source family, with its bytes taken whole and one at a time, in
// every pairing of layouts.
TEST(ToGrey, EveryTypeAndLayoutMatchesThePalette) {
  IC_PALINFO pal{};
  pal.wColors = 256;
  // The casts wrap modulo 256, for example 40 * 7 = 280 becomes 24. Each channel runs differently
  // over k, so channels taken in the wrong order change the result.
  for (int k = 0; k < 256; ++k) pal.aEntry[k] = {uint8_t(k * 7), uint8_t(255 - k), uint8_t(k * 13)};
  for (uint16_t type : ictest::Types{IC_BW, IC_GRAY16, IC_GRAY256, IC_RGB8, IC_RGB16, IC_RGB256, IC_RGB16M}) {
    // The source is 21 by 4 and the destination 20 by 5, so 20 by 4 is converted. The last line of
    // the destination must keep what it held, which is why want starts as a copy of before.
    Picture src = ictest::randomPicture(type, 21, 4, type);
    Picture before = ictest::randomPicture(IC_GRAY256, 20, 5, 3);
    Picture want = before;
    for (uint32_t r = 0; r < 4; ++r)
      for (uint32_t c = 0; c < 20; ++c) {
        uint32_t v = src.at(c, r);
        double red, green, blue;
        if (type == IC_RGB16M) {
          red = v >> 16, green = (v >> 8) & 255, blue = v & 255;
        } else {
          red = pal.aEntry[v].red, green = pal.aEntry[v].green, blue = pal.aEntry[v].blue;
        }
        // The weights are floats widened to double, as 0.33f is not quite 0.33. Full colour is
        // truncated, so with other weights a sum close to a whole number could land one level off.
        double sum = double(0.33f) * red + double(0.34f) * green + double(0.33f) * blue;
        want.at(c, r) = uint32_t(type == IC_RGB16M ? sum : sum + 0.5);
      }
    SCOPED_TRACE(type);
    ictest::expectEveryLayout(src, before, want, toGrey(pal));
  }
}

TEST(ToGrey, RefusalsAndUnknownSources) {
  IC_PALINFO pal = fixedPalette(IC_GRAY256);
  ictest::Area src(IC_GRAY256, 4, 2), g16(IC_GRAY16, 4, 2), dst(IC_GRAY256, 4, 2);
  EXPECT_EQ(icImageTypeConvertToGrayscale(&pal, &src.info, &g16.info, nullptr), IC_REFUSED);
  // An unknown source type is not an error here: the call reports success and writes nothing. The
  // destination is tested before the source, so a destination of the wrong type is refused first.
  src.info.wImgType = 7;
  EXPECT_EQ(icImageTypeConvertToGrayscale(&pal, &src.info, &dst.info, nullptr), IC_OK);
  EXPECT_TRUE(dst.unchanged());
  EXPECT_TRUE(g16.unchanged());
}

TEST(ToFullColour, FixedPalettesAndByteOrders) {
  IC_PALINFO g256 = fixedPalette(IC_GRAY256), rgb8 = fixedPalette(IC_RGB8);
  Picture grey(IC_GRAY256, 1, 1, 200);
  EXPECT_EQ(ictest::convertPlain(grey, Picture(IC_RGB16M, 1, 1), toColour(g256)).px[0], 0xC8C8C8u);
  Picture colours(IC_RGB8, 3, 1);
  // Values 8 and 15 go beyond the eight colours, and the palette holds white for both, although 8
  // has none of the three colour bits set.
  colours.px = {1, 8, 15};
  EXPECT_EQ(ictest::convertPlain(colours, Picture(IC_RGB16M, 3, 1), toColour(rgb8)).px,
            (std::vector<uint32_t>{0xFF0000, 0xFFFFFF, 0xFFFFFF}));
  // Red stored blue first: the bytes in memory read 0, 0, 255.
  ictest::Area s(colours), d(IC_RGB16M, 3, 1, {false, 0, 0, true});
  ASSERT_EQ(icImageTypeConvertTo16MRGB(&rgb8, &s.info, &d.info, nullptr), IC_OK);
  EXPECT_EQ(d.bytes[0], 0);
  EXPECT_EQ(d.bytes[2], 255);

  // Full colour between orders: bytes 10, 20, 30 become 30, 20, 10.
  ictest::Area f(IC_RGB16M, 1, 1), g(IC_RGB16M, 1, 1, {false, 0, 0, true});
  f.bytes[0] = 10, f.bytes[1] = 20, f.bytes[2] = 30;
  // A null palette is accepted because a full colour source never reads it; any other source type
  // without a palette is refused.
  ASSERT_EQ(icImageTypeConvertTo16MRGB(nullptr, &f.info, &g.info, nullptr), IC_OK);
  EXPECT_EQ((std::vector<int>{g.bytes[0], g.bytes[1], g.bytes[2]}), (std::vector<int>{30, 20, 10}));
}

TEST(ToFullColour, EveryTypeAndLayoutMatchesThePalette) {
  IC_PALINFO pal{};
  pal.wColors = 256;
  for (int k = 0; k < 256; ++k) pal.aEntry[k] = {uint8_t(k * 5), uint8_t(k ^ 0x55), uint8_t(255 - k)};
  for (uint16_t type : ictest::Types{IC_BW, IC_GRAY16, IC_GRAY256, IC_RGB8, IC_RGB16, IC_RGB256, IC_RGB16M}) {
    // Here the source is narrower and taller than the destination, 19 by 4 against 20 by 3, so the
    // last destination column has to stay as it was.
    Picture src = ictest::randomPicture(type, 19, 4, type + 20);
    Picture before = ictest::randomPicture(IC_RGB16M, 20, 3, 4);
    Picture want = before;
    for (uint32_t r = 0; r < 3; ++r)
      for (uint32_t c = 0; c < 19; ++c)
        want.at(c, r) = type == IC_RGB16M ? src.at(c, r) : rgbOf(pal.aEntry[src.at(c, r)]);
    SCOPED_TRACE(type);
    ictest::expectEveryLayout(src, before, want, toColour(pal));
  }
}

TEST(ToFullColour, Refusals) {
  IC_PALINFO pal = fixedPalette(IC_GRAY256);
  ictest::Area src(IC_GRAY256, 4, 2), rgb8(IC_RGB8, 4, 2), dst(IC_RGB16M, 4, 2);
  EXPECT_EQ(icImageTypeConvertTo16MRGB(&pal, &src.info, &rgb8.info, nullptr), IC_REFUSED);
  // Unlike the conversion to grey, this one refuses an unknown source type and does not return
  // IC_OK.
  src.info.wImgType = 7;
  EXPECT_EQ(icImageTypeConvertTo16MRGB(&pal, &src.info, &dst.info, nullptr), IC_REFUSED);
  EXPECT_TRUE(dst.unchanged());
  EXPECT_TRUE(rgb8.unchanged());
}

}  // namespace
