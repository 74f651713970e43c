// JBIG: the header, stripes and markers, typical prediction and the
// adaptive pixel, in blocks and buffers of any size.
#include <faxcodec/bit_reverse.h>
#include <gtest/gtest.h>

#include <vector>

#include "codec_run.h"

namespace pack32c {
namespace {

using testing::Bytes;
using testing::CodecOptions;

struct Markers {
  int sdnorm = 0, newlen = 0, atmove = 0;
  std::vector<size_t> at;  // where each marker starts
  uint32_t newLength = 0;
};

// Lists the markers of a most-significant-bit-first stream, starting after the 20-byte header,
// whose fields could look like markers.
Markers markersOf(const Bytes& s) {
  Markers m;
  for (size_t i = 20; i + 1 < s.size(); ++i) {
    if (s[i] != 0xFF) continue;
    const uint8_t code = s[++i];
    // 0xFF followed by 0 is a data byte of 0xFF, not a marker. The 0 has already been passed by
    // the increment above.
    if (code == 0x00) continue;
    m.at.push_back(i - 1);
    if (code == 0x02) ++m.sdnorm;
    if (code == 0x05) {
      ++m.newlen;
      // The new length is four bytes, most significant first. They are then skipped, so that an
      // 0xFF among them is not taken for a marker.
      m.newLength = uint32_t(s[i + 1]) << 24 | uint32_t(s[i + 2]) << 16 | uint32_t(s[i + 3]) << 8 | s[i + 4];
      i += 4;
    }
    if (code == 0x06) {
      ++m.atmove;
      // Skips the four bytes of the line number and the two offsets.
      i += 6;
    }
  }
  return m;
}

TEST(Jbig, RoundTripsWithEveryOption) {
  // Neither height is a multiple of the 64-line stripe, so the last stripes are short (44 and 22
  // lines), and 1021 pixels end within a byte.
  const testkit::Page pages[] = {testing::textPiece(1728, 300, 1), testkit::halftonePage({1021, 150}, 2)};
  for (const auto& page : pages) {
    for (uint8_t mode : {CODEC_JBIG_LSB, CODEC_JBIG_MSB}) {
      for (uint8_t lines : {2, 3}) {
        for (uint8_t tp : {0, 1}) {
          for (uint8_t atX : {0, 15}) {
            CodecOptions o{.method = mode, .templateLines = lines, .atX = atX, .typicalPred = tp, .stripeLines = 64};
            auto e = testing::encodePage(page, o);
            ASSERT_EQ(e.status, CODEC_DONE);
            auto d = testing::decodeStream(e.bytes, page.width, o);
            EXPECT_EQ(d.status, CODEC_DONE);
            EXPECT_TRUE(d.page.samePixels(page)) << int(mode) << " " << int(lines) << " " << int(tp) << " " << int(atX);
          }
        }
      }
    }
  }
}

TEST(Jbig, BlocksAndBuffersOfAnySize) {
  testkit::Page page = testkit::halftonePage({500, 90}, 3);
  for (uint8_t lines : {2, 3}) {
    // Stripes of 16 lines do not fall on the edges of 7-line blocks, and 90 lines leave a last
    // stripe of 10, so stripes end inside blocks.
    CodecOptions o{.method = CODEC_JBIG_MSB, .templateLines = lines, .atX = 9, .stripeLines = 16};
    auto whole = testing::encodePage(page, o);
    for (uint32_t block : {1u, 2u, 7u}) {
      // 20 is the least room the encoder takes, being the size of the header.
      for (uint32_t buffer : {20u, 23u, 1000u}) {
        o.blockLines = block;
        o.bufferBytes = buffer;
        // How the lines and the room are divided must not show in the stream.
        EXPECT_EQ(testing::encodePage(page, o).bytes, whole.bytes) << block << " " << buffer;
        // Gives pieces of 1, 4 and 981 bytes, though decodeStream makes the first at least 20.
        o.bufferBytes = buffer - 19;  // input pieces from a single byte on
        auto d = testing::decodeStream(whole.bytes, 500, o);
        EXPECT_EQ(d.status, CODEC_DONE);
        EXPECT_TRUE(d.page.samePixels(page)) << int(lines) << " block " << block << " piece " << o.bufferBytes;
      }
    }
  }
}

TEST(Jbig, HeaderAndStripes) {
  testkit::Page page = testkit::noisePage({100, 64}, 4, 0.1);
  auto e = testing::encodePage(page, {.method = CODEC_JBIG_MSB, .templateLines = 2, .stripeLines = 32});
  const Bytes header(e.bytes.begin(), e.bytes.begin() + 20);
  // Width 100, height 64 and stripe height 32 are four bytes each, most significant first. The
  // last byte is the options: 0x40 for the two-line template, 0x20 for a length that may change,
  // 0x08 for typical prediction.
  EXPECT_EQ(header, (Bytes{0, 0, 1, 0, 0, 0, 0, 100, 0, 0, 0, 64, 0, 0, 0, 32, 16, 0, 0, 0x68}));
  Markers m = markersOf(e.bytes);
  EXPECT_EQ(m.sdnorm, 2) << "two stripes, no empty third";
  EXPECT_EQ(m.newlen, 1);
  EXPECT_EQ(m.newLength, 64u);
  ASSERT_EQ(m.at.size(), 3u);
  EXPECT_EQ(m.at[2], e.bytes.size() - 2) << "the stream ends with SDNORM";
  // NEWLEN takes 2 + 4 bytes, so it stands directly before the closing SDNORM, and the first
  // SDNORM is the only marker ahead of it.
  EXPECT_EQ(m.at[1], m.at[2] - 6) << "after NEWLEN";

  auto at = testing::encodePage(page, {.method = CODEC_JBIG_MSB, .atX = 15, .stripeLines = 32});
  const Bytes atmove{0xFF, 0x06, 0, 0, 0, 0, 15, 0};
  EXPECT_TRUE(std::equal(atmove.begin(), atmove.end(), at.bytes.begin() + 20));
  // 64 lines make two stripes, and each announces the offset anew.
  EXPECT_EQ(markersOf(at.bytes).atmove, 2);

  auto lsb = testing::encodePage(page, {.method = CODEC_JBIG_LSB, .atX = 15, .stripeLines = 32});
  ASSERT_EQ(lsb.bytes.size(), at.bytes.size());
  // The reversal covers the whole stream, header and markers included.
  for (size_t i = 0; i < at.bytes.size(); ++i) ASSERT_EQ(lsb.bytes[i], faxcodec::reverseBits(at.bytes[i])) << i;
}

TEST(Jbig, HeadersTheDecoderRefuses) {
  testkit::Page page = testkit::noisePage({64, 8}, 5, 0.3);
  // Typical prediction is off here, so the header can be altered to claim it.
  auto e = testing::encodePage(page, {.method = CODEC_JBIG_MSB, .typicalPred = 0});
  auto withOptions = [&](uint8_t options) {
    Bytes s = e.bytes;
    s[19] = options;
    return testing::decodeStream(s, 64, {.method = CODEC_JBIG_MSB}).status;
  };
  // Only the status counts: the data were coded without typical prediction, so the pixels are not
  // compared.
  EXPECT_EQ(withOptions(0x28), CODEC_DONE);      // VLENGTH and TPBON
  EXPECT_EQ(withOptions(0x2C), CODEC_BAD_DATA);  // DPON
  EXPECT_EQ(withOptions(0x30), CODEC_BAD_DATA);  // TPDON
  auto patched = [&](size_t at, uint8_t v, int width) {
    Bytes s = e.bytes;
    s[at] = v;
    return testing::decodeStream(s, width, {.method = CODEC_JBIG_MSB});
  };
  EXPECT_EQ(patched(2, 2, 64).status, CODEC_BAD_DATA);   // two planes
  EXPECT_EQ(patched(1, 1, 64).status, CODEC_BAD_DATA);   // more than one layer
  // Byte 5 weighs 65536, so the width becomes 65600.
  EXPECT_EQ(patched(5, 1, 64).status, CODEC_BAD_DATA);   // wider than 65535
  EXPECT_EQ(patched(7, 65, 64).status, CODEC_BAD_DATA);  // 65 pixels: wider than the line buffers
  EXPECT_EQ(patched(15, 0, 64).status, CODEC_BAD_DATA);  // stripes of 0 lines
  // 64 is the value already there, so this is the unaltered stream, showing that a decoding that
  // ends well leaves its status in Command.
  auto d = patched(7, 64, 64);
  EXPECT_EQ(d.record.Command, CODEC_DONE);
  // Fewer than 20 bytes, refused with Command left as it was.
  auto shortOne = testing::decodeStream(Bytes(e.bytes.begin(), e.bytes.begin() + 19), 64, {.method = CODEC_JBIG_MSB});
  EXPECT_EQ(shortOne.status, CODEC_BAD_DATA);
  EXPECT_EQ(shortOne.record.Command, CODEC_START);
  EXPECT_EQ(shortOne.lineCount, 0u);
}

TEST(Jbig, AdaptivePixelOffsetsBeyondSixteenStopTheDecoder) {
  testkit::Page page = testkit::noisePage({64, 40}, 6, 0.3);
  auto e = testing::encodePage(page, {.method = CODEC_JBIG_MSB, .atX = 15, .stripeLines = 10});
  Bytes s = e.bytes;
  // In order: ATMOVE and SDNORM of the first stripe, then this one.
  const size_t second = markersOf(s).at[2];  // the ATMOVE of the second stripe
  ASSERT_EQ(s[second + 1], 0x06);
  // Two marker bytes and four of line number come before the horizontal offset.
  s[second + 6] = 17;
  auto d = testing::decodeStream(s, 64, {.method = CODEC_JBIG_MSB, .blockLines = 100});
  EXPECT_EQ(d.status, CODEC_BAD_DATA);
  // These are the lines of the first stripe.
  EXPECT_EQ(d.lineCount, 10u) << "the line during which it was read is not counted";
  // The encoder takes no offset the decoder would not.
  testing::TestRecord t(page, CODEC_JBIG_MSB, 64);
  PACK32CSTR& rec = t.rec;
  rec.StripeLines = 10;
  // One field is made unusable at a time and put back before the next, so each refusal has a
  // single cause. The same record serves throughout, as a refusal leaves Command at the start
  // value.
  rec.AtX = 17;
  EXPECT_EQ(COMPRESS(&rec), CODEC_BAD_COMMAND);
  rec.AtX = 0;
  rec.TemplateLines = 4;
  EXPECT_EQ(COMPRESS(&rec), CODEC_BAD_COMMAND);
  rec.TemplateLines = 3;
  // One byte less than the header needs.
  rec.szCBuff = 19;
  EXPECT_EQ(COMPRESS(&rec), CODEC_BAD_COMMAND);
  EXPECT_EQ(rec.Command, CODEC_START);
}

TEST(Jbig, TypicalPrediction) {
  testkit::Page one = testkit::noisePage({800, 1}, 7, 0.3);
  testkit::Page many = testkit::blankPage(800, 500);
  for (int y = 0; y < 500; ++y) std::copy(one.row(0), one.row(0) + one.stride, many.row(y));
  // A stripe longer than either page keeps each in a single stripe, so that no extra markers enter
  // the comparison of sizes.
  CodecOptions o{.method = CODEC_JBIG_MSB, .stripeLines = 1000};
  auto first = testing::encodePage(one, o), all = testing::encodePage(many, o);
  // The 499 repeated lines together may add fewer than 8 bytes.
  EXPECT_LT(all.bytes.size(), first.bytes.size() + 8) << "later lines are one symbol each";
  auto white = testing::encodePage(testkit::blankPage(1728, 2000), o);
  // The limit includes the 20-byte header, which leaves fewer than 20 bytes for 2000 lines in two
  // stripes.
  EXPECT_LT(white.bytes.size(), 40u);
  auto d = testing::decodeStream(all.bytes, 800, o);
  EXPECT_TRUE(d.page.samePixels(many));
}

TEST(Jbig, NewLengthEndsTheImage) {
  // A header announcing 100 lines over the data of 60, whose NEWLEN says 60,
  // as when an image is ended early.
  testkit::Page page = testkit::noisePage({64, 60}, 8, 0.3);
  auto e = testing::encodePage(page, {.method = CODEC_JBIG_MSB, .stripeLines = 1000});
  Bytes s = e.bytes;
  // The lowest byte of the height; the upper three are already 0.
  s[11] = 100;
  auto d = testing::decodeStream(s, 64, {.method = CODEC_JBIG_MSB});
  EXPECT_EQ(d.status, CODEC_DONE);
  EXPECT_EQ(d.lineCount, 60u);
  EXPECT_TRUE(d.page.samePixels(page));
  // Without the NEWLEN the header's height ends it.
  Bytes plain(s.begin(), s.begin() + long(markersOf(s).at[0]));
  // The cut took the closing SDNORM away as well, and the stripe still needs one.
  plain.insert(plain.end(), {0xFF, 0x02});
  // The height must be the true one again, as nothing later in the stream corrects it.
  plain[11] = 60;
  auto p = testing::decodeStream(plain, 64, {.method = CODEC_JBIG_MSB});
  EXPECT_EQ(p.status, CODEC_DONE);
  EXPECT_TRUE(p.page.samePixels(page));
}

TEST(Jbig, TruncatedStreams) {
  testkit::Page page = testing::textPiece(1728, 400, 9);
  auto e = testing::encodePage(page, {.method = CODEC_JBIG_MSB, .stripeLines = 100});
  // The header alone, a cut within the data, and a cut that takes the SDNORM and the last byte of
  // the NEWLEN before it.
  for (size_t keep : {size_t(20), e.bytes.size() / 3, e.bytes.size() - 3}) {
    Bytes s(e.bytes.begin(), e.bytes.begin() + long(keep));
    auto d = testing::decodeStream(s, 1728, {.method = CODEC_JBIG_MSB, .bufferBytes = 500});
    // Either ending will do for a cut stream; what matters is that the decoder stops and counts no
    // more lines than the page has.
    EXPECT_TRUE(d.status == CODEC_BAD_DATA || d.status == CODEC_DONE) << keep;
    EXPECT_LE(d.lineCount, 400u);
  }
  // An output call-back that refuses: coding walks on and ends well.
  auto refused = testing::encodePage(page, {.method = CODEC_JBIG_MSB, .blockLines = 50, .bufferBytes = 0});
  EXPECT_EQ(refused.status, CODEC_DONE);
}

}  // namespace
}  // namespace pack32c
