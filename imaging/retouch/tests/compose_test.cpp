// Composition of a source area into a destination area, plain and keyed.
#include <gtest/gtest.h>
#include <retouch/ic_functions.h>

#include "test_areas.h"

namespace {

using ictest::fixedPalette;
using ictest::Picture;

ictest::Convert plain(const IC_PALINFO* pal) {
  return [pal](const IC_MEMINFO* s, IC_MEMINFO* d) {
    return icSynthesizeToSpecificationArea(0, s, pal, nullptr, 0, d, nullptr);
  };
}
// The key is copied into the returned function, so key.data() stays valid for as long as that
// function exists. The palette is held by pointer only and must outlive it.
ictest::Convert keyed(const IC_PALINFO* pal, std::array<uint8_t, 3> key, uint32_t tolerance) {
  return [pal, key, tolerance](const IC_MEMINFO* s, IC_MEMINFO* d) {
    return icSynthesizeToSpecificationArea(1, s, pal, key.data(), tolerance, d, nullptr);
  };
}
Picture colours(std::vector<uint32_t> v) {
  // The width is read from v before the move on the next line empties it.
  Picture p(IC_RGB16M, uint32_t(v.size()), 1);
  p.px = std::move(v);
  return p;
}

TEST(Compose, PlainIntoEachType) {
  Picture c = colours({0xFF0000, 0x00FF00, 0x646464, 0x808080, 0xC8823C, 0x7F7F7F, 0x807FC8});
  Picture before(IC_GRAY256, 7, 1);
  // Grey is rounded here: pure green gives 0.34 * 255 = 86.7, so 87, where
  // icImageTypeConvertToGrayscale truncates full colour.
  EXPECT_EQ(ictest::convertPlain(c, before, plain(nullptr)).px,
            (std::vector<uint32_t>{84, 87, 100, 128, 130, 127, 151}));
  // Black and white follows the grey level, on from 128: of the levels 84, 87, 100, 128, 130, 127
  // and 151, the fourth, fifth and seventh are set.
  EXPECT_EQ(ictest::convertPlain(c, Picture(IC_BW, 7, 1), plain(nullptr)).px,
            (std::vector<uint32_t>{0, 0, 0, 1, 1, 0, 1}));
  // Each channel is on from 128, red in bit 0: 0xC8823C is (200, 130, 60) and gives 1 + 2 = 3, and
  // 0x807FC8 is (128, 127, 200) and gives 1 + 4 = 5.
  EXPECT_EQ(ictest::convertPlain(c, Picture(IC_RGB8, 7, 1), plain(nullptr)).px,
            (std::vector<uint32_t>{1, 2, 0, 7, 3, 0, 5}));

  IC_PALINFO bw = fixedPalette(IC_BW), g256 = fixedPalette(IC_GRAY256);
  Picture bits = ictest::randomPicture(IC_BW, 20, 2, 3);
  Picture full = ictest::convertPlain(bits, Picture(IC_RGB16M, 20, 2), plain(&bw));
  for (size_t i = 0; i < bits.px.size(); ++i) EXPECT_EQ(full.px[i], bits.px[i] ? 0xFFFFFFu : 0u);
  Picture g(IC_GRAY256, 3, 1);
  g.px = {0, 1, 2};
  EXPECT_EQ(ictest::convertPlain(g, Picture(IC_RGB16M, 3, 1), plain(&g256)).px,
            (std::vector<uint32_t>{0, 0x010101, 0x020202}));
  // The palette's size, not the source's type, decides how pixels are read.
  IC_PALINFO sixteen = fixedPalette(IC_GRAY16);
  ictest::Area s(IC_GRAY256, 2, 1), d(IC_GRAY256, 2, 1);
  // Sixteen entries mean two pixels to a byte, high half first: 3 and 12, which the palette turns
  // into 17 * 3 = 51 and 17 * 12 = 204.
  s.bytes[0] = 0x3C;
  ASSERT_EQ(icSynthesizeToSpecificationArea(0, &s.info, &sixteen, nullptr, 0, &d.info, nullptr), IC_OK);
  EXPECT_EQ(d.read().px, (std::vector<uint32_t>{51, 204}));
}

TEST(Compose, KeyRanges) {
  Picture before(IC_RGB16M, 1, 1, 0x123456);
  // True if the pixel is transparent, that is, if the destination keeps its old colour. No colour
  // tried below may equal 0x123456, as it would look the same as one left out.
  auto one = [&](uint32_t colour, std::array<uint8_t, 3> key, uint32_t t) {
    return ictest::convertPlain(colours({colour}), before, keyed(nullptr, key, t)).px[0] == 0x123456;
  };
  // The range includes both ends: (5, 25, 35) is exactly 5 away from the key in each channel, and
  // the next line takes red one step further to 4.
  EXPECT_TRUE(one(0x051923, {10, 20, 30}, 5));
  EXPECT_FALSE(one(0x041923, {10, 20, 30}, 5));
  // Red 3 - 5 falls below 0 and blue 250 + 5 reaches 255. On those sides the range is not widened,
  // so red 2 and blue 251 count as outside although they are only 1 away.
  EXPECT_FALSE(one(0x0280FA, {3, 128, 250}, 5));
  EXPECT_FALSE(one(0x0380FB, {3, 128, 250}, 5));
  EXPECT_TRUE(one(0x0380FA, {3, 128, 250}, 5));
  EXPECT_TRUE(one(0x0A141E, {10, 20, 30}, 0x100));  // only the low byte of the tolerance counts
  EXPECT_FALSE(one(0x0A141F, {10, 20, 30}, 0));

  IC_PALINFO bw = fixedPalette(IC_BW), g256 = fixedPalette(IC_GRAY256), r256 = fixedPalette(IC_RGB256);
  Picture bits(IC_BW, 2, 1);
  bits.px = {1, 0};
  Picture grey(IC_GRAY256, 2, 1, 0x77);
  EXPECT_EQ(ictest::convertPlain(bits, grey, keyed(&bw, {255, 255, 255}, 0)).px, (std::vector<uint32_t>{0x77, 0}));
  // White is 1 away from the key and the tolerance is 10, yet the pixel is expected to be written.
  EXPECT_EQ(ictest::convertPlain(bits, grey, keyed(&bw, {254, 254, 254}, 10)).px, (std::vector<uint32_t>{255, 0}));
  Picture levels(IC_GRAY256, 7, 1);
  levels.px = {97, 98, 100, 102, 103, 0, 6};
  Picture out = ictest::convertPlain(levels, Picture(IC_GRAY256, 7, 1, 1), keyed(&g256, {100, 100, 100}, 2));
  // The range is 98 to 102, so those levels leave the old 1 in place, while 97 and 103 are
  // written.
  EXPECT_EQ(out.px, (std::vector<uint32_t>{97, 1, 1, 1, 103, 0, 6}));
  out = ictest::convertPlain(levels, Picture(IC_GRAY256, 7, 1, 1), keyed(&g256, {1, 1, 1}, 5));
  // Key 1 with tolerance 5: level 0 is written, since 1 - 5 is below 0 and the low end stays at
  // the key, while level 6 at the high end is transparent.
  EXPECT_EQ(out.px[5], 0u);
  EXPECT_EQ(out.px[6], 1u);
  Picture idx(IC_RGB256, 2, 1);
  idx.px = {43, 44};  // (51, 51, 51) and (102, 51, 51)
  // Index 44 differs from the key by 51 in red only and the tolerance is 200, but it is still
  // written.
  EXPECT_EQ(ictest::convertPlain(idx, Picture(IC_RGB16M, 2, 1, 5), keyed(&r256, {51, 51, 51}, 200)).px,
            (std::vector<uint32_t>{5, 0x663333}));
}

TEST(Compose, EverySourceDestinationAndLayout) {
  IC_PALINFO pal{};
  for (int k = 0; k < 256; ++k) pal.aEntry[k] = {uint8_t(k * 3), uint8_t(k * 7), uint8_t(255 - k)};
  for (uint16_t sType : ictest::Types{IC_BW, IC_RGB16, IC_RGB256, IC_RGB16M}) {
    // The entry count has to suit the source type, because it decides how many bits are read per
    // pixel; 256 entries would make a 16-colour line be read as whole bytes.
    pal.wColors = sType == IC_BW ? 2 : sType == IC_RGB16 ? 16 : 256;
    for (uint16_t dType : ictest::Types{IC_BW, IC_GRAY256, IC_RGB8, IC_RGB16M}) {
      for (bool key : {false, true}) {
        SCOPED_TRACE(testing::Message() << sType << " into " << dType << (key ? " keyed" : ""));
        Picture src = ictest::randomPicture(sType, 21, 4, sType), before = ictest::randomPicture(dType, 19, 6, dType);
        // Key on the colour of the first pixel, so that some pixels are transparent.
        uint32_t first = src.at(0, 0);
        std::array<uint8_t, 3> k =
            sType == IC_RGB16M
                ? std::array<uint8_t, 3>{uint8_t(first >> 16), uint8_t(first >> 8), uint8_t(first)}
                : std::array<uint8_t, 3>{pal.aEntry[first].red, pal.aEntry[first].green, pal.aEntry[first].blue};
        ictest::Convert f = key ? keyed(&pal, k, 40) : plain(&pal);
        // The reference comes from the function itself in the plain layout, so this test compares
        // layouts with each other; the values are checked in PlainIntoEachType.
        Picture want = ictest::convertPlain(src, before, f);
        // The first pixel is the key colour itself and matches at any tolerance, so the
        // destination must show its old value there.
        if (key) {
          EXPECT_EQ(want.at(0, 0), before.at(0, 0));
        }
        ictest::expectEveryLayout(src, before, want, f);
      }
    }
  }
}

TEST(Compose, SizesProgressAndRefusals) {
  Picture src = ictest::randomPicture(IC_RGB16M, 100, 50, 1), before = ictest::randomPicture(IC_RGB16M, 40, 80, 2);
  Picture out = ictest::convertPlain(src, before, plain(nullptr));
  for (uint32_t r = 0; r < 80; ++r)
    for (uint32_t c = 0; c < 40; ++c) EXPECT_EQ(out.at(c, r), r < 50 ? src.at(c, r) : before.at(c, r));

  ictest::Area s(IC_RGB16M, 4, 10), d(IC_RGB16M, 4, 10);
  // The log is shared by all runs and has to be cleared before each, or steps of an earlier call
  // would be counted again.
  ictest::ProgressLog::steps().clear();
  ASSERT_EQ(icSynthesizeToSpecificationArea(0, &s.info, nullptr, nullptr, 0, &d.info, ictest::ProgressLog::record),
            IC_OK);
  // Ten lines give nine reports, 5 apart, with none after the last line.
  EXPECT_EQ(ictest::ProgressLog::steps(), (std::vector<int>{5, 10, 15, 20, 25, 30, 35, 40, 45}));
  s.info.dwWidth = 0;
  ictest::ProgressLog::steps().clear();
  ASSERT_EQ(icSynthesizeToSpecificationArea(0, &s.info, nullptr, nullptr, 0, &d.info, ictest::ProgressLog::record),
            IC_OK);
  // A width of zero still passes through the ten lines and reports them; only a height of zero,
  // below, leaves nothing to report.
  EXPECT_EQ(ictest::ProgressLog::steps().size(), 9u);
  s.info.dwHeight = 0;
  ictest::ProgressLog::steps().clear();
  ASSERT_EQ(icSynthesizeToSpecificationArea(0, &s.info, nullptr, nullptr, 0, &d.info, ictest::ProgressLog::record),
            IC_OK);
  EXPECT_TRUE(ictest::ProgressLog::steps().empty());

  const uint8_t key[3] = {1, 2, 3};
  for (uint16_t type : ictest::Types{IC_GRAY16, IC_RGB16, IC_RGB256, 7}) {
    ictest::Area dst(IC_GRAY256, 4, 4), src2(IC_RGB16M, 4, 4);
    // The buffer is made for a valid type and only the type field is changed afterwards, so the
    // type is the sole cause of the refusal, in plain and in keyed mode.
    dst.info.wImgType = type;
    ictest::ProgressLog::steps().clear();
    EXPECT_EQ(icSynthesizeToSpecificationArea(0, &src2.info, nullptr, key, 0, &dst.info, ictest::ProgressLog::record),
              IC_REFUSED);
    EXPECT_EQ(icSynthesizeToSpecificationArea(1, &src2.info, nullptr, key, 0, &dst.info, ictest::ProgressLog::record),
              IC_REFUSED);
    EXPECT_TRUE(dst.unchanged());
    EXPECT_TRUE(ictest::ProgressLog::steps().empty());
  }
}

}  // namespace
