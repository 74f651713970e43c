// The recorded forms of the annotation edits: each makes the change of its
// plain form and hands back the record that undoes it, keeping the changed
// flags of the records involved.  The list forms put every record at the
// head of their list, so that undoing the list from its head takes the
// changes back in the reverse of the order they were made.
#include <plat/export.h>
#include <zelcmn/ant_api.h>
#include <zelcmn/annotation.h>
#include <zelcmn/bk_api.h>
#include <zelcmn/errors.h>

#include <vector>

#include "api/ant_select.h"
#include "document/idx_list.h"
#include "document/undo.h"
#include "document/undo_recording.h"

namespace {

namespace undo = zel::undo;
namespace sel = zel::antsel;

// Settles who owns a finished record: the caller when `undo` is given, otherwise nobody, and it is
// released. That lets the forms make a record in either case and keep one path.
void handOut(ZelUndoItem* record, ZelUndoItem** undo) {
  if (undo) *undo = record;
  else undo::release(record);
}

// The record of `operation` is made before `change` runs and released
// when it fails.
template <class Change>
int32_t recorded(ZelAntItem* item, uint32_t operation, ZelUndoItem** out, bool marks, Change change) {
  // The callers pass operation 1 for a changed item and 4 for a move. Creating and deleting use 2
  // and 3, but make their records themselves because the item's life begins or ends there.
  return plat::guardedEntry(ZEL_UNDO_NO_MEMORY, [&]() -> int32_t {
    if (out) *out = nullptr;
    if (!item) return ZEL_ITEM_NONE;
    ZelUndoItem* record = nullptr;
    if (int32_t r = undo::create(&record, 2, operation, item)) return r;
    if (int32_t r = change()) {
      undo::release(record);
      return r;
    }
    // Reached only after the change went through. The rectangle and text forms ask for this; for
    // the others the flag is left to the plain form.
    if (marks) sel::markChanged(item, out != nullptr);
    handOut(record, out);
    return 0;
  });
}

// A list being filled by a list form: its records are released, not
// undone, when the form fails part-way.
class ListOfRecords : public zel::Recording {
 public:
  ListOfRecords() : Recording(nullptr, false) {}
};

int32_t recordedMove(ZelAntItem* item, sel::Move move, ZelUndoItem** undo) {
  // The plain step wrapped in a record, so recorded and unrecorded moves shift the item in the
  // same way.
  return recorded(item, 4, undo, false, [&] { return sel::plainMove(item, move); });
}

int32_t movesRecorded(ZelIdxInfo* list, sel::Move move, ZelIdxInfo** out) {
  return plat::guardedEntry(ZEL_UNDO_NO_MEMORY, [&]() -> int32_t {
    if (out) *out = nullptr;
    ListOfRecords records;
    // Asked before any item moves, so a recording that failed to start leaves the z-order alone.
    if (int32_t r = records.result()) return r;
    // moveSelection picks the order and skips items that are already at their limit, so a skipped
    // item adds no record. Records go in at the head one by one as the moves are made.
    if (int32_t r = sel::moveSelection(list, move, [&](ZelAntItem* item, sel::Move m) -> int32_t {
          ZelUndoItem* record = nullptr;
          if (int32_t e = recordedMove(item, m, &record)) return e;
          return records.atHead(record);
        }))
      return r;
    return records.finish(out);
  });
}

// The items are read out of the list before the first deletion, so the loop does not depend on the
// list while items disappear.
int32_t deleteRecorded(ZelIdxInfo* list, ListOfRecords& records) {
  std::vector<ZelAntItem*> items;
  if (int32_t r = sel::itemsOf(list, items)) return r;
  for (ZelAntItem* item : items) {
    void* got = nullptr;
    if (int32_t r = ZelILDeleteAntItemEx(item, &got)) return r;
    // `got` may be an item's record, a bookmark's list, or still null when the deletion had
    // nothing to record; all three are passed on.
    if (int32_t r = records.take(got)) return r;
  }
  return 0;
}

}  // namespace

NV_ENTRY int32_t ZelILCreateAntItemEx(ZelAntInfo* info, ZelAntItem** out, ZelCreateAntInfo* record,
                                      ZelUndoItem** undo) {
  return plat::guardedEntry(ZEL_ITEM_NO_MEMORY, [&]() -> int32_t {
    if (undo) *undo = nullptr;
    if (int32_t r = ZelILCreateAntItem(info, out, record)) return r;
    // The item stands also when its record cannot be made.
    if (undo && out && *out) undo::create(undo, 2, 2, *out);
    return 0;
  });
}

