#include <gtest/gtest.h>
#include <plat/mapped_profile.h>
#include <testkit/fixture.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

class MappedProfileTest : public testkit::SuiteRootTest {};

TEST_F(MappedProfileTest, StrictLinesSectionsAndNames) {
  const std::string path = rootPath("Pset.cfg");
  ASSERT_TRUE(testkit::writeFile(path,
                                 "[Port Setup]\r\n"
                                 "Caption=Port settings\r\n"
                                 "CaptionX=wrong\r\n"
                                 "Blank   =   spaced value\r\n"
                                 "Empty=\r\n"
                                 "Tab\tvalue\r\n"
                                 "[Port]\r\n"
                                 "NumOfPort=2\r\n"
                                 "Long=0123456789\r\n"
                                 "[Other]\r\n"
                                 "Caption=other\r\n"
                                 "Last=unseen"));
  struct Case {
    const char* section;
    const char* key;
    uint32_t size;
    const char* value;  // what the buffer holds
    uint32_t length;
  };
  const Case cases[] = {
      {"Port Setup", "Caption", 256, "Port settings", 13},
      {"Port Setup", "Blank", 256, "spaced value", 12},
      {"Port Setup", "Tab", 256, "value", 5},
      {"Port Setup", "Empty", 256, "", 0},
      {"Port Setup", "caption", 256, "dflt", 0},     // case counts
      {"port setup", "Caption", 256, "dflt", 0},     // in section names too
      {"Port Setup", "NumOfPort", 256, "dflt", 0},   // another section's key
      {"Port", "NumOfPort", 256, "2", 1},
      {"Port", "Long", 11, "dflt", 0},               // needs size - 1 characters
      {"Port", "Long", 12, "0123456789", 10},
      {"Other", "Caption", 256, "other", 5},
      {"Other", "Last", 256, "dflt", 0},             // no CR LF behind it
      {"Missing", "Caption", 256, "dflt", 0},
  };
  for (const Case& c : cases) {
    char buffer[256];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(plat::profile::getMappedString(c.section, c.key, "dflt", buffer, c.size, path), c.length)
        << c.section << "/" << c.key;
    EXPECT_STREQ(buffer, c.value) << c.section << "/" << c.key;
  }
  char small[3];
  EXPECT_EQ(plat::profile::getMappedString("Port Setup", "None", "default", small, sizeof small, path), 0u);
  EXPECT_STREQ(small, "de");
  char buffer[16];
  EXPECT_EQ(plat::profile::getMappedString("Port", "NumOfPort", "d", buffer, sizeof buffer, rootPath("none.cfg")), 0u);
  EXPECT_STREQ(buffer, "d");
}

// The scanner's reader: a value may fill the buffer, a key needs its "=",
// and an empty or blank value is not set.
TEST_F(MappedProfileTest, ScannerRulesNeedTheEqualsAndAValue) {
  const std::string path = rootPath("drvcfg.cfg");
  ASSERT_TRUE(testkit::writeFile(path,
                                 "[Driver Information]\r\n"
                                 "Name=Scan  \r\n"
                                 "Spaced = after = first\r\n"
                                 "Blank=   \r\n"
                                 "Empty=\r\n"
                                 "NoEquals value\r\n"
                                 "Long=0123456789\r\n"
                                 "[Driver Information 2]\r\n"
                                 "Name=second\r\n"));
  struct Case {
    const char* key;
    uint32_t size;
    const char* value;
    uint32_t length;
  };
  const Case cases[] = {
      {"Name", 260, "Scan  ", 6},           // blanks at the end stay
      {"Spaced", 260, "after = first", 13},  // from the first "="
      {"Blank", 260, "dflt", 0},
      {"Empty", 260, "dflt", 0},
      {"NoEquals", 260, "dflt", 0},
      {"Long", 11, "0123456789", 10},  // size - 1 characters fit
      {"Long", 10, "dflt", 0},
  };
  for (const Case& c : cases) {
    char buffer[260];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(plat::profile::getMappedString("Driver Information", c.key, "dflt", buffer, c.size, path,
                                             plat::profile::kScannerCfgRules),
              c.length)
        << c.key << "/" << c.size;
    EXPECT_STREQ(buffer, c.value) << c.key << "/" << c.size;
  }
}

