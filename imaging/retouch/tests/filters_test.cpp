// Sharpening and median filtering from a source area into a destination.
#include <gtest/gtest.h>
#include <retouch/ic_functions.h>

#include "test_areas.h"

namespace {

using ictest::Picture;

// The closure holds its own copy of p, so the address passed to icMTFCorrection stays good for as
// long as the returned Convert lives. The gains after the filter number are, in order, horizontal
// and vertical for positive differences, then horizontal and vertical for negative ones.
ictest::Convert mtf(IC_MTFPARAM p) {
  return [p](const IC_MEMINFO* s, IC_MEMINFO* d) { return icMTFCorrection(&p, s, d, nullptr); };
}
ictest::Convert median(uint32_t n) {
  return [n](const IC_MEMINFO* s, IC_MEMINFO* d) { return icMedianFiltering(n, s, d, nullptr); };
}

TEST(Mtf, AxisFilterWorkedValues) {
  // The expected values fit pixel + sum of (pixel - neighbour) * gain / 8 over the axis
  // neighbours, cut to 0..255. At the centre 100 + 4 * 50 * 7 / 8 is 275 and saturates at 255;
  // beside it 50 - 50 * 7 / 8 is 6.25, which gives 6.
  Picture field(IC_GRAY256, 5, 5, 50);
  field.at(2, 2) = 100;
  Picture out = ictest::convertPlain(field, Picture(IC_GRAY256, 5, 5), mtf({0, 7, 7, 7, 7}));
  EXPECT_EQ(out.at(2, 2), 255u);
  EXPECT_EQ(out.at(1, 2), 6u);
  EXPECT_EQ(out.at(2, 1), 6u);
  EXPECT_EQ(out.at(0, 0), 50u);

  // Only positive horizontal differences, each by h.
  Picture only = ictest::convertPlain(field, Picture(IC_GRAY256, 5, 5), mtf({2, 8, 0, 0, 0}));
  // With a gain of 8 the two horizontal differences of 50 add 100 to the centre. Pixel (1, 2)
  // differs from its right neighbour by -50, which falls under a zero gain, and (2, 1) differs
  // only vertically, so both keep 50.
  EXPECT_EQ(only.at(2, 2), 200u);
  EXPECT_EQ(only.at(1, 2), 50u);
  EXPECT_EQ(only.at(2, 1), 50u);
}

TEST(Mtf, CrossAndDiagonalFilter) {
  Picture p(IC_GRAY256, 3, 3, 80);
  // The side neighbours lie 20 above the centre and the corners 20 below it, so eight equally
  // weighted differences would cancel out. The expected 255 shows that they do not all count
  // alike.
  p.at(1, 0) = p.at(0, 1) = p.at(2, 1) = p.at(1, 2) = 120;
  p.at(1, 1) = 100;
  EXPECT_EQ(ictest::convertPlain(p, Picture(IC_GRAY256, 3, 3), mtf({1, 16, 16, 16, 0})).at(1, 1), 255u);
}

TEST(Mtf, CopiesFlatAreasAndWithZeroGains) {
  Picture rnd = ictest::randomPicture(IC_RGB16M, 7, 4, 1);
  for (int16_t filter : {0, 1, 2}) {
    EXPECT_EQ(ictest::convertPlain(rnd, Picture(IC_RGB16M, 7, 4), mtf({filter, 0, 0, 0, 0})), rnd);
    Picture flat(IC_GRAY256, 6, 4, 77);
    // A flat area has no differences, so unequal and even negative gains must leave it alone.
    EXPECT_EQ(ictest::convertPlain(flat, Picture(IC_GRAY256, 6, 4), mtf({filter, 9, -3, 5, 2})), flat);
  }
  // One line: the vertical term vanishes; one pixel: copied by both filters.
  Picture row(IC_GRAY256, 4, 1);
  row.px = {10, 90, 20, 30};
  EXPECT_EQ(ictest::convertPlain(row, Picture(IC_GRAY256, 4, 1), mtf({0, 0, 8, 0, 8})).px, row.px);
  Picture dot(IC_GRAY256, 1, 1, 99);
  EXPECT_EQ(ictest::convertPlain(dot, Picture(IC_GRAY256, 1, 1), mtf({1, 16, 16, 16, 0})), dot);
  // wFilter 2 is the axis filter.
  Picture field(IC_GRAY256, 5, 5, 50);
  field.at(2, 2) = 100;
  EXPECT_EQ(ictest::convertPlain(field, Picture(IC_GRAY256, 5, 5), mtf({2, 7, 7, 7, 7})),
            ictest::convertPlain(field, Picture(IC_GRAY256, 5, 5), mtf({0, 7, 7, 7, 7})));
}

TEST(Mtf, EveryLayoutAndTheCommonRectangle) {
  for (int16_t filter : {0, 1}) {
    for (uint16_t type : ictest::Types{IC_GRAY256, IC_RGB16M}) {
      Picture src = ictest::randomPicture(type, 10, 5, type), before = ictest::randomPicture(type, 8, 6, 3);
      // The source is wider and the destination taller, so only the shared 8 x 5 pixels may be
      // written and row 5 must keep what it held before.
      Picture want = ictest::convertPlain(src, before, mtf({filter, 3.5, 7, 2, 5}));
      for (uint32_t c = 0; c < 8; ++c) EXPECT_EQ(want.at(c, 5), before.at(c, 5));
      SCOPED_TRACE(type);
      ictest::expectEveryLayout(src, before, want, mtf({filter, 3.5, 7, 2, 5}));
    }
  }
  // The last column takes itself as its right neighbour.
  Picture src(IC_GRAY256, 3, 1);
  // If column 1 took the third source pixel as its right neighbour, it would become 50 + 50 * 8 /
  // 8 = 100. The destination's width decides where the line ends, even though the source goes on.
  src.px = {50, 50, 0};
  EXPECT_EQ(ictest::convertPlain(src, Picture(IC_GRAY256, 2, 1), mtf({0, 8, 0, 8, 0})).px,
            (std::vector<uint32_t>{50, 50}));
  ictest::Area g(IC_GRAY256, 3, 3), c(IC_RGB16M, 3, 3), g16(IC_GRAY16, 3, 3);
  IC_MTFPARAM p{0, 1, 1, 1, 1};
  EXPECT_EQ(icMTFCorrection(&p, &g.info, &c.info, nullptr), IC_REFUSED);
  EXPECT_EQ(icMTFCorrection(&p, &g16.info, &g16.info, nullptr), IC_REFUSED);
  EXPECT_TRUE(c.unchanged());
  EXPECT_TRUE(g16.unchanged());
}

TEST(Median, WorkedValues) {
  // Picture::at takes the column first, so U is the pixel above (1, 1) and L the one to its left.
  // The result is the median of these three.
  auto at11 = [](uint16_t type, uint32_t X, uint32_t U, uint32_t L) {
    Picture p(type, 2, 2, 0);
    p.at(1, 1) = X, p.at(1, 0) = U, p.at(0, 1) = L;
    return ictest::convertPlain(p, Picture(type, 2, 2), median(1)).at(1, 1);
  };
  EXPECT_EQ(at11(IC_GRAY256, 200, 10, 20), 20u);
  EXPECT_EQ(at11(IC_GRAY256, 15, 10, 20), 15u);
  EXPECT_EQ(at11(IC_GRAY256, 5, 10, 20), 10u);
  EXPECT_EQ(at11(IC_BW, 1, 0, 0), 0u);
  EXPECT_EQ(at11(IC_BW, 0, 1, 1), 1u);
  EXPECT_EQ(at11(IC_BW, 1, 0, 1), 1u);
  // Each colour bit takes its own majority: 7, 1 and 2 have bits 0 and 1 set twice but bit 2 only
  // once, which gives 3. On the next line bit 3 of 9 is dropped, leaving 1.
  EXPECT_EQ(at11(IC_RGB8, 7, 1, 2), 3u);
  EXPECT_EQ(at11(IC_RGB8, 9, 9, 9), 1u);
  // The channels are sorted separately. Each holds 0xC8 once and 0 twice, so the result is black,
  // a colour none of the three pixels has.
  EXPECT_EQ(at11(IC_RGB16M, 0xC80000, 0x00C800, 0x0000C8), 0u);
}

TEST(Median, IntervalsAndFirstLineAndColumn) {
  Picture src = ictest::randomPicture(IC_GRAY256, 7, 7, 5);
  Picture three = ictest::convertPlain(src, Picture(IC_GRAY256, 7, 7), median(3));
  Picture every = ictest::convertPlain(src, Picture(IC_GRAY256, 7, 7), median(1));
  for (uint32_t r = 0; r < 7; ++r)
    for (uint32_t c = 0; c < 7; ++c) {
      bool filtered = r % 3 == 0 && c % 3 == 0 && r && c;
      EXPECT_EQ(three.at(c, r), filtered ? every.at(c, r) : src.at(c, r)) << c << "," << r;
      if (r == 0 || c == 0) {
        EXPECT_EQ(every.at(c, r), src.at(c, r));
      }
    }
  // Only the low byte of the interval counts, and zero acts as 1: 256 becomes 0 and then 1, while
  // 259 becomes 3.
  EXPECT_EQ(ictest::convertPlain(src, Picture(IC_GRAY256, 7, 7), median(0)), every);
  EXPECT_EQ(ictest::convertPlain(src, Picture(IC_GRAY256, 7, 7), median(256)), every);
  EXPECT_EQ(ictest::convertPlain(src, Picture(IC_GRAY256, 7, 7), median(259)), three);
}

TEST(Median, EveryLayoutAndProgress) {
  for (uint16_t type : ictest::Types{IC_BW, IC_GRAY256, IC_RGB8, IC_RGB16M}) {
    SCOPED_TRACE(type);
    Picture src = ictest::randomPicture(type, 12, 6, type), before = ictest::randomPicture(type, 10, 7, 1);
    Picture want = ictest::convertPlain(src, before, median(2));
    for (uint32_t c = 0; c < 10; ++c) EXPECT_EQ(want.at(c, 6), before.at(c, 6));
    ictest::expectEveryLayout(src, before, want, median(2));
  }
  // The steps are 50 * k / 4 rounded, with k the line counted from 1, so 12.5 is logged as 13.
  // Interval 2 works on the first and third lines only, which leaves 13 and 38.
  for (auto [n, steps] : {std::pair<uint32_t, std::vector<int>>{1, {13, 25, 38, 50}}, {2, {13, 38}}}) {
    ictest::Area s(IC_GRAY256, 3, 4), d(IC_GRAY256, 3, 4);
    ictest::ProgressLog::steps().clear();
    ASSERT_EQ(icMedianFiltering(n, &s.info, &d.info, ictest::ProgressLog::record), IC_OK);
    EXPECT_EQ(ictest::ProgressLog::steps(), steps);
  }
  ictest::Area g(IC_GRAY256, 3, 3), c(IC_RGB16M, 3, 3), g16(IC_GRAY16, 3, 3);
  EXPECT_EQ(icMedianFiltering(1, &g.info, &c.info, nullptr), IC_REFUSED);
  EXPECT_EQ(icMedianFiltering(1, &g16.info, &g16.info, nullptr), IC_REFUSED);
  EXPECT_TRUE(c.unchanged());
}

}  // namespace
