// CPaperdeskView: the changes to documents of any folder: the current
// page, deleting one or all documents, adding and inserting pages, and
// moving tiles.  The open folder's tile array, its list and its plane
// follow; a folder that is not open gets its stored scroll state reset.
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/paperdesk_view.h>
#include <plat/ui/cursors.h>
#include <plat/ui/metrics.h>

#include "area_order.h"
#include "folder_progress.h"
#include "store_app.h"

namespace paperdesk {

namespace {

// The folder's handling lock for one operation.
struct HandlingLock {
  HandlingLock(CPaperdeskView& v, FolderNo f) : view(v), folder(f) {
    held = v.SetDocumentHandlingInformation(f, &mine) != 0;
    if (!held) v.LogOtherUserHandling(f);
  }
  ~HandlingLock() {
    if (held) view.ResetDocumentHandlingInformation(folder, &mine);
  }
  CPaperdeskView& view;
  FolderNo folder;
  int mine = 0;
  bool held = false;
};

}  // namespace

int CPaperdeskView::ChangeCurrentPageFolderDocumentInSpecificFolder(FolderNo folder, DocumentNo document,
                                                                   uint32_t page) {
  trace("ChangeCurrentPageFolderDocumentInSpecificFolder");
  WaitForDocumentHandling(folder, 1);
  Reached r;
  int ok = 0;
  if (reach(folder, document, r) && page >= 1 && page <= r.tile->GetNumberOfPages())
    ok = r.tile->SetCurrentPage(page, true);
  endTemporaryTile(r.temporary);
  return ok;
}

int CPaperdeskView::DeletefolderDocumentInSpecificFolder(FolderNo folder, DocumentNo document) {
  trace("DeletefolderDocumentInSpecificFolder");
  FolderFacts facts;
  if (!folderFacts || !folderFacts(folder, facts)) return 0;
  HandlingLock lock(*this, folder);
  if (!lock.held) return 0;
  if (isOpenFolder(folder)) {
    if (const int i = FindListItemOfDocumentNo(document); i >= 0 && !refusesInUse(*tiles[size_t(i)])) {
      if (tiles[size_t(i)]->DeleteDocument(0)) {
        DeleteFolderDocumentToFolderDocumentInformation(folder, document);
        if (tileRemoving) tileRemoving(*tiles[size_t(i)]);
        tiles[size_t(i)].reset();
      }
      theApp().CancelUndo();
    }
    PackFolderDocumentControls();
    UpdateViewAreaOfCurrentFolder();
    return 1;
  }
  std::unique_ptr<CFdrDocCtrl> t = temporaryTile(folder, document);
  if (t) {
    if (!refusesInUse(*t) && t->DeleteDocument(0)) DeleteFolderDocumentToFolderDocumentInformation(folder, document);
    theApp().CancelUndo();
  }
  endTemporaryTile(t);
  resetStoredView(folder);
  return 1;
}

int CPaperdeskView::DeleteAllFolderDocumentInSpecificFolder(FolderNo folder, bool toDustBox, uint32_t fromPercent,
                                                            uint32_t toPercent) {
  trace("DeleteAllFolderDocumentInSpecificFolder");
  HandlingLock lock(*this, folder);
  if (!lock.held) return 0;
  FolderFacts facts;
  if (!folderFacts || !folderFacts(folder, facts)) return 0;
  std::vector<DocumentNo> list;
  if (!ReadFolderDocumentList(folder, list)) return 0;
  if (list.empty()) return 1;
  plat::ui::CursorOverride wait(Qt::WaitCursor);
  FolderProgress progress(fromPercent, toPercent, list.size());
  const bool open = isOpenFolder(folder);
  bool allDelete = false, cancelled = false;
  for (DocumentNo d : list) {
    if (cancelled) break;
    Reached r;
    if (reach(folder, d, r) && !refusesInUse(*r.tile)) {
      bool remove = true;
      if (toDustBox && !allDelete) {
        // Nothing is deleted for good without the user's consent: a
        // document the dust box refuses (or without a dust box) is asked about.
        const bool kept = addToDustBox && addToDustBox(folder, d, progress.position(), progress.position() + progress.step());
        if (!kept) {
          const int answer = confirmDeleteOnAddError ? confirmDeleteOnAddError(folder, d, list.size() >= 2) : 2;
          allDelete = answer == 1;
          remove = answer == 0 || answer == 1;
          cancelled = answer == 3;
        }
      }
      if (remove && r.tile->DeleteDocument(0)) {
        DeleteFolderDocumentToFolderDocumentInformation(folder, d);
        if (open) {
          if (tileRemoving) tileRemoving(*r.tile);
          tiles[size_t(FindListItemOfDocumentNo(d))].reset();
        }
      }
    }
    endTemporaryTile(r.temporary);
    progress.advance();
  }
  progress.end();
  if (open) {
    PackFolderDocumentControls();
    UpdateViewAreaOfCurrentFolder();
  } else {
    resetStoredView(folder);
  }
  return cancelled ? 0 : 1;
}

int CPaperdeskView::AddPageFolderDocumentInSpecificFolder(FolderNo folder, DocumentNo document, II_PGINFO* page) {
  const int ok = withDocument("AddPageFolderDocumentInSpecificFolder", folder, document, Guard::Lock, true, 0,
                              [&](CFdrDocCtrl& t) { return t.AddPage(page, true, true); });
  if (isOpenFolder(folder)) UpdateViewAreaOfCurrentFolder();
  else resetStoredView(folder);
  return ok;
}

int CPaperdeskView::InsertPageFolderDocumentInSpecificFolder(FolderNo folder, DocumentNo document, II_PGINFO* page) {
  const int ok = withDocument("InsertPageFolderDocumentInSpecificFolder", folder, document, Guard::Lock, true, 0,
                              [&](CFdrDocCtrl& t) { return t.InsertPage(page, true); });
  if (isOpenFolder(folder)) UpdateViewAreaOfCurrentFolder();
  else resetStoredView(folder);
  return ok;
}

int CPaperdeskView::MoveFolderDocumentInSpecificFolder(FolderNo folder, uint32_t count, const DocumentNo* documents,
                                                       int32_t dx, int32_t dy) {
  trace("MoveFolderDocumentInSpecificFolder");
  WaitForDocumentHandling(folder, 1);
  FolderFacts facts;
  if (!folderFacts || !folderFacts(folder, facts)) return 0;
  const bool open = isOpenFolder(folder);
  if (!open && GetNumberOfFolderDocument(folder) == 0) return 0;
  namespace m = plat::ui::metrics;
  for (uint32_t i = 0; documents && i < count; ++i) {
    Reached r;
    TileRect at;
    if (reach(folder, documents[i], r) && r.tile->GetControlRect(at)) {
      const TileRect moved =
          order::movedTile(at, dx, dy, m::systemMetric(m::SM_CXVSCROLL), m::systemMetric(m::SM_CYHSCROLL));
      r.tile->MoveControl(moved.left, moved.top);
    }
    endTemporaryTile(r.temporary);
  }
  if (open) UpdateViewAreaOfCurrentFolder();
  else resetStoredView(folder);
  return 1;
}

}  // namespace paperdesk