// The one section finder of the strict readers, both line ends; the index
// of a text's sections finds what the text's own search finds.
TEST(CfgSectionBody, FirstHeaderToTheNextBracketLine) {
  struct Case {
    const char* text;
    const char* section;
    bool lineFeedEnds;
    const char* body;  // nullptr: no section
  } cases[] = {
      {"[A]\nk=1\n[B]\nk=2\n", "A", true, "k=1\n"},
      {"[A]\r\nk=1\r\n[B]\r\nk=2\r\n", "B", true, "k=2\r\n"},
      {"[A]x\nk=1\n[A]\nk=2\n", "A", true, "k=1\n"},         // the first header, text after "]" ignored
      {"[A]\nk=1\n[bad header\nk=2\n", "A", true, "k=1\n"},  // any "[" line ends it
      {"[A]\nk=1", "A", true, "k=1"},                         // a last line without its end
      {"k=0\n[A]", "A", true, ""},                            // the header ends the text
      {"[A]\n[B]\n", "A", true, ""},
      {"[a]\nk=1\n", "A", true, nullptr},                     // names compare exactly
      {" [A]\nk=1\n", "A", true, nullptr},
      {"x\n[A]\r\nk=1\n[B]\r\n", "A", false, nullptr},      // with CR LF only, "x\n[A]" is one line
      {"[A]\r\nk=1\n[B]\r\nk=2\r\n", "A", false, "k=1\n[B]\r\nk=2\r\n"},
      {"[A]\nk=1\n[A]]\nk=2\n[B]\n", "A]", true, "k=2\n"},    // a "]" in the name
      {"[B]\nk=1\n[A]\n", "A", true, ""},                      // the last header ends with the text
      {"", "A", true, nullptr},
  };
  for (const Case& c : cases) {
    const auto body = plat::profile::cfgSectionBody(c.text, c.section, c.lineFeedEnds);
    const auto indexed = plat::profile::CfgSectionIndex(c.text, c.lineFeedEnds).body(c.section);
    if (!c.body) {
      EXPECT_FALSE(body) << c.text;
      EXPECT_FALSE(indexed) << c.text;
    } else {
      ASSERT_TRUE(body) << c.text;
      EXPECT_EQ(*body, c.body) << c.text;
      ASSERT_TRUE(indexed) << c.text;
      EXPECT_EQ(*indexed, c.body) << c.text;
    }
  }
}

// Files read line by line: each header line selects the first section it
// opens; one that opens none keeps or ends the section, as the file's rule says.
TEST(CfgSectionAfter, FirstOpenedSectionOrTheFilesRuleForOthers) {
  using plat::profile::UnknownHeader;
  constexpr std::string_view headers[] = {"[General]", "[Item]", "[ItemList]"};
  struct Case {
    const char* line;
    int current;
    UnknownHeader unknown;
    int section;
  } cases[] = {
      {"[General]", -1, UnknownHeader::EndsSection, 0},
      {"[Item] ; comment", 0, UnknownHeader::EndsSection, 1},  // text after "]" ignored
      {"[ItemList]", 0, UnknownHeader::KeepsSection, 2},       // "[Item]" does not begin it
      {"[general]", 1, UnknownHeader::KeepsSection, 1},        // names compare exactly
      {"[general]", 1, UnknownHeader::EndsSection, -1},
      {"[Item", 2, UnknownHeader::KeepsSection, 2},
      {"[", -1, UnknownHeader::KeepsSection, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(plat::profile::cfgSectionAfter(c.line, headers, c.current, c.unknown), c.section) << c.line;

  const std::vector<std::string> lines = {"k=0", "[A]x", "k=1", "[A]", "[B]"};
  EXPECT_EQ(plat::profile::cfgSectionLine(lines, "A"), 1u);  // the first header of the name
  EXPECT_EQ(plat::profile::cfgSectionLine(lines, "B"), 4u);
  EXPECT_FALSE(plat::profile::cfgSectionLine(lines, "k"));
  EXPECT_FALSE(plat::profile::cfgSectionLine({}, "A"));
}

}  // namespace
