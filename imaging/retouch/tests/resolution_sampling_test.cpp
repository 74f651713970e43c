// The stepping and the nearest-neighbour kernels of every image type.
#include <gtest/gtest.h>
#include <retouch/resolution.h>

#include <vector>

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

using Kernel = uint8_t (*)(const IC_MEMINFO*, const IC_MEMINFO*, IcProgressProc);

// One line (or one column) of 256-colour pixels 0, 1, 2, ... scaled.
std::vector<uint32_t> scaled(uint32_t from, uint32_t to, bool rows) {
  // Each source pixel holds its own index, so the output lists which source position every
  // destination position took. The index is stored in one byte, so from may be at most 256. With
  // rows set, the same run is laid out as a column one pixel wide.
  Image src(IC_RGB256, rows ? 1 : from, rows ? from : 1);
  for (uint32_t i = 0; i < from; ++i) src.set(rows ? 0 : i, rows ? i : 0, i);
  Image dst(IC_RGB256, rows ? 1 : to, rows ? to : 1);
  EXPECT_EQ(icResolutionConvert256RGB(&src.info, &dst.info, nullptr), IC_OK);
  std::vector<uint32_t> out;
  for (uint32_t i = 0; i < to; ++i) out.push_back(dst.get(rows ? 0 : i, rows ? i : 0));
  return out;
}

TEST(ResolutionStepping, WorkedSequences) {
  struct Case {
    uint32_t from, to;
    std::vector<uint32_t> want;
  };
  // Fractions are summed and an extra step is taken only after the sum has reached 1. For 10 to 4
  // the step is 2.5: 0, 2, 4, and then a step of 3 to 7, whereas rounding down i * 2.5 would give
  // 5 in third place. When enlarging, the last source pixel fills whatever remains: 3 to 7 gives
  // runs of 2, 2 and 3.
  const Case cases[] = {
      {4, 8, {0, 0, 1, 1, 2, 2, 3, 3}},
      {4, 10, {0, 0, 1, 1, 2, 2, 2, 3, 3, 3}},
      {3, 7, {0, 0, 1, 1, 2, 2, 2}},
      {5, 12, {0, 0, 1, 1, 2, 2, 3, 3, 3, 4, 4, 4}},
      {10, 23, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 7, 7, 8, 8, 9, 9, 9}},
      {6, 13, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 5}},
      {6, 12, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5}},
      {10, 4, {0, 2, 4, 7}},
      {7, 3, {0, 2, 4}},
      {9, 4, {0, 2, 4, 6}},
      {12, 5, {0, 2, 4, 6, 9}},
      {23, 10, {0, 2, 4, 6, 8, 11, 13, 15, 18, 20}},
      {1, 5, {0, 0, 0, 0, 0}},
      {5, 5, {0, 1, 2, 3, 4}},
  };
  // The reference maps are held to the same worked sequences because the other tests judge the
  // kernels by them; an error shared by map and kernel would otherwise go unnoticed.
  for (const auto& c : cases) {
    EXPECT_EQ(scaled(c.from, c.to, false), c.want) << c.from << " -> " << c.to << " columns";
    EXPECT_EQ(scaled(c.from, c.to, true), c.want) << c.from << " -> " << c.to << " rows";
    EXPECT_EQ(columnMap(c.from, c.to), c.want) << "reference map " << c.from << " -> " << c.to;
    EXPECT_EQ(rowMap(c.from, c.to), c.want) << "reference map " << c.from << " -> " << c.to;
  }
}

