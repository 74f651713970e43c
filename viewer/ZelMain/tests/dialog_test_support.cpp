#include "dialog_test_support.h"

#include <zelcmn/menu_list.h>
#include <zelmain/app.h>

#include <cstdlib>
#include <fstream>

#include "cfg_texts.h"
#include "dialog_texts.h"

namespace zelmaintest {

DialogCfg::DialogCfg(const std::string& path, bool readOnly) {
  result = ZelCfgGetCfgInfo(&info.Cfg, path.c_str(), readOnly);
  texts = std::make_unique<zelmain::CZelCfgTexts>(&info, path, info.Cfg.Registry.Name);
  zelmain::SetDialogCfgTexts(texts.get());
  zelmain::ClearMissingDialogKeys();
}

DialogCfg::~DialogCfg() {
  zelmain::SetDialogCfgTexts(nullptr);
  texts.reset();
  ZelCfgInfo& c = info.Cfg;
  for (ZelMenuLst* l : c.Menus) ZelCfgDeleteMenuLstHandle(l);
  for (ZelMenuLst* l : c.Dialogs) ZelCfgDeleteMenuLstHandle(l);
  for (ZelMenuLst* l : {c.NotifyMsgStr, c.ErrMsgStr, c.Unused, c.DialogErrStr, c.ImageType, c.PaperType,
                        c.TabCaption, c.WinPageList, c.WinPan})
    ZelCfgDeleteMenuLstHandle(l);
}

std::string writeDialogCfg(const std::string& path, const std::string& sections) {
  std::ofstream(path, std::ios::binary) << "[Registry]\r\nManufacturer=M\r\nGroup=G\r\nName=Test Viewer\r\n"
                                        << "[Dll]\r\nScribe=Scribe.dll\r\n"
                                        << sections;
  return path;
}

std::string shippedCfg(int runMode) {
  const char* dir = std::getenv("ZELMAIN_CFG_DIR");
  return std::string(dir ? dir : ".") + "/" + CZelMainApp::CfgFileName(runMode);
}

}  // namespace zelmaintest
