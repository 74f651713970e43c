// DocumentGrouping: grouping.  The selected documents' pages are
// appended, in selection order, to the first of them that is not in use
// (the base), and the documents that gave them are deleted; or, by number,
// one document into another (the TWAIN import and the undo of an
// ungrouping).  Trump grouping interleaves the pages instead, one from
// each document in turn (every second document from its end in the page
// reverse form).  Each page travels with its attachments; a page that
// cannot be moved leaves its source whole.
#include <paperdesk/app.h>
#include <paperdesk/document_undo.h>
#include <paperdesk/page_buffers.h>

#include <plat/text.h>

#include <QWidget>

#include <cstring>
#include <memory>
#include <optional>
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

// A document's sub-record as it was before the grouping (the name only
// for the documents that give pages).
void describe(CFdrDocCtrl& t, GroupingSubRecord& s, bool named) {
  s.document = t.GetDocumentNo();
  s.pageCount = t.GetNumberOfPages();
  if (TileRect r; t.GetControlRect(r)) {
    s.left = r.left;
    s.top = r.top;
  }
  t.GetDocumentUpdateDate(s.date);
  s.page0 = readPage(t, 0, true);
  if (named) {
    std::string name;
    t.GetDocumentName(name);
    plat::text::putTerminated(s.name, name);
  }
}

void hideTile(CFdrDocCtrl& t, bool hide) {
  if (QWidget* w = t.window()) w->setVisible(!hide);
}

// The end shared by the selection groupings: the base selected, focused
// and (from the menu) centred, the tiles packed and the area recomputed.
void finishOnBase(CPaperdeskViewPane& area, CFdrDocCtrl& base, bool fromMenu) {
  const DocumentNo number = base.GetDocumentNo();
  base.Select(true, true, true, 0);
  area.SetFocusFolderDocument(number);
  if (fromMenu) area.store.ThumbnailViewFolderDocument(number);
  area.store.PackFolderDocumentControls();
  area.UpdateViewArea();
  refreshRows(area);
}

// Fills the record's next sub-record from `entry` (which gives up its
// page 0), while there is room.
void keepEntry(GroupingUndoRecord* record, GroupingSubRecord& entry) {
  if (!record || record->used >= record->selected) return;
  *record->sub(record->used) = entry;
  entry.page0 = nullptr;
  ++record->used;
}

}  // namespace

int DocumentGrouping::GroupingSelectedFolderDocument(int fromMenu) {
  const ViewTiming timing("Document grouping : ");
  traceViewEntry("GroupingSelectedFolderDocument");
  if (!pane_.store.folderOpen) return 0;
  const OperationLock lock(pane_.store, pane_.store.openFolder);
  if (!lock.held) return 0;
  CPaperdeskApp& app = theApp();
  const uint32_t n = app.GetNumberOfSelectedDocuments();
  if (n < 2) return 0;
  OperationProgress progress;
  const float step = 100.0f / float(n - 1);
  app.CancelUndo();
  const std::vector<DocumentNo> order = selectedDocumentsInSelectionOrder(pane_);
  // The base: the first in selection order that is not in use.
  size_t first = 0;
  CFdrDocCtrl* base = nullptr;
  while (first < order.size() && !(base = usableTile(pane_, order[first]))) ++first;
  if (!base) {
    timing.end(n);
    return 0;
  }
  GroupingUndoRecord* record = newGroupingUndoRecord(n);
  if (record) {
    record->folder = pane_.store.openFolder;
    record->target = base->GetDocumentNo();
    describe(*base, *record->sub(0), false);
    app.undo() = {true, kDocumentUndo, UndoGrouping, record};
  }
  std::vector<DocumentNo> failed;
  for (size_t k = first + 1; k < order.size(); ++k) {
    if (QWidget* w = pane_.widget()) w->repaint();
    CFdrDocCtrl* t = usableTile(pane_, order[k]);
    if (!t) continue;
    if (fromMenu) hideTile(*t, true);
    GroupingSubRecord entry{};
    if (record) describe(*t, entry, true);
    const uint32_t pages = t->GetNumberOfPages();
    bool given = false;
    const auto give = [&] {
      if (pages > 0) {
        mergeDocumentAnnotations(*base, *t, false);
        return appendPages(*base, *t, [&] { progress.add(step / float(pages)); });
      }
      progress.add(step);
      // A page-less image document gives nothing and goes all the same.
      return t->GetDocumentType() != 1 || mergeAttachments(*base, *t, entry.attached, entry.attachedBefore);
    };
    const bool whole = giveAndDelete(pane_, *base, *t, give, [&] {
      given = true;
      keepEntry(record, entry);
    });
    if (!whole) failed.push_back(order[k]);
    FreeOfPageInformation(&entry.page0);
    if (!given && pane_.viewMode() == 0) hideTile(*t, false);
  }
  finishOnBase(pane_, *base, fromMenu != 0);
  // A source the base could not take (its journal not written, a page not
  // read) stays as it was, and the user is told: the document by name
  // when it is the only one.
  if (!failed.empty())
    pane_.store.ShowOperationErrorMessage(failed.size() == 1 ? pane_.store.FindTile(failed[0]) : nullptr);
  timing.end(n);
  return 1;
}