TEST(ResolutionStepping, ProgressOfSamplingKernels) {
  struct Case {
    Kernel kernel;
    uint16_t type;
    uint32_t sw, sh, dw, dh;
    std::vector<int> want;
  };
  // A reduction reports after each output line except the last: 10 lines to 4 make steps of 12.5,
  // sent as 13, 25 and 38. Enlargements in height go on to 50 and spend most of the scale on their
  // early reports.
  const Case cases[] = {
      {icResolutionConvert256RGB, IC_RGB256, 1, 2, 1, 5, {18, 36, 47, 49, 50}},
      {icResolutionConvert256RGB, IC_RGB256, 1, 2, 1, 4, {23, 45, 48, 50}},
      {icResolutionConvert256RGB, IC_RGB256, 1, 3, 1, 7, {13, 26, 39, 46, 48, 49, 50}},
      {icResolutionConvert256RGB, IC_RGB256, 1, 4, 1, 10, {9, 18, 31, 41, 46, 47, 49, 50}},
      {icResolutionConvert256RGB, IC_RGB256, 1, 10, 1, 4, {13, 25, 38}},
      {icResolutionConvert256GrayMode0, IC_GRAY256, 3, 20, 2, 10, {5, 10, 15, 20, 25, 30, 35, 40, 45}},
      {icResolutionConvert8RGBMode0, IC_RGB8, 2, 6, 3, 13, {7, 14, 21, 28, 35, 42, 46, 47, 48, 49, 50}},
      {icResolutionConvert8RGBMode0, IC_RGB8, 2, 13, 2, 6, {8, 17, 25, 33, 42}},
      {icResolutionConvert16RGB, IC_RGB16, 2, 3, 2, 4, {11, 23, 34, 46, 48, 49, 50}},
      {icResolutionConvert16MRGBMode0, IC_RGB16M, 4, 3, 8, 6, {15, 30, 45, 47, 48, 50}},
      {icResolutionConvertBWMode0, IC_BW, 10, 20, 23, 10, {5, 10, 15, 20, 25, 30, 35, 40, 45}},
  };
  for (const auto& c : cases) {
    Image src(c.type, c.sw, c.sh), dst(c.type, c.dw, c.dh);
    ProgressLog log;
    EXPECT_EQ(c.kernel(&src.info, &dst.info, log.proc()), IC_OK);
    EXPECT_EQ(log.get(), c.want) << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh;
  }
}

// The type is the only one the kernel accepts; the name serves the failure messages.
struct SamplingKernel {
  const char* name;
  Kernel kernel;
  uint16_t type;
};
const SamplingKernel kSampling[] = {
    {"BWMode0", icResolutionConvertBWMode0, IC_BW},
    {"8RGBMode0", icResolutionConvert8RGBMode0, IC_RGB8},
    {"16Gray", icResolutionConvert16Gray, IC_GRAY16},
    {"16RGB", icResolutionConvert16RGB, IC_RGB16},
    {"256RGB", icResolutionConvert256RGB, IC_RGB256},
    {"256GrayMode0", icResolutionConvert256GrayMode0, IC_GRAY256},
    {"16MRGBMode0", icResolutionConvert16MRGBMode0, IC_RGB16M},
};

struct Sizes {
  uint32_t sw, sh, dw, dh;
};
// Each direction pairing, equal sizes, and fractional ratios.
const Sizes kSizes[] = {{13, 7, 37, 19}, {37, 19, 13, 7}, {13, 19, 37, 7}, {37, 7, 13, 19},
                        {11, 9, 11, 9},  {1, 1, 9, 4},    {40, 30, 3, 2},  {5, 3, 17, 5}};

