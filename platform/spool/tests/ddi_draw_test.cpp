// The engine's halftoning, colour adjustment and raster operations on small
// bitmaps with known answers.
#include <gtest/gtest.h>
#include <plat/spool_ddi_draw.h>

#include <cstring>
#include <vector>

namespace {

namespace ddi = plat::ddi;

struct Bitmap {
  ddi::SURFOBJ* so;
  Bitmap(int w, int h, uint32_t format) : so(ddi::EngCreateBitmap({w, h}, format)) {}
  ~Bitmap() { ddi::EngDeleteSurface(so); }
  uint8_t* row(int y) const { return static_cast<uint8_t*>(so->pvScan0) + y * so->lDelta; }
  void fill(uint8_t v) const { std::memset(so->pvBits, v, so->cjBits); }
  int white() const {
    int n = 0;
    for (int y = 0; y < so->sizlBitmap.cy; ++y)
      for (int x = 0; x < so->sizlBitmap.cx; ++x) n += (row(y)[x >> 3] >> (7 - (x & 7))) & 1;
    return n;
  }
};

// An 8 x 8 grey level through the adjustment: the white pixels of the halftone.
int whiteOf(uint8_t grey, const ddi::COLORADJUSTMENT* ca, uint32_t rgb = 0xFFFFFFFF) {
  Bitmap src(8, 8, rgb == 0xFFFFFFFF ? ddi::BMF_8BPP : ddi::BMF_24BPP), dst(8, 8, ddi::BMF_1BPP);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      if (rgb == 0xFFFFFFFF) {
        src.row(y)[x] = grey;
      } else {
        src.row(y)[3 * x] = uint8_t(rgb), src.row(y)[3 * x + 1] = uint8_t(rgb >> 8);
        src.row(y)[3 * x + 2] = uint8_t(rgb >> 16);
      }
    }
  ddi::RECTL r{0, 0, 8, 8};
  EXPECT_TRUE(ddi::EngStretchBlt(dst.so, src.so, nullptr, nullptr, nullptr, ca, nullptr, &r, &r, nullptr, ddi::HALFTONE));
  return dst.white();
}

TEST(EngineHalftone, OrderedDitherGoldenAndLevels) {
  // Level 64: the matrix values up to 15 print white.
  Bitmap src(8, 8, ddi::BMF_8BPP), dst(8, 8, ddi::BMF_1BPP);
  src.fill(64);
  ddi::RECTL r{0, 0, 8, 8};
  ASSERT_TRUE(ddi::EngStretchBlt(dst.so, src.so, nullptr, nullptr, nullptr, nullptr, nullptr, &r, &r, nullptr, 4));
  const uint8_t golden[8] = {0xAA, 0, 0xAA, 0, 0xAA, 0, 0xAA, 0};
  for (int y = 0; y < 8; ++y) EXPECT_EQ(dst.row(y)[0], golden[y]) << y;
  // The halftone origin moves the pattern: one pixel right turns AA into 55.
  ddi::POINTL org{1, 0};
  ASSERT_TRUE(ddi::EngStretchBlt(dst.so, src.so, nullptr, nullptr, nullptr, nullptr, &org, &r, &r, nullptr, 4));
  EXPECT_EQ(dst.row(0)[0], 0x55);

  EXPECT_EQ(whiteOf(0, nullptr), 0);
  EXPECT_EQ(whiteOf(255, nullptr), 64);
  EXPECT_EQ(whiteOf(128, nullptr), 32);
  // Pure red is the grey of its weight, 76: matrix values up to 18.
  EXPECT_EQ(whiteOf(0, nullptr, 0xFF0000), 19);
}

