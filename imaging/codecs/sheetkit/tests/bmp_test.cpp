// The picture reader of cover sheets: both row orders, both headers, the
// palette, and hostile headers refused.
#include "bmp_test.h"

#include <array>

#include <sheetkit/bmp_reader.h>

#include "support.h"

namespace sktest {

std::vector<uint8_t> monoBmp(const testkit::Page& page, const BmpOptions& o) {
  const size_t stride = (size_t(page.width) + 31) / 32 * 4;
  const size_t entry = o.headerSize == 12 ? 3 : 4;
  const size_t pixels = 14 + o.headerSize + 2 * entry;
  Bytes b(pixels + stride * size_t(page.height), 0);
  auto put16 = [&](size_t at, uint32_t v) { plat::bytes::putLe16(&b[at], uint16_t(v)); };
  auto put32 = [&](size_t at, uint32_t v) { plat::bytes::putLe32(&b[at], v); };
  b[0] = 'B', b[1] = 'M';
  put32(2, uint32_t(b.size()));
  put32(10, uint32_t(pixels));
  put32(14, o.headerSize);
  if (o.headerSize == 12) {
    put16(18, uint32_t(page.width)), put16(20, uint32_t(page.height)), put16(22, 1), put16(24, 1);
  } else {
    put32(18, uint32_t(page.width));
    put32(22, o.topDown ? uint32_t(-page.height) : uint32_t(page.height));
    put16(26, 1), put16(28, 1);
  }
  for (int i = 0; i < 2; ++i) {
    uint32_t c = i == 0 ? o.colour0 : o.colour1;
    size_t at = 14 + o.headerSize + size_t(i) * entry;
    b[at] = uint8_t(c), b[at + 1] = uint8_t(c >> 8), b[at + 2] = uint8_t(c >> 16);  // blue, green, red
  }
  const bool blackIsOne = (o.colour1 & 0xFFFFFF) == 0;
  const bool topDown = o.topDown && o.headerSize != 12;  // the OS/2 header has bottom-up rows only
  for (int y = 0; y < page.height; ++y) {
    size_t row = pixels + stride * size_t(topDown ? y : page.height - 1 - y);
    for (size_t i = 0; i < page.rowBytes(); ++i) b[row + i] = blackIsOne ? page.row(y)[i] : uint8_t(~page.row(y)[i]);
  }
  return b;
}

}  // namespace sktest