// What comes back through `undo` depends on the item: a ZelIdxInfo list for a bookmark label, a
// ZelUndoItem for any other kind. A caller has to note the kind before the call, since the item
// may be gone afterwards. Success with a null `undo` is possible for bookmarks.
NV_ENTRY int32_t ZelILDeleteAntItemEx(ZelAntItem* item, void** undo) {
  return plat::guardedEntry(ZEL_UNDO_NO_MEMORY, [&]() -> int32_t {
    if (undo) *undo = nullptr;
    if (!item) return ZEL_ITEM_NONE;
    if (item->kind == ZEL_ANT_BOOKMARK) {
      // A label with no bookmark behind it is freed at once and leaves nothing to undo.
      if (!item->bookmarkItem) {
        AntFreeItem(item);
        return 0;
      }
      // A bookmark already deleted with the subtree of another (a selection
      // of a parent's label and its child's) is no longer in the tree.
      if (!item->bookmarkItem->parentInfo) return 0;
      ZelIdxInfo* list = nullptr;
      // The list is asked for only when the caller wants it, so none is left without an owner.
      if (int32_t r = ZelILDeleteBkItem(item->bookmarkItem, undo ? &list : nullptr)) return r;
      if (undo) *undo = list;
      return 0;
    }
    ZelUndoItem* record = nullptr;
    // The record is made while the item still stands in its list, before its place there is lost.
    if (int32_t r = undo::create(&record, 2, 3, item)) return r;
    int32_t position = sel::position(item);
    ZelAntItem* taken = nullptr;
    // The item is taken out, not freed: from here it lives on with the record, which can put it
    // back.
    if (int32_t r = AntTakeOutItemAt(item->owner, position, &taken)) {
      // Nothing left its record: the record must not free the item.
      undo::releaseRecordOnly(record);
      return r;
    }
    if (undo) *undo = record;
    else undo::release(record);
    return 0;
  });
}

NV_ENTRY int32_t ZelILMoveAntItemToForwardEx(ZelAntItem* item, ZelUndoItem** undo) {
  return recordedMove(item, sel::Move::Forward, undo);
}
NV_ENTRY int32_t ZelILMoveAntItemToTopEx(ZelAntItem* item, ZelUndoItem** undo) {
  return recordedMove(item, sel::Move::Top, undo);
}
NV_ENTRY int32_t ZelILMoveAntItemToBackwardEx(ZelAntItem* item, ZelUndoItem** undo) {
  return recordedMove(item, sel::Move::Backward, undo);
}
NV_ENTRY int32_t ZelILMoveAntItemToLastEx(ZelAntItem* item, ZelUndoItem** undo) {
  return recordedMove(item, sel::Move::Last, undo);
}

NV_ENTRY int32_t ZelILSetAntItemRectEx(ZelAntItem* item, POINT origin, const RECT* rect, uint32_t xres, uint32_t yres,
                                       int32_t pageWidth, int32_t pageHeight, uint32_t zoom, ZelUndoItem** undo) {
  // The plain form's null check on the rectangle runs inside the change, so a null `rect` makes a
  // record, fails and releases it again.
  return recorded(item, 1, undo, true, [&] {
    return ZelILSetAntItemRect(item, origin, rect, xres, yres, pageWidth, pageHeight, zoom);
  });
}

NV_ENTRY int32_t ZelILSetAntItemTextInfoEx(ZelAntItem* item, const char* text, uint32_t textColor,
                                           uint32_t backColor, const LOGFONTA* font, ZelUndoItem** undo) {
  return recorded(item, 1, undo, true, [&] { return ZelILSetAntItemTextInfo(item, text, textColor, backColor, font); });
}

NV_ENTRY int32_t ZelILSetAntItemTitleEx(ZelAntItem* item, const char* title, ZelUndoItem** undo) {
  return recorded(item, 1, undo, false, [&] { return ZelILSetAntItemTitle(item, title); });
}

NV_ENTRY int32_t ZelILSetAntItemDrawInfoEx(ZelAntItem* item, int32_t lineStyle, uint32_t lineColor,
                                           int32_t lineWeight, int32_t halftone, uint32_t fillColor,
                                           ZelUndoItem** undo) {
  return recorded(item, 1, undo, false, [&] {
    return ZelILSetAntItemDrawInfo(item, lineStyle, lineColor, lineWeight, halftone, fillColor);
  });
}

