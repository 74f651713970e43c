/*
 * Checks the archive stream byte by byte: length prefixes, integers, short input and 8-bit texts.
 * Texts from ArchiveWriter are read back by ArchiveReader, while the prefixes are also spelled
 * out, so a mistake shared by both sides would still show. Input that the writer does not produce,
 * such as cut-off texts, is given as raw bytes.
 */
#include <gatecommon/archive.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gatecommon::ArchiveReader;
using gatecommon::ArchiveWriter;
using Bytes = std::vector<uint8_t>;

Bytes prefixOf(const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + static_cast<long>(n)); }

// The lengths sit on both sides of each change of form: 254 and 255, 65533 and 65534. Low bytes
// come first, so 300, which is 0x012C, is stored as 2C 01.
TEST(ArchiveTest, TextPrefixesByLength) {
  struct Case {
    size_t length;
    Bytes prefix;
  } cases[] = {
      {0, {0x00}},
      {254, {0xFE}},
      {255, {0xFF, 0xFF, 0x00}},
      {300, {0xFF, 0x2C, 0x01}},
      {65533, {0xFF, 0xFD, 0xFF}},
      {65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
      {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
  };
  for (const Case& c : cases) {
    ArchiveWriter w;
    std::string text(c.length, 'x');
    w.putText(text);
    // This must stop the test on a mismatch, since prefixOf would otherwise copy past the end of a
    // short buffer.
    ASSERT_EQ(w.bytes().size(), c.prefix.size() + c.length) << c.length;
    EXPECT_EQ(prefixOf(w.bytes(), c.prefix.size()), c.prefix) << c.length;
    ArchiveReader r(w.bytes());
    std::string back;
    ASSERT_TRUE(r.getText(back));
    EXPECT_EQ(back, text);
    EXPECT_TRUE(r.atEnd());
  }
}

TEST(ArchiveTest, Int32LittleEndianAndShortInputFails) {
  ArchiveWriter w;
  w.putInt32(-2);
  w.putInt32(0x01020304);
  EXPECT_EQ(w.bytes(), (Bytes{0xFE, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01}));
  ArchiveReader r(w.bytes());
  int32_t a = 0, b = 0, c = 0;
  EXPECT_TRUE(r.getInt32(a));
  EXPECT_TRUE(r.getInt32(b));
  EXPECT_EQ(a, -2);
  EXPECT_EQ(b, 0x01020304);
  EXPECT_FALSE(r.getInt32(c));

  // A length that runs past the end fails, and the reader stays failed.
  Bytes truncated{0xFF, 0x2C, 0x01, 'a', 'b'};
  // The prefix promises 300 bytes and only two follow.
  ArchiveReader t(truncated);
  std::string s;
  EXPECT_FALSE(t.getText(s));
  EXPECT_FALSE(t.ok());
  Bytes huge{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  // The largest 32-bit length, with no text behind it, has to fail like any other short input.
  ArchiveReader h(huge);
  EXPECT_FALSE(h.getText(s));
}

TEST(ArchiveTest, LegacyTextsAreReadThroughTheCodePage) {
  // The leading 3 is the length. 0xE9 followed by '!' is not well-formed UTF-8, so the text goes
  // through Windows-1252.
  Bytes legacy{3, 'c', 0xE9, '!'};
  ArchiveReader r(legacy);
  std::string s;
  ASSERT_TRUE(r.getText(s));
  EXPECT_EQ(s, "c\xC3\xA9!");
  Bytes utf8{3, 'c', 0xC3, 0xA9};
  ArchiveReader u(utf8);
  ASSERT_TRUE(u.getText(s));
  EXPECT_EQ(s, "c\xC3\xA9");
}

}  // namespace
