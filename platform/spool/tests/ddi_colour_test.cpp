// The engine's drawing services on 24-bit destinations: stretches that put
// each colour through the adjustment, raster operations on every bit of the
// pixels, and the brush of a solid colour; small bitmaps with known answers.
#include <plat/bytes.h>
#include <gtest/gtest.h>
#include <plat/spool_ddi_draw.h>

#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

namespace ddi = plat::ddi;

struct ColourBitmap {
  ddi::SURFOBJ* so;
  ColourBitmap(int w, int h, uint32_t format = ddi::BMF_24BPP) : so(ddi::EngCreateBitmap({w, h}, format)) {}
  ~ColourBitmap() { ddi::EngDeleteSurface(so); }
  ColourBitmap(const ColourBitmap&) = delete;
  ColourBitmap& operator=(const ColourBitmap&) = delete;
  uint8_t* row(int y) const { return static_cast<uint8_t*>(so->pvScan0) + y * so->lDelta; }
  void fill(uint8_t v) const { std::memset(so->pvBits, v, so->cjBits); }
  // 0x00RRGGBB of a 24-bit pixel (blue, green, red bytes).
  uint32_t at(int x, int y) const {
    return plat::bytes::le24(row(y) + 3 * x);
  }
  void put(int x, int y, uint32_t rgb) const {
    uint8_t* p = row(y) + 3 * x;
    p[0] = uint8_t(rgb), p[1] = uint8_t(rgb >> 8), p[2] = uint8_t(rgb >> 16);
  }
  std::vector<uint32_t> rowColours(int y) const {
    std::vector<uint32_t> out;
    for (int x = 0; x < so->sizlBitmap.cx; ++x) out.push_back(at(x, y));
    return out;
  }
};

ddi::COLORADJUSTMENT adjusted(void (*edit)(ddi::COLORADJUSTMENT&)) {
  ddi::COLORADJUSTMENT c;
  edit(c);
  return c;
}

int stretch(const ColourBitmap& dst, const ColourBitmap& src, const ddi::COLORADJUSTMENT* ca,
            const ddi::RECTL& d, const ddi::RECTL& s, const ddi::CLIPOBJ* clip = nullptr,
            const ddi::XLATEOBJ* xlate = nullptr, ddi::SURFOBJ* mask = nullptr, const ddi::POINTL* maskPt = nullptr) {
  return ddi::EngStretchBlt(dst.so, src.so, mask, clip, xlate, ca, nullptr, &d, &s, maskPt, ddi::HALFTONE);
}

