// The one-time duties of a start over a frame with recording panes: the
// management-file and document version-up, and the sample documents.
#include <paperdesk/app.h>
#include <plat/registry.h>

#include <sys/stat.h>

#include "frame_fixture.h"

namespace {

namespace reg = plat::registry;

class Samples : public pdtest::FrameTest {
 protected:
  static uint32_t dword(const char* name, uint32_t def = 0) {
    uint32_t v = def;
    programKey().queryDword(name, v);
    return v;
  }
  // Looks at the result of the query, so a stored 0 differs from a missing value; dword() ignores
  // the result and cannot tell them apart.
  static bool has(const char* name) {
    uint32_t v = 0;
    return programKey().queryDword(name, v) == reg::Result::Ok;
  }
};

TEST_F(Samples, VersionUpRunsWhenTheStoredVersionIsOlder) {
  // Management files are converted when their version is missing or below 65537, documents when
  // theirs is below MajorVer. In the third case 65537 is current but document version 1 is below
  // 2, so only the documents run; in the last, 70000 and 3 are both new enough.
  struct Case {
    const char* majorVer;
    std::optional<uint32_t> management, document;
    bool managementRuns, documentRuns;
  } cases[] = {
      {"1", std::nullopt, std::nullopt, true, false},  // MajorVer 1: documents never converted
      {"2", 65536, 2, true, false},
      {"2", 65537, 1, false, true},
      {"3", 70000, 3, false, false},
  };
  for (const Case& c : cases) {
    // The stored values outlive resetApp(), so each case clears them first. The configuration is
    // also written afresh, since the line "MajorVer=2" is gone once a case has replaced it.
    programKey().deleteValue("Management file version");
    programKey().deleteValue("Document version");
    if (c.management) programKey().setDword("Management file version", *c.management);
    if (c.document) programKey().setDword("Document version", *c.document);
    writeConfig(testkit::readFile(pdtest::shippedConfig()));
    replaceLine("MajorVer=2", std::string("MajorVer=") + c.majorVer);
    frame();
    EXPECT_EQ(app().VersionUpManagementFiles(), 1);
    EXPECT_EQ(!log.starting("VersionUpManagement").empty(), c.managementRuns) << c.majorVer;
    EXPECT_EQ(!log.starting("VersionUpDocuments").empty(), c.documentRuns) << c.majorVer;
    // The version is raised to 65537 but never lowered: 65536 becomes 65537, while 70000 stays.
    EXPECT_EQ(dword("Management file version"), std::max<uint32_t>(65537, c.management.value_or(0)));
    if (std::string(c.majorVer) == "1") {
      EXPECT_FALSE(has("Document version"));
    }
    closeFrame();
    resetApp();
    log.calls.clear();
  }
  // A folder left unconverted keeps the stored version, and the documents
  // wait for their files' names.
  programKey().deleteValue("Management file version");
  programKey().deleteValue("Document version");
  writeConfig(testkit::readFile(pdtest::shippedConfig()));
  // The recording pane now answers the conversion with 0, its failure result, until the entry is
  // erased below.
  log.answers["VersionUpManagement"] = 0;
  frame();
  EXPECT_EQ(app().VersionUpManagementFiles(), 0);
  EXPECT_FALSE(has("Management file version"));
  EXPECT_TRUE(log.starting("VersionUpDocuments").empty());
  closeFrame();
  resetApp();
  log.answers.erase("VersionUpManagement");
  // Without a main window a due conversion fails and the version stays.
  programKey().deleteValue("Management file version");
  // No frame() here, so the settings are loaded directly and no main window exists. The failure
  // answer was erased above, so the 0 that follows comes from the lacking window.
  ASSERT_EQ(app().LoadSettings(), 1);
  EXPECT_EQ(app().VersionUpManagementFiles(), 0);
  EXPECT_FALSE(has("Management file version"));
}

TEST_F(Samples, SamplesOnTheFirstStartOfANewInstallation) {
  // The lists have gaps on purpose: the Desktop counts three documents but names no second, and
  // two subfolders are counted but only one is named. The gaps are passed over without ending the
  // step, as the expected calls show.
  writeConfig(testkit::readFile(pdtest::shippedConfig()) +
              "[Sample Document]\r\nCreateSample=1\r\nNumberOfDocumentsOfDesktop=3\r\nDocumentOfDesktop_1=s1.tif\r\n"
              "DocumentOfDesktop_3=s3.tif\r\nCreateSubFolder=1\r\nNumberOfSubFolders=2\r\nSubFolderName1=Letters\r\n"
              "NumberOfDocumentsOfSubFolder1=1\r\nDocumentOfSubFolder1_1=l1.tif\r\nDeleteSampleDocument=1\r\n");
  const std::string dir = programFolder() + "/";
  for (const char* f : {"s1.tif", "s3.tif", "l1.tif"}) ASSERT_TRUE(testkit::writeFile(dir + f, "x"));
  ::chmod((dir + "s3.tif").c_str(), 0444);  // read-only samples go too
  // The number given to the new folder; it must come back in SelectFolder(7) before the
  // subfolder's document is imported.
  log.answers["CreateFolder"] = 7;
  programKey();  // made by the installation, still without values
  frame();
  app().selection().folder = 5;
  EXPECT_EQ(app().CreateSampleDocument(), 1);
  // The order matters: a folder is selected before its imports, which go to the current folder,
  // and the selection is cleared after them. The last call returns to folder 5, which was selected
  // before the step.
  EXPECT_EQ(log.calls,
            (std::vector<std::string>{"SelectFolder(0)", "Import(" + dir + "s1.tif,1,none,1,0,0)",
                                      "Import(" + dir + "s3.tif,1,none,1,0,0)", "AllUnselection(1)",
                                      "CreateFolder(0,Letters,0)", "SelectFolder(7)",
                                      "Import(" + dir + "l1.tif,1,none,1,0,0)", "AllUnselection(1)",
                                      "SelectFolder(5)"}));
  EXPECT_EQ(dword("Sample document"), 1u);
  for (const char* f : {"s1.tif", "s3.tif", "l1.tif"}) EXPECT_FALSE(plat::path::exists(dir + f)) << f;
  // Once the step ran, never again.
  log.calls.clear();
  // Not even a SelectFolder may be recorded, so the stored mark ends the step before it touches
  // the user's selection.
  app().CreateSampleDocument();
  EXPECT_TRUE(log.calls.empty());
}

TEST_F(Samples, AnUpgradeMakesNoSamplesButRemembersTheStep) {
  writeConfig(testkit::readFile(pdtest::shippedConfig()) +
              "[Sample Document]\r\nCreateSample=1\r\nNumberOfDocumentsOfDesktop=1\r\nDocumentOfDesktop_1=s1.tif\r\n");
  // A stored Desktop path is what tells an installation already in use from a new one, whose key
  // has no values. The step is still marked as done, so a later start does not make the samples
  // either.
  programKey().setString("Desktop Path", "C:\\Desktop\\");
  frame();
  app().CreateSampleDocument();
  EXPECT_TRUE(log.starting("Import").empty());
  EXPECT_EQ(dword("Sample document"), 1u);
}

}  // namespace
