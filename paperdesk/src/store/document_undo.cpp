// CPaperdeskView: the pending document undo step.  Undo replays the
// inverse of the recorded operation (each step that fails is passed over;
// the record is consumed in any case); CancelUndo frees the record with
// every block it holds.  While Undo runs the pending flag is clear, so the
// operations it uses leave the record alone and write none of their own.
#include <paperdesk/app.h>
#include <paperdesk/document_undo.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/page_buffers.h>
#include <paperdesk/paperdesk_view.h>
#include <plat/ui/cursors.h>
#include <scribe/records.h>

#include <cstring>

#include "store_app.h"
#include "undo_grouping.h"
#include "undo_move.h"
#include "undo_rotation.h"
#include "view_trace.h"

namespace paperdesk {

namespace {

// Tags the pending step as one of the document area's; CancelUndo and Undo both return 0 for a
// record of another kind and leave it untouched.
constexpr uint8_t kDocumentUndo = 1;

// Rounds a size up to a multiple of 8, so 13 becomes 16 and 16 stays 16.
size_t alignedRecord(size_t bytes) { return (bytes + 7) & ~size_t(7); }

// Opens the record's folder in the document area when another is open.
void selectFolder(FolderNo folder) {
  if (theApp().GetCurrentFolderNo() != folder) theApp().SelectFolder(folder);
}

// Frees only the page 0 blocks hanging from the sub-records; the record's own block is left to
// CancelUndo. Bounding by both used and selected keeps the walk inside the allocated array.
void freeGroupingRecord(GroupingUndoRecord* r) {
  for (uint32_t k = 0; k < r->used && k < r->selected; ++k) FreeOfPageInformation(&r->sub(k)->page0);
}

}  // namespace

// Everything sits in one block: the fixed head, the 4-byte table of selected + 1 + owners entries,
// then the sub-records from the next multiple of 8. For 2 selected and 3 owners the table takes 24
// bytes. Returns null when the allocation fails.
GroupingUndoRecord* newGroupingUndoRecord(uint32_t selected, uint32_t owners) {
  const size_t head = alignedRecord(offsetof(GroupingUndoRecord, offsets) + 4 * (size_t(selected) + 1 + owners));
  auto* r = static_cast<GroupingUndoRecord*>(iiGlobalAlloc(head + selected * sizeof(GroupingSubRecord)));
  if (!r) return nullptr;
  r->selected = selected;
  r->used = 1;
  // Offsets count from the start of the block, as head does, so the table stays right wherever the
  // block lies.
  for (uint32_t k = 0; k < selected; ++k) r->offsets[k] = uint32_t(head + k * sizeof(GroupingSubRecord));
  if (owners) r->ownerCount() = owners;
  return r;
}

// The block ends in an array of pointers, one for each selected document. What they point to is
// allocated apart by newUngroupingEntry, and CancelUndo frees those entries before this block.
UngroupingUndoRecord* newUngroupingUndoRecord(uint32_t selected) {
  auto* r = static_cast<UngroupingUndoRecord*>(
      iiGlobalAlloc(sizeof(UngroupingUndoRecord) + selected * sizeof(UngroupingEntry*)));
  if (r) r->selected = selected;
  return r;
}

UngroupingEntry* newUngroupingEntry(uint32_t pages) {
  auto* e = static_cast<UngroupingEntry*>(iiGlobalAlloc(sizeof(UngroupingEntry) + 4 * size_t(pages)));
  if (e) e->pageSlots = pages;
  return e;
}

// Returns 1 only when a pending document step was dropped. A second call finds the flag clear and
// returns 0, so the record cannot be freed twice.
int CPaperdeskView::CancelUndo() {
  viewTrace("CancelUndo");
  UndoInformation& u = theApp().undo();
  if (!u.valid || u.kind != kDocumentUndo) return 0;
  u.valid = false;
  if (u.data) {
    switch (u.operation) {
      case UndoGrouping:
      case UndoTrumpGrouping:
      case UndoReverseTrumpGrouping: freeGroupingRecord(static_cast<GroupingUndoRecord*>(u.data)); break;
      case UndoUngrouping: {
        auto* r = static_cast<UngroupingUndoRecord*>(u.data);
        for (uint32_t k = 0; k < r->used && k < r->selected; ++k) iiGlobalFree(r->entries()[k]);
        break;
      }
      default: break;
    }
  }
  iiGlobalFree(u.data);
  u.data = nullptr;
  return 1;
}

int CPaperdeskView::Undo() {
  viewTrace("Undo");
  UndoInformation& u = theApp().undo();
  if (!u.valid || !u.data || u.kind != kDocumentUndo) return 0;
  u.valid = false;
  CPaperdeskApp& a = theApp();
  switch (u.operation) {
    case UndoRename: {
      auto* r = static_cast<RenameUndoRecord*>(u.data);
      selectFolder(r->folder);
      a.SetFolderDocumentName(r->folder, r->document, r->oldName());
      break;
    }
    case UndoRotateDocuments:
    case UndoRotatePages: replayRotationUndo(u.operation, u.data); break;
    case UndoDuplicate:
    case UndoCopyToFolder: {
      const plat::ui::CursorOverride wait(plat::ui::systemCursor(plat::ui::idc::Wait));
      auto* r = static_cast<NumbersUndoRecord*>(u.data);
      // Only a duplicate opens its folder first; copies sent to a folder are deleted by folder
      // number, without leaving the folder now open.
      if (u.operation == UndoDuplicate) selectFolder(r->folder);
      for (uint32_t i = 0; i < r->count; ++i) a.DeletefolderDocumentInSpecificFolder(r->folder, r->items()[i]);
      break;
    }
    case UndoTileDrag: {
      const plat::ui::CursorOverride wait(plat::ui::systemCursor(plat::ui::idc::Wait));
      auto* r = static_cast<TileDragUndoRecord*>(u.data);
      selectFolder(r->folder);
      // Selecting the folder may not have succeeded, and tiles are looked up only in the open one.
      // The recorded dx and dy are added to the present place: left 150 with dx -50 goes to 100.
      if (isOpenFolder(r->folder)) {
        for (uint32_t i = 0; i < r->count; ++i) {
          CFdrDocCtrl* t = FindTile(r->documents()[i]);
          TileRect place;
          if (t && t->GetControlRect(place)) t->MoveControl(place.left + r->dx, place.top + r->dy);
        }
      }
      a.SetFolderViewOrigin(r->folder, r->originX, r->originY);
      a.SetFolderViewExtent(r->folder, r->extentX, r->extentY);
      if (isOpenFolder(r->folder)) a.UpdateViewAreaOfCurrentFolder();
      break;
    }
    case UndoGrouping:
    case UndoUngrouping:
    case UndoSplitPage:
    case UndoTrumpGrouping:
    case UndoReverseTrumpGrouping: replayPageOperationUndo(*this, u.operation, u.data); break;
    case UndoMoveToFolder: replayMoveUndo(*this, u.data); break;
    default: break;
  }
  // CancelUndo ignores a record whose flag is clear, so the flag is raised again just to have the
  // record freed.
  u.valid = true;
  a.CancelUndo();
  CancelUndo();  // when the application could not reach the area
  return 1;
}

}  // namespace paperdesk
