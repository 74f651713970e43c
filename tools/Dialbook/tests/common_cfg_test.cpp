/*
 * Checks how MFPADDCM.CFG is read, how missing keys in it are reported, and how its key codes and
 * window texts are used. readCommon writes a text into the test's folder and loads it into common;
 * check then goes through what was loaded and writes its reports to the log, which reports() turns
 * into lines to compare. So the read comes before the check, and SetDeviceNameGiven before
 * CheckCommonCfg. Where a message box is expected, its script is set up before the call that shows
 * it.
 */
#include "dialbook_fixture.h"

#include <dialbook/version_window.h>

#include <plat/ui/keyboard.h>
#include <plat/ui/message_box.h>

#include <QLabel>
#include <QPixmap>

#include <filesystem>

namespace sc = plat::ui::script;
using dialbook::CAddrCommonCfg;
using dialbook_test::DialbookFixture;
using dialbook_test::shipped;
using dialbook_test::spill;

namespace {

class CommonCfg : public DialbookFixture {
 protected:
  // The first line of each report, with its section.
  std::vector<std::string> reports() const {
    std::vector<std::string> out;
    for (const std::string& r : logRecords()) {
      // The marker is 34 characters long, counting the line break and the closing blank, so at +
      // 34 is where the section begins. A changed file name or wording changes that number too.
      const size_t at = r.find("\n  File = MFPADDCM.CFG, Section = ");
      // "Title Not Found\n  File = MFPADDCM.CFG, Section = [MainWindow]" becomes "[MainWindow]
      // Title Not Found". A record without the marker is kept behind a "?", so that it fails a
      // comparison instead of vanishing.
      out.push_back(at == std::string::npos ? "?" + r : r.substr(at + 34) + " " + r.substr(0, at));
    }
    return out;
  }
};

TEST_F(CommonCfg, ShippedFilesReadAndCheckWithoutAReport) {
  ASSERT_EQ(readCommon(shipped("MFPADDCM.CFG")), 1);
  check.SetDeviceNameGiven(true);
  check.CheckCommonCfg();
  spill(folder + "DIALBOOK.CFG", shipped("MFP1/DIALBOOK.CFG"));
  ASSERT_EQ(book.Load("", "", ""), 1);
  check.CheckBookCfg();
  EXPECT_EQ(logRecords(), std::vector<std::string>{});
  EXPECT_EQ(common.Get("[MainWindow]", "StartString"), "Starting the address book editor.\nPlease wait...");
  EXPECT_EQ(common.Get("[IPCInfomation]", "ReceiveTimeOut"), "3");
  // The value alone does not show this: a file without the key reads as "3" too.
  EXPECT_TRUE(common.ReceiveTimeOutGiven());
  EXPECT_FALSE(common.ErrorDisplay());
  EXPECT_EQ(common.AutoCreateRegistry(), std::vector<std::string>{"SOFTWARE\\Norvalent\\Dialbook\\Log,FileName,ADDRS_EN.LOG"});
  EXPECT_FALSE(common.KeyRangeStarts().empty());
}

TEST_F(CommonCfg, SectionsByLineBeginningAndKeysExactlyOrByPrefix) {
  readCommon(
      "Title=\"before any section\"\n"
      "[MainWindow] ; the main window\n"
      "TitleX=\"not the title\"\n"
      "ReadMFPButton=Read\n"
      "[Unknown]\n"
      "Title=\"still the main window\"\n"
      "  VersionButton = \"About\"  \n"
      "CompanyName=\"A\\r\\nB\"\n"
      "[FileDialog]\n"
      "FilterX=\"Address files\"\n"
      " Extension=\"TXT\"\n"
      "[IPCInfomation]\n"
      "MaxBufferSize=\"8\"\n");
  // An unknown section line does not end the section before it, so the Title below [Unknown] still
  // belongs to [MainWindow].
  EXPECT_EQ(common.Get("[MainWindow]", "Title"), "still the main window");
  EXPECT_EQ(common.Get("[MainWindow]", "ReadMFPButton"), "") << "a quoted value without quotes reads as empty";
  EXPECT_EQ(common.Get("[MainWindow]", "VersionButton"), "About");
  EXPECT_EQ(common.Get("[MainWindow]", "CompanyName"), "A\r\nB");
  EXPECT_EQ(common.Get("[FileDialog]", "Filter"), "Address files");
  EXPECT_EQ(common.Get("[FileDialog]", "Extension"), "DAT") << "a blank before the key is no prefix match";
  // Values of this section are taken as they stand, quotes included, unlike the quoted texts of
  // [MainWindow].
  EXPECT_EQ(common.Get("[IPCInfomation]", "MaxBufferSize"), "\"8\"");
  EXPECT_EQ(common.Get("[IPCInfomation]", "ReceiveTimeOut"), "3");
  EXPECT_FALSE(common.ReceiveTimeOutGiven());
}

TEST_F(CommonCfg, ReportsEveryMissingKeyInOrderToTheLogOnly) {
  readCommon("[General]\nErrorDisp=on\n[IPCInfomation]\nMaxBufferSize=8\n[MainWindow]\nTitle=Main\n");
  check.CheckCommonCfg();
  const std::vector<std::string> r = reports();
  // ListRegKey is not among the 69, since no device name was given. The assertion also guards the
  // first six entries and back() below.
  ASSERT_EQ(r.size(), 69u);
  const std::vector<std::string> first(r.begin(), r.begin() + 6);
  // Title is reported although the file has it: without quotes its value reads as empty, and empty
  // counts as missing.
  EXPECT_EQ(first, (std::vector<std::string>{"[General] Format Version Not Found", "[General] Contents Version Not Found",
                                             "[General] Cfp Wait Time Not Found",
                                             "[MainWindow] Start String Not Found", "[MainWindow] Title Not Found",
                                             "[MainWindow] Company Name Not Found"}));
  EXPECT_EQ(r.back(), "[IPCInfomation] ReceiveTimeOut Not Found");
  // The sections in the check's order.
  std::vector<std::string> sections;
  // Only neighbouring repeats are folded, so a section whose reports were split up would be listed
  // twice and fail. The name ends at the first blank.
  for (const std::string& s : r) {
    const std::string name = s.substr(0, s.find(' '));
    if (sections.empty() || sections.back() != name) sections.push_back(name);
  }
  // [FileDialog] and [VirtualKeyCode] are absent from the file as well, yet draw no report.
  EXPECT_EQ(sections, (std::vector<std::string>{"[General]", "[MainWindow]", "[VersionWindow]", "[StatusStrings]",
                                                "[SystemMenu]", "[OnlineOfflineState]", "[ErrorMessage]",
                                                "[NormalMessage]", "[InsertDialog]", "[IPCInfomation]"}));
  EXPECT_EQ(common.Get("[General]", "ErrorDisp"), "on");
}

TEST_F(CommonCfg, WithoutErrorDispEveryReportIsShownToo) {
  std::string file = shipped("MFPADDCM.CFG");
  // Both lines must stand in the shipped file exactly like this: erase throws std::out_of_range
  // when find comes back with npos.
  for (const char* drop : {"ErrorDisp=Off\n", "ListRegKey=\"SOFTWARE\\Norvalent\\Multifunction\"\n"})
    file.erase(file.find(drop), std::string(drop).size());
  readCommon(file);
  sc::Script script;
  script.messageBox(plat::ui::id::Ok, "Error Disp Not Found\n  File = MFPADDCM.CFG, Section = [General]");
  script.messageBox(plat::ui::id::Ok, "ListRegKey Not Found");
  check.SetDeviceNameGiven(true);
  check.CheckCommonCfg();
  EXPECT_EQ(script.unanswered(), 0u);
  EXPECT_EQ(script.asked().at(0).style, 0u) << "OK only, no icon";
  EXPECT_EQ(script.asked().at(0).caption, "Device Address Book");
  EXPECT_EQ(reports().size(), 2u);
  // Without a device name ListRegKey is not required.
  dialbook::CAddrCfgCheck again(common, book, log);
  again.CheckCommonCfg();
  EXPECT_EQ(reports().size(), 2u);
}

TEST_F(CommonCfg, MissingOrUnreadableFileShowsTheBuiltInTextAndFails) {
  sc::Script script;
  script.messageBox(plat::ui::id::Ok, "File Not Found MFPADDCM.CFG");
  EXPECT_EQ(common.Load(), -1);
  // A folder under the file's name is there but cannot be read as a file, which leads to the read
  // error instead of the missing-file message.
  std::filesystem::create_directory(folder + dialbook::kCommonCfgName);
  script.messageBox(plat::ui::id::Ok, "Read Error MFPADDCM.CFG");
  EXPECT_EQ(common.Load(), -1);
  EXPECT_EQ(script.unanswered(), 0u);
  EXPECT_EQ(script.asked().at(0).style, plat::ui::mb::IconInformation);
}

TEST_F(CommonCfg, LongLinesAreTakenWholeAndAMissingLastLineEndStillReads) {
  const std::string title(5000, 'T');
  // The last value looks like a section line, but a section counts only at the beginning of a
  // line, so it stays the button's text.
  EXPECT_EQ(readCommon("[MainWindow]\nTitle=\"" + title + "\"\nExitButton=\"[General]\""), 0);
  EXPECT_EQ(common.Get("[MainWindow]", "Title"), title);
  EXPECT_EQ(common.Get("[MainWindow]", "ExitButton"), "[General]");
}

TEST(KeyCodes, ParseAsHexadecimalOrLeadingDecimal) {
  // Tabs around a hexadecimal code are skipped, blanks are not: " 0x41" is read as a decimal
  // number that stops at the x, giving 0. One wrong digit voids a whole hexadecimal code, while a
  // decimal one keeps its leading digits, so "  +12abc" gives 12.
  const std::pair<const char*, int> cases[] = {
      {"0x41", 0x41}, {"\t0X5a\t", 0x5A}, {"0x3G", 0}, {"0x41 ", 0}, {" 0x41", 0}, {"0x", 0},
      {"65", 65},     {"  +12abc", 12},   {"-3", -3},  {"", 0},      {"x1", 0},
  };
  for (const auto& [text, code] : cases) EXPECT_EQ(CAddrCommonCfg::ParseKeyCode(text), code) << text;
}

TEST_F(CommonCfg, KeyRangesAndTheCharactersTheyType) {
  readCommon("[VirtualKeyCode]\n0x30-0x39, 0x41-0x5A, 8\n0x41 - 0x5A,,0x3G\n0x70\n");
  // Starts and ends pair up by index, and a single code is both. A blank after a comma does no
  // harm, but blanks around the dash spoil both codes, so "0x41 - 0x5A" becomes 0 to 0, as does
  // 0x3G. The empty item between the commas adds no entry.
  EXPECT_EQ(common.KeyRangeStarts(), (std::vector<uint16_t>{48, 65, 8, 0, 0, 0x70}));
  EXPECT_EQ(common.KeyRangeEnds(), (std::vector<uint16_t>{57, 90, 8, 0, 0, 0x70}));

  // The three flags are Ctrl, Shift and Caps Lock, in that order.
  const plat::ui::KeyboardState none, shift{false, true, false}, caps{false, false, true}, both{false, true, true},
      ctrl{true, false, false};
  struct Case {
    int vk;
    plat::ui::KeyboardState state;
    int result;
    const char* out;
  } cases[] = {
      {'A', none, 1, "a"},  {'A', shift, 1, "A"}, {'A', caps, 1, "A"}, {'A', both, 1, "a"},
      {'A', ctrl, 0, ""},   {'5', none, 1, "5"},  {8, none, 1, "\b"},  {0x70 /* F1 types nothing */, none, 1, ""},
      {0x20, none, 0, ""},  {0xBD, none, 0, ""},
  };
  // Shift and Caps Lock cancel each other for a letter. A result of 1 does not promise a
  // character: 0x70 is in a range but types nothing. Codes outside the ranges, and Ctrl with a
  // letter, give 0.
  for (const Case& c : cases) {
    plat::ui::setKeyboardStateForTesting(c.state);
    // Filled beforehand to show that TranslateKey empties the text even when it returns 0.
    std::string out = "stale";
    EXPECT_EQ(common.TranslateKey(static_cast<short>(c.vk), out), c.result) << c.vk;
    EXPECT_EQ(out, c.out) << c.vk;
  }
  // The keyboard state is set through a free function and would outlast this test. The checks in
  // the loop do not stop at a failure, so the reset is still reached.
  plat::ui::setKeyboardStateForTesting(std::nullopt);
}

TEST_F(CommonCfg, VersionDialogShowsTheVersionWindowTexts) {
  readCommon(shipped("MFPADDCM.CFG"));
  // One solid colour, so a single pixel read back from the label is enough to recognise the icon.
  QPixmap big(32, 32);
  big.fill(Qt::blue);
  auto dlg = dialbook::MakeVersionDialog(common, QIcon(big));
  dlg->Create();
  EXPECT_EQ(dlg->windowTitle().toStdString(), "About the Address Book");
  EXPECT_EQ(dlg->GetDlgItemText(dialbook::kVersionAppName), "Device Address Book");
  EXPECT_EQ(dlg->GetDlgItemText(dialbook::kVersionVersion), "Version 1.00");
  EXPECT_EQ(dlg->GetDlgItemText(dialbook::kVersionCopyright), "Copyright (C) Norvalent");
  EXPECT_EQ(dlg->GetDlgItemText(dialbook::kVersionCopyright2), "All rights reserved.");
  // Stops the test here if the label is missing, because the next line dereferences it.
  ASSERT_NE(dlg->GetDlgItem<QLabel>(dialbook::kVersionIcon), nullptr);
  EXPECT_EQ(dlg->GetDlgItem<QLabel>(dialbook::kVersionIcon)->pixmap().toImage().pixel(4, 4), qRgb(0, 0, 255));
}

}  // namespace
