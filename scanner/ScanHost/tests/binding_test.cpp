// Binding the four part libraries by the names of drvcfg.cfg.
#include <scanhost/driver_config.h>
#include "host_fixture.h"
#include <scanhost/part_libraries.h>

#include <gtest/gtest.h>

namespace {

using scanhost::DriverConfig;
using scanhost::LoadDriverConfig;
using scanhost::PartLibraries;

// Runs the two steps of a start, configuration and then binding, on blank structures each time, so
// a case cannot pass on values left by the one before.
class BindingTest : public scanhost::testing::ScanHostTest {
 protected:
  int bind() {
    setup = {};
    config = DriverConfig{};
    // -1 keeps a configuration that did not load apart from the 0 of a failed bind; the cases
    // expect 0, so a broken drvcfg.cfg cannot pass for a refused library.
    if (LoadDriverConfig(setup, config) != 1) return -1;
    return libs.Bind(config);
  }
  scanner::OperfaceSetupInfo setup{};
  DriverConfig config;
  PartLibraries libs;
};

TEST_F(BindingTest, TheInstalledDriverBindsAllFour) {
  ASSERT_EQ(bind(), 1);
  EXPECT_TRUE(libs.Bound());
  EXPECT_NE(libs.panel.MsgProc, nullptr);
  EXPECT_NE(libs.protocol.GetDevStatus, nullptr);
  EXPECT_NE(libs.imageFile.SelectSaveName, nullptr);
  EXPECT_NE(libs.conversion.GetPalette, nullptr);
  // No connection is open: ScanProto answers as it must.
  EXPECT_EQ(libs.protocol.GetDevStatus(), -7);
  libs.Release();
  EXPECT_EQ(libs.panel.SetUp, nullptr);
}

TEST_F(BindingTest, AMissingEntryOrLibraryBindsNothing) {
  struct Case {
    const char* what;
    const char* panel;      // stand-in linked as Operface.so
    const char* imageFile;  // stand-in linked as ScanFiles.so, or null for the shipped one
    const char* version;
    const char* morphName;
    int result;
  };
  const Case cases[] = {
      {"a version-1 panel without its message entry binds", "OperfaceStandInV1.so", nullptr, "1", "Morph.dll", 1},
      {"the same panel as version 2 does not", "OperfaceStandInV1.so", nullptr, "2", "Morph.dll", 0},
      {"an image file library without ScribeReadColorMap", "OperfaceStandIn.so", "ScanImageFileNoReadMap.so", "2",
       "Morph.dll", 0},
      {"a conversion library that is not there", "OperfaceStandIn.so", nullptr, "2", "NoMorph.dll", 0},
      {"a conversion library that is no library", "OperfaceStandIn.so", nullptr, "2", "drvcfg.cfg", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    linkTestLibrary(c.panel, "Operface.so");
    // A null name leaves the link the fixture made, so the case differs from a good installation
    // in one place.
    if (c.imageFile) linkTestLibrary(c.imageFile, "ScanFiles.so");
    setKey("Manmachine Interface", "Version", c.version);
    setKey("Image Conversion/Correction", "Name", c.morphName);
    EXPECT_EQ(bind(), c.result);
    // Bound() has to agree with the result, so a caller may ask either.
    EXPECT_EQ(libs.Bound(), c.result == 1);
    if (c.result == 0) {
      // Every entry is cleared again: nothing bound stays behind.
      EXPECT_EQ(libs.panel.SetUp, nullptr);
      EXPECT_EQ(libs.protocol.Start, nullptr);
      EXPECT_EQ(libs.imageFile.OpenFile, nullptr);
    }
    libs.Release();
    TearDown();
    SetUp();
  }
}

}  // namespace
