#pragma once
// Adjunct.so loaded by name as its callers load it, over a fresh suite
// root, with an Adjunct.cfg written for the test and the stand-in image
// file library in the folder the registry names.
#include <gtest/gtest.h>
#include <adjunct/adjunct.h>
#include <plat/library.h>
#include <plat/path.h>
#include <plat/registry.h>
#include <testkit/fixture.h>
#include <testkit/suite_root.h>

#include <string>

#include "static_start.h"

namespace adjtest {

inline const char* kComponentKey = "SOFTWARE\\RQTN\\Norvalent\\Common Sub-routines";

// The configuration every start test begins from; `debug` "1" turns on
// the log, `scribe` names the stand-in variant.
inline std::string configText(const std::string& scribe = "ScribeStandInFull.dll", const std::string& debug = "0") {
  return "[Common sub-routine library]\r\nDebugMode=" + debug +
         "\r\n[Registry]\r\nManufacturer=RQTN\r\nGroup=Norvalent\r\nName=Common Sub-routines\r\n"
         "[Image correction library]\r\nName=Retouch.dll\r\n"
         "[File I/O library]\r\nName=" +
         scribe + "\r\nConfig=Scribe.cfg\r\n" + kTransferListsText;
}

class AdjunctLibrary : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    lib_ = plat::Library::load("Adjunct.dll");
    ASSERT_TRUE(lib_.loaded()) << lib_.error();
    init = lib_.function<decltype(&CommSubRoutinesInit)>("CommSubRoutinesInit");
    exit = lib_.function<decltype(&CommSubRoutinesExit)>("CommSubRoutinesExit");
    draw = lib_.function<decltype(&AnnotationDraw)>("AnnotationDraw");
    drawItem = lib_.function<decltype(&AnnotationItemDraw)>("AnnotationItemDraw");
    lineExtent =
        lib_.function<decltype(&AnnotationCalculateDrawSizeOfLineItem)>("AnnotationCalculateDrawSizeOfLineItem");
    ASSERT_TRUE(init && exit && draw && drawItem && lineExtent);
    configPath = rootPath("config/Adjunct.cfg");
    writeConfig(configText());
    setScribeFolder(ADJUNCT_STAND_IN_DIR);
  }
  void TearDown() override {
    if (exit) {
      while (exit() == 1) {
      }
    }
    lib_.unload();
    SuiteRootTest::TearDown();
  }

  void writeConfig(const std::string& text) {
    ASSERT_TRUE(plat::path::ensureFolder(plat::path::folderOf(configPath)));
    ASSERT_TRUE(testkit::writeFile(configPath, text));
  }
  static void setScribeFolder(const std::string& folder) {
    plat::registry::Key key;
    ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine, kComponentKey, key),
              plat::registry::Result::Ok);
    ASSERT_EQ(key.setString("File I/O library path", folder), plat::registry::Result::Ok);
  }
  // Starts the library; the test fails when it does not start.
  void start() { ASSERT_EQ(init(configPath.c_str()), 1); }

  decltype(&CommSubRoutinesInit) init = nullptr;
  decltype(&CommSubRoutinesExit) exit = nullptr;
  decltype(&AnnotationDraw) draw = nullptr;
  decltype(&AnnotationItemDraw) drawItem = nullptr;
  decltype(&AnnotationCalculateDrawSizeOfLineItem) lineExtent = nullptr;
  std::string configPath;

 private:
  plat::Library lib_;
};

}  // namespace adjtest
