// The viewer configuration file: every section of a real file in a program
// folder of the test's own, the search without a path, the errors, the own
// text reader's rules as a table, read-only forms and command texts.
#include <gtest/gtest.h>
#include <plat/gfx/fonts.h>
#include <plat/file.h>
#include <plat/mapped_profile.h>
#include <testkit/fixture.h>
#include <zelcmn/errors.h>
#include <zelcmn/settings.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "settings/cfg_file.h"
#include "draw_test_support.h"
#include "settings/cfg_text.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kRegistry = "[Registry]\r\nManufacturer=RQTN\r\nGroup=Norvalent-QLS\r\nName=Viewer\r\n";

class CfgFile : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    const char* old = std::getenv("NORVALENT_PROGRAM_DIR");
    oldProgram_ = old ? std::optional<std::string>(old) : std::nullopt;
    program_ = rootPath("program");
    fs::create_directory(program_);
    ::setenv("NORVALENT_PROGRAM_DIR", program_.c_str(), 1);
    info_ = std::make_unique<ZelIniInfo>();
  }
  void TearDown() override {
    zel::cfg::releaseLists(info_->Cfg);
    if (oldProgram_) ::setenv("NORVALENT_PROGRAM_DIR", oldProgram_->c_str(), 1);
    else ::unsetenv("NORVALENT_PROGRAM_DIR");
    SuiteRootTest::TearDown();
  }
  std::string inProgram(const std::string& name, const std::string& text) {
    std::string path = program_ + "/" + name;
    EXPECT_TRUE(testkit::writeFile(path, text));
    return path;
  }
  int32_t read(const char* path, bool readOnly = false) {
    zel::cfg::releaseLists(info_->Cfg);
    return ZelCfgGetCfgInfo(&info_->Cfg, path, readOnly);
  }
  ZelCfgInfo& cfg() { return info_->Cfg; }

  static std::string caption(ZelMenuLst* l, int32_t position) {
    const char* c = nullptr;
    return ZelCfgGetMenuItemInfo(l, position, nullptr, &c, nullptr, nullptr) == 0 ? c : "(none)";
  }

  std::string program_;
  std::optional<std::string> oldProgram_;
  std::unique_ptr<ZelIniInfo> info_;
};

}  // namespace

