// The Paperdesk.cfg reader over small files, one case a row.
#include <paperdesk/app.h>
#include <plat/text.h>
#include <testkit/suite_root.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

using paperdesk::CPaperdeskApp;

struct Case {
  const char* what;
  std::string file;  // the file's bytes; "<none>" for no file
  const char* section;
  const char* key;
  const char* value;  // what the lookup gives with the default "def"
  // Counts the bytes of the value found, not its characters: the two characters of 表示 give 6. A
  // lookup that falls back gives 0 although "def" has three letters. An empty value also gives 0,
  // so only the text tells those two results apart.
  uint32_t count;
};

// Rows are known to the test runner by position alone, so a row put in the middle renumbers those
// after it. The second byte of the Shift-JIS row is 0x5C, the ASCII backslash, which must be read
// as half of a character. The binary row gives its length of 10 because a plain literal would end
// at its first zero byte.
const Case kCases[] = {
    {"no file", "<none>", "S", "K", "def", 0},
    {"empty file", "", "S", "K", "def", 0},
    {"plain value", "[S]\r\nK=v\r\n", "S", "K", "v", 1},
    {"empty value replaces the default", "[S]\r\nK=\r\n", "S", "K", "", 0},
    {"blanks only read as empty", "[S]\r\nK=   \r\n", "S", "K", "", 0},
    {"key without = keeps the default", "[S]\r\nK value\r\n", "S", "K", "def", 0},
    {"blanks round = dropped, trailing kept", "[S]\r\nK   =  v w  \r\n", "S", "K", "v w  ", 5},
    {"words before = skipped", "[S]\r\nK junk here=v\r\n", "S", "K", "v", 1},
    {"= ; and quotes kept", "[S]\r\nK=a=b;\"c\"\r\n", "S", "K", "a=b;\"c\"", 7},
    {"tab after the key is no separator", "[S]\r\nK\t=v\r\n", "S", "K", "def", 0},
    {"Open is not OpenDustBox", "[File Menu]\r\nOpenDustBox=D\r\nOpen=O\r\n", "File Menu", "Open", "O", 1},
    {"Delete is not DeleteBtnName", "[DustBox Dialog]\r\nDeleteBtnName=B\r\n", "DustBox Dialog", "Delete", "def", 0},
    {"first key line wins", "[S]\r\nK=1\r\nK=2\r\n", "S", "K", "1", 1},
    {"first key line decides even without =", "[S]\r\nK x\r\nK=2\r\n", "S", "K", "def", 0},
    {"only the first section of a name", "[S]\r\nA=1\r\n[S]\r\nK=2\r\n", "S", "K", "def", 0},
    {"a [ line ends the section", "[S]\r\n[not a header\r\nK=v\r\n", "S", "K", "def", 0},
    {"text after ] opens the section", "[S] trailing\r\nK=v\r\n", "S", "K", "v", 1},
    {"blank before [ is no header", " [S]\r\nK=v\r\n", "S", "K", "def", 0},
    {"blank inside the brackets is no header", "[ S]\r\nK=v\r\n", "S", "K", "def", 0},
    {"section names keep their case", "[s]\r\nK=v\r\n", "S", "K", "def", 0},
    {"key names keep their case", "[S]\r\nk=v\r\n", "S", "K", "def", 0},
    {"key on the last CR LF line", "[A]\r\n[S]\r\nX=1\r\nK=last\r\n", "S", "K", "last", 4},
    {"last line without a line end is read", "[S]\r\nK=end", "S", "K", "end", 3},
    {"LF line ends read as CR LF", "[S]\nA=1\nK=v w\n", "S", "K", "v w", 3},
    {"comment lines are only lines", "[S]\r\n;K=c\r\n\r\nK=v\r\n", "S", "K", "v", 1},
    {"Shift-JIS file gives UTF-8", "[S]\r\nK=\x95\x5C\x8E\xA6\r\n", "S", "K", "表示", 6},
    {"binary file gives defaults", std::string("\x00\xff\x01[S]\x00K=v", 10), "S", "K", "def", 0},
};

