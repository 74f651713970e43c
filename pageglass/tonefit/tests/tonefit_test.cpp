#include <gtest/gtest.h>
#include <plat/library.h>
#include <tonefit/tonefit.h>

#include <vector>

namespace {

using RowFn = decltype(&ToneFitRow);

// Source lines of `pitch` pixels with the given pixels black.
struct Block {
  int pitch;
  int lines;
  std::vector<uint8_t> bits;
  Block(int p, int l) : pitch(p), lines(l), bits(size_t(p / 8) * l) {}
  void black(int x, int y) { bits[size_t(y) * (pitch / 8) + x / 8] |= uint8_t(0x80 >> (x % 8)); }
};

int level(const std::vector<uint8_t>& row, int x) { return (x & 1) ? row[x / 2] & 15 : row[x / 2] >> 4; }

}  // namespace

TEST(ToneFit, BindsByOrdinalFromTheProgramFolder) {
  plat::Library lib = plat::Library::load("TONEFIT.dll");
  ASSERT_TRUE(lib) << lib.error();
  EXPECT_EQ(lib.function<RowFn>(kToneFitRowOrdinal), &ToneFitRow);
}

TEST(ToneFit, TablesMapTheCoverageOfEachBlock) {
  // Half-size view: 0 to 4 black pixels of a 2 x 2 block.
  const uint8_t table[16] = {0, 0, 4, 4, 4, 7, 7, 7, 8, 8, 8, 11, 11, 11, 15, 15};
  Block b(16, 2);
  b.black(2, 0);                                              // block 1: one
  b.black(4, 0), b.black(5, 1);                               // block 2: two
  b.black(6, 0), b.black(7, 0), b.black(6, 1);                // block 3: three
  for (int x = 8; x < 10; ++x) b.black(x, 0), b.black(x, 1);  // block 4: four
  std::vector<uint8_t> row(4, 0xEE);
  uint16_t black = 0, darkest = 0;
  ASSERT_EQ(ToneFitRow(2, 16, 2, b.bits.data(), &black, &darkest, row.data(), table), 0);
  std::vector<int> levels;
  for (int x = 0; x < 8; ++x) levels.push_back(level(row, x));
  EXPECT_EQ(levels, (std::vector<int>{0, 4, 8, 11, 15, 0, 0, 0}));
  EXPECT_EQ(black, 10);
  EXPECT_EQ(darkest, 15);
}

TEST(ToneFit, ToneCurveKeepsThinStrokesVisible) {
  Block b(64, 8);
  b.black(0, 0);                              // 1 of 64 pixels
  for (int y = 0; y < 8; ++y) b.black(8, y);  // a one-pixel stroke: 8 of 64
  for (int y = 0; y < 8; ++y)
    for (int x = 16; x < 24; ++x) b.black(x, y);  // solid
  std::vector<uint8_t> row(4);
  ASSERT_EQ(ToneFitRow(8, 64, 8, b.bits.data(), nullptr, nullptr, row.data(), nullptr), 0);
  EXPECT_EQ(level(row, 0), 2);  // round(15 * sqrt(1/64)) = 2
  EXPECT_EQ(level(row, 1), 5);  // round(15 * sqrt(1/8)) = 5
  EXPECT_EQ(level(row, 2), 15);
  EXPECT_EQ(level(row, 3), 0);
}

TEST(ToneFit, RowLengthFollowsThePitchAndArgumentsAreChecked) {
  Block b(48, 3);
  for (int x = 0; x < 48; ++x) b.black(x, 2);
  std::vector<uint8_t> row(9, 0xAA);
  // 48 / 3 = 16 pixels, 8 bytes; the ninth byte stays untouched.
  ASSERT_EQ(ToneFitRow(3, 48, 3, b.bits.data(), nullptr, nullptr, row.data(), nullptr), 0);
  EXPECT_EQ(row[8], 0xAA);
  EXPECT_EQ(level(row, 15), 9);  // a third covered: round(15 * sqrt(1/3)) = 9
  // An odd pixel count leaves the last low nibble white.
  Block odd(40, 8);
  for (int x = 0; x < 40; ++x) odd.black(x, 0);
  std::vector<uint8_t> five(3, 0xFF);
  ASSERT_EQ(ToneFitRow(8, 40, 8, odd.bits.data(), nullptr, nullptr, five.data(), nullptr), 0);
  EXPECT_EQ(five[2] & 0x0F, 0);
  EXPECT_EQ(ToneFitRow(0, 48, 3, b.bits.data(), nullptr, nullptr, row.data(), nullptr), -1);
  EXPECT_EQ(ToneFitRow(3, 44, 3, b.bits.data(), nullptr, nullptr, row.data(), nullptr), -1);
  EXPECT_EQ(ToneFitRow(3, 48, 3, nullptr, nullptr, nullptr, row.data(), nullptr), -1);
}
