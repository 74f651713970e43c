// The main frame's commands that reach the folder tree: File > Rename while
// a folder is current, View > Arrange Folder by name and by date (while
// either folder list holds a folder) and View > Refresh.
#include <paperdesk/app.h>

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
  onCommand(cmd::Refresh, [] {
    CPaperdeskApp& a = CPaperdeskApp::current();
    a.RefreshFolderAndDocument();
    a.lastRefreshTick() = a.TickCount();
  });
}

}  // namespace paperdesk
