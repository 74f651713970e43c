#include <gtest/gtest.h>
#include <jobstream/jobstream.h>

#include <string>

namespace {

std::vector<uint8_t> hexBytes(std::string_view templ) {
  std::vector<uint8_t> out;
  jobstream::appendHex(templ, out);
  return out;
}

TEST(JobStreamHex, TemplatesBecomeBytesUpToTheirStopRules) {
  struct Case {
    const char* templ;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"1B02006D01", {0x1B, 0x02, 0x00, 0x6D, 0x01}},
      {"1b02006d01", {0x1B, 0x02, 0x00, 0x6D, 0x01}},
      {"1B02006C80 \n", {0x1B, 0x02, 0x00, 0x6C, 0x80}},  // trailing blanks end it
      {"1B02006C80\t1B", {0x1B, 0x02, 0x00, 0x6C, 0x80}},
      {"1B0", {0x1B}},  // odd last character dropped
      {"1G", {0x20}},   // second digit unchecked: 'G' - 37h = 16
      {"1B\x80"
       "0",
       {0x1B}},  // first character above 7F stops
      {"", {}},
      {"1B02006301"
       "1B02006A10",
       {0x1B, 2, 0, 0x63, 1, 0x1B, 2, 0, 0x6A, 0x10}},
  };
  for (const auto& c : cases) EXPECT_EQ(hexBytes(c.templ), c.bytes) << c.templ;
}

TEST(JobStreamHex, PseudoRecordSetsTheCompression) {
  EXPECT_EQ(jobstream::pseudoCompression("1B02009903"), std::optional<uint8_t>(3));
  EXPECT_EQ(jobstream::pseudoCompression("1B02006403"), std::nullopt);
  EXPECT_EQ(jobstream::pseudoCompression("1B020099"), std::nullopt);
  EXPECT_EQ(jobstream::pseudoCompression("1B 2009903"), std::nullopt);
}

TEST(JobStreamRecords, FramingAndPin) {
  std::vector<uint8_t> out;
  jobstream::appendByteRecord(out, 'o', 3);
  jobstream::appendWordRecord(out, 't', 0x0102);
  jobstream::appendRecord(out, 'C', {});
  EXPECT_EQ(out, (std::vector<uint8_t>{0x1B, 2, 0, 'o', 3, 0x1B, 3, 0, 't', 2, 1, 0x1B, 1, 0, 'C'}));

  std::vector<uint8_t> pin;
  ASSERT_TRUE(jobstream::appendPinRecord("1B05005012345678", "1234", pin));
  EXPECT_EQ(pin, (std::vector<uint8_t>{0x1B, 5, 0, 0x50, '1', '2', '3', '4'}));
  EXPECT_FALSE(jobstream::appendPinRecord("1B0500", "1234", pin));
  EXPECT_FALSE(jobstream::appendPinRecord("1B050050", std::string(25, '1'), pin));

  std::vector<uint8_t> big(jobstream::kMaxRecordData + 1);
  std::vector<uint8_t> none;
  EXPECT_FALSE(jobstream::appendRecord(none, 'h', big));
  EXPECT_TRUE(none.empty());
}

}  // namespace
