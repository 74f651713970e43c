// The main frame: placement, creation in its order, the layout and sizes,
// the input filter, the title and the messages of the client window.
#include "main_frame.h"

#include <plat/qt_message_pump.h>
#include <plat/ui/drag_drop.h>
#include <plat/ui/window_handle.h>
#include <zelcmn/cmnsub.h>
#include <zelcmn/document.h>
#include <zelcmn/page_edit.h>
#include <zelcmn/save.h>
#include <zelcmn/settings.h>
#include <zelmain/app.h>
#include <zelmain/messages.h>
#include <zelmain/page_scroll.h>
#include <zelmain/thumb_ctrl.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include <algorithm>

#include "cfg_texts.h"
#include "command_protocol.h"
#include "correction_commands.h"
#include "dialog_texts.h"
#include "dde_server.h"
#include "frame_protocol.h"
#include "frame_messages.h"
#include "frame_undo.h"
#include "frame_wnd.h"
#include "geometry.h"
#include "left_wnd.h"
#include "page_commands.h"
#include "page_image_wnd.h"
#include "page_input.h"
#include "protocol_dib.h"
#include "plugin_commands.h"
#include "view_mode.h"

namespace zelmain {

CMainFrame::CMainFrame(ZelIniInfo& settings, CZelCfgTexts& texts, int runMode, std::string appName)
    : settings_(settings), texts_(texts), appName_(std::move(appName)), m_nRunMode(runMode) {
  undo_ = std::make_unique<FrameUndo>(*this);
  plugins_ = std::make_unique<FramePlugins>(*this);
  input_ = std::make_unique<PageInput>(*this);
  corrections_ = std::make_unique<FrameCorrections>(*this);
  protocol_ = std::make_unique<FrameProtocol>(*this);
  m_pCmm = std::make_unique<ZelCmmInfo>();
  *m_pCmm = ZelCmmInfo{};
  autoPager_.setSingleShot(true);
  QObject::connect(&autoPager_, &QTimer::timeout, this, [this] {
    // Each tick turns one page and arms the next one.
    if (!m_hImg || !m_nCurPage || !m_bAutoPaging) return;
    // The document is the plug-in's until its run ends.
    if (PluginRunning()) return autoPager_.start();
    if (settings_.Reg.AutoPagerMode != 0) {
      PreviousPage();
      if (m_nCurPage < 2) return StopAutoPaging();
    } else {
      const uint32_t count = PageCount();
      NextPage();
      if (count == 0 || m_nCurPage >= count) return StopAutoPaging();
    }
    autoPager_.start();
  });
  ZelILSetBurnInQuestion(&CMainFrame::AskToBurnIn, this);
}

CMainFrame::~CMainFrame() {
  ZelILSetBurnInQuestion(nullptr, nullptr);
  // A plug-in still running finishes first.
  plugins_.reset();
  input_.reset();
  autoPager_.stop();
  if (m_pCmm && m_pCmm->transform) ZelCmmLibDeleteTranform(&m_pCmm->transform);
  delete client_;
  client_ = nullptr;
  undo_.reset();
  if (m_hImg) ZelILDeleteImgHandle(m_hImg);
}

QWidget* CMainFrame::PageView() const {
  return client_ && client_->PageImageWnd() ? client_->PageImageWnd()->PageView() : nullptr;
}
QWidget* CMainFrame::Thumbnails() const {
  return client_ && client_->LeftWnd() ? client_->LeftWnd()->Thumbnails() : nullptr;
}

uint32_t CMainFrame::PageCount() const {
  uint32_t n = 0;
  return m_hImg && ZelILGetPageCount(m_hImg, &n) == 0 ? n : 0;
}

ThumbSize CMainFrame::ThumbnailSize() const {
  return ThumbSize{int32_t(settings_.Reg.ThumbnailWidth), int32_t(settings_.Reg.ThumbnailHeight)};
}

void CMainFrame::ErrorBox(const char* key) { texts_.ShowErrorWarning(key); }

void CMainFrame::ForgetPageInfo() {
  cache_ = PageInfoCache{};
  m_bPageInfoStale = 1;
}

// The parts go in the destructor's body; what runs after them sees none.
bool CMainFrame::PluginRunning() const { return plugins_ && plugins_->Running(); }

void CMainFrame::EnableViewDrawing(int on) {
  ZelPageScrollEnableDraw(PageView(), on);
  ZelThumbCtrlEnableDraw(Thumbnails(), on);
}

int CMainFrame::TwainPurpose() const { return input_->TwainPurpose(); }

void CMainFrame::ClampCurrentPage() { m_nCurPage = std::min(m_nCurPage, PageCount()); }

uint32_t CMainFrame::GetUndoCount() const { return undo_ ? undo_->Count() : 0; }
void CMainFrame::PushUndo(ZelIdxInfo* list) { undo_->Push(list); }
void CMainFrame::ClearUndo() { undo_->Clear(); }
void CMainFrame::UndoLast() { undo_->UndoLast(); }

std::string CMainFrame::FileDialogTitle(std::string_view key) { return DialogText(dlgsec::File, key); }

void CMainFrame::PlaceWindow() {
  const ZelRegInfo& r = settings_.Reg;
  // The saved rectangle as it was stored: a size change stores the real
  // rectangle, so it is given back whole (one pixel less each start would
  // shrink the window run after run).
  const int x = int32_t(r.Left) <= 0 ? 1 : int32_t(r.Left);
  const int y = int32_t(r.Top) <= 0 ? 1 : int32_t(r.Top);
  const int w = int32_t(r.Width) <= 0 ? 500 : int32_t(r.Width);
  const int h = int32_t(r.Height) <= 0 ? 400 : int32_t(r.Height);
  // The client rectangle, as a size change records it: the window
  // manager's frame is not known before the window shows.
  std::vector<QRect> screens;
  for (QScreen* s : QGuiApplication::screens()) screens.push_back(s->availableGeometry());
  setGeometry(plat::ui::fitOnScreens(QRect(x, y, w, h), screens, minimumWidth()));
  setWindowTitle(QString::fromStdString(appName_));
}

bool CMainFrame::Create() {
  windowHandle("ZelMainFrame");
  setMinimumWidth(int(settings_.Reg.PageListMinimum + settings_.Reg.SplitterWidth + 8));
  PlaceWindow();
  // The image file library.
  std::string library, cfg;
  CZelMainApp::Current()->GetScribePaths(library, cfg);
  if (ZelFLib5InitScribe(plat::ui::handleOf(this), library.c_str(), cfg.c_str()) != 0) {
    ErrorBox("LoadScribe");
    return false;
  }
  if (!CreateClient()) return false;
  SetUpMenus();
  if (!CreateBars()) return false;
  UpdateTitle();
  m_nEditMode = settings_.Reg.EditMode >= 1 && settings_.Reg.EditMode <= 4 ? int(settings_.Reg.EditMode) : 1;
  if (m_nEditMode == 1) {
    const uint32_t v = settings_.Reg.ViewMode;
    if (v & viewmode::AntBar) m_bAntBarHiddenByDrag = 1, ShowBar(kAntBar, false);
    if (v & viewmode::ImgBar) m_bImgBarHiddenByDrag = 1, ShowBar(kImgBar, false);
  }
  SetUpColourManagement();
  input_->SetUpTwain();
  AttachTooltips();
  RegisterCommands();
  RegisterMessages();
  RegisterStatus();
  undo_->Register();
  RegisterPageCommands();
  // The child windows' messages and the view, display and annotation
  // commands, over the simpler handlers registered before.
  RegisterFrameMessages();
  RegisterAnnotationCommands();
  RegisterViewCommands();
  RegisterDisplayCommands();
  protocol_->Register();
  RegisterPrintCommands();
  plugins_->Register();
  input_->RegisterTwain();
  input_->RegisterPageCommands();
  protocol_->StartServer(appName_);
  plat::ui::makeFileDropTarget(this, {.drop = [this](const std::vector<std::string>& paths, QPoint) {
                                 if (!paths.empty() && !PluginRunning()) OpenDroppedFile(paths.front());
                               }});
  onClose([this] { return OnClose(); });
  created_ = true;
  return true;
}

void CMainFrame::ShowBar(BarIndex b, bool show) {
  if (bars_[b]) bars_[b]->setVisible(show);
}

bool CMainFrame::PreTranslateMessage(QObject* target, QEvent* event) {
  (void)target;
  if (event->type() == QEvent::MouseButtonPress) {
    const auto button = static_cast<QMouseEvent*>(event)->button();
    if (button == Qt::LeftButton || button == Qt::RightButton) StopAutoPaging();
  }
  if (event->type() != QEvent::KeyPress || !m_bAccelOn) return false;
  const auto& key = *static_cast<QKeyEvent*>(event);
  for (int n = 0; n <= kEscapeAccelSlot; ++n) {
    if (n == kMenuSlots) continue;
    if (const int id = plat::ui::translateAccelerator(texts_.GetAccelTable(n), key)) {
      command(id);
      return true;
    }
  }
  return false;
}

void CMainFrame::RecordPlacement() {
  if (!created_ || closing_) return;
  ZelRegInfo& r = settings_.Reg;
  if (isMaximized()) {
    r.ViewerStyle = 2;
    return;
  }
  r.ViewerStyle = 0;
  if (isMinimized()) return;
  const QRect g = geometry();
  r.Left = uint32_t(g.left());
  r.Top = uint32_t(g.top());
  r.Width = uint32_t(g.width());
  r.Height = uint32_t(g.height());
}

void CMainFrame::SetPaneWidths() {
  plat::ui::StatusBar* bar = statusPanes();
  if (!bar) return;
  const int third = width() / 3;
  for (int i = 0; i < bar->paneCount(); ++i) bar->setPaneWidth(i, third);
}

void CMainFrame::resizeEvent(QResizeEvent* e) {
  plat::ui::Frame::resizeEvent(e);
  RecordPlacement();
  SetPaneWidths();
}

void CMainFrame::moveEvent(QMoveEvent* e) {
  plat::ui::Frame::moveEvent(e);
  RecordPlacement();
}

void CMainFrame::changeEvent(QEvent* e) {
  plat::ui::Frame::changeEvent(e);
  if (e->type() == QEvent::WindowStateChange) RecordPlacement();
}

void CMainFrame::RegisterCommands() {
  onCommand(32864, [this] {
    StopAutoPaging();
    if (!AskToSave(true)) return;
    ZelImgHandle* image = nullptr;
    const int32_t option = m_nRunMode == kRunDefault || m_nRunMode == kRunReadOnly ? 16 : 0;
    const std::string title = FileDialogTitle("Open");
    const int32_t r = ZelILCreateImgHandleWithCmnDialog(title.c_str(), &image, option, plat::ui::handleOf(this));
    if (r == 0 && image) {
      SwitchDocument(image, 1);
      RefreshStatus();
      m_bNeedSaveAs = 0;
    } else if (r != 1311) {
      ErrorBox("NonSupportFile");
    }
  });
  onCommand(57665, [this] { close(); });
  onCommand(32857, [this] { StopAutoPaging(), NextPage(); });
  onCommand(32855, [this] { StopAutoPaging(), PreviousPage(); });
  onCommand(32771, [this] { StopAutoPaging(), FirstPage(); });
  onCommand(32774, [this] { StopAutoPaging(), LastPage(); });
  onCommand(32880, [this] { settings_.Reg.AutoPagerMode = 0, StartAutoPaging(); });
  onCommand(32910, [this] { settings_.Reg.AutoPagerMode = 1, StartAutoPaging(); });
  onCommand(32881, [this] { StopAutoPaging(); });
  onCommand(kEscapeCommand, [this] { StopAutoPaging(); });
  RegisterDocumentCommands();
  corrections_->Register();
}

void CMainFrame::RegisterMessages() {
  onMessage(frame_msg::ShowThumbPage, [this](uint64_t, int64_t l) {
    GoToPage(uint32_t(l), 1);
    return int64_t(0);
  });
  onMessage(frame_msg::TabChanged, [this](uint64_t, int64_t l) {
    if (CZelLeftWnd* left = client_ ? client_->LeftWnd() : nullptr) left->ShowPage(int32_t(l));
    return int64_t(0);
  });
  onMessage(zelmsg::ContextMenu, [this](uint64_t, int64_t) {
    StopAutoPaging();
    return int64_t(0);
  });
  onMessage(frame_msg::AutoPagingStop, [this](uint64_t, int64_t) {
    StopAutoPaging();
    return int64_t(0);
  });
}

}  // namespace zelmain
