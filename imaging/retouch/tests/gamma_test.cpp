/*
 * Checks the 256-entry correction table and its use on image areas. The table tests change one
 * setting at a time, build the table and compare its entries with worked values. The area tests
 * hand a table to icGammaCorrection, which rewrites the pixels in place, and then check the pixels
 * as well as the bytes around them. Progress steps go to a shared log, which has to be cleared
 * before a run that is compared with it. A refused call must leave the buffer as it was.
 */
#include <gtest/gtest.h>
#include <retouch/ic_functions.h>

#include <array>

#include "test_areas.h"

namespace {

using Table = std::array<uint8_t, 256>;

// The default fractions are 0/10, meaning no adjustment, so a test sets only what it studies and
// goes back to neutral with a = {}.
struct Adjust {
  IC_FRACTION brightness{0, 10}, contrast{0, 10}, gamma{0, 10}, highlight{0, 10}, shadow{0, 10};
  int32_t invert = 0;
  Table build() const {
    Table t{};
    EXPECT_EQ(icCreateGammaCorrectionTable(&brightness, &contrast, &gamma, &highlight, &shadow, &invert, t.data()),
              IC_OK);
    return t;
  }
};

TEST(GammaTable, IdentityAndInversion) {
  Adjust a;
  Table t = a.build();
  for (int v = 0; v < 256; ++v) EXPECT_EQ(t[v], v);
  a.invert = 1;
  t = a.build();
  for (int v = 0; v < 256; ++v) EXPECT_EQ(t[v], 255 - v);
}

TEST(GammaTable, EachAdjustment) {
  Adjust a;
  // A brightness of 1 adds 128 and saturates, so 127 already reaches 255. With -1 the same 128 is
  // taken away, which sends 128 to 0 and 129 to 1.
  a.brightness = {1, 1};
  Table t = a.build();
  EXPECT_EQ(t[0], 128);
  EXPECT_EQ(t[127], 255);
  EXPECT_EQ(t[128], 255);
  a.brightness = {-1, 1};
  t = a.build();
  EXPECT_EQ(t[128], 0);
  EXPECT_EQ(t[129], 1);

  a = {};
  a.contrast = {-1, 1};
  t = a.build();
  for (int v = 0; v < 256; ++v) EXPECT_EQ(t[v], 128);
  a.contrast = {1, 1};  // a threshold at 127.5
  t = a.build();
  EXPECT_EQ(t[127], 0);
  EXPECT_EQ(t[128], 255);

  a = {};
  // The entries fit 255 * (v / 255) ^ 10 for a gamma of 1 and the power 0.1 for -1. For v = 128
  // the first is about 0.26, so 0; for v = 1 the second is about 146.5, so 147.
  a.gamma = {1, 1};
  t = a.build();
  EXPECT_EQ(t[128], 0);
  EXPECT_EQ(t[255], 255);
  a.gamma = {-1, 1};
  t = a.build();
  EXPECT_EQ(t[1], 147);
  EXPECT_EQ(t[0], 0);

  a = {};
  // A highlight of 1 whitens everything from 255 - 128 = 127 up. The 32 steps below that form the
  // climbing zone, whose lower end, 95, still maps to itself.
  a.highlight = {1, 1};
  t = a.build();
  for (int v = 127; v < 256; ++v) EXPECT_EQ(t[v], 255);
  for (int v = 0; v <= 95; ++v) EXPECT_EQ(t[v], v);
  EXPECT_EQ(t[111], 120);

  a = {};
  // A quarter of 128 is 32, so entries up to 32 are black, and the next 32 steps climb back to the
  // identity at 64. Halfway, at 48, the entry is half its input.
  a.shadow = {1, 4};
  t = a.build();
  for (int v = 0; v <= 32; ++v) EXPECT_EQ(t[v], 0);
  EXPECT_EQ(t[48], 24);
  for (int v = 64; v < 256; ++v) EXPECT_EQ(t[v], v);
}

// A small highlight puts its climbing zone where the partner entry lies
// past the end of the table: the zone still climbs from the untouched
// entries toward white, and entries from L on are white.
TEST(GammaTable, HighlightZoneBeyondTheTable) {
  for (int num : {1, 3, 5, 8}) {
    Adjust a;
    a.highlight = {num, 40};
    Table t = a.build();
    // For num = 3 this is 9.6 + 0.5 cut to h = 10, so L is 245 and the zone runs from 213 to 244.
    // The lowest zone start, for num = 8, is 197, so t[v - 1] below stays inside the table.
    int h = int(128.0 / 40 * num + 0.5), L = 255 - h;
    for (int v = 0; v < L - 32; ++v) EXPECT_EQ(t[v], v) << num;
    for (int v = L; v < 256; ++v) EXPECT_EQ(t[v], 255) << num;
    for (int v = L - 32; v < L; ++v) {
      EXPECT_GE(t[v], v) << num << " " << v;
      EXPECT_GE(t[v], t[v - 1]) << num << " " << v;
    }
  }
}

TEST(GammaCorrection, InvertsEveryLayoutAndNothingOutside) {
  Adjust a;
  a.invert = 1;
  Table inv = a.build();
  for (uint16_t type : ictest::Types{IC_BW, IC_GRAY256, IC_RGB16M}) {
    ictest::Picture pic = ictest::randomPicture(type, 13, 5, type);
    for (const auto& l : ictest::allLayouts()) {
      ictest::Area area(pic, l);
      ictest::ProgressLog::steps().clear();
      ASSERT_EQ(icGammaCorrection(inv.data(), &area.info, ictest::ProgressLog::record), IC_OK);
      ictest::Picture got = area.read();
      for (size_t i = 0; i < pic.px.size(); ++i) {
        // The XOR with 0xFFFFFF equals 255 minus the value in each channel, with no need to split
        // the pixel.
        uint32_t want = type == IC_BW ? pic.px[i] ^ 1 : type == IC_GRAY256 ? 255 - pic.px[i] : pic.px[i] ^ 0xFFFFFF;
        ASSERT_EQ(got.px[i], want) << type << " " << ictest::describe(l);
      }
      EXPECT_TRUE(area.outsideIntact()) << type << " " << ictest::describe(l);
      // With five lines the steps are 50 * k / 5 for the first four; the last line logs none.
      EXPECT_EQ(ictest::ProgressLog::steps(), (std::vector<int>{10, 20, 30, 40})) << type;
    }
  }
}

TEST(GammaCorrection, BlackAndWhiteUsesOnlyBothEnds) {
  Table allWhite{};
  // Both end entries hold 200 rather than 255 and still count as white, so each pixel becomes 1
  // whatever it was.
  allWhite.fill(200);
  ictest::Picture pic = ictest::randomPicture(IC_BW, 11, 3, 4);
  ictest::Area area(pic, {false, 3, 1});
  ASSERT_EQ(icGammaCorrection(allWhite.data(), &area.info, nullptr), IC_OK);
  for (uint32_t v : area.read().px) EXPECT_EQ(v, 1u);
  EXPECT_TRUE(area.outsideIntact());
}

TEST(GammaCorrection, RefusesOtherTypesAndBadAreas) {
  Table t{};
  for (uint16_t type : ictest::Types{IC_GRAY16, IC_RGB8, IC_RGB16, IC_RGB256, 7}) {
    // Type 7 is built as a grey area and relabelled on the next line, so the refusal comes from
    // the type and not from the buffer.
    ictest::Area area(type == 7 ? uint16_t(IC_GRAY256) : type, 4, 4);
    area.info.wImgType = type;
    EXPECT_EQ(icGammaCorrection(t.data(), &area.info, nullptr), IC_REFUSED) << type;
    EXPECT_TRUE(area.unchanged());
  }
  ictest::Area area(IC_GRAY256, 4, 4, {true, 0, 0});
  area.info.dwY = 3;  // the area's lines reach past the buffer's
  EXPECT_EQ(icGammaCorrection(t.data(), &area.info, nullptr), IC_REFUSED);
  area.info.dwY = 0;
  area.info.dwX = area.info.dwBytesPerLine;  // beyond the end of the lines
  EXPECT_EQ(icGammaCorrection(t.data(), &area.info, nullptr), IC_REFUSED);
  area.info.dwX = 0;
  area.info.dwWidth = 0xFFFFFFFF;
  EXPECT_EQ(icGammaCorrection(t.data(), &area.info, nullptr), IC_REFUSED);
  EXPECT_TRUE(area.unchanged());
  // An empty area is no error: the call succeeds and writes nothing.
  area.info.dwWidth = 0;
  EXPECT_EQ(icGammaCorrection(t.data(), &area.info, nullptr), IC_OK);
  EXPECT_TRUE(area.unchanged());
}

}  // namespace
