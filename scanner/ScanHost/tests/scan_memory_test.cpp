// The device's states as the panel's boxes, blank paper for every image
// type, and the widening of narrow colour samples.
#include "scan_memory.h"

#include <plat/library.h>
#include <plat/path.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using scanhost::ConversionEntries;
using scanhost::DevIfErrorMsg;
using scanhost::DevIfExpandSamples;
using scanhost::DevIfMemWhClr;
using scanhost::ErrorKindOfStatus;
using scanhost::PartLibraries;

// The library is a function static, so it outlives the returned entries, whose GetPalette points
// into it. The other entries are left as the default construction gives them.
ConversionEntries morph() {
  static plat::Library library = plat::Library::load(plat::path::programFolder() + "/Morph.so");
  ConversionEntries c;
  c.GetPalette = reinterpret_cast<decltype(c.GetPalette)>(library.symbol("ImgCvGetPalette"));
  return c;
}

int32_t shownKind = -100;
int32_t reportedStatus = 0;

TEST(ScanErrors, EachDeviceStateShowsItsBox) {
  PartLibraries libs;
  libs.protocol.GetDevStatus = [] { return reportedStatus; };
  libs.panel.ErrorMsg = [](int32_t kind) {
    shownKind = kind;
    return 1;
  };
  // Pairs of device status and expected box. From -1 to -6 the box is -status - 1, so -4 gives 3;
  // from -8 to -12 it is 3 - status, so -8 gives 11. The others here (-13, -7, 0 and 5) share box
  // 9.
  const std::pair<int32_t, int32_t> cases[] = {{-1, 0},   {-2, 1},   {-3, 2},   {-4, 3},  {-5, 4},
                                               {-6, 5},   {-7, 9},   {0, 9},    {-8, 11}, {-9, 12},
                                               {-10, 13}, {-11, 14}, {-12, 15}, {-13, 9}, {5, 9}};
  for (auto [status, kind] : cases) {
    reportedStatus = status;
    shownKind = -100;
    DevIfErrorMsg(libs);
    EXPECT_EQ(shownKind, kind) << status;
  }
  // A failed capability request shows "Initial" for the states without a box.
  EXPECT_EQ(ErrorKindOfStatus(-7, 7), 7);
  // The second argument takes the place of the shared box only: -2 has a box of its own and still
  // gives 1.
  EXPECT_EQ(ErrorKindOfStatus(-2, 7), 1);
  EXPECT_EQ(ErrorKindOfStatus(-9, 7), 12);  // no device: its own box at the start too
}

