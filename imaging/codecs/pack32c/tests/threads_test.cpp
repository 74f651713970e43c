// Records are independent: threads coding different pages at once get what
// one thread gets.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "codec_run.h"

namespace pack32c {
namespace {

TEST(Threads, DifferentPagesAtOnce) {
  const uint8_t modes[] = {CODEC_JBIG_MSB, CODEC_MH_LSB,       CODEC_MR_MSB,
                           CODEC_MMR_LSB,  CODEC_MH_NOEOL_MSB, CODEC_PACKBITS};
  std::vector<testkit::Page> pages;
  std::vector<testing::Bytes> expected;
  for (size_t i = 0; i < std::size(modes); ++i) {
    pages.push_back(testing::textPiece(1728, 400, uint32_t(30 + i)));
    expected.push_back(testing::encodePage(pages[i], {.method = modes[i]}).bytes);
  }
  std::vector<int> failures(std::size(modes) * 2, 0);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < failures.size(); ++t) {
    threads.emplace_back([&, t] {
      const size_t i = t % std::size(modes);
      for (int round = 0; round < 4; ++round) {
        auto e = testing::encodePage(pages[i], {.method = modes[i], .blockLines = 7, .bufferBytes = 999});
        auto d = testing::decodeStream(
            e.bytes, 1728,
            {.method = modes[i], .eolCount = 2, .blockLines = 16, .bufferBytes = 2048, .imageHeight = 400});
        if (e.bytes != expected[i] || !d.page.samePixels(pages[i])) ++failures[t];
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures, std::vector<int>(failures.size(), 0));
}

}  // namespace
}  // namespace pack32c
