// Reading the device's replies: the DATALEN header, the ends of binary and
// text replies, the status reply's codes and the local status answer.
#include "datakeeper/dic_message.h"
#include "datakeeper/reply_reading.h"

#include <gtest/gtest.h>

#include <string>

namespace datakeeper {
namespace {

const uint8_t* Raw(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

TEST(ReplyReading, DataLenHeader) {
  struct Case {
    std::string text;
    bool found;
    uint32_t length, header;
  } cases[] = {
      {"@MFP UPLOADDATA\r\nCODE=M0000\r\nDATALEN=5\r\nabcde", true, 5, 40},
      {"datalen = 123 \r\nx", true, 123, 16},
      {"DATALEN=123456789\r\n", true, 123456789, 19},
      {"DATALEN=1234567890\r\n", false, 0, 0},  // ten digits: text
      {"DATALEN=\r\n", false, 0, 0},
      {"DATALEN=5\n", false, 0, 0},
      {"DATALEN=5\r", false, 0, 0},  // the LF is past the chunk
      {"DATALEN:5\r\n", false, 0, 0},
      {"xDATALEN", false, 0, 0},  // fewer than two bytes after the keyword
      {"DATALEN=5x\r\nDATALEN=6\r\n", false, 0, 0},  // the first keyword decides
      {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    uint32_t length = 77, header = 77;
    EXPECT_EQ(GetDataLen(Raw(c.text), c.text.size(), &length, &header), c.found) << c.text;
    if (c.found) {
      EXPECT_EQ(length, c.length) << c.text;
      EXPECT_EQ(header, c.header) << c.text;
    }
  }
  // Nothing past the count is read: the CR LF of the bytes behind it is not
  // the header's.
  const std::string cut = "DATALEN=5\r\n";
  EXPECT_FALSE(GetDataLen(Raw(cut), cut.size() - 2, nullptr, nullptr));
}

TEST(ReplyReading, EndsOfBinaryAndTextReplies) {
  // A header of 10 bytes announcing 5.
  struct BinaryCase {
    size_t total;
    int state;
  } binary[] = {{9, kReplyBroken}, {10, kReplyMore}, {14, kReplyMore}, {15, kReplyComplete}, {16, kReplyBroken}};
  for (const BinaryCase& c : binary) EXPECT_EQ(CheckBinaryEnd(5, 10, c.total), c.state) << c.total;
  struct TextCase {
    std::string chunk;
    int state;
  } text[] = {{"abc\r\n\f", kReplyComplete}, {"a\f", kReplyComplete}, {"abc", kReplyMore},
              {"\f", kReplyBroken},          {"", kReplyBroken}};
  for (const TextCase& c : text) EXPECT_EQ(CheckTextEnd(Raw(c.chunk), c.chunk.size()), c.state) << c.chunk;
}

TEST(ReplyReading, StatusReplyCodes) {
  struct Case {
    std::string reply;
    uint32_t result;
    std::vector<std::string> codes;
  } cases[] = {
      {"@MFP INFO STATUS\r\nCODE=M1000\r\nDISPLAY=\"CODE=X\"\r\nONLINE=TRUE\r\n\f", DIC_ERR_SUCCESS, {"M1000"}},
      {"@mfp info status\r\ncode1 = MF100\r\nCODE2=PS001\r\n\f", DIC_ERR_SUCCESS, {"MF100", "PS001"}},
      // The rest of the echo line is skipped; a word without anything after
      // it is not taken.
      {"@MFP INFO STATUS CODE=X\r\nCODE=MS900", DIC_ERR_SUCCESS, {}},
      {"@MFP INFO STATUS\r\nONLINE=TRUE\r\nCODE MS900\r\n", DIC_ERR_SUCCESS, {}},
      {"@MFP INFO STATUS\r\nCODE=" + std::string(101, 'A') + "\r\nCODE=M1\r\n", DIC_ERR_SUCCESS, {}},
      {"@MFP INFO STATUS\r\nCODE=" + std::string(100, 'A') + "\r\n", DIC_ERR_SUCCESS, {std::string(100, 'A')}},
      {"@MFP INFO ID\r\nCODE=M1000\r\n", DIC_ERR_STATUS_UNPARSED, {}},
      {"@MFP INFO", DIC_ERR_STATUS_UNPARSED, {}},
      {"", DIC_ERR_STATUS_UNPARSED, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string_view> codes;
    EXPECT_EQ(ScanStatusReply(c.reply, codes), c.result) << c.reply;
    EXPECT_EQ(std::vector<std::string>(codes.begin(), codes.end()), c.codes) << c.reply;
  }
  EXPECT_TRUE(CodeMatchesKey("MF100", "mf1"));
  EXPECT_FALSE(CodeMatchesKey("MF100", "MF2"));
  EXPECT_FALSE(CodeMatchesKey("MF", "MF1"));
  EXPECT_FALSE(CodeMatchesKey("MF100", "")) << "an empty key never matches";
}

TEST(ReplyReading, LocalStatusAnswerAndTheQuery) {
  EXPECT_EQ(StatusQuery(), std::string("\x1b%-12345X@MFP INFO STATUS\r\n\x1b%-12345X"));
  EXPECT_EQ(StatusQuery().size(), 36u);
  EXPECT_EQ(LocalStatusAnswer(0x40001), "@MFP INFO STATUS\r\nCODE=MS900\r\nDISPLAY=\"\"\r\nONLINE=TRUE\r\n\f");
  const std::pair<uint32_t, const char*> codes[] = {{0x40001, "MS900"}, {0x40002, "MS910"}, {0x40003, "MS920"},
                                                    {0x40004, "MS990"}, {0x40021, "MS930"}, {0x40022, "MS940"},
                                                    {0x40023, "MS941"}};
  for (const auto& [result, code] : codes) {
    const std::string answer = LocalStatusAnswer(result);
    EXPECT_EQ(answer.size(), 56u) << code;
    EXPECT_NE(answer.find(std::string("CODE=") + code + "\r\n"), std::string::npos) << code;
  }
  for (uint32_t none : {0x40000u, 0x40024u, 0x10000u, 0u, uint32_t{DIC_ERR_SUCCESS}}) EXPECT_EQ(LocalStatusAnswer(none), "");
}

}  // namespace
}  // namespace datakeeper
