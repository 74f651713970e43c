// The application object: the start in its order (command line, cfg file
// and settings, libraries, menus, the frame, the document of the command
// line), the end, the settings accessors, and the program's main.
#include <plat/gfx/fonts.h>
#include <plat/path.h>
#include <plat/ui/application.h>
#include <plat/ui/help.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script_env.h>
#include <plat/ui/toolkit_warm_up.h>
#include <zelcmn/cmnsub.h>
#include <zelcmn/colour.h>
#include <zelcmn/correction.h>
#include <zelcmn/document.h>
#include <zelcmn/ini_info.h>
#include <zelcmn/resolution.h>
#include <zelcmn/settings.h>
#include <zelmain/app.h>

#include <QApplication>

#include <cstring>
#include <unistd.h>

#include "bm_tree_ctrl.h"
#include "cfg_texts.h"
#include "dialog_texts.h"
#include "geometry.h"
#include "gui_font.h"
#include "main_frame.h"

namespace {

CZelMainApp* g_current = nullptr;

// The compiled-in text: every other text comes from the cfg file.
constexpr const char* kNoCfgText =
    "Not found configuration file.\nIt maybe not in the directory that application was started.";

RECT fromSaved(uint32_t left, uint32_t top, uint32_t width, uint32_t height) {
  return zelmain::sized(int32_t(left), int32_t(top), int32_t(width), int32_t(height));
}

void toSaved(const RECT& r, uint32_t& left, uint32_t& top, uint32_t& width, uint32_t& height) {
  left = uint32_t(r.left), top = uint32_t(r.top);
  width = uint32_t(zelmain::rectWidth(r)), height = uint32_t(zelmain::rectHeight(r));
}

void freeLists(ZelCfgInfo& c) {
  for (ZelMenuLst*& l : c.Menus) ZelCfgDeleteMenuLstHandle(l), l = nullptr;
  for (ZelMenuLst*& l : c.Dialogs) ZelCfgDeleteMenuLstHandle(l), l = nullptr;
  for (ZelMenuLst** l : {&c.NotifyMsgStr, &c.ErrMsgStr, &c.Unused, &c.DialogErrStr, &c.ImageType, &c.PaperType,
                         &c.TabCaption, &c.WinPageList, &c.WinPan}) {
    ZelCfgDeleteMenuLstHandle(*l);
    *l = nullptr;
  }
}

}  // namespace

CZelMainApp::CZelMainApp() : info_(std::make_unique<ZelIniInfo>()) {
  std::memset(info_.get(), 0, sizeof(ZelIniInfo));
  g_current = this;
}

CZelMainApp::~CZelMainApp() {
  frame_.reset();
  if (texts_ && zelmain::DialogCfgTexts() == texts_.get()) zelmain::SetDialogCfgTexts(nullptr);
  texts_.reset();
  if (settingsLoaded_) freeLists(info_->Cfg);
  if (g_current == this) g_current = nullptr;
}

CZelMainApp* CZelMainApp::Current() { return g_current; }

std::string CZelMainApp::GetProgramFolder() const {
  std::string f = folder_.empty() ? plat::path::programFolder() : folder_;
  if (!f.empty() && f.back() != '/') f += '/';
  return f;
}

void CZelMainApp::GetScribePaths(std::string& library, std::string& cfg) const {
  library = GetProgramFolder() + info_->Cfg.Dll.Scribe;
  cfg = GetProgramFolder() + info_->Cfg.Dll.ScribeCfg;
}

std::string CZelMainApp::GetHelpPath() const {
  return GetProgramFolder() + (info_->Cfg.Dll.Help[0] ? info_->Cfg.Dll.Help : "Viewer.hlp");
}