TEST_F(CfgFile, EverySectionOfAFileIsRead) {
  inProgram("KvsScan.ini", "[SCANNER]\r\nHScan=1\r\nScanlet=0\r\nTwain=7\r\n");
  const std::string path = inProgram("LumoEdit.cfg",
                                     std::string(kRegistry) +
                                         "[Dll]\r\nScribe=MyScribe.dll\r\nHelp=Lumo.hlp\r\n"
                                         "[Option]\r\nZoomOfGrayDisp=50\r\nDefaultDocumentName=SCAN_\r\n"
                                         "DefaultStampTransparentColorRange=50\r\n"
                                         "[DefaultFont]\r\nTextAnnotationFont=Arial\r\nTextAnnotationFontSize=12\r\n"
                                         "TagAnnotationFont=Arial\r\nScaleFontSize=9\r\n"
                                         "[Menu]\r\nFile=&File\r\nEdit=&Edit\r\n"
                                         "[MenuFile]\r\nOpen=&Open...\tCtrl+O\r\nClose=&Close\r\n"
                                         "[MenuFile_Tooltip]\r\nOpen=Open a document\r\n"
                                         "[MenuFile_Description]\r\nClose=Closes the document\r\n"
                                         "[ImageType]\r\n0=Black and white\r\n6=Full colour\r\n"
                                         "[WinPan]\r\nCaption=Pan\r\n"
                                         "[ErrMsgStr]\r\n");
  ASSERT_EQ(read(path.c_str()), 0);
  EXPECT_STREQ(cfg().Registry.Manufacturer, "RQTN");
  EXPECT_STREQ(cfg().Registry.Group, "Norvalent-QLS");
  EXPECT_STREQ(cfg().Registry.Name, "Viewer");
  EXPECT_STREQ(cfg().Dll.Scribe, "MyScribe.dll");
  EXPECT_STREQ(cfg().Dll.ImgCtrl, "Retouch.dll");  // absent keys take their defaults
  EXPECT_STREQ(cfg().Dll.CmmLib, "hueShift.dll");
  EXPECT_STREQ(cfg().Dll.FleAcs, "QmbFuncLib.dll");
  EXPECT_STREQ(cfg().Dll.KvsScanIni, "KvsScan.ini");
  EXPECT_STREQ(cfg().Dll.Help, "Lumo.hlp");
  EXPECT_EQ(cfg().Option.ZoomOfGrayDisp, 50u);
  EXPECT_STREQ(cfg().Option.DefaultDocumentName, "SCAN_");
  EXPECT_EQ(cfg().Option.DefaultDocumentNameType, 2u);
  EXPECT_EQ(cfg().Option.DefaultStampTransparentColorRange, 50u);
  EXPECT_EQ(cfg().ScannerSec.Scanner, 1);
  EXPECT_EQ(cfg().ScannerSec.LargeScanner, 0);
  EXPECT_EQ(cfg().ScannerSec.Twain, 1);

  // Fonts: size 0 is the GUI font whatever the face, others point fonts;
  // the ruler is 8 points unless set.
  const LOGFONTA gui = plat::gfx::fonts::defaultGuiFont();
  EXPECT_EQ(std::memcmp(&cfg().Fonts[ZEL_FONT_TAG_ANNOTATION], &gui, sizeof gui), 0);
  EXPECT_EQ(std::memcmp(&cfg().Fonts[ZEL_FONT_BOOKMARK], &gui, sizeof gui), 0);
  EXPECT_STREQ(cfg().Fonts[ZEL_FONT_TEXT_ANNOTATION].lfFaceName, "Arial");
  EXPECT_EQ(cfg().Fonts[ZEL_FONT_TEXT_ANNOTATION].lfHeight, -16);
  EXPECT_STREQ(cfg().Fonts[ZEL_FONT_RULER].lfFaceName, "");
  EXPECT_EQ(cfg().Fonts[ZEL_FONT_RULER].lfHeight, -10);
  EXPECT_EQ(cfg().Fonts[ZEL_FONT_SCALE].lfHeight, -12);

  // Lists, with tooltips and descriptions; a section without entries, or
  // without a section, leaves its slot empty.
  EXPECT_EQ(caption(cfg().Menus[ZEL_MENU_MAIN], 2), "&Edit");
  ZelMenuLst* file = cfg().Menus[ZEL_MENU_FILE];
  const char *tooltip = nullptr, *description = nullptr;
  ASSERT_EQ(ZelCfgGetMenuItemInfoByKey(file, "Open", nullptr, &tooltip, &description), 0);
  EXPECT_STREQ(tooltip, "Open a document");
  ASSERT_EQ(ZelCfgGetMenuItemInfoByKey(file, "Close", nullptr, &tooltip, &description), 0);
  EXPECT_STREQ(description, "Closes the document");
  uint8_t key = 0;
  int32_t modifier = 0;
  ZelCfgGetMenuAccelInfo(file, 1, &key, &modifier);
  EXPECT_EQ(key, 'O');
  EXPECT_EQ(caption(cfg().ImageType, 2), "Full colour");
  EXPECT_EQ(caption(cfg().WinPan, 1), "Pan");
  EXPECT_EQ(cfg().ErrMsgStr, nullptr);
  EXPECT_EQ(cfg().Menus[ZEL_MENU_HELP], nullptr);
  for (ZelMenuLst* d : cfg().Dialogs) EXPECT_EQ(d, nullptr);

  // Without the scan INI every scanner flag is 0.
  fs::remove(program_ + "/KvsScan.ini");
  ASSERT_EQ(read(path.c_str()), 0);
  EXPECT_EQ(cfg().ScannerSec.Scanner + cfg().ScannerSec.LargeScanner + cfg().ScannerSec.Twain, 0);
}