int DocumentGrouping::GroupingFolderDocument(DocumentNo baseNo, DocumentNo otherNo, int withAnnotations) {
  traceViewEntry("GroupingFolderDocument");
  if (!pane_.store.folderOpen) return 0;
  const OperationLock lock(pane_.store, pane_.store.openFolder);
  if (!lock.held) return 0;
  CFdrDocCtrl* other = pane_.store.FindTile(otherNo);
  if (other && other->IsDocumentInUse()) {
    pane_.store.ShowOperationErrorMessage(other);
    return 1;
  }
  CFdrDocCtrl* base = pane_.store.FindTile(baseNo);
  if (base && base->IsDocumentInUse()) {
    pane_.store.ShowOperationErrorMessage(base);
    return 1;
  }
  if (!other || !base || other == base) return 1;
  const bool ok = giveAndDelete(pane_, *base, *other, [&] {
    if (withAnnotations) mergeDocumentAnnotations(*base, *other, true);
    if (other->GetNumberOfPages() > 0) return appendPages(*base, *other);
    uint32_t attached = 0, before = 0;
    return other->GetDocumentType() == 1 && mergeAttachments(*base, *other, attached, before);
  });
  pane_.store.PackFolderDocumentControls();
  pane_.UpdateViewArea();
  refreshRows(pane_);
  return ok ? 1 : 0;
}

