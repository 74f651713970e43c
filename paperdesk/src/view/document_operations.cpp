// The walk, lock, check and progress that the operations on the selected
// documents share.
#include "document_operations.h"

#include <paperdesk/app.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/paperdesk_view.h>

#include <QTreeWidgetItem>
#include <algorithm>

#include "document_area.h"
#include "list_control.h"
#include "store_app.h"

namespace paperdesk {

OperationLock::OperationLock(CPaperdeskView& store, FolderNo folder) : store_(store), folder_(folder) {
  // Only a non-zero answer counts as taken; the same token_ goes back with the release, so it has
  // to live as long as this object.
  held = store.SetDocumentHandlingInformation(folder, &token_) != 0;
  if (!held) store.LogOtherUserHandling(folder);
}

OperationLock::~OperationLock() {
  if (held) store_.ResetDocumentHandlingInformation(folder_, &token_);
}

std::string nameOf(CFdrDocCtrl& t) {
  std::string name;
  t.GetDocumentName(name);
  return name;
}

std::vector<DocumentNo> selectedDocumentsInListOrder(CPaperdeskViewPane& area) {
  std::vector<DocumentNo> out;
  for (int row : area.selectedRows()) {
    CFdrDocCtrl* t = area.tileOfRow(row);
    // A row without a tile still gives an entry, 0, which usableTile later turns into the error
    // box instead of a silent skip.
    out.push_back(t ? t->GetDocumentNo() : 0);
  }
  return out;
}

std::vector<DocumentNo> selectedDocumentsInSelectionOrder(CPaperdeskViewPane& area) {
  // Must run before the numbers are read below, since it closes their gaps.
  area.store.ReoderSelectNumberOfSelectedFolderDocument();
  std::vector<std::pair<uint32_t, DocumentNo>> numbered;
  for (int row : area.selectedRows())
    if (CFdrDocCtrl* t = area.tileOfRow(row)) numbered.emplace_back(t->GetSelectedNumber(false), t->GetDocumentNo());
  // A row selected in the list whose tile lost its number comes last, in list order.
  std::stable_sort(numbered.begin(), numbered.end(), [](const auto& a, const auto& b) {
    // 0 means no number and sorts as the largest value: numbers 2, 0, 1 come out as 1, 2, 0.
    return (a.first ? a.first : UINT32_MAX) < (b.first ? b.first : UINT32_MAX);
  });
  std::vector<DocumentNo> out;
  for (const auto& [number, document] : numbered) out.push_back(document);
  return out;
}

CFdrDocCtrl* usableTile(CPaperdeskViewPane& area, DocumentNo document) {
  CFdrDocCtrl* t = document ? area.store.FindTile(document) : nullptr;
  if (t && !t->IsDocumentInUse()) return t;
  area.store.ShowOperationErrorMessage(t);
  return nullptr;
}

bool CPaperdeskViewPane::deleteDocument(DocumentNo document) {
  CFdrDocCtrl* t = store.FindTile(document);
  // A refused delete returns before the folder's records, the row or the tile are touched.
  if (!t || !t->DeleteDocument(0)) return false;
  store.DeleteFolderDocumentToFolderDocumentInformation(store.openFolder, document);
  removeRow(*t);
  t->CloseDocument(true);
  // Emptying the slot comes last of the steps that use t: the row removal, the close and the index
  // all need the tile, and t must not be used afterwards.
  store.tiles[t->GetControlIndex()].reset();
  store.PackFolderDocumentControls();
  store.ReoderSelectNumberOfSelectedFolderDocument();
  theApp().UpdateCurrentSelection();
  return true;
}

OperationProgress::OperationProgress() { theApp().SetProgressStatus(1, 0, 0); }

OperationProgress::~OperationProgress() {
  CPaperdeskApp& app = theApp();
  app.SetProgressStatus(1, 100, 0);
  app.SetProgressStatus(0, 0, 0);
}

void OperationProgress::add(float step) {
  percent_ += step;
  // The sum stays unrounded, so steps of 33.33 show 33, 67 and 100 rather than drifting.
  theApp().SetProgressStatus(1, uint32_t(percent_ + 0.5f), 0);
}

}  // namespace paperdesk