TEST_F(CfgFile, WithoutAPathTheFirstCompleteFileOfTheProgramFolderIsRead) {
  EXPECT_EQ(read(nullptr), ZEL_CFG_NO_MANUFACTURER);  // none at all: the last try's code
  inProgram("ZelSet.cfg", "[Registry]\r\nManufacturer=RQTN\r\nGroup=G\r\n");  // no Name
  inProgram("LumoEdit.cfg", std::string(kRegistry) + "[Menu]\r\nFile=From LumoEdit\r\n");
  inProgram("LumoView.cfg", std::string(kRegistry) + "[Menu]\r\nFile=From LumoView\r\n");
  ASSERT_EQ(read(nullptr), 0);
  EXPECT_EQ(caption(cfg().Menus[ZEL_MENU_MAIN], 1), "From LumoEdit");
  inProgram("ZelSet.cfg", std::string(kRegistry) + "[Menu]\r\nFile=From ZelSet\r\n");
  ASSERT_EQ(read(""), 0);
  EXPECT_EQ(caption(cfg().Menus[ZEL_MENU_MAIN], 1), "From ZelSet");
}

TEST_F(CfgFile, MissingNamesAndEmptyLibraryNamesFailTheLoad) {
  struct Case {
    std::string text;
    int32_t result;
  } cases[] = {
      {"[Registry]\r\nGroup=G\r\nName=N\r\n", ZEL_CFG_NO_MANUFACTURER},
      {"[Registry]\r\nManufacturer=M\r\nName=N\r\n", ZEL_CFG_NO_GROUP},
      {"[Registry]\r\nManufacturer=M\r\nGroup=G\r\nName=\r\n", ZEL_CFG_NO_NAME},
      {std::string(kRegistry) + "[Dll]\r\nScribe=\r\n", ZEL_CFG_EMPTY_SCRIBE},
      {std::string(kRegistry) + "[Dll]\r\nCmnSubCfg=\r\n", ZEL_CFG_EMPTY_CMNSUBCFG},
      {std::string(kRegistry) + "[Dll]\r\nCmmLib=\r\n", ZEL_CFG_EMPTY_CMMLIB},
      {std::string(kRegistry) + "[Dll]\r\nKvsScanIni=\r\n", ZEL_CFG_EMPTY_KVSSCANINI},
      {std::string(kRegistry) + "[Dll]\r\nCmmLib=\r\nScribe=\r\n", ZEL_CFG_EMPTY_SCRIBE},  // in the table's order
  };
  for (const Case& c : cases) {
    const std::string path = inProgram("Test.cfg", c.text);
    EXPECT_EQ(read(path.c_str()), c.result) << c.text;
  }
  const std::string path = inProgram("Long.cfg", "[Registry]\r\nManufacturer=" + std::string(200, 'M') +
                                                     "\r\nGroup=G\r\nName=N\r\n");
  ASSERT_EQ(read(path.c_str()), 0);
  EXPECT_EQ(std::string(cfg().Registry.Manufacturer), std::string(126, 'M'));
}