TEST(EngineHalftone, ColourAdjustmentSteps) {
  auto ca = [](auto edit) {
    ddi::COLORADJUSTMENT c;
    edit(c);
    return c;
  };
  struct Case {
    const char* name;
    ddi::COLORADJUSTMENT ca;
    uint8_t grey;
    int white;
  } cases[] = {
      {"identity", ddi::COLORADJUSTMENT{}, 128, 32},
      {"gamma 2 brightens a quarter to a half", ca([](auto& c) { c.caRedGamma = c.caGreenGamma = c.caBlueGamma = 20000; }), 64, 32},
      {"reference black", ca([](auto& c) { c.caReferenceBlack = 2000; }), 51, 0},
      {"reference white", ca([](auto& c) { c.caReferenceWhite = 8000; }), 204, 64},
      {"brightness", ca([](auto& c) { c.caBrightness = 100; }), 128, 64},
      {"darkness", ca([](auto& c) { c.caBrightness = -100; }), 128, 0},
      {"contrast pushes light grey to white", ca([](auto& c) { c.caContrast = 100; }), 192, 64},
      {"contrast flattens", ca([](auto& c) { c.caContrast = -100; }), 10, 32},
      {"negative", ca([](auto& c) { c.caFlags = ddi::CA_NEGATIVE; }), 0, 64},
      {"wrong size is ignored", ca([](auto& c) { c.caSize = 20, c.caBrightness = 100; }), 128, 32},
  };
  for (const auto& c : cases) EXPECT_EQ(whiteOf(c.grey, &c.ca), c.white) << c.name;
  // Colourfulness and tint act on colour only: grey stays, red moves.
  const auto tint = ca([](auto& c) { c.caRedGreenTint = 100; });
  const auto pale = ca([](auto& c) { c.caColorfulness = -100; });
  EXPECT_EQ(whiteOf(128, &tint), 32);
  EXPECT_LT(whiteOf(0, &tint, 0x40C040), whiteOf(0, nullptr, 0x40C040));
  EXPECT_EQ(whiteOf(0, &pale, 0xFF0000), whiteOf(0, nullptr, 0xFF0000));
  EXPECT_EQ(whiteOf(128, &pale), 32);
}

TEST(EngineHalftone, StretchScalesClipsAndMasks) {
  // A 2 x 1 source (black, white) stretched over 16 x 2: left half black.
  Bitmap src(2, 1, ddi::BMF_8BPP), dst(16, 2, ddi::BMF_1BPP);
  src.row(0)[0] = 0, src.row(0)[1] = 255;
  ddi::RECTL s{0, 0, 2, 1}, d{0, 0, 16, 2};
  ASSERT_TRUE(ddi::EngStretchBlt(dst.so, src.so, nullptr, nullptr, nullptr, nullptr, nullptr, &d, &s, nullptr, 4));
  EXPECT_EQ(dst.row(0)[0], 0x00);
  EXPECT_EQ(dst.row(1)[1], 0xFF);
  // Clipped to the first 4 columns; the rest keeps what was there.
  dst.fill(0);
  ddi::CLIPOBJ clip{{8, 0, 12, 2}};
  ASSERT_TRUE(ddi::EngStretchBlt(dst.so, src.so, nullptr, &clip, nullptr, nullptr, nullptr, &d, &s, nullptr, 4));
  EXPECT_EQ(dst.row(0)[1], 0xF0);
  // An unknown format or a destination neither one-bit nor 24-bit is refused.
  Bitmap grey(4, 4, ddi::BMF_8BPP);
  EXPECT_FALSE(ddi::EngStretchBlt(grey.so, src.so, nullptr, nullptr, nullptr, nullptr, nullptr, &d, &s, nullptr, 4));
  EXPECT_EQ(ddi::EngCreateBitmap({4, 4}, 99), nullptr);
}

// A one-bit source copied at its own size halftones as its grey twin, in
// whole bytes or in pieces, through the translation and the adjustment.
TEST(EngineHalftone, OneBitSourceCopiesAsItsGreyTwin) {
  const int w = 77, h = 11;
  Bitmap bits(w, h, ddi::BMF_1BPP), grey(w, h, ddi::BMF_8BPP);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool one = ((x * 7 + y * 13) ^ (x >> 2)) % 5 < 2;
      if (one) bits.row(y)[x >> 3] |= uint8_t(0x80 >> (x & 7));
    }
  ddi::COLORADJUSTMENT negative;
  negative.caFlags = ddi::CA_NEGATIVE;
  static constexpr uint32_t kGreys[2] = {0x404040, 0xD0D0D0}, kInk[2] = {0xFFFFFF, 0};
  struct Case {
    const char* name;
    ddi::RECTL dst;
    int srcX;
    ddi::POINTL org;
    const uint32_t* palette;
    const ddi::COLORADJUSTMENT* ca;
  } cases[] = {
      {"aligned, plain", {0, 0, 64, h}, 0, {0, 0}, nullptr, nullptr},
      {"source three bits on", {8, 0, 72, h}, 3, {0, 0}, nullptr, nullptr},
      {"destination and source off their bytes", {5, 1, 61, h}, 13, {0, 0}, nullptr, nullptr},
      {"source ends inside the destination", {16, 0, 120, h}, 40, {0, 0}, nullptr, nullptr},
      {"starts left of the source", {0, 0, 40, h}, -5, {0, 0}, nullptr, nullptr},
      {"ink colours", {3, 0, 70, h}, 1, {0, 0}, kInk, nullptr},
      {"two greys halftoned, moved origin", {0, 0, 72, h}, 2, {3, 5}, kGreys, nullptr},
      {"negative", {9, 2, 50, 9}, 6, {0, 0}, nullptr, &negative},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The grey twin holds each bit's colour as its grey level.
    const ddi::XLATEOBJ xlate{2, c.palette};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t bit = (bits.row(y)[x >> 3] >> (7 - (x & 7))) & 1;
        grey.row(y)[x] = uint8_t(c.palette ? c.palette[bit] : bit ? 255 : 0);
      }
    ddi::RECTL src{c.srcX, 0, c.srcX + (c.dst.right - c.dst.left), c.dst.bottom - c.dst.top};
    Bitmap fromBits(128, h, ddi::BMF_1BPP), fromGrey(128, h, ddi::BMF_1BPP);
    fromBits.fill(0x5A), fromGrey.fill(0x5A);
    ASSERT_TRUE(ddi::EngStretchBlt(fromBits.so, bits.so, nullptr, nullptr, c.palette ? &xlate : nullptr, c.ca, &c.org,
                                   &c.dst, &src, nullptr, ddi::HALFTONE));
    ASSERT_TRUE(ddi::EngStretchBlt(fromGrey.so, grey.so, nullptr, nullptr, nullptr, c.ca, &c.org, &c.dst, &src, nullptr,
                                   ddi::HALFTONE));
    for (int y = 0; y < h; ++y) EXPECT_EQ(std::memcmp(fromBits.row(y), fromGrey.row(y), 16), 0) << "row " << y;
  }
}

