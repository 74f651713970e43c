// PackBits of bilevel lines.
#include <gtest/gtest.h>

#include <vector>

#include "codec_run.h"

namespace pack32c {
namespace {

using testing::Bytes;

Bytes packLine(const Bytes& line) {
  testkit::Page page = testkit::blankPage(int(line.size() * 8), 1);
  std::copy(line.begin(), line.end(), page.row(0));
  return testing::encodePage(page, {.method = CODEC_PACKBITS}).bytes;
}

TEST(PackBits, RunsAndLiterals) {
  const uint8_t a = 0x12, b = 0x34;
  EXPECT_EQ(packLine(Bytes(128, b)), (Bytes{0x81, b}));
  EXPECT_EQ(packLine(Bytes(129, b)), (Bytes{0x81, b, 0x00, b}));
  EXPECT_EQ(packLine({a, b, b, b}), (Bytes{0x01, a, b, 0xFF, b}));
  Bytes distinct(130);
  for (size_t i = 0; i < distinct.size(); ++i) distinct[i] = uint8_t(i);
  Bytes expected(133);
  expected[0] = 0x7F;
  std::copy(distinct.begin(), distinct.begin() + 128, expected.begin() + 1);
  expected[129] = 0x01;
  expected[130] = 128;
  expected[131] = 129;
  expected.resize(132);
  EXPECT_EQ(packLine(distinct), expected);
}

TEST(PackBits, LinesAreCodedOnTheirOwnAndRoundTrip) {
  testkit::Page page = testing::textPiece(1727, 120, 5);
  auto e = testing::encodePage(page, {.method = CODEC_PACKBITS});
  auto d = testing::decodeStream(e.bytes, 1727, {.method = CODEC_PACKBITS, .imageHeight = 120});
  EXPECT_EQ(d.status, CODEC_DONE);
  EXPECT_TRUE(d.page.samePixels(page));
  // 216 bytes a line, each line its own code: a white line is 0x81 0 0xA9 0.
  auto white = testing::encodePage(testkit::blankPage(1727, 2), {.method = CODEC_PACKBITS});
  EXPECT_EQ(white.bytes, (Bytes{0x81, 0, 0xA9, 0, 0x81, 0, 0xA9, 0}));
}

TEST(PackBits, DecoderEdges) {
  // 0x80 is skipped; a run of three announced one byte before the line end is bad.
  auto skip = testing::decodeStream({0x80, 0xFF, 0x0F, 0x80}, 16, {.method = CODEC_PACKBITS, .imageHeight = 1});
  EXPECT_EQ(skip.status, CODEC_DONE);
  EXPECT_EQ(skip.page.row(0)[0], 0x0F);
  EXPECT_EQ(skip.page.row(0)[1], 0x0F);
  auto bad = testing::decodeStream({0x00, 0xAA, 0xFE, 0x0F}, 16, {.method = CODEC_PACKBITS});
  EXPECT_EQ(bad.status, CODEC_BAD_DATA);
  EXPECT_EQ(bad.lineCount, 0u);
  // The input ending inside a line: the lines before it, not the cut one.
  auto cut = testing::decodeStream({0x01, 1, 2, 0x01, 3}, 16, {.method = CODEC_PACKBITS});
  EXPECT_EQ(cut.status, CODEC_DONE);
  EXPECT_EQ(cut.lineCount, 1u);
  // ImageHeight 0: an encoder stops after one line, a decoder at the end of the input.
  testkit::Page two = testkit::blankPage(16, 2);
  testing::TestRecord t(two, CODEC_PACKBITS, 64);
  PACK32CSTR& rec = t.rec;
  rec.ImageHeight = 0;
  EXPECT_EQ(COMPRESS(&rec), CODEC_DONE);
  EXPECT_EQ(rec.LineCount, 1u);
  auto all = testing::decodeStream({0xFF, 0, 0xFF, 0, 0xFF, 0}, 16, {.method = CODEC_PACKBITS, .blockLines = 2});
  EXPECT_EQ(all.status, CODEC_DONE);
  EXPECT_EQ(all.lineCount, 3u);
}

}  // namespace
}  // namespace pack32c
