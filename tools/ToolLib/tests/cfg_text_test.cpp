#include <gtest/gtest.h>
#include <plat/text.h>
#include <toollib/cfg_text.h>

#include <string>
#include <vector>

using toollib::CMfpCfgLine;
using Parts = std::vector<std::string>;

TEST(CfgLine, KeyValueAndQuotedValue) {
  struct Case {
    const char* line;
    const char* key;
    const char* value;
    const char* quoted;
  } cases[] = {
      {"  Title  =  \"Device Settings\"  ", "Title", "\"Device Settings\"", "Device Settings"},
      {"a=b=c", "a", "b=c", ""},
      {"  no equals here ", "no equals here", "", ""},
      {"k=\"A\"B\"C\"", "k", "\"A\"B\"C\"", "A\"B\"C"},
      {"k=\" keeps blanks \"", "k", "\" keeps blanks \"", " keeps blanks "},
      {"k=\"only one", "k", "\"only one", ""},
      {"\"q\"", "\"q\"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CMfpCfgLine::GetKey(c.line), c.key) << c.line;
    EXPECT_EQ(CMfpCfgLine::GetValue(c.line), c.value) << c.line;
    EXPECT_EQ(CMfpCfgLine::GetQuotedValue(c.line), c.quoted) << c.line;
  }
}

TEST(CfgText, SplitCommaTrimsAndStripsEveryQuote) {
  Parts p;
  EXPECT_EQ(toollib::MfpSplitComma("", p, true), 0);
  EXPECT_EQ(toollib::MfpSplitComma(" x , y ", p, false), 2);
  EXPECT_EQ(p, (Parts{"x", "y"}));
  EXPECT_EQ(toollib::MfpSplitComma("a,,b,", p, false), 4);
  EXPECT_EQ(p, (Parts{"a", "", "b", ""}));
  toollib::MfpSplitComma("\"\"two\"\", \"x\"", p, true);
  EXPECT_EQ(p, (Parts{"two", "x"}));
  toollib::MfpSplitComma("\"\"two\"\"", p, false);
  EXPECT_EQ(p, (Parts{"\"\"two\"\""}));
}

TEST(CfgText, SplitEscapedHonoursBackslashesAndOnePairOfQuotes) {
  struct Case {
    const char* text;
    Parts parts;
  } cases[] = {
      {"a\\,b,c", {"a,b", "c"}},
      {"a\\\\,b", {"a\\", "b"}},
      {" \"\"x\"\" , \"y\" ", {"\"x\"", "y"}},
      {"\"", {"\""}},
      {"a,", {"a", ""}},
      {"a\\", {"a"}},
      {"表,\\表", {"表", "表"}},
  };
  for (const Case& c : cases) {
    Parts p{"stale"};
    EXPECT_EQ(toollib::MfpSplitEscaped(c.text, p, true), static_cast<int>(c.parts.size())) << c.text;
    EXPECT_EQ(p, c.parts) << c.text;
  }
  Parts p;
  EXPECT_EQ(toollib::MfpSplitEscaped("", p, true), 0);
}

TEST(CfgText, EscapedFieldsStopAtTheirLimitOnACharacterBoundary) {
  Parts p;
  std::string kana;
  for (int i = 0; i < 1000; ++i) kana += "あ";  // 3 bytes each
  toollib::MfpSplitEscaped("x" + kana + ",next", p, false);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].size(), 1 + 682 * 3u);
  EXPECT_TRUE(plat::text::isUtf8(p[0]));
  EXPECT_EQ(p[1], "next");
  toollib::MfpSplitEscaped(std::string(5000, 'a'), p, false);
  EXPECT_EQ(p[0].size(), toollib::kMaxFieldBytes);
}

TEST(CfgText, UnescapeCrLfAndDoubleByteClasses) {
  std::string s = "line1\\nline2\\r\\n\\t";
  toollib::MfpUnescapeCrLf(s);
  EXPECT_EQ(s, "line1\nline2\r\n\\t");

  EXPECT_FALSE(toollib::MfpIsAllDoubleByte(""));
  EXPECT_TRUE(toollib::MfpIsAllDoubleByte("漢字かな"));
  EXPECT_FALSE(toollib::MfpIsAllDoubleByte("漢字a"));
  EXPECT_FALSE(toollib::MfpIsAllDoubleByte("ｶﾅ"));  // half-width katakana take one byte
  EXPECT_EQ(toollib::MfpCodePageLength("aｶ漢"), 4u);
}

TEST(CfgText, FileLinesLoseTheirLineEndsAndLongLinesAreCut) {
  Parts lines;
  toollib::MfpSplitCfgText("\xEF\xBB\xBF" "a\r\nb\n\nlast", lines);
  EXPECT_EQ(lines, (Parts{"a", "b", "", "last"}));

  toollib::MfpSplitCfgText(std::string(4093, 'x') + "\n" + std::string(4094, 'y') + "\n", lines);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].size(), 4093u);
  EXPECT_EQ(lines[1].size(), 4094u);
  EXPECT_EQ(lines[2], "");

  // A file in the Japanese code page reads as UTF-8; its trail bytes are
  // no backslashes.
  toollib::MfpSplitCfgText(plat::text::toShiftJis("k=\"表示\"\n"), lines);
  EXPECT_EQ(lines, (Parts{"k=\"表示\""}));
}
