// Dial strings, the number box guard, byte counts in the ANSI code page
// and SQL quoting.
#include <faxtools/ansi_text.h>
#include <faxtools/dial_string.h>
#include <faxtools/fax_database.h>

#include <testkit/suite_root.h>
#include <testkit/tools.h>

#include <gtest/gtest.h>

namespace dispatcher {
namespace {

TEST(DialString, WhichTextsAreDialStrings) {
  struct Case {
    const char* text;
    bool dial;
  } cases[] = {
      {"", true},          {"   ", true},          {"03-1234-5678", true}, {"T,0#*/ s12", true}, {"1s2s3", true},
      {"0123 (home)", false}, {"  0123x", false}, {"+81 3 1234", false},  {"0123.45", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isDialString(c.text), c.dial) << c.text;
}

TEST(DialString, FilterKeepsDialCharactersInOrder) {
  struct Case {
    const char* text;
    const char* filtered;
  } cases[] = {
      {"T,12-#3*s/", "T,12-#3*s/"},  // dial characters stay as they are
      {"+81 (3) 1234 5678", "81312345678"},
      {"03.1234 ext.5", "0312345"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(filterDialString(c.text), c.filtered) << c.text;
  // Numbers differing in blanks or brackets match, in a hyphen they do not.
  EXPECT_EQ(filterDialString("(03) 1234"), filterDialString("031234"));
  EXPECT_NE(filterDialString("03-1234"), filterDialString("031234"));
}

TEST(DialString, TheGuardPutsTheSavedTextBackOnARejectedKey) {
  DialInputGuard guard;
  // A typed sequence: the box text after each key, what remains in the box.
  struct Step {
    const char* typed;
    bool accepted;
    const char* box;
  } steps[] = {
      {"s", false, ""},  // an "s" first is refused; the box goes back to empty
      {"1", true, "1"},     {"1s", true, "1s"},     {"1s2", true, "1s2"},
      {"1s2s", false, "1s2"},  // a second "s"
      {"1s2\b", true, "1s2\b"}, {"1s2x", false, "1s2\b"},
  };
  guard.save("");
  for (const Step& s : steps) {
    std::string box = s.typed;
    EXPECT_EQ(guard.check(box), s.accepted) << s.typed;
    EXPECT_EQ(box, s.box) << s.typed;
    if (s.accepted) guard.save(box);
  }
}

TEST(AnsiText, BytesAreCountedInTheCodePageOfTheCountry) {
  EXPECT_EQ(codePageOfCountry(81), 932u);
  EXPECT_EQ(codePageOfCountry(1), 1252u);
  struct Case {
    const char* text;
    size_t max;
    unsigned codePage;
    const char* left;
  } cases[] = {
      {"日本語", 5, 932, "日本"},  {"日本語", 6, 932, "日本語"}, {"日ab", 3, 932, "日a"},
      {"日ab", 1, 932, ""},        {"ｱｲｳ", 2, 932, "ｱｲ"},         {"café", 4, 1252, "café"},
      {"café", 3, 1252, "caf"},    {"", 3, 932, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(leftAnsiBytes(c.text, c.max, c.codePage), c.left) << c.text << " " << c.max;
  EXPECT_EQ(ansiByteLength(std::nullopt, 932), 0u);
}

TEST(AnsiText, LengthsAgreeWithIconv) {
  testkit::TempFolder folder;
  const std::string text = "FAX送信 ｶﾅ 株式会社 Ω 123";
  const std::string in = folder.path() + "/in.txt", out = folder.path() + "/out.txt";
  ASSERT_TRUE(testkit::writeFile(in, text));
  const testkit::ToolRun run = testkit::runTool({"iconv", "-f", "UTF-8", "-t", "CP932", in}, out);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ansiByteLength(text, 932), testkit::readFile(out).size());
}

TEST(QuoteSql, ApostrophesAreDoubled) {
  struct Case {
    const char* text;
    const char* quoted;
  } cases[] = {{"O'Neil", "O''Neil"}, {"a'b'c", "a''b''c"}, {"plain", "plain"}, {"   ", ""}, {"", ""}, {"'", "''"}};
  for (const Case& c : cases) EXPECT_EQ(quoteSql(c.text), c.quoted) << c.text;
}

}  // namespace
}  // namespace dispatcher
