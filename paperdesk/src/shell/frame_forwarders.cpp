// The main frame's forwarders: each finds its pane and calls the pane's
// operation with its own arguments; 0 when the pane does not exist.
#include <paperdesk/app.h>

#include "lnk_view.h"
#include "main_frame.h"

namespace paperdesk {


#define PD_TREE(expr) return mainSplit_ && tree_ ? tree_->expr : 0
#define PD_AREA(expr) return mainSplit_ && area_ ? area_->expr : 0

int CMainFrame::SelectFolder(FolderNo f) { return mainSplit_ && tree_ ? nonzero(tree_->SelectFolder(f)) : 0; }
int CMainFrame::OpenSelectFolder() { PD_AREA(OpenSelectFolder(1)); }
int CMainFrame::CloseSelectFolder() { PD_AREA(CloseSelectFolder()); }
int CMainFrame::UpdateSelectFolder() { PD_AREA(UpdateSelectFolder(1, 0)); }
uint32_t CMainFrame::GetNumberOfFolderDocumentControls() { PD_AREA(GetNumberOfFolderDocumentControls()); }
DocumentNo CMainFrame::GetFirstSelectedDocumentNo() { PD_AREA(GetFirstSelectedDocumentNo()); }
uint32_t CMainFrame::GetSelectedPageCount() { PD_AREA(GetSelectedPageCount()); }
uint32_t CMainFrame::GetSelectedDataSize() { PD_AREA(GetSelectedDataSize()); }
int CMainFrame::ImportDocumentFromSpecificationFile(const std::string& path, int progress, DocumentNo* made,
                                                    int fallback, int imageFlag, int viaPrinter) {
  PD_AREA(ImportDocumentFromSpecificationFile(path, progress, made, fallback, imageFlag, viaPrinter));
}
int CMainFrame::AllUnselectionOfFolderDocument(int flag) { PD_AREA(AllUnselectionOfFolderDocument(flag)); }
int CMainFrame::SelectFolderDocument(DocumentNo d) { PD_AREA(SelectFolderDocument(d)); }
int CMainFrame::CutFolderDocument(DocumentNo d) { PD_AREA(CutFolderDocument(d)); }
int CMainFrame::UncutFolderDocument(DocumentNo d) { PD_AREA(UncutFolderDocument(d)); }
int CMainFrame::NotifySelectedDocument(DocumentNo d) { PD_AREA(NotifySelectedDocument(d)); }
int CMainFrame::NotifyUnselectedDocument(DocumentNo d) { PD_AREA(NotifyUnselectedDocument(d)); }
int CMainFrame::SetViewMode(int mode) { PD_AREA(SetViewMode(mode)); }
uint32_t CMainFrame::GetNumberOfFolders(int list) { PD_TREE(GetNumberOfFolders(list)); }
FolderNo CMainFrame::GetFolderNoByIndex(uint32_t index, int list) { PD_TREE(GetFolderNoByIndex(index, list)); }
int CMainFrame::GetFolderKind(FolderNo f, uint8_t* kind, int* readOnly, int* usable) {
  PD_TREE(GetFolderKind(f, kind, readOnly, usable));
}
FolderNo CMainFrame::CreateFolder(FolderNo parent, const std::string& name, const std::string& directory) {
  PD_TREE(CreateFolder(parent, name, directory, 0));
}

#undef PD_TREE
#undef PD_AREA

// The bar's forwarders give 1 when the bar's row exists without its view.
int CMainFrame::DragOverPluginBar(int x, int y) {
  if (!linkSplit_) return 0;
  return bar_ ? nonzero(bar_->DragOverPluginBar(x, y)) : 1;
}
int CMainFrame::ReleasePluginBarButton() {
  if (!linkSplit_) return 0;
  return bar_ ? nonzero(bar_->ReleasePluginBarButton()) : 1;
}
int CMainFrame::GetPluginBarHitButton() { return linkSplit_ && bar_ ? bar_->GetPluginBarHitButton() : 0; }

// Folder 0 and then every Desktop folder; the Shared folders are not converted.
int CMainFrame::forDesktopFolders(int (DocumentAreaPane::*convert)(FolderNo)) {
  if (!mainSplit_ || !tree_ || !area_) return 0;
  (area_.get()->*convert)(kDesktopRoot);
  const uint32_t n = tree_->GetNumberOfFolders(0);
  for (uint32_t i = 0; i < n; ++i) (area_.get()->*convert)(tree_->GetFolderNoByIndex(i, 0));
  return 1;
}
int CMainFrame::VersionUpDocumentManagementFiles() {
  return forDesktopFolders(&DocumentAreaPane::VersionUpDocumentManagementFiles);
}
int CMainFrame::VersionUpAllFolderDocument() { return forDesktopFolders(&DocumentAreaPane::VersionUpAllFolderDocument); }

int CMainFrame::CancelUndo() {
  CPaperdeskApp& app = CPaperdeskApp::current();
  const UndoInformation& u = app.undo();
  if (!u.valid || !u.data) return 0;
  switch (u.kind) {
    case 0: return mainSplit_ && tree_ ? nonzero(tree_->CancelFolderUndo()) : 0;
    case 1: return mainSplit_ && area_ ? nonzero(area_->CancelUndo()) : 0;
    default: app.UpdateDustBoxStatus(); return 1;
  }
}

int CMainFrame::RefreshFolderAndDocument() {
  if (mainSplit_ && tree_) tree_->UpdateShareFolder();
  UpdateSelectFolder();
  return 1;
}

}  // namespace paperdesk
