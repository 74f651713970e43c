// The stroke-keeping BW kernel (mode 2).
#include <gtest/gtest.h>
#include <retouch/resolution.h>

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

// ---- a plain reference -----------------------------------------------------

// One line of colours (1 white) across the destination width.
std::vector<int> strokeLine(const std::vector<int>& v, uint32_t to) {
  const uint32_t from = static_cast<uint32_t>(v.size());
  std::vector<int> out;
  if (from > to) {  // black wherever a black column maps
    out.assign(to, 1);
    // The ratio passes through float before the product is taken in double, so a black column
    // lands where single precision puts it. From 10 columns to 3 the ratio is about 0.3, and black
    // column 6 gives 1.8, which is cut to column 1. White columns write nothing, so one black
    // column among several that share a target is enough.
    const double r = static_cast<float>(static_cast<double>(to) / from);
    for (uint32_t x = 0; x < from; ++x)
      if (!v[x]) out[static_cast<uint32_t>(x * r)] = 0;
    return out;
  }
  const auto steps = plainSteps<double>(to, from, from);
  uint32_t e = 0;
  for (; e + 1 < from && out.size() + steps[e] <= to; ++e) {
    // The run next to the last column holds its own colour instead of moving toward its neighbour,
    // so {1, 0} to 6 gives 1 1 1 0 0 0. An inner run of three from white to black passes 255, 170,
    // 85 and is black from its third pixel on. A level of 127.5, the middle of a run of two,
    // counts as black.
    const int a = v[e], b = e + 2 >= from ? v[e] : v[e + 1];
    const double s = static_cast<float>((b - a) * 255.0 / steps[e]);
    double x = a * 255;
    for (uint32_t k = 0; k < steps[e]; ++k, x += s) out.push_back(a == b ? a : !(x < 128));
  }
  while (out.size() < to) out.push_back(v[e]);
  return out;
}

std::vector<std::vector<int>> strokeReference(const Image& src, uint32_t dw, uint32_t dh) {
  const uint32_t sw = src.info.dwWidth, sh = src.info.dwHeight;
  // Merges a group of source lines with AND. As 1 is white, a column stays white only if it is
  // white in each line of the group, and a single black pixel carries through.
  auto values = [&](uint32_t first, uint32_t lines) {
    std::vector<int> v(sw, 1);
    for (uint32_t r = first; r < first + lines; ++r)
      for (uint32_t c = 0; c < sw; ++c) v[c] &= int(src.get(c, r));
    return v;
  };
  std::vector<std::vector<int>> out;
  if (sh > dh) {
    const auto steps = plainSteps<float>(sh, dh, dh);
    uint32_t s = 0;
    for (uint32_t t = 0; t < dh; s += steps[t++]) out.push_back(strokeLine(values(s, std::min(steps[t], sh - s)), dw));
    return out;
  }
  const auto steps = plainSteps<float>(dh, sh, sh + 1);
  std::vector<std::vector<int>> keys;
  for (uint32_t r = 0; r < sh; ++r) keys.push_back(strokeLine(values(r, 1), dw));
  out.resize(dh);
  uint32_t d = 0;
  for (uint32_t r = 0; r < sh; d += steps[r++]) {
    out[d] = keys[r];
    if (r + 1 == sh) break;
    const double fall = static_cast<float>(-255.0 / steps[r]), rise = static_cast<float>(255.0 / steps[r]);
    // Keys hold only 0 and 1, so two running levels serve every column that changes colour between
    // key r and the next. Unlike in strokeLine, the run before the last key is blended too: {1, 0}
    // to 6 lines passes 255, 170, 85 and gives 1 1 0 0 0 0.
    double fromWhite = 255, fromBlack = 0;
    for (uint32_t k = 1; k < steps[r]; ++k) {
      fromWhite += fall;
      fromBlack += rise;
      for (uint32_t c = 0; c < dw; ++c) {
        const int a = keys[r][c], b = keys[r + 1][c];
        out[d + k].push_back(a == b ? a : a ? !(fromWhite < 128) : !(fromBlack < 128));
      }
    }
  }
  for (uint32_t i = d + 1; i < dh; ++i) out[i] = keys[sh - 1];
  return out;
}

TEST(ResolutionStroke, EveryVariantMatchesThePlainLoop) {
  struct Sizes {
    uint32_t sw, sh, dw, dh;
  };
  const Sizes sizes[] = {{13, 7, 37, 19}, {37, 19, 13, 7}, {13, 19, 37, 7}, {37, 7, 13, 19},
                         {11, 9, 11, 9},  {1, 1, 9, 4},    {70, 50, 9, 6},  {3, 2, 40, 31}};
  for (const auto& sz : sizes)
    for (const auto& o : kOrientations) {
      Image src(IC_BW, sz.sw, sz.sh, o.srcBottomUp, false, 3, 2, 5);
      fillPattern(src, sz.sw + 11 * sz.dh);
      Image dst(IC_BW, sz.dw, sz.dh, o.dstBottomUp, false, 5, 1, 6, 0x3C);
      // The copy owns its own buffer and its info points there, so the conversion changes dst
      // alone and the margins can be compared afterwards.
      const Image before = dst;
      ASSERT_EQ(icResolutionConvert(2, &src.info, &dst.info, nullptr), IC_OK);
      const auto want = strokeReference(src, sz.dw, sz.dh);
      bool same = true;
      for (uint32_t i = 0; i < sz.dh; ++i)
        for (uint32_t j = 0; j < sz.dw; ++j) same = same && int(dst.get(j, i)) == want[i][j];
      EXPECT_TRUE(same) << sz.sw << "x" << sz.sh << " -> " << sz.dw << "x" << sz.dh << ", " << describe(o);
      EXPECT_TRUE(sameOutsideArea(before, dst));
    }
}

