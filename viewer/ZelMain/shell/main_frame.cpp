// The main frame: placement, creation in its order, the layout and sizes,
// the input filter, the title and the messages of the client window.
#include "main_frame.h"

#include <plat/imagekit.h>
#include <plat/last_error.h>
#include <plat/qt_message_pump.h>
#include <plat/regular_file.h>
#include <plat/ui/drag_drop.h>
#include <plat/ui/window_handle.h>
#include <zelcmn/cmnsub.h>
#include <zelcmn/document.h>
#include <zelcmn/ini_info.h>
#include <zelcmn/page_edit.h>
#include <zelcmn/save.h>
#include <zelcmn/settings.h>
#include <zelmain/app.h>
#include <zelmain/messages.h>
#include <zelmain/page_scroll.h>
#include <zelmain/pan_ctrl.h>
#include <zelmain/ruler.h>
#include <zelmain/thumb_ctrl.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "cfg_texts.h"
#include "command_protocol.h"
#include "correction_commands.h"
#include "dialog_texts.h"
#include "dde_server.h"
#include "frame_records.h"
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
  doc_ = std::make_unique<FrameDocument>(*this);
  pages_ = std::make_unique<FramePages>(*this);
  bars_ = std::make_unique<FrameBars>(*this);
  status_ = std::make_unique<FrameStatus>(*this);
  messages_ = std::make_unique<ChildMessages>(*this);
  editModes_ = std::make_unique<FrameEditModes>(*this);
  view_ = std::make_unique<FrameView>(*this);
  undo_ = std::make_unique<FrameUndo>(*this);
  plugins_ = std::make_unique<FramePlugins>(*this);
  input_ = std::make_unique<PageInput>(*this);
  corrections_ = std::make_unique<FrameCorrections>(*this);
  protocol_ = std::make_unique<FrameProtocol>(*this);
  m_pCmm = std::make_unique<ZelCmmInfo>();
  *m_pCmm = ZelCmmInfo{};
}

CMainFrame::~CMainFrame() {
  // A plug-in still running finishes first.
  plugins_.reset();
  input_.reset();
  doc_->StopAutoPaging();
  if (m_pCmm && m_pCmm->transform) ZelCmmLibDeleteTranform(&m_pCmm->transform);
  delete client_;
  client_ = nullptr;
  undo_.reset();
  doc_.reset();
}

QWidget* CMainFrame::PageView() const {
  return client_ && client_->PageImageWnd() ? client_->PageImageWnd()->PageView() : nullptr;
}
QWidget* CMainFrame::Thumbnails() const {
  return client_ && client_->LeftWnd() ? client_->LeftWnd()->Thumbnails() : nullptr;
}

ThumbSize CMainFrame::ThumbnailSize() const {
  return ThumbSize{int32_t(settings_.Reg.ThumbnailWidth), int32_t(settings_.Reg.ThumbnailHeight)};
}

namespace {

// What keeps a named file from being read as any picture, as the key of its
// text; none when it is there, a file (not a folder, pipe or device), not
// empty, readable and not a PDF.
const char* fileFault(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return errno == EACCES ? "FileUnreadable" : "FileNotThere";
  if (S_ISDIR(st.st_mode)) return "FileIsFolder";
  if (!S_ISREG(st.st_mode)) return "FileNotAFile";
  if (st.st_size == 0) return "FileEmpty";
  if (::access(path.c_str(), R_OK) != 0) return "FileUnreadable";
  // The image file library writes PDF but reads no PDF page.
  if (plat::file::startsAsPdf(path)) return "FileIsPdf";
  // A GIF picture is of no kind the viewer reads, whatever its name says.
  if (plat::file::startsAsGif(path)) return "FileIsGif";
  return nullptr;
}

// True when the imaging kit finds the named file to be one of its picture
// kinds but damaged or cut short: its head, or its first page, does not
// read whole.  Asked only after an open failed, to say why.
bool damagedPicture(const std::string& path) {
  namespace kit = plat::imagekit;
  kit::Probe probe;
  const kit::Status head = kit::probe(path, 1, probe);
  if (head != kit::Status::Ok) return head == kit::Status::Corrupt;
  const uint16_t bits = probe.page.bits == 2 ? 4 : probe.page.bits;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return false;
  kit::Bitmap page;
  return kit::load(path, 1, bits, page, kit::kDocumentPageLimits) == kit::Status::Corrupt;
}

std::string named(std::string text, const std::string& path) {
  const size_t at = text.find("%1");
  if (at != std::string::npos) text.replace(at, 2, "\"" + path + "\"");
  return text;
}

}  // namespace

