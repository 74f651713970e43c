// The cfg texts: menus and accelerators built from a small cfg of the
// test's own, the text lookups and message boxes, and the shipped cfg
// files checked for every section and key the program asks for.
#include <gtest/gtest.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <testkit/fixture.h>
#include <testkit/qt_app.h>
#include <zelcmn/menu_list.h>
#include <zelcmn/settings.h>
#include <zelmain/app.h>

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>

#include "cfg_texts.h"

namespace cfg_texts_test {

using zelmain::CZelCfgTexts;

// A settings record whose cfg part is read from a file, freed at the end.
struct CfgRecord {
  ZelIniInfo info{};
  int32_t result = -1;
  CfgRecord(const std::string& path, bool readOnly) { result = ZelCfgGetCfgInfo(&info.Cfg, path.c_str(), readOnly); }
  ~CfgRecord() {
    ZelCfgInfo& c = info.Cfg;
    for (ZelMenuLst* l : c.Menus) ZelCfgDeleteMenuLstHandle(l);
    for (ZelMenuLst* l : c.Dialogs) ZelCfgDeleteMenuLstHandle(l);
    for (ZelMenuLst* l : {c.NotifyMsgStr, c.ErrMsgStr, c.Unused, c.DialogErrStr, c.ImageType, c.PaperType,
                          c.TabCaption, c.WinPageList, c.WinPan})
      ZelCfgDeleteMenuLstHandle(l);
  }
};

constexpr const char* kHead =
    "[Registry]\r\nManufacturer=M\r\nGroup=G\r\nName=Test Viewer\r\n"
    "[Dll]\r\nScribe=Scribe.dll\r\n";

class CfgTexts : public testkit::SuiteRootTest {
 protected:
  std::string write(const std::string& body) {
    const std::string path = rootPath("ZelSet.cfg");
    std::ofstream(path, std::ios::binary) << kHead << body;
    return path;
  }
};

std::vector<std::string> texts(const QMenu* menu) {
  std::vector<std::string> out;
  for (QAction* a : menu->actions()) out.push_back(a->isSeparator() ? "-" : a->text().toStdString());
  return out;
}

// Zoom keeps the cfg's keys and takes Ctrl with plus or minus too, of the
// main keys (with or without Shift) and of the keypad.
TEST_F(CfgTexts, ZoomTakesCtrlPlusAndCtrlMinus) {
  testkit::qtApp();
  const std::string path = write(
      "[Menu]\r\nMenuFile=&File\r\n[MenuFile]\r\nZoomIn=Zoom &In\tCtrl+I\r\nZoomOut=Zoom &Out\tCtrl+U\r\n");
  CfgRecord rec(path, false);
  ASSERT_EQ(rec.result, 0);
  CZelCfgTexts cfg(&rec.info, path, "Test Viewer");
  cfg.BuildAllMenus();
  QMenu* file = cfg.GetMenuHandle(1);
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->actions().size(), 2);
  const int zoomIn = file->actions()[0]->data().toInt(), zoomOut = file->actions()[1]->data().toInt();
  const plat::ui::AcceleratorTable& keys = cfg.GetAccelTable(1);
  struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const char* text;
    int command;
  };
  const Key cases[] = {
      {Qt::Key_I, Qt::ControlModifier, "i", zoomIn},
      {Qt::Key_U, Qt::ControlModifier, "u", zoomOut},
      {Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, "+", zoomIn},
      {Qt::Key_Equal, Qt::ControlModifier, "=", zoomIn},
      {Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, "+", zoomIn},
      {Qt::Key_Minus, Qt::ControlModifier, "-", zoomOut},
      {Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier, "-", zoomOut},
      {Qt::Key_Minus, Qt::NoModifier, "-", 0},
  };
  for (const Key& k : cases) {
    const QKeyEvent e(QEvent::KeyPress, k.key, k.mods, k.text);
    EXPECT_EQ(plat::ui::translateAccelerator(keys, e), k.command) << k.text << " " << int(k.mods);
  }
}

