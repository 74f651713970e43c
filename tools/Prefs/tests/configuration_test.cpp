/*
 * Runs the whole configuration load against a program folder on disk: the common file first, then
 * the model's definition, then the check with its log. The tests vary the model name or move files
 * away and compare the result, the chosen model folder and what was logged.
 */
#include "prefs_fixture.h"

#include <plat/path.h>
#include <plat/registry.h>
#include <plat/ui/message_box.h>
#include <prefs/configuration.h>

#include <filesystem>

namespace fs = std::filesystem;
namespace sc = plat::ui::script;
using prefs_test::PrefsFixture;

namespace {

// A program folder holding the shipped CFG folder.
class Configuration : public PrefsFixture {
 protected:
  // Works on a copy, so a test can rename files without touching the shipped ones. The program
  // folder is made first because the copy creates only the last folder of its target path.
  void SetUp() override {
    PrefsFixture::SetUp();
    program = root.path() + "/program";
    fs::create_directories(program);
    fs::copy(plat::path::programFolder() + "/CFG", program + "/CFG", fs::copy_options::recursive);
  }
  std::string program;
  prefs::CMfpConfiguration config;
};

}  // namespace

TEST_F(Configuration, ShippedFilesLoadWithoutReports) {
  EXPECT_EQ(config.Load(program, "", true), 1);
  EXPECT_EQ(config.ModelFolder(), program + "/CFG/MFP1/");
  EXPECT_EQ(config.Setting().ModelName, "NORVALENT MFP");
  EXPECT_EQ(config.Common().AppName(), "Device Settings");
  // With nothing to report, no log file is made.
  EXPECT_FALSE(fs::exists(program + "/SETNG_CF.LOG"));
  plat::registry::Key log;
  EXPECT_EQ(plat::registry::Key::open(plat::registry::Hive::LocalMachine, "SOFTWARE\\Norvalent\\Prefs\\Log", log),
            plat::registry::Result::Ok);
}

TEST_F(Configuration, AModelNameOutsideTheCfgFolderFallsBackToTheDefaultModel) {
  // A parent path, an absolute path and the CFG folder itself: each ends at MFP1, as the empty
  // name does.
  for (const char* model : {"../MFP1", "/etc", "."}) {
    prefs::CMfpConfiguration c;
    EXPECT_EQ(c.Load(program, model, false), 1) << model;
    EXPECT_EQ(c.ModelFolder(), program + "/CFG/MFP1/") << model;
  }
}

TEST_F(Configuration, MissingCommonFileEndsAndAMissingModelIsReported) {
  fs::rename(program + "/CFG/MFPSETCM.CFG", program + "/CFG/moved");
  sc::Script script;
  script.messageBox(plat::ui::id::Ok, "File Not Found MFPSETCM.CFG");
  EXPECT_EQ(config.Load(program, "", false), -1);
  // Load stopped at the common file, so neither the model was read nor the check run.
  EXPECT_TRUE(config.Setting().ModelName.empty());
  EXPECT_FALSE(fs::exists(program + "/SETNG_CF.LOG"));

  fs::rename(program + "/CFG/moved", program + "/CFG/MFPSETCM.CFG");
  // One box is enough, as the shipped common file sends the check's reports only to the log.
  script.messageBox(plat::ui::id::Ok, "The settings definition file cannot be opened.");
  prefs::CMfpConfiguration c;
  EXPECT_EQ(c.Load(program, "MFP9", false), -1);
  // The check still runs and its reports go to the log of the program folder.
  const std::string log = prefs_test::slurp(program + "/SETNG_CF.LOG");
  EXPECT_NE(log.find("001:Format Version Not Found\n  File = PREFS.CFG, Section = [General]\t"), std::string::npos);
  EXPECT_EQ(script.unanswered(), 0u);
}
