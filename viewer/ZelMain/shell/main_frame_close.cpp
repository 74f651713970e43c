// Closing the frame: the zoom and edit mode kept, a running print job and
// a changed document asked about, the stamps saved, the window state
// (placement, side windows, bars, display switches) written into the
// settings record, and the image file and common sub-routine libraries
// let go.
#include <plat/last_error.h>
#include <plat/path.h>
#include <plat/ui/application.h>
#include <plat/ui/message_box.h>
#include <zelcmn/cmnsub.h>
#include <zelcmn/document.h>
#include <zelcmn/ini_info.h>
#include <zelcmn/print_plugin.h>
#include <zelcmn/settings.h>
#include <zelmain/app.h>

#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <system_error>
#include <unistd.h>

#include "cfg_texts.h"
#include "frame_wnd.h"
#include "geometry.h"
#include "left_wnd.h"
#include "main_frame.h"
#include "page_image_wnd.h"
#include "view_mode.h"

namespace zelmain {

namespace {

void storeRect(const RECT& r, uint32_t& left, uint32_t& top, uint32_t& width, uint32_t& height) {
  left = uint32_t(r.left);
  top = uint32_t(r.top);
  width = uint32_t(rectWidth(r));
  height = uint32_t(rectHeight(r));
}

}  // namespace

bool CMainFrame::OnClose() {
  // At a forced end (a logout) no one is there to answer the question about
  // the print job, and the plug-in's run owns the document: the close waits
  // for them to end and then runs again, rather than being refused for good.
  if (plat::ui::Application::endForced() && (PluginRunning() || ZelILGetPrintStatus() != 0)) {
    CloseOnceTheWorkEnds();
    return false;
  }
  // The document is the plug-in's until its run ends.
  if (PluginRunning()) return false;
  ZelRegInfo& r = settings_.Reg;
  QWidget* view = PageView();
  int32_t zoomMode = 0, zoom = 0;
  if (view && ZelPageScrollGetZoomMode(view, &zoomMode, &zoom) != 0) {
    r.ZoomMode = uint32_t(zoomMode);
    r.Zoom = uint32_t(zoom);
  }
  r.EditMode = uint32_t(EditMode());
  if (ZelILGetPrintStatus() != 0) {
    if (texts_.ShowNoticeBox("PrintCancel2", plat::ui::mb::YesNo | plat::ui::mb::IconWarning) != plat::ui::id::Yes)
      return false;
    ZelILAbortPrint();
  }
  if (!AskToSave(false)) return false;
  closing_ = true;
  SwitchDocument(nullptr, 0);
  SaveStampAtClose();
  StoreWindowState();
  editModes_->SettleAtClose();
  bars_->StoreBarStates();
  delete client_;
  client_ = nullptr;
  ZelFLib5ExitScribe();
  ZelCmmLibExitCmnSub();
  return true;
}

void CMainFrame::CloseOnceTheWorkEnds() {
  if (closeWaits_) return;
  closeWaits_ = true;
  std::fprintf(stderr, "The session ends: the viewer closes once its %s has ended.\n",
               PluginRunning() ? "plug-in" : "print job");
  std::fflush(stderr);
  auto* poll = new QTimer(this);
  poll->setInterval(100);
  QObject::connect(poll, &QTimer::timeout, this, [this, poll] {
    // The end withdrawn (the window made anew for the user): the program
    // goes on, and its close is the user's again.
    const bool withdrawn = !plat::ui::Application::endForced();
    if (!withdrawn && (PluginRunning() || ZelILGetPrintStatus() != 0)) return;
    poll->deleteLater();
    closeWaits_ = false;
    if (!withdrawn) close();
  });
  poll->start();
}

void CMainFrame::SaveStampAtClose() {
  CZelMainApp* app = CZelMainApp::Current();
  m_hStampAtClose = app ? app->GetStampHandle() : nullptr;
  if (!m_hStampAtClose) return;
  if (app) app->SetStampHandle(nullptr);
  ZelRegInfo& r = settings_.Reg;
  std::error_code ec;
  namespace fs = std::filesystem;
  std::string folder = r.StampDir;
  const std::string local = folder.empty() ? std::string() : plat::path::fromWindows(folder);
  bool ok = false;
  plat::SetLastError(0);
  if (!local.empty() && fs::is_directory(local, ec)) {
    ok = ZelILSaveStampHandle(m_hStampAtClose, folder.c_str(), ProgressCallback) == 0;
  } else {
    folder = app ? app->GetProgramFolder() + "Stamp/" : std::string("Stamp/");
    std::snprintf(r.StampDir, sizeof r.StampDir, "%s", folder.c_str());
    ok = (fs::create_directory(plat::path::fromWindows(folder), ec) || fs::is_directory(plat::path::fromWindows(folder), ec)) &&
         ZelILSaveStampHandle(m_hStampAtClose, folder.c_str(), ProgressCallback) == 0;
  }
  if (!ok) SaveErrorBox("SaveStamp");
  ZelILDeleteImgHandle(m_hStampAtClose);
  m_hStampAtClose = nullptr;
}

void CMainFrame::StoreWindowState() {
  ZelRegInfo& r = settings_.Reg;
  uint32_t& v = r.ViewMode;
  // The placement, as a size change records it.
  closing_ = false;
  RecordPlacement();
  closing_ = true;
  CZelMainFrameWnd* c = client_;
  if (!c) return;
  ZelThumbInfo t{};
  t.flags = zelthumb::ShowImages | zelthumb::AntOnThumbs;
  if (QWidget* thumbs = Thumbnails()) ZelThumbCtrlGetInfo(thumbs, &t);
  viewmode::setBit(v, viewmode::ThumbImages, t.showImages != 0);
  RECT dplg{};
  ZelILGetWinRectOfDplg(&dplg);
  storeRect(dplg, r.DplgLeft, r.DplgTop, r.DplgWidth, r.DplgHeight);
  QWidget* view = PageView();
  viewmode::setBit(v, viewmode::PrintImage, view && ZelPageScrollGetHighResolution(view) != 0);
  storeRect(c->GetPanWndSaveRect(false), r.PanScrLeft, r.PanScrTop, r.PanScrWidth, r.PanScrHeight);
  storeRect(c->GetPanWndSaveRect(true), r.PanLeft, r.PanTop, r.PanWidth, r.PanHeight);
  r.PanStyle = uint32_t(c->SideStyle(CZelMainFrameWnd::PanSide));
  viewmode::setBit(v, viewmode::PanWnd, c->SideVisible(CZelMainFrameWnd::PanSide));
  storeRect(c->GetLeftWndSaveRect(false), r.LeftScrLeft, r.LeftScrTop, r.LeftScrWidth, r.LeftScrHeight);
  storeRect(c->GetLeftWndSaveRect(true), r.LeftLeft, r.LeftTop, r.LeftWidth, r.LeftHeight);
  r.LeftStyle = uint32_t(c->SideStyle(CZelMainFrameWnd::LeftSide));
  const bool leftShown = c->SideVisible(CZelMainFrameWnd::LeftSide);
  viewmode::setBit(v, viewmode::LeftWnd, leftShown);
  const int32_t page = c->LeftWnd() ? c->LeftWnd()->CurrentPage() : leftpage::Thumbnails;
  viewmode::setBit(v, viewmode::ThumbnailTab, page == leftpage::Thumbnails);
  viewmode::setBit(v, viewmode::BookmarkTree, leftShown && page == leftpage::Bookmarks);
  CZelPageImageWnd* pw = c->PageImageWnd();
  viewmode::setBit(v, viewmode::Rulers, pw && pw->HorizontalRuler() && ZelRulerIsVisible(pw->HorizontalRuler()));
  viewmode::setBit(v, viewmode::PluginBar, c->PluginBarVisible());
  viewmode::setBit(v, viewmode::ThumbAnnotations, t.antOnThumbs != 0);
  ZelPageScrollInfo pi{};
  ZelDefAntInfo kinds[ZEL_ANT_KINDS] = {};
  pi.flags = zelpsi::Continuous | zelpsi::DefaultFont | zelpsi::DefaultAntInfo;
  pi.defaultAnt = kinds;
  if (view) ZelPageScrollGetInfo(view, &pi);
  viewmode::setBit(v, viewmode::Continuous, pi.continuous != 0);
  if (view) {
    r.DefaultAnnotationFont = pi.defaultFont;
    r.DefaultAnnotationFontColor = pi.defaultTextColour;
    if (kinds[0].Kind >= 1 && kinds[0].Kind <= ZEL_ANT_KINDS)
      std::copy(std::begin(kinds), std::end(kinds), r.DefaultAnnotationAttr);
  }
  ZelRulerInfo ri{};
  ri.flags = zelruler::Unit;
  if (pw && pw->HorizontalRuler() && ZelRulerGetInfo(pw->HorizontalRuler(), &ri)) r.RulerUnit = uint32_t(ri.unit);
  viewmode::setBit(v, viewmode::GrayDisplay, view && ZelPageScrollIsGrayMode(view) != 0);
  viewmode::setBit(v, viewmode::QualityFirst, view && ZelPageScrollGetSpeedMode(view) == 0);
  char cwd[4096] = {};
  if (::getcwd(cwd, sizeof cwd)) std::snprintf(r.LastOpenDir, sizeof r.LastOpenDir, "%s", cwd);
}

}  // namespace zelmain
