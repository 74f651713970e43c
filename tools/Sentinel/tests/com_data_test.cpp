/*
 * Feeds whole common configuration files to ReadComData and compares the fields it fills and, in
 * exact order, the message boxes it raises. Errors in [General] are shown whatever ErrorDisp says
 * and fail the read; missing optional keys, sections and texts only bring a warning, and only
 * while ErrorDisp is on. The expected messages are built by small helpers, each adding one more
 * detail to the text of another. These have external linkage, so the namespace keeps them apart
 * from the helpers of the same name in dev_data_test.cpp.
 */
#include "sentinel_fixture.h"

#include <plat/path.h>

#include <fstream>
#include <sstream>

using sentinel_test::kGeneralLines;
using sentinel_test::SentinelFixture;
using Boxes = std::vector<std::string>;

namespace com_test {

std::string at(const std::string& text, const std::string& section) {
  return text + "\nFile = Mfpstsc.cfg, Section = " + section;
}
std::string entry(const std::string& text, const std::string& section, const std::string& key) {
  return at(text, section) + ", Entry = " + key;
}
// For a fault found at a line during the walk. Something absent has no line, so it is expected
// through entry or at.
std::string entryLine(const std::string& text, const std::string& section, const std::string& key, int line) {
  return entry(text, section, key) + ", Line = " + std::to_string(line);
}

// kGeneralLines with the line of `key` replaced (or dropped when `line` is empty).
std::string generalWith(const std::string& key, const std::string& line) {
  std::istringstream in(kGeneralLines);
  std::string out;
  for (std::string l; std::getline(in, l);) {
    // The TAB is part of the match, so a key that merely begins with the given name is left alone.
    // Replacing a line keeps the numbers of the others; dropping it moves the later ones up by
    // one, which matters to a test that expects a line number.
    if (l.starts_with(key + "\t")) l = line;
    if (!l.empty()) out += l + "\n";
  }
  return out;
}

// Listed in the order in which ReadComData reads the sections, because the boxes are compared as
// an ordered list. None of these is required: a file with [General] alone still reads.
const std::string kSections[] = {"MainWindow",   "TabTitle",        "StatusTab",   "ConfigTab",   "TrayTab",
                                 "SystemMenu",   "StatusIconMenu",  "ErrorDialog", "AboutDialog", "MessageArea",
                                 "ErrorMessage", "ApplicationIcon", "StatusBitmap"};

class ComData : public SentinelFixture {};

TEST_F(ComData, ShippedFileReadsWithoutAMessage) {
  std::ifstream in(plat::path::programFolder() + "/cfg/Mfpstsc.cfg", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // A file that could not be opened gives an empty text, so this stops the test before the reads
  // blame the content.
  ASSERT_FALSE(text.str().empty());
  std::string shipped = text.str();
  EXPECT_TRUE(readCom(shipped));
  const size_t off = shipped.find("ErrorDisp\tOff");
  ASSERT_NE(off, std::string::npos);
  // The 13 characters replaced are ErrorDisp, the TAB and Off. With the warnings on, a silent read
  // shows that no optional entry of the shipped file is missing, which the first read could not
  // show.
  shipped.replace(off, 13, "ErrorDisp\tOn");
  EXPECT_TRUE(readCom(shipped));
  EXPECT_TRUE(config.ErrorDisp);
  EXPECT_EQ(boxes(), Boxes{});
  EXPECT_EQ(config.PowerSaveCode, "M1010");
  EXPECT_EQ(config.CfpWaitTime, 30);
  EXPECT_EQ(config.AppIcon, "Sentinel.ico");
  EXPECT_EQ(config.MessageArea.Normal, "");
  EXPECT_EQ(config.ErrorMessage("Restart"), "The device data service stopped.\r\nThe monitor goes on when the service runs again.");
  EXPECT_EQ(config.ErrorMessage("ConnectClass5"), "Communication error (%d-%d).");
}

TEST_F(ComData, OnlyGeneralReadsAndWarnsForEveryOtherSectionInReadOrder) {
  EXPECT_TRUE(readCom(kGeneralLines));
  EXPECT_EQ(boxes(), Boxes{});
  EXPECT_EQ(config.FormatVersion.major, 1);
  EXPECT_EQ(config.ContentsVersion.minor, 1);
  EXPECT_EQ(config.ListRegKey, "SOFTWARE\\Devices");

  // kGeneralLines ends inside [General], so a line appended to it still belongs to that section.
  EXPECT_TRUE(readCom(kGeneralLines + "ErrorDisp\tOn\n"));
  Boxes expected = {entry("Setng RegKey Not Found", "General", "SetngRegKey"),
                    entry("Setng RegValName Not Found", "General", "SetngRegValName"),
                    entry("Scanner RegKey Not Found", "General", "ScannerRegKey"),
                    entry("Scanner RegValName Not Found", "General", "ScannerRegValName")};
  // The four keys of [General] come first, then one box for each of the 13 sections, 17 in all,
  // and the read still succeeds.
  for (const std::string& s : kSections) expected.push_back(at(s + " Section Not Found", s));
  EXPECT_EQ(boxes(), expected);

  for (const char* value : {"on", "ON", "On ", "Yes"}) {  // "On " is trimmed to "On"
    EXPECT_TRUE(readCom(kGeneralLines + "ErrorDisp\t" + value + "\n"));
    // On is compared with case, so "on" and "ON" leave the warnings off and give 0 boxes. Each
    // pass counts its own boxes, which needs boxes() to hand over the collected ones and start
    // again.
    EXPECT_EQ(boxes().size(), std::string_view(value) == "On " ? expected.size() : 0u) << value;
  }
}

TEST_F(ComData, GeneralIsWalkedWholeAndEveryCheckRunsBeforeTheReadFails) {
  struct Row {
    std::string text;
    bool ok;
    Boxes boxes;
  };
  const std::string illegalVersion = "Config File Illegal Version No", illegalValue = "Config File Illegal Value";
  const Row rows[] = {
      {generalWith("FormatVersion", "FormatVersion\t1.0.0"),
       false,
       {entryLine(illegalVersion, "General", "FormatVersion", 2)}},
      {generalWith("ContentsVersion", "ContentsVersion\t"),
       false,
       {entryLine(illegalVersion, "General", "ContentsVersion", 3)}},
      {generalWith("FormatVersion", "FormatVersion\t2"), true, {}},
      {generalWith("CfpWaitTime", "CfpWaitTime\t  45  "), true, {}},
      {generalWith("CfpWaitTime", "CfpWaitTime\t-1"), false, {entryLine(illegalValue, "General", "CfpWaitTime", 9)}},
      {generalWith("CfpWaitTime", "CfpWaitTime\t30s"), false, {entryLine(illegalValue, "General", "CfpWaitTime", 9)}},
      {generalWith("CfpWaitTime", "CfpWaitTime\t2147483648"),
       false,
       {entryLine(illegalValue, "General", "CfpWaitTime", 9)}},
      // A blank for the TAB makes the whole line a key the section does not list.
      {generalWith("FaxReceiveCode", "FaxReceiveCode M1500"),
       false,
       {entry("Fax Receive Code Not Found", "General", "FaxReceiveCode")}},
      {generalWith("StatsRegKey", "StatsRegKey\t\"\""),
       false,
       {entry("Stats RegKey Not Found", "General", "StatsRegKey")}},
      // Comments and blank lines count: the walk reports at the line, the checks follow.
      {"; comment\n\n[General]\n;\nFormatVersion\tx\nCfpWaitTime\t1 2\nErrorDisp\tOn\n",
       false,
       {entryLine(illegalVersion, "General", "FormatVersion", 5), entryLine(illegalValue, "General", "CfpWaitTime", 6),
        entry("Contents Version Not Found", "General", "ContentsVersion"),
        entry("Fax Receive Code Not Found", "General", "FaxReceiveCode"),
        entry("Scanner Code Not Found", "General", "ScannerCode"),
        entry("Power Save Code Not Found", "General", "PowerSaveCode"),
        entry("List RegKey Not Found", "General", "ListRegKey"),
        entry("Stats RegKey Not Found", "General", "StatsRegKey"),
        entry("Setng RegKey Not Found", "General", "SetngRegKey"),
        entry("Setng RegValName Not Found", "General", "SetngRegValName"),
        entry("Scanner RegKey Not Found", "General", "ScannerRegKey"),
        entry("Scanner RegValName Not Found", "General", "ScannerRegValName")}},
      {"[General]\n", false, {at("General Section Not Found", "General")}},
      {"[MainWindow]\nTitle\tT\n", false, {at("General Section Not Found", "General")}},
      {"", false, {at("General Section Not Found", "General")}},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(readCom(r.text), r.ok) << r.text;
    EXPECT_EQ(boxes(), r.boxes) << r.text;
  }
  // Read once more because the loop ends on failing rows. A version without a point gets the minor
  // number 0.
  EXPECT_TRUE(readCom(generalWith("FormatVersion", "FormatVersion\t2")));
  EXPECT_EQ(config.FormatVersion.major, 2);
  EXPECT_EQ(config.FormatVersion.minor, 0);

  // Without a device name ListRegKey may be missing.
  config.DeviceNameGiven = false;
  EXPECT_TRUE(readCom(generalWith("ListRegKey", "")));
  EXPECT_EQ(boxes(), Boxes{});
}

TEST_F(ComData, TextSectionsWarnForEmptyTextsInTableOrderOnlyWithErrorDisp) {
  // The four Setng and Scanner keys are given so that their warnings stay out of the list.
  // OkButton without a value is reported just like the absent CancelButton, while an empty
  // DeviceStatusLbl raises no box. The empty Title is no problem either, as a later line fills it
  // before the check.
  const std::string text = kGeneralLines +
                           "ErrorDisp\tOn\nSetngRegKey\tk\nSetngRegValName\tv\nScannerRegKey\tk\n"
                           "ScannerRegValName\tv\n"
                           "[MainWindow]\nHelpButton\t\"Help\"\nOkButton\nTitle\t\"\"\nTitle\tMain\n"
                           "[StatusTab]\nDeviceStatusLbl\t\n"
                           "[MessageArea]\nNormal\t\"\"\n"
                           "[AboutDialog]\nAppName\tApp\nCopyRight\tC\n"
                           "[ErrorMessage]\nA\tfirst\nA\tsecond\nCRLF\tOne.\\r\\nTwo.\\n\nLF\tOne.\\nTwo.\\r\n";
  EXPECT_TRUE(readCom(text));
  EXPECT_EQ(config.MainWindow.Title, "Main");  // the last one wins
  EXPECT_EQ(config.MainWindow.HelpButton, "Help");
  // The section name stands both in the message and in its location, so one argument serves for
  // both.
  auto missing = [&](const std::string& s) { return at(s + " Section Not Found", s); };
  EXPECT_EQ(boxes(),
            (Boxes{entry("Main Window/OK Button String Not Found", "MainWindow", "OkButton"),
                   entry("Main Window/Cancel Button String Not Found", "MainWindow", "CancelButton"),
                   missing("TabTitle"), entry("Status Tab/Model Group Title Not Found", "StatusTab", "ModelGroup"),
                   entry("Status Tab/Status Group Title Not Found", "StatusTab", "StatusGroup"), missing("ConfigTab"),
                   missing("TrayTab"), missing("SystemMenu"), missing("StatusIconMenu"), missing("ErrorDialog"),
                   entry("About Dialog/Title String Not Found", "AboutDialog", "Title"),
                   entry("About Dialog/Version String Not Found", "AboutDialog", "Version"),
                   entry("About Dialog/OK Button String Not Found", "AboutDialog", "OkButton"),
                   // an empty Normal is present; only the absent Receive is reported
                   entry("Message Area/Receive String Not Found", "MessageArea", "Receive"), missing("ApplicationIcon"),
                   missing("StatusBitmap")}));

  // Duplicates stay in file order; only a text with backslash-r-backslash-n is unescaped, then wholly.
  ASSERT_EQ(config.ErrorMessages.size(), 4u);
  // A lookup takes the first entry with the key, so the second A is kept but not found by name.
  // This is the reverse of the fixed fields, where the later Title wins.
  EXPECT_EQ(config.ErrorMessage("A"), "first");
  EXPECT_EQ(config.ErrorMessages[1].text, "second");
  EXPECT_EQ(config.ErrorMessage("CRLF"), "One.\r\nTwo.\n");
  EXPECT_EQ(config.ErrorMessage("LF"), "One.\\nTwo.\\r");
  EXPECT_EQ(config.ErrorMessage("None"), "");

  // Off: the same file is silent.
  std::string quiet = text;
  // The 12 characters are ErrorDisp, the TAB and On, so everything else, empty texts and absent
  // sections included, stays as in the first read.
  quiet.replace(quiet.find("ErrorDisp\tOn"), 12, "ErrorDisp\tOff");
  EXPECT_TRUE(readCom(quiet));
  EXPECT_EQ(boxes(), Boxes{});
}

TEST_F(ComData, ASecondReadReplacesAndAFailedOneStopsAtGeneral) {
  EXPECT_TRUE(
      readCom(kGeneralLines + "[MainWindow]\nTitle\tOne\n[ErrorMessage]\nA\ta\n[StatusBitmap]\nError\te.ico\n"));
  // This file has neither [MainWindow] nor [StatusBitmap]. Their fields must be emptied all the
  // same, or a second read would leave a mixture of two files.
  EXPECT_TRUE(readCom(kGeneralLines + "[ErrorMessage]\nB\tb\n"));
  EXPECT_EQ(config.MainWindow.Title, "");
  EXPECT_EQ(config.StatusBitmap.Error, "");
  EXPECT_EQ(config.ErrorMessage("A"), "");
  EXPECT_EQ(config.ErrorMessage("B"), "b");

  // [General] fails: its own fields are reset and read, the later sections keep the last read.
  EXPECT_FALSE(readCom(generalWith("PowerSaveCode", "") + "[ErrorMessage]\nC\tc\n"));
  // The box appears although this file does not turn ErrorDisp on, since a missing required key is
  // an error and no warning. The read ends there, so C is never taken in and B stays.
  EXPECT_EQ(boxes(), Boxes{entry("Power Save Code Not Found", "General", "PowerSaveCode")});
  EXPECT_EQ(config.PowerSaveCode, "");
  EXPECT_EQ(config.ScannerCode, "M1600");
  EXPECT_EQ(config.ErrorMessage("B"), "b");
  EXPECT_EQ(config.ErrorMessage("C"), "");
}

}  // namespace com_test