TEST_F(CfgTexts, MenusTakeKnownKeysSubMenusAndTheirAccelerators) {
  testkit::qtApp();
  const std::string path = write(
      "[Menu]\r\nMenuFile=&File\r\nNextPage=&Next\tCtrl+N\r\nMenuFile=F&ile again\r\nMenuHelp=&Help\r\n"
      "MenuEmpty=&Nothing\r\n"
      "[MenuFile]\r\nOpenFile=&Open\tCtrl+O\r\nAnything=-\r\nOpenFiel=&Misspelt\tCtrl+M\r\nMenuFile=&Itself\r\n"
      "End=E&xit\r\n"
      "[MenuHelp]\r\nMenuHelp=&Again\r\nVersion=&About\r\n"
      "[MenuThumbnailListPopup]\r\nDeletePage=Remove\tCtrl+D\r\nBogus=Bogus\r\n"
      "[MenuFile_Tooltip]\r\nOpenFile=Open a document\r\n"
      "[MenuFile_Description]\r\nOpenFile=Opens a document\r\n");
  CfgRecord rec(path, false);
  ASSERT_EQ(rec.result, 0);
  CZelCfgTexts cfg(&rec.info, path, "Test Viewer");
  cfg.BuildAllMenus();
  cfg.BuildEscapeAccel();

  QMenu* bar = cfg.GetMenuHandle(0);
  ASSERT_NE(bar, nullptr);
  // The unknown key and the list that does not exist leave no item;
  // the file menu named twice is the same menu twice.
  EXPECT_EQ(texts(bar), (std::vector<std::string>{"&File", "&Next\tCtrl+N", "F&ile again", "&Help"}));
  QMenu* file = cfg.GetMenuHandle(1);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(bar->actions()[0]->menu(), file);
  EXPECT_EQ(bar->actions()[2]->menu(), file);
  // A separator whatever its key; the misspelt key and the list naming
  // itself give nothing.
  EXPECT_EQ(texts(file), (std::vector<std::string>{"&Open\tCtrl+O", "-", "E&xit"}));
  EXPECT_EQ(file->actions()[0]->data().toInt(), 32864);
  EXPECT_EQ(file->actions()[2]->data().toInt(), 57665);
  EXPECT_EQ(texts(cfg.GetMenuHandle(24)), (std::vector<std::string>{"&About"}));

  // Only the sub-menu's accelerator is kept: not the menu bar's, not the
  // context menu's, not the misspelt entry's.
  using plat::ui::accel::Control, plat::ui::accel::NoInvert, plat::ui::accel::VirtKey;
  const plat::ui::AcceleratorTable& fileAccel = cfg.GetAccelTable(1);
  ASSERT_EQ(fileAccel.size(), 1u);
  EXPECT_EQ(fileAccel[0].flags, VirtKey | NoInvert | Control);
  EXPECT_EQ(fileAccel[0].key, 'O');
  EXPECT_EQ(fileAccel[0].command, 32864);
  const QKeyEvent ctrlO(QEvent::KeyPress, Qt::Key_O, Qt::ControlModifier, "o");
  const QKeyEvent ctrlN(QEvent::KeyPress, Qt::Key_N, Qt::ControlModifier, "n");
  EXPECT_EQ(plat::ui::translateAccelerator(fileAccel, ctrlO), 32864);
  EXPECT_EQ(plat::ui::translateAccelerator(fileAccel, ctrlN), 0);
  EXPECT_TRUE(cfg.GetAccelTable(0).empty());
  EXPECT_TRUE(cfg.GetAccelTable(25).empty());
  EXPECT_EQ(texts(cfg.GetMenuHandle(25)), (std::vector<std::string>{"Remove\tCtrl+D"}));
  ASSERT_EQ(cfg.GetAccelTable(32).size(), 1u);
  EXPECT_EQ(cfg.GetAccelTable(32)[0].key, 27);
  EXPECT_EQ(cfg.GetAccelTable(32)[0].command, zelmain::kEscapeCommand);

  // Descriptions and tooltips are found by the identifier building gave.
  EXPECT_EQ(cfg.GetCommandTooltip(32864), "Open a document");
  EXPECT_EQ(cfg.GetCommandDescription(32864), "Opens a document");
  EXPECT_EQ(cfg.GetCommandTooltip(32775), "");
}

