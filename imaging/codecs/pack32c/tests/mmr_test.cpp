// MMR: two-dimensional lines back to back and the end-of-facsimile block.
#include <gtest/gtest.h>

#include <string>

#include "codec_run.h"

namespace pack32c {
namespace {

using testing::bitString;
using testing::Bytes;

const std::string kMmrEol = "000000000001";

Bytes mmrBytesOf(std::string bits) {
  bits.resize((bits.size() + 7) / 8 * 8, '0');
  Bytes out;
  for (size_t i = 0; i < bits.size(); i += 8) out.push_back(uint8_t(std::stoul(bits.substr(i, 8), nullptr, 2)));
  return out;
}

TEST(Mmr, WhiteLinesAreOneV0Each) {
  auto e = testing::encodePage(testkit::blankPage(1728, 5), {.method = CODEC_MMR_MSB, .eolCount = 1});
  std::string expected = "11111" + kMmrEol + kMmrEol;
  expected.resize(32, '0');
  EXPECT_EQ(bitString(e.bytes), expected);
}

TEST(Mmr, TheEndOfFacsimileBlock) {
  testkit::Page page = testing::textPiece(500, 40, 8);
  // The codec's own seven EOLs end the page for a decoder expecting two.
  auto own = testing::roundTrip(page, {.method = CODEC_MMR_LSB, .eolCount = 6},
                                {.method = CODEC_MMR_LSB, .eolCount = 2, .imageHeight = 0xFFFFFFFF});
  EXPECT_EQ(own.status, CODEC_DONE);
  EXPECT_TRUE(own.page.samePixels(page));

  // Two EOLs then zero padding: a decoder expecting six finds the third code
  // is no EOL, after every line is in the blocks.
  auto twoEols = testing::encodePage(page, {.method = CODEC_MMR_MSB, .eolCount = 1});
  twoEols.bytes.insert(twoEols.bytes.end(), 8, 0);
  auto six =
      testing::decodeStream(twoEols.bytes, 500, {.method = CODEC_MMR_MSB, .eolCount = 6, .imageHeight = 0xFFFFFFFF});
  EXPECT_EQ(six.status, CODEC_BAD_DATA);
  EXPECT_EQ(six.lineCount, 40u);
  EXPECT_EQ(six.error, 1);
  EXPECT_TRUE(six.page.samePixels(page));
  auto two =
      testing::decodeStream(twoEols.bytes, 500, {.method = CODEC_MMR_MSB, .eolCount = 2, .imageHeight = 0xFFFFFFFF});
  EXPECT_EQ(two.status, CODEC_DONE);
  EXPECT_EQ(two.error, 0);

  // With the height known the block is not read at all.
  std::string bits = bitString(twoEols.bytes);
  Bytes cut = mmrBytesOf(bits.substr(0, bits.find(kMmrEol + kMmrEol)));
  auto known = testing::decodeStream(cut, 500, {.method = CODEC_MMR_MSB, .eolCount = 2, .imageHeight = 40});
  EXPECT_EQ(known.status, CODEC_DONE);
  EXPECT_EQ(known.lineCount, 40u);
}

TEST(Mmr, ABadLineEndsTheImage) {
  // Two white lines, then the extension code.
  auto d = testing::decodeStream(mmrBytesOf("11"
                                            "0000001111"
                                            "1111"),
                                 64, {.method = CODEC_MMR_MSB, .eolCount = 2});
  EXPECT_EQ(d.status, CODEC_BAD_DATA);
  EXPECT_EQ(d.lineCount, 2u);
  EXPECT_EQ(d.error, 1);
  // A truncated stream ends with the lines completed.
  testkit::Page page = testing::textPiece(400, 30, 1);
  auto e = testing::encodePage(page, {.method = CODEC_MMR_MSB});
  e.bytes.resize(e.bytes.size() / 2);
  auto half = testing::decodeStream(e.bytes, 400, {.method = CODEC_MMR_MSB, .eolCount = 2});
  EXPECT_TRUE(half.status == CODEC_DONE || half.status == CODEC_BAD_DATA);
  EXPECT_GT(half.lineCount, 0u);
  EXPECT_LT(half.lineCount, 30u);
}

}  // namespace
}  // namespace pack32c
