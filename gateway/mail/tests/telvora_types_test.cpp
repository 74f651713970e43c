// The send-request value types: the padded copy-out and its status, the
// array's growth and shrinking, and the code checks of the address.
#include <gtest/gtest.h>

#include <vornmapi/TelvoraTypes.h>

#include <cstring>

namespace {

// GetText writes the given length plus one terminator, so the buffer must hold length + 1 bytes:
// length 5 gives "abcde" and a NUL, length 10 gives seven letters and four NULs. The buffer is
// filled with 'x' first so that bytes left unwritten show up.
TEST(TelvoraString, GetTextPadsAndTerminatesAtTheLength) {
  TelvoraString s;
  char buf[16];
  std::memset(buf, 'x', sizeof buf);
  // A string that was not set reports the lack of text by its status, yet still terminates the
  // buffer for the caller.
  EXPECT_EQ(s.GetText(5, buf), TelvoraNoText);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(s.GetBuffer(), nullptr);

  ASSERT_EQ(s.SetText("abcdefg"), TelvoraSuccess);
  std::memset(buf, 'x', sizeof buf);
  EXPECT_EQ(s.GetText(5, buf), TelvoraSuccess);
  // The explicit count makes the comparison include the NUL bytes, which a C-string comparison
  // would stop at.
  EXPECT_EQ(std::string(buf, 6), std::string("abcde\0", 6));
  std::memset(buf, 'x', sizeof buf);
  EXPECT_EQ(s.GetText(10, buf), TelvoraSuccess);
  EXPECT_EQ(std::string(buf, 11), std::string("abcdefg\0\0\0\0", 11));

  TelvoraString c;
  EXPECT_EQ(c.Concatenate("tail"), TelvoraSuccess);  // no text counts as empty
  EXPECT_EQ(c.Concatenate("-end"), TelvoraSuccess);
  EXPECT_STREQ(c, "tail-end");
  // Source and target are the same memory here, so the old text must not be lost before it is
  // copied.
  EXPECT_EQ(c.SetText(c.GetBuffer()), TelvoraSuccess);  // its own text
  EXPECT_STREQ(c, "tail-end");
}

TEST(TelvoraStringArray, GrowsToAnIndexAndShrinksKeepingTheRest) {
  TelvoraStringArray a;
  // Writing to index 3 of an empty array makes four entries; entries 0 to 2 have a null buffer,
  // not an empty text.
  ASSERT_EQ(a.SetText(3, "four"), TelvoraSuccess);
  EXPECT_EQ(a.GetCount(), 4);
  TelvoraString t;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(a.GetText(i, t), TelvoraSuccess);
    EXPECT_EQ(t.GetBuffer(), nullptr) << i;
  }
  ASSERT_EQ(a.SetText(1, "two"), TelvoraSuccess);
  ASSERT_EQ(a.SetListSize(2), TelvoraSuccess);
  EXPECT_EQ(a.GetCount(), 2);
  EXPECT_EQ(a.GetText(2, t), TelvoraBadIndex);
  EXPECT_EQ(a.GetText(-1, t), TelvoraBadIndex);
  // Growing again: the freed texts do not come back.
  ASSERT_EQ(a.SetListSize(4), TelvoraSuccess);
  ASSERT_EQ(a.GetText(3, t), TelvoraSuccess);
  EXPECT_EQ(t.GetBuffer(), nullptr);
  ASSERT_EQ(a.GetText(1, t), TelvoraSuccess);
  EXPECT_STREQ(t, "two");

  TelvoraStringArray copy;
  copy.SetText(0, "old");
  // SetArray replaces the old contents with copies, so the later change to the source does not
  // show in the copy.
  ASSERT_EQ(copy.SetArray(a), TelvoraSuccess);
  EXPECT_EQ(copy.GetCount(), 4);
  a.SetText(1, "changed");
  ASSERT_EQ(copy.GetText(1, t), TelvoraSuccess);
  EXPECT_STREQ(t, "two");
  TelvoraStringArray empty;
  EXPECT_EQ(copy.SetArray(empty), TelvoraSuccess);
  EXPECT_EQ(copy.GetCount(), 0);

  TelvoraSend send;
  TelvoraString subject;
  // Passing on a string without text counts as success and keeps the null buffer.
  EXPECT_EQ(send.SetSubjectString(subject), TelvoraSuccess);
  EXPECT_EQ(send.subject.GetBuffer(), nullptr);
  EXPECT_EQ(send.SetAttachmentsArray(a), TelvoraSuccess);
  EXPECT_EQ(send.attachments.GetCount(), 4);
}

// With flag 0 a hyphen may be followed by hyphens alone: "3--" passes, "3-4" fails, and empty text
// is valid. With flag 1 even "+x" passes and null is refused.
TEST(TelvoraAddress, CodesAreDigitsFollowedOnlyByHyphens) {
  struct Case {
    const char* text;
    int flag;
    int valid;
  } cases[] = {
      {"81", 0, 1},  {"3-", 0, 1},   {"3--", 0, 1},   {"", 0, 1},         {"3-4", 0, 0}, {"-3", 0, 0},
      {"+44", 0, 0}, {"0044", 0, 1}, {nullptr, 0, 0}, {"555-1234", 1, 1}, {"+x", 1, 1},  {nullptr, 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TelvoraAddress::IsValidCode(c.text, c.flag), c.valid) << (c.text ? c.text : "(null)") << " " << c.flag;
  }
  TelvoraAddress a;
  EXPECT_EQ(a.SetCountryCodeString(const_cast<char*>("0044")), TelvoraSuccess);
  EXPECT_EQ(a.SetCountryCodeString(const_cast<char*>("+44")), TelvoraBadCode);
  EXPECT_STREQ(a.countryCode, "0044");  // unchanged
  EXPECT_EQ(a.SetLocalPhoneNumString(const_cast<char*>("555-1234")), TelvoraSuccess);
  EXPECT_EQ(a.SetAreaCodeString(const_cast<char*>("")), TelvoraSuccess);
  EXPECT_STREQ(a.areaCode, "");
}

}  // namespace
