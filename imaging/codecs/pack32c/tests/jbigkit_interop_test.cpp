// JBIG against jbigkit, both ways: byte-exact pixels.
#include <faxcodec/bit_reverse.h>
#include <gtest/gtest.h>

#include <jbigkit.h>

#include "codec_run.h"

namespace pack32c {
namespace {

// Codes three sample pages with this codec and with jbigkit and lets the other side decode each
// stream, comparing the pages that come back. The pages differ in content and width; 999 is no
// multiple of 8, so its lines end inside a byte. jbigkit works in the MSB bit order here, so an
// LSB stream has the bits of every byte reversed on its way to or from it.
std::vector<testkit::Page> jbigkitPages() {
  return {testkit::textPage(testkit::kA4Fine, 11), testkit::halftonePage({1728, 400}, 12),
          testkit::noisePage({999, 200}, 13, 0.1)};
}

TEST(JbigkitInterop, OurStreamsDecodeWithJbigkit) {
  for (const auto& page : jbigkitPages()) {
    for (uint8_t lines : {2, 3}) {
      for (uint8_t tp : {0, 1}) {
        for (uint8_t atX : {0, 15}) {
          for (uint8_t mode : {CODEC_JBIG_MSB, CODEC_JBIG_LSB}) {
            auto e = testing::encodePage(page, {.method = mode, .templateLines = lines, .atX = atX, .typicalPred = tp,
                                                .stripeLines = 128});
            // Has to happen before jbigkit sees the bytes; an MSB stream goes to it as encoded.
            if (mode == CODEC_JBIG_LSB)
              for (auto& b : e.bytes) b = faxcodec::reverseBits(b);
            testkit::Page back;
            ASSERT_TRUE(reference::jbigkitDecode(e.bytes, back))
                << page.width << " " << int(lines) << " " << int(tp) << " " << int(atX);
            EXPECT_TRUE(back.samePixels(page)) << page.width << " " << int(lines) << " " << int(tp) << " " << int(atX);
          }
        }
      }
    }
  }
}

TEST(JbigkitInterop, JbigkitStreamsDecodeHere) {
  using reference::JbigOptions;
  const JbigOptions options[] = {
      {},
      {.twoLineTemplate = true},
      {.typicalPrediction = false, .stripeLines = 35},
      {.twoLineTemplate = true, .maxAtX = 16},
      {.stripeLines = 50, .maxAtX = 16},
      {.stripeLines = 64, .stripeResets = true},
      {.twoLineTemplate = true, .stripeLines = 100, .variableLength = true},
  };
  for (const auto& page : jbigkitPages()) {
    for (const auto& o : options) {
      auto bie = reference::jbigkitEncode(page, o);
      for (uint8_t mode : {CODEC_JBIG_MSB, CODEC_JBIG_LSB}) {
        // A fresh copy for each mode, so that reversing it for LSB leaves bie in jbigkit's own
        // order.
        auto stream = bie;
        if (mode == CODEC_JBIG_LSB)
          for (auto& b : stream) b = faxcodec::reverseBits(b);
        // Blocks of 17 lines fit none of the stripe heights set above (35, 50, 64, 100), so
        // stripes end inside blocks: a first stripe of 35 lines ends one line into the third
        // block.
        auto d = testing::decodeStream(stream, page.width, {.method = mode, .blockLines = 17, .bufferBytes = 2048});
        EXPECT_EQ(d.status, CODEC_DONE) << page.width << " two " << o.twoLineTemplate << " at " << o.maxAtX << " rst "
                                        << o.stripeResets << " vlen " << o.variableLength;
        EXPECT_EQ(d.lineCount, uint32_t(page.height));
        EXPECT_TRUE(d.page.samePixels(page)) << page.width << " two " << o.twoLineTemplate << " at " << o.maxAtX
                                             << " rst " << o.stripeResets << " vlen " << o.variableLength;
      }
    }
  }
}

}  // namespace
}  // namespace pack32c
