// The pages the codec benchmark times, decoded by Pack32C and by the peer
// it is measured against (libtiff, jbigkit) from the same stream: every
// line of both must be the page's.
#include <gtest/gtest.h>

#include <jbigkit.h>
#include <libtiff_fax.h>

#include <cstring>

#include "codec_run.h"

namespace pack32c {
namespace {

using reference::FaxCoding;

// The first line where the two pages differ, -1 when none does.
int firstDifferentLine(const testkit::Page& a, const testkit::Page& b) {
  if (a.width != b.width || a.height != b.height) return 0;
  const size_t bytes = size_t(a.width + 7) / 8;
  for (int y = 0; y < a.height; ++y) {
    if (std::memcmp(a.row(y), b.row(y), bytes - 1) != 0) return y;
    const uint8_t mask = uint8_t(0xFF00u >> (((a.width + 7) & 7) + 1));
    if ((a.row(y)[bytes - 1] ^ b.row(y)[bytes - 1]) & mask) return y;
  }
  return -1;
}

struct Mode {
  uint8_t method;
  FaxCoding coding;
  bool jbig;
};

TEST(BenchmarkPages, OursAndThePeerDecodeEveryLine) {
  const testkit::Page pages[] = {testkit::textPage(testkit::kA4Fine, 2024),
                                 testkit::halftonePage(testkit::kA4Fine, 2024),
                                 testkit::coarseHalftonePage(testkit::kA4Fine, 2024)};
  const Mode modes[] = {{CODEC_MH_MSB, FaxCoding::kMH, false},
                        {CODEC_MR_MSB, FaxCoding::kMR, false},
                        {CODEC_MMR_MSB, FaxCoding::kMMR, false},
                        {CODEC_MH_NOEOL_MSB, FaxCoding::kMHNoEol, false},
                        {CODEC_JBIG_MSB, FaxCoding::kMH, true}};
  for (const auto& m : modes) {
    for (size_t i = 0; i < std::size(pages); ++i) {
      const testkit::Page& page = pages[i];
      SCOPED_TRACE(::testing::Message() << "method " << int(m.method) << " page " << i);
      auto e = pack32c::testing::encodePage(page, {.method = m.method, .eolCount = 6, .kFactor = 4});
      ASSERT_EQ(e.status, CODEC_DONE);
      auto ours = pack32c::testing::decodeStream(e.bytes, page.width, {.method = m.method, .eolCount = 2,
                                                                        .imageHeight = uint32_t(page.height)});
      EXPECT_EQ(ours.status, CODEC_DONE);
      EXPECT_EQ(ours.error, 0);
      EXPECT_EQ(firstDifferentLine(ours.page, page), -1);
      testkit::Page peer;
      if (m.jbig) {
        ASSERT_TRUE(reference::jbigkitDecode(e.bytes, peer));
      } else if (!reference::libtiffDecode(e.bytes, page.width, page.height, {m.coding}, peer)) {
        // libtiff's one-dimensional decoders give up on lines in which every
        // pixel changes colour, as the fine halftone has.
        EXPECT_TRUE(i == 1 && (m.coding == FaxCoding::kMH || m.coding == FaxCoding::kMHNoEol));
        continue;
      }
      EXPECT_EQ(firstDifferentLine(peer, ours.page), -1);
    }
  }
}

}  // namespace
}  // namespace pack32c
