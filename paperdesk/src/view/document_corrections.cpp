// DocumentCorrections: the page image corrections of the selected
// documents and Undo's rotations by document number.
#include "document_corrections.h"

#include <paperdesk/app.h>
#include <paperdesk/document_undo.h>
#include <paperdesk/fdr_doc_ctrl.h>

#include "document_area.h"
#include "document_journal.h"
#include "document_operations.h"
#include "list_control.h"
#include "page_corrections.h"
#include "store_app.h"
#include "view_log.h"

namespace paperdesk {

namespace {

constexpr uint8_t kDocumentUndo = 1;

// A rotation record with room for `entries` documents (or document and
// page pairs), registered at once as the pending undo step; none without
// memory, and the rotation then runs without undo.
RotationUndoRecord* newRotationRecord(FolderNo folder, uint32_t code, size_t entries, bool pages) {
  CPaperdeskApp& app = theApp();
  // The earlier step goes before the allocation, so when memory runs out there is no undo step at
  // all, rather than one from before the rotation.
  app.CancelUndo();
  // Each number takes 4 bytes: 3 documents need 12 bytes after the head, 3 document and page pairs
  // need 24.
  const uint64_t bytes = sizeof(RotationUndoRecord) + uint64_t(entries) * (pages ? 8 : 4);
  auto* r = static_cast<RotationUndoRecord*>(iiGlobalAlloc(bytes));
  if (!r) return nullptr;
  r->folder = folder;
  r->code = code;
  UndoInformation& u = app.undo();
  u.valid = true;
  u.kind = kDocumentUndo;
  u.operation = pages ? UndoRotatePages : UndoRotateDocuments;
  // The undo state and the caller now share this block. The caller goes on filling it, so nothing
  // may cancel the undo step before the rotation has ended.
  u.data = r;
  return r;
}

// The current page the current-page forms treat: any page of the document.
uint32_t treatedCurrentPage(CFdrDocCtrl& t) {
  const uint32_t pages = t.GetNumberOfPages(), current = t.GetCurrentPage();
  // 0 means no page, as pages count from 1; a document without pages gives 0 as well.
  return current >= 1 && current <= pages ? current : 0;
}

}  // namespace

bool DocumentCorrections::correctDocument(CFdrDocCtrl& t, Correction c, uint32_t code, OperationProgress* progress,
                                          float step, CorrectionBlock& block) {
  // Every page under one journal: a crash leaves the document as it was
  // before, not some pages turned and the rest not (each page's own
  // write is then part of it).
  const DocumentJournal journal(t, DocumentJournal::Kind::Change);
  // Without a kept journal no page is touched.
  if (!journal.kept()) return false;
  const uint32_t pages = t.GetNumberOfPages();
  // False for a document without pages, so that it is not recorded as turned.
  bool every = pages > 0;
  for (uint32_t p = 1; p <= pages; ++p) {
    // Corrected first and only then folded into `every`, so a failure does not stop the later
    // pages: if page 1 of 3 fails, pages 2 and 3 are still corrected and the result is false.
    const bool done = correctPage(t, p, c, code, &block);
    every = every && done;
    // Rotation is left out because its own record is already the pending step, and correctSelected
    // still writes to it.
    if (done && c != Correction::Rotation) theApp().CancelUndo();
    if (progress) progress->add(step / float(pages));
  }
  return every;
}

int DocumentCorrections::correctSelected(Correction c, uint32_t code, bool currentPage) {
  CPaperdeskApp& app = theApp();
  const bool rotation = c == Correction::Rotation;
  if (!pane_.store.folderOpen || (rotation && !validRotation(code))) return 0;
  const FolderNo folder = pane_.store.openFolder;
  // Turning whole documents also needs the folder's path to be obtainable, though the path itself
  // is not used.
  if (rotation && !currentPage) {
    std::string path;
    if (!app.GetCurrentFolderPath(&path)) return 0;
  }
  // With nothing selected the other corrections are refused here, whereas a rotation goes on and
  // returns 1.
  if (!rotation && app.GetNumberOfSelectedDocuments() == 0) return 0;
  OperationLock lock(pane_.store, folder);
  if (!lock.held) return 0;
  const std::vector<DocumentNo> documents = selectedDocumentsInListOrder(pane_);
  OperationProgress progress;
  // An empty selection would divide by zero. 4 documents get 25 each, which correctDocument
  // spreads over their pages.
  const float step = documents.empty() ? 0.0f : 100.0f / float(documents.size());
  // Sized for the full selection before any page turns, since how many will succeed is not yet
  // known.
  RotationUndoRecord* record = rotation ? newRotationRecord(folder, code, documents.size(), currentPage) : nullptr;
  CorrectionBlock block;  // every page is corrected into it in turn
  for (DocumentNo d : documents) {
    CFdrDocCtrl* t = usableTile(pane_, d);
    if (!t) {
      if (!rotation || currentPage) progress.add(step);
      continue;
    }
    // In the whole-document branch correctDocument stands before `record` in the condition, so the
    // pages are corrected even when there is no record.
    if (currentPage) {
      // The record names a page only once it turned.
      if (const uint32_t page = treatedCurrentPage(*t); page && correctPage(*t, page, c, code, &block)) {
        if (record) {
          // The pairs lie flat in the array: with `count` at 2, the document goes into item 4 and
          // its page into item 5.
          record->items()[2 * record->count] = d;
          record->items()[2 * record->count + 1] = page;
          ++record->count;
        }
        // correctPage is called directly in this branch, so the undo step that correctDocument
        // would drop is dropped here.
        if (!rotation) app.CancelUndo();
      }
      progress.add(step);
    } else if (correctDocument(*t, c, code, &progress, step, block) && record) {
      // Only a document whose every page turned is turned back by Undo.
      record->items()[record->count++] = d;
    }
    // Repainted after each document, so that the list shows the changes while the run goes on.
    pane_.list()->viewport()->update();
  }
  pane_.UpdateViewArea();
  // 1 says that the run took place, not that every page was corrected.
  return 1;
}

int DocumentCorrections::RotationSelectedFolderDocument(int code) {
  traceViewEntry("RotationSelectedFolderDocument");
  return correctSelected(Correction::Rotation, uint32_t(code), false);
}
int DocumentCorrections::CurrentPageRotationSelectedFolderDocument(int code) {
  traceViewEntry("CurrentPageRotationSelectedFolderDocument");
  return correctSelected(Correction::Rotation, uint32_t(code), true);
}
int DocumentCorrections::SlantCorrectingSelectedFolderDocument() {
  traceViewEntry("SlantCorrectingSelectedFolderDocument");
  // Only a rotation has its code checked; the other corrections pass 0.
  return correctSelected(Correction::Slant, 0, false);
}
int DocumentCorrections::CurrentPageSlantCorrectingSelectedFolderDocument() {
  traceViewEntry("CurrentPageSlantCorrectingSelectedFolderDocument");
  return correctSelected(Correction::Slant, 0, true);
}
int DocumentCorrections::EdgeEnhancementSelectedFolderDocument() {
  traceViewEntry("EdgeEnhancementSelectedFolderDocument");
  return correctSelected(Correction::EdgeEnhancement, 0, false);
}
int DocumentCorrections::CurrentPageEdgeEnhancementSelectedFolderDocument() {
  traceViewEntry("CurrentPageEdgeEnhancementSelectedFolderDocument");
  return correctSelected(Correction::EdgeEnhancement, 0, true);
}
int DocumentCorrections::NoizeEliminateSelectedFolderDocument() {
  traceViewEntry("NoizeEliminateSelectedFolderDocument");
  return correctSelected(Correction::NoiseElimination, 0, false);
}
int DocumentCorrections::CurrentPageNoizeEliminateSelectedFolderDocument() {
  traceViewEntry("CurrentPageNoizeEliminateSelectedFolderDocument");
  return correctSelected(Correction::NoiseElimination, 0, true);
}
int DocumentCorrections::InvertSelectedFolderDocument() {
  traceViewEntry("InvertSelectedFolderDocument");
  return correctSelected(Correction::Inversion, 0, false);
}
int DocumentCorrections::CurrentPageInvertSelectedFolderDocument() {
  traceViewEntry("CurrentPageInvertSelectedFolderDocument");
  return correctSelected(Correction::Inversion, 0, true);
}

int DocumentCorrections::RotationFolderDocument(DocumentNo document, int code) {
  traceViewEntry("RotationFolderDocument");
  if (!pane_.store.folderOpen || !validRotation(uint32_t(code)) || pane_.store.FindListItemOfDocumentNo(document) < 0)
    return 0;
  OperationLock lock(pane_.store, pane_.store.openFolder);
  if (!lock.held) return 0;
  if (CFdrDocCtrl* t = usableTile(pane_, document)) {
    CorrectionBlock block;
    // No record is made, so a turn played back by Undo does not register a step of its own. The
    // result is not used: 1 is returned even when a page failed.
    correctDocument(*t, Correction::Rotation, uint32_t(code), nullptr, 0, block);
    pane_.list()->viewport()->update();
  }
  pane_.UpdateViewArea();
  return 1;
}

int DocumentCorrections::PageRotationFolderDocument(DocumentNo document, uint32_t page, int code) {
  traceViewEntry("PageRotationFolderDocument");
  if (!pane_.store.folderOpen || !validRotation(uint32_t(code)) || pane_.store.FindListItemOfDocumentNo(document) < 0)
    return 0;
  OperationLock lock(pane_.store, pane_.store.openFolder);
  if (!lock.held) return 0;
  if (CFdrDocCtrl* t = usableTile(pane_, document)) {
    // A page outside the document is passed over and the result is still 1. With a single page
    // there is no journal to hold several together and no block to share.
    if (page >= 1 && page <= t->GetNumberOfPages()) correctPage(*t, page, Correction::Rotation, uint32_t(code));
    pane_.list()->viewport()->update();
  }
  pane_.UpdateViewArea();
  return 1;
}

}  // namespace paperdesk
