// drvcfg.cfg with the installed registry keys, ParseDecimal and the trace.
#include <scanhost/driver_config.h>
#include "host_fixture.h"
#include "trace.h"

#include <plat/registry.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using scanhost::DriverConfig;
using scanhost::LoadDriverConfig;
using scanhost::ParseDecimal;
using scanhost::SetTrace;
using scanhost::Trace;
using scanhost::TraceLine;
using scanhost::TracePath;
using scanhost::testing::kDriverKey;

// Parsing stops at the first character that does not belong: "1e3" gives 1, and a leading plus or
// blank gives 0 because nothing was read yet. The digit limit counts both sides of the point.
TEST(ParseDecimal, DigitsPointAndNothingElse) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"-12.5", -12.5},
      {"7", 7},
      {".25", 0.25},
      {"+1", 0},
      {" 1", 0},
      {"1e3", 1},
      {"12345678901234567", 123456789012345.0},    // the first 15 digits
      {"123456789012345.7", 123456789012346.0},    // rounded up by the next digit
      {"123456789012345.2", 123456789012345.0},
      {"1.23456789012345678", 1.23456789012345},  // 15 digits in all
      {"", 0},
      {"-", 0},
  };
  // Tight enough to tell the 15th digit from the 16th, or a rounding by 1.
  for (const Case& c : cases)
    EXPECT_NEAR(ParseDecimal(c.text), c.value, std::fabs(c.value) < 10 ? 2e-15 : 1e-3) << c.text;
}

class DriverConfigTest : public scanhost::testing::ScanHostTest {
 protected:
  // Both outputs are blanked first, so a field that a load leaves alone reads as its default and
  // not as the value of an earlier load in the same test.
  int load() {
    setup = {};
    config = DriverConfig{};
    return LoadDriverConfig(setup, config);
  }
  scanner::OperfaceSetupInfo setup{};
  DriverConfig config;
};

TEST_F(DriverConfigTest, TheInstalledDriverReadsWhole) {
  plat::registry::Key settings;
  ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine, std::string(kDriverKey) + "\\Parameteres",
                                        settings),
            plat::registry::Result::Ok);
  settings.setString("Save Directory", "/home/scans");
  // The lower-case name must not be taken for the real one, which is why SaveFileName is expected
  // empty below.
  settings.setString("save file name", "not this one");  // value names compare exactly
  ASSERT_EQ(load(), 1);
  EXPECT_STREQ(setup.Manufacturer, "RQTN");
  EXPECT_STREQ(setup.Name, "QLS Scanner");
  EXPECT_EQ(setup.MajorVersion, 1);
  // The fixture registers the folder without a trailing separator; the loader adds it, and the
  // library paths are built on the result without doubling it.
  EXPECT_EQ(config.DriverDir, folder + "/");
  EXPECT_EQ(config.ManmachineLibPath, folder + "/Operface.dll");
  EXPECT_EQ(config.ProtocolLibPath, folder + "/ScanProto.dll");
  EXPECT_EQ(config.Version, 2);
  EXPECT_EQ(config.SaveDirectory, "/home/scans");
  EXPECT_EQ(config.SaveFileName, "");
  ASSERT_EQ(config.ImageTypes.size(), 3u);
  EXPECT_EQ(config.ImageTypes[2].Type, 22);
  ASSERT_EQ(config.DpmLists.size(), 2u);
  EXPECT_FLOAT_EQ(config.DpmLists[0].Entries[3].YResolution, 15.4f);
  EXPECT_EQ(config.DpiLists[0].Entries[13].XResolution, 600);
  ASSERT_EQ(config.Papers.size(), 3u);
  EXPECT_EQ(config.Papers[1].Name, "Letter");
  EXPECT_EQ(config.Range, 256);
  EXPECT_TRUE(config.Notes.empty());
}