// Every kernel, in every pairing of orientations (and byte orders), for
// areas inside larger buffers at odd origins, takes exactly the pixels the
// plain stepping names and leaves everything outside the area alone.
TEST(ResolutionSampling, EveryVariantMatchesThePlainLoop) {
  for (const auto& k : kSampling)
    for (const auto& sz : kSizes)
      for (const auto& o : kOrientations)
        for (int order = 0; order < (k.type == IC_RGB16M ? 4 : 1); ++order) {
          // Bit 0 of order swaps the byte order of the source and bit 1 that of the destination.
          // Only RGB16M has a byte order, so the other types run once.
          Image src(k.type, sz.sw, sz.sh, o.srcBottomUp, order & 1, 3, 2, 5);
          // The buffer around the area is filled with 0x5A, and its state is copied before the
          // conversion so that any write outside the area can be found.
          Image dst(k.type, sz.dw, sz.dh, o.dstBottomUp, order & 2, 5, 1, 4, 0x5A);
          fillPattern(src, sz.sw * 31 + sz.dh);
          const Image before = dst;
          ASSERT_EQ(k.kernel(&src.info, &dst.info, nullptr), IC_OK);
          const auto cols = columnMap(sz.sw, sz.dw), rows = rowMap(sz.sh, sz.dh);
          // The maps are indexed up to the destination size below, so a wrong length has to end
          // the test here.
          ASSERT_EQ(cols.size(), sz.dw);
          ASSERT_EQ(rows.size(), sz.dh);
          // One flag for the whole area stops at the first wrong pixel and gives a single message.
          // The pixels are compared through rgb(), which gives the same value for the same colour
          // in either byte order.
          bool same = true;
          for (uint32_t i = 0; i < sz.dh && same; ++i)
            for (uint32_t j = 0; j < sz.dw && same; ++j) same = dst.rgb(j, i) == src.rgb(cols[j], rows[i]);
          EXPECT_TRUE(same) << k.name << " " << sz.sw << "x" << sz.sh << " -> " << sz.dw << "x" << sz.dh << ", "
                            << describe(o) << ", order " << order;
          EXPECT_TRUE(sameOutsideArea(before, dst)) << k.name << ", " << describe(o);
        }
}

// A bilevel reduction stores whole destination bytes between a partial
// first and last one: every origin within a byte and widths below, at and
// past a byte take the pixels the plain stepping names, neighbours kept.
TEST(ResolutionSampling, BitReductionsAtEveryOriginInAByte) {
  // Origin 3 with width 7 covers five bits of one byte and two of the next, without a whole byte
  // between; with width 16 it covers five bits, a whole byte and three bits.
  for (uint32_t x = 0; x < 9; ++x)
    for (const uint32_t dw : {1u, 7u, 8u, 9u, 16u, 41u}) {
      Image src(IC_BW, 90, 5, false, false, 3, 1, 2);
      // The lowest bit of x also alternates the orientation of the destination, so both directions
      // are met without another loop.
      Image dst(IC_BW, dw, 3, x & 1, false, x, 1, 3, 0x5A);
      fillPattern(src, 11 + x + dw);
      const Image before = dst;
      ASSERT_EQ(icResolutionConvertBWMode0(&src.info, &dst.info, nullptr), IC_OK);
      const auto cols = columnMap(90, dw), rows = rowMap(5, 3);
      bool same = true;
      for (uint32_t i = 0; i < 3 && same; ++i)
        for (uint32_t j = 0; j < dw && same; ++j) same = dst.rgb(j, i) == src.rgb(cols[j], rows[i]);
      EXPECT_TRUE(same) << "origin " << x << ", width " << dw;
      EXPECT_TRUE(sameOutsideArea(before, dst)) << "origin " << x << ", width " << dw;
    }
}

