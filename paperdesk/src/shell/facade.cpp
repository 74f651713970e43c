// The application facade: the undo record every pane shares (the window
// settings, the selection, the clipboard list and the attached files'
// copies are in app_window_settings.cpp, app_selection.cpp,
// app_clipboard.cpp and app_attach_copies.cpp) and the methods through
// which the panes reach one another by way of the main frame.  Each returns 0 and changes nothing
// while there is no main window.
#include <paperdesk/app.h>

#include "main_frame.h"

namespace paperdesk {

int CPaperdeskApp::CancelUndo() {
  if (main_ && undo_.valid && undo_.data) {
    main_->CancelUndo();
    main_->UpdateMenuStatus();
  }
  return 1;
}

QWidget* CPaperdeskApp::mainWindow() const { return main_; }

int CPaperdeskApp::UpdateDustBoxStatus() {
  const uint8_t status = dustBoxHoldsDocuments && dustBoxHoldsDocuments() ? 1 : 0;
  if (status != selection_->info().dustBoxStatus) {
    selection_->info().dustBoxStatus = status;
    if (selection_->info().pluginWindow && adjunct.module) {
      using SetFn = int32_t (*)(uint32_t);
      adjunct.entry<SetFn>(AdjunctEntry::PluginWndSetDustBoxStatus)(status);
    }
  }
  if (main_) main_->UpdateMenuStatus();
  return status;
}

int CPaperdeskApp::DestroyAcceleratorTable() {
  if (selection_->info().acceleratorsSuspended) return 0;
  if (main_) main_->DestroyAcceleratorTable();
  selection_->info().acceleratorsSuspended = true;
  return 1;
}

int CPaperdeskApp::CreateAcceleratorTable() {
  if (!selection_->info().acceleratorsSuspended) return 0;
  if (main_) main_->CreateAcceleratorTable();
  selection_->info().acceleratorsSuspended = false;
  return 1;
}

// --- to the frame ---------------------------------------------------------------

int CPaperdeskApp::UpdateMenuStatus() { return main_ ? main_->UpdateMenuStatus() : 0; }
int CPaperdeskApp::TrackPopupMenu(int pane) { return main_ ? main_->TrackPopupMenu(pane) : 0; }
int CPaperdeskApp::RefreshFolderAndDocument() { return main_ ? main_->RefreshFolderAndDocument() : 0; }
int CPaperdeskApp::SetProgressStatus(int mode, uint32_t percent, uint32_t window, const std::string& caption,
                                     const std::string& message, const std::string& button) {
  return main_ ? main_->SetProgressStatus(mode, percent, window != 0, caption, message, button) : 0;
}
int CPaperdeskApp::SelectFolder(FolderNo folder) { return main_ ? main_->SelectFolder(folder) : 0; }
uint32_t CPaperdeskApp::GetNumberOfFolders(int list) { return main_ ? main_->GetNumberOfFolders(list) : 0; }
FolderNo CPaperdeskApp::GetFolderNoByIndex(uint32_t index, int list) {
  return main_ ? main_->GetFolderNoByIndex(index, list) : 0;
}
int CPaperdeskApp::GetFolderKind(FolderNo folder, uint8_t* kind, int* readOnly, int* usable) {
  return main_ ? nonzero(main_->GetFolderKind(folder, kind, readOnly, usable)) : 0;
}
FolderNo CPaperdeskApp::CreateFolder(FolderNo parent, const std::string& name, const std::string& directory) {
  return main_ ? main_->CreateFolder(parent, name, directory) : 0;
}
int CPaperdeskApp::ImportDocumentFromSpecificationFile(const std::string& path, int pageProgress, DocumentNo* made,
                                                       int applicationFallback, int imageFlag, int viaPrinter) {
  return main_ ? nonzero(main_->ImportDocumentFromSpecificationFile(path, pageProgress, made, applicationFallback,
                                                                    imageFlag, viaPrinter))
               : 0;
}
int CPaperdeskApp::AllUnselectionOfFolderDocument(int flag) {
  return main_ ? nonzero(main_->AllUnselectionOfFolderDocument(flag)) : 0;
}
int CPaperdeskApp::SelectFolderDocument(DocumentNo d) { return main_ ? nonzero(main_->SelectFolderDocument(d)) : 0; }
int CPaperdeskApp::CutFolderDocument(DocumentNo d) { return main_ ? nonzero(main_->CutFolderDocument(d)) : 0; }
int CPaperdeskApp::UncutFolderDocument(DocumentNo d) { return main_ ? nonzero(main_->UncutFolderDocument(d)) : 0; }
int CPaperdeskApp::ResumeMovingOfSelectedFolderDocument() {
  return main_ && main_->area() ? nonzero(main_->area()->ResumeMovingOfSelectedFolderDocument()) : 0;
}
int CPaperdeskApp::NotifySelectedDocument(FolderNo folder, DocumentNo d) {
  if (!main_) return 1;
  if (folder != selection_->info().folder) return 0;
  return nonzero(main_->NotifySelectedDocument(d));
}
int CPaperdeskApp::NotifyUnselectedDocument(FolderNo folder, DocumentNo d) {
  if (!main_) return 1;
  if (folder != selection_->info().folder) return 0;
  return nonzero(main_->NotifyUnselectedDocument(d));
}

int CPaperdeskApp::RedrawMainWindow() { return main_ ? main_->RedrawMainWindow() : 0; }
int CPaperdeskApp::EnableMainWindow(int enable) { return main_ ? main_->EnableMainWindow(enable) : 0; }
int CPaperdeskApp::SetFocusFolderView() { return main_ ? main_->SetFocusFolderView() : 0; }
int CPaperdeskApp::SetFocusDocumentView() { return main_ ? main_->SetFocusDocumentView() : 0; }
int CPaperdeskApp::GetMainWindowRect(QRect* rect, int maximisedToo) {
  return main_ ? main_->GetMainWindowRect(rect, maximisedToo) : 0;
}
int CPaperdeskApp::GetFolderViewRect(QRect* rect) { return main_ ? main_->GetFolderViewRect(rect) : 0; }
int CPaperdeskApp::GetDocumentViewRect(QRect* rect) { return main_ ? main_->GetDocumentViewRect(rect) : 0; }
int CPaperdeskApp::GetPluginBarRect(QRect* rect) { return main_ ? main_->GetPluginBarRect(rect) : 0; }
int CPaperdeskApp::DragOverPluginBar(int x, int y) { return main_ ? main_->DragOverPluginBar(x, y) : 0; }
int CPaperdeskApp::ReleasePluginBarButton() { return main_ ? main_->ReleasePluginBarButton() : 0; }
int CPaperdeskApp::GetPluginBarHitButton() { return main_ ? main_->GetPluginBarHitButton() : 0; }
uint32_t CPaperdeskApp::GetNumberOfFolderDocument(FolderNo folder) {
  return main_ ? main_->GetNumberOfFolderDocument(folder) : 0;
}
int CPaperdeskApp::UpdateViewAreaOfCurrentFolder() { return main_ ? nonzero(main_->UpdateViewArea()) : 0; }
int CPaperdeskApp::CheckDocumentHandlingInformation(FolderNo folder, int othersOnly) {
  return main_ ? nonzero(main_->CheckDocumentHandlingOfFolder(folder, othersOnly)) : 0;
}
int CPaperdeskApp::GetCurrentFolderPath(std::string* path) { return main_ ? main_->GetCurrentFolderPath(path) : 0; }
int CPaperdeskApp::GetCurrentFolderViewOrigin(int* x, int* y) {
  return main_ ? main_->GetCurrentFolderViewOrigin(x, y) : 0;
}
int CPaperdeskApp::SetCurrentFolderViewOrigin(int x, int y) {
  return main_ ? main_->SetCurrentFolderViewOrigin(x, y) : 0;
}
int CPaperdeskApp::GetCurrentFolderViewExtent(int* cx, int* cy) {
  return main_ ? main_->GetCurrentFolderViewExtent(cx, cy) : 0;
}
int CPaperdeskApp::SetCurrentFolderViewExtent(int cx, int cy) {
  return main_ ? main_->SetCurrentFolderViewExtent(cx, cy) : 0;
}

#define PD_FACADE_V(R, name, args) R(main_->name args)
#define PD_FACADE_B(R, name, args) R(nonzero(main_->name args))
#define PD_FACADE_N(R, name, args)
#define PD_FACADE_DEFINE_V(R, name, params, args) \
  R CPaperdeskApp::name params { return main_ ? PD_FACADE_V(R, name, args) : R(0); }
#define PD_FACADE_DEFINE_B(R, name, params, args) \
  R CPaperdeskApp::name params { return main_ ? PD_FACADE_B(R, name, args) : R(0); }
#define PD_FACADE_DEFINE_N(R, name, params, args)
#define PD_FACADE_METHOD(frameResult, facadeResult, R, name, op, params, args) \
  PD_FACADE_DEFINE_##facadeResult(R, name, params, args)
PAPERDESK_TREE_OPERATIONS(PD_FACADE_METHOD)
PAPERDESK_AREA_OPERATIONS(PD_FACADE_METHOD)
#undef PD_FACADE_METHOD
#undef PD_FACADE_DEFINE_V
#undef PD_FACADE_DEFINE_B
#undef PD_FACADE_DEFINE_N
#undef PD_FACADE_V
#undef PD_FACADE_B
#undef PD_FACADE_N

int CPaperdeskApp::ShowFoundDocument(FolderNo folder, DocumentNo document) {
  if (!SelectFolder(folder)) return 0;
  CancelUndo();
  return AllUnselectionOfFolderDocument(0) && SelectFolderDocument(document) && main_ &&
                 main_->ThumbnailViewFolderDocument(document)
             ? 1
             : 0;
}

int CPaperdeskApp::OpenFoundDocument(FolderNo folder, DocumentNo document) {
  return ShowFoundDocument(folder, document) && main_->OpenSelectedFolderDocument() ? 1 : 0;
}

}  // namespace paperdesk
