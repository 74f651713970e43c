/*
 * Checks how the common configuration is read from text and how a separate check reports the keys
 * it lacks. A test builds a text, usually from the shipped file, and has the fixture's `common`
 * object read it; `check` then works on what that object holds. Reports are compared through the
 * log and, where the configuration asks for them, through message boxes. Box answers are queued in
 * a script before the call that opens the boxes, so order matters in those tests.
 */
#include "prefs_fixture.h"

#include <plat/path.h>
#include <plat/ui/message_box.h>

#include <filesystem>

namespace sc = plat::ui::script;
using prefs_test::PrefsFixture;
using prefs_test::slurp;
using prefs_test::spill;

namespace {

std::string shippedCommon() { return slurp(plat::path::programFolder() + "/CFG/MFPSETCM.CFG"); }

// The shipped file with the lines that begin with one of `drop` removed.
std::string shippedWithout(std::initializer_list<std::string_view> drop) {
  // Matching is by line start, in whatever section the line stands: "Title=" drops the Title line
  // of each section, while "ReceiveTimeOut" leaves "BinaryReceiveTimeOut" in place.
  std::string out;
  std::istringstream in(shippedCommon());
  for (std::string line; std::getline(in, line);) {
    bool skip = false;
    for (std::string_view d : drop) skip = skip || line.starts_with(d);
    if (!skip) out += line + "\n";
  }
  return out;
}

class CommonCfg : public PrefsFixture {
 protected:
  // Goes through a real file in the test's folder, so the reading from disk is tested too. Returns
  // what Read gives: 1 when the file was read, -1 when not.
  int readCommon(const std::string& text) {
    spill(folder + prefs::kCommonCfgName, text);
    return common.Read();
  }
};

}  // namespace

TEST_F(CommonCfg, ShippedFileReadsAndChecksClean) {
  ASSERT_EQ(readCommon(shippedCommon()), 1);
  // With a device name given the check also wants ListRegKey, so the clean result covers that key
  // as well.
  check.SetDeviceNameGiven(true);
  EXPECT_TRUE(check.CheckCommon());
  EXPECT_TRUE(logRecords().empty());
  EXPECT_EQ(common.AppName(), "Device Settings");
  EXPECT_EQ(common.Get("MainWindow", "StartString"), "Starting the device settings editor.\nPlease wait...");
  EXPECT_EQ(common.Get("General", "AddrsRegKey"), "SOFTWARE\\Norvalent\\Dialbook");
  EXPECT_EQ(common.Get("IPCInfomation", "MaxBufferSize"), "64");
  EXPECT_EQ(common.ReceiveTimeOutRead(), 1);
  EXPECT_EQ(common.AutoCreateRegistry(),
            (std::vector<std::string>{"SOFTWARE\\Norvalent\\Prefs,ServiceMan,",
                                      "SOFTWARE\\Norvalent\\Prefs\\Log,FileName,SETNG_EN.LOG"}));
  EXPECT_FALSE(common.ErrorDisplay());
}

TEST_F(CommonCfg, KeysMatchByPrefixHeadersByPrefixAndRepeatsOverwrite) {
  readCommon(
      "junk=before any section\n"
      "[MainWindow] trailing words\n"
      "TitleWithMoreLetters=\"First\"\n"
      "Title=\"Second\"\n"
      "[NoSuchSection]\n"
      "CompanyName=\"still MainWindow\"\n"
      "; Title=\"comment\"\n"
      "[ErrorMessage]\n"
      "PrefsFileOpen=\"Line one\\nLine two\\r\"\n"
      "Unknown=\"ignored\"\n");
  // Both Title lines belong to [MainWindow], and the later one wins.
  EXPECT_EQ(common.Get("MainWindow", "Title"), "Second");
  // The unknown header did not end [MainWindow], so the key after it still landed there.
  EXPECT_EQ(common.Get("MainWindow", "CompanyName"), "still MainWindow");
  EXPECT_EQ(common.Get("ErrorMessage", "PrefsFileOpen"), "Line one\nLine two\r");
  // The text has no [FileDialog] section; DAT is the value held without one.
  EXPECT_EQ(common.Get("FileDialog", "Extension"), "DAT");
}

TEST_F(CommonCfg, MissingOrUnreadableFileShowsTheBuiltInMessage) {
  sc::Script script;
  script.messageBox(plat::ui::id::Ok, "File Not Found MFPSETCM.CFG");
  EXPECT_EQ(common.Read(), -1);
  // A folder under the file's name exists but cannot be read as a file, which leads past the
  // not-found case to the read error.
  std::filesystem::create_directory(folder + prefs::kCommonCfgName);
  script.messageBox(plat::ui::id::Ok, "Read Error MFPSETCM.CFG");
  EXPECT_EQ(common.Read(), -1);
  EXPECT_EQ(script.unanswered(), 0u);
  for (const sc::Asked& a : script.asked()) EXPECT_EQ(a.style, plat::ui::mb::IconInformation);
}

