// DocumentGrouping: ungrouping and page splitting.  Every page of the
// selected multi-page documents becomes a document of its own (the
// emptied documents go), the current page of each selected document is
// split off, or a range of pages of one document becomes a new document
// (the undo of the groupings).  Each new document gets its page with the
// page's annotations and attachments, the source's texts, the document's
// annotations (page 0) and the time it was made.
#include <paperdesk/app.h>
#include <paperdesk/document_undo.h>
#include <paperdesk/image_information.h>
#include <paperdesk/page_buffers.h>

#include <plat/text.h>

#include <QWidget>

#include <cstring>
#include <vector>

#include "document_area.h"
#include "document_grouping.h"
#include "document_journal.h"
#include "document_operations.h"
#include "page_documents.h"
#include "store_app.h"
#include "view_log.h"

namespace paperdesk {

namespace {

// Splits documents by pages or by attachments, and hands these operations to the store as
// callbacks. The page operations share one order: lock the open folder, build the new document
// while the source still has the page, delete the page from the source, and only then close the
// PagesOutOf with end. When a step fails, the new document is deleted again, so that a page is not
// left in two places. The two operations on the selection also fill an undo record, which the
// split of a page range does not.
bool tilesFull(CPaperdeskViewPane& area) { return area.store.tiles.size() >= kMaxFolderDocuments; }

std::string documentName(CFdrDocCtrl& t) {
  std::string name;
  t.GetDocumentName(name);
  return name;
}

}  // namespace

int DocumentGrouping::UngroupingSelectedFolderDocument() {
  const ViewTiming timing("Document ungrouping : ");
  traceViewEntry("UngroupingSelectedFolderDocument");
  if (!pane_.store.folderOpen) return 0;
  const OperationLock lock(pane_.store, pane_.store.openFolder);
  if (!lock.held) return 0;
  CPaperdeskApp& app = theApp();
  // The numbers are taken before the loop because it adds and deletes documents; usableTile looks
  // each one up again when its turn comes.
  const std::vector<DocumentNo> selected = selectedDocumentsInListOrder(pane_);
  const uint32_t n = uint32_t(selected.size());
  if (n == 0) return 0;
  OperationProgress progress;
  const float step = 100.0f / float(n);
  // Comes after the return for an empty selection, so a call with nothing to do leaves the last
  // undo in place.
  app.CancelUndo();
  UngroupingUndoRecord* record = newUngroupingUndoRecord(n);
  if (record) record->folder = pane_.store.openFolder;
  std::vector<CFdrDocCtrl*> made;
  bool ok = true;
  for (DocumentNo d : selected) {
    // The limit is tested for each document and again for each page, so a document can be left
    // partly split, with its remaining pages still in it.
    if (!ok || tilesFull(pane_)) break;
    CFdrDocCtrl* t = usableTile(pane_, d);
    const uint32_t pages = t ? t->GetNumberOfPages() : 0;
    // A tile that cannot be used counts as 0 pages and is skipped like a one-page document. Its
    // whole share still goes to the progress: with 4 selected, 25 percent each.
    if (pages < 2) {
      progress.add(step);
      continue;
    }
    if (QWidget* w = t->window()) w->hide();
    const std::string name = documentName(*t);
    UngroupingEntry* entry = record ? newUngroupingEntry(pages) : nullptr;
    if (entry) {
      t->GetDocumentUpdateDate(entry->date);
      plat::text::putTerminated(entry->name, name);
      // The entry joins the record before any page is split, so what is made before a failure can
      // still be undone.
      record->entries()[record->used++] = entry;
    }
    TileRect rect;
    t->GetControlRect(rect);
    bool gone = false;
    // i only counts. For 3 pages, turns 1 and 2 copy page 1 and delete it, leaving 2 pages and
    // then 1; turn 3 copies the last page and deletes the document instead.
    for (uint32_t i = 1; i <= pages && ok && !tilesFull(pane_); ++i) {
      // The page to split is always the first that is left; it is in the
      // new document or in its source, never in both (PagesOutOf).
      PagesOutOf out(*t);
      CFdrDocCtrl* one =
          documentOutOf(pane_, out, *t, 1, 1, pageDocumentName(name, i), false, cascadePlace(rect, i - 1));
      // The last page goes with its document.
      ok = one && (i == pages || t->DeletePage(1, true) != 0);
      if (one && !ok) pane_.deleteDocument(one->GetDocumentNo());
      if (ok) {
        made.push_back(one);
        if (entry) entry->numbers()[entry->made++] = one->GetDocumentNo();
        // The assignment inside the callback both reports the result to end and keeps it in gone,
        // which decides below whether t may still be used.
        if (i < pages) out.end(*one);
        else out.end(*one, [&] { return gone = pane_.deleteDocument(d); });
      } else {
        pane_.store.ShowOperationErrorMessage(t);
      }
      progress.add(step / float(pages));
    }
    // A deleted source must not be reached through t. One that remains, after a failure or at the
    // limit, gets back the window hidden above, in view mode 0 only.
    if (!gone)
      if (QWidget* w = t->window(); w && pane_.viewMode() == 0) w->show();
  }
  for (CFdrDocCtrl* t : made) t->Select(true, true, false, 0);
  // Set after a failure too, since the record then lists what was made up to there; the slot takes
  // over the record.
  if (record) app.undo() = {true, kDocumentUndo, UndoUngrouping, record};
  pane_.store.PackFolderDocumentControls();
  pane_.UpdateViewArea();
  refreshRows(pane_);
  timing.end(n);
  // Stopping at the limit or skipping documents leaves ok true and still returns 1.
  return ok ? 1 : 0;
}

int DocumentGrouping::CurrentPageUngroupingSelectedFolderDocument() {
  const ViewTiming timing("Current page ungrouping : ");
  traceViewEntry("CurrentPageUngroupingSelectedFolderDocument");
  if (!pane_.store.folderOpen) return 0;
  const OperationLock lock(pane_.store, pane_.store.openFolder);
  if (!lock.held) return 0;
  CPaperdeskApp& app = theApp();
  const std::vector<DocumentNo> selected = selectedDocumentsInListOrder(pane_);
  const uint32_t n = uint32_t(selected.size());
  if (n == 0) return 0;
  OperationProgress progress;
  app.CancelUndo();
  // A head of 8 bytes and three 32-bit numbers a document: 5 documents need 8 + 60 = 68 bytes.
  auto* record = static_cast<NumbersUndoRecord*>(iiGlobalAlloc(8 + 12 * uint64_t(n)));
  if (record) record->folder = pane_.store.openFolder;
  const float step = 100.0f / float(n);
  std::vector<CFdrDocCtrl*> made;
  bool ok = true;
  for (DocumentNo d : selected) {
    if (!ok || tilesFull(pane_)) break;
    CFdrDocCtrl* t = usableTile(pane_, d);
    const uint32_t pages = t ? t->GetNumberOfPages() : 0, c = t ? t->GetCurrentPage() : 0;
    // A one-page document is passed over, since taking its page would leave it empty.
    if (pages >= 2 && c >= 1 && c <= pages) {
      TileRect rect;
      t->GetControlRect(rect);
      // The page is in the new document or in its source, never in both.
      PagesOutOf out(*t);
      CFdrDocCtrl* one =
          documentOutOf(pane_, out, *t, c, c, pageDocumentName(documentName(*t), c), true, cascadePlace(rect, 1));
      ok = one && t->DeletePage(c, true);
      if (one && !ok) pane_.deleteDocument(one->GetDocumentNo());
      if (!ok) pane_.store.ShowOperationErrorMessage(t);
      if (ok) {
        out.end(*one);
        made.push_back(one);
        if (record) {
          // count moves on only for splits that worked; the third one, with count at 2, writes
          // items 6 to 8.
          uint32_t* triple = record->items() + 3 * size_t(record->count++);
          triple[0] = one->GetDocumentNo();
          triple[1] = t->GetDocumentNo();
          triple[2] = c;
        }
      }
    }
    progress.add(step);
  }
  pane_.AllUnselectionOfFolderDocument(0);
  for (CFdrDocCtrl* t : made) t->Select(true, true, false, 0);
  pane_.store.PackFolderDocumentControls();
  pane_.UpdateViewArea();
  refreshRows(pane_);
  if (record) app.undo() = {true, kDocumentUndo, UndoSplitPage, record};
  timing.end(n);
  return ok ? 1 : 0;
}

// Pages first to last, counted from 1 and both included, go into one new document, whose number is
// returned; 0 means that nothing was split. The undo slot is left alone here.
DocumentNo DocumentGrouping::MultiPageUngroupingFolderDocument(DocumentNo document, uint32_t first, uint32_t last) {
  traceViewEntry("MultiPageUngroupingFolderDocument");
  if (pane_.store.tiles.size() + 1 >= kMaxFolderDocuments || !pane_.store.folderOpen) return 0;
  const OperationLock lock(pane_.store, pane_.store.openFolder);
  if (!lock.held) return 0;
  CFdrDocCtrl* t = pane_.store.FindTile(document);
  if (!t) return 0;
  if (t->IsDocumentInUse()) {
    pane_.store.ShowOperationErrorMessage(t);
    return 0;
  }
  const uint32_t pages = t->GetNumberOfPages();
  if (pages < 2 || first < 1 || last > pages || first > last) return 0;
  TileRect rect;
  t->GetControlRect(rect);
  // The pages are in the new document or in their source, never in both.
  PagesOutOf out(*t);
  CFdrDocCtrl* made = documentOutOf(pane_, out, *t, first, last, rangeDocumentName(documentName(*t), first, last), true,
                                    cascadePlace(rect, 1));
  bool ok = made != nullptr;
  // documentOutOf has brought page first and the loop adds the others: with first 3 and last 5,
  // pages 4 and 5 become 2 and 3.
  for (uint32_t q = first + 1; q <= last && ok; ++q) {
    II_PGINFO* page = readPage(*t, q);
    ok = page != nullptr;
    if (ok) {
      page->dwPgNo = q - first + 1;
      ok = made->AddPage(page, true, true) != 0;
    }
    FreeOfPageInformation(&page);
    if (ok) copyPageAttachments(*t, q, *made, q - first + 1, false);
  }
  // No page has been deleted from the source yet, so removing the new document is enough to take
  // the split back.
  if (!ok) {
    if (made) pane_.deleteDocument(made->GetDocumentNo());
    pane_.store.PackFolderDocumentControls();
    pane_.store.ShowOperationErrorMessage(t);
    return 0;
  }
  const DocumentNo number = made->GetDocumentNo();
  made->Select(true, true, false, 0);
  // Each deletion moves the next page down to first: for 3 to 5, page 3 is deleted three times.
  for (uint32_t q = first; q <= last; ++q) t->DeletePage(first, true);
  out.end(*made);
  pane_.store.PackFolderDocumentControls();
  pane_.UpdateViewArea();
  refreshRows(pane_);
  return number;
}

DocumentNo DocumentGrouping::SplitAttachmentsFolderDocument(DocumentNo document, uint32_t page, uint32_t first,
                                                            uint32_t count) {
  traceViewEntry("SplitAttachmentsFolderDocument");
  if (tilesFull(pane_) || !pane_.store.folderOpen || count == 0) return 0;
  const OperationLock lock(pane_.store, pane_.store.openFolder);
  if (!lock.held) return 0;
  CFdrDocCtrl* t = pane_.store.FindTile(document);
  // Attachments count from 0, so first 2 and count 3 need at least 5 of them. The sum is made in
  // 64 bits so that it cannot wrap, and a negative answer counts as none.
  if (!t || t->IsDocumentInUse() || first + uint64_t(count) > uint64_t(std::max(0, t->GetNumberOfOriginalData(page))))
    return 0;
  auto* information = static_cast<uint8_t*>(iiGlobalAlloc(imageInformationBytes(0)));
  if (!information) return 0;
  std::memset(information, 0, imageInformationBytes(0));
  CFdrDocCtrl* made = nullptr;
  if (t->GetDocumentInformation(information, 0, nullptr)) {
    // The head still describes the source; size, page count and date are set to those of a new
    // document without pages.
    ImageInformationHead* head = imageInformationHead(information);
    head->totalSize = uint32_t(imageInformationBytes(0));
    head->pageCount = 0;
    putDate(head->fileInfo, localNow());
    setImageInformationPage(information, 0, emptyBlock());
    TileRect rect;
    t->GetControlRect(rect);
    const TileRect place = cascadePlace(rect, 1);
    made = newPageDocument(pane_, information, true, place.left, place.top);
  }
  FreeOfImageInformation(&information);
  bool ok = made != nullptr;
  for (uint32_t k = first; k < first + count && ok; ++k) {
    std::string display, stored;
    // The attachments go to page 0 of the new document, as it has no pages; the source keeps its
    // own until all are copied.
    ok = t->GetNameOfOriginalData(display, page, k) && t->GetFileNameOfOriginalData(stored, page, k) &&
         made->AttachOriginalData(0, display.c_str(), stored, true);
  }
  if (!ok) {
    if (made) pane_.deleteDocument(made->GetDocumentNo());
    pane_.store.PackFolderDocumentControls();
    return 0;
  }
  // From the last one down, so that a deletion does not shift those still to go: first 2 and count
  // 3 delete 4, 3 and 2.
  for (uint32_t k = first + count; k-- > first;) t->DeleteOriginalData(page, k);
  pane_.UpdateViewArea();
  return made->GetDocumentNo();
}

// The callbacks capture this, so the object must outlive their use by the store.
void DocumentGrouping::installPageOperations() {
  pane_.store.groupDocuments = [this](DocumentNo base, DocumentNo other, int withAnnotations) {
    return GroupingFolderDocument(base, other, withAnnotations);
  };
  pane_.store.splitPages = [this](DocumentNo document, uint32_t first, uint32_t last) {
    return MultiPageUngroupingFolderDocument(document, first, last);
  };
  pane_.store.splitAttachments = [this](DocumentNo document, uint32_t page, uint32_t first, uint32_t count) {
    return SplitAttachmentsFolderDocument(document, page, first, count);
  };
  pane_.store.removeDocument = [this](DocumentNo document) {
    CFdrDocCtrl* t = pane_.store.FindTile(document);
    const bool removed = t && !t->IsDocumentInUse() && pane_.deleteDocument(t->GetDocumentNo());
    pane_.store.PackFolderDocumentControls();
    return removed ? 1 : 0;
  };
  pane_.store.tileAdded = [this](CFdrDocCtrl& tile) { pane_.appendRow(tile); };
  pane_.store.tileRemoving = [this](CFdrDocCtrl& tile) { pane_.removeRow(tile); };
}

}  // namespace paperdesk
