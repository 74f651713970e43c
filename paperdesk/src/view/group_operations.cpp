// CPaperdeskViewPane: grouping.  The selected documents' pages are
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
#include <plat/ui/pump_messages.h>

#include <QWidget>

#include <cstring>

#include "document_area.h"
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
    std::memset(s.name, 0, sizeof s.name);
    std::memcpy(s.name, name.data(), std::min(name.size(), sizeof s.name - 1));
  }
}

void hideTile(CFdrDocCtrl& t, bool hide) {
  if (QWidget* w = t.window()) w->setVisible(!hide);
}

// The end shared by the selection groupings: the base selected, focused
// and (from the menu) centred, the tiles packed, the area recomputed and
// the status bar back.
void finishOnBase(CPaperdeskViewPane& area, CFdrDocCtrl& base, bool fromMenu) {
  CPaperdeskApp& app = theApp();
  app.SetProgressStatus(1, 100, 0);
  const DocumentNo number = base.GetDocumentNo();
  base.Select(true, true, true, 0);
  area.SetFocusFolderDocument(number);
  if (fromMenu) area.store.ThumbnailViewFolderDocument(number);
  area.store.PackFolderDocumentControls();
  area.UpdateViewArea();
  app.SetProgressStatus(0, 0, 0);
}

// The base of a selection grouping: the selected document of the lowest
// selection number that is not in use (`report`: each one passed over
// gets the operation error box).
CFdrDocCtrl* findBase(CPaperdeskViewPane& area, uint32_t selected, bool report, uint32_t& number) {
  for (uint32_t k = 1; k <= selected; ++k) {
    CFdrDocCtrl* t = tileOfSelectionNumber(area, k);
    if (!t) continue;
    if (t->IsDocumentInUse()) {
      if (report) area.store.ShowOperationErrorMessage(t);
      continue;
    }
    number = k;
    return t;
  }
  return nullptr;
}

}  // namespace

int CPaperdeskViewPane::GroupingSelectedFolderDocument(int fromMenu) {
  const ViewTiming timing("Document grouping : ");
  traceViewEntry("GroupingSelectedFolderDocument");
  const OperationLock lock(store);
  if (!lock.held) return 0;
  CPaperdeskApp& app = theApp();
  const uint32_t n = app.GetNumberOfSelectedDocuments();
  if (n < 2) return 0;
  plat::ui::WaitCursor cursor;
  app.SetProgressStatus(1, 0, 0);
  const float step = 100.0f / float(n - 1);
  float done = 0;
  app.CancelUndo();
  store.ReoderSelectNumberOfSelectedFolderDocument();
  uint32_t baseNumber = 0;
  CFdrDocCtrl* base = findBase(*this, n, true, baseNumber);
  if (!base) {
    app.SetProgressStatus(0, 0, 0);
    timing.end(n);
    return 0;
  }
  GroupingUndoRecord* record = newGroupingUndoRecord(n);
  if (record) {
    record->folder = store.openFolder;
    record->target = base->GetDocumentNo();
    describe(*base, *record->sub(0), false);
    app.undo() = {true, kDocumentUndo, UndoGrouping, record};
  }
  for (uint32_t k = baseNumber + 1; k <= n; ++k) {
    if (QWidget* w = widget()) w->repaint();
    CFdrDocCtrl* t = tileOfSelectionNumber(*this, k);
    if (!t) continue;
    if (t->IsDocumentInUse()) {
      store.ShowOperationErrorMessage(t);
      continue;
    }
    if (fromMenu) hideTile(*t, true);
    GroupingSubRecord entry{};
    if (record) describe(*t, entry, true);
    bool ok = true;
    const uint32_t pages = t->GetNumberOfPages();
    if (pages > 0) {
      mergeDocumentAnnotations(*base, *t, false);
      ok = appendPages(*base, *t, [&] {
        done += step / float(pages);
        app.SetProgressStatus(1, uint32_t(done), 0);
      });
    } else if (t->GetDocumentType() == 1) {
      ok = mergeAttachments(*base, *t, entry.attached, entry.attachedBefore);
      done += step;
    } else {
      done += step;  // a page-less image document gives nothing and goes
    }
    if (ok && record && record->used < record->selected) {
      *record->sub(record->used) = entry;
      entry.page0 = nullptr;
      ++record->used;
    }
    FreeOfPageInformation(&entry.page0);
    if (ok) {
      removeDocument(*this, *t);
    } else if (viewMode() == 0) {
      hideTile(*t, false);
    }
  }
  finishOnBase(*this, *base, fromMenu != 0);
  timing.end(n);
  return 1;
}

int CPaperdeskViewPane::GroupingFolderDocument(DocumentNo baseNo, DocumentNo otherNo, int withAnnotations) {
  traceViewEntry("GroupingFolderDocument");
  const OperationLock lock(store);
  if (!lock.held) return 0;
  CFdrDocCtrl* other = store.FindTile(otherNo);
  if (other && other->IsDocumentInUse()) {
    store.ShowOperationErrorMessage(other);
    return 1;
  }
  CFdrDocCtrl* base = store.FindTile(baseNo);
  if (base && base->IsDocumentInUse()) {
    store.ShowOperationErrorMessage(base);
    return 1;
  }
  if (!other || !base || other == base) return 1;
  bool ok = true;
  if (withAnnotations) mergeDocumentAnnotations(*base, *other, true);
  if (other->GetNumberOfPages() > 0) {
    ok = appendPages(*base, *other);
  } else if (other->GetDocumentType() == 1) {
    uint32_t attached = 0, before = 0;
    ok = mergeAttachments(*base, *other, attached, before);
  } else {
    ok = false;
  }
  if (ok) ok = removeDocument(*this, *other);
  store.PackFolderDocumentControls();
  UpdateViewArea();
  return ok ? 1 : 0;
}