int DocumentGrouping::TrumpGroupingSelectedFolderDocument(int fromMenu, int reverse) {
  const ViewTiming timing("Document grouping : ");
  traceViewEntry("TrumpGroupingSelectedFolderDocument");
  if (!pane_.store.folderOpen) return 0;
  const OperationLock lock(pane_.store, pane_.store.openFolder);
  if (!lock.held) return 0;
  CPaperdeskApp& app = theApp();
  const uint32_t n = app.GetNumberOfSelectedDocuments();
  if (n < 2) return 0;
  OperationProgress progress;
  app.CancelUndo();
  std::vector<DocumentNo> order = selectedDocumentsInSelectionOrder(pane_);
  // A source that gave its last page is removed at the end, with the
  // others' changes: until then it counts as gone.
  std::vector<bool> emptied(order.size(), false), changed(order.size(), false);
  const auto workable = [&](size_t k) {
    CFdrDocCtrl* t = emptied[k] ? nullptr : pane_.store.FindTile(order[k]);
    return t && !t->IsDocumentInUse() ? t : nullptr;
  };
  // The base: the first in selection order not in use (those before it
  // are passed over without a box); M: the most pages another has.
  size_t first = 0;
  CFdrDocCtrl* base = nullptr;
  while (first < order.size() && !(base = workable(first))) ++first;
  if (!base) {
    timing.end(n);
    return 0;
  }
  uint32_t most = 0;
  for (size_t k = first + 1; k < order.size(); ++k)
    if (CFdrDocCtrl* t = workable(k)) most = std::max(most, t->GetNumberOfPages());
  // With no pages to give the progress runs once over the documents.
  const float step = 100.0f / float(n - 1) / float(std::max<uint32_t>(most, 1));
  const uint32_t ownerSlots = most * n;
  GroupingUndoRecord* record = newGroupingUndoRecord(n, ownerSlots + 1);
  if (record) {
    record->folder = pane_.store.openFolder;
    record->target = base->GetDocumentNo();
    record->ownerCount() = ownerSlots;
    record->owners()[0] = base->GetDocumentNo();
    describe(*base, *record->sub(0), false);
  }
  const auto owns = [&](uint32_t position, DocumentNo from) {
    if (record && position >= 1 && position <= ownerSlots + 1) record->owners()[position - 1] = from;
  };
  // Every document's change is held by its journal until all of them end
  // together (`endTogether`): each source's, then the base's.  A crash
  // before that end leaves every document as it was, after it as the
  // grouping left it, so that no page is in two documents or in none.
  std::vector<std::unique_ptr<DocumentJournal>> journals(order.size());
  bool ok = true;
  for (size_t k = first + 1; k < order.size() && ok; ++k)
    if (CFdrDocCtrl* t = workable(k)) {
      journals[k] = std::make_unique<DocumentJournal>(*t, DocumentJournal::Kind::Change);
      ok = journals[k]->kept();
    }
  std::optional<DocumentJournal> baseJournal;
  if (ok) ok = baseJournal.emplace(*base, DocumentJournal::Kind::Change).kept();
  uint32_t h = 2;  // where the next page goes into the base
  bool firstPass = true;
  std::vector<DocumentNo> reported;
  // The passes go on while another selected document can still give
  // pages; each pass takes a page from each, or ends the attachment-only
  // ones, so they come to an end.  A document in use gives none (and gets
  // its box once, not in every pass).
  const auto givers = [&] {
    for (size_t k = first + 1; k < order.size(); ++k)
      if (CFdrDocCtrl* t = workable(k); t && (t->GetNumberOfPages() > 0 || (firstPass && attachOnlyDocument(*t))))
        return true;
    return false;
  };
  while (ok && givers()) {
    uint32_t c = 1;  // the base is the first document of the pass
    for (size_t k = first + 1; k < order.size() && ok; ++k) {
      CFdrDocCtrl* t = emptied[k] ? nullptr : pane_.store.FindTile(order[k]);
      if (t && t->IsDocumentInUse()) {
        if (std::find(reported.begin(), reported.end(), order[k]) == reported.end()) {
          reported.push_back(order[k]);
          pane_.store.ShowOperationErrorMessage(t);
        }
        t = nullptr;
      }
      if (t && !journals[k]) t = nullptr;  // in use when the grouping began
      if (!t) {
        progress.add(step);
        continue;
      }
      ++c;
      if (fromMenu) hideTile(*t, true);
      GroupingSubRecord entry{};
      if (firstPass && record) describe(*t, entry, true);
      if (const uint32_t pages = t->GetNumberOfPages(); pages > 0) {
        if (firstPass) mergeDocumentAnnotations(*base, *t, false);
        const uint32_t given = reverse && c % 2 == 0 ? pages : 1;
        II_PGINFO* page = readPage(*t, given);
        ok = page != nullptr;
        if (ok) {
          page->dwPgNo = h;
          ok = base->InsertPage(page, true) != 0;
        }
        FreeOfPageInformation(&page);
        if (ok && copyPageAttachments(*t, given, *base, h, false) < 0) {
          base->DeletePage(h, true);
          ok = false;
        }
        // The last page goes with its document at the end.
        if (ok && pages > 1 && !t->DeletePage(given, true)) {
          base->DeletePage(h, true);
          ok = false;
        }
        if (ok) {
          if (firstPass) keepEntry(record, entry);
          owns(h, t->GetDocumentNo());
          changed[k] = true;
          emptied[k] = pages == 1;
          ++h;
        }
      } else if (firstPass && t->GetDocumentType() == 1) {
        ok = mergeAttachments(*base, *t, entry.attached, entry.attachedBefore);
        if (ok) {
          keepEntry(record, entry);
          changed[k] = emptied[k] = true;
        }
      }
      FreeOfPageInformation(&entry.page0);
      if (!emptied[k] && fromMenu && pane_.viewMode() == 0) hideTile(*t, false);
      progress.add(step);
    }
    if (ok && base->GetNumberOfPages() >= h) {
      owns(h, base->GetDocumentNo());  // the base's next page stays where it is
      ++h;
    }
    pane_.store.ReoderSelectNumberOfSelectedFolderDocument();
    firstPass = false;
  }
  // The end of all the changes as one: a move from each source that gave
  // pages (an emptied one to be removed, the others keeping their change),
  // begun before the base's journal ends, which makes the grouping done;
  // the emptied sources then go.
  std::vector<std::unique_ptr<plat::DocumentMove>> moves;
  std::vector<DocumentNo> removing;
  for (size_t k = first + 1; k < order.size(); ++k) {
    CFdrDocCtrl* t = journals[k] && changed[k] ? pane_.store.FindTile(order[k]) : nullptr;
    if (!t) continue;
    if (emptied[k]) removing.push_back(order[k]);
    moves.push_back(pagesMove(*base, *t, emptied[k]));
  }
  baseJournal.reset();
  journals.clear();
  for (const DocumentNo d : removing) pane_.deleteDocument(d);
  moves.clear();
  pane_.store.ReoderSelectNumberOfSelectedFolderDocument();
  // The record of what really moved is the undo step, also after a
  // failure: the pages that moved stay moved, and Undo can take them out.
  if (record)
    app.undo() = {true, kDocumentUndo, uint32_t(reverse ? UndoReverseTrumpGrouping : UndoTrumpGrouping), record};
  if (!ok) pane_.store.ShowOperationErrorMessage(nullptr);
  finishOnBase(pane_, *base, fromMenu != 0);
  timing.end(n);
  return 1;
}

}  // namespace paperdesk
