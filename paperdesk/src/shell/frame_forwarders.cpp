// The main frame's forwarders: each finds its pane and calls the pane's
// operation with its own arguments; 0 when the pane does not exist.
#include <paperdesk/app.h>
#include <plat/ui/status_bar.h>
#include <plat/ui/tool_bar.h>

#include "lnk_view.h"
#include "main_frame.h"

namespace paperdesk {

// Expands to the whole return statement, so it can be the entire body of a forwarder. The
// arguments inside expr are evaluated only when both the splitter and the tree exist, and the
// plain 0 converts to whatever type the forwarder returns.
#define PD_TREE(expr) return mainSplit_ && tree_ ? tree_->expr : 0
#define PD_AREA(expr) return mainSplit_ && area_ ? area_->expr : 0

int CMainFrame::SelectFolder(FolderNo f) { return mainSplit_ && tree_ ? nonzero(tree_->SelectFolder(f)) : 0; }
int CMainFrame::OpenSelectFolder() { PD_AREA(OpenSelectFolder(1)); }
int CMainFrame::CloseSelectFolder() { PD_AREA(CloseSelectFolder()); }
int CMainFrame::UpdateSelectFolder() { PD_AREA(UpdateSelectFolder(1, 0)); }
uint32_t CMainFrame::GetNumberOfFolderDocumentControls() { PD_AREA(GetNumberOfFolderDocumentControls()); }
DocumentNo CMainFrame::GetFirstSelectedDocumentNo() { PD_AREA(GetFirstSelectedDocumentNo()); }
uint32_t CMainFrame::GetSelectedPageCount() { PD_AREA(GetSelectedPageCount()); }
uint64_t CMainFrame::GetSelectedDataSize() { PD_AREA(GetSelectedDataSize()); }
// Both totals are cleared before the pane is tested, so the caller reads 0 pages and 0 bytes, not
// leftovers, when there is no document area.
void CMainFrame::GetSelectedTotals(uint32_t& pages, uint64_t& bytes) {
  pages = bytes = 0;
  if (mainSplit_ && area_) area_->GetSelectedTotals(pages, bytes);
}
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
// Without a tree nothing is written through kind, readOnly or usable; callers must test the result
// before reading them.
int CMainFrame::GetFolderKind(FolderNo f, uint8_t* kind, int* readOnly, int* usable) {
  PD_TREE(GetFolderKind(f, kind, readOnly, usable));
}
FolderNo CMainFrame::CreateFolder(FolderNo parent, const std::string& name, const std::string& directory) {
  PD_TREE(CreateFolder(parent, name, directory, 0));
}

uint32_t CMainFrame::GetNumberOfFolderDocument(FolderNo f) { PD_AREA(GetNumberOfFolderDocument(f, nullptr)); }

// The V and B suffixes are pasted on by the forwarder macros below: V hands the pane's value
// through unchanged, B passes it through nonzero() first.
#define PD_RESULT_V(r) (r)
#define PD_RESULT_B(r) nonzero(r)
// Called once for each entry of the operation list. params is the parenthesised parameter list and
// args the parenthesised call arguments, so "tree_->op args" becomes an ordinary call.
// facadeResult is accepted only because the list supplies it; the frame ignores it.
#define PD_TREE_FORWARDER(frameResult, facadeResult, R, name, op, params, args) \
  R CMainFrame::name params { return mainSplit_ && tree_ ? R(PD_RESULT_##frameResult(tree_->op args)) : R(0); }
#define PD_AREA_FORWARDER(frameResult, facadeResult, R, name, op, params, args) \
  R CMainFrame::name params { return mainSplit_ && area_ ? R(PD_RESULT_##frameResult(area_->op args)) : R(0); }
// These two lines define the listed forwarders as CMainFrame members. The helper macros are
// undefined straight after, so the functions further down spell out their pane tests.
PAPERDESK_TREE_OPERATIONS(PD_TREE_FORWARDER)
PAPERDESK_AREA_OPERATIONS(PD_AREA_FORWARDER)
#undef PD_TREE_FORWARDER
#undef PD_AREA_FORWARDER
#undef PD_RESULT_V
#undef PD_RESULT_B
#undef PD_TREE
#undef PD_AREA

int CMainFrame::GetCurrentFolderPath(std::string* path) {
  // The current folder is looked up afresh on each call, so the answer follows the selection. The
  // view origin and extent functions below work the same way.
  return GetFolderPath(CPaperdeskApp::current().GetCurrentFolderNo(), path);
}
int CMainFrame::GetCurrentFolderViewOrigin(int* x, int* y) {
  return GetFolderViewOrigin(CPaperdeskApp::current().GetCurrentFolderNo(), x, y);
}
int CMainFrame::SetCurrentFolderViewOrigin(int x, int y) {
  return SetFolderViewOrigin(CPaperdeskApp::current().GetCurrentFolderNo(), x, y);
}
int CMainFrame::GetCurrentFolderViewExtent(int* cx, int* cy) {
  return GetFolderViewExtent(CPaperdeskApp::current().GetCurrentFolderNo(), cx, cy);
}
int CMainFrame::SetCurrentFolderViewExtent(int cx, int cy) {
  return SetFolderViewExtent(CPaperdeskApp::current().GetCurrentFolderNo(), cx, cy);
}

// --- the window and its panes ---------------------------------------------------

int CMainFrame::SetFocusFolderView() {
  if (!mainSplit_ || !tree_ || !tree_->widget()) return 0;
  tree_->widget()->setFocus();
  return 1;
}

// Gives 1 as soon as the area exists, even if it has no widget to take the focus;
// SetFocusFolderView gives 0 in that case.
int CMainFrame::SetFocusDocumentView() {
  if (!mainSplit_ || !area_) return 0;
  if (QWidget* w = area_->widget()) w->setFocus();
  return 1;
}

int CMainFrame::GetMainWindowRect(QRect* rect, int maximisedToo) {
  if (!rect) return 0;
  *rect = QRect();
  // Tested before the maximised state because Qt can report a window as minimised and maximised at
  // once. The rectangle is already empty here, so a 0 result past the null check leaves an empty
  // one.
  if (isMinimized() || !isVisible()) return 0;
  if (isMaximized()) {
    // A maximised window counts only on request, and then yields its outer frame; otherwise the
    // caller receives the normal placement.
    if (!maximisedToo) return 0;
    *rect = frameGeometry();
    return 1;
  }
  *rect = placement().normal;
  return 1;
}

namespace {
int screenRect(QWidget* w, QRect* rect) {
  if (!w || !rect) return 0;
  *rect = QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
  return 1;
}
}  // namespace

int CMainFrame::GetFolderViewRect(QRect* rect) { return mainSplit_ && tree_ ? screenRect(tree_->widget(), rect) : 0; }
int CMainFrame::GetDocumentViewRect(QRect* rect) { return mainSplit_ && area_ ? screenRect(area_->widget(), rect) : 0; }
// 1 whenever the bar's row exists, the rectangle only with its view.
int CMainFrame::GetPluginBarRect(QRect* rect) {
  if (!linkSplit_) return 0;
  // Without a view *rect keeps the caller's old contents although the result is 1, so callers
  // should initialise it.
  if (bar_) screenRect(bar_, rect);
  return 1;
}

int CMainFrame::RedrawMainWindow() {
  update();
  for (plat::ui::ToolBar* b : commandBars()) b->update();
  if (plat::ui::StatusBar* s = statusPanes()) s->update();
  // update() only queues a paint for the event loop, whereas repaint() draws the frame before
  // returning; the bars may follow slightly later.
  repaint();
  return 1;
}

int CMainFrame::EnableMainWindow(int enable) {
  // Any nonzero value means enable, so 2 acts like 1. The call is skipped when the window is
  // already in the wanted state.
  if (isEnabled() != (enable != 0)) setEnabled(enable != 0);
  return 1;
}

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

// Folder 0 and then every Desktop folder; the Shared folders are not
// converted.  0 when a folder was left unconverted (each one logged), so
// that the stored version stays and the next start tries again.
int CMainFrame::forDesktopFolders(int (DocumentAreaPane::*convert)(FolderNo), const char* what) {
  if (!mainSplit_ || !tree_ || !area_) return 0;
  int all = 1;
  // Runs one conversion through the member pointer and records a failure without stopping. With
  // three listed folders there are four calls, and if the second fails the other two still run
  // while the result becomes 0.
  const auto one = [&](FolderNo f) {
    if ((area_.get()->*convert)(f)) return;
    all = 0;
    CPaperdeskApp::current().WriteLog(what, "Failure : FdrNo = " + std::to_string(f));
  };
  one(kDesktopRoot);
  // The count is read once, so a conversion must not add or remove Desktop folders while the loop
  // walks them by index.
  const uint32_t n = tree_->GetNumberOfFolders(0);
  for (uint32_t i = 0; i < n; ++i) one(tree_->GetFolderNoByIndex(i, 0));
  return all;
}
int CMainFrame::VersionUpDocumentManagementFiles() {
  return forDesktopFolders(&DocumentAreaPane::VersionUpDocumentManagementFiles,
                           "CMainFrame::VersionUpDocumentManagementFiles()");
}
int CMainFrame::VersionUpAllFolderDocument() {
  return forDesktopFolders(&DocumentAreaPane::VersionUpAllFolderDocument, "CMainFrame::VersionUpAllFolderDocument()");
}

int CMainFrame::CancelUndo() {
  CPaperdeskApp& app = CPaperdeskApp::current();
  const UndoInformation& u = app.undo();
  // Nothing is undone unless the record is marked valid and also holds data.
  if (!u.valid || !u.data) return 0;
  switch (u.kind) {
    case 0: return mainSplit_ && tree_ ? nonzero(tree_->CancelFolderUndo()) : 0;
    case 1: return mainSplit_ && area_ ? nonzero(area_->CancelUndo()) : 0;
    default:
      // Kinds other than 0 and 1 go to the dust box. The hook may be unset, but the status is
      // refreshed and 1 returned either way.
      if (app.dustBoxCancelUndo) app.dustBoxCancelUndo();
      app.UpdateDustBoxStatus();
      return 1;
  }
}

int CMainFrame::RefreshFolderAndDocument() {
  // Shared folders are brought up to date before the open folder's documents are refreshed.
  // Neither result is checked, so the answer is 1 even with no panes.
  if (mainSplit_ && tree_) tree_->UpdateShareFolder();
  UpdateSelectFolder();
  return 1;
}

}  // namespace paperdesk
