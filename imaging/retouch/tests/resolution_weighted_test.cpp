// The weighted kernels of GRAY256 and RGB16M and the BW-to-grey scaling.
#include <gtest/gtest.h>
#include <retouch/resolution.h>

#include <functional>
#include <vector>

#include "resolution/kernels.h"
#include "resolution_support.h"

using restest::describe;
using restest::fillPattern;
using restest::Image;
using restest::kOrientations;
using restest::plainSteps;
using restest::ProgressLog;
using restest::sameOutsideArea;

namespace {

// ---- a plain reference of the weighted conversion ----------------------

// Value k of a run of n from a toward b.
int runValue(int a, int b, uint64_t n, uint64_t k) {
  // The start of a run is returned untouched, so source values reappear exactly at the positions
  // where their runs begin. All later values are cut toward zero, not rounded.
  if (k == 0 || a == b) return a;
  if (n == 2) return static_cast<int>(a + (b - a) * 0.5);
  if (n == 3) {
    // One third is held in float, slightly above 1/3, and that shows in the result: from 10 toward
    // 7 the first step gives just under 9, which is cut to 8, and the second just under 8, which
    // is cut to 7.
    const double t = (b - a) * static_cast<double>(1.0f / 3.0f);
    return static_cast<int>(k == 1 ? a + t : t + t + a);
  }
  // Longer runs round the step to float and add it k times instead of multiplying, so the rounding
  // error builds up as in a running sum. From 3 to 0 over nine the step is slightly more than a
  // third, and the value at k = 3 falls just under 2 and becomes 1.
  const double t = static_cast<float>(static_cast<double>(b - a) / static_cast<double>(n));
  double v = a;
  for (uint64_t i = 0; i < k; ++i) v += t;
  return static_cast<int>(v);
}

using Term = std::function<double(int, uint64_t)>;

// Mean of values taken in order: integers when every side is at most 4.
int mean(const std::vector<int>& values, bool small, const Term& term) {
  // Small groups are summed as integers and divided once, which is exact up to the final cut.
  // Larger ones add up a rounded share of each value, and the sum can miss a whole number:
  // eighteen values of 255 give 254.
  if (small) {
    int sum = 0;
    for (int v : values) sum += v;
    return sum / static_cast<int>(values.size());
  }
  double sum = 0;
  for (int v : values) sum += term(v, values.size());
  return static_cast<int>(sum);
}

// A line of values of one channel along an axis, to its destination size.
std::vector<int> alongAxis(const std::vector<int>& line, uint32_t to, bool rows, const Term& term) {
  const uint32_t from = static_cast<uint32_t>(line.size());
  std::vector<int> out;
  if (from <= to) {
    // The fraction of the step is accumulated in float for rows and in double for columns. Keep
    // the two apart, since the extra step of an axis can fall at a different place when the
    // accumulator changes.
    const auto steps = rows ? plainSteps<float>(to, from, from) : plainSteps<double>(to, from, from);
    uint32_t e = 0;
    // The last source value starts no run and fills the rest of the line instead. {0, 255} to 10
    // has runs of five, so it climbs 0, 51, 102, 153, 204 and then holds 255 for the last five
    // places.
    for (; e + 1 < from && out.size() + steps[e] <= to; ++e)
      for (uint32_t k = 0; k < steps[e]; ++k) out.push_back(runValue(line[e], line[e + 1], steps[e], k));
    while (out.size() < to) out.push_back(line[e]);
  } else {
    const auto steps = rows ? plainSteps<float>(from, to, to) : plainSteps<double>(from, to, to);
    uint64_t s = 0;
    for (uint32_t t = 0; t < to && s < from; s += steps[t++]) {
      // The group is limited to what is left of the source, so the iterators stay inside the line
      // even if the steps add up to more than its length.
      const uint64_t n = std::min<uint64_t>(steps[t], from - s);
      out.push_back(mean(std::vector<int>(line.begin() + s, line.begin() + s + n), n <= 4, term));
    }
  }
  return out;
}

// The whole conversion of one channel: value(c, r) of the source.
std::vector<std::vector<int>> reference(uint32_t sw, uint32_t sh, uint32_t dw, uint32_t dh,
                                        const std::function<int(uint32_t, uint32_t)>& value, const Term& term) {
  // The order of the passes is part of the result, because each pass cuts its values to integers
  // before the next one reads them. Three cases are told apart by which sides grow, with equal
  // sizes counted as growing. Swapping the passes or merging two of them can change values by one.
  std::vector<std::vector<int>> out(dh);
  auto row = [&](uint32_t r) {
    std::vector<int> l;
    for (uint32_t c = 0; c < sw; ++c) l.push_back(value(c, r));
    return l;
  };
  if (sh <= dh) {  // lines across, then down each column
    std::vector<std::vector<int>> across;
    // A narrower width is handled here too: alongAxis then takes means across each line, and the
    // columns are interpolated from those integer means.
    for (uint32_t r = 0; r < sh; ++r) across.push_back(alongAxis(row(r), dw, false, term));
    for (uint32_t j = 0; j < dw; ++j) {
      std::vector<int> column;
      for (auto& l : across) column.push_back(l[j]);
      const auto down = alongAxis(column, dh, true, term);
      for (uint32_t i = 0; i < dh; ++i) out[i].push_back(down[i]);
    }
  } else if (sw <= dw) {  // column means of each line group, then across
    const auto steps = plainSteps<float>(sh, dh, dh);
    uint64_t s = 0;
    for (uint32_t i = 0; i < dh; s += steps[i++]) {
      const uint64_t m = std::min<uint64_t>(steps[i], sh - s);
      std::vector<int> means;
      for (uint32_t c = 0; c < sw; ++c) {
        std::vector<int> v;
        for (uint64_t r = s; r < s + m; ++r) v.push_back(value(c, static_cast<uint32_t>(r)));
        // The choice between integer and fractional means depends on the number of lines in the
        // group alone, since each mean covers a single column.
        means.push_back(mean(v, m <= 4, term));
      }
      out[i] = alongAxis(means, dw, false, term);
    }
  } else {  // block means
    // When both sides shrink, a block is averaged in one go. Taking means along one axis and then
    // along the other would cut twice and could give a lower result.
    const auto rs = plainSteps<float>(sh, dh, dh), cs = plainSteps<double>(sw, dw, dw);
    uint64_t s = 0;
    for (uint32_t i = 0; i < dh; s += rs[i++]) {
      const uint64_t m = std::min<uint64_t>(rs[i], sh - s);
      uint64_t x = 0;
      for (uint32_t j = 0; j < dw; x += cs[j++]) {
        const uint64_t k = std::min<uint64_t>(cs[j], sw - x);
        std::vector<int> v;
        for (uint64_t r = s; r < s + m; ++r)
          for (uint64_t c = x; c < x + k; ++c) v.push_back(value(static_cast<uint32_t>(c), static_cast<uint32_t>(r)));
        // The limit applies to each side, not to the pixel count: a 4 x 4 block of 16 pixels is
        // summed in integers, while a 5 x 2 block of 10 goes through the term. The pixels are
        // taken line by line, which fixes the order of the floating-point sum.
        out[i].push_back(mean(v, m <= 4 && k <= 4, term));
      }
    }
  }
  return out;
}

// The two terms differ in where they round to float. This one rounds the count and keeps the
// quotient in double, so only the tiny errors of double pile up in the sum.
const Term kGreyTerm = [](int v, uint64_t n) { return v / static_cast<double>(static_cast<float>(n)); };
// Here the quotient itself is rounded to float, which gives a larger error per pixel. For 22
// pixels of 252 each share is rounded down and the sum cuts to 251; for 10 pixels the share of
// 25.2 is rounded up and the sum still gives 252.
const Term kBitTerm = [](int v, uint64_t n) {
  return static_cast<double>(static_cast<float>(v / static_cast<double>(n)));
};

struct WeightedSizes {
  uint32_t sw, sh, dw, dh;
};
// The first four pairs grow both sides, shrink both, then mix the two, so each branch of the
// reference runs. 60 x 45 to 7 x 4 has blocks of at least 8 x 11 and so reaches the fractional
// sums.
const WeightedSizes kWeightedSizes[] = {{7, 5, 23, 17}, {23, 17, 7, 5}, {7, 17, 23, 5},  {23, 5, 7, 17}, {9, 6, 9, 6},
                                        {1, 1, 6, 5},   {60, 45, 7, 4}, {30, 4, 12, 13}, {2, 30, 31, 6},
                                        // the same width, taller (a fax page at 100 %) and shorter
                                        {45, 9, 45, 14}, {45, 14, 45, 9}};

// ---- every variant against the reference --------------------------------

TEST(ResolutionWeighted, EveryVariantMatchesThePlainLoop) {
  for (const auto& sz : kWeightedSizes)
    for (const auto& o : kOrientations) {
      const std::string what = std::to_string(sz.sw) + "x" + std::to_string(sz.sh) + " -> " + std::to_string(sz.dw) +
                               "x" + std::to_string(sz.dh) + ", " + describe(o);
      {
        Image src(IC_GRAY256, sz.sw, sz.sh, o.srcBottomUp, false, 2, 3, 3);
        fillPattern(src, sz.sw + sz.dh);
        Image dst(IC_GRAY256, sz.dw, sz.dh, o.dstBottomUp, false, 3, 2, 2);
        const Image before = dst;
        ASSERT_EQ(icResolutionConvert(1, &src.info, &dst.info, nullptr), IC_OK);
        const auto want = reference(
            sz.sw, sz.sh, sz.dw, sz.dh, [&](uint32_t c, uint32_t r) { return int(src.get(c, r)); }, kGreyTerm);
        // Collecting one flag keeps a faulty case to a single message instead of one for each
        // pixel.
        bool same = true;
        for (uint32_t i = 0; i < sz.dh; ++i)
          for (uint32_t j = 0; j < sz.dw; ++j) same = same && int(dst.get(j, i)) == want[i][j];
        EXPECT_TRUE(same) << "grey " << what;
        EXPECT_TRUE(sameOutsideArea(before, dst)) << "grey " << what;
      }
      // Bit 0 of order sets the byte order of the source and bit 1 that of the destination, which
      // gives all four pairings. Both sides are read through rgb(), so channel ch means the same
      // colour in either buffer.
      for (int order = 0; order < 4; ++order) {
        Image src(IC_RGB16M, sz.sw, sz.sh, o.srcBottomUp, order & 1, 1, 1, 2);
        fillPattern(src, sz.dw * 3 + order);
        Image dst(IC_RGB16M, sz.dw, sz.dh, o.dstBottomUp, order & 2, 2, 1, 1);
        const Image before = dst;
        ASSERT_EQ(icResolutionConvert(2, &src.info, &dst.info, nullptr), IC_OK);
        bool same = true;
        for (int ch = 0; ch < 3; ++ch) {
          const auto want = reference(
              sz.sw, sz.sh, sz.dw, sz.dh, [&](uint32_t c, uint32_t r) { return int(src.rgb(c, r) >> (8 * ch) & 0xFF); },
              kGreyTerm);
          for (uint32_t i = 0; i < sz.dh; ++i)
            for (uint32_t j = 0; j < sz.dw; ++j) same = same && int(dst.rgb(j, i) >> (8 * ch) & 0xFF) == want[i][j];
        }
        EXPECT_TRUE(same) << "colour " << what << ", order " << order;
        EXPECT_TRUE(sameOutsideArea(before, dst)) << "colour " << what;
      }
      {
        IC_PALINFO pal{IC_BW, 2, {{30, 60, 90}, {250, 240, 200}}};
        Image src(IC_BW, sz.sw, sz.sh, o.srcBottomUp, false, 5, 1, 4);
        fillPattern(src, sz.sh * 7);
        Image dst(IC_GRAY256, sz.dw, sz.dh, o.dstBottomUp, false, 1, 2, 3);
        const Image before = dst;
        ASSERT_EQ(icResolutionAndImageTypeConvertToGrayscaleFromBW(&pal, &src.info, &dst.info, nullptr), IC_OK);
        // Entry 1 adds up to 690, and 0.33 * 690 + 0.5 = 228.2, cut to 228.
        const int level[2] = {59, 228};  // trunc(0.33 * (30 + 60 + 90) + 0.5), the same for entry 1
        // The reference sees grey levels in place of bits but uses the bit term, because this
        // conversion rounds its shares differently from the grey one.
        const auto want = reference(
            sz.sw, sz.sh, sz.dw, sz.dh, [&](uint32_t c, uint32_t r) { return level[src.get(c, r)]; }, kBitTerm);
        bool same = true;
        for (uint32_t i = 0; i < sz.dh; ++i)
          for (uint32_t j = 0; j < sz.dw; ++j) same = same && int(dst.get(j, i)) == want[i][j];
        EXPECT_TRUE(same) << "BW to grey " << what;
        EXPECT_TRUE(sameOutsideArea(before, dst)) << "BW to grey " << what;
      }
    }
}

// A BW area weighed as the greys it widens to gives the grey kernel's
// means of the widened area: levels with a 0 (blocks counted, at either
// pixel value) and without (summed), blocks of at most and of more than
// 4 x 4, reductions and enlargements, at origins off a byte, all
// orientations.
TEST(ResolutionWeighted, BWWeighedAsGreyMatchesTheWidenedArea) {
  const WeightedSizes sizes[] = {{36, 36, 6, 6},  {522, 720, 87, 120}, {61, 47, 9, 5}, {300, 20, 7, 3}, {20, 300, 3, 7},
                                 {90, 9, 180, 2}, {9, 90, 2, 180},     {13, 13, 3, 3}, {7, 5, 23, 17},
                                 {120, 90, 15, 10}};
  struct Levels {
    int zero, one;
  };
  for (const auto& sz : sizes)
    for (const Levels lv : {Levels{0, 255}, Levels{0, 228}, Levels{228, 0}, Levels{59, 228}})
      for (const auto& o : kOrientations) {
        const std::string what = std::to_string(sz.sw) + "x" + std::to_string(sz.sh) + " -> " +
                                 std::to_string(sz.dw) + "x" + std::to_string(sz.dh) + ", levels " +
                                 std::to_string(lv.zero) + " " + std::to_string(lv.one) + ", " + describe(o);
        Image src(IC_BW, sz.sw, sz.sh, o.srcBottomUp, false, 5, 1, 4);
        uint32_t seed = sz.sw * 31 + sz.dh;
        for (uint32_t r = 0; r < sz.sh; ++r)
          for (uint32_t c = 0; c < sz.sw; ++c) {
            seed = seed * 1664525u + 1013904223u;
            src.set(c, r, (seed >> 20) % 5 != 0 || (r / 9) % 3 == 1);  // mostly 1, bands of 1 only
          }
        Image dst(IC_GRAY256, sz.dw, sz.dh, o.dstBottomUp, false, 1, 2, 3);
        const Image before = dst;
        // The levels are passed in directly, without a palette, which allows a pair such as 228
        // and 0 where the zero bit is the lighter one.
        ASSERT_EQ(retouch::resolution::weighBWAsGrey(lv.zero, lv.one, &src.info, &dst.info, nullptr), IC_OK);
        const int level[2] = {lv.zero, lv.one};
        // The grey term is used here, not the bit term: the result has to equal what the grey
        // conversion would give for the widened pixels.
        const auto want = reference(
            sz.sw, sz.sh, sz.dw, sz.dh, [&](uint32_t c, uint32_t r) { return level[src.get(c, r)]; }, kGreyTerm);
        bool same = true;
        for (uint32_t i = 0; i < sz.dh; ++i)
          for (uint32_t j = 0; j < sz.dw; ++j) same = same && int(dst.get(j, i)) == want[i][j];
        EXPECT_TRUE(same) << what;
        EXPECT_TRUE(sameOutsideArea(before, dst)) << what;
      }
}

// ---- worked values --------------------------------------------------------

std::vector<int> greyLine(std::vector<int> values, uint32_t to) {
  // A single line keeps the vertical pass trivial, so the result shows the horizontal rule alone.
  Image src(IC_GRAY256, static_cast<uint32_t>(values.size()), 1);
  for (uint32_t c = 0; c < values.size(); ++c) src.set(c, 0, values[c]);
  Image dst(IC_GRAY256, to, 1);
  EXPECT_EQ(icResolutionConvert256GrayMode1(&src.info, &dst.info, nullptr), IC_OK);
  std::vector<int> out;
  for (uint32_t c = 0; c < to; ++c) out.push_back(int(dst.get(c, 0)));
  return out;
}

TEST(ResolutionWeighted, InterpolationAndMeansRoundHalfUp) {
  using V = std::vector<int>;
  EXPECT_EQ(greyLine({0, 255}, 10), (V{0, 51, 102, 153, 204, 255, 255, 255, 255, 255}));
  // Runs of four fall by 63.75: 191.25, 127.5 and 63.75 are each cut, giving 191, 127 and 63.
  EXPECT_EQ(greyLine({255, 0}, 8), (V{255, 191, 127, 63, 0, 0, 0, 0}));
  EXPECT_EQ(greyLine({10, 7}, 6), (V{10, 8, 7, 7, 7, 7}));  // one third held slightly above 1/3
  EXPECT_EQ(greyLine({3, 0}, 18), (V{3, 2, 2, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(greyLine({0, 3}, 18), (V{0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3}));
  EXPECT_EQ(greyLine({0, 255}, 12), (V{0, 42, 85, 127, 170, 212, 255, 255, 255, 255, 255, 255}));
  // These means are of equal values, so any loss comes from adding up shares. 18 shares of 255 /
  // 18 end just below 255, five shares of exactly 51 do not, and six shares of 1 / 6 end just
  // below 1 and are cut to 0.
  EXPECT_EQ(greyLine(V(18, 255), 1), V{254});
  EXPECT_EQ(greyLine(V(5, 255), 1), V{255});
  EXPECT_EQ(greyLine(V(6, 1), 1), V{0});

  struct Block {
    uint32_t w, h;
    int value;
    int want;
  };
  // Each destination pixel covers one whole block of equal values. 5 x 5 and 6 x 6 lose one to the
  // summed shares, 10 x 10 happens to keep its value, and 4 x 4 is exact because it is summed in
  // integers.
  for (const Block& b : {Block{5, 5, 255, 254}, Block{6, 6, 100, 99}, Block{10, 10, 255, 255}, Block{4, 4, 255, 255}}) {
    Image src(IC_GRAY256, b.w * 2, b.h * 2), dst(IC_GRAY256, 2, 2);
    std::fill(src.bits.begin(), src.bits.end(), static_cast<uint8_t>(b.value));
    ASSERT_EQ(icResolutionConvert256GrayMode1(&src.info, &dst.info, nullptr), IC_OK);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(int(dst.get(i % 2, i / 2)), b.want) << b.w << "x" << b.h;
  }
}

TEST(ResolutionWeighted, GreyWorkedConversions) {
  {  // 8 x 4 -> 4 x 2 with pixel 16r + c
    Image src(IC_GRAY256, 8, 4), dst(IC_GRAY256, 4, 2);
    for (uint32_t r = 0; r < 4; ++r)
      for (uint32_t c = 0; c < 8; ++c) src.set(c, r, 16 * r + c);
    ProgressLog log;
    ASSERT_EQ(icResolutionConvert256GrayMode1(&src.info, &dst.info, log.proc()), IC_OK);
    // The first block holds 0, 1, 16 and 17, whose mean of 8.5 is cut to 8. Each block to the
    // right adds 2, and the lower line of blocks adds 32.
    for (uint32_t c = 0; c < 4; ++c) {
      EXPECT_EQ(int(dst.get(c, 0)), 8 + 2 * int(c));
      EXPECT_EQ(int(dst.get(c, 1)), 40 + 2 * int(c));
    }
    EXPECT_EQ(log.get(), std::vector<int>{25});
  }
  {  // 4 x 4 -> 8 x 8
    Image src(IC_GRAY256, 4, 4), dst(IC_GRAY256, 8, 8);
    fillPattern(src, 3);
    ProgressLog log;
    ASSERT_EQ(icResolutionConvert256GrayMode1(&src.info, &dst.info, log.proc()), IC_OK);
    EXPECT_EQ(log.get(), (std::vector<int>{6, 13, 19, 25, 31, 38, 44, 50}));
    for (uint32_t c = 0; c < 8; ++c) EXPECT_EQ(dst.get(c, 7), dst.get(c, 6));
  }
  {  // 4 x 8 -> 8 x 4, column means 20 40 60 80
    Image src(IC_GRAY256, 4, 8), dst(IC_GRAY256, 8, 4);
    // The offsets of -1 and +1 cancel within each pair of lines, so the line means are exact and
    // only the interpolation across remains to be seen.
    for (uint32_t r = 0; r < 8; ++r)
      for (uint32_t c = 0; c < 4; ++c) src.set(c, r, 20 * (c + 1) + (r % 2 ? 1 : -1));
    ProgressLog log;
    ASSERT_EQ(icResolutionConvert256GrayMode1(&src.info, &dst.info, log.proc()), IC_OK);
    std::vector<int> row;
    for (uint32_t c = 0; c < 8; ++c) row.push_back(int(dst.get(c, 0)));
    EXPECT_EQ(row, (std::vector<int>{20, 30, 40, 50, 60, 70, 80, 80}));
    // Four lines are written, yet the reports advance in eighths of 50, and the closing 50 is not
    // among them.
    EXPECT_EQ(log.get(), (std::vector<int>{6, 13, 19, 25, 31, 38, 44}));
  }
}

uint32_t rgb(int r, int g, int b) { return static_cast<uint32_t>(r | g << 8 | b << 16); }

TEST(ResolutionWeighted, ColourWorkedConversions) {
  Image src(IC_RGB16M, 4, 6);
  for (uint32_t r = 0; r < 6; ++r)
    for (uint32_t c = 0; c < 4; ++c) src.setRgb(c, r, rgb(40 * r + 7 * c, 10 * r + c, 30 * c + 3));
  {  // 4 x 3 -> 8 x 6
    Image s3 = src;
    // Lowering the height of the copied area leaves its buffer and line length alone, so the
    // conversion reads just the first three lines of the same picture.
    s3.info.dwHeight = 3;
    // The destination has the opposite byte order to the source, so the colours also have to be
    // exchanged on the way.
    Image dst(IC_RGB16M, 8, 6, false, true);
    ProgressLog log;
    ASSERT_EQ(icResolutionConvert16MRGBMode1(&s3.info, &dst.info, log.proc()), IC_OK);
    const uint32_t row0[] = {rgb(0, 0, 3),   rgb(3, 0, 18),  rgb(7, 1, 33),  rgb(10, 1, 48),
                             rgb(14, 2, 63), rgb(17, 2, 78), rgb(21, 3, 93), rgb(21, 3, 93)};
    for (uint32_t c = 0; c < 8; ++c) EXPECT_EQ(dst.rgb(c, 0), row0[c]) << c;
    EXPECT_EQ(dst.rgb(0, 1), rgb(20, 5, 3));
    EXPECT_EQ(dst.rgb(1, 1), rgb(23, 5, 18));
    EXPECT_EQ(dst.rgb(0, 4), rgb(80, 20, 3));
    EXPECT_EQ(dst.rgb(1, 5), rgb(83, 20, 18));
    EXPECT_EQ(log.get(), (std::vector<int>{8, 17, 25, 33, 42}));
  }
  {  // 4 x 6 -> 10 x 3
    Image dst(IC_RGB16M, 10, 3);
    ProgressLog log;
    ASSERT_EQ(icResolutionConvert16MRGBMode1(&src.info, &dst.info, log.proc()), IC_OK);
    const uint32_t row0[] = {rgb(20, 5, 3),  rgb(23, 5, 18), rgb(27, 6, 33), rgb(30, 6, 48), rgb(34, 7, 63),
                             rgb(36, 7, 73), rgb(38, 7, 83), rgb(41, 8, 93), rgb(41, 8, 93), rgb(41, 8, 93)};
    for (uint32_t c = 0; c < 10; ++c) EXPECT_EQ(dst.rgb(c, 0), row0[c]) << c;
    EXPECT_EQ(log.get(), (std::vector<int>{8, 17, 25, 33, 42}));
  }
  {  // 2 x 2 -> 5 x 5, byte 0 from 0 to 200
    Image s(IC_RGB16M, 2, 2), dst(IC_RGB16M, 5, 5);
    for (uint32_t r = 0; r < 2; ++r) {
      // Only byte 0 differs between the two columns, 0 against 200, while the other bytes are
      // equal. The run of two gives 0 and 100, and the second column fills the remaining three
      // places.
      s.set(0, r, 0x101000);
      s.set(1, r, 0x1010C8);
    }
    ProgressLog log;
    ASSERT_EQ(icResolutionConvert16MRGBMode1(&s.info, &dst.info, log.proc()), IC_OK);
    for (uint32_t r = 0; r < 5; ++r)
      for (uint32_t c = 0; c < 5; ++c)
        EXPECT_EQ(dst.get(c, r) & 0xFF, (std::vector<uint32_t>{0, 100, 200, 200, 200}[c]));
    EXPECT_EQ(log.get(), (std::vector<int>{10, 20, 25, 35, 45}));
  }
}

// ---- BW to grey -----------------------------------------------------------

IC_PALINFO palette(IC_PALENTRY zero, IC_PALENTRY one) {
  IC_PALINFO p{};
  p.wImgType = IC_BW;
  p.wColors = 2;
  p.aEntry[0] = zero;
  p.aEntry[1] = one;
  return p;
}
// White does not come out as 255: 0.33 * 765 + 0.5 = 252.95, which is cut to 252. The worked
// values below build on the levels 0 and 252.
const IC_PALINFO kBlackWhite = palette({0, 0, 0}, {255, 255, 255});

std::vector<int> greyFromBits(const std::vector<int>& bits, uint32_t to, bool rows,
                              std::vector<int>* progress = nullptr) {
  const uint32_t n = static_cast<uint32_t>(bits.size());
  Image src(IC_BW, rows ? 1 : n, rows ? n : 1);
  for (uint32_t i = 0; i < n; ++i) src.set(rows ? 0 : i, rows ? i : 0, bits[i]);
  Image dst(IC_GRAY256, rows ? 1 : to, rows ? to : 1);
  ProgressLog log;
  // The log is always attached, and a caller that passes a vector gets a copy of the steps, since
  // the shared record is cleared by the next log.
  EXPECT_EQ(icResolutionAndImageTypeConvertToGrayscaleFromBW(&kBlackWhite, &src.info, &dst.info, log.proc()), IC_OK);
  if (progress) *progress = log.get();
  std::vector<int> out;
  for (uint32_t i = 0; i < to; ++i) out.push_back(int(dst.get(rows ? 0 : i, rows ? i : 0)));
  return out;
}

TEST(ResolutionBWToGrey, LevelsMeansAndInterpolation) {
  using V = std::vector<int>;
  EXPECT_EQ(greyFromBits({1, 0, 1}, 3, false), (V{252, 0, 252}));
  {
    // With the palette exchanged bit 0 is the light one, which shows that the level comes from the
    // palette entry and not from the bit itself.
    const IC_PALINFO inverted = palette({255, 255, 255}, {0, 0, 0});
    Image src(IC_BW, 2, 1), dst(IC_GRAY256, 2, 1);
    src.set(0, 0, 1);
    src.set(1, 0, 0);
    ASSERT_EQ(icResolutionAndImageTypeConvertToGrayscaleFromBW(&inverted, &src.info, &dst.info, nullptr), IC_OK);
    EXPECT_EQ(dst.get(0, 0), 0u);
    EXPECT_EQ(dst.get(1, 0), 252u);
  }
  // Falling and rising runs are not mirror images. A third of 252 is held slightly above 84, so
  // the fall gives just under 168 and 84, cut to 167 and 83, while the rise gives 84 and 168.
  EXPECT_EQ(greyFromBits({1, 0}, 6, false), (V{252, 167, 83, 0, 0, 0}));
  EXPECT_EQ(greyFromBits({0, 1}, 6, false), (V{0, 84, 168, 252, 252, 252}));
  EXPECT_EQ(greyFromBits({1, 0, 0}, 1, false), V{84});
  EXPECT_EQ(greyFromBits({1, 0, 0, 0, 0}, 1, false), V{50});

  const V six{1, 0, 1, 0, 1, 1};
  // All runs are two long, with 126 in the middle of each change, and the last bit fills the three
  // places that remain. To 12 the runs are the same and only the filling is shorter, so the first
  // twelve values serve for both.
  const V thirteen{252, 126, 0, 126, 252, 126, 0, 126, 252, 252, 252, 252, 252};
  V progress;
  EXPECT_EQ(greyFromBits(six, 13, true, &progress), thirteen);
  EXPECT_EQ(progress, (V{4, 8, 12, 15, 19, 23, 29, 33, 37, 40, 44, 48, 50}));
  EXPECT_EQ(greyFromBits(six, 12, true), V(thirteen.begin(), thirteen.begin() + 12));
  EXPECT_EQ(greyFromBits(six, 13, false), thirteen);

  struct Block {
    uint32_t w, h, white;
    int want;
  };
  // The white pixels are set in reading order. One white in 2 x 2 gives 252 / 4 = 63; the blocks
  // wider than 4 add float shares, where 5 x 2 still gives 252 and 11 x 2 drops to 251.
  for (const Block& b : {Block{2, 2, 1, 63}, Block{5, 2, 10, 252}, Block{11, 2, 22, 251}, Block{4, 4, 16, 252}}) {
    Image src(IC_BW, b.w, b.h), dst(IC_GRAY256, 1, 1);
    for (uint32_t i = 0; i < b.w * b.h; ++i) src.set(i % b.w, i / b.w, i < b.white);
    ASSERT_EQ(icResolutionAndImageTypeConvertToGrayscaleFromBW(&kBlackWhite, &src.info, &dst.info, nullptr), IC_OK);
    EXPECT_EQ(int(dst.get(0, 0)), b.want) << b.w << "x" << b.h;
  }

  // White, black, white on 4 lines to 15 pixels and 2 lines.
  Image src(IC_BW, 3, 4), dst(IC_GRAY256, 15, 2);
  for (uint32_t r = 0; r < 4; ++r)
    for (uint32_t c = 0; c < 3; ++c) src.set(c, r, c != 1);
  ASSERT_EQ(icResolutionAndImageTypeConvertToGrayscaleFromBW(&kBlackWhite, &src.info, &dst.info, nullptr), IC_OK);
  // Both lines of a group are alike, so the means are 252, 0, 252. Runs of five then change by
  // 50.4, giving 201.6, 151.2, 100.8 and 50.4, each cut, and the last mean fills the final five
  // places.
  const V line{252, 201, 151, 100, 50, 0, 50, 100, 151, 201, 252, 252, 252, 252, 252};
  for (uint32_t r = 0; r < 2; ++r) {
    V got;
    for (uint32_t c = 0; c < 15; ++c) got.push_back(int(dst.get(c, r)));
    EXPECT_EQ(got, line) << r;
  }
}

TEST(ResolutionWeighted, Refusals) {
  Image grey(IC_GRAY256, 4, 4), colour(IC_RGB16M, 4, 4), bw(IC_BW, 4, 4), grey16(IC_GRAY16, 4, 4);
  Image out(IC_GRAY256, 2, 2), outColour(IC_RGB16M, 2, 2);
  const Image before = out;
  // One log serves all the calls below, so the closing check covers them together.
  ProgressLog log;
  EXPECT_EQ(icResolutionConvert256GrayMode1(&colour.info, &out.info, log.proc()), IC_REFUSED);
  EXPECT_EQ(icResolutionConvert16MRGBMode1(&grey.info, &outColour.info, log.proc()), IC_REFUSED);
  EXPECT_EQ(icResolutionAndImageTypeConvertToGrayscaleFromBW(&kBlackWhite, &grey.info, &out.info, log.proc()),
            IC_REFUSED);
  EXPECT_EQ(icResolutionAndImageTypeConvertToGrayscaleFromBW(&kBlackWhite, &bw.info, &grey16.info, log.proc()),
            IC_REFUSED);
  EXPECT_EQ(icResolutionAndImageTypeConvertToGrayscaleFromBW(nullptr, &bw.info, &out.info, log.proc()), IC_REFUSED);
  // This call succeeds, but it reduces to a single line and is expected to report nothing, so the
  // log must still be empty after it. It writes to its own image and leaves out untouched for the
  // last comparison.
  Image tall(IC_BW, 4, 4), oneLine(IC_GRAY256, 2, 1);
  EXPECT_EQ(icResolutionAndImageTypeConvertToGrayscaleFromBW(&kBlackWhite, &tall.info, &oneLine.info, log.proc()),
            IC_OK);
  EXPECT_TRUE(log.get().empty());
  EXPECT_EQ(out.bits, before.bits);
}

}  // namespace