// Wide bilevel reductions gather whole destination bytes from one source
// window each where the eight pixels fit one, bit by bit where they do not
// (reductions of about seven times and more, the last bytes of a line):
// ratios from just above 1 to 12, at origins in and off a byte, both
// orientations.
TEST(ResolutionSampling, BitReductionsAtEveryRatioMatchThePlainLoop) {
  for (const uint32_t sw : {1728u, 203u})
    for (const uint32_t dw : {1700u, 1000u, 522u, 250u, 200u, 130u, 64u, 17u})
      for (const uint32_t x : {0u, 3u, 8u})
        for (const auto& o : kOrientations) {
          // The source of 203 pixels is narrower than some of the listed widths; those pairs would
          // be enlargements and are left out.
          if (dw >= sw) continue;
          Image src(IC_BW, sw, 7, o.srcBottomUp, false, x, 1, 2);
          // Source origins 0, 3 and 8 go with destination origins 0, 5 and 13, so the areas also
          // lie at different bit positions within their bytes, and gathered bits have to be
          // shifted between them.
          Image dst(IC_BW, dw, 4, o.dstBottomUp, false, 5 * x / 3, 1, 3, 0x5A);
          fillPattern(src, sw + dw + x);
          const Image before = dst;
          ASSERT_EQ(icResolutionConvertBWMode0(&src.info, &dst.info, nullptr), IC_OK);
          const auto cols = columnMap(sw, dw), rows = rowMap(7, 4);
          bool same = true;
          for (uint32_t i = 0; i < 4 && same; ++i)
            for (uint32_t j = 0; j < dw && same; ++j) same = dst.rgb(j, i) == src.rgb(cols[j], rows[i]);
          EXPECT_TRUE(same) << sw << " -> " << dw << ", origin " << x << ", " << describe(o);
          EXPECT_TRUE(sameOutsideArea(before, dst)) << sw << " -> " << dw << ", origin " << x;
        }
}

TEST(ResolutionSampling, EqualSizesCopyTheAreaAndSwapByteOrder) {
  Image src(IC_RGB16M, 5, 4, false, false, 1, 1, 2);
  fillPattern(src, 7);
  // Opposite orientation and byte order, so that equal sizes still cannot be handled by copying
  // the buffer as it stands.
  Image dst(IC_RGB16M, 5, 4, true, true);
  ASSERT_EQ(icResolutionConvert16MRGBMode0(&src.info, &dst.info, nullptr), IC_OK);
  for (uint32_t r = 0; r < 4; ++r)
    for (uint32_t c = 0; c < 5; ++c) {
      // get() returns the bytes as stored, so a pixel read as 0x112233 in the source must read as
      // 0x332211 in the destination.
      const uint32_t v = src.get(c, r);
      EXPECT_EQ(dst.get(c, r), (v >> 16) | (v & 0xFF00) | (v & 0xFF) << 16);
    }
}

TEST(ResolutionSampling, PackedPixelsKeepTheirNeighbours) {
  // 1 2 3 4 to 3 columns at destination x 1: the first byte keeps its high
  // nibble, the second becomes 0x23, the next byte is untouched.
  Image src(IC_RGB16, 4, 1);
  // The step is 4 / 3, and its fractions do not reach 1 within three columns, so codes 1, 2 and 3
  // are taken and 4 is dropped.
  for (uint32_t c = 0; c < 4; ++c) src.set(c, 0, c + 1);
  Image dst(IC_RGB16, 3, 1, false, false, 1, 0, 4, 0xEE);
  ASSERT_EQ(icResolutionConvert16RGB(&src.info, &dst.info, nullptr), IC_OK);
  EXPECT_EQ(dst.bits[0], 0xE1);
  EXPECT_EQ(dst.bits[1], 0x23);
  EXPECT_EQ(dst.bits[2], 0xEE);

  // A BW area at x 5, 9 wide: bits 2-0 of byte 0 and 7-2 of byte 1.
  Image bw(IC_BW, 1, 2);
  bw.set(0, 0, 0);
  bw.set(0, 1, 1);
  Image out(IC_BW, 9, 5, false, false, 5, 0, 2, 0x00);
  ASSERT_EQ(icResolutionConvertBWMode0(&bw.info, &out.info, nullptr), IC_OK);
  for (uint32_t r = 0; r < 5; ++r) {
    const uint8_t* l = out.line(r);
    EXPECT_EQ(l[0], r < 2 ? 0x00 : 0x07) << r;
    EXPECT_EQ(l[1], r < 2 ? 0x00 : 0xFC) << r;
  }
}