int CPaperdeskViewPane::TrumpGroupingSelectedFolderDocument(int fromMenu, int reverse) {
  const ViewTiming timing("Document grouping : ");
  traceViewEntry("TrumpGroupingSelectedFolderDocument");
  const OperationLock lock(store);
  if (!lock.held) return 0;
  CPaperdeskApp& app = theApp();
  const uint32_t n = app.GetNumberOfSelectedDocuments();
  if (n < 2) return 0;
  plat::ui::WaitCursor cursor;
  app.SetProgressStatus(1, 0, 0);
  app.CancelUndo();
  store.ReoderSelectNumberOfSelectedFolderDocument();
  uint32_t baseNumber = 0;
  CFdrDocCtrl* base = findBase(*this, n, false, baseNumber);
  if (!base) {
    app.SetProgressStatus(0, 0, 0);
    timing.end(n);
    return 0;
  }
  // M: the most pages another selected document that is not in use has.
  uint32_t most = 0;
  for (uint32_t k = baseNumber + 1; k <= n; ++k)
    if (CFdrDocCtrl* t = tileOfSelectionNumber(*this, k); t && !t->IsDocumentInUse())
      most = std::max(most, t->GetNumberOfPages());
  // With no pages to give the progress simply runs once over the documents.
  const float step = 100.0f / float(n - 1) / float(std::max<uint32_t>(most, 1));
  float done = 0;
  const uint32_t ownerSlots = most * n;
  GroupingUndoRecord* record = newGroupingUndoRecord(n, ownerSlots + 1);
  if (record) {
    record->folder = store.openFolder;
    record->target = base->GetDocumentNo();
    record->ownerCount() = ownerSlots;
    record->owners()[0] = base->GetDocumentNo();
    describe(*base, *record->sub(0), false);
  }
  const auto owns = [&](uint32_t position, DocumentNo from) {
    if (record && position >= 1 && position <= ownerSlots + 1) record->owners()[position - 1] = from;
  };
  uint32_t h = 2;  // where the next page goes into the base
  bool ok = true, firstPass = true;
  std::vector<DocumentNo> reported;
  // The passes go on while another selected document can still give pages
  // (each pass takes at least one page or ends the attachment-only ones).
  const auto givers = [&] {
    const uint32_t selected = app.GetNumberOfSelectedDocuments();
    for (uint32_t l = 1; l <= selected; ++l)
      if (CFdrDocCtrl* t = tileOfSelectionNumber(*this, l);
          t && t != base && !t->IsDocumentInUse() && (t->GetNumberOfPages() > 0 || (firstPass && attachOnlyDocument(*t))))
        return true;
    return false;
  };
  while (ok && givers()) {
    uint32_t c = 1;
    // The last selection number of this pass is fixed at its start, so a
    // document removed in the pass does not hide the ones after it.
    const uint32_t last = app.GetNumberOfSelectedDocuments();
    for (uint32_t l = baseNumber + 1; l <= last && ok; ++l) {
      CFdrDocCtrl* t = tileOfSelectionNumber(*this, l);
      if (t && t->IsDocumentInUse()) {
        // Its box once, not in every pass.
        if (std::find(reported.begin(), reported.end(), t->GetDocumentNo()) == reported.end()) {
          reported.push_back(t->GetDocumentNo());
          store.ShowOperationErrorMessage(t);
        }
        t = nullptr;
      }
      if (!t) {
        done += step;
        continue;
      }
      ++c;
      if (fromMenu) hideTile(*t, true);
      bool removed = false;
      const uint32_t pages = t->GetNumberOfPages();
      if (pages > 0) {
        GroupingSubRecord entry{};
        if (firstPass && record) describe(*t, entry, true);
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
        if (ok) {
          if (firstPass && record && record->used < record->selected) {
            *record->sub(record->used) = entry;
            entry.page0 = nullptr;
            ++record->used;
          }
          owns(h, t->GetDocumentNo());
          if (pages == 1) removed = removeDocument(*this, *t);
          else t->DeletePage(given, true);
          ++h;
        }
        FreeOfPageInformation(&entry.page0);
      } else if (firstPass && t->GetDocumentType() == 1) {
        GroupingSubRecord entry{};
        if (record) describe(*t, entry, true);
        ok = mergeAttachments(*base, *t, entry.attached, entry.attachedBefore);
        if (ok && record && record->used < record->selected) {
          *record->sub(record->used) = entry;
          entry.page0 = nullptr;
          ++record->used;
        }
        FreeOfPageInformation(&entry.page0);
        if (ok) removed = removeDocument(*this, *t);
      }
      if (!removed && fromMenu && viewMode() == 0) hideTile(*t, false);
      done += step;
      app.SetProgressStatus(1, uint32_t(std::min(done, 100.0f)), 0);
    }
    if (ok && base->GetNumberOfPages() >= h) {
      owns(h, base->GetDocumentNo());
      ++h;
    }
    store.ReoderSelectNumberOfSelectedFolderDocument();
    firstPass = false;
  }
  // The record of what really moved is the undo step, also after a
  // failure: the pages that moved stay moved, and Undo can take them out.
  if (record)
    app.undo() = {true, kDocumentUndo, uint32_t(reverse ? UndoReverseTrumpGrouping : UndoTrumpGrouping), record};
  if (!ok) store.ShowOperationErrorMessage(nullptr);
  finishOnBase(*this, *base, fromMenu != 0);
  timing.end(n);
  return 1;
}

}  // namespace paperdesk