TEST(EngineColourStretch, EachChannelThroughTheAdjustment) {
  struct Case {
    const char* name;
    ddi::COLORADJUSTMENT ca;
    std::vector<uint32_t> in, want;
  };
  const Case cases[] = {
      {"identity copies exactly", ddi::COLORADJUSTMENT{},
       {0x000000, 0xFFFFFF, 0x123456, 0xFE0180}, {0x000000, 0xFFFFFF, 0x123456, 0xFE0180}},
      {"wrong size copies exactly", adjusted([](auto& c) { c.caSize = 20, c.caFlags = ddi::CA_NEGATIVE; }),
       {0x123456}, {0x123456}},
      // c^(1/2): 64 -> 127.75, 144 -> 191.6, 225 -> 239.5.
      {"gamma 2", adjusted([](auto& c) { c.caRedGamma = c.caGreenGamma = c.caBlueGamma = 20000; }),
       {0x4000FF, 0x1090E1}, {0x8000FF, 0x40C0F0}},
      {"red gamma alone", adjusted([](auto& c) { c.caRedGamma = 20000; }), {0x404040}, {0x804040}},
      // (c - 0.2) / 0.6: 51 -> 0, 204 -> 255, 153 -> 170, 90 -> 65.
      {"reference black and white", adjusted([](auto& c) { c.caReferenceBlack = 2000, c.caReferenceWhite = 8000; }),
       {0x33CC99, 0x00FF5A}, {0x00FFAA, 0x00FF41}},
      // 1.5 c - 63.75: 100 -> 86, 200 -> 236, 20 -> 0.
      {"contrast", adjusted([](auto& c) { c.caContrast = 50; }), {0x64C814}, {0x56EC00}},
      // 0.5 c + 63.75: 0 -> 64, 255 -> 191, 100 -> 114.
      {"less contrast", adjusted([](auto& c) { c.caContrast = -50; }), {0x00FF64}, {0x40BF72}},
      // c + 63.75, clipped at 255.
      {"brightness", adjusted([](auto& c) { c.caBrightness = 50; }), {0x64C800}, {0xA4FF40}},
      {"darkness", adjusted([](auto& c) { c.caBrightness = -50; }), {0x64C828}, {0x248800}},
      // Every channel becomes the grey 0.299 R + 0.587 G + 0.114 B.
      {"no colourfulness", adjusted([](auto& c) { c.caColorfulness = -100; }),
       {0xFF0000, 0x5A5A5A}, {0x4C4C4C, 0x5A5A5A}},
      // 2 c - grey: grey 83.1; 256 - 83.1 = 172.9, 128 - 83.1 = 44.9.
      {"twice the colour", adjusted([](auto& c) { c.caColorfulness = 100; }), {0x804040}, {0xAD2D2D}},
      // A tenth of the saturation (100) to red and from green; grey stays.
      {"tint to red", adjusted([](auto& c) { c.caRedGreenTint = 100; }),
       {0xC86464, 0x808080}, {0xD25A64, 0x808080}},
      {"tint to green", adjusted([](auto& c) { c.caRedGreenTint = -100; }), {0xC86464}, {0xBE6E64}},
      {"negative", adjusted([](auto& c) { c.caFlags = ddi::CA_NEGATIVE; }), {0x0A141E}, {0xF5EBE1}},
      {"brightness, then negative", adjusted([](auto& c) { c.caBrightness = 50, c.caFlags = ddi::CA_NEGATIVE; }),
       {0x64C800}, {0x5B00BF}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = int(c.in.size());
    ColourBitmap src(n, 1), dst(n, 1);
    for (int x = 0; x < n; ++x) src.put(x, 0, c.in[size_t(x)]);
    const ddi::RECTL r{0, 0, n, 1};
    ASSERT_TRUE(stretch(dst, src, &c.ca, r, r));
    EXPECT_EQ(dst.rowColours(0), c.want);
  }
  // No adjustment at all copies too; a 4-pixel row keeps its padding bytes.
  ColourBitmap src(4, 1), dst(4, 1);
  for (int x = 0; x < 4; ++x) src.put(x, 0, 0x010203u * uint32_t(x + 1));
  dst.fill(0x77);
  const ddi::RECTL r{0, 0, 4, 1};
  ASSERT_TRUE(stretch(dst, src, nullptr, r, r));
  EXPECT_EQ(dst.rowColours(0), src.rowColours(0));
  EXPECT_EQ(dst.so->lDelta, 12);
}

TEST(EngineColourStretch, SourceFormatsThroughTheTranslation) {
  const ddi::RECTL r{0, 0, 3, 1};
  ColourBitmap dst(3, 1);
  // 8-bit grey without a table, and palette indices with one.
  ColourBitmap grey(3, 1, ddi::BMF_8BPP);
  grey.row(0)[0] = 0, grey.row(0)[1] = 0x80, grey.row(0)[2] = 2;
  ASSERT_TRUE(stretch(dst, grey, nullptr, r, r));
  EXPECT_EQ(dst.rowColours(0), (std::vector<uint32_t>{0x000000, 0x808080, 0x020202}));
  const uint32_t palette[3] = {0xFF0000, 0x00FF00, 0x0000FF};
  const ddi::XLATEOBJ xlate{3, palette};
  ASSERT_TRUE(stretch(dst, grey, nullptr, r, r, nullptr, &xlate));
  EXPECT_EQ(dst.rowColours(0), (std::vector<uint32_t>{0xFF0000, 0x000000, 0x0000FF}));  // 0x80 is past the table
  // One-bit: 1 white, or through the table; the adjustment applies as well.
  ColourBitmap mono(3, 1, ddi::BMF_1BPP);
  mono.row(0)[0] = 0xA0;
  const auto negative = adjusted([](auto& c) { c.caFlags = ddi::CA_NEGATIVE; });
  ASSERT_TRUE(stretch(dst, mono, &negative, r, r));
  EXPECT_EQ(dst.rowColours(0), (std::vector<uint32_t>{0x000000, 0xFFFFFF, 0x000000}));
  ASSERT_TRUE(stretch(dst, mono, nullptr, r, r, nullptr, &xlate));
  EXPECT_EQ(dst.rowColours(0), (std::vector<uint32_t>{0x00FF00, 0xFF0000, 0x00FF00}));
  // 16-bit 5-6-5 and 32-bit (blue, green, red, unused).
  ColourBitmap sixteen(3, 1, ddi::BMF_16BPP), wide(3, 1, ddi::BMF_32BPP);
  const uint16_t px16[3] = {0xF800, 0x07E0, 0x001F};
  std::memcpy(sixteen.row(0), px16, sizeof px16);
  ASSERT_TRUE(stretch(dst, sixteen, nullptr, r, r));
  EXPECT_EQ(dst.rowColours(0), (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0x0000FF}));
  const uint8_t px32[12] = {0x56, 0x34, 0x12, 0x99, 1, 2, 3, 4, 0xFF, 0, 0, 0xFF};
  std::memcpy(wide.row(0), px32, sizeof px32);
  ASSERT_TRUE(stretch(dst, wide, nullptr, r, r));
  EXPECT_EQ(dst.rowColours(0), (std::vector<uint32_t>{0x123456, 0x030201, 0x0000FF}));
}

