// Start and end through Adjunct.so, loaded by name, binding the real
// Retouch and the stand-in image file library.
#include <plat/ui/icons.h>
#include <testkit/own_process.h>
#include <testkit/suite_root.h>

#include <QCoreApplication>

#include <fstream>
#include <string>

#include <testkit/adjunct_fixture.h>
#include <testkit/adjunct_builders.h>

namespace {

using adjtest::AdjunctLibrary;
using adjtest::configText;

TEST_F(AdjunctLibrary, OneStartPerProcessAndAnEndForIt) {
  start();
  EXPECT_EQ(init(configPath.c_str()), 0);  // started already: nothing changes
  EXPECT_EQ(exit(), 1);
  EXPECT_EQ(exit(), 0);
  // A new start reads and binds everything again.
  start();
  EXPECT_EQ(exit(), 1);
}

TEST_F(AdjunctLibrary, AProgramWithoutWindowsGetsNoIcons) {
  if (!testkit::inOwnProcess()) return;  // an earlier test may have made the Qt application
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  size_t before = plat::ui::icons::liveCount();
  start();
  EXPECT_EQ(plat::ui::icons::liveCount(), before);
  EXPECT_EQ(exit(), 1);
}

// The bar, print and TWAIN parts are a library of their own, loaded and
// started by the first of their entries; a new start starts them again.
TEST_F(AdjunctLibrary, TheWindowPartsLoadWithTheFirstOfTheirEntries) {
  auto windowsMapped = [] {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
      if (line.find("/AdjunctWnd.so") != std::string::npos) return true;
    }
    return false;
  };
  plat::Library adjunct = plat::Library::load("Adjunct.dll");
  auto places = adjunct.function<uint32_t (*)()>("PluginWndGetNumberOfPluginApplication");
  ASSERT_NE(places, nullptr);
  // The bar's start saves its list of sending places.
  auto listSaved = [] {
    plat::registry::Key key;
    uint32_t count = 0;
    return plat::registry::Key::open(plat::registry::Hive::LocalMachine, adjtest::kComponentKey, key) ==
               plat::registry::Result::Ok &&
           key.queryDword("Number of plug-in application", count) == plat::registry::Result::Ok;
  };
  start();
  EXPECT_FALSE(windowsMapped());
  EXPECT_FALSE(listSaved());
  const uint32_t shown = places();
  EXPECT_TRUE(windowsMapped());
  EXPECT_TRUE(listSaved());
  EXPECT_EQ(exit(), 1);
  start();
  EXPECT_EQ(places(), shown);
  EXPECT_EQ(exit(), 1);
}

TEST_F(AdjunctLibrary, RequiredKeysAndEntriesFailTheStart) {
  struct Case {
    const char* name;
    std::string config;
  } cases[] = {
      {"missing configuration", ""},
      {"no image correction name",
       "[Registry]\r\nManufacturer=RQTN\r\nGroup=Norvalent\r\nName=Common Sub-routines\r\n"
       "[File I/O library]\r\nName=ScribeStandInFull.dll\r\nConfig=Scribe.cfg\r\n"},
      {"empty group",
       "[Registry]\r\nManufacturer=RQTN\r\nGroup=\r\nName=X\r\n[Image correction library]\r\nName=Retouch.dll\r\n"
       "[File I/O library]\r\nName=ScribeStandInFull.dll\r\nConfig=Scribe.cfg\r\n"},
      // An entry that nothing in the library calls is still required.
      {"image file library without ScribeSelectOpenName", configText("ScribeStandInNoSelectOpenName.dll")},
      {"image file library without its last entry", configText("ScribeStandInNoCheckResolution.dll")},
      {"image file library missing", configText("NoSuchLibrary.dll")},
      // Nothing to send as: no image types and no resolutions.
      {"no transfer lists", configText().substr(0, configText().find("[Plug-in window]"))},
      {"no resolutions", configText().substr(0, configText().find("ResolutionListNum"))},
  };
  for (const Case& c : cases) {
    if (c.config.empty()) {
      EXPECT_EQ(init(rootPath("nowhere/Adjunct.cfg").c_str()), 0) << c.name;
    } else {
      writeConfig(c.config);
      EXPECT_EQ(init(configPath.c_str()), 0) << c.name;
    }
    EXPECT_EQ(exit(), 0) << c.name;  // a failed start is no start
  }
  // A failed binding leaves nothing loaded: the next start binds afresh.
  writeConfig(configText());
  start();
}

TEST_F(AdjunctLibrary, BareLibraryNamesResolveInTheProgramFolderOnly) {
  // Without the folder value the stand-in, which is not in the program
  // folder, is not found anywhere else.
  plat::registry::Key key;
  ASSERT_EQ(plat::registry::Key::open(plat::registry::Hive::LocalMachine, adjtest::kComponentKey, key),
            plat::registry::Result::Ok);
  ASSERT_EQ(key.deleteValue("File I/O library path"), plat::registry::Result::Ok);
  EXPECT_EQ(init(configPath.c_str()), 0);
  // Retouch has no folder value either: it is the program folder's.
  setScribeFolder(ADJUNCT_STAND_IN_DIR);
  start();
}

TEST_F(AdjunctLibrary, DebugModeWritesTheStartLineBesideTheConfiguration) {
  std::string log = rootPath("config/adjunct.log");
  start();
  EXPECT_EQ(exit(), 1);
  EXPECT_FALSE(plat::path::exists(log));
  writeConfig(configText("ScribeStandInFull.dll", "1"));
  start();
  std::string text = testkit::readFile(log);
  // "[yyyy/mm/dd hh:mm:ss:mmm]\tCommon sub-routines debug logging\r\n"
  ASSERT_EQ(text.size(), 26u + 33u + 2u) << text;
  EXPECT_EQ(text[0], '[');
  EXPECT_EQ(text[5], '/');
  EXPECT_EQ(text[20], ':');
  EXPECT_EQ(text.substr(24), "]\tCommon sub-routines debug logging\r\n");
  EXPECT_EQ(exit(), 1);
  start();  // the log grows with every start
  EXPECT_EQ(testkit::readFile(log).size(), 2 * text.size());
}

TEST_F(AdjunctLibrary, DrawingOutsideAStartDrawsNothing) {
  const uint8_t red[3] = {255, 0, 0};
  II_MEMBLK item = adjtest::item(II_ITEM_RECT, 0, 0, 0, 0, 4, 4, {adjtest::figure(0, 0, 4, 4, 0, 6, red, 0, red)});
  std::vector<uint8_t> bits(16 * 4, 0xFF);
  IC_IMAGE page{IC_RGB16M, 1, 0, 0, 0, 4, 4, bits.data(), 16, 4};
  IC_PALETTE palette{};
  palette.wImgType = IC_RGB16M;
  RECT area{0, 0, 4, 4};
  auto* it = adjtest::at<II_ANNOITEM>(item);
  EXPECT_EQ(drawItem(1, nullptr, 0, 0, &page, &palette, &area, 0, 0, it), 0);
  start();
  EXPECT_EQ(drawItem(1, nullptr, 0, 0, &page, &palette, &area, 0, 0, it), 1);
  EXPECT_EQ(bits[2], 255);  // red in the blue-green-red pixel
  EXPECT_EQ(exit(), 1);
  std::fill(bits.begin(), bits.end(), 0xFF);
  EXPECT_EQ(drawItem(1, nullptr, 0, 0, &page, &palette, &area, 0, 0, it), 0);
  EXPECT_EQ(bits, std::vector<uint8_t>(64, 0xFF));
  adjtest::releaseItem(item);
}

}  // namespace
