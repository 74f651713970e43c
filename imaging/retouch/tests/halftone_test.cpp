// Black-and-white and eight-colour conversions: threshold, ordered dither,
// error diffusion and lightness.
#include <gtest/gtest.h>
#include <retouch/ic_functions.h>
#include <testkit/pages.h>
#include <testkit/suite_root.h>
#include <testkit/tools.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "test_areas.h"

namespace {

using ictest::Picture;

// The matrix is stored with a fixed line length of 16 whatever wColumns says, so row j starts at
// 16 * j. Each rank from 0 to 15 occurs once, and the cells outside the 4 x 4 corner stay 0.
IC_DITHER bayer4() {
  IC_DITHER m{};
  m.wColumns = m.wRows = 4;
  const uint16_t ranks[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
  for (int j = 0; j < 4; ++j)
    for (int k = 0; k < 4; ++k) m.awMatrix[16 * j + k] = ranks[4 * j + k];
  return m;
}
// The weights of each set add up to exactly 1 and are powers of two, which floating point holds
// without rounding.
const IC_EDWEIGHT kSets[2] = {{0.25, 0.5, 0.125, 0.125}, {0.25, 0.125, 0.5, 0.125}};

// The fraction is copied into the closure because the library takes it by address, and the closure
// outlives this call.
ictest::Convert threshold(IC_FRACTION f, bool eight = false) {
  return [f, eight](const IC_MEMINFO* s, IC_MEMINFO* d) {
    return eight ? icImageTypeConvertTo8RGBNonHalftone(&f, s, d, nullptr)
                 : icImageTypeConvertToBWNonHalftone(&f, s, d, nullptr);
  };
}

// The column number equals the grey level, so the first white column of a converted ramp is the
// threshold itself.
Picture ramp() {
  Picture p(IC_GRAY256, 256, 1);
  for (uint32_t v = 0; v < 256; ++v) p.px[v] = v;
  return p;
}
uint32_t whiteFrom(const Picture& p) {  // first white column
  for (uint32_t c = 0; c < p.width; ++c)
    if (p.px[c]) return c;
  // Returning the width, 256, for a line without white keeps that case apart from a level of 255,
  // where the last column alone is white.
  return p.width;
}

TEST(Threshold, LevelsFromTheFraction) {
  Picture before(IC_BW, 256, 1);
  // A fraction of 0 puts the level at 128, and a whole unit moves it by 128. At 1 that would be
  // 256, which is held at 255; at -1 it is 0.
  EXPECT_EQ(whiteFrom(ictest::convertPlain(ramp(), before, threshold({0, 15}))), 128u);
  EXPECT_EQ(whiteFrom(ictest::convertPlain(ramp(), before, threshold({15, 15}))), 255u);
  EXPECT_EQ(whiteFrom(ictest::convertPlain(ramp(), before, threshold({-15, 15}))), 0u);
  // Beyond -1 every pixel stays white and beyond 1 only 255 is white,
  // rather than the level wrapping round.
  EXPECT_EQ(whiteFrom(ictest::convertPlain(ramp(), before, threshold({-16, 15}))), 0u);
  EXPECT_EQ(whiteFrom(ictest::convertPlain(ramp(), before, threshold({-1000, 1}))), 0u);
  // 128 + 511 * 128 is 65536, which would wrap to 0 in 16 bits and turn the whole ramp white.
  EXPECT_EQ(whiteFrom(ictest::convertPlain(ramp(), before, threshold({511, 1}))), 255u);

  Picture grey = ictest::randomPicture(IC_GRAY256, 21, 4, 1), bits = ictest::randomPicture(IC_BW, 23, 5, 2);
  ictest::expectEveryLayout(grey, bits, ictest::convertPlain(grey, bits, threshold({3, 15})), threshold({3, 15}));
}

// The threshold at 0/15 agrees with netpbm's plain threshold at one half.
TEST(Threshold, MatchesAnIndependentTool) {
  testkit::TempFolder dir;
  // A line of 301 pixels fills 37 bytes and 5 bits of another, so the partly used last byte is
  // compared too.
  testkit::Page page = testkit::greyPage(301, 97, 11);
  std::string in = dir.path() + "/grey.pgm", out = dir.path() + "/bw.pbm";
  ASSERT_TRUE(testkit::writePnm(page, in));
  const std::string pam = dir.path() + "/bw.pam";
  // pamthreshold writes PAM, which pamtopnm then turns into the PBM read back below. Each step
  // needs the file of the one before, so a failure ends the test at once.
  testkit::ToolRun threshold = testkit::runTool({"pamthreshold", "-simple", "-threshold=0.5", in}, pam);
  ASSERT_TRUE(threshold.ok()) << threshold.err;
  testkit::ToolRun convert = testkit::runTool({"pamtopnm", pam}, out);
  ASSERT_TRUE(convert.ok()) << convert.err;
  testkit::Page theirs;
  ASSERT_TRUE(testkit::readPnm(out, theirs));
  IC_MEMINFO s{IC_GRAY256, 0, 0, 0, 0, 301, 97, page.bits.data(), uint32_t(page.stride), 97};
  // The output buffer takes the size and stride of the tool's page, so one offset finds the same
  // pixel in both.
  std::vector<uint8_t> bw(theirs.bits.size());
  IC_MEMINFO d{IC_BW, 0, 0, 0, 0, 301, 97, bw.data(), uint32_t(theirs.stride), 97};
  IC_FRACTION f{0, 15};
  ASSERT_EQ(icImageTypeConvertToBWNonHalftone(&f, &s, &d, nullptr), IC_OK);
  // The leftmost pixel sits in the highest bit of its byte. A clear bit is black in the library's
  // output, the opposite of PBM, so the pixels are compared by colour and not as raw bytes.
  for (int y = 0; y < 97; ++y)
    for (int x = 0; x < 301; ++x)
      ASSERT_EQ(((bw[y * theirs.stride + x / 8] >> (7 - x % 8)) & 1) == 0, theirs.black(x, y)) << x << "," << y;
}

TEST(Dither, PatternAndPhases) {
  IC_DITHER m = bayer4();
  // The phases are both input and output: a call starts from them and leaves them advanced. They
  // have to be set again before any run that should start at the matrix origin.
  int16_t cx = 0, cy = 0;
  auto dither = [&](const IC_MEMINFO* s, IC_MEMINFO* d) {
    return icImageTypeConvertToBWDitherHalftone(&cx, &cy, &m, s, d, nullptr);
  };
  Picture black(IC_GRAY256, 8, 8, 0), out = ictest::convertPlain(black, Picture(IC_BW, 8, 8), dither);
  // Level 0 still passes rank 0, so a black source gives one white pixel for each 4 x 4 tile. The
  // tiles line up from line to line only because the width, 8, is a multiple of 4.
  for (uint32_t r = 0; r < 8; ++r)
    for (uint32_t c = 0; c < 8; ++c) EXPECT_EQ(out.at(c, r), uint32_t(r % 4 == 0 && c % 4 == 0)) << c << "," << r;
  cx = cy = 0;
  Picture white(IC_GRAY256, 8, 8, 255);
  for (uint32_t v : ictest::convertPlain(white, Picture(IC_BW, 8, 8), dither).px) EXPECT_EQ(v, 1u);

  // Phases run on: a 5 x 3 area leaves column 15 mod 4 and row 3.
  cx = cy = 0;
  Picture small(IC_GRAY256, 5, 3, 0);
  out = ictest::convertPlain(small, Picture(IC_BW, 5, 3), dither);
  EXPECT_EQ(cx, 3);
  EXPECT_EQ(cy, 3);
  EXPECT_EQ(out.at(4, 0), 1u);  // column 4 wraps to rank 0
  EXPECT_EQ(out.at(3, 1), 0u);  // the second line starts at column 1

  // The same phases in every layout, for both kinds of destination.
  Picture grey = ictest::randomPicture(IC_GRAY256, 13, 6, 3), colour = ictest::randomPicture(IC_RGB16M, 13, 6, 4);
  auto from = [&](int16_t x, int16_t y, bool eight) -> ictest::Convert {
    return [&, x, y, eight](const IC_MEMINFO* s, IC_MEMINFO* d) {
      // The phases are set inside the closure because expectEveryLayout runs it repeatedly.
      // Starting from where the last run ended would give a different pattern for each layout.
      cx = x, cy = y;
      uint8_t rc = eight ? icImageTypeConvertTo8RGBDitherHalftone(&cx, &cy, &m, s, d, nullptr)
                         : icImageTypeConvertToBWDitherHalftone(&cx, &cy, &m, s, d, nullptr);
      // The column phase advances by every pixel and the row phase by every line. From (1, 2), 13
      // x 6 pixels lead to 79 % 4 = 3 and 8 % 4 = 0.
      EXPECT_EQ(cx, (x + 13 * 6) % 4);
      EXPECT_EQ(cy, (y + 6) % 4);
      return rc;
    };
  };
  Picture bits = ictest::randomPicture(IC_BW, 13, 6, 5), nibbles = ictest::randomPicture(IC_RGB8, 13, 6, 6);
  ictest::expectEveryLayout(grey, bits, ictest::convertPlain(grey, bits, from(1, 2, false)), from(1, 2, false));
  ictest::expectEveryLayout(colour, nibbles, ictest::convertPlain(colour, nibbles, from(3, 1, true)), from(3, 1, true));
}

TEST(Dither, RefusesBadMatricesAndLeavesPhases) {
  IC_DITHER m = bayer4();
  ictest::Area g(IC_GRAY256, 4, 4), bw(IC_BW, 4, 4), colour(IC_RGB16M, 4, 4), rgb8(IC_RGB8, 4, 4);
  int16_t cx = 1, cy = 2;
  EXPECT_EQ(icImageTypeConvertToBWDitherHalftone(&cx, &cy, &m, &colour.info, &bw.info, nullptr), IC_REFUSED);
  EXPECT_EQ(icImageTypeConvertTo8RGBDitherHalftone(&cx, &cy, &m, &g.info, &rgb8.info, nullptr), IC_REFUSED);
  // A phase has to lie below the matrix size, so with four columns 4 is the first value refused.
  cx = 4;
  EXPECT_EQ(icImageTypeConvertToBWDitherHalftone(&cx, &cy, &m, &g.info, &bw.info, nullptr), IC_REFUSED);
  // The phase is put back first, so that the 17 rows are the only fault left. The checks below
  // also show that a refused call does not move the phases.
  cx = 1;
  m.wRows = 17;
  EXPECT_EQ(icImageTypeConvertToBWDitherHalftone(&cx, &cy, &m, &g.info, &bw.info, nullptr), IC_REFUSED);
  EXPECT_EQ(cx, 1);
  EXPECT_EQ(cy, 2);
  EXPECT_TRUE(bw.unchanged());
  EXPECT_TRUE(rgb8.unchanged());
}

// A cleared buffer of the size the library asks for.
struct ErrorBuffer {
  std::vector<uint8_t> mem;
  IC_ERRBUF buf{};
  // The bytes start as 0xEE, so a test would notice if icClearErrorBuffer left any of the carry
  // alone. Since buf points into mem, a copy of this struct would still refer to the original's
  // bytes; the tests pass it by reference.
  ErrorBuffer(uint16_t type, uint32_t width) : mem(icCalculateErrorBufferSize(type, width), 0xEE) {
    buf = {mem.data(), uint32_t(mem.size())};
    icClearErrorBuffer(&buf);
  }
  // The buffer is read as doubles with the channels interleaved and width + 1 entries for each
  // channel, the first of which is skipped. For width 6 that means doubles 1 to 6 with one channel
  // and 3 to 20 with three. Copying with memcpy reads a double out of byte storage without
  // breaking the aliasing rules.
  bool carryClear(uint32_t width, unsigned channels) const {
    for (uint32_t i = channels; i < (width + 1) * channels; ++i) {
      double v;
      std::memcpy(&v, mem.data() + i * 8, 8);
      if (v != 0.0) return false;
    }
    return true;
  }
};

TEST(ErrorDiffusion, WorkedValues) {
  for (bool eight : {false, true}) {
    SCOPED_TRACE(eight);
    uint16_t dType = eight ? IC_RGB8 : IC_BW;
    auto ed = [&](ErrorBuffer& eb, uint32_t random) -> ictest::Convert {
      // The buffer is captured by reference because the call changes its contents, and a second
      // call would carry on from them. That is why a, b and c below are separate buffers, each of
      // which has to outlive its closure.
      return [&eb, random, eight](const IC_MEMINFO* s, IC_MEMINFO* d) {
        return eight ? icImageTypeConvertTo8RGBEDHalftone(random, 2, kSets, &eb.buf, s, d, nullptr)
                     : icImageTypeConvertToBWEDHalftone(random, 2, kSets, &eb.buf, s, d, nullptr);
      };
    };
    auto source = [&](uint32_t w, uint32_t h, uint32_t level) {
      return eight ? Picture(IC_RGB16M, w, h, level * 0x010101) : Picture(IC_GRAY256, w, h, level);
    };
    uint32_t on = eight ? 7 : 1;
    ErrorBuffer a(dType, 2);
    // A level of 100 is too dark to turn white by itself, so the first line comes out black. The
    // error it hands down lifts both pixels of the second line to white.
    EXPECT_EQ(ictest::convertPlain(source(2, 2, 100), Picture(dType, 2, 2), ed(a, 0)).px,
              (std::vector<uint32_t>{0, 0, on, on}));
    ErrorBuffer b(dType, 6);
    // White and black match an output level exactly, so no error arises. The random choice of
    // weights therefore cannot show in the result, and the carry must be exactly zero.
    for (uint32_t v : ictest::convertPlain(source(6, 3, 255), Picture(dType, 6, 3), ed(b, 1)).px) EXPECT_EQ(v, on);
    EXPECT_TRUE(b.carryClear(6, eight ? 3 : 1));
    ErrorBuffer c(dType, 6);
    for (uint32_t v : ictest::convertPlain(source(6, 3, 0), Picture(dType, 6, 3), ed(c, 1)).px) EXPECT_EQ(v, 0u);
  }
  ErrorBuffer red(IC_RGB8, 5);
  Picture out = ictest::convertPlain(Picture(IC_RGB16M, 5, 4, 0xFF0000), Picture(IC_RGB8, 5, 4),
                                     [&](const IC_MEMINFO* s, IC_MEMINFO* d) {
                                       return icImageTypeConvertTo8RGBEDHalftone(1, 2, kSets, &red.buf, s, d, nullptr);
                                     });
  // Red is full and the other two channels are empty, so none of the three has an error to pass on
  // and the index is always 1.
  for (uint32_t v : out.px) EXPECT_EQ(v, 1u);
  EXPECT_TRUE(red.carryClear(5, 3));
}

// Without random selection the result is determined, the same in every
// layout, and two bands with one buffer give one call's result.
TEST(ErrorDiffusion, BandsAndLayouts) {
  for (bool eight : {false, true}) {
    SCOPED_TRACE(eight);
    uint16_t dType = eight ? IC_RGB8 : IC_BW;
    Picture src = eight ? ictest::randomPicture(IC_RGB16M, 17, 8, 7) : ictest::randomPicture(IC_GRAY256, 17, 8, 7);
    std::vector<uint8_t> mem(icCalculateErrorBufferSize(dType, 17));
    IC_ERRBUF eb{mem.data(), uint32_t(mem.size())};
    auto call = [&](const IC_MEMINFO* s, IC_MEMINFO* d) {
      return eight ? icImageTypeConvertTo8RGBEDHalftone(0, 2, kSets, &eb, s, d, nullptr)
                   : icImageTypeConvertToBWEDHalftone(0, 2, kSets, &eb, s, d, nullptr);
    };
    // The wrapper clears the carry before each run, so that all layouts start alike. The plain
    // call leaves the carry in place, which the two bands below depend on.
    auto fresh = [&](const IC_MEMINFO* s, IC_MEMINFO* d) {
      icClearErrorBuffer(&eb);
      return call(s, d);
    };
    Picture before = ictest::randomPicture(dType, 17, 8, 8);
    Picture whole = ictest::convertPlain(src, before, fresh);
    ictest::expectEveryLayout(src, before, whole, fresh);

    icClearErrorBuffer(&eb);
    ictest::Area s(src), d(before);
    IC_MEMINFO top = s.info, bottom = s.info, dTop = d.info, dBottom = d.info;
    top.dwHeight = dTop.dwHeight = 3;
    bottom.dwY = dBottom.dwY = 3;
    bottom.dwHeight = dBottom.dwHeight = 5;
    ASSERT_EQ(call(&top, &dTop), IC_OK);
    ASSERT_EQ(call(&bottom, &dBottom), IC_OK);
    EXPECT_EQ(d.read(), whole);
  }
}

TEST(ErrorDiffusion, RandomSelectionIsReproducibleFromItsSeed) {
  Picture src = ictest::randomPicture(IC_GRAY256, 40, 10, 9);
  // Each run gets a cleared buffer of its own, so the seed is all that can make two runs differ.
  auto once = [&] {
    ErrorBuffer eb(IC_BW, 40);
    return ictest::convertPlain(src, Picture(IC_BW, 40, 10), [&](const IC_MEMINFO* s, IC_MEMINFO* d) {
      return icImageTypeConvertToBWEDHalftone(1, 2, kSets, &eb.buf, s, d, nullptr);
    });
  };
  setenv("NORVALENT_RETOUCH_SEED", "1234", 1);
  // Equal results within one process mean that a call starts again from the seed instead of
  // continuing an earlier sequence. The changed seed below must likewise take effect without a
  // restart.
  Picture first = once(), second = once();
  setenv("NORVALENT_RETOUCH_SEED", "99", 1);
  Picture other = once();
  // The environment is shared by the whole process, so the seed is removed before other tests run.
  unsetenv("NORVALENT_RETOUCH_SEED");
  EXPECT_EQ(first, second);
  EXPECT_NE(first, other);
}

TEST(ErrorDiffusion, RefusesWrongTypesCountsAndSmallBuffers) {
  ictest::Area g(IC_GRAY256, 8, 2), bw(IC_BW, 8, 2), colour(IC_RGB16M, 8, 2), rgb16(IC_RGB16, 8, 2);
  ErrorBuffer small(IC_BW, 7), enough(IC_BW, 8), colourBuf(IC_RGB8, 8);
  EXPECT_EQ(icImageTypeConvertToBWEDHalftone(0, 2, kSets, &small.buf, &g.info, &bw.info, nullptr), IC_REFUSED);
  // kSets holds only two sets, so this count has to be refused before the sets are read. Its low
  // 16 bits are all zero.
  EXPECT_EQ(icImageTypeConvertToBWEDHalftone(0, 0x10000, kSets, &enough.buf, &g.info, &bw.info, nullptr), IC_REFUSED);
  EXPECT_EQ(icImageTypeConvertToBWEDHalftone(0, 2, kSets, &enough.buf, &colour.info, &bw.info, nullptr), IC_REFUSED);
  // This buffer is large enough, so the destination type alone is wrong. The next call combines
  // that type with a buffer made for a single channel.
  EXPECT_EQ(icImageTypeConvertTo8RGBEDHalftone(0, 2, kSets, &colourBuf.buf, &colour.info, &rgb16.info, nullptr),
            IC_REFUSED);
  EXPECT_EQ(icImageTypeConvertTo8RGBEDHalftone(0, 2, kSets, &enough.buf, &colour.info, &rgb16.info, nullptr),
            IC_REFUSED);
  EXPECT_TRUE(bw.unchanged());
  EXPECT_TRUE(rgb16.unchanged());
}

TEST(EightColours, ThresholdValues) {
  Picture src(IC_RGB16M, 5, 1);
  src.px = {0xFFFFFF, 0x000000, 0x7F80FF, 0x807F00, 0xC86432};
  // Each channel is compared with 128 on its own and adds its bit: red 1, green 2, blue 4. So
  // 0x7F80FF gives 2 + 4 = 6, and 0x807F00 gives 1.
  EXPECT_EQ(ictest::convertPlain(src, Picture(IC_RGB8, 5, 1), threshold({0, 15}, true)).px,
            (std::vector<uint32_t>{7, 0, 6, 1, 1}));
  Picture colour = ictest::randomPicture(IC_RGB16M, 11, 4, 12), before = ictest::randomPicture(IC_RGB8, 12, 3, 13);
  ictest::expectEveryLayout(colour, before, ictest::convertPlain(colour, before, threshold({-2, 7}, true)),
                            threshold({-2, 7}, true));
}

TEST(Lightness, AnyTypeToBlackAndWhite) {
  Picture src(IC_RGB16M, 5, 1);
  src.px = {0x808080, 0x7F7F7F, 0xFF0000, 0xFFFF00, 0x00FF00};
  auto toBw = [](const IC_PALINFO* pal) {
    return [pal](const IC_MEMINFO* s, IC_MEMINFO* d) { return icImageTypeConvertToBW(pal, s, d, nullptr); };
  };
  // Yellow weighs 0.67 * 255, about 171, and turns white; pure green weighs only about 87 and
  // stays black. Full-colour pixels need no palette, so null is accepted here.
  EXPECT_EQ(ictest::convertPlain(src, Picture(IC_BW, 5, 1), toBw(nullptr)).px, (std::vector<uint32_t>{1, 0, 0, 1, 0}));

  IC_PALINFO pal{};
  pal.wColors = 256;
  // Entry k is grey level k, so a palette index serves as its own red, green and blue value. This
  // lets the one formula below cover the indexed types.
  for (int k = 0; k < 256; ++k) pal.aEntry[k] = {uint8_t(k), uint8_t(k), uint8_t(k)};
  for (uint16_t type : ictest::Types{IC_BW, IC_GRAY16, IC_GRAY256, IC_RGB8, IC_RGB16, IC_RGB256, IC_RGB16M}) {
    SCOPED_TRACE(type);
    Picture in = ictest::randomPicture(type, 19, 4, type), before = ictest::randomPicture(IC_BW, 18, 5, 1);
    // Row 4 lies beyond the source and has to keep its old bits.
    Picture want = before;
    for (uint32_t r = 0; r < 4; ++r)
      for (uint32_t c = 0; c < 18; ++c) {
        // Whole numbers keep the comparison exact: in units of 2^-25, 2^32 is level 128. The three
        // weights add up to 33554433, one more than 2^25, so grey 128 just reaches white and 127
        // does not.
        uint32_t v = in.at(c, r);
        uint32_t red = type == IC_RGB16M ? v >> 16 : v, green = type == IC_RGB16M ? (v >> 8) & 255 : v,
                 blue = type == IC_RGB16M ? v & 255 : v;
        // 0.33 and 0.34 in single precision are 11072963 and 11408507 units of 2^-25.
        want.at(c, r) = 11072963ull * (red + blue) + 11408507ull * green >= (1ull << 32);
      }
    ictest::expectEveryLayout(in, before, want, toBw(&pal));
  }
  IC_PALINFO bwPal{};
  // The type tells icGetColorPalette which palette to fill in, so it is set before the call. With
  // that palette, converting black and white must give the same bits back.
  bwPal.wImgType = IC_BW;
  icGetColorPalette(&bwPal);
  Picture bits = ictest::randomPicture(IC_BW, 20, 3, 14);
  EXPECT_EQ(ictest::convertPlain(bits, Picture(IC_BW, 20, 3), toBw(&bwPal)), bits);
  ictest::Area g(IC_GRAY256, 3, 3);
  EXPECT_EQ(icImageTypeConvertToBW(&pal, &g.info, &g.info, nullptr), IC_REFUSED);
}

}  // namespace