TEST_F(CfgTexts, LookupsJoinPartsNamePapersAndReadDialogSectionsOnFirstUse) {
  testkit::qtApp();
  // List values are at most 999 bytes; the parts of a text join past 1023.
  const std::string part1(999, 'x'), part2(999, 'y');
  const std::string longText = part1 + "\n" + part2;
  const std::string path = write(
      "[NotifyMsgStr]\r\nTwo_1=First line\r\nTwo_2=Second line\r\nGap_2=Orphan\r\nOwn=Own text\r\nOwn_1=Part\r\n"
      "[ErrMsgStr]\r\nLoadRetouch=No correction library\r\nLong_1=" + part1 + "\r\nLong_2=" + part2 + "\r\n"
      "[PaperType]\r\nA4=A4\r\nPortrait=portrait\r\nLandscape=landscape\r\nIrregular=Custom\r\nB3=B3\r\n"
      "[ImageType]\r\nBW=Black and white\r\nUnknown=Unknown\r\n"
      "[WinPan]\r\nCaption=Pan\r\n"
      "[DialogTrash]\r\nCaption=Trash Box\r\n"
      "[LineStyleItems]\r\nSolid=Solid\r\nDash=Dashed\r\n");
  CfgRecord rec(path, false);
  ASSERT_EQ(rec.result, 0);
  CZelCfgTexts cfg(&rec.info, path, "Test Viewer");

  std::string text;
  EXPECT_EQ(cfg.GetNoticeText("Two", &text), 10 + 2 + 11 + 2);
  EXPECT_EQ(text, "First line\nSecond line");
  EXPECT_EQ(cfg.GetNoticeText("Two", nullptr), 25);
  EXPECT_EQ(cfg.GetNoticeText("Gap", &text), 0);
  EXPECT_EQ(text, "");
  EXPECT_EQ(cfg.GetNoticeText("Own", &text), 8);
  EXPECT_EQ(text, "Own text");
  EXPECT_EQ(cfg.GetErrorText("Long", &text), 999 + 2 + 999 + 2);
  EXPECT_EQ(text, longText);

  const std::pair<int, const char*> papers[] = {{19, "A4 portrait"}, {20, "A4 landscape"}, {5, "Custom"},
                                                {0, "Custom"},       {37, ""},           {13, "B3 portrait"},
                                                {21, ""}};
  for (const auto& [code, name] : papers) EXPECT_EQ(cfg.GetPaperName(code), name) << code;
  EXPECT_STREQ(cfg.GetImageTypeName(0), "Black and white");
  EXPECT_STREQ(cfg.GetImageTypeName(99), "Unknown");
  EXPECT_EQ(cfg.GetImageTypeName(3), nullptr);
  EXPECT_STREQ(cfg.GetPanCaption(), "Pan");
  EXPECT_EQ(cfg.GetPageListCaption(), nullptr);

  EXPECT_STREQ(cfg.GetDialogText(1, "Caption"), "Trash Box");
  EXPECT_EQ(cfg.GetDialogText(1, "Missing"), nullptr);
  EXPECT_EQ(cfg.GetDialogText(25, "Caption"), nullptr);
  EXPECT_EQ(cfg.GetDialogText(0, "Caption"), nullptr);
  EXPECT_EQ(cfg.GetDialogItemCount(18), 2);
  EXPECT_STREQ(cfg.GetDialogItemText(18, 2), "Dashed");
  EXPECT_EQ(cfg.GetDialogItemText(18, 3), nullptr);
  EXPECT_EQ(cfg.GetDialogItemCount(19), 0);

  // Boxes carry the application name and the whole looked-up text.
  plat::ui::script::Script script;
  script.messageBox(plat::ui::id::Ok).messageBox(plat::ui::id::Ok).messageBox(plat::ui::id::No);
  EXPECT_EQ(cfg.ShowErrorWarning("LoadRetouch"), plat::ui::id::Ok);
  EXPECT_EQ(cfg.ShowErrorBox("Long"), plat::ui::id::Ok);
  EXPECT_EQ(cfg.ShowNoticeBox("Two", plat::ui::mb::YesNo), plat::ui::id::No);
  const auto asked = script.asked();
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].caption, "Test Viewer");
  EXPECT_EQ(asked[0].text, "No correction library");
  EXPECT_EQ(asked[0].style, plat::ui::mb::Ok | plat::ui::mb::IconWarning);
  EXPECT_EQ(asked[1].text, longText);
  EXPECT_EQ(asked[2].text, "First line\nSecond line");
}

