/*
 * Checks the rules by which a value is accepted before it goes to the device. A rule is chosen by
 * its type name, and one call takes the value, that name and two numbers that only some rules use.
 * A table runs the rules that look at characters or format with the same two numbers; a separate
 * test varies the numbers for the rules that depend on them.
 */
#include <gtest/gtest.h>
#include <toollib/value_check.h>

using toollib::CMfpValueCheck;

// Case and trailing blanks count: a name that is nearly right is not a type name.
TEST(ValueCheck, TypeNamesAreExact) {
  EXPECT_TRUE(CMfpValueCheck::IsTypeName("FIND_CHAR_JPN_OR_JIS8"));
  EXPECT_TRUE(CMfpValueCheck::IsTypeName("JIS8ANK"));
  EXPECT_FALSE(CMfpValueCheck::IsTypeName("digit"));
  EXPECT_FALSE(CMfpValueCheck::IsTypeName("DIGIT "));
  EXPECT_FALSE(CMfpValueCheck::IsTypeName(""));
}

// Several rules look at form and not at meaning. FLOAT accepts "-1.2.3", NUMBER a lone sign, and
// IP_ADDRESS wants four groups of one to three digits, so 999 passes and 1234 does not.
// JIS8_OR_C6226 takes text wholly of one kind or the other: "abc" and "漢字" pass, "a漢" fails. An
// unknown type still refuses characters the device has no code for.
TEST(ValueCheck, EachTypeOnPassingAndFailingValues) {
  struct Case {
    const char* type;
    const char* value;
    bool passes;
  } cases[] = {
      {"ALPHA", "abcXYZ", true},      {"ALPHA", "ab1", false},        {"ALPHA", "ｶ", false},
      {"ALPHA", "", true},            {"C6226", "漢字", true},         {"C6226", "漢a", false},
      {"C6226", "ｶ", false},          {"CHAR_ID", "A1ｶ", true},        {"CHAR_ID", "A-1", false},
      {"DDHHMM", "31:23:59", true},   {"DDHHMM", "00:12:00", false},  {"DDHHMM", "05:1230", false},
      {"DDHHMM", "32:00:00", false},  {"DIAL", "03-1234 #*/", true},  {"DIAL", "03,1234", false},
      {"DIGIT", "0123", true},        {"DIGIT", "12a", false},        {"DIGIT", "１", false},
      {"FLOAT", "-1.2.3", true},      {"FLOAT", "+.5", true},         {"FLOAT", "1e3", false},
      {"HHMM", "23:59", true},        {"HHMM", "24:00", false},       {"HHMM", "9:05", false},
      {"HHMM", "12:60", false},       {"HHMM", "1230", false},        {"JIS7", "a~ !", true},
      {"JIS7", "ｶ", false},           {"JIS7AN", "a1", true},         {"JIS7AN", "a 1", false},
      {"JIS8", "aｶ!", true},          {"JIS8", "a漢", false},          {"JIS8ANK", "ｶ1", true},
      {"JIS8ANK", "ｶ!", false},       {"JIS8_OR_C6226", "abc", true}, {"JIS8_OR_C6226", "漢字", true},
      {"JIS8_OR_C6226", "a漢", false}, {"NUMBER", "-", true},          {"NUMBER", "+12", true},
      {"NUMBER", "1-2", false},       {"NUMBER_ID", "+81 3", true},   {"NUMBER_ID", "81-3", false},
      {"PB_CODE", "12*#", true},      {"PB_CODE", "12-", false},      {"FIND_CHAR_JPN", "あわ", true},
      {"FIND_CHAR_JPN", "を", false},  {"FIND_CHAR_JPN", "a", false},  {"FIND_CHAR_JPN_OR_JIS8", "abc", true},
      {"FIND_CHAR_JPN_OR_JIS8", "漢", false},                          {"FIND_CHAR_1", "a", true},
      {"FIND_CHAR_1", "漢", true},    {"FIND_CHAR_1", "ab", false},   {"FIND_CHAR_1", "", false},
      {"IP_ADDRESS", "192.168.0.1", true},                            {"IP_ADDRESS", "999.1.1.1", true},
      {"IP_ADDRESS", "192.168.1", false},                             {"IP_ADDRESS", "1.2.3.1234", false},
      {"IP_ADDRESS", "1..3.4", false},                                {"IP_ADDRESS", " 1 .2.3.4", true},
      {"MIN_MAX", "anything", true},  {"UNKNOWN", "anything", true},
      // Characters with no JIS X 0208 code: the device's JIS text cannot carry them.
      {"C6226", "ÄÖÜ", false},        {"C6226", "①", false},          {"C6226", "αβ", true},
      {"JIS8_OR_C6226", "ÄÖÜ", false}, {"JIS8_OR_C6226", "漢€", false}, {"JIS8_OR_C6226", "Ωμ", true},
      // Characters with no code in the device's code page, under checks that
      // otherwise take any text.
      {"MIN_MAX", "Café", false},     {"UNKNOWN", "a€", false},       {"FULL_SIZE", "漢\U0001F600", false},
      {"MIN_MAX", "①ｶ漢", true},
  };
  // The same 10 and 1 go to each row. The empty ALPHA value passes in spite of the 1, which makes
  // a value required only under NEED.
  for (const Case& c : cases)
    EXPECT_EQ(CMfpValueCheck::Check(c.value, c.type, 10, 1) != 0, c.passes) << c.type << " \"" << c.value << "\"";
}

// NEED refuses an empty value only when the last argument is 1. FULL_SIZE wants exactly the given
// number of bytes or nothing at all: with 4, "1234" and the empty value pass and "123" fails.
TEST(ValueCheck, NeedAndFullSizeUseTheirArguments) {
  EXPECT_FALSE(CMfpValueCheck::Check("", "NEED", 0, 1));
  EXPECT_TRUE(CMfpValueCheck::Check("", "NEED", 0, 0));
  EXPECT_TRUE(CMfpValueCheck::Check("x", "NEED", 0, 1));
  EXPECT_TRUE(CMfpValueCheck::Check("1234", "FULL_SIZE", 4, 0));
  EXPECT_TRUE(CMfpValueCheck::Check("", "FULL_SIZE", 4, 0));
  EXPECT_FALSE(CMfpValueCheck::Check("123", "FULL_SIZE", 4, 0));
  EXPECT_TRUE(CMfpValueCheck::Check("漢字", "FULL_SIZE", 4, 0)) << "double-byte characters count two bytes";
}