TEST(ResolutionSampling, RefusalsWriteNothing) {
  for (const auto& k : kSampling) {
    // For GRAY256 the wrong type is RGB256, which has the same pixel size, so the refusal has to
    // rest on the type code itself.
    const uint16_t other = k.type == IC_GRAY256 ? IC_RGB256 : IC_GRAY256;
    Image good(k.type, 4, 4), bad(other, 4, 4), dst(k.type, 8, 8);
    const Image before = dst;
    ProgressLog log;
    EXPECT_EQ(k.kernel(&bad.info, &dst.info, log.proc()), IC_REFUSED) << k.name;
    Image badDst(other, 8, 8);
    EXPECT_EQ(k.kernel(&good.info, &badDst.info, log.proc()), IC_REFUSED) << k.name;
    for (const auto& zero : {Sizes{0, 4, 8, 8}, Sizes{4, 0, 8, 8}, Sizes{4, 4, 0, 8}, Sizes{4, 4, 8, 0}}) {
      Image s(k.type, 4, 4), d(k.type, 8, 8);
      // The sizes are changed after construction: the buffers stay real 4 x 4 and 8 x 8 images,
      // and only the description claims an empty side.
      s.info.dwWidth = zero.sw;
      s.info.dwHeight = zero.sh;
      d.info.dwWidth = zero.dw;
      d.info.dwHeight = zero.dh;
      const Image untouched = d;
      EXPECT_EQ(k.kernel(&s.info, &d.info, log.proc()), IC_REFUSED) << k.name;
      EXPECT_EQ(d.bits, untouched.bits);
    }
    EXPECT_EQ(dst.bits, before.bits) << k.name;
    // One log collects the reports of all these calls, so it stays empty only if each refusal
    // comes before any progress is reported.
    EXPECT_TRUE(log.get().empty()) << k.name;
  }
}

// Far enlargements and reductions, in every type and mode, fill exactly
// the destination area.
TEST(ResolutionEntry, ExtremeRatiosStayInsideTheArea) {
  // Widths of 70001 and 100003 do not fit in 16 bits, so a position or counter of that size would
  // wrap around within a line.
  const Sizes sizes[] = {{1, 1, 70001, 3}, {1, 1, 3, 20001}, {100003, 2, 3, 1}, {2, 30011, 1, 2}};
  // Relies on the type codes from IC_BW to IC_RGB16M being consecutive.
  for (uint16_t type = IC_BW; type <= IC_RGB16M; ++type)
    for (const int32_t mode : {0, 1, 2})
      for (const auto& sz : sizes) {
        Image src(type, sz.sw, sz.sh, false, false, 1, 0, 1);
        fillPattern(src, 3);
        Image dst(type, sz.dw, sz.dh, true, false, 3, 1, 1);
        const Image before = dst;
        // No seed is pinned, so the averaging kernels may place their extra lines differently from
        // run to run. The check that follows for all modes does not depend on the draws.
        ASSERT_EQ(icResolutionConvert(mode, &src.info, &dst.info, nullptr), IC_OK) << type << " mode " << mode;
        EXPECT_TRUE(sameOutsideArea(before, dst)) << type << " mode " << mode << " " << sz.sw << " -> " << sz.dw;
        // The other modes may average, so their pixels need not equal any single source pixel.
        if (mode != 0) continue;
        // Mode 0 takes the nearest source pixel by the plain stepping.
        const auto cols = columnMap(sz.sw, sz.dw), rows = rowMap(sz.sh, sz.dh);
        // Counted instead of checked one by one, since a fault could otherwise print a message for
        // each of some 210000 pixels.
        uint32_t wrong = 0;
        for (uint32_t y = 0; y < sz.dh; ++y)
          for (uint32_t x = 0; x < sz.dw; ++x) wrong += dst.get(x, y) != src.get(cols[x], rows[y]);
        EXPECT_EQ(wrong, 0u) << type << " " << sz.sw << "x" << sz.sh << " -> " << sz.dw << "x" << sz.dh;
      }
}

