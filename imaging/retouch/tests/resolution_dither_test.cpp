// The averaging kernels of BW (mode 1) and RGB8 (non-zero modes): block
// shares, error diffusion along the line, and random placing of the extra
// line or column of a fractional reduction.
#include <gtest/gtest.h>
#include <retouch/resolution.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "resolution/dither_shrink.h"
#include "resolution/kernels.h"
#include "resolution_support.h"

using restest::columnMap;
using restest::describe;
using restest::fillPattern;
using restest::Image;
using restest::kOrientations;
using restest::ProgressLog;
using restest::rowMap;
using restest::sameOutsideArea;

namespace {

// Pins the draws of every call to a seed for the life of the object.
struct Seed {
  // The destructor removes the variable instead of restoring an earlier value, so these objects
  // must not be nested: the end of the inner one would unpin the outer.
  explicit Seed(uint32_t s) { setenv("NORVALENT_RETOUCH_SEED", std::to_string(s).c_str(), 1); }
  ~Seed() { unsetenv("NORVALENT_RETOUCH_SEED"); }
};

// ---- a plain reference -----------------------------------------------------

struct RefSteps {  // the step rule of a shrinking axis
  // q is the whole part of from / to and f the fraction. Each group takes q source lines or
  // columns, plus one extra when the fractions summed in acc reach 1. The draw can bring that
  // extra forward: early records that it was already taken, and the next time acc reaches 1 the
  // debt is cancelled instead of another extra being taken.
  uint32_t q, size, period, offset = 0;
  double f;
  bool single, early = false;
  double acc = 0;
  RefSteps(uint32_t from, uint32_t to, bool singlePrecision) : q(from / to), size(from), single(singlePrecision) {
    // The fraction must pass through float before the period is taken. For 4 to 3 the float lies
    // just above one third, so 1 / frac falls just below 3 and the period is 2; in exact
    // arithmetic it would be 3.
    const float frac = static_cast<float>(static_cast<double>(from) / to - q);
    f = frac;
    period = frac == 0 ? 0 : static_cast<uint32_t>(1.0 / frac);
  }
  void draw(uint32_t d) {
    // A whole ratio has period 0 and no extra to place, so the draw is ignored and the modulo
    // never divides by zero.
    if (period) offset = d % period;
  }
  uint32_t next(uint32_t s) {
    uint32_t n = q;
    // While an extra is pending no second one can be brought forward, whatever offset is drawn. If
    // acc reaches 1 in this same call, the block below settles the debt at once and the group
    // still gets just one extra.
    if (!early && period && s % period == offset) n = q + 1, early = true;
    if (acc >= 1) {
      acc = single ? static_cast<float>(acc - 1) : acc - 1;
      if (early) early = false;
      else n = q + 1;
    }
    // Clips the last group so that it ends exactly at the edge of the source.
    if (s + n >= size) n = size - s;
    // The running sum is rounded to float on the row axis and kept in double on the column axis.
    // The comparison with the kernels is exact, so the precision decides in which group a
    // borderline extra falls.
    acc = single ? static_cast<float>(acc + static_cast<float>(f)) : acc + f;
    return n;
  }
};

// Channels of a pixel: the white bit of BW, the three colour bits of RGB8.
struct Diffuser {
  // Turns each block of source pixels into one pixel by its share of set bits on a scale of 0 to
  // 255, carrying half of the previous rounding error into the next decision. State lives as long
  // as the object, so a new object starts a line without error.
  bool bw;
  double e = 0;
  float ef[3] = {0, 0, 0};
  uint32_t decide(const Image& src, uint32_t r0, uint32_t lines, uint32_t c0, uint32_t cols) {
    uint32_t m[3] = {0, 0, 0};
    for (uint32_t r = r0; r < r0 + lines; ++r)
      for (uint32_t c = c0; c < c0 + cols; ++c)
        for (int k = 0; k < 3; ++k) m[k] += src.get(c, r) >> k & 1;
    const uint32_t n = lines * cols;
    if (bw) {
      // Small BW blocks use a weight rounded to float and larger ones a double. The difference is
      // tiny but can tip a value lying at the threshold of 128.
      const double grey =
          lines <= 4 && cols <= 4 ? m[0] * static_cast<double>(static_cast<float>(255.0 / n)) : 255.0 / n * m[0];
      const double v = e * 0.5 + grey;
      // Outside 0 to 255 the BW error is dropped, not carried on. A full white block after an
      // error of 127.5 gives 63.75 + 255 = 318.75: white, with nothing left for the next pixel.
      if (v > 255 || v < 0) {
        e = 0;
        return v > 255;
      }
      e = v < 128 ? v : v - 255;
      return v >= 128;
    }
    uint32_t code = 0;
    const float w = static_cast<float>(255.0 / n);
    for (int k = 0; k < 3; ++k) {
      // RGB8 clamps each channel instead of resetting it, and each channel carries its own error.
      // A value clamped to 0 or 255 leaves an error of 0.
      const float v = std::clamp(ef[k] * 0.5f + m[k] * w, 0.0f, 255.0f);
      if (v >= 128) code |= 1u << k;
      ef[k] = v >= 128 ? v - 255 : v;
    }
    return code;
  }
};

// The draws come from a generator seeded the way the kernels seed theirs.
std::vector<std::vector<uint32_t>> ditherReference(const Image& src, uint32_t dw, uint32_t dh) {
  const bool bw = src.info.wImgType == IC_BW;
  const uint32_t sw = src.info.dwWidth, sh = src.info.dwHeight;
  // Reads the same pinned seed as the kernel under test, so the two agree only if the code below
  // takes its draws in the same number and order.
  retouch::resolution::Draws draws = retouch::resolution::Draws::forCall();
  std::vector<std::vector<uint32_t>> out(dh, std::vector<uint32_t>(dw));
  const auto cmap = columnMap(sw, dw), rmap = rowMap(sh, dh);
  // Builds one output line from a band of source lines. The steps and the diffuser are created
  // anew for each call, so neither the summed fraction nor the error passes from one output line
  // to the next.
  auto shrinkLine = [&](uint32_t first, uint32_t lines, uint32_t d) {
    RefSteps cols(sw, dw, false);
    cols.draw(d);
    Diffuser diff{bw};
    std::vector<uint32_t> line(dw);
    for (uint32_t t = 0, x = 0; t < dw && x < sw; ++t) {
      const uint32_t n = cols.next(x);
      line[t] = diff.decide(src, first, lines, x, n);
      x += n;
    }
    return line;
  };
  if (sw <= dw && sh <= dh) {
    for (uint32_t i = 0; i < dh; ++i)
      for (uint32_t j = 0; j < dw; ++j) out[i][j] = src.get(cmap[j], rmap[i]);
  } else if (sw <= dw) {
    // Only the height shrinks: each source column of the band is averaged on its own, one pixel
    // wide, and the results are then repeated across the line.
    RefSteps rows(sh, dh, true);
    for (uint32_t j = 0, s = 0; j < dh && s < sh; ++j) {
      // Here a number is drawn only when the ratio has a fraction and no extra is pending. Drawing
      // at any other time would shift all later draws.
      if (!rows.early && rows.period) rows.draw(draws.next());
      const uint32_t g = rows.next(s);
      Diffuser diff{bw};
      std::vector<uint32_t> decided;
      // The error runs along source columns, before they are repeated, so all copies of a column
      // share one decision.
      for (uint32_t e = 0; e <= cmap.back(); ++e) decided.push_back(diff.decide(src, s, g, e, 1));
      for (uint32_t c = 0; c < dw; ++c) out[j][c] = decided[cmap[c]];
      s += g;
    }
  } else if (sh <= dh) {
    // Only the width shrinks: each source line is reduced once, with one draw of its own, and
    // repeated afterwards. Copies of a line are therefore identical, even where the extra column
    // was placed at random.
    std::vector<std::vector<uint32_t>> lines;
    const bool drawing = RefSteps(sw, dw, false).period != 0;
    for (uint32_t r = 0; r < sh; ++r) lines.push_back(shrinkLine(r, 1, drawing ? draws.next() : 0));
    for (uint32_t i = 0; i < dh; ++i) out[i] = lines[rmap[i]];
  } else {
    RefSteps rows(sh, dh, true);
    // Both axes shrink: one draw for each output line serves the row offset and the column offset
    // together. It is taken even while a row extra is pending, and even if only one of the axes
    // has a fraction.
    const bool drawing = rows.period || RefSteps(sw, dw, false).period;
    for (uint32_t j = 0, s = 0; j < dh && s < sh; ++j) {
      uint32_t d = 0;
      if (drawing) rows.draw(d = draws.next());
      const uint32_t g = rows.next(s);
      out[j] = shrinkLine(s, g, d);
      s += g;
    }
  }
  return out;
}

struct DitherSizes {
  uint32_t sw, sh, dw, dh;
};

TEST(ResolutionDither, EveryVariantMatchesThePlainLoop) {
  // The four pairings of growing and shrinking axes, then equal sizes, whole ratios, ratios just
  // above 1, and a shrinking width at equal height.
  const DitherSizes sizes[] = {{13, 7, 37, 19},  {37, 19, 13, 7}, {13, 19, 37, 7}, {37, 7, 13, 19}, {11, 9, 11, 9},
                               {40, 30, 10, 15}, {7, 5, 5, 4},    {16, 31, 3, 31}, {4, 12, 15, 3}};
  for (const uint16_t type : {IC_BW, IC_RGB8})
    for (const auto& sz : sizes)
      for (const auto& o : kOrientations) {
        const uint32_t seed = sz.sw * 101 + sz.dh;
        // Must be in place before the conversion and stay until the reference has run, as both
        // read the seed.
        Seed pinned(seed);
        Image src(type, sz.sw, sz.sh, o.srcBottomUp, false, 3, 1, 5);
        fillPattern(src, sz.sh + sz.dw);
        Image dst(type, sz.dw, sz.dh, o.dstBottomUp, false, 1, 2, 3, 0x96);
        const Image before = dst;
        ASSERT_EQ(icResolutionConvert(1, &src.info, &dst.info, nullptr), IC_OK);
        const auto want = ditherReference(src, sz.dw, sz.dh);
        bool same = true;
        for (uint32_t i = 0; i < sz.dh; ++i)
          for (uint32_t j = 0; j < sz.dw; ++j) same = same && dst.get(j, i) == want[i][j];
        EXPECT_TRUE(same) << type << ": " << sz.sw << "x" << sz.sh << " -> " << sz.dw << "x" << sz.dh << ", "
                          << describe(o);
        EXPECT_TRUE(sameOutsideArea(before, dst));
      }
}

TEST(ResolutionDither, SeededCallsRepeatAndModesShareTheKernel) {
  Image src(IC_RGB8, 23, 17), a(IC_RGB8, 10, 7), b(IC_RGB8, 10, 7), c(IC_RGB8, 10, 7);
  fillPattern(src, 5);
  Seed pinned(77);
  // Each call starts its draws again from the pinned seed, so the three results can be equal
  // although 23 to 10 and 17 to 7 leave fractions that need draws.
  ASSERT_EQ(icResolutionConvert8RGBMode1(&src.info, &a.info, nullptr), IC_OK);
  ASSERT_EQ(icResolutionConvert(2, &src.info, &b.info, nullptr), IC_OK);
  ASSERT_EQ(icResolutionConvert(-5, &src.info, &c.info, nullptr), IC_OK);
  EXPECT_EQ(a.bits, b.bits);
  EXPECT_EQ(a.bits, c.bits);
}

// ---- the step rule ---------------------------------------------------------

TEST(ResolutionDither, DrawPeriodsComeFromTheStoredFraction) {
  using retouch::resolution::axisScale;
  using retouch::resolution::drawPeriod;
  // Only sw, dw and dh are used here: source size, destination size and expected period. 11 to 10
  // gives 9, not 10, because 0.1 stored as float is slightly too large; 5 to 4 gives exactly 4, as
  // 0.25 has no rounding error.
  const DitherSizes cases[] = {{4, 0, 3, 2}, {6, 0, 5, 4}, {11, 0, 10, 9}, {5, 0, 4, 4},  {3, 0, 2, 2},
                               {5, 0, 4, 4}, {9, 0, 8, 8}, {7, 0, 4, 1},   {10, 0, 3, 2}, {16, 0, 8, 0}};
  for (const auto& c : cases) EXPECT_EQ(drawPeriod(axisScale(c.sw, c.dw).frac), c.dh) << c.sw << " -> " << c.dw;
}

TEST(ResolutionDither, AnEarlyExtraMovesTheGroups) {
  // 4 lines to 3 (period 2) with every draw 2: lines {0, 1}, {2}, {3};
  // a column of codes 1, 2, 4, 1 becomes 0, 4, 1.
  retouch::resolution::ShrinkSteps<float> rows(retouch::resolution::axisScale(4, 3), 4);
  std::vector<uint64_t> steps;
  for (uint64_t s = 0; s < 4;) {
    if (!rows.extraPending()) rows.draw(2);
    steps.push_back(rows.next());
    s += steps.back();
  }
  EXPECT_EQ(steps, (std::vector<uint64_t>{2, 1, 1}));
  // Three lines to two (period 2): an odd first draw takes line 0 alone.
  retouch::resolution::ShrinkSteps<float> odd(retouch::resolution::axisScale(3, 2), 3);
  odd.draw(1);
  EXPECT_EQ(odd.next(), 1u);
  odd.draw(3);
  EXPECT_EQ(odd.next(), 2u);
}

// ---- worked conversions ----------------------------------------------------

std::vector<uint32_t> lineOf(const Image& img, uint32_t r) {
  std::vector<uint32_t> v;
  for (uint32_t c = 0; c < img.info.dwWidth; ++c) v.push_back(img.get(c, r));
  return v;
}

TEST(ResolutionDither, BlockSharesAndDiffusion) {
  using V = std::vector<uint32_t>;
  {  // white over black, 16 x 2 to 8 x 1: 127.5 each, black first
    Image src(IC_BW, 16, 2), dst(IC_BW, 8, 1);
    // Both ratios are whole, so no draws are involved and no seed is needed. The first 127.5 is
    // below 128 and stays black; half of it lifts the second to 191.25, white, leaving -63.75; the
    // third then reaches 95.625 and is black again.
    for (uint32_t c = 0; c < 16; ++c) src.set(c, 0, 1), src.set(c, 1, 0);
    ASSERT_EQ(icResolutionConvertBWMode1(&src.info, &dst.info, nullptr), IC_OK);
    EXPECT_EQ(lineOf(dst, 0), (V{0, 1, 0, 1, 0, 1, 0, 1}));
  }
  {  // 1110 1110 ... to 8 pixels at equal height
    Image src(IC_BW, 16, 1), dst(IC_BW, 8, 1);
    // The blocks are worth 255 and 127.5 in turn. The third overflows to 318.75 and clears the
    // error, so the fourth is 127.5 and black; a carried error of 63.75 would have made it white.
    for (uint32_t c = 0; c < 16; ++c) src.set(c, 0, c % 4 != 3);
    ASSERT_EQ(icResolutionConvertBWMode1(&src.info, &dst.info, nullptr), IC_OK);
    EXPECT_EQ(lineOf(dst, 0), (V{1, 0, 1, 0, 1, 0, 1, 0}));
  }
  {  // RGB8: 1 2 1 2 to two pixels gives 0, 3
    Image src(IC_RGB8, 4, 1), dst(IC_RGB8, 2, 1);
    // Red and green are each set in half of a block: 127.5 gives 0 for both, and the carried half
    // lifts both to 191.25 in the second pixel, hence code 3.
    for (uint32_t c = 0; c < 4; ++c) src.set(c, 0, c % 2 ? 2 : 1);
    ASSERT_EQ(icResolutionConvert8RGBMode1(&src.info, &dst.info, nullptr), IC_OK);
    EXPECT_EQ(lineOf(dst, 0), (V{0, 3}));
  }
  // Uniform blocks keep their colour whatever the draws; code 15 gives 7
  // and code 8 gives 0 (bit 8 is no colour).
  for (uint32_t seed : {1u, 2u, 3u}) {
    Seed pinned(seed);
    for (const auto& [type, fill, want] :
         {std::tuple{IC_BW, 1u, 1u}, std::tuple{IC_BW, 0u, 0u}, std::tuple{IC_RGB8, 7u, 7u},
          std::tuple{IC_RGB8, 15u, 7u}, std::tuple{IC_RGB8, 8u, 0u}, std::tuple{IC_RGB8, 0u, 0u}})
      for (const DitherSizes& sz : {DitherSizes{23, 19, 7, 5}, DitherSizes{5, 19, 9, 7}, DitherSizes{23, 5, 7, 9}}) {
        // The three sizes shrink both axes, the height alone and the width alone, so each
        // averaging path runs with each fill.
        Image src(type, sz.sw, sz.sh), dst(type, sz.dw, sz.dh);
        for (uint32_t r = 0; r < sz.sh; ++r)
          for (uint32_t c = 0; c < sz.sw; ++c) src.set(c, r, fill);
        ASSERT_EQ(icResolutionConvert(1, &src.info, &dst.info, nullptr), IC_OK);
        for (uint32_t r = 0; r < sz.dh; ++r) EXPECT_EQ(lineOf(dst, r), V(sz.dw, want)) << type << " fill " << fill;
      }
  }
  {  // Equal widths, shrinking height: every column gets its own mean.
    Image src(IC_RGB8, 3, 2), dst(IC_RGB8, 3, 1);
    for (uint32_t c = 0; c < 3; ++c) src.set(c, 0, 7), src.set(c, 1, 7);
    ASSERT_EQ(icResolutionConvert8RGBMode1(&src.info, &dst.info, nullptr), IC_OK);
    EXPECT_EQ(lineOf(dst, 0), (V{7, 7, 7}));
  }
  {  // 4 columns to 15 with a shrinking height: runs of 3, 3, 4 and 5
    Image src(IC_RGB8, 4, 2), dst(IC_RGB8, 15, 1);
    // The two source lines are equal, so every mean is 0 or 255, no error arises, and the result
    // shows just the run lengths.
    for (uint32_t c = 0; c < 4; ++c) src.set(c, 0, 1 << (c % 3)), src.set(c, 1, 1 << (c % 3));
    ASSERT_EQ(icResolutionConvert8RGBMode1(&src.info, &dst.info, nullptr), IC_OK);
    EXPECT_EQ(lineOf(dst, 0), (V{1, 1, 1, 2, 2, 2, 4, 4, 4, 4, 1, 1, 1, 1, 1}));
  }
}

TEST(ResolutionDither, Progress) {
  struct Case {
    uint16_t type;
    DitherSizes sz;
    std::vector<int> want;
  };
  // Where the height shrinks, the last step is not reported, so a single output line gives no
  // report at all. Where it grows, the reports run on to 50. The same 8 x 6 to 4 x 12 conversion
  // spends its six source lines on the steps up to 25 in BW but up to 45 in RGB8.
  const Case cases[] = {
      {IC_BW, {5, 20, 7, 10}, {3, 5, 8, 10, 13, 15, 18, 20, 23, 25, 28, 30, 33, 35, 38, 40, 43, 45, 48}},
      {IC_BW, {8, 6, 4, 12}, {4, 8, 13, 17, 21, 25, 46, 47, 48, 49, 50}},
      {IC_BW, {8, 20, 4, 10}, {5, 10, 15, 20, 25, 30, 35, 40, 45}},
      {IC_BW, {4, 6, 8, 12}, {8, 15, 23, 30, 38, 45, 46, 47, 48, 49, 50}},
      {IC_RGB8, {8, 6, 4, 12}, {8, 15, 23, 30, 38, 45, 46, 47, 48, 49, 50}},
      {IC_RGB8, {3, 10, 6, 5}, {5, 10, 15, 20, 25, 30, 35, 40, 45}},
      {IC_RGB8, {8, 3, 4, 1}, {}},
  };
  for (const auto& c : cases) {
    Image src(c.type, c.sz.sw, c.sz.sh), dst(c.type, c.sz.dw, c.sz.dh);
    ProgressLog log;
    ASSERT_EQ(icResolutionConvert(1, &src.info, &dst.info, log.proc()), IC_OK);
    EXPECT_EQ(log.get(), c.want) << c.type << ": " << c.sz.sw << "x" << c.sz.sh << " -> " << c.sz.dw << "x" << c.sz.dh;
  }
}

TEST(ResolutionDither, Refusals) {
  Image grey(IC_GRAY256, 4, 4), bw(IC_BW, 2, 2), rgb8(IC_RGB8, 2, 2);
  const Image bwBefore = bw, rgb8Before = rgb8;
  // The destinations have the right type, so it is the source type that is refused here. The
  // buffers are compared afterwards because a refusal must come before the first write.
  EXPECT_EQ(icResolutionConvertBWMode1(&grey.info, &bw.info, nullptr), IC_REFUSED);
  EXPECT_EQ(icResolutionConvert8RGBMode1(&grey.info, &rgb8.info, nullptr), IC_REFUSED);
  EXPECT_EQ(icResolutionConvert8RGBMode1(&bw.info, &rgb8.info, nullptr), IC_REFUSED);
  EXPECT_EQ(bw.bits, bwBefore.bits);
  EXPECT_EQ(rgb8.bits, rgb8Before.bits);
}

}  // namespace
