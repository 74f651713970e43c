#include <faxcodec/changes.h>
#include <faxcodec/run_coding.h>
#include <gtest/gtest.h>
#include <testkit/pages.h>

#include <vector>

#include "bit_strings.h"

namespace faxcodec {
namespace {

using testing::codeBits;
using testing::StringSink;
using testing::StringSource;

std::vector<uint16_t> listOf(const testkit::Page& p, int y) {
  std::vector<uint16_t> list(listEntries(uint32_t(p.width)));
  list.resize(lineToChanges(p.row(y), list.data(), uint32_t(p.width)));
  return list;
}

TEST(RunCoding, RunsUseMakeUpCodesAndTheLongestMakeUpRepeatedly) {
  StringSink s;
  putRun(s, kWhite, 5000);
  EXPECT_EQ(s.bits, codeBits(kExtendedMakeUpCode[12]) + codeBits(kExtendedMakeUpCode[10]) +
                        codeBits(kTerminatingCode[kWhite][8]));
  StringSink b;
  putRun(b, kBlack, 1728);
  EXPECT_EQ(b.bits, codeBits(kMakeUpCode[kBlack][26]) + codeBits(kTerminatingCode[kBlack][0]));
}

TEST(RunCoding, OneDimensionalLines) {
  testkit::Page white = testkit::blankPage(1728, 1);
  StringSink s;
  encodeLine1D(s, listOf(white, 0).data(), 1728);
  EXPECT_EQ(s.bits, codeBits(kMakeUpCode[kWhite][26]) + codeBits(kTerminatingCode[kWhite][0]));

  testkit::Page black = testkit::blankPage(16, 1);
  black.setBlack(0, 0);
  black.setBlack(1, 0);
  StringSink t;
  encodeLine1D(t, listOf(black, 0).data(), 16);
  EXPECT_EQ(t.bits, codeBits(kTerminatingCode[kWhite][0]) + codeBits(kTerminatingCode[kBlack][2]) +
                        codeBits(kTerminatingCode[kWhite][14]));
}

TEST(RunCoding, AllWhiteLineIsOneV0AgainstAWhiteLine) {
  std::vector<uint16_t> ref(listEntries(1728)), cur(listEntries(1728));
  whiteChanges(ref.data(), 1728);
  whiteChanges(cur.data(), 1728);
  StringSink s;
  encodeLine2D(s, cur.data(), ref.data(), 1728);
  EXPECT_EQ(s.bits, "1");
}

// Every line of a page coded in one and two dimensions and decoded back.
// 60 lines of a text page cut to the width (the generator wants room).
testkit::Page textPiece(int width, int height) {
  testkit::Page big = testkit::textPage(testkit::kA4Fine, 3);
  testkit::Page piece = testkit::blankPage(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) piece.setBlack(x, y, big.black(x % 1728, y + 200));
  return piece;
}

// Lines in which every pixel changes colour: the longest lists there are.
testkit::Page alternating(int width) {
  testkit::Page page = testkit::blankPage(width, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = (y & 1); x < width; x += 2) page.setBlack(x, y);
  return page;
}

// Lines coded as long rows of one code: runs of 2 moved one pixel left
// (VL1 codes), a white line under a dense one (pass codes), pixels changing
// one by one under a white line from white and, after a black run that
// follows the line above, from black (horizontal modes of two runs of 1).
testkit::Page rows(int width) {
  testkit::Page page = testkit::blankPage(width, 8);
  for (int x = 0; x < width; ++x) {
    page.setBlack(x, 0, x % 4 < 2);
    page.setBlack(x, 1, (x + 1) % 4 < 2);
    page.setBlack(x, 4, x % 2 == 1);
    page.setBlack(x, 6, x >= 3);
    page.setBlack(x, 7, x >= 3 && (x < 6 || x % 2 == 0));
  }
  return page;
}

TEST(RunCoding, PagesRoundTripInBothDimensions) {
  // Short runs in dots of 2 × 2 decode four at a time: the line widths put
  // their last runs at every place against the line end.
  for (int width : {1, 9, 17, 33, 64, 1727, 1728, 1729, 1730, 2050}) {
    for (const testkit::Page& page : {textPiece(width, 60), testkit::halftonePage({width, 40}, 4),
                                      testkit::coarseHalftonePage({width, 40}, 4),
                                      testkit::noisePage({width, 30}, 5, 0.3), alternating(width), rows(width)}) {
      std::vector<uint16_t> above(listEntries(uint32_t(width)));
      whiteChanges(above.data(), uint32_t(width));
      for (int y = 0; y < page.height; ++y) {
        auto line = listOf(page, y);
        // One-dimensional lines decode with and without rows of pairs of
        // runs of 1 looked for.
        for (int kind : {0, 1, 2}) {
          const bool twoD = kind == 2;
          StringSink s;
          twoD ? encodeLine2D(s, line.data(), above.data(), uint32_t(width))
               : encodeLine1D(s, line.data(), uint32_t(width));
          StringSource src{s.bits + "1"};  // a stray bit after the line stays unread
          std::vector<uint16_t> back(listEntries(uint32_t(width)), 0xEEEE);
          LineResult r = twoD ? decodeLine2D(src, back.data(), above.data(), uint32_t(width))
                     : kind == 1 ? decodeLine1D<true>(src, back.data(), uint32_t(width))
                                 : decodeLine1D(src, back.data(), uint32_t(width));
          ASSERT_EQ(r, LineResult::kComplete) << width << " line " << y << " kind " << kind;
          EXPECT_EQ(src.at, s.bits.size());
          back.resize(line.size());
          ASSERT_EQ(back, line) << width << " line " << y << " kind " << kind;
        }
        above = line;
      }
    }
  }
}

// The bitmap coder gives the bits of the list coder on every line: line
// ends at each place in a word and beyond one, lines that begin or end
// black, runs longer than 2560, and bits beyond W set (they must not count).
TEST(RunCoding, BitmapLinesCodeAsTheirLists) {
  for (int width : {1, 7, 63, 64, 65, 127, 128, 1727, 1728, 5300}) {
    testkit::Page runs = testkit::blankPage(width, 4);
    for (int x = 0; x < width; ++x) {
      runs.setBlack(x, 0);                                 // all black
      runs.setBlack(x, 1, x == 0 || x == width - 1);       // black at both ends
      runs.setBlack(x, 2, x >= 2600 && x < width - 3);     // long white, long black
      runs.setBlack(x, 3, x % 64 == 63 || x % 64 == 0);    // changes across words
    }
    for (const testkit::Page& page : {runs, testkit::halftonePage({width, 20}, 6), alternating(width),
                                      testkit::noisePage({width, 10}, 7, 0.5)}) {
      for (int y = 0; y < page.height; ++y) {
        StringSink fromList;
        encodeLine1D(fromList, listOf(page, y).data(), uint32_t(width));
        std::vector<uint8_t> line(page.row(y), page.row(y) + page.rowBytes());
        if (width % 8) line.back() |= uint8_t(0xFFu >> (width % 8));
        StringSink fromBits;
        encodeBitmapLine1D(fromBits, line.data(), uint32_t(width));
        ASSERT_EQ(fromBits.bits, fromList.bits) << width << " line " << y;
      }
    }
  }
}

TEST(RunCoding, DecodingStopsOnBadCodesEolsAndTheEndOfData) {
  const uint32_t w = 16;
  std::vector<uint16_t> list(listEntries(w)), ref(listEntries(w));
  whiteChanges(ref.data(), w);
  auto oneD = [&](std::string bits) {
    StringSource s{bits};
    return decodeLine1D(s, list.data(), w);
  };
  auto twoD = [&](std::string bits) {
    StringSource s{bits};
    return decodeLine2D(s, list.data(), ref.data(), w);
  };
  const std::string white10 = codeBits(kTerminatingCode[kWhite][10]);
  const std::string white7 = codeBits(kTerminatingCode[kWhite][7]);
  EXPECT_EQ(oneD(white10 + codeBits(kTerminatingCode[kBlack][7])), LineResult::kBad);  // ends at 18 > 17
  EXPECT_EQ(oneD(white10 + "000000000001"), LineResult::kBad);                         // EOL inside the line
  EXPECT_EQ(oneD(white10 + codeBits(kTerminatingCode[kBlack][6]).substr(0, 3)), LineResult::kCut);
  EXPECT_EQ(twoD("0000001111"), LineResult::kBad);  // extension code
  EXPECT_EQ(twoD("000000000001"), LineResult::kEol);
  EXPECT_EQ(twoD("0000010"), LineResult::kBad);  // VL3 before the line start
  EXPECT_EQ(twoD("010"
                 "0001"),
            LineResult::kBad);                                     // pass beyond the line
  EXPECT_EQ(twoD("001" + white7 + "00000000"), LineResult::kBad);  // fill inside horizontal mode
  EXPECT_EQ(twoD("1"), LineResult::kComplete);
}

TEST(RunCoding, ZeroLengthRunsInsideALineCancelOut) {
  // White 4, black 0, white 12: the same line as one white run of 16.
  const std::string bits = codeBits(kTerminatingCode[kWhite][4]) + codeBits(kTerminatingCode[kBlack][0]) +
                           codeBits(kTerminatingCode[kWhite][12]);
  StringSource s{bits};
  std::vector<uint16_t> list(listEntries(16));
  ASSERT_EQ(decodeLine1D(s, list.data(), 16), LineResult::kComplete);
  EXPECT_EQ(list[1], 17);
}

}  // namespace
}  // namespace faxcodec
