// The picture reader of cover sheets: both row orders, both headers, the
// palette, and hostile headers refused.
#include "bmp_test.h"

#include <bmp_reader.h>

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

using sktest::BmpOptions;
using sktest::Bytes;
using sktest::monoBmp;
using sktest::testPage;
using sheetkit::BmpResult;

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
      {"8 bits", with(28, {8, 0}), BmpResult::Unsupported},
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
