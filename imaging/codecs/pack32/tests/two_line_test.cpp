// The two-line code: frames, bit stuffing, both decoding modes, resumption
// at every split of the buffers, and damaged frames.
#include "codec_driver.h"

#include <gtest/gtest.h>

#include <cstring>

namespace pack32test {
namespace {

using testkit::Page;

constexpr Options kPairs{PACK32_TWO_LINE, 2, 0};
constexpr Options kMerged{PACK32_TWO_LINE_MERGED, 2, 0};
const Schedule kWholePairs{{1 << 20}};

Page pageOf(int width, std::initializer_list<const char*> rows) {
  Page p = testkit::blankPage(width, static_cast<int>(rows.size()), 1, 2);
  int y = 0;
  for (const char* r : rows) {
    for (int x = 0; r[x]; ++x) p.setBlack(x, y, r[x] == '#');
    ++y;
  }
  return p;
}

// What mode 0 gives back: the page with column 0 white.
Page withoutColumn0(Page p) {
  for (int y = 0; y < p.height; ++y) p.setBlack(0, y, false);
  return p;
}

// What mode 1 gives back: one line per pair, the OR of the two.
Page merged(const Page& p) {
  Page out = testkit::blankPage(p.width, p.height / 2, 1, 2);
  for (int y = 0; y < out.height; ++y)
    for (int x = 1; x < p.width; ++x) out.setBlack(x, y, p.black(x, 2 * y) || p.black(x, 2 * y + 1));
  return out;
}

TEST(TwoLineCode, FramesAndBitStuffing) {
  struct Case {
    const char* name;
    Page page;
    Bytes expected;
  } cases[] = {
      // the flag, the run of 8 in state 0 (1, 1, 0, 1), padding; the end flags
      {"white pair", pageOf(8, {"........", "........"}), {0x7E, 0x0B, 0x7E, 0x7E}},
      // run 4 in state 0 (111), to state 3 (1), run 8 in state 3 (1101):
      // the sixth 1 in a row goes out as 0, 1
      {"six ones", pageOf(12, {"....########", "....########"}),
       {0x7E, 0x5F, 0x01, 0x7E, 0x7E, 0x00, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Encoded e = encodePage(c.page, kPairs, kWholePairs, Schedule{{2}});
    EXPECT_EQ(e.status, CODEC_DONE);
    EXPECT_EQ(e.bytes, c.expected);
  }
}

TEST(TwoLineCode, DecodesBothModes) {
  struct Case {
    const char* name;
    Page page;
  } cases[] = {
      {"column 0 black", pageOf(9, {"##.#.....", "#.......#"})},
      {"lower pixel only", pageOf(5, {".....", "..#.."})},
      {"text", textCrop(1728, 64, 3)},
      {"halftone", padded(testkit::halftonePage({1000, 40}, 5))},
      {"noise", padded(testkit::noisePage({333, 30}, 7))},
      {"long runs", pageOf(3000, {"", ""})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Encoded e = encodePage(c.page, kPairs, kWholePairs, Schedule{{64}});
    ASSERT_EQ(e.status, CODEC_DONE);
    EXPECT_EQ(e.bytes.size() % 4, 0u);

    Decoded both = decodePage(e.bytes, static_cast<uint16_t>(c.page.width), kPairs, kWholePairs, Schedule{{8}});
    EXPECT_EQ(both.status, CODEC_DONE);
    EXPECT_EQ(both.error, 0u);
    EXPECT_EQ(both.pageLines, c.page.height);
    EXPECT_TRUE(both.page.samePixels(withoutColumn0(c.page)));

    Decoded one = decodePage(e.bytes, static_cast<uint16_t>(c.page.width), kMerged, kWholePairs, Schedule{{3}});
    EXPECT_EQ(one.status, CODEC_DONE);
    EXPECT_EQ(one.pageLines, c.page.height / 2);
    EXPECT_TRUE(one.page.samePixels(merged(c.page)));
  }
}

// Every split of the code into two buffers, and of the lines into two
// blocks, gives what one buffer and one block give.
TEST(TwoLineCode, ResumesAtEverySplit) {
  Page page = textCrop(77, 12, 11);
  Encoded whole = encodePage(page, kPairs, kWholePairs, Schedule{{12}});
  ASSERT_EQ(whole.status, CODEC_DONE);
  const uint32_t n = static_cast<uint32_t>(whole.bytes.size());
  for (uint32_t k = 1; k <= n; ++k) {
    SCOPED_TRACE(k);
    Encoded e = encodePage(page, kPairs, Schedule{{k, 1 << 20}}, Schedule{{12}});
    EXPECT_EQ(e.status, CODEC_DONE);
    EXPECT_EQ(e.bytes, whole.bytes);
    Decoded d = decodePage(whole.bytes, 77, kPairs, Schedule{{k, 1 << 20}}, Schedule{{12}});
    EXPECT_EQ(d.status, CODEC_DONE);
    EXPECT_TRUE(d.page.samePixels(withoutColumn0(page)));
  }
  for (uint32_t lines = 2; lines < 12; lines += 2) {
    SCOPED_TRACE(lines);
    Encoded e = encodePage(page, kPairs, kWholePairs, Schedule{{lines, 12}});
    EXPECT_EQ(e.bytes, whole.bytes);
    Decoded d = decodePage(whole.bytes, 77, kPairs, kWholePairs, Schedule{{lines, 12}});
    EXPECT_TRUE(d.page.samePixels(withoutColumn0(page)));
  }
}

TEST(TwoLineCode, ResumesWithSmallBuffersThroughout) {
  Page page = padded(testkit::noisePage({150, 20}, 2, 0.3));
  Encoded whole = encodePage(page, kPairs, kWholePairs, Schedule{{20}});
  struct Case {
    uint32_t bytes, lines;
  } cases[] = {{1, 2}, {2, 2}, {3, 4}, {4, 6}, {5, 20}, {7, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bytes << " bytes, " << c.lines << " lines");
    Encoded e = encodePage(page, kPairs, Schedule{{c.bytes}}, Schedule{{c.lines}});
    EXPECT_EQ(e.bytes, whole.bytes);
    Decoded d = decodePage(whole.bytes, 150, kPairs, Schedule{{c.bytes}}, Schedule{{c.lines}});
    EXPECT_EQ(d.status, CODEC_DONE);
    EXPECT_TRUE(d.page.samePixels(withoutColumn0(page)));
    Decoded m = decodePage(whole.bytes, 150, kMerged, Schedule{{c.bytes}}, Schedule{{c.lines}});
    EXPECT_TRUE(m.page.samePixels(merged(page)));
  }
}

// The end flags may fall anywhere in a 32-bit word of the stream.
TEST(TwoLineCode, FindsEndFlagsAtAnyPosition) {
  int seen[4] = {};
  for (int width = 8; width < 40; ++width) {
    for (uint8_t eols : {2, 5}) {
      SCOPED_TRACE(testing::Message() << "width " << width << ", " << int(eols) << " flags");
      Page page = padded(testkit::noisePage({width, 6}, static_cast<uint32_t>(width), 0.4));
      Options opt{PACK32_TWO_LINE, eols, 0};
      Encoded e = encodePage(page, opt, kWholePairs, Schedule{{6}});
      // the padding after the flags is not needed: drop it
      Bytes code = e.bytes;
      while (code.back() == 0) code.pop_back();
      ++seen[(code.size() - eols) % 4];
      Decoded d = decodePage(code, static_cast<uint16_t>(width), opt, Schedule{{1}}, Schedule{{2}});
      EXPECT_EQ(d.status, CODEC_DONE);
      EXPECT_FALSE(d.endedByCaller);
      EXPECT_EQ(d.pageLines, 6);
    }
  }
  for (int position : seen) EXPECT_GT(position, 0);
}

TEST(TwoLineCode, EndsEarlyOnRequest) {
  Page page = textCrop(64, 10, 1);
  Encoded e = encodePage(page, kPairs, Schedule{{3}}, Schedule{{4}}, 4);
  ASSERT_EQ(e.status, CODEC_DONE);
  Decoded d = decodePage(e.bytes, 64, kPairs, kWholePairs, Schedule{{10}});
  EXPECT_EQ(d.status, CODEC_DONE);
  EXPECT_EQ(d.pageLines, 4);
}

TEST(TwoLineCode, OddBlockIsRefused) {
  uint8_t code[16], image[8] = {};
  PACK32STR rec = startRecord(kPairs, 16, code, sizeof code, image, 3, 4);
  EXPECT_EQ(CMPDLL(&rec), CODEC_BAD_COMMAND);
  EXPECT_EQ(rec.Error, 0u);
  rec.Command = CODEC_START;
  rec.HeightIBuff = 2;
  EXPECT_EQ(CMPDLL(&rec), CODEC_MORE_INPUT);
  rec.HeightIBuff = 1;
  rec.Command = CODEC_MORE_INPUT;
  EXPECT_EQ(CMPDLL(&rec), CODEC_BAD_COMMAND);
  rec.Command = CODEC_END;
  EXPECT_EQ(CMPDLL(&rec), CODEC_BAD_COMMAND);
}

// Damaged frames are counted in Error and decoding goes on at the next flag.
TEST(TwoLineCode, CountsBadPairs) {
  // width 8: the white pair is 7E 0B; a pair coded for a wider line overruns.
  struct Case {
    const char* name;
    Bytes code;
    uint32_t errors;
    uint16_t lines;
  } cases[] = {
      // a run of 16 (1, 1, 0, 0, 1, 1)
      {"run past the width", {0x7E, 0x33, 0x7E, 0x0B, 0x7E, 0x7E, 0x7E}, 1, 4},
      // 0 0 0, then 0 0 over and over: more than 16 bits of value
      {"value too long", {0x7E, 0x00, 0x00, 0x00, 0x00, 0x7E, 0x0B, 0x7E, 0x7E, 0x7E}, 1, 4},
      {"end flags broken off", {0x7E, 0x0B, 0x7E, 0x7E, 0x55, 0x7E, 0x0B, 0x7E, 0x7E, 0x7E}, 1, 6},
      {"garbage before the flag", {0x13, 0x37, 0x7E, 0x0B, 0x7E, 0x7E}, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Options opt{PACK32_TWO_LINE, 3, 0};
    Decoded d = decodePage(c.code, 8, opt, kWholePairs, Schedule{{2}});
    EXPECT_EQ(d.status, CODEC_DONE);
    EXPECT_EQ(d.error, c.errors);
    EXPECT_EQ(d.pageLines, c.lines);
  }
}

}  // namespace
}  // namespace pack32test
