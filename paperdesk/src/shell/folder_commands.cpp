// The main frame's commands that reach the folder tree: File > New
// Folder, Share Folder, Release Share Folder, Rename, Properties and Back
// up while a folder is current, Edit > Delete of the current folder,
// Edit > Undo of a pending folder or dust-box record, File > Dust Box >
// Open and Empty, View > Arrange Folder by name
// and by date (while either folder list holds a folder) and View > Refresh.
#include <paperdesk/app.h>
#include <plat/ui/beep.h>
#include <plat/ui/dialog_template.h>

#include "main_frame.h"

namespace paperdesk {

void CMainFrame::addFolderCommands() {
  const auto haveFolders = [this] { return tree_ && (tree_->GetNumberOfFolders(0) > 0 || tree_->GetNumberOfFolders(1) > 0); };
  onCommand(cmd::ArrangeFolderByName, [this] { ArrangeFolder(1); });
  onCommand(cmd::ArrangeFolderByDate, [this] { ArrangeFolder(4); });
  onUpdate(cmd::ArrangeFolderByName, [haveFolders](plat::ui::CommandUi& ui) { ui.enable(haveFolders()); });
  onUpdate(cmd::ArrangeFolderByDate, [haveFolders](plat::ui::CommandUi& ui) { ui.enable(haveFolders()); });
  onCommand(cmd::Rename, [this] {
    if (CPaperdeskApp::current().GetCurrentSelectionKind() == 1) RenameSelectedFolder();
  });
  onUpdate(cmd::Rename,
           [](plat::ui::CommandUi& ui) { ui.enable(CPaperdeskApp::current().GetCurrentSelectionKind() == 1); });
  const auto folderCurrent = [] { return CPaperdeskApp::current().GetCurrentSelectionKind() == 1; };
  const auto current = [] { return CPaperdeskApp::current().GetCurrentFolderNo(); };
  onCommand(cmd::NewFolder, [this, folderCurrent] {
    if (folderCurrent()) CreateNewFolder();
  });
  onUpdate(cmd::NewFolder, [this, folderCurrent, current](plat::ui::CommandUi& ui) {
    uint8_t kind = 0;
    int readOnly = 1;
    const FolderNo f = current();
    const bool known = folderCurrent() && tree_ && f != kSharedRoot && tree_->GetFolderKind(f, &kind, &readOnly, nullptr);
    ui.enable(known && !readOnly && tree_->GetNumberOfFolders(kind) < 100000);
  });
  onCommand(cmd::ShareFolder, [this] { CreateShareFolder(); });
  onCommand(cmd::ReleaseShareFolder, [this, current] { ReleaseShareFolder(current(), 1, 1); });
  onUpdate(cmd::ReleaseShareFolder, [this, folderCurrent, current](plat::ui::CommandUi& ui) {
    uint8_t kind = 0;
    uint32_t level = 0;
    const FolderNo f = current();
    ui.enable(folderCurrent() && tree_ && tree_->GetFolderKind(f, &kind, nullptr, nullptr) && kind == 1 &&
              tree_->GetFolderLevel(f, &level) && level == 1);
  });
  onCommand(cmd::Property, [this, folderCurrent, current] {
    if (folderCurrent() && CPaperdeskApp::current().settings().majorVer > 1) OpenFolderProperty(current());
  });
  onUpdate(cmd::Property, [folderCurrent, current](plat::ui::CommandUi& ui) {
    const FolderNo f = current();
    ui.enable(folderCurrent() && f != kDesktopRoot && f != kSharedRoot &&
              CPaperdeskApp::current().settings().majorVer > 1);
  });
  onCommand(cmd::Backup, [this, folderCurrent, current] {
    if (folderCurrent()) BackupFolder(current());
  });
  onCommand(cmd::Delete, [this, folderCurrent] {
    if (folderCurrent()) DeleteFolder(0, 1, 1, 1, 1);
  });
  onUpdate(cmd::Undo, [](plat::ui::CommandUi& ui) { ui.enable(CPaperdeskApp::current().undo().valid); });
  onCommand(cmd::Undo, [this] {
    const UndoInformation& u = CPaperdeskApp::current().undo();
    if (!u.valid) return;
    CPaperdeskApp& a = CPaperdeskApp::current();
    if (u.kind == 0) UndoFolderOperation();
    else if (u.kind == 2) {
      if (a.dustBoxUndo) a.dustBoxUndo();
      a.UpdateDustBoxStatus();
    } else UndoDocumentOperation();
  });
  onCommand(cmd::OpenDustBox, [] {
    CPaperdeskApp& a = CPaperdeskApp::current();
    if (a.dustBoxDialog && a.dustBoxDialog() == plat::ui::IDOK) a.UpdateDustBoxStatus();
  });
  onCommand(cmd::EmptyDustBox, [] {
    CPaperdeskApp& a = CPaperdeskApp::current();
    if (a.GetDustBoxStatus() == 0 && !(a.dustBoxHoldsDocuments && a.dustBoxHoldsDocuments())) {
      plat::ui::messageBeep();
      return;
    }
    if (a.dustBoxEmpty) a.dustBoxEmpty();
    a.UpdateDustBoxStatus();
  });
  onCommand(cmd::Refresh, [] {
    CPaperdeskApp& a = CPaperdeskApp::current();
    a.RefreshFolderAndDocument();
    a.lastRefreshTick() = a.TickCount();
  });
}

}  // namespace paperdesk