void CMainFrame::ErrorBox(const char* key) { texts_.ShowErrorWarning(key); }
void CMainFrame::SaveErrorBox(const char* key) {
  texts_.ShowErrorBoxEx(key, plat::ui::mb::Ok | plat::ui::mb::IconWarning, plat::systemMessage(plat::GetLastError()));
}
void CMainFrame::OpenErrorBox(const char* key, const std::string& path) {
  std::string reason, text;
  if (const auto refused = plat::imagekit::lastPageRefusal(); refused && texts_.GetErrorText("PageTooLarge", &text) > 0)
    reason = plat::imagekit::refusalText(text, *refused);
  // The kit's probe opens the file: only a path with no fault (a regular
  // file) goes to it, whether or not the cfg has the fault's text.
  const char* why = path.empty() ? nullptr : fileFault(path);
  if (why && texts_.GetErrorText(why, &text) > 0) reason = named(text, path);
  else if (!why && reason.empty() && !path.empty() && damagedPicture(path) &&
           texts_.GetErrorText("FileDamaged", &text) > 0)
    reason = named(text, path);
  texts_.ShowErrorBoxEx(key, plat::ui::mb::Ok | plat::ui::mb::IconWarning, reason);
}

// The parts go in the destructor's body; what runs after them sees none.
bool CMainFrame::PluginRunning() const { return plugins_ && plugins_->Running(); }

void CMainFrame::EnableViewDrawing(int on) {
  ZelPageScrollEnableDraw(PageView(), on);
  ZelThumbCtrlEnableDraw(Thumbnails(), on);
}

int CMainFrame::TwainPurpose() const { return input_->TwainPurpose(); }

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
  setGeometry(plat::ui::fitOnScreens(QRect(x, y, w, h), minimumWidth()));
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
  bars_->SetUpMenus();
  if (!bars_->Create()) return false;
  UpdateTitle();
  editModes_->SetStartMode(settings_.Reg.EditMode);
  if (EditMode() == 1) {
    const uint32_t v = settings_.Reg.ViewMode;
    bars_->HideForDragAtStart(v);
  }
  SetUpColourManagement();
  input_->SetUpTwain();
  bars_->AttachTooltips();
  RegisterCommands();
  messages_->RegisterFirst();
  status_->Register();
  undo_->Register();
  pages_->Register();
  // The child windows' messages and the view, display and annotation
  // commands, over the simpler handlers registered before.
  messages_->Register();
  editModes_->Register();
  view_->Register();
  RegisterDisplayCommands();
  protocol_->Register();
  RegisterPrintCommands();
  plugins_->Register();
  input_->RegisterTwain();
  input_->RegisterPageCommands();
  protocol_->StartServer(appName_);
  plat::ui::makeFileDropTarget(this, {.drop = [this](const std::vector<std::string>& paths, QPoint) {
                                 if (!paths.empty() && !PluginRunning()) Doc().OpenDroppedFile(paths.front());
                               }});
  onClose([this] { return OnClose(); });
  created_ = true;
  return true;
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
  onCommand(57665, [this] { close(); });
  doc_->Register();
  corrections_->Register();
}

void CMainFrame::RefreshThumbnails(int reload) {
  if (QWidget* thumbs = Thumbnails()) ZelThumbCtrlRefresh(thumbs, reload);
}

void CMainFrame::RefreshPan() {
  if (QWidget* pan = client_ ? client_->PanWnd() : nullptr) ZelPanCtrlRefresh(pan);
}

int CMainFrame::GetChildWindowKind(QWidget* window) const {
  if (!window) return 99;
  CZelLeftWnd* left = client_ ? client_->LeftWnd() : nullptr;
  CZelPageImageWnd* pw = client_ ? client_->PageImageWnd() : nullptr;
  QWidget* parent = window->parentWidget();
  const auto isOrChildOf = [&](QWidget* w) { return w && (window == w || parent == w); };
  if (window == PageView()) return 9;
  if (window == Thumbnails()) return 6;
  if (left && isOrChildOf(left->BookmarkTree())) return 12;
  if (client_ && window == client_->PanWnd()) return 13;
  if (pw && window == pw->HorizontalRuler()) return 7;
  if (pw && window == pw->VerticalRuler()) return 8;
  if (left && isOrChildOf(left->Scale())) return 5;
  return 99;
}

ZelImgHandle* CMainFrame::EnsureStamp() {
  CZelMainApp* app = CZelMainApp::Current();
  if (!app) return nullptr;
  if (ZelImgHandle* stamp = app->GetStampHandle()) return stamp;
  ZelImgHandle* stamp = nullptr;
  if (ZelILLoadStampHandle(&stamp, settings_.Reg.StampDir, nullptr) != 0 || !stamp) {
    ErrorBox("LoadStamp");
    return nullptr;
  }
  app->SetStampHandle(stamp);
  return stamp;
}

}  // namespace zelmain
