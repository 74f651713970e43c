// The main frame's commands that reach the folder tree alone: New Folder,
// Share Folder, Release Share Folder, the pop-up's Rename, Properties and
// Delete of a folder, Back up, Arrange Folder by name and by date, and
// View > Refresh.  Their enable rules are those of command_rules.cpp.
#include <paperdesk/app.h>

#include "main_frame.h"

namespace paperdesk {

void CMainFrame::addFolderCommands() {
  CPaperdeskApp& app = CPaperdeskApp::current();
  const auto current = [&app] { return app.GetCurrentFolderNo(); };
  const auto folderSelected = [&app] { return app.GetCurrentSelectionKind() == 1; };
  onCommand(cmd::NewFolder, [this] { CreateNewFolder(); });
  onCommand(cmd::ShareFolder, [this] { CreateShareFolder(); });
  onCommand(cmd::ReleaseShareFolder, [this, current, folderSelected] {
    uint8_t kind = 0;
    uint32_t level = 0;
    const FolderNo f = current();
    if (folderSelected() && GetFolderKind(f, &kind, nullptr, nullptr) && kind == 1 && GetFolderLevel(f, &level) &&
        level == 1)
      ReleaseShareFolder(f, 1, 1);
  });
  onCommand(cmd::RenameFolder, [this] { RenameSelectedFolder(); });
  onCommand(cmd::PropertyFolder, [this, current, folderSelected] {
    if (folderSelected()) OpenFolderProperty(current());
  });
  onCommand(cmd::Backup, [this, current, folderSelected] {
    if (folderSelected()) BackupFolder(current());
  });
  onCommand(cmd::ArrangeFolderByName, [this] { ArrangeFolder(1); });
  onCommand(cmd::ArrangeFolderByDate, [this] { ArrangeFolder(4); });
  onCommand(cmd::Refresh, [&app] {
    app.RefreshFolderAndDocument();
    app.lastRefreshTick() = app.TickCount();
  });
}

}  // namespace paperdesk
