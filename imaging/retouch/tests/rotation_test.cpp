// Rotation by quarter and half turns and by any angle.
#include <gtest/gtest.h>
#include <retouch/ic_functions.h>
#include <testkit/pages.h>
#include <testkit/suite_root.h>
#include <testkit/tools.h>

#include <cmath>

#include "test_areas.h"

namespace {

using ictest::Picture;

ictest::Convert simple(uint32_t kind) {
  return [kind](const IC_MEMINFO* s, IC_MEMINFO* d) { return icRotationBySimpleAngle(kind, s, d, nullptr); };
}
ictest::Convert byAngle(double angle) {
  return [angle](const IC_MEMINFO* s, IC_MEMINFO* d) { return icRotationBySpecificationAngle(angle, s, d, nullptr); };
}

// A full-colour picture whose pixel (c, r) holds c + 1 and r + 1, so that a
// destination shows which source pixel each of its pixels took (0: none).
Picture positions(uint32_t w, uint32_t h) {
  Picture p(IC_RGB16M, w, h);
  for (uint32_t r = 0; r < h; ++r)
    for (uint32_t c = 0; c < w; ++c) p.at(c, r) = (c + 1) << 8 | (r + 1);
  return p;
}
std::string taken(const Picture& p) {
  std::string s;
  for (uint32_t r = 0; r < p.height; ++r) {
    for (uint32_t c = 0; c < p.width; ++c) {
      uint32_t v = p.at(c, r);
      s += v ? "(" + std::to_string((v >> 8) - 1) + "," + std::to_string((v & 255) - 1) + ")" : "-";
    }
    s += "/";
  }
  return s;
}

Picture grey(uint32_t w, uint32_t h, std::vector<uint32_t> v) {
  Picture p(IC_GRAY256, w, h);
  p.px = std::move(v);
  return p;
}

TEST(RightAngles, WorkedValues) {
  Picture src = grey(3, 2, {1, 2, 3, 4, 5, 6});
  EXPECT_EQ(ictest::convertPlain(src, Picture(IC_GRAY256, 2, 3), simple(1)).px,
            (std::vector<uint32_t>{4, 1, 5, 2, 6, 3}));
  EXPECT_EQ(ictest::convertPlain(src, Picture(IC_GRAY256, 2, 3), simple(3)).px,
            (std::vector<uint32_t>{3, 6, 2, 5, 1, 4}));
  EXPECT_EQ(ictest::convertPlain(src, Picture(IC_GRAY256, 3, 2), simple(2)).px,
            (std::vector<uint32_t>{6, 5, 4, 3, 2, 1}));
  Picture big(IC_GRAY256, 4, 5, 9);
  Picture want = big;
  want.at(2, 0) = 4, want.at(3, 0) = 1, want.at(2, 1) = 5, want.at(3, 1) = 2, want.at(2, 2) = 6, want.at(3, 2) = 3;
  EXPECT_EQ(ictest::convertPlain(src, big, simple(1)), want);
  EXPECT_EQ(ictest::convertPlain(src, Picture(IC_GRAY256, 1, 3), simple(1)).px, (std::vector<uint32_t>{1, 2, 3}));
  Picture five(IC_GRAY16, 5, 1);
  five.px = {1, 2, 3, 4, 5};
  EXPECT_EQ(ictest::convertPlain(five, Picture(IC_GRAY16, 5, 1), simple(2)).px, (std::vector<uint32_t>{5, 4, 3, 2, 1}));
}

TEST(RightAngles, EveryTypeKindAndLayout) {
  for (uint16_t type : ictest::Types{IC_BW, IC_GRAY16, IC_GRAY256, IC_RGB16M}) {
    for (uint32_t kind : {1u, 2u, 3u}) {
      SCOPED_TRACE(testing::Message() << "type " << type << " kind " << kind);
      Picture src = ictest::randomPicture(type, 11, 6, type * 3 + kind);
      uint32_t Wd = kind == 2 ? 11 : 7, Hd = kind == 2 ? 6 : 10;  // one way larger, one way smaller
      Picture before = ictest::randomPicture(type, Wd, Hd, 99), want = before;
      uint32_t n = std::min(src.height, kind == 2 ? Hd : Wd), m = std::min(src.width, kind == 2 ? Wd : Hd);
      for (uint32_t i = 0; i < n; ++i)
        for (uint32_t j = 0; j < m; ++j) {
          uint32_t v = src.at(j, i);
          if (kind == 1) want.at(Wd - 1 - i, j) = v;
          else if (kind == 2) want.at(Wd - 1 - j, Hd - 1 - i) = v;
          else want.at(i, Hd - 1 - j) = v;
        }
      ictest::expectEveryLayout(src, before, want, simple(kind));
    }
  }
}

TEST(RightAngles, ProgressAndRefusals) {
  for (uint32_t kind : {1u, 2u, 3u}) {
    ictest::Area s(IC_GRAY256, 10, 10), d(IC_GRAY256, 10, 10);
    ictest::ProgressLog::steps().clear();
    ASSERT_EQ(icRotationBySimpleAngle(kind, &s.info, &d.info, ictest::ProgressLog::record), IC_OK);
    EXPECT_EQ(ictest::ProgressLog::steps(), (std::vector<int>{5, 10, 15, 20, 25, 30, 35, 40, 45}));
  }
  ictest::Area s(IC_GRAY256, 3, 3), d(IC_GRAY256, 3, 3), rgb256(IC_RGB256, 3, 3);
  EXPECT_EQ(icRotationBySimpleAngle(0, &s.info, &d.info, nullptr), IC_REFUSED);
  EXPECT_EQ(icRotationBySimpleAngle(4, &s.info, &d.info, nullptr), IC_REFUSED);
  EXPECT_EQ(icRotationBySimpleAngle(1, &s.info, &rgb256.info, nullptr), IC_REFUSED);
  EXPECT_TRUE(d.unchanged());
  EXPECT_TRUE(rgb256.unchanged());
}

// Quarter and half turns of a text page agree with netpbm's pamflip.
TEST(RightAngles, MatchesAnIndependentTool) {
  testkit::TempFolder dir;
  testkit::Page page = testkit::textPage({203, 147}, 5);
  std::string in = dir.path() + "/page.pbm";
  ASSERT_TRUE(testkit::writePnm(page, in));
  for (auto [kind, flag] : {std::pair<uint32_t, const char*>{1, "-cw"}, {2, "-r180"}, {3, "-ccw"}}) {
    std::string out = dir.path() + "/turned.pbm";
    testkit::ToolRun run = testkit::runTool({"pamflip", flag, in}, out);
    ASSERT_TRUE(run.ok()) << run.err;
    testkit::Page theirs;
    ASSERT_TRUE(testkit::readPnm(out, theirs));
    std::vector<uint8_t> inverted(page.bits);
    for (auto& b : inverted) b = uint8_t(~b);  // our black-and-white has 1 for white
    IC_MEMINFO s{IC_BW, 0, 0, 0, 0, 203, 147, inverted.data(), uint32_t(page.stride), 147};
    std::vector<uint8_t> mine(theirs.bits.size());
    IC_MEMINFO d{IC_BW,
                 0,
                 1,
                 0,
                 0,
                 uint32_t(theirs.width),
                 uint32_t(theirs.height),
                 mine.data(),
                 uint32_t(theirs.stride),
                 uint32_t(theirs.height)};
    ASSERT_EQ(icRotationBySimpleAngle(kind, &s, &d, nullptr), IC_OK);
    for (int y = 0; y < theirs.height; ++y)
      for (int x = 0; x < theirs.width; ++x) {
        const uint8_t* line = mine.data() + size_t(theirs.height - 1 - y) * theirs.stride;  // bottom-up
        ASSERT_EQ(((line[x / 8] >> (7 - x % 8)) & 1) == 0, theirs.black(x, y)) << kind << " " << x << "," << y;
      }
  }
}

TEST(AnyAngle, WorkedSamples) {
  EXPECT_EQ(taken(ictest::convertPlain(positions(4, 3), Picture(IC_RGB16M, 6, 5), byAngle(0))),
            "------/-(0,0)(1,0)(2,0)(3,0)-/-(0,1)(1,1)(2,1)(3,1)-/-(0,2)(1,2)(2,2)(3,2)-/------/");
  EXPECT_EQ(ictest::convertPlain(positions(5, 4), Picture(IC_RGB16M, 5, 4), byAngle(0)), positions(5, 4));
  Picture p30 = ictest::convertPlain(positions(5, 5), Picture(IC_RGB16M, 5, 5), byAngle(30));
  EXPECT_EQ(p30.at(2, 2), positions(5, 5).at(2, 2));
  EXPECT_EQ(p30.at(4, 2), positions(5, 5).at(3, 1));
  EXPECT_EQ(p30.at(0, 0), positions(5, 5).at(0, 2));
  Picture m30 = ictest::convertPlain(positions(5, 5), Picture(IC_RGB16M, 5, 5), byAngle(-30));
  EXPECT_EQ(m30.at(4, 2), positions(5, 5).at(3, 3));
  EXPECT_EQ(m30.at(0, 0), positions(5, 5).at(2, 0));
  EXPECT_EQ(taken(ictest::convertPlain(positions(3, 3), Picture(IC_RGB16M, 3, 3), byAngle(90))),
            "(0,1)(0,1)(1,0)/(1,2)(1,1)(1,0)/(1,2)(2,1)(2,1)/");
  EXPECT_EQ(taken(ictest::convertPlain(positions(4, 2), Picture(IC_RGB16M, 2, 4), byAngle(90))),
            "(0,1)(0,1)/(1,1)(1,1)/-(2,1)/-(3,1)/");
}

TEST(AnyAngle, EveryTypeAndLayout) {
  for (uint16_t type : ictest::Types{IC_BW, IC_RGB8, IC_RGB256, IC_RGB16M}) {
    SCOPED_TRACE(type);
    Picture src = ictest::randomPicture(type, 13, 9, type), before = ictest::randomPicture(type, 11, 12, 7);
    Picture want = ictest::convertPlain(src, before, byAngle(-17.5));
    EXPECT_NE(want, before);
    ictest::expectEveryLayout(src, before, want, byAngle(-17.5));
  }
  ictest::Area s(IC_GRAY256, 10, 10), d(IC_GRAY256, 10, 10), rgb256(IC_RGB256, 10, 10);
  ictest::ProgressLog::steps().clear();
  ASSERT_EQ(icRotationBySpecificationAngle(3, &s.info, &d.info, ictest::ProgressLog::record), IC_OK);
  EXPECT_EQ(ictest::ProgressLog::steps(), (std::vector<int>{5, 10, 15, 20, 25, 30, 35, 40, 45}));
  d.snapshot();
  EXPECT_EQ(icRotationBySpecificationAngle(3, &s.info, &rgb256.info, nullptr), IC_REFUSED);
  EXPECT_EQ(icRotationBySpecificationAngle(std::nan(""), &s.info, &d.info, nullptr), IC_REFUSED);
  EXPECT_EQ(icRotationBySpecificationAngle(INFINITY, &s.info, &d.info, nullptr), IC_REFUSED);
  EXPECT_TRUE(d.unchanged());
  EXPECT_TRUE(rgb256.unchanged());
}

}  // namespace
