// The main frame's commands: each handler reads the selection, asks
// where a running print job could be disturbed, and calls one operation
// of the folder tree, the document area, the dust box, the common
// sub-routine library or the frame.  Every command's enable state comes
// from its rule (command_rules.h); while a progress runs (an operation
// pumping messages inside its loop) every command is refused, so that
// nothing pulls the panes away from under it.
#include <paperdesk/app.h>
#include <plat/ui/beep.h>
#include <plat/ui/dialog_template.h>
#include <plat/ui/help.h>
#include <plat/ui/menu.h>
#include <plat/ui/message_box.h>

#include <QMenuBar>
#include <QTimer>

#include "command_rules.h"
#include "main_frame.h"

namespace paperdesk {

namespace {

namespace mb = plat::ui::mb;

// Every command of the frame (the plug-in items are a range of their own).
constexpr int kCommands[] = {
    cmd::NewFolder, cmd::ShareFolder, cmd::ReleaseShareFolder, cmd::Open, cmd::SaveAs, cmd::Rename,
    cmd::RenameFolder, cmd::RenameDocument, cmd::Property, cmd::PropertyFolder, cmd::PropertyDocument, cmd::Backup,
    cmd::Acquire, cmd::SelectSource, cmd::Print, cmd::PrintSetup, cmd::SendingPlaceSetup, cmd::OpenDustBox,
    cmd::EmptyDustBox, cmd::Exit, cmd::Undo, cmd::Cut, cmd::Copy, cmd::Paste, cmd::Delete, cmd::DeleteFolder,
    cmd::DeleteDocument, cmd::AllSelect, cmd::Find, cmd::ToolBar, cmd::StatusBar, cmd::ViewForm,
    cmd::ArrangeFolderByName, cmd::ArrangeFolderByDate, cmd::ArrangeDocumentByName, cmd::ArrangeDocumentByType,
    cmd::ArrangeDocumentBySize, cmd::ArrangeDocumentByDate, cmd::LineUp, cmd::Refresh, cmd::DocumentOpen,
    cmd::Duplicate, cmd::DuplicateCurrentPage, cmd::Rotate90, cmd::Rotate90CurrentPage, cmd::Rotate180,
    cmd::Rotate180CurrentPage, cmd::Rotate270, cmd::Rotate270CurrentPage, cmd::Group, cmd::GroupTrumping,
    cmd::GroupReverseTrumping, cmd::UnGroup, cmd::UnGroupCurrentPage, cmd::SlantCorrect, cmd::SlantCorrectCurrentPage,
    cmd::EdgeEnhance, cmd::EdgeEnhanceCurrentPage, cmd::NoizeEliminate, cmd::NoizeEliminateCurrentPage, cmd::Invert,
    cmd::InvertCurrentPage, cmd::PrePage, cmd::NextPage, cmd::FirstPage, cmd::EndPage, cmd::GoToPage,
    cmd::PageRearrangement, cmd::AttachedFile, cmd::CreateImage, cmd::HelpContents, cmd::About,
};

}  // namespace

std::span<const int> CMainFrame::commandIds() { return kCommands; }

bool CMainFrame::commandsRefused() const { return GetStatusMode() == 1; }

int CMainFrame::ask(const std::string& key, unsigned style) {
  return plat::ui::messageBox(this, text(key), CPaperdeskApp::current().settings().caption, style);
}

bool CMainFrame::PrintJobRunning() {
  auto& adjunct = CPaperdeskApp::current().adjunct;
  if (!adjunct.module) return false;
  return adjunct.entry<int32_t (*)()>(AdjunctEntry::PrintRtnGetStatusOfPageImagePrint)() != 0;
}

bool CMainFrame::AbortPrintJobAfterAsking(const std::string& key) {
  if (!PrintJobRunning()) return true;
  if (ask(key, mb::YesNo | mb::IconWarning) != plat::ui::id::Yes) return false;
  CPaperdeskApp::current().adjunct.entry<int32_t (*)()>(AdjunctEntry::PrintRtnAbortOfPageImagePrint)();
  return true;
}

void CMainFrame::addCommands() {
  CPaperdeskApp& app = CPaperdeskApp::current();
  for (const int id : kCommands) {
    onUpdate(id, [this, id](plat::ui::CommandUi& ui) {
      ui.enable(!commandsRefused() && IsCommandEnabled(id, ReadCommandState(*this, id)));
      if (id == cmd::ToolBar && !commandBars().empty()) {
        showToolBar_ = commandBars().front()->isVisible();
        ui.setCheck(showToolBar_ ? 1 : 0);
      }
    });
  }
  commands().onUpdateRange(cmd::FirstPlugin, cmd::LastPlugin, [this](plat::ui::CommandUi& ui) {
    ui.enable(!commandsRefused() && IsCommandEnabled(ui.id(), ReadCommandState(*this, ui.id())));
  });
  commands().onCommandRange(cmd::FirstPlugin, cmd::LastPlugin, [this](int id) {
    plat::message::postMessage(handle_, kPluginBase + 2, uint64_t(id - cmd::FirstPlugin), 0);
  });
  const auto selection = [&app] { return app.GetCurrentSelectionKind(); };
  const auto folder = [&app] { return app.GetCurrentFolderNo(); };
  const auto oneDocument = [&app] { return app.GetCurrentSelectionKind() == 2 && app.GetNumberOfSelectedDocuments() == 1; };

  // File
  onCommand(cmd::Open, [this] { ImportDocumentFromFile(); });
  onCommand(cmd::SaveAs, [this] {
    if (mainSplit_ && area_) area_->ExportDocumentToFile();
  });
  onCommand(cmd::Rename, [this, selection, oneDocument] {
    if (selection() == 1) RenameSelectedFolder();
    else if (oneDocument()) RenameSelectedFolderDocument();
  });
  onCommand(cmd::RenameDocument, [this, oneDocument] {
    if (oneDocument()) RenameSelectedFolderDocument();
  });
  onCommand(cmd::Property, [this, &app, selection, folder, oneDocument] {
    if (selection() == 1 && app.settings().majorVer > 1) OpenFolderProperty(folder());
    else if (oneDocument()) PropetyOpenFolderDocument(app.GetCurrentDocumentNo());
  });
  onCommand(cmd::PropertyDocument, [this, &app, oneDocument] {
    if (oneDocument()) PropetyOpenFolderDocument(app.GetCurrentDocumentNo());
  });
  onCommand(cmd::Acquire, [this] { StartTwainAcquire(true); });
  onCommand(cmd::SelectSource, [this] { SelectTwainSource(); });
  onCommand(cmd::Print, [this] { PrintSelectedDocuments(); });
  onCommand(cmd::PrintSetup, [this, &app] {
    if (!app.adjunct.module) return;
    using SetupFn = int32_t (*)(uint32_t);
    if (app.adjunct.entry<SetupFn>(AdjunctEntry::PrintRtnOpenPrintSetupDialog)(uint32_t(handle_)) == 0)
      ask("Document Information/PrintSetupErrorMessage", mb::Ok | mb::IconWarning);
  });
  onCommand(cmd::SendingPlaceSetup, [this, &app] {
    if (app.adjunct.module) {
      using SetupFn = int32_t (*)(uint32_t);
      if (app.adjunct.entry<SetupFn>(AdjunctEntry::PlugInWndOpenPluginSetupDialog)(uint32_t(handle_)) == 0)
        ask("Document Information/PluginAppSetupErrorMessage", mb::Ok | mb::IconWarning);
    }
    UpdateMenuStatus();
  });
  onCommand(cmd::OpenDustBox, [this] { OpenDustBox(); });
  onCommand(cmd::EmptyDustBox, [this] { EmptyDustBox(); });
  onCommand(cmd::Exit, [this] { close(); });

  // Edit
  onCommand(cmd::Undo, [this] { UndoLastOperation(); });
  onCommand(cmd::Cut, [this] { PutSelectionOnClipboard(true); });
  onCommand(cmd::Copy, [this] { PutSelectionOnClipboard(false); });
  onCommand(cmd::Paste, [this] { PasteFromClipboard(); });
  onCommand(cmd::Delete, [this, &app, selection] {
    if (selection() == 1) DeleteFolder(0, 1, 1, 1, 1);
    else if (selection() == 2 && app.GetNumberOfSelectedDocuments() > 0) DeleteSelectedFolderDocument();
    app.UpdateDustBoxStatus();
  });
  onCommand(cmd::DeleteFolder, [this, &app] {
    DeleteFolder(0, 1, 1, 1, 1);
    app.UpdateDustBoxStatus();
  });
  onCommand(cmd::DeleteDocument, [this, &app] {
    DeleteSelectedFolderDocument();
    app.UpdateDustBoxStatus();
  });
  onCommand(cmd::AllSelect, [this] { AllSelectionOfFolderDocument(); });
  onCommand(cmd::Find, [this] { OpenFindSheet(); });

  // View
  onCommand(cmd::ToolBar, [this] { ToggleBar(cmd::ToolBar); });
  onCommand(cmd::StatusBar, [this] { ToggleBar(cmd::StatusBar); });
  onCommand(cmd::ViewForm, [this, &app] {
    const int mode = app.GetViewMode() == 0 ? 1 : 0;
    app.SetViewMode(mode);
    SetViewMode(mode);
  });
  onCommand(cmd::ArrangeDocumentByName, [this] { ArrangeOfFolderDocument(1, 1); });
  onCommand(cmd::ArrangeDocumentByType, [this] { ArrangeOfFolderDocument(3, 1); });
  onCommand(cmd::ArrangeDocumentBySize, [this] { ArrangeOfFolderDocument(2, 1); });
  onCommand(cmd::ArrangeDocumentByDate, [this] { ArrangeOfFolderDocument(4, 1); });
  onCommand(cmd::LineUp, [this] { LineupOfFolderDocument(1); });

  // Document
  onCommand(cmd::DocumentOpen, [this] { OpenSelectedFolderDocument(); });
  onCommand(cmd::Duplicate, [this] { DuplicatingSelectedFolderDocument(); });
  onCommand(cmd::DuplicateCurrentPage, [this] { CurrentPageDuplicatingSelectedFolderDocument(); });
  for (int quarter = 1; quarter <= 3; ++quarter) {
    onCommand(cmd::Rotate90 + 2 * (quarter - 1), [this, quarter] { RotationSelectedFolderDocument(quarter); });
    onCommand(cmd::Rotate90CurrentPage + 2 * (quarter - 1),
              [this, quarter] { CurrentPageRotationSelectedFolderDocument(quarter); });
  }
  onCommand(cmd::Group, [this] { GroupingSelectedFolderDocument(1); });
  onCommand(cmd::GroupTrumping, [this] { TrumpGroupingSelectedFolderDocument(1, 0); });
  onCommand(cmd::GroupReverseTrumping, [this] { TrumpGroupingSelectedFolderDocument(1, 1); });
  onCommand(cmd::UnGroup, [this] { UngroupingSelectedFolderDocument(); });
  onCommand(cmd::UnGroupCurrentPage, [this] { CurrentPageUngroupingSelectedFolderDocument(); });
  onCommand(cmd::SlantCorrect, [this] { SlantCorrectingSelectedFolderDocument(); });
  onCommand(cmd::SlantCorrectCurrentPage, [this] { CurrentPageSlantCorrectingSelectedFolderDocument(); });
  onCommand(cmd::EdgeEnhance, [this] { EdgeEnhancementSelectedFolderDocument(); });
  onCommand(cmd::EdgeEnhanceCurrentPage, [this] { CurrentPageEdgeEnhancementSelectedFolderDocument(); });
  onCommand(cmd::NoizeEliminate, [this] { NoizeEliminateSelectedFolderDocument(); });
  onCommand(cmd::NoizeEliminateCurrentPage, [this] { CurrentPageNoizeEliminateSelectedFolderDocument(); });
  onCommand(cmd::Invert, [this] { InvertSelectedFolderDocument(); });
  onCommand(cmd::InvertCurrentPage, [this] { CurrentPageInvertSelectedFolderDocument(); });
  onCommand(cmd::PrePage, [this] { PageDownOfSelectedFolderDocument(); });
  onCommand(cmd::NextPage, [this] { PageUpOfSelectedFolderDocument(); });
  onCommand(cmd::FirstPage, [this] { ChangeFirstPageOfSelectedFolderDocument(); });
  onCommand(cmd::EndPage, [this] { ChangeEndPageOfSelectedFolderDocument(); });
  onCommand(cmd::GoToPage, [this] { SpecificationCurrentPageOfSelectedFolderDocument(); });
  onCommand(cmd::PageRearrangement, [this] { PageRearrangeOfSelectedFolderDocument(); });
  onCommand(cmd::AttachedFile, [this, &app] {
    const CommandState s = ReadCommandState(*this, cmd::AttachedFile);
    if (s.S == 2 && IsCommandEnabled(cmd::AttachedFile, s)) AttachFileOpenFolderDocument(app.GetCurrentDocumentNo());
  });
  onCommand(cmd::CreateImage, [this, &app] {
    const CommandState s = ReadCommandState(*this, cmd::CreateImage);
    if (s.X1() && s.S == 2 && s.N == 1 && s.pagesOfD == 0)
      CreateImageFolderDocumentOnlyAttachFile(app.GetCurrentDocumentNo());
  });

  // Help
  onCommand(cmd::HelpContents, [this, &app] {
    const std::string& file = app.settings().helpFile;
    if (file.empty()) return;
    plat::ui::winHelp(this, file, plat::ui::help::Quit, 0);
    plat::ui::winHelp(this, file, plat::ui::help::Finder, 0);
  });
  onCommand(cmd::About, [&app] { app.ShowVersionDialog(); });

  onMessage(kFindSheetDestroyed, [this](uint64_t, int64_t) -> int64_t {
    OnFindDialogDestroyed();
    return 0;
  });
  addFolderCommands();
}

void CMainFrame::PrintSelectedDocuments() {
  if (!mainSplit_ || !area_) return;
  if (!AbortPrintJobAfterAsking("Document Information/PrintCancelMessage")) return;
  area_->PrintSelectedFolderDocument();
}

void CMainFrame::ToggleBar(int command) {
  CPaperdeskApp& app = CPaperdeskApp::current();
  QWidget* bar = command == cmd::ToolBar ? static_cast<QWidget*>(commandBars().empty() ? nullptr : commandBars().front())
                                         : static_cast<QWidget*>(statusPanes());
  if (bar) {
    // The bar's own state: a click on a checkable item has already turned its mark.
    QMenu* view = menu(2);
    const bool shown = !bar->isVisible();
    bar->setVisible(shown);
    if (view) plat::ui::checkMenuItem(view, command, plat::ui::By::Command, shown);
    if (command == cmd::ToolBar) {
      showToolBar_ = shown;
      app.SetToolBarStatus(shown);
    } else {
      showStatusBar_ = shown;
      app.SetStatusBarStatus(shown);
    }
  }
  RecalcPaneLayout();
}

void CMainFrame::OpenFindSheet() {
  if (findSheet_ || !panes_) return;
  findSheet_ = panes_->makeFindSheet(text("Find Dialog/Caption"), this);
  if (findSheet_ && !findSheet_->Create()) findSheet_.reset();
}

void CMainFrame::OnFindDialogDestroyed() {
  findSheet_.reset();
  UpdateMenuStatus();
  RedrawMainWindow();
}

void CMainFrame::UndoLastOperation() {
  CPaperdeskApp& app = CPaperdeskApp::current();
  const UndoInformation& u = app.undo();
  if (!u.valid) return;
  switch (u.kind) {
    case 0: UndoFolderOperation(); break;
    case 1: UndoDocumentOperation(); break;
    case 2:
      if (app.dustBoxUndo) app.dustBoxUndo();
      app.UpdateDustBoxStatus();
      break;
    default: break;
  }
}

void CMainFrame::OpenDustBox() {
  CPaperdeskApp& app = CPaperdeskApp::current();
  if (app.GetDustBoxStatus() != 1) {
    plat::ui::messageBeep();
    return;
  }
  // The store's Dust box dialog reads its seven "DustBox Dialog" texts itself.
  if (app.dustBoxDialog && app.dustBoxDialog() == plat::ui::IDOK) app.UpdateDustBoxStatus();
}

void CMainFrame::EmptyDustBox() {
  CPaperdeskApp& app = CPaperdeskApp::current();
  if (app.GetDustBoxStatus() != 1) {
    plat::ui::messageBeep();
    return;
  }
  if (app.dustBoxEmpty) app.dustBoxEmpty();
  app.UpdateDustBoxStatus();
}

bool CMainFrame::OnClose() {
  CPaperdeskApp& app = CPaperdeskApp::current();
  // A close inside a running progress waits until the operation is over.
  if (commandsRefused()) {
    closePending_ = true;
    return false;
  }
  if (!app.MayCloseMainWindow()) return false;
  if (!AbortPrintJobAfterAsking("Document Information/PrintCancelAtExitMessage")) return false;
  EndTwain();
  CancelUndo();
  app.FreeOfClipboardInformation(true, false);
  clipboard_->Forget();
  const QRect normal = placement().normal;
  const int32_t rect[4] = {normal.left(), normal.top(), normal.left() + normal.width(), normal.top() + normal.height()};
  app.SetMainWindowPosition(rect);
  if (mainSplit_ && mainSplit_->count() == 2) app.SetDocumentViewArea(normal.width() - mainSplit_->paneSizes()[0]);
  return true;
}

void CMainFrame::progressEnded() {
  if (!closePending_) return;
  closePending_ = false;
  QTimer::singleShot(0, this, [this] { close(); });
}

}  // namespace paperdesk