TEST(EngineBitBlt, RasterOperationsOnOneBitSurfaces) {
  Bitmap dst(8, 1, ddi::BMF_1BPP), src(8, 1, ddi::BMF_1BPP);
  ddi::RECTL r{0, 0, 8, 1};
  struct Case {
    uint32_t rop4;
    uint8_t d, s, want;
  } cases[] = {
      {0xCCCC, 0xF0, 0x3C, 0x3C},  // source copy
      {0x8888, 0xF0, 0x3C, 0x30},  // source and destination
      {0xEEEE, 0xF0, 0x3C, 0xFC},  // source or destination
      {0x6666, 0xF0, 0x3C, 0xCC},  // source xor destination
      {0x5555, 0xF0, 0x3C, 0x0F},  // destination inverted
      {0x0000, 0xF0, 0x3C, 0x00},  // blackness
  };
  for (const auto& c : cases) {
    dst.row(0)[0] = c.d, src.row(0)[0] = c.s;
    ASSERT_TRUE(ddi::EngBitBlt(dst.so, src.so, nullptr, nullptr, nullptr, &r, nullptr, nullptr, nullptr, nullptr, c.rop4));
    EXPECT_EQ(dst.row(0)[0], c.want) << std::hex << c.rop4;
  }
  // A pattern copy with a halftoned brush; its rows repeat from the origin.
  ddi::BRUSHOBJ brush;
  ddi::engHalftoneBrush(&brush, 0x404040, nullptr);
  EXPECT_EQ(brush.iSolidColor, ddi::kHalftoneBrush);
  EXPECT_EQ(brush.pattern[0], 0xAA);
  EXPECT_EQ(brush.pattern[1], 0x00);
  ASSERT_TRUE(ddi::EngBitBlt(dst.so, nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, &brush, nullptr, 0xF0F0));
  EXPECT_EQ(dst.row(0)[0], 0xAA);
  // The mask chooses the foreground (copy) or background (keep) operation.
  Bitmap mask(8, 1, ddi::BMF_1BPP);
  mask.row(0)[0] = 0x0F;
  dst.row(0)[0] = 0x00, src.row(0)[0] = 0xFF;
  ASSERT_TRUE(ddi::EngBitBlt(dst.so, src.so, mask.so, nullptr, nullptr, &r, nullptr, nullptr, nullptr, nullptr, 0xAACC));
  EXPECT_EQ(dst.row(0)[0], 0x0F);
  // A source the operation reads must be one-bit.
  Bitmap grey(8, 1, ddi::BMF_8BPP);
  EXPECT_FALSE(ddi::EngBitBlt(dst.so, grey.so, nullptr, nullptr, nullptr, &r, nullptr, nullptr, nullptr, nullptr, 0x8888));
  EXPECT_TRUE(ddi::EngBitBlt(dst.so, grey.so, nullptr, nullptr, nullptr, &r, nullptr, nullptr, nullptr, nullptr, 0x5555));
}

}  // namespace
