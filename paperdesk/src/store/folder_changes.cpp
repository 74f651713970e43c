// the changes to documents of any folder: the current
// page, deleting one or all documents, adding and inserting pages, and
// moving view_.tiles.  The open folder's tile array, its list and its plane
// follow; a folder that is not open gets its stored scroll state reset.
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/any_folder_documents.h>
#include <paperdesk/dust_box.h>
#include <paperdesk/paperdesk_view.h>
#include <plat/ui/cursors.h>
#include <plat/ui/metrics.h>

#include "area_order.h"
#include "document_journal.h"
#include "folder_progress.h"
#include "store_app.h"
#include "view_trace.h"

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

int AnyFolderDocuments::ChangeCurrentPageFolderDocumentInSpecificFolder(FolderNo folder, DocumentNo document,
                                                                        uint32_t page) {
  viewTrace("ChangeCurrentPageFolderDocumentInSpecificFolder");
  view_.WaitForDocumentHandling(folder, 1);
  Reached r;
  int ok = 0;
  if (reach(folder, document, r) && page >= 1 && page <= r.tile->GetNumberOfPages())
    ok = r.tile->SetCurrentPage(page, true);
  endTemporaryTile(r.temporary);
  return ok;
}

int AnyFolderDocuments::DeletefolderDocumentInSpecificFolder(FolderNo folder, DocumentNo document) {
  viewTrace("DeletefolderDocumentInSpecificFolder");
  FolderFacts facts;
  if (!view_.folderFacts || !view_.folderFacts(folder, facts)) return 0;
  HandlingLock lock(view_, folder);
  if (!lock.held) return 0;
  if (view_.isOpenFolder(folder)) {
    if (const int i = view_.FindListItemOfDocumentNo(document); i >= 0 && !refusesInUse(*view_.tiles[size_t(i)])) {
      if (view_.tiles[size_t(i)]->DeleteDocument(0)) {
        view_.DeleteFolderDocumentToFolderDocumentInformation(folder, document);
        if (view_.tileRemoving) view_.tileRemoving(*view_.tiles[size_t(i)]);
        view_.tiles[size_t(i)].reset();
      }
      theApp().CancelUndo();
    }
    view_.PackFolderDocumentControls();
    view_.UpdateViewAreaOfCurrentFolder();
    return 1;
  }
  std::unique_ptr<CFdrDocCtrl> t = temporaryTile(folder, document);
  if (t) {
    if (!refusesInUse(*t) && t->DeleteDocument(0))
      view_.DeleteFolderDocumentToFolderDocumentInformation(folder, document);
    theApp().CancelUndo();
  }
  endTemporaryTile(t);
  resetStoredView(folder);
  return 1;
}

bool AnyFolderDocuments::RemoveMovedSource(const std::string& words) {
  if (const uint32_t copy = dustCopyMoved(words)) return removeDustCopyForGood(copy);
  FolderNo folder = 0;
  DocumentNo document = 0;
  FolderFacts facts;
  if (!folderDocumentMoved(words, folder, document)) return false;
  // A folder deleted since took the document with it.
  if (!view_.folderFacts || !view_.folderFacts(folder, facts)) return true;
  std::unique_ptr<CFdrDocCtrl> t = temporaryTile(folder, document);
  // Without its record only its number can be left of it.
  if (!t) return view_.DeleteFolderDocumentToFolderDocumentInformation(folder, document) != 0;
  const bool inUse = t->IsDocumentInUse();
  endTemporaryTile(t);
  if (inUse) return false;
  DeletefolderDocumentInSpecificFolder(folder, document);
  t = temporaryTile(folder, document);
  const bool gone = !t;
  endTemporaryTile(t);
  return gone;
}

