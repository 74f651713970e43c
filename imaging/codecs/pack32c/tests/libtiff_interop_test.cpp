// MH, MR, MMR and MH without EOL against libtiff's fax codecs, both ways and
// in both bit orders: byte-exact pixels.
#include <gtest/gtest.h>

#include <libtiff_fax.h>

#include "codec_run.h"

namespace pack32c {
namespace {

using reference::FaxCoding;
using reference::FaxStream;

struct Case {
  uint8_t method;
  FaxStream stream;
};

const Case kCases[] = {
    {CODEC_MH_MSB, {FaxCoding::kMH, false, false}},
    {CODEC_MH_LSB | CODEC_ALIGNED_EOL, {FaxCoding::kMH, true, true}},
    {CODEC_MR_LSB, {FaxCoding::kMR, true, false}},
    {CODEC_MR_MSB | CODEC_ALIGNED_EOL, {FaxCoding::kMR, false, true}},
    {CODEC_MMR_MSB, {FaxCoding::kMMR, false, false}},
    {CODEC_MMR_LSB, {FaxCoding::kMMR, true, false}},
    {CODEC_MH_NOEOL_MSB, {FaxCoding::kMHNoEol, false, false}},
    {CODEC_MH_NOEOL_LSB, {FaxCoding::kMHNoEol, true, false}},
};

// Text and halftone pages, and one with runs of every length up to 2600 of
// both colours, so that every code word is used.
std::vector<testkit::Page> pages() {
  std::vector<testkit::Page> out{testkit::textPage(testkit::kA4Fine, 1), testkit::halftonePage({1728, 300}, 2),
                                 testkit::noisePage({2432, 40}, 3, 0.2)};
  testkit::Page runs = testkit::blankPage(5300, 2600 / 8);
  for (int y = 0; y < runs.height; ++y) {
    int x = y % 3, len = y * 8;
    for (int k = 0; k < 8 && x < runs.width; ++k, ++len) {
      for (int i = 0; i < len && x < runs.width; ++i) runs.setBlack(x++, y);
      x += len + 1;
    }
  }
  out.push_back(runs);
  return out;
}

TEST(LibtiffInterop, OurStreamsDecodeWithLibtiff) {
  for (const auto& page : pages()) {
    for (const auto& c : kCases) {
      auto e = testing::encodePage(page, {.method = c.method, .eolCount = 6, .kFactor = 4});
      ASSERT_EQ(e.status, CODEC_DONE);
      testkit::Page back;
      EXPECT_TRUE(reference::libtiffDecode(e.bytes, page.width, page.height, c.stream, back)) << int(c.method);
      EXPECT_TRUE(back.samePixels(page)) << int(c.method) << " width " << page.width;
    }
  }
}

TEST(LibtiffInterop, LibtiffStreamsDecodeHere) {
  for (const auto& page : pages()) {
    for (const auto& c : kCases) {
      auto strip = reference::libtiffEncode(page, c.stream);
      ASSERT_FALSE(strip.empty());
      for (uint32_t height : {uint32_t(page.height), 0xFFFFFFFFu}) {
        if (height == 0xFFFFFFFFu && c.stream.coding == FaxCoding::kMHNoEol) continue;  // no end-of-page code
        auto d = testing::decodeStream(strip, page.width, {.method = c.method, .eolCount = 2, .imageHeight = height});
        EXPECT_TRUE(d.status == CODEC_DONE) << int(c.method) << " status " << d.status;
        EXPECT_EQ(d.error, 0) << int(c.method);
        EXPECT_TRUE(d.page.samePixels(page)) << int(c.method) << " width " << page.width << " height " << height;
      }
    }
  }
}

// MMR's code for a page is fixed by the page (each change takes the first
// mode the rules allow), so our stream is libtiff's bit for bit, whatever
// the buffers: both end with the end-of-facsimile block, padded with 0.
TEST(LibtiffInterop, OurMmrIsLibtiffsBitForBit) {
  const auto fill = [](int width, int height, auto black) {
    testkit::Page page = testkit::blankPage(width, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (black(x, y)) page.setBlack(x, y);
    return page;
  };
  const std::vector<testkit::Page> pages{
      testkit::textPage(testkit::kA4Fine, 7),
      testkit::halftonePage({2450, 120}, 8),
      testkit::noisePage({2450, 60}, 9, 0.5),
      testkit::noisePage({1000, 60}, 10, 0.02),
      fill(2450, 20, [](int, int) { return true; }),                                 // all black
      testkit::blankPage(2450, 20),                                                  // all white
      fill(2450, 40, [](int x, int y) { return (x + y) % 2 == 0; }),                 // every pixel a change
      fill(130, 40, [](int x, int y) { return (y / 4) % 2 ? x >= 129 : x == 0; }),  // changes at both ends
      fill(5300, 30, [](int x, int y) { return x >= 2600 - y && x < 5290; }),        // runs past 2560
      fill(64, 30, [](int x, int y) { return y % 3 == 0 || x == 63 || x % (y + 1) == 0; }),
      fill(2450, 64, [](int x, int y) { return (y < 32 ? x / 8 : x / 9) % 2 == 0; }),  // rows alike, then not
  };
  const auto trimmed = [](testing::Bytes b) {
    while (!b.empty() && b.back() == 0) b.pop_back();
    return b;
  };
  for (const auto& page : pages) {
    for (const auto& c : {kCases[4], kCases[5]}) {
      const auto theirs = trimmed(reference::libtiffEncode(page, c.stream));
      ASSERT_FALSE(theirs.empty());
      for (uint32_t buffer : {0u, 2048u, 5u}) {
        auto ours = testing::encodePage(page, {.method = c.method, .eolCount = 1, .bufferBytes = buffer});
        ASSERT_EQ(ours.status, CODEC_DONE);
        EXPECT_TRUE(trimmed(ours.bytes) == theirs)
            << "width " << page.width << " method " << int(c.method) << " buffer " << buffer;
      }
    }
  }
}

}  // namespace
}  // namespace pack32c
