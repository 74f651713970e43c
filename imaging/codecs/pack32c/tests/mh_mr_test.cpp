// MH, MR and MH without EOL: the framing of lines, the end of the page and
// the recovery from bad data.
#include <faxcodec/bit_reverse.h>
#include <gtest/gtest.h>

#include <string>

#include "codec_run.h"

namespace pack32c {
namespace {

using testing::bitString;
using testing::Bytes;
using testing::CodecOptions;

// Checks the line codings against bit patterns written out as strings of 0 and 1, which the
// helpers below pad or pack into bytes. The encoder tests compare the stream's bits with such a
// string; the decoder tests build a stream from pieces, often one the encoder would not write, and
// check status, line count, error count and pixels. Expected strings rest on the encoder filling
// its output up to whole 32-bit words with zeros.
const std::string kEol = "000000000001";
const std::string kWhite1728 =
    "010011011"
    "00110101";  // make-up 1728, terminating 0

// Fills with zeros up to the next multiple of 32: 113 bits become 128, while 96 stay 96.
std::string padTo32(std::string bits) {
  bits.resize((bits.size() + 31) / 32 * 32, '0');
  return bits;
}

// The first character becomes the top bit of the first byte, as in the MSB modes, and a last
// partial byte is filled with zeros: "0001" gives 0x10.
Bytes bytesOf(std::string bits) {
  bits.resize((bits.size() + 7) / 8 * 8, '0');
  Bytes out;
  for (size_t i = 0; i < bits.size(); i += 8) out.push_back(uint8_t(std::stoul(bits.substr(i, 8), nullptr, 2)));
  return out;
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  while (n-- > 0) out += s;
  return out;
}

TEST(MhMr, OneWhiteLinePage) {
  testkit::Page page = testkit::blankPage(1728, 1);
  auto plain = testing::encodePage(page, {.method = CODEC_MH_MSB, .eolCount = 6});
  // An eolCount of 6 puts seven EOLs after the last line, one more than the count. The total is 12
  // + 17 + 84 = 113 bits, padded to 128.
  EXPECT_EQ(bitString(plain.bytes), padTo32(kEol + kWhite1728 + repeat(kEol, 7)));
  auto aligned = testing::encodePage(page, {.method = CODEC_MH_MSB | CODEC_ALIGNED_EOL, .eolCount = 6});
  // Four zeros bring the EOL's closing 1 to bit 16, the end of the second byte. The line then has
  // 4 + 12 + 17 = 33 bits and is filled to 40, where the end EOLs follow without fill between
  // them.
  std::string line = "0000" + kEol + kWhite1728;
  line.resize(40, '0');
  EXPECT_EQ(bitString(aligned.bytes), padTo32(line + repeat(kEol, 7)));
}

TEST(MhMr, MrTagsFollowTheKFactor) {
  testkit::Page page = testkit::blankPage(1728, 9);
  auto tags = [&](uint8_t k) {
    // With eolCount 0 a single EOL and its tag bit still close the page.
    auto e = testing::encodePage(page, {.method = CODEC_MR_MSB, .eolCount = 0, .kFactor = k});
    std::string bits = bitString(e.bytes), out;
    size_t at = 0;
    for (int line = 0; line < 9; ++line) {
      EXPECT_EQ(bits.compare(at, 12, kEol), 0);
      const char tag = bits[at + 12];
      out += tag;
      // Steps over EOL, tag and line data to reach the next EOL: 13 + 17 = 30 bits for a
      // one-dimensional line, 13 + 1 = 14 for a two-dimensional one. A wrong tag would make the
      // EOL check of the next line fail as well.
      at += 13 + (tag == '1' ? kWhite1728.size() : 1);  // a white line against a white line is V0
    }
    EXPECT_EQ(bits.compare(at, 13, kEol + "1"), 0) << "the page ends with EOL+1";
    return out;
  };
  EXPECT_EQ(tags(4), "100010001");
  EXPECT_EQ(tags(1), "111111111");
  EXPECT_EQ(tags(0), "100000000");
}

TEST(MhMr, ShortLinesArePaddedToMinLineBitsInWholeWords) {
  testkit::Page page = testkit::blankPage(8, 2);
  const std::string white8 = "10011";
  auto e = testing::encodePage(page, {.method = CODEC_MH_MSB, .eolCount = 0, .minLineBits = 96});
  // EOL and white8 make 12 + 5 = 17 bits, so 79 zeros of fill bring the line to 96, three whole
  // words.
  const std::string line = kEol + white8 + std::string(96 - 17, '0');
  EXPECT_EQ(bitString(e.bytes), padTo32(line + line + kEol));
  // Lines already longer than the minimum get no fill.
  auto none = testing::encodePage(page, {.method = CODEC_MH_MSB, .eolCount = 0, .minLineBits = 17});
  EXPECT_EQ(bitString(none.bytes), padTo32(kEol + white8 + kEol + white8 + kEol));
  // With aligned EOLs the fill keeps every EOL on a byte boundary.
  auto aligned = testing::encodePage(
      page, {.method = CODEC_MR_MSB | CODEC_ALIGNED_EOL, .eolCount = 0, .kFactor = 1, .minLineBits = 40});
  // Here the minimum of 40 bits counts as one whole word. Fill, EOL and tag take 16 bits and
  // white8 takes 5, so 11 zeros complete the 32.
  const std::string mrLine = "000" + kEol + "1" + white8 + std::string(32 - 21, '0');
  EXPECT_EQ(bitString(aligned.bytes), padTo32(mrLine + mrLine + kEol + "1"));
}

TEST(MhMr, TheDecoderStopsAtEolCountEolsInARow) {
  const std::string white16 = "101010";
  const std::string page = kEol + white16 + kEol + white16 + repeat(kEol, 6);
  // The stream in two pieces: the page up to its second end EOL (and a
  // little fill), then garbage that only a decoder looking further would read.
  const size_t cut = kEol.size() * 2 + white16.size() * 2 + kEol.size() * 2;
  // The cut is at bit 60; with 16 zeros added and the last byte filled up, the first piece is 10
  // bytes. That size is also the buffer size, so the 0xFF bytes are reached only through a
  // call-back.
  Bytes first = bytesOf(page.substr(0, cut) + std::string(16, '0'));
  Bytes stream = first;
  stream.insert(stream.end(), 64, 0xFF);
  CodecOptions dec{.method = CODEC_MH_MSB, .eolCount = 2, .bufferBytes = uint32_t(first.size())};
  auto d = testing::decodeStream(stream, 16, dec);
  EXPECT_EQ(d.status, CODEC_DONE);
  EXPECT_EQ(d.lineCount, 2u);
  EXPECT_EQ(d.callBacks, 0);
  // The first piece holds just two end EOLs, so a decoder waiting for a third has to ask for more
  // input. The garbage it then gets must not add a line.
  dec.eolCount = 3;
  auto further = testing::decodeStream(stream, 16, dec);
  EXPECT_EQ(further.lineCount, 2u);
  EXPECT_GE(further.callBacks, 1);
}

TEST(MhMr, GarbageAndBadLinesCostOnlyThemselves) {
  testkit::Page page = testing::textPiece(300, 6, 9);
  for (uint8_t method : {uint8_t(CODEC_MH_MSB), uint8_t(CODEC_MR_MSB)}) {
    // Lines one by one, each a page of its own without its end codes.
    std::vector<std::string> lines;
    for (int y = 0; y < page.height; ++y) {
      testkit::Page one = testkit::blankPage(300, 1);
      std::copy(page.row(y), page.row(y) + page.stride, one.row(0));
      // A kFactor of 1 makes each MR line one-dimensional, so it can be decoded wherever it is put
      // in the stream.
      std::string bits = bitString(testing::encodePage(one, {.method = method, .eolCount = 0, .kFactor = 1}).bytes);
      // The last EOL in the bits is the one that ends the page; cutting there also drops the tag
      // and the padding behind it.
      lines.push_back(bits.substr(0, bits.rfind(kEol)));
    }
    // Line 2 breaks off after its first run, where the EOL of line 3 comes.
    const std::string broken = lines[2].substr(0, kEol.size() + (method == CODEC_MR_MSB ? 1 : 0)) + "00111";
    std::string stream = lines[0] + "1011011" + lines[1] + broken + lines[3] + "1" + lines[4] + lines[5] +
                         repeat(kEol + (method == CODEC_MR_MSB ? "1" : ""), 2);
    auto d = testing::decodeStream(bytesOf(stream), 300, {.method = method, .eolCount = 2, .blockLines = 6});
    EXPECT_EQ(d.status, CODEC_DONE);
    ASSERT_EQ(d.lineCount, 6u);
    EXPECT_EQ(d.error, 1);
    for (int y = 0; y < 6; ++y) {
      const bool same = std::equal(page.row(y), page.row(y) + page.stride, d.page.row(y));
      EXPECT_EQ(same, y != 2) << "line " << y;
    }
    EXPECT_EQ(d.page.row(2)[0], 0xA5) << "a bad line keeps the caller's bytes";
    // The same record, not zeroed again, keeps counting.
    auto again = testing::decodeStream(bytesOf(stream), 300, {.method = method, .eolCount = 2}, 100000, &d.record);
    EXPECT_EQ(again.error, 2);
  }
}

TEST(MhMr, MrSkipsTwoDimensionalLinesWithoutALineAbove) {
  const std::string white16 = "101010";
  // The first line is tagged 0 with nothing above it and is dropped without an error. The second
  // is one-dimensional, and the third, a lone V0, copies it, which leaves two lines.
  const std::string stream = kEol + "0" + "1" + kEol + "1" + white16 + kEol + "0" + "1" + repeat(kEol + "1", 2);
  auto d = testing::decodeStream(bytesOf(stream), 16, {.method = CODEC_MR_MSB, .eolCount = 2});
  EXPECT_EQ(d.status, CODEC_DONE);
  EXPECT_EQ(d.lineCount, 2u);
  EXPECT_EQ(d.error, 0);
}

TEST(MhMr, UnknownHeightRunsToTheEndOfPage) {
  testkit::Page page = testing::textPiece(1728, 200, 4);
  for (uint8_t method : {uint8_t(CODEC_MH_LSB), uint8_t(CODEC_MR_MSB), uint8_t(CODEC_MH_NOEOL_MSB)}) {
    // Neither value tells the decoder where to stop, so the 200 lines must come from the
    // end-of-page codes alone.
    for (uint32_t height : {0u, 0xFFFFFFFFu}) {
      auto d = testing::roundTrip(page, {.method = method}, {.method = method, .eolCount = 2, .imageHeight = height});
      EXPECT_EQ(d.status, CODEC_DONE);
      EXPECT_EQ(d.lineCount, 200u) << int(method);
      EXPECT_EQ(d.error, 0) << "the closing zeros of MH without EOL are no lines";
      EXPECT_TRUE(d.page.samePixels(page));
    }
  }
}

TEST(MhMr, MhWithoutEolLinesStartOnByteBoundaries) {
  testkit::Page page = testkit::blankPage(20, 3);
  page.setBlack(0, 1);
  auto e = testing::encodePage(page, {.method = CODEC_MH_NOEOL_MSB});
  const std::string white20 = "0001000", line0 = white20 + "0";  // 7 bits, padded to 8
  // The data is 8 + 3 + 7 = 18 bits, so six zeros take it to 24 and the next line starts on a
  // byte.
  const std::string line1 =
      "00110101"
      "010"
      "0001100"
      "000000";  // white 0, black 1, white 19
  // The page closes with 32 zero bits instead of EOLs: 8 + 24 + 8 + 32 = 72 bits, padded to 96.
  EXPECT_EQ(bitString(e.bytes), padTo32(line0 + line1 + line0 + std::string(32, '0')));
}

TEST(MhMr, LsbModesAreBitReversedTwins) {
  testkit::Page page = testing::textPiece(1728, 100, 6);
  for (uint8_t lsb : {CODEC_MH_LSB, CODEC_MR_LSB, CODEC_MMR_LSB, CODEC_MH_NOEOL_LSB}) {
    // Relies on each MSB constant being one above its LSB twin, which must hold for every mode in
    // this list.
    auto a = testing::encodePage(page, {.method = lsb}), b = testing::encodePage(page, {.method = uint8_t(lsb + 1)});
    ASSERT_EQ(a.bytes.size(), b.bytes.size());
    EXPECT_EQ(a.bytes.size() % 4, 0u);
    for (size_t i = 0; i < a.bytes.size(); ++i) ASSERT_EQ(a.bytes[i], faxcodec::reverseBits(b.bytes[i])) << i;
  }
}

}  // namespace
}  // namespace pack32c