bool CZelMainApp::InitInstance(const std::vector<std::string>& args) {
  folder_ = GetProgramFolder();
  if (::chdir(folder_.c_str()) != 0) {
    // The folders the cfg names are joined to the program folder anyway.
  }
  ParseViewerArguments(args);
  cfgPath_ = folder_ + CfgFileName(GetRunMode());
  if (ZelILLoadIniInfo(info_.get(), cfgPath_.c_str(), GetRunMode()) != 0) {
    settingsLoaded_ = true;
    plat::ui::messageBox(nullptr, kNoCfgText, "ZelMain", plat::ui::mb::Ok | plat::ui::mb::IconWarning);
    return false;
  }
  settingsLoaded_ = true;
  // The fonts of the frame's menus, tabs, scale and bookmark tree.
  const LOGFONTA* fonts = info_->Cfg.Fonts;
  toolkitWarmUp_ = std::make_unique<plat::ui::ToolkitWarmUp>(std::vector<QFont>{
      QApplication::font(), zelmain::QtFontOf(fonts[ZEL_FONT_TAB_CAPTION]), zelmain::QtFontOf(fonts[ZEL_FONT_SCALE]),
      zelmain::CZelBookmarkTreeCtrl::FontOf(fonts[ZEL_FONT_BOOKMARK])});
  appName_ = info_->Cfg.Registry.Name;
  texts_ = std::make_unique<zelmain::CZelCfgTexts>(info_.get(), cfgPath_, appName_);
  zelmain::SetDialogCfgTexts(texts_.get());
  ZelRegInfo& r = info_->Reg;
  if ((GetRunMode() == kRunDefault || GetRunMode() == kRunReadOnly) && r.EditMode == 4) r.EditMode = 3;
  ZelILSetThumbSize(int32_t(r.ThumbnailWidth), int32_t(r.ThumbnailHeight));
  const RECT dplg = GetPageListDlgRect();
  ZelILSetWinRectOfDplg(&dplg);
  const ZelDllSec& dll = info_->Cfg.Dll;
  if (ZelILibInitRetouch((folder_ + dll.ImgCtrl).c_str()) != 0) {
    texts_->ShowErrorWarning("LoadRetouch");
    return false;
  }
  if (ZelCmmLibInitCmnSub((folder_ + dll.CmnSub).c_str(), (folder_ + dll.CmnSubCfg).c_str()) != 0) {
    texts_->ShowErrorWarning("LoadCmnLib");
    return false;
  }
  // The outside libraries are optional: without one its features are not there.
  libs_.fleAcs = ZelFleAcsInit((folder_ + dll.FleAcs).c_str()) == 0 ? 1 : 0;
  libs_.tnLib = ZelTnLibInit((folder_ + dll.TnLib).c_str()) == 0 ? 1 : 0;
  libs_.cmmLib = ZelCmmLibInit((folder_ + dll.CmmLib).c_str()) == 0 ? 1 : 0;
  texts_->BuildAllMenus();
  texts_->BuildEscapeAccel();
  return StartFrame();
}

bool CZelMainApp::StartFrame() {
  frame_ = std::make_unique<zelmain::CMainFrame>(*info_, *texts_, GetRunMode(), appName_);
  if (!frame_->Create()) {
    frame_.reset();
    return false;
  }
  if (info_->Reg.ViewerStyle == 2) frame_->showMaximized();
  else frame_->show();
  frame_->AttachTooltips();
  frame_->UpdateTitle();
  if (IsDocumentGiven()) frame_->OpenDocumentFile(GetDocumentPath(), 1);
  // The keyboard starts on the page, not in the first box of a bar (the
  // zoom box), so that the keys turn and scroll pages at once.
  if (QWidget* page = frame_->PageView()) page->setFocus(Qt::OtherFocusReason);
  return true;
}

void CZelMainApp::ExitInstance() {
  frame_.reset();
  toolkitWarmUp_.reset();
  if (libs_.fleAcs) ZelFleAcsExit();
  if (libs_.tnLib) ZelTnLibExit();
  if (libs_.cmmLib) ZelCmmLibExit();
  libs_ = {};
  if (settingsLoaded_ && texts_) ZelILSaveIniInfo(info_.get(), GetRunMode());
  // The libraries bound by name go with the program.
  ZelILExit();
}