namespace {

using sheetkit::BmpResult;
using sktest::BmpOptions;
using sktest::Bytes;
using sktest::monoBmp;
using sktest::testPage;

testkit::Page surfacePage(const plat::gfx::Surface& s) {
  testkit::Page p = testkit::blankPage(s.width(), s.height());
  for (int y = 0; y < s.height(); ++y) std::copy(s.row(y), s.row(y) + p.rowBytes(), p.row(y));
  return p;
}

TEST(MonoBmp, RowOrdersHeadersAndPalettesGiveThePicture) {
  testkit::Page page = testPage(45, 17, 3);
  const BmpOptions options[] = {{false, 40, 0x000000, 0xFFFFFF},
                                {true, 40, 0x000000, 0xFFFFFF},
                                {false, 40, 0xFFFFFF, 0x000000},
                                {false, 124, 0x101010, 0xF0F0F0},
                                {false, 12, 0x000000, 0xFFFFFF}};
  for (const BmpOptions& o : options) {
    Bytes file = monoBmp(page, o);
    plat::gfx::Surface s;
    ASSERT_EQ(sheetkit::readMonoBmp(file, s), BmpResult::Ok) << o.headerSize << " " << o.topDown;
    ASSERT_EQ(s.width(), 45);
    ASSERT_EQ(s.height(), 17);
    EXPECT_TRUE(surfacePage(s).samePixels(page)) << o.headerSize << " " << o.topDown << " " << o.colour0;
  }
}

// The page as a colour BMP of `bits` per pixel: its black pixels dark
// red, its white ones light yellow (a palette of those two and a grey for
// 4 and 8 bits).  `masks`, for 16 and 32 bits: the red, green and blue bit
// fields after the header (16 bits without them are 5-5-5).
Bytes colourBmp(const testkit::Page& page, uint16_t bits, std::array<uint32_t, 3> masks = {}) {
  const size_t stride = (size_t(page.width) * bits + 31) / 32 * 4;
  const uint32_t palette = bits <= 8 ? 3 : 0;
  const bool fields = masks[0] != 0;
  const size_t pixels = 14 + 40 + palette * 4 + (fields ? 12 : 0);
  Bytes b(pixels + stride * size_t(page.height), 0);
  b[0] = 'B', b[1] = 'M';
  plat::bytes::putLe32(&b[2], uint32_t(b.size()));
  plat::bytes::putLe32(&b[10], uint32_t(pixels));
  plat::bytes::putLe32(&b[14], 40);
  plat::bytes::putLe32(&b[18], uint32_t(page.width));
  plat::bytes::putLe32(&b[22], uint32_t(page.height));
  plat::bytes::putLe16(&b[26], 1);
  plat::bytes::putLe16(&b[28], bits);
  plat::bytes::putLe32(&b[46], palette);
  if (fields) {
    plat::bytes::putLe32(&b[30], 3);
    for (size_t i = 0; i < 3; ++i) plat::bytes::putLe32(&b[54 + 4 * i], masks[i]);
  }
  const uint8_t dark[3] = {0x10, 0x10, 0x80}, light[3] = {0x80, 0xFF, 0xFF};  // blue, green, red
  const uint8_t grey[3] = {0x90, 0x90, 0x90};
  for (const uint8_t* c : {grey, dark, light})
    if (palette) std::copy(c, c + 3, &b[54 + size_t(c == grey ? 0 : c == dark ? 1 : 2) * 4]);
  for (int y = 0; y < page.height; ++y) {
    uint8_t* row = &b[pixels + stride * size_t(page.height - 1 - y)];
    for (int x = 0; x < page.width; ++x) {
      const bool black = page.black(x, y);
      if (bits == 4) row[x / 2] |= uint8_t((black ? 1 : 2) << (x % 2 ? 0 : 4));
      else if (bits == 8) row[x] = black ? 1 : 2;
      else if (bits == 16) {
        // Dark red and light yellow in 5-6-5 or 5-5-5.
        const bool wide = masks[1] == 0x7E0;
        plat::bytes::putLe16(row + 2 * x, uint16_t(black ? (16 << (wide ? 11 : 10)) | (2 << 5) | 2
                                                         : (31 << (wide ? 11 : 10)) | ((wide ? 63 : 31) << 5) | 16));
      } else std::copy(black ? dark : light, (black ? dark : light) + 3, row + size_t(x) * (bits / 8));
    }
  }
  return b;
}

TEST(MonoBmp, ColourPicturesBecomeBlackAndWhiteByBrightness) {
  const testkit::Page page = testPage(37, 11, 5);
  const struct {
    uint16_t bits;
    std::array<uint32_t, 3> masks;
  } cases[] = {{4, {}},
               {8, {}},
               {16, {}},
               {24, {}},
               {32, {}},
               {32, {0xFF0000, 0xFF00, 0xFF}},
               {16, {0xF800, 0x7E0, 0x1F}},
               {16, {0x7C00, 0x3E0, 0x1F}}};
  for (const auto& c : cases) {
    plat::gfx::Surface s;
    ASSERT_EQ(sheetkit::readMonoBmp(colourBmp(page, c.bits, c.masks), s), BmpResult::Ok) << c.bits << " " << c.masks[1];
    ASSERT_EQ(s.width(), 37);
    EXPECT_TRUE(surfacePage(s).samePixels(page)) << c.bits << " " << c.masks[1];
  }
  // Bit fields of other masks or depths are not guessed at.
  for (const auto& [bits, masks] : {std::pair<uint16_t, std::array<uint32_t, 3>>{32, {0xFF, 0xFF00, 0xFF0000}},
                                    {16, {0x1F, 0x7E0, 0xF800}},
                                    {24, {0xFF0000, 0xFF00, 0xFF}}}) {
    plat::gfx::Surface s;
    EXPECT_EQ(sheetkit::readMonoBmp(colourBmp(page, bits, masks), s), BmpResult::Unsupported) << bits;
  }
  // A light grey is white, as the palette rule of black-and-white pictures has it.
  Bytes greyAll = colourBmp(testkit::blankPage(9, 3), 8);
  std::fill(greyAll.begin() + 14 + 40 + 12, greyAll.end(), uint8_t(0));
  plat::gfx::Surface s;
  ASSERT_EQ(sheetkit::readMonoBmp(greyAll, s), BmpResult::Ok);
  EXPECT_TRUE(surfacePage(s).samePixels(testkit::blankPage(9, 3)));
}

TEST(MonoBmp, HostileHeadersAreRefused) {
  const Bytes good = monoBmp(testPage(40, 10, 4));
  auto with = [&](size_t at, std::initializer_list<uint8_t> bytes) {
    Bytes b = good;
    std::copy(bytes.begin(), bytes.end(), b.begin() + long(at));
    return b;
  };
  struct Case {
    const char* name;
    Bytes bytes;
    BmpResult result;
  } const cases[] = {
      {"signature", with(0, {'P', 'K'}), BmpResult::NotBmp},
      {"header size", with(14, {99, 0, 0, 0}), BmpResult::NotBmp},
      {"2 bits", with(28, {2, 0}), BmpResult::Unsupported},
      {"compressed", with(30, {1, 0, 0, 0}), BmpResult::Unsupported},
      {"two planes", with(26, {2, 0}), BmpResult::Unsupported},
      {"width 0", with(18, {0, 0, 0, 0}), BmpResult::Damaged},
      {"negative width", with(18, {0xFF, 0xFF, 0xFF, 0xFF}), BmpResult::Damaged},
      {"huge height", with(22, {0, 0, 0, 0x40}), BmpResult::Damaged},
      {"most negative height", with(22, {0, 0, 0, 0x80}), BmpResult::Damaged},
      {"pixels past the end", with(10, {0xF0, 0xFF, 0, 0}), BmpResult::Damaged},
      {"pixels inside the header", with(10, {20, 0, 0, 0}), BmpResult::Damaged},
      {"palette of 1000", with(46, {0xE8, 0x03, 0, 0}), BmpResult::Damaged},
      {"truncated", Bytes(good.begin(), good.end() - 1), BmpResult::Damaged},
      {"header only", Bytes(good.begin(), good.begin() + 30), BmpResult::Damaged},
      {"empty", Bytes{}, BmpResult::NotBmp},
  };
  for (const Case& c : cases) {
    plat::gfx::Surface s;
    EXPECT_EQ(sheetkit::readMonoBmp(c.bytes, s), c.result) << c.name;
  }
}

}  // namespace
