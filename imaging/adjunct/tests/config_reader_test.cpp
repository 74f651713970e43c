#include <gtest/gtest.h>
#include <testkit/suite_root.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "config_reader.h"

namespace {

struct LookupCase {
  const char* name;
  const char* file;
  const char* section;
  const char* key;
  uint32_t result;
  const char* value;  // what the value holds afterwards ("<default>" when untouched)
};

const LookupCase kLookups[] = {
    {"plain", "[S]\r\nKey=value\r\n", "S", "Key", 5, "value"},
    {"blanks around the equals sign", "[S]\r\nKey  =  v w  \r\n", "S", "Key", 5, "v w  "},
    {"only blanks after the equals sign", "[S]\r\nKey=   \r\n", "S", "Key", 0, ""},
    {"further equals signs stay", "[S]\r\nKey==a=b\r\n", "S", "Key", 4, "=a=b"},
    {"key line without equals sign", "[S]\r\nKey value\r\n", "S", "Key", 0, "<default>"},
    {"key after a tab is not a key", "[S]\r\nKey\t=v\r\n", "S", "Key", 0, "<default>"},
    {"key line starting with a blank", "[S]\r\n Key=v\r\n", "S", "Key", 0, "<default>"},
    {"prefix of another key", "[S]\r\nNameStcName=x\r\nName=y\r\n", "S", "Name", 1, "y"},
    {"first of two keys", "[S]\r\nK=1\r\nK=2\r\n", "S", "K", 1, "1"},
    {"first of two sections", "[S]\r\nA=1\r\n[S]\r\nK=2\r\n", "S", "K", 0, "<default>"},
    {"names are case-sensitive", "[S]\r\nkey=1\r\n", "S", "Key", 0, "<default>"},
    {"section names are case-sensitive", "[s]\r\nKey=1\r\n", "S", "Key", 0, "<default>"},
    {"remark after the header", "[S] ; remark\r\nK=1\r\n", "S", "K", 1, "1"},
    {"blanks inside the brackets", "[ S ]\r\nK=1\r\n", "S", "K", 0, "<default>"},
    {"a lone [ ends the section", "[S]\r\n[\r\nK=1\r\n", "S", "K", 0, "<default>"},
    {"key of the next section", "[S]\r\nA=1\r\n[T]\r\nK=2\r\n", "S", "K", 0, "<default>"},
    {"last line with CR LF", "[S]\r\nK=last\r\n", "S", "K", 4, "last"},
    // Read although the format has CR LF only: LF line ends and a last line
    // without a line end.
    {"last line without a line end", "[S]\r\nK=last", "S", "K", 4, "last"},
    {"LF line ends", "[S]\nA=1\nK=lf\n", "S", "K", 2, "lf"},
    {"missing section", "[T]\r\nK=1\r\n", "S", "K", 0, "<default>"},
    {"empty file", "", "S", "K", 0, "<default>"},
    {"header at the very end", "[S]", "S", "K", 0, "<default>"},
};

TEST(ConfigReader, LooksUpKeysAsTheFormatSays) {
  for (const LookupCase& c : kLookups) {
    std::string value = "<default>";
    EXPECT_EQ(adjunct::findCfgValue(c.file, c.section, c.key, value), c.result) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
  }
}

TEST(ConfigReader, ReadsFilesAndGivesTheDefaultWhenItCannot) {
  testkit::TempFolder folder;
  std::string path = folder.at("Adjunct.cfg");
  ASSERT_TRUE(testkit::writeFile(path, "[Plug-in window]\r\nPlugInPrinterDriver= \r\nTransChkCaption=Go\r\n"));
  std::string value;
  EXPECT_EQ(CommSubReadCfgValue("Plug-in window", "TransChkCaption", "Send", value, path.c_str()), 2u);
  EXPECT_EQ(value, "Go");
  // A switch written with nothing after "=" reads empty, not as its default.
  EXPECT_EQ(ReadConfigValue("Plug-in window", "PlugInPrinterDriver", "1", value, path.c_str()), 0u);
  EXPECT_EQ(value, "");
  EXPECT_EQ(CommSubReadCfgValue("Plug-in window", "Missing", "dflt", value, path.c_str()), 0u);
  EXPECT_EQ(value, "dflt");
  EXPECT_EQ(CommSubReadCfgValue("Plug-in window", "TransChkCaption", "Send", value, folder.at("none.cfg").c_str()), 0u);
  EXPECT_EQ(value, "Send");
  ASSERT_TRUE(testkit::writeFile(path, ""));
  EXPECT_EQ(CommSubReadCfgValue("Plug-in window", "TransChkCaption", "Send", value, path.c_str()), 0u);
  EXPECT_EQ(value, "Send");
  // A folder is no file.
  EXPECT_EQ(CommSubReadCfgValue("S", "K", "d", value, folder.path().c_str()), 0u);
  EXPECT_EQ(value, "d");
}

// A settled file's text is kept from key to key; a change of the file, to
// the same size, or another file is read anew.
TEST(ConfigReader, KeptTextFollowsTheFile) {
  testkit::TempFolder folder;
  std::string path = folder.at("Adjunct.cfg"), other = folder.at("Other.cfg");
  ASSERT_TRUE(testkit::writeFile(path, "[S]\r\nK=old\r\n"));
  ASSERT_TRUE(testkit::writeFile(other, "[S]\r\nK=other\r\n"));
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  std::string value;
  EXPECT_EQ(CommSubReadCfgValue("S", "K", "", value, path.c_str()), 3u);
  EXPECT_EQ(value, "old");
  EXPECT_EQ(CommSubReadCfgValue("S", "K", "", value, other.c_str()), 5u);
  EXPECT_EQ(value, "other");
  EXPECT_EQ(CommSubReadCfgValue("S", "K", "", value, path.c_str()), 3u);
  EXPECT_EQ(value, "old");
  ASSERT_TRUE(testkit::writeFile(path, "[S]\r\nK=new\r\n"));
  EXPECT_EQ(CommSubReadCfgValue("S", "K", "", value, path.c_str()), 3u);
  EXPECT_EQ(value, "new");
  ASSERT_TRUE(testkit::writeFile(path, "[S]\r\nK=now\r\n"));
  EXPECT_EQ(CommSubReadCfgValue("S", "K", "", value, path.c_str()), 3u);
  EXPECT_EQ(value, "now");
  std::filesystem::remove(path);
  EXPECT_EQ(CommSubReadCfgValue("S", "K", "gone", value, path.c_str()), 0u);
  EXPECT_EQ(value, "gone");
}

TEST(ConfigReader, ShippedFileHoldsWhatTheStartNeeds) {
  std::string path = std::string(ADJUNCT_SOURCE_DIR) + "/Adjunct.cfg";
  std::string value;
  struct Key {
    const char* section;
    const char* key;
  } required[] = {{"Registry", "Manufacturer"},         {"Registry", "Group"},        {"Registry", "Name"},
                  {"Image correction library", "Name"}, {"File I/O library", "Name"}, {"File I/O library", "Config"}};
  for (const Key& k : required) {
    EXPECT_GT(CommSubReadCfgValue(k.section, k.key, "", value, path.c_str()), 0u) << k.section << " " << k.key;
  }
  EXPECT_EQ(CommSubReadCfgValue("Common sub-routine library", "DebugMode", "", value, path.c_str()), 1u);
  EXPECT_EQ(value, "0");
}

}  // namespace