RECT CZelMainApp::GetFrameRect() const {
  const ZelRegInfo& r = info_->Reg;
  return fromSaved(r.Left, r.Top, r.Width, r.Height);
}
void CZelMainApp::SetFrameRect(const RECT& rc) {
  ZelRegInfo& r = info_->Reg;
  toSaved(rc, r.Left, r.Top, r.Width, r.Height);
}
RECT CZelMainApp::GetLeftWndRect(bool docked) const {
  const ZelRegInfo& r = info_->Reg;
  return docked ? fromSaved(r.LeftLeft, r.LeftTop, r.LeftWidth, r.LeftHeight)
                : fromSaved(r.LeftScrLeft, r.LeftScrTop, r.LeftScrWidth, r.LeftScrHeight);
}
void CZelMainApp::SetLeftWndRect(const RECT& rc, bool docked) {
  ZelRegInfo& r = info_->Reg;
  if (docked) toSaved(rc, r.LeftLeft, r.LeftTop, r.LeftWidth, r.LeftHeight);
  else toSaved(rc, r.LeftScrLeft, r.LeftScrTop, r.LeftScrWidth, r.LeftScrHeight);
}
RECT CZelMainApp::GetPanWndRect(bool docked) const {
  const ZelRegInfo& r = info_->Reg;
  return docked ? fromSaved(r.PanLeft, r.PanTop, r.PanWidth, r.PanHeight)
                : fromSaved(r.PanScrLeft, r.PanScrTop, r.PanScrWidth, r.PanScrHeight);
}
void CZelMainApp::SetPanWndRect(const RECT& rc, bool docked) {
  ZelRegInfo& r = info_->Reg;
  if (docked) toSaved(rc, r.PanLeft, r.PanTop, r.PanWidth, r.PanHeight);
  else toSaved(rc, r.PanScrLeft, r.PanScrTop, r.PanScrWidth, r.PanScrHeight);
}
RECT CZelMainApp::GetPageListDlgRect() const {
  const ZelRegInfo& r = info_->Reg;
  return fromSaved(r.DplgLeft, r.DplgTop, r.DplgWidth, r.DplgHeight);
}
void CZelMainApp::SetPageListDlgRect(const RECT& rc) {
  ZelRegInfo& r = info_->Reg;
  toSaved(rc, r.DplgLeft, r.DplgTop, r.DplgWidth, r.DplgHeight);
}
int CZelMainApp::GetEditMode() const { return int(info_->Reg.EditMode); }
void CZelMainApp::SetEditMode(int mode) { info_->Reg.EditMode = uint32_t(mode); }

void ProgressCallback(int32_t done, int32_t total) {
  if (CZelMainApp* app = CZelMainApp::Current())
    if (zelmain::CMainFrame* f = app->MainFrame())
      f->ShowProgress(uint32_t(std::max(done, 0)), uint32_t(std::max(total, 0)));
}

NV_ENTRY int ZelMainProgramMain(int argc, char** argv) {
  return plat::guardedEntry(1, [&] {
    // Started as LumoView or LumoEdit (links to this program), it tells
    // the user that name.
    const std::string startedAs = argc > 0 && argv[0] ? plat::path::fileNameOf(argv[0]) : std::string();
    plat::ui::ProgramInfo program{.name = "ZelMain", .startedAs = startedAs, .helpFile = "Viewer.hlp"};
    // The environment is settled before the font readers start: the
    // application names a runtime folder in it, and a setenv beside their
    // getenv can free the very list they read.
    plat::path::provideRuntimeFolder();
    // The machine's font set-up is read meanwhile.  The page's own text
    // library is not: the first page shows before any text of it (the
    // thumbnails' numbers come a turn later), and loading it beside the
    // start would only hold the start up.
    plat::gfx::fonts::prepareInBackground();
    plat::ui::Application application(argc, argv, program);
    if (application.start() != plat::ui::Application::Start::First) return 1;
    const std::unique_ptr<plat::ui::script::Script> answers = plat::ui::script::answersFromEnvironment();
    application.closeOnSignals();
    CZelMainApp app;
    if (!app.InitInstance(application.arguments())) {
      app.ExitInstance();
      return 1;
    }
    plat::ui::setProgramHelpFile(app.GetHelpPath());  // as the configuration names it
    application.markMainWindow(app.MainFrame());
    const int code = application.exec();
    application.markMainWindow(nullptr);
    app.ExitInstance();
    return code;
  });
}
