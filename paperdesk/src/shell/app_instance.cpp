// CPaperdeskApp::InitInstance and ExitInstance: the single instance and
// its hand-over, the settings, the main frame, the start request, and the
// window settings written back at the end.
#include <paperdesk/app.h>
#include <plat/gfx/fonts.h>
#include <plat/path.h>
#include <plat/registry.h>
#include <plat/ui/application.h>
#include <plat/ui/message_box.h>

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <functional>

#include "main_frame.h"
#include "pictures.h"

namespace paperdesk {

namespace {
namespace reg = plat::registry;

// Runs `then` once, in a turn of the event loop after `window` was first
// exposed (its first paint is on its way by then), or in the next turn when
// it already is; never once `window` is gone.
class AfterFirstExpose : public QObject {
 public:
  static void arrange(QWindow* window, std::function<void()> then) {
    if (!window) return;
    if (window->isExposed()) {
      QTimer::singleShot(0, window, std::move(then));
      return;
    }
    window->installEventFilter(new AfterFirstExpose(window, std::move(then)));
  }

 private:
  AfterFirstExpose(QWindow* window, std::function<void()> then) : QObject(window), then_(std::move(then)) {}
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
      QTimer::singleShot(0, watched, std::move(then_));
      watched->removeEventFilter(this);
      deleteLater();
    }
    return false;
  }
  std::function<void()> then_;
};

// The caption of the boxes a start shows before its settings are read: the
// program caption of Paperdesk.cfg beside the program, as every later box.
std::string startCaption() {
  std::string caption;
  CPaperdeskApp::GetConfigString("Document Manager", "Caption", "Digital Paperdesk", caption,
                                 plat::path::join(plat::path::programFolder(), "Paperdesk.cfg"));
  return caption.empty() ? "Digital Paperdesk" : caption;
}
}  // namespace

plat::ui::InstanceRule CPaperdeskApp::instanceRule() {
  plat::ui::InstanceRule r;
  r.later = plat::ui::InstanceRule::Later::HandOver;
  r.name = "Paperdesk";
  r.caption = startCaption();
  r.atStart = false;
  // A later start waits for a first one that has not shown its window yet
  // (it may be importing its own files), so that its files are not lost;
  // one that waited in vain tells the user its files were not taken.
  r.markWaitMs = 60000;
  r.boxWhenNeverMarked = true;
  return r;
}

int CPaperdeskApp::MayCloseMainWindow() {
  if (!main_ || main_->CloseOfFolderDocumentViewer() == 0) return 1;
  // Documents are still open in the viewer: their ends must find the area.
  std::string first, second;
  GetConfigString("Document Information", "ExitErrorMessageByDuringDocumentOpening1",
                  "Some documents are still being opened.", first, GetConfigFilePath());
  GetConfigString("Document Information", "ExitErrorMessageByDuringDocumentOpening2",
                  "Exit it after you close a document.", second, GetConfigFilePath());
  plat::ui::messageBox(main_, first + "\n\n" + second, settings().caption, plat::ui::mb::Ok | plat::ui::mb::IconError);
  return 0;
}