TEST(CfgText, TheOwnReadersRules) {
  const std::string text =
      "[Menu]\r\n"
      "Open=first\r\n"
      "[Other] [Menu]\r\n"  // the second header is not at a line start
      "[menu]\r\n"          // another letter case: another section
      "Open=lower\r\n"
      "[Keys]\r\n"
      "OpenFolder=the folder\r\n"
      "Open=the file\r\n"
      "  Spaced = kept as written \r\n"
      "; remark without an equals sign\r\n"
      "No equals sign\r\n"
      "\r\n"
      "Last=one\r\n"
      "[Menu]\r\n"  // only the first header counts
      "Open=second\r\n"
      "[AtTheEnd]";
  auto entries = [&](const char* section) {
    std::vector<std::string> out;
    if (auto e = zel::cfg::sectionEntries(text, section)) {
      for (std::string_view s : *e) out.emplace_back(s);
    } else {
      out.push_back("(no section)");
    }
    return out;
  };
  using Lines = std::vector<std::string>;
  EXPECT_EQ(entries("Menu"), (Lines{"Open=first"}));
  EXPECT_EQ(entries("Other"), (Lines{}));  // a header at a line start, whatever follows on its line
  EXPECT_EQ(entries("menu"), (Lines{"Open=lower"}));
  EXPECT_EQ(entries("Keys"), (Lines{"OpenFolder=the folder", "Open=the file", "  Spaced = kept as written ", "Last=one"}));
  EXPECT_EQ(entries("AtTheEnd"), (Lines{}));  // a header that ends the text
  EXPECT_EQ(entries("Missing"), (Lines{"(no section)"}));

  // A key's value: the first line that begins with it.
  EXPECT_EQ(zel::cfg::findValue(text, "Keys", "Open").value_or("-"), "the folder");
  EXPECT_EQ(zel::cfg::findValue(text, "Keys", "Last").value_or("-"), "one");
  EXPECT_EQ(zel::cfg::findValue(text, "Keys", "last").value_or("-"), "-");  // letter case counts
  EXPECT_EQ(zel::cfg::findValue(text, "Keys", "No equals").value_or("-"), "-");
  EXPECT_EQ(zel::cfg::findValue(text, "Missing", "Open").value_or("-"), "-");

  // Lines ending in LF alone, and a NUL that ends the text.
  static const char kLf[] = "[Menu]\nA=1\nB=2\n[Next]\nC=3\0[Hidden]\nD=4\n";
  const std::string lf(kLf, sizeof kLf - 1);
  EXPECT_EQ(zel::cfg::sectionEntries(lf, "Menu")->size(), 2u);
  EXPECT_EQ(zel::cfg::findValue(lf, "Next", "C").value_or("-"), "3");
  EXPECT_FALSE(zel::cfg::sectionEntries(lf, "Hidden"));

  // The entries of a section stop where 32000 bytes are used.
  std::string big = "[Big]\r\n";
  for (int i = 0; i < 4000; ++i) big += "Key" + std::to_string(10000 + i) + "=v\r\n";  // 11 bytes each with the NUL
  EXPECT_EQ(zel::cfg::sectionEntries(big, "Big")->size(), 2909u);  // (32000 - 1) / 11
}

// The index of a text's sections finds every section as the line-by-line
// reader does: in the shipped cfg and in a text of awkward headers.
TEST(CfgText, TheSectionIndexFindsWhatTheLineReaderFinds) {
  std::vector<uint8_t> bytes;
  ASSERT_EQ(plat::file::readWhole(zeltest::goldenFolder() + "/../../../ZelMain/cfg/LumoView.cfg", bytes),
            plat::file::Status::Ok);
  const std::string shipped(bytes.begin(), bytes.end());
  const std::string awkward =
      "[A]x\r\nk=1\r\n[A]\r\nk=2\n[AB]\n[\n[B] ; remark\r\nv=3\r\n [C]\r\nw=4\r\n[]\r\n[C]\r\n[D]";
  for (const std::string& text : {shipped, awkward}) {
    std::vector<std::string> names{"", "A", "AB", "B", "C", "D", "E", "Menu", "MenuFile_", "Dll"};
    for (size_t at = 0; (at = text.find("\n[", at)) != std::string::npos; ++at) {
      const size_t close = text.find(']', at);
      if (close != std::string::npos) names.push_back(text.substr(at + 2, close - at - 2));
    }
    const zel::cfg::SectionIndex index(text);
    for (const std::string& name : names) {
      EXPECT_EQ(index.body(name), plat::profile::cfgSectionBody(text, name, true)) << name;
    }
  }
}