TEST(ResolutionEntry, RefusesMismatchesAndRoutesByMode) {
  Image grey(IC_GRAY256, 4, 4), bw(IC_BW, 8, 8);
  const Image before = bw;
  EXPECT_EQ(icResolutionConvert(0, &grey.info, &bw.info, nullptr), IC_REFUSED);
  Image seven(IC_BW, 4, 4), sevenDst(IC_BW, 4, 4);
  // Both sides carry the same code, so this refusal is due to the type being unknown and not to a
  // mismatch.
  seven.info.wImgType = sevenDst.info.wImgType = 7;
  EXPECT_EQ(icResolutionConvert(0, &seven.info, &sevenDst.info, nullptr), IC_REFUSED);
  EXPECT_EQ(icResolutionConvert(0, nullptr, &bw.info, nullptr), IC_REFUSED);
  EXPECT_EQ(icResolutionConvert(0, &grey.info, nullptr, nullptr), IC_REFUSED);
  EXPECT_EQ(bw.bits, before.bits);

  // Areas that run past their lines or past a bottom-up buffer's lines.
  Image src(IC_RGB16M, 4, 4), wide(IC_RGB16M, 8, 8), deep(IC_RGB16M, 8, 8, true);
  const Image wideBefore = wide, deepBefore = deep;
  // Only the description is enlarged and the buffer keeps its size, so the call must refuse from
  // the numbers alone, before touching memory.
  wide.info.dwWidth = wide.info.dwBytesPerLine;  // three bytes a pixel: beyond the line
  // One line more than the buffer holds: counted from the bottom up, the last line would lie
  // before the start of the buffer.
  deep.info.dwHeight = deep.info.dwLines + 1;
  for (const int32_t mode : {0, 1}) {
    EXPECT_EQ(icResolutionConvert(mode, &src.info, &wide.info, nullptr), IC_REFUSED);
    EXPECT_EQ(icResolutionConvert(mode, &src.info, &deep.info, nullptr), IC_REFUSED);
  }
  EXPECT_EQ(wide.bits, wideBefore.bits);
  EXPECT_EQ(deep.bits, deepBefore.bits);

  // BW: mode 0, 1 and every other value (7, -1, a 32-bit value whose low
  // 16 bits are 2) pick their own kernels.
  Image page(IC_BW, 30, 20);
  fillPattern(page, 9);
  // Runs the conversion once through the entry point and once through the named kernel, and
  // compares the whole buffers.
  auto via = [&](int32_t mode, Kernel k) {
    Image a(IC_BW, 11, 7), b(IC_BW, 11, 7);
    EXPECT_EQ(icResolutionConvert(mode, &page.info, &a.info, nullptr), IC_OK);
    EXPECT_EQ(k(&page.info, &b.info, nullptr), IC_OK);
    return a.bits == b.bits;
  };
  EXPECT_TRUE(via(0, icResolutionConvertBWMode0));
  EXPECT_TRUE(via(7, icResolutionConvertBWMode2));
  EXPECT_TRUE(via(-1, icResolutionConvertBWMode2));
  EXPECT_TRUE(via(0x10002, icResolutionConvertBWMode2));
  // Only the low 16 bits of the mode choose, and here they are 0. Compared as a full 32-bit value,
  // 0x10000 would count as one of the other modes.
  EXPECT_TRUE(via(0x10000, icResolutionConvertBWMode0));

  // GRAY16, RGB16 and RGB256 take one kernel whatever the mode.
  for (const uint16_t type : {IC_GRAY16, IC_RGB16, IC_RGB256}) {
    // The width shrinks and the height grows, so a mode that averaged where pixels are dropped
    // would give codes different from those of mode 0.
    Image src(type, 9, 5), first(type, 4, 11);
    fillPattern(src, type);
    ASSERT_EQ(icResolutionConvert(0, &src.info, &first.info, nullptr), IC_OK);
    for (const int32_t mode : {1, 2, -3}) {
      Image other(type, 4, 11);
      ASSERT_EQ(icResolutionConvert(mode, &src.info, &other.info, nullptr), IC_OK);
      EXPECT_EQ(other.bits, first.bits) << type << " mode " << mode;
    }
  }
}

}  // namespace
