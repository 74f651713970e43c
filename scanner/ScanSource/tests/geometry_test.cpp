// The arithmetic of the transfers and the layout: memory buffer sizes,
// resolutions into bitmaps and files, the rows of a native bitmap, the
// pixel flavor and the frame conversions and checks.
#include "containers.h"
#include "geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using scansource::BytesPerRow;
using scansource::CheckFrame;
using scansource::FillDibRows;
using scansource::Fix32Value;
using scansource::FlavorInverts;
using scansource::FrameCheck;
using scansource::FrameOfArea;
using scansource::FrameOfPixels;
using scansource::ImageGeometry;
using scansource::MakeFix32;
using scansource::MemoryBufferSizes;
using scansource::PaperEdge;
using scansource::PelsPerMeter;
using scansource::WholeDotsPerInch;

// Sizes are whole lines. The minimum is a tenth of the lines, at least one, but no more than fit
// 65536 bytes. For 1000 x 300 that is 30 lines, with 65 preferred; for 7440 x 100 a tenth is 10
// lines but 8 fit, so both are 59520 bytes.
TEST(TransferGeometry, MemoryBufferSizes) {
  struct Case {
    const char* what;
    uint32_t bytesPerRow, lines;
    // In the order minimum, maximum, preferred; the maximum is the whole image.
    TW_SETUPMEMXFER want;
  } cases[] = {
      {"10 lines: one line is enough and preferred", 200, 10, {200, 2000, 200}},
      {"a small image of 11 lines or more: a tenth", 200, 100, {2000, 20000, 2000}},
      {"over 64 KB: a tenth at least, the lines that fit 65536 bytes preferred", 1000, 300, {30000, 300000, 65000}},
      {"over 64 KB, a tenth more than fits", 7440, 100, {7440 * 8, 744000, 7440 * 8}},
      {"few lines over 64 KB", 40000, 5, {40000, 200000, 40000}},
      {"a line wider than 64 KB still makes a strip of one line", 70000, 20, {70000, 1400000, 70000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TW_SETUPMEMXFER got = MemoryBufferSizes(c.bytesPerRow, c.lines);
    EXPECT_EQ(got.MinBufSize, c.want.MinBufSize);
    EXPECT_EQ(got.MaxBufSize, c.want.MaxBufSize);
    EXPECT_EQ(got.Preferred, c.want.Preferred);
  }
}

TEST(TransferGeometry, ResolutionsAndRows) {
  // Unit 0 counts dots per millimetre and unit 1 per inch. The flag in the calls below picks X
  // when true and Y when false.
  const scanner::ScanResEntry perMm{0, 11.8f, 11.8f, {}}, perInch{1, 300.0f, 299.9f, {}};
  EXPECT_EQ(WholeDotsPerInch(perMm, true), 300u) << "299.72 dots per inch rounded";
  EXPECT_EQ(WholeDotsPerInch(perInch, false), 299u) << "dots per inch truncated";
  // 300 / 0.0254 is 11811.02.
  EXPECT_EQ(PelsPerMeter(perInch, true), 11811);
  EXPECT_EQ(PelsPerMeter(perMm, true), 11800);
  // Rows are padded to 32 bits: 1699 bits need 54 words, which is 216 bytes.
  EXPECT_EQ(BytesPerRow(1, 1699), 216u);
  EXPECT_EQ(BytesPerRow(4, 3), 4u);
  EXPECT_EQ(BytesPerRow(24, 5), 16u);

  // Two lines of one 24-bit pixel: bottom row first, blue, green, red and
  // a zero pad byte.
  ImageGeometry g;
  g.width = 1;
  g.length = 2;
  g.bitsPerPixel = 24;
  g.bytesPerRow = BytesPerRow(24, 1);
  ASSERT_EQ(g.bytesPerRow, 4u);
  // The 9s sit in the pad position, so a pad byte copied from the source would show in the result.
  const std::vector<uint8_t> lines = {1, 2, 3, 9, 4, 5, 6, 9};
  std::vector<uint8_t> rows(8, 0);
  FillDibRows(g, lines.data(), false, rows.data());
  EXPECT_EQ(rows, (std::vector<uint8_t>{6, 5, 4, 0, 3, 2, 1, 0}));
  // One bit: rows turned over and, inverted, every bit flipped.
  g.bitsPerPixel = 1;
  FillDibRows(g, lines.data(), true, rows.data());
  // Bytes keep their order within a row at this depth, and all four are flipped, the pad included:
  // 4 becomes 0xFB and 9 becomes 0xF6.
  EXPECT_EQ(rows, (std::vector<uint8_t>{0xFB, 0xFA, 0xF9, 0xF6, 0xFE, 0xFD, 0xFC, 0xF6}));
}

// For kind 0, vanilla wants the first palette entry white and chocolate wants it black; a mismatch
// inverts. Kinds 7 and 22 are left alone even where the same values would invert kind 0.
TEST(TransferGeometry, PixelFlavor) {
  struct Case {
    uint8_t colorKind;
    TW_UINT16 flavor;
    uint8_t firstRed;
    bool inverts;
  } cases[] = {
      {0, TWPF_VANILLA, 0xFF, false}, {0, TWPF_VANILLA, 0, true},     {0, TWPF_CHOCOLATE, 0, false},
      {0, TWPF_CHOCOLATE, 0xFF, true}, {7, TWPF_VANILLA, 0, false}, {22, TWPF_CHOCOLATE, 0xFF, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FlavorInverts(c.colorKind, c.flavor, c.firstRed), c.inverts)
        << int(c.colorKind) << " " << c.flavor << " " << int(c.firstRed);
}

TEST(TransferGeometry, FramesOnThePage) {
  // 0 to 1699 pixels at 200 dots per inch.
  const TW_FRAME inches = FrameOfArea({0, 0, 1699, 199}, 200, 200, TWUN_INCHES);
  EXPECT_DOUBLE_EQ(Fix32Value(inches.Left), 0);
  // The area's right edge is inclusive: (1699 + 1) / 200 = 8.5.
  EXPECT_DOUBLE_EQ(Fix32Value(inches.Right), 8.5);
  EXPECT_DOUBLE_EQ(Fix32Value(inches.Bottom), 1);
  EXPECT_NEAR(Fix32Value(FrameOfArea({0, 0, 1699, 199}, 200, 200, TWUN_CENTIMETERS).Right), 21.59, 1e-4);

  // A4 at 200 dots per inch.
  const auto frame = [](double l, double t, double r, double b) {
    return TW_FRAME{MakeFix32(l), MakeFix32(t), MakeFix32(r), MakeFix32(b)};
  };
  const FrameCheck tooWide = CheckFrame(frame(0, 0, 9, 12), 200, 200, TWUN_INCHES, 210, 297);
  // 210 / 25.4 * 200 is 1653.54, rounded to 1654. The 9 inches asked for are 1800 pixels, hence
  // the refusal.
  EXPECT_EQ(tooWide.maxWidth, 1654u);
  EXPECT_EQ(tooWide.maxLength, 2339u);
  EXPECT_FALSE(tooWide.accepted);
  const TW_FRAME page = FrameOfPixels(0, 0, 1654, 2339, 200, 200, TWUN_INCHES);
  // FrameOfPixels takes a width, with no pixel added: 1654 / 200 = 8.27.
  EXPECT_NEAR(Fix32Value(page.Right), 8.27, 1e-4);
  EXPECT_NEAR(Fix32Value(page.Bottom), 11.695, 1e-4);
  struct Case {
    const char* what;
    TW_FRAME f;
    TW_UINT16 unit;
    bool accepted;
  } cases[] = {
      {"within the page", frame(1, 1, 8, 11), TWUN_INCHES, true},
      {"the whole page", frame(0, 0, 8.27, 11.69), TWUN_INCHES, true},
      {"left equal to right", frame(2, 0, 2, 5), TWUN_INCHES, false},
      {"top below bottom", frame(0, 6, 5, 5), TWUN_INCHES, false},
      {"a left edge before the page", frame(-1, 0, 5, 5), TWUN_INCHES, false},
      {"centimetres within the page", frame(0, 0, 21, 29.7), TWUN_CENTIMETERS, true},
      {"centimetres past the page", frame(0, 0, 22, 29.7), TWUN_CENTIMETERS, false},
  };
  // The page limit itself is allowed: 8.27 inches is exactly 1654 pixels. 22 centimetres come to
  // about 1732 and fail.
  for (const Case& c : cases)
    EXPECT_EQ(CheckFrame(c.f, 200, 200, c.unit, 210, 297).accepted, c.accepted) << c.what;

  // 8.2677 inches is 413.39 fiftieths, so 413 / 50 = 8.26.
  EXPECT_NEAR(PaperEdge(210, TWUN_INCHES), 8.26, 1e-9) << "210 millimetres to the nearest 1/50 inch";
  // Rounding happens in inches before the conversion, so the result is 20.98 and not 21.
  EXPECT_NEAR(PaperEdge(210, TWUN_CENTIMETERS), 8.26 * 2.54, 1e-9);
}

}  // namespace
