// The upload requests, the reading of replies and the lines of the file.
#include "address_lists.h"

#include <addrfetch/addrfetch.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace addrfetch {
namespace {

// Checks the pure text steps without a device: the request bytes, the parsing of replies and the
// formatting of lines. The parsing tests go through the helper parse, which turns a string into
// the byte pointer and length that ParseReply takes. The limits are tested on both sides, the
// longest value that passes and the next one that does not.
TEST(UploadRequestTest, BothRequestsByteForByte) {
  const std::string abbr = UploadRequest(true);
  const std::string one = UploadRequest(false);
  // Only the object name differs: ABBRNO has 6 letters and ONETOUCH2 has 9, hence 71 and 74 bytes.
  EXPECT_EQ(abbr.size(), 71u);
  EXPECT_EQ(one.size(), 74u);
  EXPECT_EQ(abbr, std::string("\x1b%-12345X@MFP UPLOADDATA COMPANY=\"RQTN\" ATTR=TEXT OBJ=ABBRNO\r\n\x1b%-12345X"));
  EXPECT_EQ(one, std::string("\x1b%-12345X@MFP UPLOADDATA COMPANY=\"RQTN\" ATTR=TEXT OBJ=ONETOUCH2\r\n\x1b%-12345X"));
}

// The default length is cut to the text's size, so a case that gives none reads the whole string
// and nothing behind it.
std::vector<ReplyEntry> parse(const std::string& text, const char* prefix, size_t length = std::string::npos) {
  return ParseReply(reinterpret_cast<const uint8_t*>(text.data()), std::min(length, text.size()), prefix);
}

TEST(ParseReplyTest, ValuesEndAtTabCrOrTheEndOfTheReply) {
  struct Case {
    const char* what;
    std::string reply;
    const char* prefix;
    std::vector<std::pair<std::string, std::string>> entries;  // name, number
  };
  // Key 008 holds the number and comes first, key 009 the name, while the expected pairs are name
  // first. A number with no name behind it ends the parsing, and its entry is dropped.
  const std::vector<Case> cases = {
      {"tab then CR LF", "A008=06-1234-5678\tA009=OSAKA\r\n", "A", {{"OSAKA", "06-1234-5678"}}},
      {"two entries and other keys", "X=1\tA008=1\tA010=z\tA009=ONE\r\nA008=2\tA009=TWO\r\n", "A",
       {{"ONE", "1"}, {"TWO", "2"}}},
      {"name runs to the end", "008=55\t009=LAST", "", {{"LAST", "55"}}},
      {"number without its name", "A008=1\tA009=ONE\r\nA008=2\t", "A", {{"ONE", "1"}}},
      {"keys of the other list", "008=1\t009=ONE\r\n", "A", {}},
      {"the one-touch keys match inside the A-keys too", "A008=9\tA009=NINE\r\n008=1\t009=ONE\r\n", "",
       {{"NINE", "9"}, {"ONE", "1"}}},
      {"empty values", "008=\t009=\r\n", "", {{"", ""}}},
      {"no keys", "nothing here", "", {}},
      {"empty reply", "", "A", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::pair<std::string, std::string>> got;
    for (const ReplyEntry& e : parse(c.reply, c.prefix)) got.emplace_back(e.name, e.number);
    EXPECT_EQ(got, c.entries);
  }
}

TEST(ParseReplyTest, TheReplyEndsAtItsLengthOrItsFirstZeroByte) {
  // The zero byte is added as a character, since inside a literal it would end the string. Two
  // entries are in the text, one before it.
  const std::string text = std::string("008=1\t009=ONE\r\n") + '\0' + "008=2\t009=TWO\r\n";
  ASSERT_EQ(parse(text, "").size(), 1u);
  // The length cuts the name.
  const auto cut = parse("008=1\t009=ONE\r\n", "", 12);
  ASSERT_EQ(cut.size(), 1u);
  // The name starts at byte 10, so 12 bytes hold only its first two letters.
  EXPECT_EQ(cut[0].name, "ON");
  EXPECT_TRUE(ParseReply(nullptr, 10, "").empty());
}

TEST(FormatLineTest, DashesBecomeCommasAndLongEntriesAreRefused) {
  std::string line;
  ASSERT_TRUE(FormatLine({"OSAKA", "06-1234-5678"}, line));
  EXPECT_EQ(line, "OSAKA\t06,1234,5678\r\n");
  // The device's Shift JIS name is written in UTF-8.
  ASSERT_TRUE(FormatLine({"\x93\x8c\x8b\x9e", "03"}, line));
  // Four Shift JIS bytes become six in UTF-8; the line limit counts the converted bytes.
  EXPECT_EQ(line, "\xe6\x9d\xb1\xe4\xba\xac\t03\r\n");
  EXPECT_TRUE(FormatLine({"n", std::string(63, '1')}, line));
  EXPECT_FALSE(FormatLine({"n", std::string(64, '1')}, line));
  // Name, TAB, number and CR LF: 259 bytes at most.
  EXPECT_TRUE(FormatLine({std::string(255, 'x'), "1"}, line));
  // 255 for the name, 1 for the TAB, 1 for the number and 2 for CR LF.
  EXPECT_EQ(line.size(), 259u);
  EXPECT_FALSE(FormatLine({std::string(256, 'x'), "1"}, line));
}

}  // namespace
}  // namespace addrfetch