TEST(ScanMemory, BlankPaperOfEveryTypeStaysInsideTheLines) {
  const ConversionEntries cv = morph();
  ASSERT_NE(cv.GetPalette, nullptr);
  struct Case {
    uint8_t type;
    uint8_t blank[3];  // the pattern of blank paper
    uint8_t black;
  };
  // In types 17 to 19 the wider sample, 0x3F, moves from the first to the third byte of the
  // triple. The other types repeat one byte, so their pattern has no position to get wrong.
  const Case cases[] = {
      {0, {0xFF, 0xFF, 0xFF}, 0},  {1, {0xFF, 0xFF, 0xFF}, 0},  {2, {0x77, 0x77, 0x77}, 0},
      {3, {0xFF, 0xFF, 0xFF}, 0},  {4, {0x1F, 0x1F, 0x1F}, 0},  {5, {0x3F, 0x3F, 0x3F}, 0},
      {6, {0x7F, 0x7F, 0x7F}, 0},  {7, {0xFF, 0xFF, 0xFF}, 0},  {8, {0x77, 0x77, 0x77}, 0},
      {9, {0xFF, 0xFF, 0xFF}, 0},  {10, {0x3F, 0x3F, 0x3F}, 0}, {11, {0xFF, 0xFF, 0xFF}, 0},
      {12, {0xFF, 0xFF, 0xFF}, 0}, {13, {0xFF, 0xFF, 0xFF}, 0}, {14, {0x07, 0x07, 0x07}, 0},
      {15, {0x0F, 0x0F, 0x0F}, 0}, {16, {0x1F, 0x1F, 0x1F}, 0}, {17, {0x3F, 0x1F, 0x1F}, 0},
      {18, {0x1F, 0x3F, 0x1F}, 0}, {19, {0x1F, 0x1F, 0x3F}, 0}, {20, {0x3F, 0x3F, 0x3F}, 0},
      {21, {0x7F, 0x7F, 0x7F}, 0}, {22, {0xFF, 0xFF, 0xFF}, 0},
  };
  constexpr uint32_t kLine = 8, kLines = 3;  // 8 bytes: two whole triples and two spare bytes
  for (const Case& c : cases) {
    for (uint8_t black : {uint8_t(0), uint8_t(1)}) {
      SCOPED_TRACE(::testing::Message() << "type " << int(c.type) << " black " << int(black));
      // One guard byte on each side of the 24 image bytes. 0xA5 occurs in no pattern, so both a
      // write outside the lines and a byte left alone can be told from a fill.
      std::vector<uint8_t> memory(kLine * kLines + 2, 0xA5);
      DevIfMemWhClr(cv, c.type, black, memory.data() + 1, kLine, kLines);
      EXPECT_EQ(memory.front(), 0xA5);
      EXPECT_EQ(memory.back(), 0xA5);
      const bool triples = c.type >= 17 && c.type <= 19;
      for (uint32_t y = 0; y < kLines; ++y)
        for (uint32_t x = 0; x < kLine; ++x) {
          // The 1 steps over the front guard. The pattern starts again on each line: at y = 1, x =
          // 3 this is memory[12], which must hold blank[0].
          const uint8_t got = memory[1 + y * kLine + x];
          if (triples && x >= 6) EXPECT_EQ(got, 0xA5) << x;  // after the last whole pixel
          else EXPECT_EQ(got, black ? 0 : c.blank[x % 3]) << x;
        }
    }
  }
  // Above 22: nothing is written.
  std::vector<uint8_t> memory(8, 0xA5);
  DevIfMemWhClr(cv, 23, 0, memory.data(), 8, 1);
  EXPECT_EQ(memory, std::vector<uint8_t>(8, 0xA5));
}

TEST(ScanMemory, NarrowSamplesWidenToTheirFullRange) {
  struct Case {
    uint8_t type;
    std::vector<uint8_t> in, out;  // one line
  };
  // The largest sample of a narrow type becomes 255 and the rest are multiplied by a fixed factor.
  // For type 14 the factor is 36, so 6 gives 216, while 7 gives 255 and not 252.
  const Case cases[] = {
      {14, {0, 1, 3, 6, 7, 2}, {0, 36, 108, 216, 255, 72}},
      {15, {15, 1, 14}, {255, 17, 238}},
      {16, {31, 30, 1}, {255, 240, 8}},
      {17, {63, 31, 31, 62, 30, 1, 9}, {255, 255, 255, 248, 240, 8, 9}},  // the last byte is no whole pixel
      {18, {31, 63, 31, 1, 62, 30}, {255, 255, 255, 8, 248, 240}},
      {19, {31, 31, 63, 1, 2, 62}, {255, 255, 255, 8, 16, 248}},
      {20, {63, 62, 1}, {255, 248, 4}},
      {21, {127, 126, 1}, {255, 252, 2}},
      {22, {1, 2, 3}, {1, 2, 3}},  // 8-bit samples stay
      {7, {1, 2, 3}, {1, 2, 3}},   // palette types stay
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> two = c.in;
    // The same line twice. Type 17's line of 7 bytes ends in a leftover byte, so its second line
    // comes out right only when the triples start anew at byte 7.
    two.insert(two.end(), c.in.begin(), c.in.end());
    std::vector<uint8_t> want = c.out;
    want.insert(want.end(), c.out.begin(), c.out.end());
    DevIfExpandSamples(c.type, two.data(), static_cast<uint32_t>(c.in.size()), 2);
    EXPECT_EQ(two, want) << int(c.type);
  }
}

}  // namespace