TEST(EngineColourStretch, ScalesAndKeepsToClipMaskAndSurface) {
  // A 2 x 1 source (red, blue) over 4 x 2: each source pixel twice across.
  ColourBitmap src(2, 1), dst(4, 2);
  src.put(0, 0, 0xFF0000), src.put(1, 0, 0x0000FF);
  const ddi::RECTL s{0, 0, 2, 1}, d{0, 0, 4, 2};
  const uint32_t o = 0x111111;
  dst.fill(0x11);
  ASSERT_TRUE(stretch(dst, src, nullptr, d, s));
  for (int y = 0; y < 2; ++y) EXPECT_EQ(dst.rowColours(y), (std::vector<uint32_t>{0xFF0000, 0xFF0000, 0xFF, 0xFF}));
  // Clipped to columns 1..2; the mask (one bit, from its point) closes (1, 1).
  dst.fill(0x11);
  const ddi::CLIPOBJ clip{{1, 0, 3, 2}};
  ColourBitmap mask(5, 3, ddi::BMF_1BPP);
  mask.fill(0xFF);
  mask.row(2)[0] = 0xBF;  // bit 1 of row 2 is 0: (1, 1) from mask point (0, 1)
  const ddi::POINTL maskPt{0, 1};
  ASSERT_TRUE(stretch(dst, src, nullptr, d, s, &clip, nullptr, mask.so, &maskPt));
  EXPECT_EQ(dst.rowColours(0), (std::vector<uint32_t>{o, 0xFF0000, 0xFF, o}));
  EXPECT_EQ(dst.rowColours(1), (std::vector<uint32_t>{o, o, 0xFF, o}));
  // A rectangle hanging over the left and bottom edges draws what lies on
  // the surface, and only that.
  dst.fill(0x11);
  const ddi::RECTL over{-2, 1, 2, 3};
  ASSERT_TRUE(stretch(dst, src, nullptr, over, s));
  EXPECT_EQ(dst.rowColours(0), (std::vector<uint32_t>{o, o, o, o}));
  EXPECT_EQ(dst.rowColours(1), (std::vector<uint32_t>{0xFF, 0xFF, o, o}));
  // A band further down the page gets the rectangle moved up by its
  // origin: its rows are the source rows from there.
  ColourBitmap column(1, 4), band(1, 2);
  for (int y = 0; y < 4; ++y) column.put(0, y, 0x010101u * uint32_t(y + 1));
  const ddi::RECTL fromBandOrigin{0, -2, 1, 2}, whole{0, 0, 1, 4};
  ASSERT_TRUE(stretch(band, column, nullptr, fromBandOrigin, whole));
  EXPECT_EQ(band.at(0, 0), 0x030303u);
  EXPECT_EQ(band.at(0, 1), 0x040404u);
  // Empty rectangles and an unknown source format are refused.
  const ddi::RECTL empty{0, 0, 0, 1};
  EXPECT_FALSE(stretch(dst, src, nullptr, empty, s));
  ColourBitmap odd(2, 1);
  odd.so->iBitmapFormat = 2;
  EXPECT_FALSE(stretch(dst, odd, nullptr, d, s));
  odd.so->iBitmapFormat = ddi::BMF_24BPP;
}