TEST(CfgText, ListsEndAtARemarkWithAnEqualsSign) {
  const std::string text =
      "[MenuEdit]\r\n"
      "Cut=Cu&t\tCtrl+X\r\n"
      "; a remark\r\n"
      "Blank=\r\n"
      "Copy=&Copy\r\n"
      ";Paste=&Paste\r\n"
      "Delete=&Delete\r\n"
      "[MenuEdit_ReadOnly]\r\n"
      "Copy=&Copy only\r\n"
      "[MenuEdit_Tooltip]\r\n"
      "Copy=Copies the selection\r\n"
      "[OnlyBlanks]\r\n"
      "A=\r\n";
  ZelMenuLst* l = nullptr;
  ASSERT_EQ(zel::cfg::listFromText(&l, text, "MenuEdit", false), 0);
  int32_t count = 0;
  ZelCfgGetMenuItemCount(l, &count);
  EXPECT_EQ(count, 2);  // Cut and Copy
  ZelCfgDeleteMenuLstHandle(l);

  // The read-only form replaces the list; its tooltips stay the plain ones.
  ASSERT_EQ(zel::cfg::listFromText(&l, text, "MenuEdit", true), 0);
  const char *caption = nullptr, *tooltip = nullptr;
  ASSERT_EQ(ZelCfgGetMenuItemInfo(l, 1, nullptr, &caption, &tooltip, nullptr), 0);
  EXPECT_STREQ(caption, "&Copy only");
  EXPECT_STREQ(tooltip, "Copies the selection");
  ZelCfgGetMenuItemCount(l, &count);
  EXPECT_EQ(count, 1);
  ZelCfgDeleteMenuLstHandle(l);

  EXPECT_EQ(zel::cfg::listFromText(&l, text, "OnlyBlanks", false), ZEL_CFG_NO_ENTRIES);
  EXPECT_EQ(zel::cfg::listFromText(&l, text, "Missing", true), ZEL_CFG_NOT_FOUND);
  EXPECT_EQ(l, nullptr);
}

TEST_F(CfgFile, CommandTextsComeFromTheFirstListWithTheIdentifier) {
  const std::string path = inProgram("ZelSet.cfg", std::string(kRegistry) +
                                                       "[MenuEdit]\r\nUndo=&Undo\r\n"
                                                       "[MenuEdit_Description]\r\nUndo=Undoes the last edit\r\n"
                                                       "[MenuEdit_Tooltip]\r\nUndo=Undo\r\n"
                                                       "[MenuPluginPopup]\r\nUndo=&Undo\r\n"
                                                       "[MenuPluginPopup_Description]\r\nUndo=Not this one\r\n"
                                                       "[ImageType]\r\nBW=Black and white\r\n"
                                                       "[ImageType_Description]\r\nBW=One bit a pixel\r\n");
  ASSERT_EQ(read(path.c_str()), 0);
  ASSERT_EQ(ZelCfgSetMenuID(cfg().Menus[ZEL_MENU_EDIT], 1, 500), 0);
  ASSERT_EQ(ZelCfgSetMenuID(cfg().Menus[ZEL_MENU_PLUGIN_POPUP], 1, 500), 0);
  ASSERT_EQ(ZelCfgSetMenuID(cfg().ImageType, 1, 600), 0);
  char out[1000] = "x";
  ZelCfgGetDescription(info_.get(), 500, out);
  EXPECT_STREQ(out, "Undoes the last edit");
  ZelCfgGetPopup(info_.get(), 500, out);
  EXPECT_STREQ(out, "Undo");
  ZelCfgGetDescription(info_.get(), 600, out);
  EXPECT_STREQ(out, "One bit a pixel");
  ZelCfgGetDescription(info_.get(), 700, out);
  EXPECT_STREQ(out, "");
  std::strcpy(out, "x");
  ZelCfgGetPopup(nullptr, 500, out);
  EXPECT_STREQ(out, "");

  // A text set longer than the buffer's 999 bytes is cut, never written past.
  const std::string longText(3000, 'd');
  ASSERT_EQ(ZelCfgUpdateMenuItemInfo(cfg().Menus[ZEL_MENU_EDIT], 1, "Undo", "&Undo", "", longText.c_str()), 0);
  ZelCfgGetDescription(info_.get(), 500, out);
  EXPECT_EQ(std::string(out), std::string(999, 'd'));
}