int AnyFolderDocuments::DeleteAllFolderDocumentInSpecificFolder(FolderNo folder, bool toDustBox, uint32_t fromPercent,
                                                                uint32_t toPercent) {
  viewTrace("DeleteAllFolderDocumentInSpecificFolder");
  HandlingLock lock(view_, folder);
  if (!lock.held) return 0;
  FolderFacts facts;
  if (!view_.folderFacts || !view_.folderFacts(folder, facts)) return 0;
  std::vector<DocumentNo> list;
  if (!view_.ReadFolderDocumentList(folder, list)) return 0;
  if (list.empty()) return 1;
  plat::ui::CursorOverride wait(Qt::WaitCursor);
  FolderProgress progress(fromPercent, toPercent, list.size());
  const bool open = view_.isOpenFolder(folder);
  bool allDelete = false, cancelled = false;
  for (DocumentNo d : list) {
    if (cancelled) break;
    Reached r;
    if (reach(folder, d, r) && !refusesInUse(*r.tile)) {
      bool remove = true;
      // Kept from the copy into the dust box until the document is removed.
      std::optional<plat::DocumentMove> move;
      if (toDustBox && !allDelete) {
        // Nothing is deleted for good without the user's consent: a
        // document the dust box refuses (or without a dust box) is asked about.
        const bool kept = view_.addToDustBox && view_.addToDustBox(folder, d, progress.position(),
                                                                   progress.position() + progress.step(), &move);
        if (!kept) {
          const int answer =
              view_.confirmDeleteOnAddError ? view_.confirmDeleteOnAddError(folder, d, list.size() >= 2) : 2;
          allDelete = answer == 1;
          remove = answer == 0 || answer == 1;
          cancelled = answer == 3;
        }
      }
      if (remove && r.tile->DeleteDocument(0)) {
        view_.DeleteFolderDocumentToFolderDocumentInformation(folder, d);
        if (open) {
          if (view_.tileRemoving) view_.tileRemoving(*r.tile);
          view_.tiles[size_t(view_.FindListItemOfDocumentNo(d))].reset();
        }
      }
    }
    endTemporaryTile(r.temporary);
    progress.advance();
  }
  progress.end();
  if (open) {
    view_.PackFolderDocumentControls();
    view_.UpdateViewAreaOfCurrentFolder();
  } else {
    resetStoredView(folder);
  }
  return cancelled ? 0 : 1;
}

int AnyFolderDocuments::AddPageFolderDocumentInSpecificFolder(FolderNo folder, DocumentNo document, II_PGINFO* page) {
  const int ok = withDocument("AddPageFolderDocumentInSpecificFolder", folder, document, Guard::Lock, true, 0,
                              [&](CFdrDocCtrl& t) { return t.AddPage(page, true, true); });
  if (view_.isOpenFolder(folder)) view_.UpdateViewAreaOfCurrentFolder();
  else resetStoredView(folder);
  return ok;
}

int AnyFolderDocuments::InsertPageFolderDocumentInSpecificFolder(FolderNo folder, DocumentNo document,
                                                                 II_PGINFO* page) {
  const int ok = withDocument("InsertPageFolderDocumentInSpecificFolder", folder, document, Guard::Lock, true, 0,
                              [&](CFdrDocCtrl& t) { return t.InsertPage(page, true); });
  if (view_.isOpenFolder(folder)) view_.UpdateViewAreaOfCurrentFolder();
  else resetStoredView(folder);
  return ok;
}

int AnyFolderDocuments::MoveFolderDocumentInSpecificFolder(FolderNo folder, uint32_t count, const DocumentNo* documents,
                                                           int32_t dx, int32_t dy) {
  viewTrace("MoveFolderDocumentInSpecificFolder");
  view_.WaitForDocumentHandling(folder, 1);
  FolderFacts facts;
  if (!view_.folderFacts || !view_.folderFacts(folder, facts)) return 0;
  const bool open = view_.isOpenFolder(folder);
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
  if (open) view_.UpdateViewAreaOfCurrentFolder();
  else resetStoredView(folder);
  return 1;
}

}  // namespace paperdesk
