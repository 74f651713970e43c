// CFdrDocCtrl: the tile's hold on its document.  The tile is bound to a
// folder and a document number (the caller takes the number from the
// folder's list and holds the folder's lock); it re-reads the record after
// another program or user changed it, closes, and opens the name editor.
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/paperdesk_view.h>
#include <paperdesk/rename_edit.h>

#include <QFontMetrics>
#include <QWidget>
#include <cstring>

#include "store_app.h"
#include "tile_places.h"

namespace paperdesk {

// A new tile may take the address of one gone: the area takes its place anew.
CFdrDocCtrl::CFdrDocCtrl() { tile_places::note(this); }

// --- binding ----------------------------------------------------------------------------

int CFdrDocCtrl::SetFolder(FolderNo folder, const std::string& path) {
  uint8_t kind = 0;
  int readOnly = 0;
  // For a folder the application does not know, the tile is still bound, with an empty path and as
  // a desktop folder, and the 0 tells the caller.
  if (!theApp().GetFolderKind(folder, &kind, &readOnly)) {
    SetFolder(folder, std::string(), DesktopFolder, true);
    return 0;
  }
  // Kind 1 is a shared folder and any other kind a desktop one; the last argument is the reverse
  // of the read-only flag, so kind 1 with readOnly 1 gives SharedFolder and false.
  SetFolder(folder, path, kind == 1 ? SharedFolder : DesktopFolder, readOnly == 0);
  return 1;
}

int CFdrDocCtrl::SetDocumentNo(DocumentNo document) {
  if (document == 0 || folderPath_.empty()) return 0;
  // Binding the same number again keeps the known place and any deletion state; only another
  // document resets them.
  if (document != document_) {
    placedKnown_ = false;
    life_.endDeletion();
  }
  document_ = document;
  tile_places::note(this);
  return 1;
}

int CFdrDocCtrl::SetDocument(FolderNo folder, const std::string& path, DocumentNo document, uint32_t index) {
  // The number is tested before the folder is touched, so document 0 leaves the tile as it was.
  // Unlike SetDocumentNo, what follows resets the place even for an equal number, which may mean
  // another document in another folder.
  if (document == 0 || !SetFolder(folder, path)) return 0;
  placedKnown_ = false;
  life_.endDeletion();
  document_ = document;
  index_ = index;
  tile_places::note(this);
  return 1;
}

// --- re-reading and closing -------------------------------------------------------------

namespace {
// Compares the six fields from year to second; dates that agree in these count as the same update.
bool sameToTheSecond(const DocumentDate& a, const DocumentDate& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
         a.second == b.second;
}
}  // namespace

int CFdrDocCtrl::CloseDocument() {
  trace("CloseDocument");
  if (!IsInView()) return 1;
  DocumentInformation* r = LockDocumentInformation(false);
  if (!r) return 0;
  // A copy is needed, because the record is read again below and the old date and page count are
  // compared with the new ones.
  const DocumentInformation before = *r;
  UnlockDocumentInformation(r, false);
  r = LockDocumentInformation(true);
  if (!r) return 0;
  if (r->status == 0) {
    UnlockDocumentInformation(r, false);
    return 0;
  }
  if (!sameToTheSecond(before.updateDate, r->updateDate)) {
    // A document of attached files alone has no pages, so neither the page reset nor a failed
    // thumbnail update below applies to it.
    const bool attachOnly = r->type == 1 && r->pageCount == 0;
    // With fewer pages the current one may be gone: a document cut from 5 pages to 3 while showing
    // page 5 goes back to page 1, before the thumbnail is fetched.
    if (r->pageCount < before.pageCount && !attachOnly) r->currentPage = 1;
    if (UpdateThumbnailCache()) UpdateControlSize(true, false);
    else if (!attachOnly) r->status = 0;
    repaint();
  }
  UnlockDocumentInformation(r, false);
  return 1;
}

int CFdrDocCtrl::CloseDocument(bool removeFromSelection) {
  trace("CloseDocument");
  if (removeFromSelection) {
    if (DocumentInformation* r = LockDocumentInformation(false)) {
      // Only the application's counts are lowered here; the number in the record stays. A record
      // that cannot be locked skips this step, and the window is destroyed all the same.
      if (r->selectionNo != 0) {
        theApp().RemoveSelectedDocument();
        if (r->type == 1 && r->pageCount == 0) theApp().RemoveSelectedAttachOnlyDocument();
      }
      UnlockDocumentInformation(r, false);
    }
  }
  DestroyWindow();
  return 1;
}

// --- naming -------------------------------------------------------------------------------

int CFdrDocCtrl::RenameDocument() {
  trace("RenameDocument");
  // Open records of the tile's own do not stand in the way; only somebody else's, for the document
  // or its original data list, refuse the renaming.
  const auto inUse = [this] {
    return (ExistDocumentOpenInformation() && !IsOwnDocumentOpenInformation()) ||
           (ExistOriginalDataListOpenInformation() && !IsOwnOriginalDataListOpenInformation());
  };
  QWidget* tileWindow = inUse() ? nullptr : windowOnDemand();
  bool ok = tileWindow != nullptr;
  DocumentInformation* r = ok ? LockDocumentInformation(false) : nullptr;
  bool recordWritten = false;
  // The order matters: with a name editor already open, the test stops before another open record
  // is created.
  if (ok) ok = r && !renameEdit_ && (recordWritten = CreateDocumentOpenInformation() != 0);
  if (ok) {
    // The stored name may fill its array without a closing zero, so its length is bounded by the
    // array.
    std::string name(r->name, strnlen(r->name, sizeof r->name));
    const QFontMetrics metrics(tileWindow->font());
    const int height =
        metrics.boundingRect(QRect(), Qt::TextExpandTabs, QString::fromStdString(name.empty() ? " " : name)).height();
    auto* edit = new CRenameEdit();
    // QRect takes both corners as inside: a tile 100 wide with text 15 high gives an editor from
    // (1, 1) to (98, 16), 98 by 16 pixels, leaving one pixel free at each side.
    ok = edit->Create(QRect(QPoint(1, 1), QPoint(tileWindow->width() - 2, height + 1)), tileWindow, 10050,
                      [this](uint32_t wParam, intptr_t lParam) { OnCommand(wParam, lParam); });
    if (ok) {
      renameEdit_ = edit;
      // Clearing the pointer when the editor goes is what lets the next renaming pass the test
      // above.
      QObject::connect(edit, &QObject::destroyed, [this] { renameEdit_ = nullptr; });
      edit->show();
      edit->setText(QString::fromStdString(name));
      edit->setFocus();
      edit->setMaxLength(255);
      edit->selectAll();
      theApp().DestroyAcceleratorTable();
    } else {
      delete edit;
      if (kind_ == SharedFolder) DeleteDocumentOpenInformation();
    }
  }
  // The record is released before the message box below, so that it is not held while the user
  // reads it.
  if (r) UnlockDocumentInformation(r, false);
  if (!ok) {
    CPaperdeskView view;
    view.areaWindow = tileWindow ? tileWindow->window() : parentWindow ? parentWindow->window() : nullptr;
    view.ShowOperationErrorMessage(this);
  }
  (void)recordWritten;
  return ok;
}

}  // namespace paperdesk
