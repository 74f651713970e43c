// Blocks of any height and buffers of any size give the same streams and
// the same pages; call-backs that refuse end the image cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "codec_run.h"

namespace pack32c {
namespace {

using testing::CodecOptions;

const uint8_t kModes[] = {CODEC_JBIG_LSB,     CODEC_JBIG_MSB, CODEC_MH_LSB,  CODEC_MH_MSB | CODEC_ALIGNED_EOL,
                          CODEC_MR_MSB,       CODEC_MR_LSB,   CODEC_MMR_MSB, CODEC_MMR_LSB,
                          CODEC_MH_NOEOL_LSB, CODEC_PACKBITS};

TEST(Streaming, BlocksAndBuffersOfAnySize) {
  const testkit::Page pages[] = {testing::textPiece(1728, 150, 21), testkit::halftonePage({1727, 60}, 22)};
  for (uint8_t mode : kModes) {
    for (const auto& page : pages) {
      auto whole = testing::encodePage(page, {.method = mode, .minLineBits = 200});
      ASSERT_EQ(whole.status, CODEC_DONE);
      EXPECT_EQ(whole.callBacks, 0) << "fits the first buffer";
      EXPECT_EQ(whole.moreInputReturns, 0) << "the whole page in one block";
      for (uint32_t block : {1u, 2u, 16u}) {
        // 20,000 bytes: lines coded without room checks while a buffer has
        // room for a line's worst case, with them near its end.
        for (uint32_t buffer : {1u, 3u, 2048u, 20000u}) {
          // A JBIG encoder needs the room for the header in its first buffer.
          const uint32_t room = testing::isJbig(mode) ? std::max(buffer, 20u) : buffer;
          auto e =
              testing::encodePage(page, {.method = mode, .minLineBits = 200, .blockLines = block, .bufferBytes = room});
          ASSERT_EQ(e.status, CODEC_DONE);
          EXPECT_EQ(e.bytes, whole.bytes) << int(mode) << " block " << block << " buffer " << buffer;
          EXPECT_EQ(e.lineCount, uint32_t(page.height));
          auto d = testing::decodeStream(whole.bytes, page.width,
                                         {.method = mode,
                                          .eolCount = 2,
                                          .blockLines = block,
                                          .bufferBytes = buffer,
                                          .imageHeight = uint32_t(page.height)});
          EXPECT_EQ(d.status, CODEC_DONE);
          EXPECT_TRUE(d.page.samePixels(page)) << int(mode) << " block " << block << " piece " << buffer;
        }
      }
    }
  }
}

void refuse(PACK32CSTR* rec) { rec->Command = CODEC_END; }

TEST(Streaming, RefusedOutputEndsTheImage) {
  testkit::Page page = testing::textPiece(1728, 200, 3);
  for (uint8_t mode : kModes) {
    testing::TestRecord t(page, mode, 500);
    PACK32CSTR& rec = t.rec;
    rec.EolCount = 6;
    rec.HeightIBuff = 100;
    rec.CallBack = refuse;
    uint32_t r = COMPRESS(&rec);
    if (r == CODEC_MORE_INPUT) {
      EXPECT_TRUE(mode == CODEC_PACKBITS || testing::isJbig(mode)) << "only PackBits and JBIG walk on";
      rec.lpIBuff = t.lines.data() + 100 * 216;
      r = COMPRESS(&rec);
    }
    EXPECT_EQ(r, CODEC_DONE) << int(mode);
    EXPECT_EQ(rec.lenCBuff, 500u) << int(mode);
  }
}

TEST(Streaming, RefusedInputEndsWithTheLinesDecoded) {
  testkit::Page page = testing::textPiece(1728, 300, 4);
  for (uint8_t mode : kModes) {
    auto e = testing::encodePage(page, {.method = mode});
    // The first half of the stream, then a call-back that has no more.
    e.bytes.resize(e.bytes.size() / 2);
    auto d = testing::decodeStream(e.bytes, 1728, {.method = mode, .eolCount = 2, .bufferBytes = 1000});
    // A JBIG stripe cut short has no end marker; its last lines before the
    // cut may be made of the missing bytes.
    const bool jbig = testing::isJbig(mode);
    EXPECT_EQ(d.status, jbig ? CODEC_BAD_DATA : CODEC_DONE) << int(mode);
    EXPECT_GT(d.lineCount, 50u);
    EXPECT_LT(d.lineCount, 300u);
    for (int y = 0; y < int(d.lineCount) - (jbig ? 16 : 0); ++y) {
      ASSERT_TRUE(std::equal(page.row(y), page.row(y) + page.stride, d.page.row(y))) << int(mode) << " line " << y;
    }
  }
}

}  // namespace
}  // namespace pack32c