int CPaperdeskApp::InitInstance(plat::ui::Application& program, PaneFactory* panes) {
  const uint32_t startTick = TickCount();
  selection_->forgetOpenedFolder();
  undo_ = {};
  lastRefreshTick_ = TickCount();
  clipboard_->forget();
  convertDriver_->setRunning(false);

  std::string refused;
  const std::string line = JoinArguments(program.arguments(), &refused);
  if (!refused.empty()) {
    // The start request's text marks a path's blanks with double quotes, so
    // a path holding one cannot be told apart; the whole start is refused.
    const std::string text =
        "A path holding a double quote cannot be taken: " + refused + "\n\nNone of the files given were taken in.";
    std::fprintf(stderr, "Paperdesk: %s\n", text.c_str());
    plat::ui::messageBox(nullptr, text, startCaption(), plat::ui::mb::Ok | plat::ui::mb::IconError);
    return 0;
  }
  program.setCommandLine(line);
  switch (program.takeInstance()) {
    case plat::ui::Application::Start::First: break;
    case plat::ui::Application::Start::HandedOver:
      handedOver = true;  // the first instance took the command line: a start that did its work
      return 0;
    case plat::ui::Application::Start::AlreadyRunning:
      // The first instance never marked its window, and this start had no
      // files for it (a start with files is told in a box that they were
      // not taken).
      std::fprintf(stderr, "Paperdesk: another instance is running but did not show its window in time\n");
      return 0;
    case plat::ui::Application::Start::Failed: return 0;  // takeInstance said why
  }
  // The splash's logo and the tool bar's strip are read beside the splash's
  // making; then the drawing library's text (the splash's measures, the
  // tiles) loads while the splash's first toolkit text finds its fonts.
  // In that order: a thread cannot start while another loads a library.
  readStartPicturesAhead();
  plat::gfx::fonts::loadTextLibraryInBackground();

  if (!LoadSettings()) return 0;

  frame_ = std::make_unique<CMainFrame>(panes);
  if (!frame_->OnCreate()) {
    frame_.reset();
    return 0;
  }
  // The frame's own close (CMainFrame::OnClose) keeps its placement and
  // document-area width in the window settings that ExitInstance writes.
  CMainFrame* frame = frame_.get();
  ResetStartRequest();
  ParseStartRequest(line);
  frame->setWindowTitle(QString::fromStdString(settings().caption));
  VersionUpManagementFiles();
  // A delete into the dust box that a crash ended is ended before any
  // folder or the dust box's state is shown.
  if (dustBoxRecover) dustBoxRecover();
  // So is a folder's delete or move: its documents' own moves are ended by now.
  if (FolderTreePane* tree = frame->tree()) tree->RecoverFolderOperations();
  CreateSampleDocument();
  DestroySplash();
  frame->show();
  // Placed again once shown: only then are the frame's decorations known.
  if (window_->values().right - window_->values().left > 0 && window_->values().bottom - window_->values().top > 0)
    frame->setPlacement(
        {QRect(window_->values().left, window_->values().top, window_->values().right - window_->values().left,
               window_->values().bottom - window_->values().top),
         false});
  frame->repaint();
  // Shown, the window gives its folder tree the focus, and the tree opens
  // its folder when it gets it.  A window manager's focus may come long
  // after the window shows (or never, without one), so the folder opens as
  // soon as the window has painted, unless a focus or the start request
  // opened one first.
  AfterFirstExpose::arrange(frame->QWidget::windowHandle(), [this, shown = QPointer<CMainFrame>(frame)] {
    if (!shown || shown != main_ || folderOpened()) return;
    if (!SelectFolder(GetCurrentFolderNo())) SelectFolder(kDesktopRoot);
  });
  ExecuteStartRequest(true, true);
  // Captured pages a print server's job left for the document manager
  // while none ran to take them.
  TakeLeftConversions();
  // Later starts' lines an earlier run took and did not carry out (it
  // crashed, was killed or ended with them waiting).
  if (main_) main_->TakeLeftHandedLines();
  // A later start's line is taken at once and carried out from the event
  // loop: the later start ends at once, also when an import asks the user.
  program.onCommandLine([this](const std::string& text) {
    if (main_) main_->TakeHandedCommandLine(text);
  });
  program.markMainWindow(frame);
  program.setMessageFilter([this](const plat::message::Msg& m) { return main_ && main_->OfferMessageToTwain(m); });
  program_ = &program;
  if (settings().debugMode == 1) {
    WriteLog("initialize : ",
             "[Number of folders = " + std::to_string(GetNumberOfFolders(0)) + "folder(s)," +
                 "Number of documents in current folder = " +
                 std::to_string(main_ ? main_->GetNumberOfFolderDocumentControls() : 0) + "document(s)]",
             startTick, TickCount(), true);
  }
  return 1;
}

void CPaperdeskApp::CloseMainFrame() {
  if (program_) {
    program_->markMainWindow(nullptr);
    program_->setMessageFilter(nullptr);
  }
  frame_.reset();
}

int CPaperdeskApp::ExitInstance() {
  CloseMainFrame();
  if (folderOpened()) {
    reg::Key key;
    if (reg::Key::open(reg::Hive::LocalMachine, registryKeyNames().programKey(), key) == reg::Result::Ok) {
      key.setString("Desktop Path", desktopPath());
      key.setString("Dustbox Path", dustboxPath());
      if (settings().expandFunction & 1) {
        key.setString("Convert Path", convertPath());
        key.setString("Temp Path", tempPath());
      }
      key.setDword("Tool bar", window_->values().toolBar ? 1 : 0);
      key.setDword("Status bar", window_->values().statusBar ? 1 : 0);
      key.setDword("View mode", window_->values().viewMode == 1 ? 1 : 0);
      key.setDword("Window left position", uint32_t(window_->values().left));
      key.setDword("Window right position", uint32_t(window_->values().right));
      key.setDword("Window top position", uint32_t(window_->values().top));
      key.setDword("Window bottom position", uint32_t(window_->values().bottom));
      key.setDword("Document view area", uint32_t(window_->values().documentViewArea));
      static const char* const columns[] = {"List view name column size", "List view number of pages column size",
                                            "List view size column size", "List view type column size",
                                            "List view date column size"};
      for (int i = 0; i < 5; ++i) key.setDword(columns[i], uint32_t(window_->values().columns[i]));
    }
  }
  UnloadLibraries();
  return 0;
}

}  // namespace paperdesk
