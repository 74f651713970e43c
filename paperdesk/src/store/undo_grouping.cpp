// CPaperdeskView: the undo of the page operations of the document area.
// A grouping is split back into its documents, an ungrouping joined again
// under the old name, a split page put back where it was, and the pages
// of a trump grouping taken out of the target in their old order.  Each
// document gets its recorded name, place, date and annotations (page 0)
// back.  A step that fails is passed over.
#include "undo_grouping.h"

#include <paperdesk/app.h>
#include <paperdesk/document_undo.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/page_buffers.h>
#include <paperdesk/paperdesk_view.h>
#include <plat/text.h>
#include <plat/ui/cursors.h>
#include <scribe/records.h>

#include <cstring>
#include <string>

#include "document_journal.h"
#include "store_app.h"

namespace paperdesk {

namespace {

// Opens the record's folder when another is open; whether it is open now.
bool openRecordFolder(CPaperdeskView& view, FolderNo folder) {
  if (theApp().GetCurrentFolderNo() != folder) theApp().SelectFolder(folder);
  return view.isOpenFolder(folder);
}

std::string recordedName(const GroupingSubRecord& s) { return std::string(s.name, strnlen(s.name, sizeof s.name)); }

// The split-off document given its recorded facts again; the date last,
// since every write dates the document.
void giveBack(CFdrDocCtrl& t, const GroupingSubRecord& s, bool withPage0, bool named) {
  if (withPage0 && s.page0) t.UpdatePage(s.page0, true);
  t.MoveControl(s.left, s.top);
  if (named) t.SetDocumentName(recordedName(s), true);
  t.SetDocumentUpdateDate(s.date, true);
}

void giveBackTarget(CPaperdeskView& view, GroupingUndoRecord& r, bool move) {
  CFdrDocCtrl* target = view.FindTile(r.target);
  if (!target) return;
  const GroupingSubRecord& s = *r.sub(0);
  if (s.page0) target->UpdatePage(s.page0, true);
  if (move) target->MoveControl(s.left, s.top);
  target->SetDocumentUpdateDate(s.date, true);
}

// Copies every attachment of the page onto another document's page.
void copyPageAttachmentsTo(CFdrDocCtrl& from, uint32_t fromPage, CFdrDocCtrl& to, uint32_t toPage) {
  const int n = from.GetNumberOfOriginalData(fromPage);
  for (int k = 0; k < n; ++k)
    if (std::string display, stored; from.GetNameOfOriginalData(display, fromPage, uint32_t(k)) &&
                                      from.GetFileNameOfOriginalData(stored, fromPage, uint32_t(k)))
      to.AttachOriginalData(toPage, display.c_str(), stored, true);
}

// The documents of attached files only that went into the target get
// their files back from its page `page`, the last merged first.
void splitAttachmentsBack(CPaperdeskView& view, GroupingUndoRecord& r, uint32_t page) {
  if (!view.splitAttachments) return;
  for (uint32_t k = std::min(r.used, r.selected); k-- > 1;) {
    const GroupingSubRecord& s = *r.sub(k);
    if (s.pageCount != 0 || s.attached == 0) continue;
    const DocumentNo made = view.splitAttachments(r.target, page, s.attachedBefore, s.attached);
    if (CFdrDocCtrl* t = made ? view.FindTile(made) : nullptr) giveBack(*t, s, false, true);
  }
}

void replayGrouping(CPaperdeskView& view, GroupingUndoRecord& r) {
  if (!openRecordFolder(view, r.folder) || !view.FindTile(r.target)) return;
  const uint32_t start = r.sub(0)->pageCount + 1;
  for (uint32_t k = 1; k < r.used && k < r.selected; ++k) {
    const GroupingSubRecord& s = *r.sub(k);
    if (s.pageCount == 0 || !view.splitPages) continue;
    // Each split leaves the next document's pages at the same start.
    const DocumentNo made = view.splitPages(r.target, start, start + s.pageCount - 1);
    if (CFdrDocCtrl* t = made ? view.FindTile(made) : nullptr) giveBack(*t, s, true, true);
  }
  // Documents of attached files only, from the last merged: each took
  // its files from behind the ones merged before it.
  splitAttachmentsBack(view, r, start > 1 ? 1 : 0);
  giveBackTarget(view, r, true);
  view.UpdateViewAreaOfCurrentFolder();
}

// The target's page `at` moved into `to` as page `number` (InsertPage:
// the later pages move back; one past the last appends) with its
// attachments; false when it could not be.
bool movePage(CFdrDocCtrl& target, uint32_t at, CFdrDocCtrl& to, uint32_t number, bool insert) {
  // In one of the two documents after a crash, never in both.
  PagesOutOf out(target);
  if (!out.kept() || !out.into.emplace(to, DocumentJournal::Kind::Change).kept()) return false;
  II_PGINFO* page = nullptr;
  bool moved = target.GetPageInformation(&page, at, false, false) && page;
  if (moved) {
    page->dwPgNo = number;
    moved = (insert ? to.InsertPage(page, true) : to.AddPage(page, true, true)) != 0;
  }
  FreeOfPageInformation(&page);
  if (moved) {
    copyPageAttachmentsTo(target, at, to, number);
    moved = target.DeletePage(at, true) != 0;
    if (!moved) to.DeletePage(number, true);
  }
  if (moved) out.end(to);
  return moved;
}

void replayTrumpGrouping(CPaperdeskView& view, GroupingUndoRecord& r, bool reverse) {
  if (!openRecordFolder(view, r.folder)) return;
  CFdrDocCtrl* target = view.FindTile(r.target);
  if (!target) return;
  DocumentNo* owners = r.owners();
  uint32_t& ownerSlots = r.ownerCount();
  for (uint32_t k = 1; k < r.used && k < r.selected; ++k) {
    const GroupingSubRecord& s = *r.sub(k);
    // The odd entries of the page reverse form gave their pages from
    // their end.
    const bool fromEnd = reverse && k % 2 == 1;
    // A document still there (a run that stopped part-way) takes its
    // pages back in place: taken from its front they go back in front in
    // turn, taken from its end behind what it kept.
    CFdrDocCtrl* kept = s.document ? view.FindTile(s.document) : nullptr;
    const uint32_t keptPages = kept ? kept->GetNumberOfPages() : 0;
    uint32_t back = 0;
    DocumentNo made = 0;
    for (uint32_t u = 0; u < ownerSlots;) {
      if (owners[u] != s.document || s.document == 0) {
        ++u;
        continue;
      }
      if (kept) {
        if (movePage(*target, u + 1, *kept, fromEnd ? keptPages + 1 : back + 1, true)) ++back;
      } else if (back++ == 0) {
        made = view.splitPages ? view.splitPages(r.target, u + 1, u + 1) : 0;
        // A reversed document gets its page 0 once its first page is in front.
        if (CFdrDocCtrl* t = made ? view.FindTile(made) : nullptr) giveBack(*t, s, !fromEnd, true);
      } else if (CFdrDocCtrl* t = made ? view.FindTile(made) : nullptr) {
        if (movePage(*target, u + 1, *t, fromEnd ? 1 : t->GetNumberOfPages() + 1, fromEnd))
          giveBack(*t, s, fromEnd, false);
      }
      // The slot goes, so that slot u names the target's page u + 1 again.
      std::memmove(owners + u, owners + u + 1, sizeof(DocumentNo) * (ownerSlots - u - 1));
      --ownerSlots;
    }
    if (kept && back > 0) kept->SetDocumentUpdateDate(s.date, true);
  }
  splitAttachmentsBack(view, r, r.sub(0)->pageCount > 0 ? 1 : 0);
  giveBackTarget(view, r, false);
  view.UpdateViewAreaOfCurrentFolder();
}

void replayUngrouping(CPaperdeskView& view, UngroupingUndoRecord& r) {
  if (r.used == 0 || !openRecordFolder(view, r.folder)) return;
  for (uint32_t k = 0; k < r.used && k < r.selected; ++k) {
    UngroupingEntry* e = r.entries()[k];
    if (!e || e->made == 0) continue;
    const DocumentNo first = e->numbers()[0];
    for (uint32_t j = 1; j < e->made && j < e->pageSlots; ++j)
      if (view.groupDocuments) view.groupDocuments(first, e->numbers()[j], 0);
    if (CFdrDocCtrl* t = view.FindTile(first)) {
      t->SetDocumentName(std::string(e->name, strnlen(e->name, sizeof e->name)), true);
      t->SetDocumentUpdateDate(e->date, true);
    }
  }
  view.UpdateViewAreaOfCurrentFolder();
}

void replaySplitPages(CPaperdeskView& view, NumbersUndoRecord& r) {
  if (!openRecordFolder(view, r.folder)) return;
  for (uint32_t i = 0; i < r.count; ++i) {
    const uint32_t* triple = r.items() + 3 * size_t(i);
    CFdrDocCtrl* made = view.FindTile(triple[0]);
    CFdrDocCtrl* source = view.FindTile(triple[1]);
    if (!made || !source) continue;
    II_PGINFO* page = nullptr;
    // The page is back in its source or still in the document made of
    // it, never in both.
    PagesOutOf out(*made);
    if (out.kept() && out.into.emplace(*source, DocumentJournal::Kind::Change).kept() &&
        made->GetPageInformation(&page, 1, false, false) && page) {
      page->dwPgNo = triple[2];
      if (view.InsertPageFolderDocumentInSpecificFolder(r.folder, triple[1], page)) {
        // The page's attachments go back with it.
        copyPageAttachmentsTo(*made, 1, *source, triple[2]);
        view.ChangeCurrentPageFolderDocumentInSpecificFolder(r.folder, triple[1], triple[2]);
        out.end(*source, [&] { return view.removeDocument && view.removeDocument(triple[0]); });
      }
    }
    FreeOfPageInformation(&page);
  }
  view.UpdateViewAreaOfCurrentFolder();
}

}  // namespace

void replayPageOperationUndo(CPaperdeskView& view, uint32_t kind, void* record) {
  if (!record) return;
  const plat::ui::CursorOverride wait(plat::ui::systemCursor(plat::ui::idc::Wait));
  switch (kind) {
    case UndoGrouping: replayGrouping(view, *static_cast<GroupingUndoRecord*>(record)); break;
    case UndoUngrouping: replayUngrouping(view, *static_cast<UngroupingUndoRecord*>(record)); break;
    case UndoSplitPage: replaySplitPages(view, *static_cast<NumbersUndoRecord*>(record)); break;
    case UndoTrumpGrouping:
    case UndoReverseTrumpGrouping:
      replayTrumpGrouping(view, *static_cast<GroupingUndoRecord*>(record), kind == UndoReverseTrumpGrouping);
      break;
    default: break;
  }
}

}  // namespace paperdesk