TEST_F(CommonCfg, MissingKeysAreReportedInTheirSectionsOrder) {
  readCommon(shippedWithout({"ErrorDisp", "CfpWaitTime", "Title=", "StartString", "AppIcon", "Restore", "Close",
                             "ConnectClass6", "ServiceManPassword=", "InvalidSaveFile"}));
  // No "ErrorDisp": every report also shows in a box.
  sc::Script script;
  // One answer for each of the 15 expected reports; the count of unanswered ones at the end shows
  // that each was used.
  for (int i = 0; i < 15; ++i) script.messageBox(plat::ui::id::Ok);
  EXPECT_FALSE(check.CheckCommon());
  EXPECT_EQ(reportMessages(), (std::vector<std::string>{
                                  "Error Disp Not Found", "Cfp Wait Time Not Found",
                                  "Start String Not Found", "Title Not Found", "AppIcon Not Found",
                                  "Title Not Found",  // [VersionWindow]
                                  "Restore Not Found", "Close Not Found",
                                  // [ServiceMan], [ServiceManChange], [ListPrint], [BinaryReceive]
                                  "Title Not Found", "Title Not Found", "Title Not Found", "Title Not Found",
                                  "ServiceMan Password Not Found", "ConnectClass6 Not Found",
                                  "InvalidSaveFile Not Found"}));
  // The missing key reads as "On", which is why the boxes appear.
  EXPECT_EQ(common.Get("General", "ErrorDisp"), "On");
  const auto records = logRecords();
  // The log adds file and section, which tells the six "Title Not Found" reports apart.
  EXPECT_EQ(records[0], "Error Disp Not Found\n  File = MFPSETCM.CFG, Section = [General]");
  EXPECT_EQ(records[13], "ConnectClass6 Not Found\n  File = MFPSETCM.CFG, Section = [ErrorMessage]");
  EXPECT_EQ(script.asked()[2].text, "Start String Not Found\n  File = MFPSETCM.CFG, Section = [MainWindow]");
  EXPECT_EQ(script.unanswered(), 0u);
}

TEST_F(CommonCfg, ErrorDispOtherThanOnOnlyLogs) {
  for (const char* value : {"Off", "on", "On "}) {
    prefs::CMfpCommonCfg c;
    c.ReadLines({"[General]", std::string("ErrorDisp=") + value});
    EXPECT_EQ(c.ErrorDisplay(), std::string_view(value) == "On ") << value;  // plain values are trimmed
  }
  // The shipped file's own ErrorDisp line stays in, and it keeps reports out of boxes.
  readCommon(shippedWithout({"CompanyName"}));
  EXPECT_FALSE(check.CheckCommon());  // no box scripted: a box would fail the test
  EXPECT_EQ(reportMessages(), std::vector<std::string>{"Company Name Not Found"});
}

TEST_F(CommonCfg, ReceiveTimeOutDefaultsToThreeAndIsStillReported) {
  readCommon(shippedWithout({"ReceiveTimeOut"}));
  EXPECT_EQ(common.Get("IPCInfomation", "ReceiveTimeOut"), "3");
  // Get alone cannot tell the default 3 from a 3 in the file; this 0 can, against 1 after reading
  // the shipped file.
  EXPECT_EQ(common.ReceiveTimeOutRead(), 0);
  check.CheckCommon();
  EXPECT_EQ(reportMessages(), std::vector<std::string>{"ReceiveTimeOut Not Found"});
}

TEST_F(CommonCfg, NoIpcSectionReportsAllThreeAndListRegKeyOnlyWithADevice) {
  // The keys go along with their header, or they would be read as lines of the section before it.
  readCommon(shippedWithout({"[IPCInfomation]", "MaxBufferSize", "ReceiveTimeOut", "BinaryReceiveTimeOut",
                             "ListRegKey"}));
  // Without the section header not even the default 3 is filled in.
  EXPECT_EQ(common.Get("IPCInfomation", "ReceiveTimeOut"), "");
  check.CheckCommon();
  const std::vector<std::string> ipc = {"MaxBufferSize Not Found", "ReceiveTimeOut Not Found",
                                        "BinaryReceiveTimeOut Not Found"};
  // ListRegKey is missing too, but no device name has been given yet.
  EXPECT_EQ(reportMessages(), ipc);
  check.SetDeviceNameGiven(true);
  check.CheckCommon();
  auto all = reportMessages();
  // The log keeps the first run's three reports; the second adds ListRegKey and the same three, 3
  // + 4 = 7, so index 3 is the second run's first.
  ASSERT_EQ(all.size(), 7u);
  EXPECT_EQ(all[3], "ListRegKey Not Found");
}