class ConfigReader : public ::testing::TestWithParam<Case> {};

TEST_P(ConfigReader, ReadsByTheRules) {
  const Case& c = GetParam();
  testkit::TempFolder dir;
  const std::string path = dir.at("Paperdesk.cfg");
  // The marker leaves the path without a file, which is a different case from the row that writes
  // a file of no bytes.
  if (c.file != "<none>") {
    ASSERT_TRUE(testkit::writeFile(path, c.file));
  }
  // A lookup that left the receiver alone on a miss would leave this text behind, so the rows
  // expecting "def" also prove that the default is stored.
  std::string value = "stale";
  EXPECT_EQ(CPaperdeskApp::GetConfigString(c.section, c.key, "def", value, path), c.count);
  EXPECT_EQ(value, c.value);
}

// Test names may hold only letters, digits and underscores, which the row descriptions do not keep
// to, so the index is used. Counting starts at 0: case2 is the plain value row.
INSTANTIATE_TEST_SUITE_P(Cases, ConfigReader, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(ConfigReaderFile, EveryLookupReadsTheFileAnew) {
  testkit::TempFolder dir;
  const std::string path = dir.at("Paperdesk.cfg");
  std::string value;
  ASSERT_TRUE(testkit::writeFile(path, "[S]\r\nK=one\r\n"));
  CPaperdeskApp::GetConfigString("S", "K", "", value, path);
  EXPECT_EQ(value, "one");
  // Both versions are 12 bytes long and are written with no pause between, so the change cannot be
  // told by the file's size.
  ASSERT_TRUE(testkit::writeFile(path, "[S]\r\nK=two\r\n"));
  CPaperdeskApp::GetConfigString("S", "K", "", value, path);
  EXPECT_EQ(value, "two");
}

// A file last changed 2 s or more before it was read is kept for the next
// lookups, and still gives way to a change in place or a replacement; a
// batch of lookups reads the version its first lookup found.
TEST(ConfigReaderFile, AKeptFileGivesWayToAChange) {
  testkit::TempFolder dir;
  const std::string path = dir.at("Paperdesk.cfg");
  std::string value;
  ASSERT_TRUE(testkit::writeFile(path, "[S]\r\nK=one\r\n"));
  // Passes the 2 s limit with 100 ms to spare, so the next lookup finds a file old enough to be
  // kept. Without the wait the checks below would not exercise a kept file.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  {
    const CPaperdeskApp::ConfigBatch batch;
    CPaperdeskApp::GetConfigString("S", "K", "", value, path);
    EXPECT_EQ(value, "one");
    ASSERT_TRUE(testkit::writeFile(path, "[S]\r\nK=two\r\n"));
    // A nested batch must not start a new version: the file already says "two", yet the lookup
    // below still gives "one". Both batches end with the block, and the first lookup after it sees
    // the change.
    const CPaperdeskApp::ConfigBatch inner;
    CPaperdeskApp::GetConfigString("S", "K", "", value, path);
    EXPECT_EQ(value, "one") << "the batch's version";
  }
  CPaperdeskApp::GetConfigString("S", "K", "", value, path);
  EXPECT_EQ(value, "two");
  ASSERT_TRUE(testkit::writeFile(path, "[S]\r\nK=one\r\n"));
  CPaperdeskApp::GetConfigString("S", "K", "", value, path);
  EXPECT_EQ(value, "one");
  ASSERT_TRUE(testkit::writeFile(path, "[S]\r\nK=two\r\n"));
  CPaperdeskApp::GetConfigString("S", "K", "", value, path);
  EXPECT_EQ(value, "two");
  // Replaces the file by renaming another over it, where the steps above rewrote it in place.
  // "six" keeps the length the same again.
  ASSERT_TRUE(testkit::writeFile(dir.at("new.cfg"), "[S]\r\nK=six\r\n"));
  ASSERT_EQ(std::rename(dir.at("new.cfg").c_str(), path.c_str()), 0);
  CPaperdeskApp::GetConfigString("S", "K", "", value, path);
  EXPECT_EQ(value, "six");
}

}  // namespace
