/*
 * Checks the text rules of the configuration reader from the smallest part up: cleaning and
 * splitting one line, then fields, numbers and keys, then sections, ordered insertion and whole
 * files. CfgGrammar calls the static functions of CSentinelConfig on literal text, while CfgLoader
 * writes real files and also reads them through the config object of its fixture. Messages name
 * line numbers, so a line that carries nothing must still keep its place.
 */
#include "sentinel_fixture.h"

#include <plat/file.h>

#include <filesystem>

using sentinel::CSentinelConfig;
using sentinel_test::SentinelFixture;

namespace {

// CleanCfgLine runs first and SplitKeyValue works on its result. The comment test looks at the
// untrimmed line, so a semicolon counts only as the very first character. A single quote stays in
// the value because a pair needs two.
TEST(CfgGrammar, LinesSplitIntoKeyAndValue) {
  struct Row {
    const char* raw;
    const char* key;
    const char* value;
    bool ok;
  };
  const Row rows[] = {
      {"Key\tValue", "Key", "Value", true},
      {"  Key \t\t  Value with  blanks \r", "Key", "Value with  blanks", true},
      {"Key Value", "Key Value", "", true},  // a blank is no separator
      {"Key\tA\tB", "Key", "A\tB", true},    // only the first TAB separates
      {"Key", "Key", "", true},
      {"Key\t\"Quoted\"", "Key", "Quoted", true},
      {"Key\t\"\"", "Key", "", true},
      {"Key\t\"", "Key", "\"", true},
      {"Key\t\"Open only", "Key", "\"Open only", true},
      {"Key\t\"\"Twice\"\"", "Key", "\"Twice\"", true},  // one pair only
      {"Key\t\"In \"side\" it\"", "Key", "In \"side\" it", true},
      {"; Key\tcomment", "", "", false},
      {" ; Key\tno comment", "; Key", "no comment", true},
      {"\x0b\f Key\tV \x0b", "Key", "V", true},
      {"", "", "", false},
  };
  for (const Row& r : rows) {
    // Both start as "x" so that the refused rows also prove that key and value are emptied rather
    // than left as they were.
    std::string key = "x", value = "x";
    const std::string line = CSentinelConfig::CleanCfgLine(r.raw);
    EXPECT_EQ(CSentinelConfig::SplitKeyValue(line, key, value), r.ok) << r.raw;
    EXPECT_EQ(key, r.key) << r.raw;
    EXPECT_EQ(value, r.value) << r.raw;
  }
}

TEST(CfgGrammar, FieldListsNumbersAndVersions) {
  const std::pair<const char*, std::vector<std::string>> lists[] = {
      {"", {}},
      {"A", {"A"}},
      {"A\tB", {"A", "B"}},
      {"A\t\t\tB", {"A", "B"}},  // a run of TABs is one separator
      {"A \t B\t \tC", {"A", "B", "", "C"}},
      {"\tA", {"", "A"}},
      {"A\t", {"A", ""}},  // the last field is always kept
  };
  for (const auto& [value, fields] : lists) {
    // The old entry must vanish, even for an empty value, which gives no field at all. A blank
    // between two TABs breaks the run, so it becomes an empty field of its own, as in the fifth
    // row.
    std::vector<std::string> got{"old"};
    CSentinelConfig::SplitTabFields(value, got);
    EXPECT_EQ(got, fields) << value;
  }

  const std::pair<const char*, int> numbers[] = {
      {"0", 0},
      {"30", 30},
      {"007", 7},
      {"2147483647", 2147483647},
      {"", -1},
      {"-1", -1},
      {"+1", -1},
      {" 1", -1},
      {"1 ", -1},
      {"30s", -1},
      {"1.5", -1},
      {"2147483648", -1},
      {"99999999999999999999", -1},  // beyond 32 bits: illegal
      {"\xEF\xBC\x91", -1},          // a full-width digit is no digit
  };
  for (const auto& [text, expected] : numbers) {
    // Legal numbers are never negative, so -1 in the table stands for a refusal. v starts at the
    // same value, so a refused text must leave no partly read number behind: "30s" may not leave
    // 30.
    int v = -1;
    EXPECT_EQ(CSentinelConfig::ParseDecimal(text, v), expected >= 0) << text;
    EXPECT_EQ(v, expected) << text;
  }

  struct Version {
    const char* text;
    bool ok;
    int major, minor;
  };
  const Version versions[] = {
      {"2", true, 2, 0},      {"2.1", true, 2, 1},           {"10.05", true, 10, 5},
      {"1.0.0", false, 0, 0}, {"1.", false, 0, 0},           {".1", false, 0, 0},
      {"", false, 0, 0},      {"1.a", false, 0, 0},          {"v1", false, 0, 0},
      {"1 .0", false, 0, 0},  {"4294967296.0", false, 0, 0},
  };
  for (const Version& v : versions) {
    // A refused version must leave 0 and 0: "1.a" may not leave a major of 1. The parts are whole
    // numbers, not a decimal fraction, so "10.05" has the minor number 5.
    int major = 0, minor = 0;
    EXPECT_EQ(CSentinelConfig::ParseVersion(v.text, major, minor), v.ok) << v.text;
    EXPECT_EQ(major, v.major) << v.text;
    EXPECT_EQ(minor, v.minor) << v.text;
  }

  const std::pair<const char*, int> keys[] = {
      {"UStatus1", 1},   {"UStatus007", 7}, {"UStatus", -1},   {"ustatus1", -1},
      {"UStatus1a", -1}, {"UStatus-1", -1}, {"XUStatus1", -1},
  };
  // The prefix is matched with case and from the first character, and the rest must be digits to
  // the end. Leading zeros are accepted, so UStatus007 gives 7.
  for (const auto& [key, expected] : keys) {
    int n = -1;
    EXPECT_EQ(CSentinelConfig::ParseUStatusKey(key, n), expected >= 0) << key;
    EXPECT_EQ(n, expected) << key;
  }
  int n = 0;
  EXPECT_TRUE(CSentinelConfig::ParseConfigKey("Config12", n));
  EXPECT_EQ(n, 12);
  EXPECT_FALSE(CSentinelConfig::ParseConfigKey("UStatus1", n));
}

TEST(CfgGrammar, SectionsStartAtTheirFirstHeader) {
  const std::vector<std::string> lines = {
      "",             // 1
      "[Gen]",        // 2
      "[General] x",  // 3: text after the bracket is ignored
      "A\t1",         // 4
      "[General]",    // 5: a second header is never read
      "[general]",    // 6
      "[Last]",       // 7: a header on the last line opens nothing
  };
  struct Row {
    const char* name;
    long index;
    int line;
  };
  for (const Row& r : {Row{"General", 3, 4}, Row{"Gen", 2, 3}, Row{"general", 6, 7}, Row{"Last", -1, 0},
                       Row{"Missing", -1, 0}, Row{"Gene", -1, 0}}) {
    int line = 0;
    EXPECT_EQ(CSentinelConfig::FindSection(lines, r.name, line), r.index) << r.name;
    EXPECT_EQ(line, r.line) << r.name;
  }
  // An opening bracket in the first column is enough; no closing one is asked for.
  EXPECT_TRUE(CSentinelConfig::IsSectionLine("[x"));
  EXPECT_FALSE(CSentinelConfig::IsSectionLine(""));
  EXPECT_FALSE(CSentinelConfig::IsSectionLine(" [x"));
}

TEST(CfgGrammar, InsertByNumberKeepsFileOrderAmongEqualNumbers) {
  std::vector<sentinel::UStatusEntry> list;
  // Equal numbers go behind those already in the list: c lands after b, and e after a.
  for (auto [n, c] : {std::pair{3, "a"}, std::pair{1, "b"}, std::pair{1, "c"}, std::pair{2, "d"}, std::pair{3, "e"},
                      std::pair{0, "f"}})
    CSentinelConfig::InsertByNumber(list, sentinel::UStatusEntry{n, c});
  std::string order;
  for (const auto& e : list) order += std::to_string(e.number) + e.command + " ";
  EXPECT_EQ(order, "0f 1b 1c 2d 3a 3e ");
}

// GoogleTest does not let TEST and TEST_F share a suite name, so the tests that need files have a
// suite of their own.
class CfgLoader : public SentinelFixture {};

TEST_F(CfgLoader, ReadsLinesWholeInUtf8OrShiftJis) {
  std::vector<std::string> lines;
  const std::string longValue(200000, 'x');
  // One file covers a byte order mark before the first header, CR LF line ends, a very long value
  // and a last line without a line end. The comment and the blank line come back as empty strings,
  // which keeps index + 1 equal to the line number in the file.
  const std::string path = write("a.cfg", "\xEF\xBB\xBF[A]\r\n;c\tx\r\n\r\n  K\t" + longValue + "  \r\nlast");
  ASSERT_EQ(CSentinelConfig::LoadCfgLines(path, lines), CSentinelConfig::LinesRead::Ok);
  EXPECT_EQ(lines, (std::vector<std::string>{"[A]", "", "", "K\t" + longValue, "last"}));

  // Shift_JIS: the trail byte 0x5C of U+8868 is no backslash, so the text
  // holds no backslash-r-backslash-n to unescape.
  const std::string sjis = "[ErrorMessage]\nK\t\x95\x5Cr\\n\n";
  ASSERT_EQ(CSentinelConfig::LoadCfgLines(write("b.cfg", sjis), lines), CSentinelConfig::LinesRead::Ok);
  EXPECT_EQ(lines[1], "K\t\xE8\xA1\xA8r\\n");
  // The general lines come first because a read without a complete [General] fails before it
  // reaches the messages.
  EXPECT_TRUE(readCom(sentinel_test::kGeneralLines + sjis));
  ASSERT_EQ(config.ErrorMessages.size(), 1u);
  EXPECT_EQ(config.ErrorMessages[0].text, "\xE8\xA1\xA8r\\n");
}

TEST_F(CfgLoader, FileThatCannotBeOpenedReadsNothing) {
  const std::string missing = root.path() + "/missing.cfg";
  const std::string folder = root.path() + "/folder.cfg";
  std::filesystem::create_directory(folder);
  const std::string locked = write("locked.cfg", sentinel_test::kGeneralLines);
  plat::file::File writer;
  // The writer shares everything, so it is the reader's own open that refuses a file still open
  // for writing.
  ASSERT_EQ(writer.open(locked, plat::file::kReadWrite, plat::file::kShareAll, plat::file::Create::OpenExisting),
            plat::file::Status::Ok);
  for (const std::string& path : {missing, folder, locked}) {
    // A file that is not opened must leave the fields alone, whereas a [General] that is read and
    // found faulty has its fields reset.
    config.FaxReceiveCode = "kept";
    EXPECT_FALSE(config.ReadComData(path)) << path;
    EXPECT_FALSE(config.ReadDevData(path)) << path;
    EXPECT_EQ(config.FaxReceiveCode, "kept");
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Config File Not Found\n" + path, "Config File Not Found\n" + path}));
  }
  writer.close();
  EXPECT_TRUE(config.ReadComData(locked));
}

}  // namespace
