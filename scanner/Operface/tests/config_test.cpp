// The configuration reader against the shipped file and variations of it.
#include "config.h"

#include <gtest/gtest.h>
#include <plat/path.h>
#include <testkit/fixture.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace {

using operface::PanelConfig;
using operface::ReadPanelConfig;

std::string shippedPath() { return plat::path::programFolder() + "/Operface.cfg"; }

// The shipped file as lines without their CR LF.
std::vector<std::string> shippedLines() {
  std::ifstream in(shippedPath(), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  const std::string text = s.str();
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) break;
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

class PanelConfigTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    lines = shippedLines();
    ASSERT_GT(lines.size(), 100u);
  }
  // Replaces (or with nullopt removes) the line of `key` in `section`.
  void set(const std::string& section, const std::string& key, const std::optional<std::string>& line) {
    bool in = false;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].starts_with("[")) in = lines[i] == "[" + section + "]";
      if (!in || !lines[i].starts_with(key + "=")) continue;
      if (line) lines[i] = *line;
      else lines.erase(lines.begin() + std::ptrdiff_t(i));
      return;
    }
    FAIL() << section << " " << key;
  }
  bool read(PanelConfig& c, bool lastLineEnded = true) {
    const std::string path = rootPath("Operface.cfg");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (size_t i = 0; i < lines.size(); ++i) out << lines[i] << (i + 1 < lines.size() || lastLineEnded ? "\r\n" : "");
    out.close();
    return ReadPanelConfig(path, c);
  }
  std::vector<std::string> lines;
};

TEST_F(PanelConfigTest, ShippedFileGivesEveryText) {
  PanelConfig c;
  ASSERT_TRUE(ReadPanelConfig(shippedPath(), c));
  EXPECT_EQ(c.Name, "Norvalent Scan");
  EXPECT_EQ(c.ZoomInMax, 3);
  EXPECT_EQ(c.ParameterWindowWidth, 44);
  EXPECT_EQ(c.OutputSize, " Output size ");
  EXPECT_EQ(c.WidthXHeight, "Width x Height :");
  EXPECT_EQ(c.ImageSize, "Data size :");
  // DefUnit 1: millimetres first.
  EXPECT_EQ(c.Units[0], "mm");
  EXPECT_EQ(c.Units[1], "inch");
  EXPECT_EQ(c.Units[2], "pixel");
  EXPECT_EQ(c.ColorDlg.Saturation, "Saturation");
  EXPECT_EQ(c.MenuHighlightShadow, "&Highlight and shadow...");
  EXPECT_EQ(c.Errors[5], "The device does not answer. Check its cable and power.");
  EXPECT_EQ(c.Errors[9], "The scan failed.");
  EXPECT_EQ(c.SaveError, "The page cannot be saved. Check the disk space and the folder.");
  EXPECT_EQ(c.LinkErrors[1], "No device was found at the set port. Check the port and power.");
  EXPECT_EQ(c.LinkErrors[3], "The port is in use by another program. Close it and try again.");
  EXPECT_EQ(c.VersionCaption1, "About");
  EXPECT_EQ(c.HelpPath, plat::path::programFolder() + "/Operface.hlp");
  EXPECT_EQ(c.SelectMinWidth, 4);
  EXPECT_EQ(c.SelectMoveHeight, 2);
}

