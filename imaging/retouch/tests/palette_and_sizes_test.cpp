/*
 * Checks the byte-size calculations, the fixed palettes and the bottom-up line addressing against
 * values worked out by hand. Buffers and the palette structure are first filled with a known
 * pattern, so that a stray write shows. The palette test reuses one structure from call to call,
 * so its steps depend on their order.
 */
#include <gtest/gtest.h>
#include <retouch/ic_types.h>

#include <cstring>
#include <vector>

#include "area.h"

namespace {

TEST(PaletteAndSizes, LineMemoryAndErrorBufferSizes) {
  struct Case {
    uint32_t type, width, expected;
  };
  // Lines round up to whole bytes: 9 BW pixels take 2. Type 7 gives 0, and bits above the low 16
  // of the type are ignored, so 0x10000 | IC_BW counts as BW.
  const Case lines[] = {{IC_BW, 0, 0},      {IC_BW, 1, 1}, {IC_BW, 8, 1},     {IC_BW, 9, 2},          {IC_GRAY16, 3, 2},
                        {IC_RGB16M, 5, 15}, {7, 100, 0},   {IC_RGB256, 7, 7}, {0x10000 | IC_BW, 9, 2}};
  for (const auto& c : lines)
    EXPECT_EQ(icCalculateBytesOf1Line(c.type, c.width), c.expected) << c.type << "/" << c.width;
  EXPECT_EQ(icCalculateMemorySize(IC_RGB8, 5, 10), 30u);
  EXPECT_EQ(icCalculateMemorySize(9, 5, 10), 0u);
  EXPECT_EQ(icCalculateErrorBufferSize(IC_BW, 100), 1632u);
  EXPECT_EQ(icCalculateErrorBufferSize(IC_RGB8, 100), 4896u);
  EXPECT_EQ(icCalculateErrorBufferSize(IC_GRAY256, 100), 0u);
}

TEST(PaletteAndSizes, ClearErrorBuffer) {
  std::vector<uint8_t> mem(32, 0xAA);
  IC_ERRBUF none{mem.data(), 0};
  icClearErrorBuffer(&none);
  EXPECT_EQ(mem[0], 0xAA);
  IC_ERRBUF half{mem.data(), 16};
  icClearErrorBuffer(&half);
  EXPECT_EQ(mem[15], 0);
  EXPECT_EQ(mem[16], 0xAA);
}

TEST(PaletteAndSizes, FixedPalettes) {
  IC_PALINFO p;
  std::memset(&p, 0x11, sizeof p);
  p.wImgType = IC_RGB16M;
  EXPECT_EQ(icGetColorPalette(&p), IC_OK);
  EXPECT_EQ(p.wColors, 0);

  std::memset(&p, 0x11, sizeof p);
  p.wImgType = 9;
  IC_PALINFO before = p;
  EXPECT_EQ(icGetColorPalette(&p), IC_REFUSED);
  EXPECT_EQ(std::memcmp(&p, &before, sizeof p), 0);

  // The refused call wrote nothing, so the entries still hold 0x11; the check of entry 16 below
  // relies on that.
  p.wImgType = IC_RGB8;
  EXPECT_EQ(icGetColorPalette(&p), IC_OK);
  EXPECT_EQ(p.wColors, 16);
  // Bit 0 of the code is red, bit 1 green and bit 2 blue, so code 3 is yellow.
  const IC_PALENTRY rgb8[8] = {{0, 0, 0},   {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                               {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
  for (int n = 0; n < 16; ++n) {
    IC_PALENTRY want = n < 8 ? rgb8[n] : IC_PALENTRY{255, 255, 255};
    EXPECT_EQ(std::memcmp(&p.aEntry[n], &want, 3), 0) << n;
  }
  EXPECT_EQ(p.aEntry[16].red, 0x11);  // entries beyond wColors untouched

  p.wImgType = IC_RGB256;
  ASSERT_EQ(icGetColorPalette(&p), IC_OK);
  auto is = [&](int n, uint8_t r, uint8_t g, uint8_t b) {
    return p.aEntry[n].red == r && p.aEntry[n].green == g && p.aEntry[n].blue == b;
  };
  // Entry r + 6g + 36b holds each level times 51: 43 = 1 + 6 + 36 gives (51, 51, 51), and 215 = 5
  // + 30 + 180 gives white.
  EXPECT_TRUE(is(1, 51, 0, 0));
  EXPECT_TRUE(is(6, 0, 51, 0));
  EXPECT_TRUE(is(36, 0, 0, 51));
  EXPECT_TRUE(is(43, 51, 51, 51));
  EXPECT_TRUE(is(215, 255, 255, 255));
  EXPECT_TRUE(is(255, 255, 255, 255));

  p.wImgType = IC_GRAY16;
  ASSERT_EQ(icGetColorPalette(&p), IC_OK);
  EXPECT_TRUE(is(15, 255, 255, 255));
  EXPECT_TRUE(is(3, 51, 51, 51));
  p.wImgType = IC_RGB16;
  ASSERT_EQ(icGetColorPalette(&p), IC_OK);
  EXPECT_TRUE(is(15, 192, 192, 192));
  EXPECT_TRUE(is(9, 0, 128, 128));
}

TEST(Area, BottomUpAddressingAndProgress) {
  std::vector<uint8_t> buf(100 * 4);
  IC_MEMINFO a{IC_GRAY256, 0, 1, 0, 10, 4, 5, buf.data(), 4, 100};
  EXPECT_EQ(retouch::lineStart(a, 0), buf.data() + 89 * 4);
  EXPECT_EQ(retouch::lineStart(a, 1), buf.data() + 88 * 4);
  EXPECT_EQ(retouch::lineStep(a), -4);

  // Static because a lambda passed as a plain function pointer cannot capture; cleared because it
  // outlives one run of the test.
  static std::vector<int> steps;
  steps.clear();
  retouch::Progress p(
      [](int32_t step, int32_t total) {
        EXPECT_EQ(total, 50);
        steps.push_back(step);
      },
      10);
  for (uint32_t i = 0; i < 10; ++i) p.lineDone(i);
  // Ten lines give nine reports: the step that would reach the total of 50 is not sent.
  EXPECT_EQ(steps, (std::vector<int>{5, 10, 15, 20, 25, 30, 35, 40, 45}));
}

}  // namespace