// Each case changes a single key of a good file, so the result can be put down to that key. An
// empty value and a removed key are different inputs: an empty Version still loads as 1.
TEST_F(DriverConfigTest, KeyRules) {
  using Check = bool (*)(const DriverConfig&);
  struct Case {
    const char* what;
    const char* section;
    const char* key;
    std::optional<std::string> value;
    int result;
    // Null where the load is expected to fail, since the test makes no claim about a half-filled
    // configuration.
    Check check;
  };
  // PrescanMode 258 is 0x102, and the field keeps the low byte, 2. Text that is no number becomes
  // 0 without failing the load, while a missing required key fails it.
  const Case cases[] = {
      {"empty Version is 1", "Manmachine Interface", "Version", "", 1,
       [](const DriverConfig& c) { return c.Version == 1; }},
      {"Version 0", "Manmachine Interface", "Version", "0", 1, [](const DriverConfig& c) { return c.Version == 0; }},
      {"empty Preview is absent", "Manmachine Interface", "Preview", "", 0, nullptr},
      {"no Information", "Driver Information", "Information", std::nullopt, 1, nullptr},
      {"no Manufacturer", "Driver Information", "Manufacturer", std::nullopt, 0, nullptr},
      {"a paper count of 0", "Configuration of Paper Size", "SupportNum", "0", 0, nullptr},
      {"the dot/mm lists follow the dot/inch count", "Configuration of dot/mm Resolution List 1", "SupportNum",
       std::nullopt, 0, nullptr},
      {"edge support 2 reads nothing more", "Configuration of Edge Enhancement", "Support", "2", 1,
       [](const DriverConfig& c) { return c.Normal.Max == 0 && c.Saddle.Default == 0; }},
      {"a small number keeps its low bits", "Device Interface", "PrescanMode", "258", 1,
       [](const DriverConfig& c) { return c.PrescanMode == 2; }},
      {"not a number reads 0", "Configuration of Parameter Range", "Steps", "x5", 1,
       [](const DriverConfig& c) { return c.Steps == 0; }},
      {"no Steps", "Configuration of Parameter Range", "Steps", std::nullopt, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case on the shipped file.
    TearDown();
    SetUp();
    setKey(c.section, c.key, c.value);
    EXPECT_EQ(load(), c.result);
    if (c.check) {
      EXPECT_TRUE(c.check(config));
    }
  }
}

TEST_F(DriverConfigTest, EdgeLevelsWithAMissingCoefficient) {
  setKey("Configuration of Edge Enhancement", "Support", "1");
  setKey("Configuration of Edge Enhancement", "NormalMax", "12");
  for (int i = 0; i < 17; ++i) setKey("Configuration of Edge Enhancement", "NormalCoefA" + std::to_string(i), "0.5");
  // Removed after the loop has written all 17, so there is a gap between two present coefficients.
  // Entry 3 must read 0 and entry 4 must keep its own value, not move down into the gap.
  setKey("Configuration of Edge Enhancement", "NormalCoefA3", std::nullopt);
  ASSERT_EQ(load(), 1);
  EXPECT_EQ(config.Normal.Default, 8);
  EXPECT_EQ(config.Normal.Min, 1);
  EXPECT_EQ(config.Normal.Max, 12);
  EXPECT_EQ(config.Saddle.Max, 16);
  EXPECT_FLOAT_EQ(config.Normal.CoefA[2], 0.5f);
  EXPECT_FLOAT_EQ(config.Normal.CoefA[3], 0.0f);
  EXPECT_FLOAT_EQ(config.Normal.CoefA[4], 0.5f);
}

TEST_F(DriverConfigTest, CountsAboveTheRoomAreCut) {
  setKey("Configuration of Color Halftone", "SupportNum", "20");
  // All 20 entries are written in full, so the 15 that remain come from the limit and not from
  // missing keys.
  for (int i = 0; i < 20; ++i) {
    setKey("Configuration of Color Halftone", "Type" + std::to_string(i), "1");
    setKey("Configuration of Color Halftone", "Name" + std::to_string(i), "H" + std::to_string(i));
  }
  ASSERT_EQ(load(), 1);
  EXPECT_EQ(config.ColorHalftones.size(), 15u);
  // Cutting is not an error: the load returns 1 and the cut is reported through Notes.
  ASSERT_EQ(config.Notes.size(), 1u);
  EXPECT_NE(config.Notes[0].find("SupportNum 20 cut to 15"), std::string::npos);
}

TEST_F(DriverConfigTest, DirectoryPaths) {
  plat::registry::Key key;
  ASSERT_EQ(plat::registry::Key::open(plat::registry::Hive::LocalMachine, kDriverKey, key), plat::registry::Result::Ok);
  key.setString("Directory Path", folder + "/");
  ASSERT_EQ(load(), 1);
  EXPECT_EQ(config.DriverDir, folder + "/");  // no second separator
  key.setString("Directory Path", "C:\\Drivers\\Scan");
  ASSERT_EQ(load(), 1);
  // The separator added follows the style of the path, a backslash here and a slash for the folder
  // above.
  EXPECT_EQ(config.DriverDir, "C:\\Drivers\\Scan\\");
  EXPECT_EQ(config.ImageConvLibPath, "C:\\Drivers\\Scan\\Morph.dll");
  // 259 characters: cut so that the separator and the terminator fit.
  key.setString("Directory Path", "/" + std::string(258, 'd'));
  ASSERT_EQ(load(), 1);
  // Of the 259 characters 258 are kept, the separator makes 259 again, and the terminator fills
  // the 260-byte field.
  EXPECT_EQ(config.DriverDir.size(), 259u);
  EXPECT_EQ(config.DriverDir.back(), '/');
  // A value that does not fit 260 bytes fails the enumeration.
  key.setString("Directory Path", std::string(300, 'd'));
  EXPECT_EQ(load(), 0);
  key.deleteValue("Directory Path");
  EXPECT_EQ(load(), 0);  // no folder for the libraries
  // The good folder is put back first, so the failure that follows can come only from the deleted
  // Protocol Control key.
  key.setString("Directory Path", folder);
  plat::registry::deleteTree(plat::registry::Hive::LocalMachine, "SOFTWARE\\RQTN\\Norvalent-QLS\\Protocol Control");
  EXPECT_EQ(load(), 0);
}

// Splits at LF and leaves the CR on each line, so callers can check for it. A file that does not
// exist gives an empty list.
std::vector<std::string> linesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

TEST_F(DriverConfigTest, TraceLines) {
  // Date and time fields are not padded with zeros. Of the three tabs the first is the separator
  // and the other two belong to the text.
  EXPECT_EQ(TraceLine("\t\tx", 2001, 3, 7, 9, 5, 30, 27), "2001/3/7 9:5:30:27\t\t\tx\r\n");
  const std::string longLine = TraceLine(std::string(5000, 'a'), 2026, 12, 31, 23, 59, 59, 999);
  // The time and its tab take 24 characters and CR LF takes 2, so 2021 of the 5000 letters remain.
  EXPECT_EQ(longLine.size(), 2047u);  // the 2048-byte line with its terminator
  EXPECT_TRUE(longLine.ends_with("a\r\n"));

  SetTrace(2, folder + "/");
  Trace("not written");
  EXPECT_TRUE(linesOf(folder + "/Scndrv.log").empty());
  SetTrace(1, "");  // no driver folder: the current directory
  // An empty folder makes TracePath ask for the working directory, which the fixture has set to
  // the driver folder.
  EXPECT_EQ(TracePath(), folder + "/Scndrv.log");
  SetTrace(1, folder + "/");
  // Four writers of 200 lines share one file. If a line were written in pieces, two could mix, and
  // either the count of 800 or the ending of some line would be wrong.
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t)
    writers.emplace_back([t] {
      for (int i = 0; i < 200; ++i) Trace("\t\t[Device I/F] writer " + std::to_string(t) + std::string(300, 'x'));
    });
  for (std::thread& w : writers) w.join();
  // The switch is process-wide, so it is turned off before the file is read and before other tests
  // run.
  SetTrace(0, "");
  const auto lines = linesOf(folder + "/Scndrv.log");
  ASSERT_EQ(lines.size(), 800u);
  for (const std::string& l : lines) {
    EXPECT_NE(l.find("\t\t\t[Device I/F] writer "), std::string::npos) << l;
    EXPECT_TRUE(l.ends_with(std::string(300, 'x') + "\r")) << l;
  }
}

}  // namespace
