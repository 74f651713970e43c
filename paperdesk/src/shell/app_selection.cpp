// The shared selection record: what is current, the selected documents'
// count and totals, and the capture printer's owner document.  A change
// reaches the main frame (when there is one) for the folder to open and
// the menu state.
#include <paperdesk/app.h>
#include <paperdesk/app_selection.h>

#include "main_frame.h"

namespace paperdesk {

AppSelection::AppSelection(CPaperdeskApp& app) : app_(app) {}

int AppSelection::SetCurrentSelection(uint8_t kind, FolderNo folder, DocumentNo document) {
  SelectionInformation& s = info_;
  const bool changed = kind != s.kind || (kind == 1 && folder != s.folder) ||
                       (kind == 2 && (folder != s.folder || document != s.document));
  if (kind == 1) {
    app_.SetSplashMessage(2);
    if (!folderOpened_ || folder != s.folder) {
      if (app_.mainFrame()) {
        app_.mainFrame()->CloseSelectFolder();
        s.folder = folder;
        app_.mainFrame()->OpenSelectFolder();
        if (changed) app_.mainFrame()->UpdateMenuStatus();
        folderOpened_ = true;
      } else {
        s.folder = folder;
      }
    }
    app_.SetSplashMessage(3);
    s.kind = 1;
    return 1;
  }
  if (kind == 2) {
    s.document = document;
    s.kind = 2;
  } else {
    s.kind = 0;
  }
  if (changed && app_.mainFrame()) app_.mainFrame()->UpdateMenuStatus();
  return 1;
}

int AppSelection::UpdateCurrentSelection() {
  if (info_.kind != 2) return 1;
  if (!app_.mainFrame() || info_.selectedDocuments == 0) info_.kind = 0;
  else if (info_.selectedDocuments == 1)
    SetCurrentSelection(2, info_.folder, app_.mainFrame()->GetFirstSelectedDocumentNo());
  return 1;
}

void AppSelection::refreshTotals() {
  if (!app_.mainFrame() || totalsHeld()) return;
  UpdateSelectedTotals();
  app_.UpdateMenuStatus();
}

uint32_t AppSelection::AddSelectedDocument(uint32_t* order) {
  ++info_.selectedDocuments;
  if (order) *order = info_.selectedDocuments;
  refreshTotals();
  return info_.selectedDocuments;
}

uint32_t AppSelection::RemoveSelectedDocument() {
  --info_.selectedDocuments;
  refreshTotals();
  return info_.selectedDocuments;
}

int AppSelection::SetNumberOfSelectedDocuments(uint32_t count) {
  info_.selectedDocuments = count;
  refreshTotals();
  return 1;
}

uint32_t AppSelection::AddSelectedAttachOnlyDocument() {
  ++info_.attachOnlyDocuments;
  app_.UpdateMenuStatus();
  return info_.attachOnlyDocuments;
}

uint32_t AppSelection::RemoveSelectedAttachOnlyDocument() {
  --info_.attachOnlyDocuments;
  app_.UpdateMenuStatus();
  return info_.attachOnlyDocuments;
}

int AppSelection::SetNumberOfSelectedAttachOnlyDocuments(uint32_t count) {
  info_.attachOnlyDocuments = count;
  app_.UpdateMenuStatus();
  return 1;
}

int AppSelection::UpdateSelectedPageCount() {
  if (!app_.mainFrame()) return 0;
  info_.selectedPages = app_.mainFrame()->GetSelectedPageCount();
  return 1;
}

int AppSelection::UpdateSelectedDataSize() {
  if (!app_.mainFrame()) return 0;
  info_.selectedBytes = app_.mainFrame()->GetSelectedDataSize();
  return 1;
}

int AppSelection::UpdateSelectedTotals() {
  if (!app_.mainFrame()) return 0;
  app_.mainFrame()->GetSelectedTotals(info_.selectedPages, info_.selectedBytes);
  return 1;
}

int AppSelection::SetCaptureDocument(DocumentNo document) {
  if (info_.captureOwner != 0 && info_.captureOwner != document) return 0;
  info_.captureOwner = document;
  return 1;
}

int AppSelection::ResetCaptureDocument(DocumentNo document) {
  if (info_.captureOwner != document) return 0;
  info_.captureOwner = 0;
  return 1;
}

}  // namespace paperdesk
