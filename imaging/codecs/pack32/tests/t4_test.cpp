// MH, MR, MMR and MH without EOL: exact streams, libtiff as the independent
// decoder, resumption at every split of the buffers, and damaged data.
#include "codec_driver.h"
#include "libtiff_decode.h"
#include "pack32c_decode.h"

#include <gtest/gtest.h>
#include <pack32c/pack32c.h>

#include <cstring>
#include <string>

namespace pack32test {
namespace {

using testkit::Page;

const Schedule kWhole{{1 << 22}};
constexpr uint8_t kT4Modes[] = {PACK32_MH_LSB,  PACK32_MH_MSB,  PACK32_MR_LSB,       PACK32_MR_MSB,
                                PACK32_MMR_LSB, PACK32_MMR_MSB, PACK32_MH_NOEOL_LSB, PACK32_MH_NOEOL_MSB};

// A stream from a string of bits (blanks ignored), padded with 0 bits to a
// whole 32-bit word, most significant bit first.
Bytes bits(const std::string& s) {
  Bytes out;
  int n = 0;
  for (char c : s) {
    if (c != '0' && c != '1') continue;
    if (n % 8 == 0) out.push_back(0);
    if (c == '1') out.back() |= static_cast<uint8_t>(0x80 >> (n % 8));
    ++n;
  }
  while (out.size() % 4) out.push_back(0);
  return out;
}

Bytes reversed(Bytes b) {
  for (uint8_t& x : b) {
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i) r |= ((x >> i) & 1) << (7 - i);
    x = r;
  }
  return b;
}

Page whitePage(int width, int height) { return testkit::blankPage(width, height, 1, 2); }

// Lines that end on their last pixels: a last pixel unlike the one before,
// black up to the end, all black, a first pixel black.
Page edgePage() {
  Page p = whitePage(61, 6);
  p.setBlack(60, 0);
  for (int x = 30; x < 61; ++x) p.setBlack(x, 1);
  for (int x = 0; x < 61; ++x) p.setBlack(x, 2);
  p.setBlack(0, 3);
  for (int x = 0; x < 60; ++x) p.setBlack(x, 4);
  p.setBlack(59, 5);
  return p;
}

std::string modeName(uint8_t method) {
  static const char* names[] = {
      "", "", "MH LSB", "MH MSB", "MR LSB", "MR MSB", "MMR LSB", "MMR MSB", "MH without EOL LSB", "MH without EOL MSB"};
  return std::string(names[method & 0x7F]) + (method & PACK32_BYTE_ALIGNED ? ", byte-aligned" : "");
}

const std::string kEol = "000000000001 ";
const std::string kWhite16 = "101010 ";

TEST(T4Coding, ExactStreams) {
  struct Case {
    const char* name;
    Options opt;
    Page page;
    Bytes expected;
  } cases[] = {
      {"MH", {PACK32_MH_MSB, 2, 0}, whitePage(16, 2), {0x00, 0x1A, 0x80, 0x06, 0xA0, 0x01, 0x00, 0x10}},
      {"MH byte-aligned",
       {PACK32_MH_MSB | PACK32_BYTE_ALIGNED, 2, 0},
       whitePage(16, 2),
       {0x00, 0x1A, 0x80, 0x00, 0x1A, 0x80, 0x00, 0x00}},
      {"MH LSB first",
       {PACK32_MH_LSB, 2, 0},
       whitePage(16, 2),
       reversed({0x00, 0x1A, 0x80, 0x06, 0xA0, 0x01, 0x00, 0x10})},
      {"MR, K 2",
       {PACK32_MR_MSB, 2, 2},
       whitePage(16, 3),
       bits(kEol + "1" + kWhite16 + kEol + "0 1 " + kEol + "1" + kWhite16 + kEol + "1" + kEol + "1")},
      // white 4, black 12 (0000111) up to the last pixel; the line below
      // the same: V0 V0
      {"MMR",
       {PACK32_MMR_MSB, 2, 0},
       [] {
         Page p = whitePage(16, 2);
         for (int y = 0; y < 2; ++y)
           for (int x = 4; x < 16; ++x) p.setBlack(x, y);
         return p;
       }(),
       bits("001 1011 0000111  1 1 " + kEol + kEol)},
      {"MH without EOL", {PACK32_MH_NOEOL_MSB, 2, 0}, whitePage(16, 2), bits("10101000 10101000")},
      // a run of 5000: make-up 2560, make-up 2432, terminating 8
      {"long run", {PACK32_MH_NOEOL_MSB, 2, 0}, whitePage(5000, 1), bits("000000011111 000000011101 10011 000")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Encoded e = encodePage(c.page, c.opt, kWhole, Schedule{{100}});
    EXPECT_EQ(e.status, CODEC_DONE);
    EXPECT_EQ(e.bytes, c.expected);
  }
}

// The tags after the EOLs of an MR page: 1 for a one-dimensional line.
std::string mrTags(const Bytes& code) {
  std::string stream, tags;
  for (uint8_t b : code)
    for (int i = 7; i >= 0; --i) stream += (b >> i & 1) ? '1' : '0';
  for (size_t at = stream.find("000000000001"); at != std::string::npos; at = stream.find("000000000001", at + 12))
    tags += stream[at + 12];
  return tags;
}

// The printer driver codes MMR pages with the fax codec library in place of
// this one: both give the same stream in the same 2048-byte buffers, as
// the driver sets them up (two EOLs at the end, the whole page one block).
TEST(T4Coding, MmrPagesAsTheFaxCodecLibraryCodesThem) {
  const Page pages[] = {testkit::textPage(testkit::kA4Fine, 11, 2), testkit::halftonePage(testkit::kA4Fine, 12, 2),
                        whitePage(1728, 1143), edgePage()};
  for (const Page& page : pages) {
    SCOPED_TRACE(std::to_string(page.width) + " x " + std::to_string(page.height));
    const Encoded older = encodePage(page, {PACK32_MMR_LSB, 2, 0}, Schedule{{2048}}, Schedule{{uint32_t(page.height)}});
    ASSERT_EQ(older.status, uint32_t(CODEC_DONE));
    struct Blocks {
      Bytes bytes;
      int full = 0;
    } blocks;
    Bytes buffer(2048);
    std::vector<uint16_t> work1(size_t(page.width) + 5), work2(size_t(page.width) + 5);
    PACK32CSTR rec{};
    rec.Command = CODEC_START;
    rec.CodingMethod = CODEC_MMR_LSB;
    rec.EolCount = 1;
    rec.lpCBuff = buffer.data();
    rec.szCBuff = uint32_t(buffer.size());
    rec.lpIBuff = const_cast<uint8_t*>(page.bits.data());
    rec.PitchIBuff = uint16_t(page.stride * 8);
    rec.HeightIBuff = uint16_t(page.height);
    rec.ImageWidth = uint16_t(page.width);
    rec.ImageHeight = uint32_t(page.height);
    rec.lpWork1 = reinterpret_cast<uint8_t*>(work1.data());
    rec.lpWork2 = reinterpret_cast<uint8_t*>(work2.data());
    rec.CallBack = [](PACK32CSTR* r) {
      Blocks* b = nullptr;
      std::memcpy(&b, r->UserData, sizeof b);
      EXPECT_EQ(r->lenCBuff, 2048u);
      b->bytes.insert(b->bytes.end(), r->lpCBuff, r->lpCBuff + r->lenCBuff);
      ++b->full;
      r->lenCBuff = 0;
    };
    Blocks* self = &blocks;
    std::memcpy(rec.UserData, &self, sizeof self);
    ASSERT_EQ(COMPRESS(&rec), uint32_t(CODEC_DONE));
    blocks.bytes.insert(blocks.bytes.end(), buffer.begin(), buffer.begin() + rec.lenCBuff);
    EXPECT_EQ(blocks.full, older.bufferReturns);
    EXPECT_TRUE(blocks.bytes == older.bytes);
  }
}

TEST(T4Coding, MrCodesEveryKthLineInOneDimension) {
  struct Case {
    uint8_t k;
    const char* tags;  // nine lines, then the two EOL+1 codes
  } cases[] = {{4, "10001000111"}, {1, "11111111111"}, {255, "10000000011"}};
  for (const Case& c : cases) {
    Encoded e = encodePage(whitePage(16, 9), {PACK32_MR_MSB, 2, c.k}, kWhole, Schedule{{4}});
    EXPECT_EQ(mrTags(e.bytes), c.tags) << int(c.k);
  }
  uint8_t code[16], image[4] = {};
  PACK32STR rec = startRecord({PACK32_MR_LSB, 2, 0}, 16, code, sizeof code, image, 1, 1);
  uint16_t w1[21], w2[21];
  rec.lpWork1 = w1;
  rec.lpWork2 = w2;
  EXPECT_EQ(CMPDLL(&rec), CODEC_BAD_COMMAND);
  EXPECT_EQ(rec.Error, 0u);
}

TEST(T4Coding, DecodesWithLibtiffPack32CAndItself) {
  struct Sample {
    const char* name;
    Page page;
  } samples[] = {
      {"text", textCrop(1728, 80, 3)},
      {"halftone", padded(testkit::halftonePage({1000, 40}, 5))},
      {"noise", padded(testkit::noisePage({333, 30}, 7))},
      {"edges", edgePage()},
      {"wide white", whitePage(6000, 3)},
  };
  std::vector<uint8_t> methods(std::begin(kT4Modes), std::end(kT4Modes));
  methods.push_back(PACK32_MH_LSB | PACK32_BYTE_ALIGNED);
  for (uint8_t method : methods) {
    for (const Sample& s : samples) {
      SCOPED_TRACE(modeName(method) + ", " + s.name);
      Encoded e = encodePage(s.page, {method, 6, 4}, Schedule{{4096}}, Schedule{{16}});
      ASSERT_EQ(e.status, CODEC_DONE);
      EXPECT_EQ(e.bytes.size() % 4, 0u);

      Page theirs;
      std::string error;
      ASSERT_TRUE(decodeWithLibtiff(e.bytes, method, s.page.width, s.page.height, theirs, error)) << error;
      EXPECT_TRUE(theirs.samePixels(s.page)) << error;

      SisterDecoded sister = decodeWithPack32C(e.bytes, method, s.page.width, s.page.height);
      EXPECT_EQ(sister.status, CODEC_DONE);
      EXPECT_EQ(sister.lines, static_cast<uint32_t>(s.page.height));
      EXPECT_EQ(sister.errors, 0u);
      EXPECT_TRUE(sister.page.samePixels(s.page));

      Decoded ours =
          decodePage(e.bytes, static_cast<uint16_t>(s.page.width), {method, 2, 0}, Schedule{{2048}}, Schedule{{16}});
      EXPECT_EQ(ours.status, CODEC_DONE);
      EXPECT_EQ(ours.error, 0u);
      EXPECT_EQ(ours.pageLines, s.page.height);
      EXPECT_TRUE(ours.page.samePixels(s.page));
      // Pages with end codes end there; the others need the caller's end.
      const bool endCodes = (method & 0x7F) < PACK32_MH_NOEOL_LSB && !(method & PACK32_BYTE_ALIGNED);
      EXPECT_EQ(ours.endedByCaller, !endCodes);
    }
  }
}

// Every split of the code into two buffers, and of the lines into two
// blocks, gives what one buffer and one block give; so do tiny buffers
// throughout.
TEST(T4Coding, ResumesAtEverySplit) {
  const Page page = textCrop(90, 10, 5);
  for (uint8_t method : kT4Modes) {
    SCOPED_TRACE(modeName(method));
    const Options enc{method, 3, 3}, dec{method, 2, 0};
    Encoded whole = encodePage(page, enc, kWhole, Schedule{{10}});
    ASSERT_EQ(whole.status, CODEC_DONE);
    const uint32_t n = static_cast<uint32_t>(whole.bytes.size());
    for (uint32_t k = 1; k <= n; ++k) {
      SCOPED_TRACE(testing::Message() << "first buffer " << k);
      EXPECT_EQ(encodePage(page, enc, Schedule{{k, 1 << 20}}, Schedule{{10}}).bytes, whole.bytes);
      Decoded d = decodePage(whole.bytes, 90, dec, Schedule{{k, 1 << 20}}, Schedule{{10}});
      EXPECT_EQ(d.pageLines, 10);
      EXPECT_TRUE(d.page.samePixels(page));
    }
    for (uint32_t lines = 1; lines < 10; ++lines) {
      SCOPED_TRACE(testing::Message() << "first block " << lines);
      EXPECT_EQ(encodePage(page, enc, kWhole, Schedule{{lines, 10}}).bytes, whole.bytes);
      Decoded d = decodePage(whole.bytes, 90, dec, kWhole, Schedule{{lines, 10}});
      EXPECT_TRUE(d.page.samePixels(page));
    }
    for (uint32_t bytes : {1u, 2u, 3u, 5u}) {
      SCOPED_TRACE(testing::Message() << "buffers of " << bytes);
      EXPECT_EQ(encodePage(page, enc, Schedule{{bytes}}, Schedule{{1}}).bytes, whole.bytes);
      Decoded d = decodePage(whole.bytes, 90, dec, Schedule{{bytes}}, Schedule{{1}});
      EXPECT_EQ(d.error, 0u);
      EXPECT_TRUE(d.page.samePixels(page));
    }
  }
}

TEST(T4Coding, EndsEarlyOnRequest) {
  const Page page = textCrop(200, 12, 2);
  for (uint8_t method : kT4Modes) {
    SCOPED_TRACE(modeName(method));
    Encoded e = encodePage(page, {method, 2, 2}, Schedule{{5}}, Schedule{{4}}, 8);
    ASSERT_EQ(e.status, CODEC_DONE);
    Decoded d = decodePage(e.bytes, 200, {method, 2, 0}, kWhole, Schedule{{12}});
    EXPECT_EQ(d.pageLines, 8);
    Page first = page;
    first.height = 8;
    first.bits.resize(first.stride * 8);
    EXPECT_TRUE(d.page.samePixels(first));
  }
}

// A decoder that ran out of coded bytes inside a line and is given new
// room instead drops that line and goes on with the next one.
TEST(T4Decoding, OtherContinueCodeDropsTheLine) {
  Page page = whitePage(16, 3);
  for (int y = 1; y < 3; ++y)
    for (int x = 2; x < 9; ++x) page.setBlack(x, y);
  Encoded e = encodePage(page, {PACK32_MH_MSB, 2, 0}, kWhole, Schedule{{1}});
  ASSERT_EQ(e.status, CODEC_DONE);
  // The first line takes 18 bits, the second 25: five bytes end inside the
  // runs of the second.
  Bytes first(e.bytes.begin(), e.bytes.begin() + 5), rest(e.bytes.begin() + 5, e.bytes.end());
  alignas(2) uint8_t block1[2] = {}, block2[4] = {};
  PACK32STR rec = startRecord({PACK32_MH_MSB, 2, 0}, 16, first.data(), 5, block1, 1, 0);
  EXPECT_EQ(DECDLL(&rec), CODEC_OUTPUT_FULL);  // the first line
  rec.lpIBuff = block2;
  rec.HeightIBuff = 2;
  EXPECT_EQ(DECDLL(&rec), CODEC_MORE_INPUT);  // inside the second line
  rec.lpIBuff = block2;
  rec.Command = CODEC_OUTPUT_FULL;  // new room instead of coded bytes
  EXPECT_EQ(DECDLL(&rec), CODEC_MORE_INPUT);
  rec.lpCBuff = rest.data();
  rec.szCBuff = static_cast<uint32_t>(rest.size());
  EXPECT_EQ(DECDLL(&rec), CODEC_DONE);
  EXPECT_EQ(rec.PageLines, 2);  // the first and the third line
  EXPECT_EQ(rec.Error, 0u);
  EXPECT_EQ(block2[0], 0x3F);  // the third line: pixels 2 to 8
  EXPECT_EQ(block2[1], 0x80);
}

// Damaged data: bad lines are counted and decoding goes on as each coding
// allows; MMR stops.  Width 16 throughout.
TEST(T4Decoding, DamagedData) {
  struct Case {
    const char* name;
    Options opt;
    Bytes code;
    uint32_t status, errors;
    uint16_t lines;
    std::vector<std::string> rows;  // the lines written, '#' black
  } cases[] = {
      {"MH line cut short by an EOL",
       {PACK32_MH_MSB, 2, 0},
       bits(kEol + "1011 11 " + kEol + "1011 0010 1110 " + kEol + kEol),
       CODEC_DONE,
       1,
       2,
       {"....##..........", "....######......"}},
      {"MH garbage before an EOL",
       {PACK32_MH_MSB, 2, 0},
       bits(kEol + kWhite16 + "1101101 " + kEol + "1011 0010 1110 " + kEol + kEol),
       CODEC_DONE,
       0,
       2,
       {"................", "....######......"}},
      {"MH run past the width",
       {PACK32_MH_MSB, 2, 0},
       bits(kEol + "1011 0011 " + kEol + kWhite16 + kEol + kEol),
       CODEC_DONE,
       1,
       2,
       {"....", "................"}},
      {"MR first line two-dimensional",
       {PACK32_MR_MSB, 2, 0},
       bits(kEol + "0 1 " + kEol + "1 1011 0010 1110 " + kEol + "0 111 " + kEol + "1" + kEol + "1"),
       CODEC_DONE,
       0,
       2,
       {"....######......", "....######......"}},
      {"MR bad line drops the reference",
       {PACK32_MR_MSB, 2, 0},
       bits(kEol + "1 1011 0011 " + kEol + "0 1 " + kEol + "1" + kWhite16 + kEol + "1" + kEol + "1"),
       CODEC_DONE,
       1,
       2,
       {"", "................"}},
      {"MMR extension code",
       {PACK32_MMR_MSB, 2, 0},
       bits("1 0000001111 1 1"),
       CODEC_BAD_DATA,
       1,
       1,
       {"................"}},
      {"MMR ending without its end codes",
       {PACK32_MMR_MSB, 2, 0},
       {0xC0},
       CODEC_DONE,
       0,
       2,
       {"................", "................"}},
      // padding is not an end code: the lines are there, then bad data
      {"MMR padded without its end codes",
       {PACK32_MMR_MSB, 2, 0},
       bits("1 1"),
       CODEC_BAD_DATA,
       1,
       2,
       {"................", "................"}},
      {"MMR end too short for the count",
       {PACK32_MMR_MSB, 3, 0},
       bits("1 " + kEol + kEol + "0000000000000000 0000000000000000"),
       CODEC_BAD_DATA,
       1,
       1,
       {"................"}},
      {"MH without EOL bad line",
       {PACK32_MH_NOEOL_MSB, 2, 0},
       bits("10101000 1011 0000 00000000 00000000 10101000"),
       CODEC_DONE,
       1,
       3,
       {"................", "", "................"}},
      // white 64 is past the width at once: the next line starts a byte on
      {"MH without EOL bad at its first code",
       {PACK32_MH_NOEOL_MSB, 2, 0},
       bits("10101000 11011000 10101000"),
       CODEC_DONE,
       1,
       3,
       {"................", "", "................"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Decoded d = decodePage(c.code, 16, c.opt, Schedule{{3}}, Schedule{{1}});
    EXPECT_EQ(d.status, c.status);
    EXPECT_EQ(d.error, c.errors);
    EXPECT_EQ(d.pageLines, c.lines);
    ASSERT_EQ(d.page.height, static_cast<int>(c.rows.size()));
    for (size_t y = 0; y < c.rows.size(); ++y) {
      if (c.rows[y].empty()) continue;  // a bad line that keeps the caller's bytes
      for (size_t x = 0; x < c.rows[y].size(); ++x)
        EXPECT_EQ(d.page.black(static_cast<int>(x), static_cast<int>(y)), c.rows[y][x] == '#') << y << "," << x;
    }
  }
}

}  // namespace
}  // namespace pack32test