NV_ENTRY int32_t ZelILSetAntItemStampInfoEx(ZelAntItem* item, uint32_t transparentColor, int32_t transparentRange,
                                            ZelBmpHandle* bitmap, ZelUndoItem** undo) {
  return recorded(item, 1, undo, false,
                  [&] { return ZelILSetAntItemStampInfo(item, transparentColor, transparentRange, bitmap); });
}

NV_ENTRY int32_t ZelILSetAntAreaRectEx(ZelAntInfo* info, const RECT* page, const RECT* area, uint32_t xres,
                                       uint32_t yres, uint32_t zoom, ZelUndoItem** undo) {
  return plat::guardedEntry(ZEL_UNDO_NO_MEMORY, [&]() -> int32_t {
    if (undo) *undo = nullptr;
    if (!info) return ZEL_INFO_NONE;
    ZelUndoItem* record = nullptr;
    // This form works on a whole record, not an item, so it cannot go through `recorded` but keeps
    // the same order: record first, then change, then release on failure.
    if (int32_t r = ZelILCreateAntUndoInfo(&record, 1, info)) return r;
    if (int32_t r = ZelILSetAntAreaRect(info, page, area, xres, yres, zoom)) {
      undo::release(record);
      return r;
    }
    handOut(record, undo);
    return 0;
  });
}

NV_ENTRY int32_t ZelILDeleteAntItemByIdxEx(ZelIdxInfo* list, ZelIdxInfo** undo) {
  return plat::guardedEntry(ZEL_UNDO_NO_MEMORY, [&]() -> int32_t {
    if (undo) *undo = nullptr;
    ListOfRecords records;
    if (int32_t r = records.result()) return r;
    // When an item fails, those before it stay deleted and the call gives the failure's code with
    // `undo` still null.
    if (int32_t r = deleteRecorded(list, records)) return r;
    return records.finish(undo);
  });
}

NV_ENTRY int32_t ZelILAntItemToForwardByIdxEx(ZelIdxInfo* list, ZelIdxInfo** undo) {
  return movesRecorded(list, sel::Move::Forward, undo);
}
NV_ENTRY int32_t ZelILAntItemToBackwardByIdxEx(ZelIdxInfo* list, ZelIdxInfo** undo) {
  return movesRecorded(list, sel::Move::Backward, undo);
}
NV_ENTRY int32_t ZelILAntItemToTopByIdxEx(ZelIdxInfo* list, ZelIdxInfo** undo) {
  return movesRecorded(list, sel::Move::Top, undo);
}
NV_ENTRY int32_t ZelILAntItemToLastByIdxEx(ZelIdxInfo* list, ZelIdxInfo** undo) {
  return movesRecorded(list, sel::Move::Last, undo);
}

NV_ENTRY int32_t ZelILCutAntItemByIdxEx(ZelIdxInfo* list, ZelAntInfo** clipboard, ZelIdxInfo** undo) {
  return plat::guardedEntry(ZEL_INFO_NO_MEMORY, [&]() -> int32_t {
    if (undo) *undo = nullptr;
    if (!clipboard) return ZEL_INFO_NONE;
    // The copies must be made first, because the deletion takes the sources out of their record.
    if (int32_t r = sel::copyToClipboard(list, clipboard)) return r;
    if (int32_t r = ZelILDeleteAntItemByIdxEx(list, undo)) {
      // A failed cut leaves no clipboard behind, so the caller never has to free one after an
      // error.
      AntFreeInfo(*clipboard);
      *clipboard = nullptr;
      return r;
    }
    return 0;
  });
}

NV_ENTRY int32_t ZelILPasteAntItemByIdxEx(ZelAntInfo* target, ZelIdxInfo* list, ZelIdxInfo** pasted,
                                          ZelIdxInfo** undo) {
  return plat::guardedEntry(ZEL_UNDO_NO_MEMORY, [&]() -> int32_t {
    if (undo) *undo = nullptr;
    if (pasted) *pasted = nullptr;
    std::vector<ZelAntItem*> items;
    // The sources are read before anything is made, so a bad list ends the call with the target
    // unchanged.
    if (int32_t r = sel::itemsOf(list, items)) return r;
    ListOfRecords records;
    if (int32_t r = records.result()) return r;
    // Giving a step makes pasteCopies insert the copies one at a time, since each needs its own
    // record of operation 2. The sources are not shifted by 20 units here as they are in the plain
    // paste.
    if (int32_t r = sel::pasteCopies(target, items, [&](ZelAntItem* copy) -> int32_t {
          ZelUndoItem* record = nullptr;
          if (int32_t e = undo::create(&record, 2, 2, copy)) return e;
          return records.atHead(record);
        }, pasted))
      return r;
    return records.finish(undo);
  });
}