// ---- worked conversions ----------------------------------------------------

std::vector<int> strokeOf(const std::vector<int>& bits, uint32_t to, bool rows) {
  const uint32_t n = static_cast<uint32_t>(bits.size());
  Image src(IC_BW, rows ? 1 : n, rows ? n : 1);
  for (uint32_t i = 0; i < n; ++i) src.set(rows ? 0 : i, rows ? i : 0, bits[i]);
  Image dst(IC_BW, rows ? 1 : to, rows ? to : 1);
  // EXPECT rather than ASSERT, because the fatal form returns without a value and cannot be used
  // in a function that returns one.
  EXPECT_EQ(icResolutionConvertBWMode2(&src.info, &dst.info, nullptr), IC_OK);
  std::vector<int> out;
  for (uint32_t i = 0; i < to; ++i) out.push_back(int(dst.get(rows ? 0 : i, rows ? i : 0)));
  return out;
}

TEST(ResolutionStroke, EdgesLandInTheMiddleAndStrokesSurvive) {
  using V = std::vector<int>;
  EXPECT_EQ(strokeOf({1, 1, 0, 1, 1, 1}, 12, false), (V{1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(strokeOf({1, 1, 1, 0}, 8, false), (V{1, 1, 1, 1, 1, 1, 0, 0}));
  EXPECT_EQ(strokeOf({0, 1, 1, 1, 1, 0}, 12, false), (V{0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0}));
  EXPECT_EQ(strokeOf({1, 0}, 6, false), (V{1, 1, 1, 0, 0, 0}));
  EXPECT_EQ(strokeOf({1, 0}, 6, true), (V{1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(strokeOf({0, 1, 0}, 7, true), (V{0, 0, 1, 0, 0, 0, 0}));
  EXPECT_EQ(strokeOf({1, 1, 1, 1, 1, 1, 0, 1, 1, 1}, 3, false), (V{1, 0, 1}));  // one black column survives

  // 5 x 4 white with one black pixel (2, 1), and the colours exchanged.
  for (int inverted = 0; inverted < 2; ++inverted)
    for (const auto& [w, h, x0, y0] : {std::tuple{10u, 8u, 3u, 1u}, std::tuple{15u, 12u, 5u, 2u}}) {
      // The single marked pixel expected for the exchanged colours holds only when both sides
      // double. There the black neighbours take the middle levels of 127.5, and white keeps just
      // pixel (4, 2).
      if (inverted && w == 15) continue;
      Image src(IC_BW, 5, 4), dst(IC_BW, w, h);
      for (uint32_t r = 0; r < 4; ++r)
        for (uint32_t c = 0; c < 5; ++c) src.set(c, r, (c == 2 && r == 1) == bool(inverted));
      ASSERT_EQ(icResolutionConvertBWMode2(&src.info, &dst.info, nullptr), IC_OK);
      for (uint32_t r = 0; r < h; ++r)
        for (uint32_t c = 0; c < w; ++c) {
          const bool marked = inverted ? c == 4 && r == 2 : c >= x0 && c < x0 + 3 && r >= y0 && r < y0 + 3;
          EXPECT_EQ(dst.get(c, r), marked == bool(inverted) ? 1u : 0u) << c << "," << r << " of " << w << "x" << h;
        }
    }

  // 8 x 4 with black column 1 (or black line 1) to 4 x 2.
  for (int line = 0; line < 2; ++line) {
    Image src(IC_BW, 8, 4), dst(IC_BW, 4, 2);
    for (uint32_t r = 0; r < 4; ++r)
      for (uint32_t c = 0; c < 8; ++c) src.set(c, r, (line ? r : c) != 1);
    ASSERT_EQ(icResolutionConvertBWMode2(&src.info, &dst.info, nullptr), IC_OK);
    for (uint32_t r = 0; r < 2; ++r)
      for (uint32_t c = 0; c < 4; ++c) EXPECT_EQ(dst.get(c, r), (line ? r : c) == 0 ? 0u : 1u) << line;
  }
}

TEST(ResolutionStroke, Progress) {
  struct Case {
    uint32_t sh, dh;
    std::vector<int> want;
  };
  // The reports run to a total of 50. For 8 lines they are multiples of 6.25 with halves rounded
  // up; the reduction to 4 lines reports 12.5, 25 and 37.5 in the same way and expects no closing
  // 50.
  for (const Case& c : {Case{4, 8, {6, 13, 19, 25, 31, 38, 44, 50}}, Case{4, 10, {5, 10, 18, 23, 30, 35, 43, 48, 50}},
                        Case{10, 4, {13, 25, 38}}}) {
    Image src(IC_BW, 3, c.sh), dst(IC_BW, 5, c.dh);
    // The recorded steps are static and shared by all logs. Building a new log clears them, so it
    // has to happen once per case and before the call.
    ProgressLog log;
    ASSERT_EQ(icResolutionConvertBWMode2(&src.info, &dst.info, log.proc()), IC_OK);
    EXPECT_EQ(log.get(), c.want) << c.sh << " -> " << c.dh;
  }
  Image grey(IC_GRAY256, 3, 3), dst(IC_BW, 5, 5);
  const Image before = dst;
  EXPECT_EQ(icResolutionConvertBWMode2(&grey.info, &dst.info, nullptr), IC_REFUSED);
  EXPECT_EQ(dst.bits, before.bits);
}

}  // namespace