// Every key the panel requires fails the read when its line is missing or
// its value empty; the optional ones never do.
TEST_F(PanelConfigTest, EveryRequiredKeyIsRequired) {
  const std::vector<std::string> optional = {"Caption1",        "Caption2",         "Information",    "About1",
                                             "About2",          "DebugMode",        "SelectMinWidth", "SelectMinHeight",
                                             "SelectMoveWidth", "SelectMoveHeight", "SaveFile",       "StackDown",
                                             "NoDevice",        "DeviceError",      "PortInUse",      "PortDenied"};
  const std::vector<std::string> shipped = lines;
  std::string section;
  int required = 0;
  for (const std::string& line : shipped) {
    if (line.starts_with("[")) {
      section = line.substr(1, line.size() - 2);
      continue;
    }
    const std::string key = line.substr(0, line.find('='));
    const bool isOptional = std::find(optional.begin(), optional.end(), key) != optional.end() ||
                            (section == "Scanning Indicater Dialog String" && key == "Caption");
    for (const std::optional<std::string>& change : {std::optional<std::string>{}, std::optional(key + "=")}) {
      lines = shipped;
      set(section, key, change);
      PanelConfig c;
      EXPECT_EQ(read(c), isOptional) << section << " " << key << (change ? " empty" : " missing");
    }
    required += isOptional ? 0 : 1;
  }
  EXPECT_EQ(required, 92);
}

TEST_F(PanelConfigTest, ReaderRules) {
  struct Case {
    const char* what;
    const char* section;
    const char* key;
    std::string line;
    bool ok;
    std::string name;  // the caption's text when read
  };
  const std::string seventy(70, 'x'), threeHundred(300, 'y');
  const Case cases[] = {
      {"blanks around the equals sign", "User Interface Setting", "Name", "Name =  Scan Pad ", true, "Scan Pad "},
      {"70 characters are cut to 64", "User Interface Setting", "Name", "Name=" + seventy, true, std::string(64, 'x')},
      {"300 characters fail the read", "User Interface Setting", "Name", "Name=" + threeHundred, false, ""},
      {"blanks only count as empty", "User Interface Setting", "Name", "Name=   ", false, ""},
      {"a key needs its equals sign", "User Interface Setting", "Name", "Name Scan", false, ""},
      {"a longer key is another key", "User Interface Setting", "Name", "NameX=Scan", false, ""},
  };
  const std::vector<std::string> shipped = lines;
  for (const Case& k : cases) {
    lines = shipped;
    set(k.section, k.key, k.line);
    PanelConfig c;
    EXPECT_EQ(read(c), k.ok) << k.what;
    if (k.ok) {
      EXPECT_EQ(c.Name, k.name) << k.what;
    }
  }
}

TEST_F(PanelConfigTest, SelectSizeAndUnitOrder) {
  const std::vector<std::string> shipped = lines;
  PanelConfig c;
  // A section line with a blank before "]" opens nothing.
  for (std::string& l : lines)
    if (l == "[Select Size]") l = "[Select Size ]";
  ASSERT_TRUE(read(c));
  EXPECT_EQ(c.SelectMinWidth, 0);
  EXPECT_EQ(c.SelectMoveHeight, 0);
  // The last line without CR LF is not seen.
  lines = shipped;
  ASSERT_TRUE(read(c, false));
  EXPECT_EQ(c.SelectMoveWidth, 2);
  EXPECT_EQ(c.SelectMoveHeight, 0);
  // Without the section at all.
  lines.resize(lines.size() - 5);
  ASSERT_TRUE(read(c));
  EXPECT_EQ(c.SelectMinWidth, 0);
  // DefUnit 0: inches first.
  lines = shipped;
  set("User Interface Setting", "DefUnit", "DefUnit=0");
  ASSERT_TRUE(read(c));
  EXPECT_EQ(c.Units[0], "inch");
  EXPECT_EQ(c.Units[1], "mm");
}

TEST(PanelConfigNumbers, ParsedAsThePanelReadsThem) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {{"12", 12}, {"  -7x", -7}, {"+3", 3}, {"abc", 0}, {"", 0}, {"99999999999", 2147483647}};
  for (const Case& k : cases) EXPECT_EQ(operface::ParseNumber(k.text), k.value) << k.text;
}

TEST(PanelConfigFile, MissingFileFails) {
  PanelConfig c;
  c.Name = "old";
  EXPECT_FALSE(ReadPanelConfig("/nonexistent/Operface.cfg", c));
  EXPECT_TRUE(c.Name.empty());
}

}  // namespace