int colourBlt(const ColourBitmap& dst, const ColourBitmap* src, const ddi::BRUSHOBJ* brush, uint32_t rop4,
              const ColourBitmap* mask = nullptr, const ddi::XLATEOBJ* xlate = nullptr,
              const ddi::POINTL* srcPt = nullptr) {
  const ddi::RECTL r{0, 0, dst.so->sizlBitmap.cx, dst.so->sizlBitmap.cy};
  return ddi::EngBitBlt(dst.so, src ? src->so : nullptr, mask ? mask->so : nullptr, nullptr, xlate, &r, srcPt,
                        nullptr, brush, nullptr, rop4);
}

TEST(EngineColourBitBlt, RasterOperationsOnEveryBitOfThePixels) {
  const uint32_t d0 = 0xF0F0F0, d1 = 0x123456;
  ColourBitmap src(2, 1);
  src.put(0, 0, 0x3C3C3C), src.put(1, 0, 0xFF00AA);
  ddi::BRUSHOBJ solid;
  solid.iSolidColor = 0x00C0FFEE;
  struct Case {
    const char* name;
    uint32_t rop4;
    bool withSource, withBrush;
    uint32_t want0, want1;
  } cases[] = {
      {"source copy", 0xCCCC, true, false, 0x3C3C3C, 0xFF00AA},
      {"source and destination", 0x8888, true, false, 0x303030, 0x120002},
      {"source or destination", 0xEEEE, true, false, 0xFCFCFC, 0xFF34FE},
      {"source xor destination", 0x6666, true, false, 0xCCCCCC, 0xED34FC},
      {"destination inverted", 0x5555, false, false, 0x0F0F0F, 0xEDCBA9},
      {"pattern copy", 0xF0F0, false, true, 0xC0FFEE, 0xC0FFEE},
      {"pattern xor destination", 0x5A5A, false, true, 0x300F1E, 0xD2CBB8},
      {"whiteness", 0xFFFF, false, false, 0xFFFFFF, 0xFFFFFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ColourBitmap dst(2, 1);
    dst.put(0, 0, d0), dst.put(1, 0, d1);
    ASSERT_TRUE(colourBlt(dst, c.withSource ? &src : nullptr, c.withBrush ? &solid : nullptr, c.rop4));
    EXPECT_EQ(dst.rowColours(0), (std::vector<uint32_t>{c.want0, c.want1}));
  }
  // A halftone brush's bits are white and black pixels from the origin.
  ddi::BRUSHOBJ halftone;
  ddi::engHalftoneBrush(&halftone, 0x404040, nullptr);
  ASSERT_EQ(halftone.pattern[0], 0xAA);
  ColourBitmap wide(4, 1);
  ASSERT_TRUE(colourBlt(wide, nullptr, &halftone, 0xF0F0));
  EXPECT_EQ(wide.rowColours(0), (std::vector<uint32_t>{0xFFFFFF, 0, 0xFFFFFF, 0}));
}

TEST(EngineColourBitBlt, MaskSourcesAndRefusals) {
  // Source where the mask is 1, destination kept where it is 0.
  ColourBitmap dst(4, 1), src(4, 1), mask(4, 1, ddi::BMF_1BPP);
  dst.fill(0x22);
  src.fill(0xDD);
  mask.row(0)[0] = 0x60;  // pixels 1 and 2
  ASSERT_TRUE(colourBlt(dst, &src, nullptr, 0xAACC, &mask));
  EXPECT_EQ(dst.rowColours(0), (std::vector<uint32_t>{0x222222, 0xDDDDDD, 0xDDDDDD, 0x222222}));
  // An 8-bit source through its table and a one-bit source (1 white) go
  // into the pixels' bits as their colours.
  ColourBitmap grey(4, 1, ddi::BMF_8BPP), mono(4, 1, ddi::BMF_1BPP);
  grey.row(0)[0] = 1;
  const uint32_t palette[2] = {0x0000FF, 0xFF8000};
  const ddi::XLATEOBJ xlate{2, palette};
  dst.fill(0xFF);
  ASSERT_TRUE(colourBlt(dst, &grey, nullptr, 0x8888, nullptr, &xlate));
  EXPECT_EQ(dst.rowColours(0), (std::vector<uint32_t>{0xFF8000, 0x0000FF, 0x0000FF, 0x0000FF}));
  mono.row(0)[0] = 0x50;
  dst.fill(0x0F);
  ASSERT_TRUE(colourBlt(dst, &mono, nullptr, 0x6666));
  EXPECT_EQ(dst.rowColours(0), (std::vector<uint32_t>{0x0F0F0F, 0xF0F0F0, 0x0F0F0F, 0xF0F0F0}));
  // Source pixels beyond the source bitmap count as black.
  const ddi::POINTL shifted{2, 0};
  dst.fill(0x0F);
  ASSERT_TRUE(colourBlt(dst, &src, nullptr, 0xEEEE, nullptr, nullptr, &shifted));
  EXPECT_EQ(dst.rowColours(0), (std::vector<uint32_t>{0xDFDFDF, 0xDFDFDF, 0x0F0F0F, 0x0F0F0F}));
  // An operation that reads a missing source or one of unknown format is
  // refused; one that reads none does without.
  EXPECT_FALSE(colourBlt(dst, nullptr, nullptr, 0x8888));
  ColourBitmap odd(4, 1);
  odd.so->iBitmapFormat = 2;
  EXPECT_FALSE(colourBlt(dst, &odd, nullptr, 0x8888));
  EXPECT_TRUE(colourBlt(dst, &odd, nullptr, 0x0000));
  odd.so->iBitmapFormat = ddi::BMF_24BPP;
  EXPECT_EQ(dst.at(0, 0), 0u);
}

TEST(EngineColourBrush, SolidColoursAreAdjustedOnColourAndHalftonedOnOneBit) {
  const auto darker = adjusted([](auto& c) { c.caBrightness = -50; });
  ddi::BRUSHOBJ brush;
  ddi::engDitherBrush(&brush, 0x64C828, nullptr, ddi::BMF_24BPP);
  EXPECT_EQ(brush.iSolidColor, 0x64C828u);
  ddi::engDitherBrush(&brush, 0x64C828, &darker, ddi::BMF_24BPP);
  EXPECT_EQ(brush.iSolidColor, 0x248800u);
  // Drawn as that one colour, never dithered.
  ColourBitmap dst(3, 2);
  ASSERT_TRUE(colourBlt(dst, nullptr, &brush, 0xF0F0));
  for (int y = 0; y < 2; ++y) EXPECT_EQ(dst.rowColours(y), (std::vector<uint32_t>(3, 0x248800)));
  // On a one-bit target the same colour is the halftone pattern.
  ddi::BRUSHOBJ halftone;
  ddi::engHalftoneBrush(&halftone, 0x64C828, &darker);
  ddi::engDitherBrush(&brush, 0x64C828, &darker, ddi::BMF_1BPP);
  EXPECT_EQ(brush.iSolidColor, ddi::kHalftoneBrush);
  EXPECT_EQ(std::memcmp(brush.pattern, halftone.pattern, sizeof brush.pattern), 0);
}

}  // namespace
