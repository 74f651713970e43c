#include <faxcodec/changes.h>
#include <gtest/gtest.h>
#include <testkit/pages.h>

#include <vector>

namespace faxcodec {
namespace {

std::vector<uint16_t> changesOf(const std::vector<uint8_t>& line, uint32_t width) {
  std::vector<uint16_t> list(listEntries(width), 0xEEEE);
  list.resize(lineToChanges(line.data(), list.data(), width));
  return list;
}

TEST(Changes, ListsOfTypicalLines) {
  struct Case {
    std::vector<uint8_t> line;
    uint32_t width;
    std::vector<uint16_t> list;
  };
  const Case cases[] = {
      {{0x00, 0x00}, 16, {1, 17, 17, 18, 18}},                 // all white
      {{0x80, 0x00}, 16, {1, 1, 2, 17, 17, 18, 18}},           // begins black
      {{0xFF, 0xFF}, 16, {1, 1, 17, 17, 18, 18}},              // all black
      {{0x0F, 0xF0}, 16, {1, 5, 13, 17, 17, 18, 18}},          // across a byte
      {{0x00, 0x01}, 16, {1, 16, 17, 17, 18, 18}},             // last pixel black
      {{0x00, 0x7F}, 9, {1, 10, 10, 11, 11}},                  // bits beyond W ignored
      {{0x00, 0xC0}, 10, {1, 9, 11, 11, 12, 12}},              // black up to W
      {{0xAA}, 8, {1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 10, 10}},  // alternating
  };
  for (const auto& c : cases) EXPECT_EQ(changesOf(c.line, c.width), c.list) << c.width;
}

TEST(Changes, WordBoundariesAndLongLines) {
  // A black run from pixel 60 to 70 (0-based) crosses a 64-bit word.
  std::vector<uint8_t> line(24, 0);
  testkit::Page p = testkit::blankPage(190, 1);
  for (int x = 60; x <= 70; ++x) p.setBlack(x, 0);
  p.setBlack(189, 0);
  line.assign(p.bits.begin(), p.bits.end());
  EXPECT_EQ(changesOf(line, 190), (std::vector<uint16_t>{1, 61, 72, 190, 191, 191, 192, 192}));
}

// The list of a line, pixel by pixel.
std::vector<uint16_t> plainChanges(const uint8_t* line, uint32_t width) {
  std::vector<uint16_t> list{1};
  bool colour = false;
  for (uint32_t x = 0; x < width; ++x) {
    const bool black = (line[x >> 3] >> (7 - (x & 7))) & 1;
    if (black != colour) list.push_back(static_cast<uint16_t>(x + 1));
    colour = black;
  }
  for (uint16_t e : {width + 1, width + 1, width + 2, width + 2}) list.push_back(e);
  return list;
}

// Every line of blank, black, alternating, noisy and text pages, at widths
// in and off bytes and words, with the bits beyond W set, gives the list of
// the plain scan.
TEST(Changes, ListsOfPagesMatchThePlainScan) {
  const testkit::Page text = testkit::textPage(testkit::kA4Standard, 7);
  for (uint32_t width : {1u, 7u, 8u, 9u, 63u, 64u, 65u, 127u, 200u, 1727u, 1728u, 1729u, 2432u}) {
    testkit::Page pages[] = {testkit::blankPage(int(width), 2), testkit::blankPage(int(width), 2),
                             testkit::blankPage(int(width), 2), testkit::noisePage({int(width), 8}, 3, 0.5),
                             testkit::noisePage({int(width), 8}, 4, 0.03), testkit::blankPage(int(width), 60)};
    for (uint32_t x = 0; x < width; ++x) {
      for (int y = 0; y < 2; ++y) pages[1].setBlack(int(x), y);
      pages[2].setBlack(int(x), 0, x % 2 == 0);
      pages[2].setBlack(int(x), 1, x % 2 == 1);
      for (int y = 0; y < 60; ++y) pages[5].setBlack(int(x), y, text.black(int(x % 1728), y + 300));
    }
    for (testkit::Page& page : pages)
      for (int y = 0; y < page.height; ++y) {
        if (width % 8) page.row(y)[width / 8] |= static_cast<uint8_t>(0xFF >> (width % 8));  // beyond W
        std::vector<uint16_t> list(listEntries(width), 0xEEEE);
        list.resize(lineToChanges(page.row(y), list.data(), width));
        ASSERT_EQ(list, plainChanges(page.row(y), width)) << "width " << width << " line " << y;
      }
  }
}

TEST(Changes, DrawingRoundTripsAndWritesOnlyTheLine) {
  testkit::Random r(7);
  for (uint32_t width : {1u, 7u, 8u, 63u, 64u, 65u, 127u, 1728u, 1727u, 2432u}) {
    for (double density : {0.02, 0.5, 0.97}) {
      testkit::Page page = testkit::noisePage({int(width), 1}, r.below(1000), density);
      // Stretches of one colour longer than a word.
      for (uint32_t x = 0; x < width; ++x) {
        if ((x / 100) % 3 == 1) page.setBlack(int(x), 0, true);
        if ((x / 100) % 3 == 2) page.setBlack(int(x), 0, false);
      }
      const size_t bytes = (width + 7) / 8;
      std::vector<uint16_t> list(listEntries(width));
      lineToChanges(page.row(0), list.data(), width);
      // Both drawings: the checked one and the one for the decoders' lists.
      for (bool decoded : {false, true}) {
        std::vector<uint8_t> out(bytes + 2, 0x5A);
        if (decoded) {
          decodedChangesToLine(out.data(), list.data(), width);
        } else {
          ASSERT_TRUE(changesToLine(out.data(), list.data(), width));
        }
        EXPECT_EQ(out[bytes], 0x5A);
        EXPECT_EQ(out[bytes + 1], 0x5A);
        testkit::Page back = testkit::blankPage(int(width), 1);
        std::copy(out.begin(), out.begin() + long(bytes), back.bits.begin());
        EXPECT_TRUE(back.samePixels(page)) << width << " " << density << " " << decoded;
        if (width % 8) {
          EXPECT_EQ(out[bytes - 1] & (0xFF >> (width % 8)), 0) << "pad bits are white";
        }
      }
    }
  }
}

TEST(Changes, DrawingOfListsNoDecoderMakes) {
  // W = 10.  Runs that go backwards, or go on after a run ends at W + 1,
  // are ORed run by run, up to one that ends left of its start; a run that
  // starts at or beyond W + 1 ends the list.
  struct Case {
    const char* what;
    std::vector<uint16_t> list;
    bool ok;
    uint8_t first, second;
  };
  const Case cases[] = {
      {"backwards", {1, 5, 8, 3, 6, 11, 11, 12, 12}, true, 0x3E, 0x00},
      {"a run ending left of its start", {1, 5, 3, 7, 9, 11, 11, 12, 12}, false, 0x00, 0x00},
      {"runs after one ending at W + 1", {1, 3, 11, 4, 6, 11, 11, 12, 12}, true, 0x3F, 0xC0},
      {"a run starting beyond the line", {1, 3, 5, 11, 4, 11, 11, 12, 12}, true, 0x30, 0x00},
      {"equal changes", {1, 3, 3, 5, 7, 11, 11, 12, 12}, true, 0x0C, 0x00},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> line(2, 0xFF);
    EXPECT_EQ(changesToLine(line.data(), c.list.data(), 10), c.ok) << c.what;
    EXPECT_EQ(line[0], c.first) << c.what;
    EXPECT_EQ(line[1], c.second) << c.what;
  }
}

TEST(Changes, DrawingFailsOnARunBeyondTheLine) {
  const uint16_t list[] = {1, 3, 5, 9, 12, 11, 11, 12, 12};  // second black run ends at 12 > W + 1
  std::vector<uint8_t> line(2, 0xFF);
  EXPECT_FALSE(changesToLine(line.data(), list, 10));
  EXPECT_EQ(line[0], 0x30);  // the first run drawn, the rest white
  EXPECT_EQ(line[1], 0x00);
}

}  // namespace
}  // namespace faxcodec