// Every shipped file, in its editing and read-only reading: complete
// [Registry] and [Dll], every menu list with known keys only and
// accelerators only where the caption shows one, a mnemonic of its own for
// each item of a menu, the texts that start-up and the lookups ask for,
// and the 25 dialog sections.
TEST(ShippedCfg, FilesHoldEverySectionAndKeyTheProgramAsksFor) {
  testkit::qtApp();
  const char* dir = std::getenv("ZELMAIN_CFG_DIR");
  ASSERT_NE(dir, nullptr);
  for (int mode = 0; mode <= 5; ++mode) {
    const std::string path = std::string(dir) + "/" + CZelMainApp::CfgFileName(mode);
    SCOPED_TRACE(path + " mode " + std::to_string(mode));
    CfgRecord rec(path, mode != 0 && mode != 4);
    ASSERT_EQ(rec.result, 0);
    EXPECT_NE(rec.info.Cfg.Registry.Name[0], '\0');
    for (int n = 0; n < ZEL_MENU_SLOTS; ++n) {
      ZelMenuLst* list = rec.info.Cfg.Menus[n];
      std::map<char, std::string> mnemonics;
      ASSERT_NE(list, nullptr) << "menu list " << n;
      int32_t count = 0;
      ZelCfgGetMenuItemCount(list, &count);
      for (int32_t i = 1; i <= count; ++i) {
        const char *key = nullptr, *caption = nullptr, *tooltip = nullptr;
        ASSERT_EQ(ZelCfgGetMenuItemInfo(list, i, &key, &caption, &tooltip, nullptr), 0);
        const std::string k = key, c = caption;
        const bool sub = k.rfind("Menu", 0) == 0;
        EXPECT_TRUE(c == "-" || sub || zelmain::CommandOfCfgKey(k) != 0) << k;
        uint8_t vk = 0;
        int32_t modifier = 0;
        ZelCfgGetMenuAccelInfo(list, i, &vk, &modifier);
        EXPECT_EQ(modifier != ZEL_ACCEL_NONE, c.find('\t') != std::string::npos) << k << "=" << c;
        if (c != "-" && !sub) {
          EXPECT_NE(std::string(tooltip), "") << k;
        }
        // Each item of a menu has a mnemonic of its own, so its key
        // chooses the item instead of moving between items.
        if (const size_t amp = c.find('&'); amp != std::string::npos && amp + 1 < c.size()) {
          const auto [at, added] = mnemonics.emplace(char(std::tolower(uint8_t(c[amp + 1]))), c);
          EXPECT_TRUE(added) << c << " and " << at->second;
        }
      }
    }
    CZelCfgTexts cfg(&rec.info, path, rec.info.Cfg.Registry.Name);
    cfg.BuildAllMenus();
    for (int n : {0, 25, 26, 27, 28, 29, 31}) EXPECT_NE(cfg.GetMenuHandle(n), nullptr) << n;
    for (const char* key : {"LoadRetouch", "LoadCmnLib"}) EXPECT_GT(cfg.GetErrorText(key, nullptr), 0) << key;
    // The image corrections' failures and the questions before a
    // conversion loses colour.
    for (const char* key : {"Slant", "Noise", "Edge", "Contrast", "Color", "Reverse", "Mono", "Gray", "Rgb"})
      EXPECT_GT(cfg.GetErrorText(key, nullptr), 0) << key;
    for (const char* key : {"Mono", "Gray"}) EXPECT_GT(cfg.GetNoticeText(key, nullptr), 0) << key;
    // A bookmark's level change that the document library refused.
    for (const char* key : {"UpBookmark", "DownBookmark"}) EXPECT_GT(cfg.GetErrorText(key, nullptr), 0) << key;
    for (int type = 0; type <= 7; ++type) EXPECT_NE(cfg.GetImageTypeName(type), nullptr) << type;
    for (int code = 0; code <= 36; ++code) EXPECT_NE(cfg.GetPaperName(code), "") << code;
    EXPECT_NE(cfg.GetPageListCaption(), nullptr);
    EXPECT_NE(cfg.GetPanCaption(), nullptr);
    for (int s = 0; s < zelmain::kDialogSections; ++s) EXPECT_GT(cfg.GetDialogItemCount(s), 0) << s;
  }
}

}  // namespace cfg_texts_test
