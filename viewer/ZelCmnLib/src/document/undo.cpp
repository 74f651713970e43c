// Undo records, their lists, and one table of what each kind and
// operation keeps, how it is undone and what its release frees.
#include "document/undo.h"

#include <plat/export.h>
#include <plat/text.h>
#include <zelcmn/annotation.h>
#include <zelcmn/bookmark.h>
#include <zelcmn/errors.h>

#include <cstddef>
#include <cstring>
#include <unordered_set>

#include "records/ant_block.h"
#include "page_edits/bk_store.h"
#include "document/idx_list.h"
#include "document/image.h"
#include "document/page_store.h"

// Each record describes one change to a page, annotation, bookmark or trash page, together with
// what is needed to reverse it. create() looks the kind and operation up in kTable, describes the
// object's place in a draft, then lets the row's keep function store a copy or the object itself.
// undo() runs the row's undo function and frees the record, while release() lets the change stand
// and frees what the record owns. Places are stored as positions or location texts, so records
// must be undone newest first. The exports at the end apply this to single records and to lists,
// whose position 1 is the newest.
struct ZelUndoItem {
  uint32_t tag;
  uint32_t kind;
  uint32_t operation;
  uint32_t pageNo;
  // Read back when a changed, deleted or moved item is undone. Creation does not need it, because
  // the record holds the item itself.
  uint32_t position;  // kind 2: the item's z-order position when recorded
  uint32_t area;      // kinds 2 and 4
  // For kinds 2 and 4 this is the changed flag of the annotation information. For kind 3 and for
  // labels it belongs to the bookmark's level, and secondFlag to its page.
  uint32_t firstFlag;
  uint32_t secondFlag;
  // Filled by completeMove() and used by undoBkMoved(): the flags of the place the bookmark moved
  // to, while firstFlag and secondFlag belong to the place it left.
  uint32_t firstFlagAfterMove;
  uint32_t secondFlagAfterMove;
  char location[512];
  // Depending on the row's keep function, this is a snapshot, a copy, or the object itself.
  // Whether the record owns it is decided by the row's release function, so it must not be freed
  // without consulting the table.
  void* saved;
  uint64_t madeAt;  // undo::mark() when recorded
};

namespace zel::undo {
namespace {

constexpr uint32_t kTag = 0x5544;
// A bookmark whose location or flags cannot be read: no record, no error.
constexpr int32_t kUnreadable = -1;

// The records alive, so that a freed record or any other pointer is never
// taken for one.
std::unordered_set<const void*>& live() {
  static std::unordered_set<const void*> records;
  return records;
}

ZelPageImg* pageOf(void* object) { return static_cast<ZelPageImg*>(object); }
ZelAntItem* itemOf(void* object) { return static_cast<ZelAntItem*>(object); }

// The annotation-info record a kind 2 or 4 record names.
int32_t recordOf(ZelImgHandle* image, const ZelUndoItem& r, ZelAntInfo*& info) {
  info = nullptr;
  // Area 0 is the annotation information of one page, reached by page number. Other areas go
  // through a slot on the image.
  if (r.area == 0) {
    ZelPageImg* p = nullptr;
    if (int32_t e = image::page(image, int32_t(r.pageNo), &p)) return e;
    // A loader failure and a page without annotation information both come back as ZEL_INFO_NONE,
    // so callers can use info whenever the result is 0.
    return page::loadAntInfo(p, &info) ? ZEL_INFO_NONE : (info ? 0 : ZEL_INFO_NONE);
  }
  ZelAntInfo** slot = image::commonRecord(image, r.area);
  info = slot ? *slot : nullptr;
  return info ? 0 : ZEL_INFO_NONE;
}

// --- Kind 1: pages ---

int32_t keepSnapshot(ZelUndoItem& r, void* object) { return page::snapshot(pageOf(object), reinterpret_cast<ZelPageImg**>(&r.saved)); }
// Keeps the pointer, not a copy. Undoing an addition or a move needs the identity of the object,
// since its position may have changed by then.
int32_t keepObject(ZelUndoItem& r, void* object) {
  r.saved = object;
  return 0;
}
int32_t undoImage(ZelImgHandle* image, ZelUndoItem& r) {
  ZelPageImg* p = nullptr;
  if (int32_t e = image::page(image, int32_t(r.pageNo), &p)) return e;
  if (int32_t e = page::restoreSnapshot(p, pageOf(r.saved))) return e;
  // A page image put back over a save is unlike its file: the next save
  // writes it again, though the flags put back say "unchanged".
  if (r.madeAt < image->savedAt) page::setChanged(p, true);
  return 0;
}
// The page's position is looked up from its pointer, because pages inserted or removed since may
// have shifted it. The page is destroyed here, so nothing may hold it afterwards.
int32_t undoAdded(ZelImgHandle* image, ZelUndoItem& r) {
  uint32_t at = 0;
  if (int32_t e = image::pagePosition(image, pageOf(r.saved), at)) return e;
  ZelPageImg* p = nullptr;
  if (int32_t e = image::removePage(image, int32_t(at), &p)) return e;
  page::destroy(p);
  return 0;
}
// Puts the kept page back under its recorded number. From then on the image holds it, and undo()
// frees the record without touching the page.
int32_t undoRemoved(ZelImgHandle* image, ZelUndoItem& r) { return image::insertPage(image, int32_t(r.pageNo), pageOf(r.saved)); }
// pageNo must be the position before the move. For a page moved from 2 to 5, the lookup gives 5,
// the page is taken out there and inserted at 2.
int32_t undoMoved(ZelImgHandle* image, ZelUndoItem& r) {
  ZelPageImg* p = pageOf(r.saved);
  uint32_t at = 0;
  if (int32_t e = image::pagePosition(image, p, at)) return e;
  const int32_t now = int32_t(at);
  if (int32_t e = image::removePage(image, now, &p)) return e;
  // If the old place refuses the page, it returns to where it was just taken from; otherwise it
  // would belong to neither the image nor a record that owns it.
  if (int32_t e = image::insertPage(image, int32_t(r.pageNo), p)) {
    image::insertPage(image, now, p);
    return e;
  }
  return 0;
}
void releaseSnapshot(void* saved) { page::deleteSnapshot(pageOf(saved)); }
void releasePage(void* saved) { page::destroy(pageOf(saved)); }

// --- Kind 2: annotation items (areas 0 to 2) ---

int32_t keepItemSnapshot(ZelUndoItem& r, void* object) {
  return AntSnapshotItem(itemOf(object), reinterpret_cast<ZelAntItem**>(&r.saved));
}
int32_t undoLabelChanged(ZelImgHandle* image, ZelUndoItem& r);
int32_t undoItemChanged(ZelImgHandle* image, ZelUndoItem& r) {
  // Bookmark labels have no annotation-info record, so recordOf() could not find them.
  if (r.area == 3) return undoLabelChanged(image, r);
  ZelAntInfo* info;
  ZelAntItem* item = nullptr;
  if (int32_t e = recordOf(image, r, info)) return e;
  if (int32_t e = AntGetItemAt(info, int32_t(r.position), &item)) return e;
  AntSetInfoChanged(info, int32_t(r.firstFlag));
  return AntRestoreItem(item, itemOf(r.saved));
}
int32_t undoItemCreated(ZelImgHandle* image, ZelUndoItem& r) {
  ZelAntInfo* info;
  if (int32_t e = recordOf(image, r, info)) return e;
  AntSetInfoChanged(info, int32_t(r.firstFlag));
  return AntDeleteItem(itemOf(r.saved));
}
// The item goes back at its old z-order position first. The flag is written after that, so a
// failed insertion leaves it as it was.
int32_t undoItemDeleted(ZelImgHandle* image, ZelUndoItem& r) {
  ZelAntInfo* info;
  if (int32_t e = recordOf(image, r, info)) return e;
  if (int32_t e = AntPutBackItemAt(info, int32_t(r.position), itemOf(r.saved))) return e;
  AntSetInfoChanged(info, int32_t(r.firstFlag));
  return 0;
}
int32_t undoItemMoved(ZelImgHandle* image, ZelUndoItem& r) {
  ZelAntInfo* info;
  ZelAntItem* item = nullptr;
  int32_t now = 0;
  if (int32_t e = recordOf(image, r, info)) return e;
  // The present position is asked of the item itself; r.position holds the one it had when
  // recorded.
  if (int32_t e = AntGetItemListPosition(itemOf(r.saved), &now)) return e;
  if (int32_t e = AntTakeOutItemAt(info, now, &item)) return e;
  // On failure the item goes back to its present position, so it is not left outside the list.
  if (int32_t e = AntPutBackItemAt(info, int32_t(r.position), item)) {
    AntPutBackItemAt(info, now, item);
    return e;
  }
  AntSetInfoChanged(info, int32_t(r.firstFlag));
  return 0;
}
void releaseItemSnapshot(void* saved) { AntFreeItemSnapshot(itemOf(saved)); }
void releaseItem(void* saved) { AntFreeItem(itemOf(saved)); }

// --- Kind 3: bookmark items, found again by their location texts ---

ZelBkItem* bkOf(void* object) { return static_cast<ZelBkItem*>(object); }

// The two changed flags of the item's place: its level's and its page's.
int32_t flagsOf(ZelBkItem* item, uint32_t& first, uint32_t& second) {
  // Both flags are read into locals first, so a failure of either read leaves first and second
  // unchanged.
  int32_t a = 0, b = 0;
  if (int32_t e = BkInfoGetChanged(item->parentInfo, &a)) return e;
  if (int32_t e = PageBkInfoGetChanged(item->pageInfo, &b)) return e;
  first = uint32_t(a), second = uint32_t(b);
  return 0;
}
// Either link of the item may be null, and that flag is then skipped.
void setFlags(ZelBkItem* item, uint32_t first, uint32_t second) {
  if (item->parentInfo) BkInfoSetChanged(item->parentInfo, int32_t(first));
  if (item->pageInfo) PageBkInfoSetChanged(item->pageInfo, int32_t(second));
}

// Location, flags and page number; false when any cannot be read.
bool describeBookmark(ZelUndoItem& r, ZelBkItem* item) {
  // A failure may leave some fields of r already written. create() passes a draft and drops it in
  // that case.
  char key[ZEL_BK_KEY_SIZE];
  int32_t pageNo = 0;
  if (BkItemGetNumberKey(item, key) != 0 || flagsOf(item, r.firstFlag, r.secondFlag) != 0 ||
      BkItemGetPageNo(item, &pageNo) != 0)
    return false;
  plat::text::copyToBuffer(r.location, sizeof r.location, key);
  r.pageNo = uint32_t(pageNo);
  return true;
}

int32_t keepBkSnapshot(ZelUndoItem& r, void* object) {
  return BkItemSnapshot(bkOf(object), reinterpret_cast<ZelBkItem**>(&r.saved));
}
// The record holds a snapshot and not the live item, so the item is looked up by location text.
// That text fits only while the tree has the shape it had when recorded.
int32_t undoBkChanged(ZelImgHandle* image, ZelUndoItem& r) {
  ZelBkItem* item = nullptr;
  if (int32_t e = bktree::find(image, r.location, &item)) return e;
  if (int32_t e = BkItemRestore(item, bkOf(r.saved))) return e;
  setFlags(item, r.firstFlag, r.secondFlag);
  return 0;
}
int32_t undoBkAdded(ZelImgHandle* image, ZelUndoItem& r) {
  ZelBkItem* item = bkOf(r.saved);
  // setFlags() reaches the level and the page through the item's own links, so it runs before the
  // item is removed.
  setFlags(item, r.firstFlag, r.secondFlag);
  return bktree::remove(image, item);
}
int32_t undoBkDeleted(ZelImgHandle* image, ZelUndoItem& r) {
  ZelBkItem* item = bkOf(r.saved);
  if (int32_t e = bktree::insert(image, r.location, item)) return e;
  // Here the flags come after the insertion, so that the item's links lead to the place it was put
  // back into.
  setFlags(item, r.firstFlag, r.secondFlag);
  return 0;
}
int32_t undoBkMoved(ZelImgHandle* image, ZelUndoItem& r) {
  ZelBkItem* item = bkOf(r.saved);
  char now[ZEL_BK_KEY_SIZE];
  // The present location is read while the item is still in the tree, as both the removal and the
  // fallback below need it.
  if (int32_t e = BkItemGetNumberKey(item, now)) return e;
  // Two places are involved in a move. The flags of the present place are written before the item
  // leaves it, and those of the old place once it is back there.
  setFlags(item, r.firstFlagAfterMove, r.secondFlagAfterMove);
  ZelBkItem* taken = nullptr;
  if (int32_t e = bktree::take(image, now, &taken)) return e;
  if (int32_t e = bktree::insert(image, r.location, taken)) {
    bktree::insert(image, now, taken);
    return e;
  }
  setFlags(item, r.firstFlag, r.secondFlag);
  return 0;
}
// A bookmark label's change (kind 2, area 3): the label is found again
// through its bookmark's location.
int32_t undoLabelChanged(ZelImgHandle* image, ZelUndoItem& r) {
  ZelBkItem* item = nullptr;
  if (int32_t e = bktree::find(image, r.location, &item)) return e;
  if (!item->antItem) return ZEL_ITEM_NONE;
  if (int32_t e = AntRestoreItem(item->antItem, itemOf(r.saved))) return e;
  setFlags(item, r.firstFlag, r.secondFlag);
  return 0;
}
void releaseBkSnapshot(void* saved) { BkItemFreeSnapshot(bkOf(saved)); }
void releaseBkItem(void* saved) { BkItemDestroy(bkOf(saved)); }

// --- Kind 4: annotation information ---

int32_t keepInfoCopy(ZelUndoItem& r, void* object) {
  return AntReplicateInfo(static_cast<ZelAntInfo*>(object), reinterpret_cast<ZelAntInfo**>(&r.saved));
}
// The kept copy becomes the live annotation information; it is not copied again. undo() then frees
// the record alone, leaving the copy to its new owner.
int32_t undoInfoReplaced(ZelImgHandle* image, ZelUndoItem& r) {
  auto* copy = static_cast<ZelAntInfo*>(r.saved);
  if (r.area == 0) {
    ZelPageImg* p = nullptr;
    if (int32_t e = image::page(image, int32_t(r.pageNo), &p)) return e;
    return page::setAntInfo(p, copy);
  }
  ZelAntInfo** slot = image::commonRecord(image, r.area);
  if (!slot) return ZEL_INFO_NONE;
  // The information being replaced is freed before the slot takes the copy. Pointers to it or its
  // items are invalid from here on.
  AntFreeInfo(*slot);
  *slot = copy;
  // The copy was made from other information, so its owner is set to the image it now belongs to.
  AntSetInfoOwner(copy, image);
  return 0;
}
void releaseInfo(void* saved) { AntFreeInfo(static_cast<ZelAntInfo*>(saved)); }

// --- Kind 5: the trash box ---

int32_t undoTrashed(ZelImgHandle* image, ZelUndoItem& r) {
  ZelPageImg* p = nullptr;
  // The page's position is read from the page at undo time, not from the record.
  if (int32_t e = image::removeTrashPage(image, int32_t(pageOf(r.saved)->position), &p)) return e;
  page::destroy(p);
  return 0;
}
int32_t undoRestored(ZelImgHandle* image, ZelUndoItem& r) {
  return image::insertTrashPage(image, int32_t(r.pageNo), pageOf(r.saved));
}

// The release column follows ownership. After a removal the object is out of the document, so the
// record owns it; after an addition or a move the document still holds it, and freeing it with the
// record would leave the document a dangling pointer. Operation 1 owns its snapshot or copy.
struct Row {
  uint32_t kind;
  uint32_t operation;
  int32_t (*keep)(ZelUndoItem&, void* object);  // what the record keeps of the object
  int32_t (*undo)(ZelImgHandle*, ZelUndoItem&);
  void (*release)(void* saved);  // null: the record does not own what it keeps
};

// Bookmark annotation items (kind 2, area 3) are recorded only as changed
// (operation 1), by their bookmark's location: they are in no
// annotation-info record.
constexpr Row kTable[] = {
    {1, 1, keepSnapshot, undoImage, releaseSnapshot},
    {1, 2, keepObject, undoAdded, nullptr},
    {1, 3, keepObject, undoRemoved, releasePage},
    {1, 4, keepObject, undoMoved, nullptr},
    {2, 1, keepItemSnapshot, undoItemChanged, releaseItemSnapshot},
    {2, 2, keepObject, undoItemCreated, nullptr},
    {2, 3, keepObject, undoItemDeleted, releaseItem},
    {2, 4, keepObject, undoItemMoved, nullptr},
    {3, 1, keepBkSnapshot, undoBkChanged, releaseBkSnapshot},
    {3, 2, keepObject, undoBkAdded, nullptr},
    {3, 3, keepObject, undoBkDeleted, releaseBkItem},
    {3, 4, keepObject, undoBkMoved, nullptr},
    {4, 1, keepInfoCopy, undoInfoReplaced, releaseInfo},
    {5, 2, keepObject, undoTrashed, nullptr},
    {5, 3, keepObject, undoRestored, releasePage},
};

// Gives null for a pair without a row, such as kind 4 with operation 2.
const Row* rowOf(uint32_t kind, uint32_t operation) {
  for (const Row& row : kTable)
    if (row.kind == kind && row.operation == operation) return &row;
  return nullptr;
}

ZelUndoItem* allocate() {
  auto* r = block::make<ZelUndoItem>();
  if (r) {
    r->tag = kTag;
    // Stamped at creation, so that undoing can tell whether the image was saved in between.
    r->madeAt = mark();
    live().insert(r);
  }
  return r;
}

// Frees the record but not what saved points to. It leaves the live set before its memory goes
// back, so a later block at the same address does not pass for a record.
void freeRecord(ZelUndoItem* r) {
  live().erase(r);
  r->tag = 0;
  block::release(r);
}

// Fills page number, area, flag and position of the record from its object.
int32_t describe(ZelUndoItem& r, uint32_t kind, void* object) {
  if (kind == 1 || kind == 5) {
    r.pageNo = pageOf(object)->position;
    return 0;
  }
  if (kind == 3) return describeBookmark(r, bkOf(object)) ? 0 : kUnreadable;
  ZelAntInfo* info = nullptr;
  if (kind == 2) {
    if (int32_t e = AntGetItemOwner(itemOf(object), &info)) return e;
    int32_t position = 0;
    // The result is not checked: if no position can be had, 0 is recorded.
    AntGetItemListPosition(itemOf(object), &position);
    r.position = uint32_t(position);
  } else {
    info = static_cast<ZelAntInfo*>(object);
  }
  if (!info) return ZEL_INFO_NONE;
  int32_t area = 0, changed = 0;
  AntGetInfoAreaKind(info, &area);
  AntGetInfoChanged(info, &changed);
  r.area = uint32_t(area);
  r.firstFlag = uint32_t(changed);
  void* owner = nullptr;
  AntGetInfoOwner(info, &owner);
  // The owner is taken for a page only in area 0. Information in other areas is owned by the
  // image, as undoInfoReplaced() sets it, and gets page number 0.
  r.pageNo = area == 0 && owner ? static_cast<ZelPageImg*>(owner)->position : 0;
  return 0;
}

}  // namespace

// A result of 0 does not promise a record: for a bookmark whose place cannot be read, *out stays
// null. Callers must test *out as well as the result.
int32_t create(ZelUndoItem** out, uint32_t kind, uint32_t operation, void* object) {
  *out = nullptr;
  const Row* row = rowOf(kind, operation);
  if (!row) return ZEL_UNDO_BAD_KIND;
  if (!row->keep) return 0;  // a bookmark record without a readable location
  if (!object) return ZEL_UNDO_NONE;
  // The place is described on the stack first, so the early returns below have nothing to free.
  ZelUndoItem draft{};
  if (kind == 2) {
    int32_t itemKind = 0;
    // Item kind 12 is handled as a bookmark label. Its place is that of its bookmark, and it is
    // recorded only for operation 1; other operations succeed without a record.
    if (AntGetItemKind(itemOf(object), &itemKind) == 0 && itemKind == 12) {
      ZelBkItem* bookmark = itemOf(object)->bookmarkItem;
      if (operation != 1 || !bookmark || !describeBookmark(draft, bookmark)) return 0;
      draft.area = 3;
    } else if (int32_t e = describe(draft, kind, object)) {
      return e == kUnreadable ? 0 : e;
    }
  } else if (int32_t e = describe(draft, kind, object)) {
    return e == kUnreadable ? 0 : e;
  }
  ZelUndoItem* r = allocate();
  if (!r) return ZEL_UNDO_NO_MEMORY;
  // Copies the run of fields from pageNo up to saved: seven 4-byte numbers and the 512-byte
  // location, 540 bytes from offset 12. Tag, kind, operation, saved and madeAt lie outside and
  // keep what allocate() gave or are set separately. A new field that describe() fills must be
  // placed inside this run.
  std::memcpy(&r->pageNo, &draft.pageNo, offsetof(ZelUndoItem, saved) - offsetof(ZelUndoItem, pageNo));
  r->kind = kind;
  r->operation = operation;
  // A failed keep frees the record alone, without the row's release function.
  if (int32_t e = row->keep(*r, object)) {
    freeRecord(r);
    return e;
  }
  *out = r;
  return 0;
}

// Makes a record without consulting the table or calling a keep function. The object is stored as
// given, so for a row that expects a snapshot or copy the caller must pass one, and its ownership
// then follows that row.
int32_t make(ZelUndoItem** out, uint32_t pageNo, uint32_t kind, uint32_t operation, void* object) {
  *out = allocate();
  if (!*out) return ZEL_UNDO_NO_MEMORY;
  (*out)->pageNo = pageNo;
  (*out)->kind = kind;
  (*out)->operation = operation;
  (*out)->saved = object;
  return 0;
}

// A counter, not a time: each call gives a larger number, starting at 1. A record stamped 7
// against a savedAt of 9 was made before the save.
uint64_t mark() {
  static uint64_t clock = 0;
  return ++clock;
}

int32_t undo(ZelImgHandle* image, ZelUndoItem* item) {
  if (!item) return ZEL_UNDO_NONE;
  if (!image) return ZEL_IMG_NONE;
  const Row* row = rowOf(item->kind, item->operation);
  if (!row || !row->undo) return ZEL_UNDO_BAD_KIND;
  // On failure the record stays alive and still belongs to the caller, who can try again or
  // release it.
  if (int32_t e = row->undo(image, *item)) return e;
  // A change recorded before the image was saved, undone now, leaves the
  // image unlike its file, though the flags put back say "unchanged".
  if (item->madeAt < image->savedAt) image->undoneAcrossSave = 1;
  // The row's release function is not called: the undo function has already dealt with what was
  // saved.
  freeRecord(item);
  return 0;
}

// To be called once the bookmark is in its new place. The location text is left alone, since it
// names the place undoing must return to.
void completeMove(ZelUndoItem* record, ZelBkItem* item) {
  if (!record || !item) return;
  flagsOf(item, record->firstFlagAfterMove, record->secondFlagAfterMove);
  int32_t pageNo = 0;
  if (BkItemGetPageNo(item, &pageNo) == 0) record->pageNo = uint32_t(pageNo);
}

// For a caller that keeps or has already disposed of what the record saved; release() would free
// it as well if the record owned it.
void releaseRecordOnly(ZelUndoItem* item) {
  if (item) freeRecord(item);
}

// Gives up the possibility of undoing; the document is not changed. An object the record owns,
// such as a removed page, is destroyed here for good.
void release(ZelUndoItem* item) {
  if (!item) return;
  const Row* row = rowOf(item->kind, item->operation);
  if (row && row->release && item->saved) row->release(item->saved);
  freeRecord(item);
}

}  // namespace zel::undo

// --- Exports ------------------------------------------------------------------

namespace undo = zel::undo;
namespace idx = zel::idx;

// An undo list is an ordinary index list whose entries are record pointers, so the list functions
// below forward to the general ones.
NV_ENTRY int32_t ZelILCreateUndoList(ZelIdxInfo** out) { return ZelILCreateIdxInfo(out); }

NV_ENTRY int32_t ZelILIsValidUndoItem(const void* pointer) {
  // The order of the tests matters: the pointer is read only after it was found among the live
  // records, so a freed or foreign pointer is not dereferenced.
  return pointer && undo::live().count(pointer) && static_cast<const ZelUndoItem*>(pointer)->tag == 0x5544 ? 1 : 0;
}

NV_ENTRY int32_t ZelILGetUndoListCount(ZelIdxInfo* list, uint32_t* count) { return ZelILGetIdxItemCount(list, count); }

NV_ENTRY int32_t ZelILGetUndoItem(ZelIdxInfo* list, int32_t position, ZelUndoItem** item) {
  return ZelILGetIdxItem(list, position, reinterpret_cast<void**>(item));
}

NV_ENTRY int32_t ZelILAddUndoItemToTop(ZelIdxInfo* list, ZelUndoItem* item) { return ZelILAddIdxItemToTop(list, item); }

NV_ENTRY int32_t ZelILAddUndoListToTop(ZelIdxInfo* target, ZelIdxInfo* source) {
  return plat::guardedEntry(ZEL_IDX_NONE, [&] {
    uint32_t n = 0;
    if (!target) return ZEL_IDX_NONE;
    if (int32_t r = idx::count(source, n)) return r;
    // Going from the last entry to the first keeps the source's order. With A, B in the source and
    // C in the target, B is added first, then A, giving A, B, C.
    for (uint32_t i = n; i >= 1; --i) {
      void* item = nullptr;
      if (int32_t r = idx::get(source, int32_t(i), item)) return r;
      if (int32_t r = idx::addToTop(target, item)) return r;
      // Each entry leaves the source once the target has it, so a failure midway leaves no record
      // in both lists. Removing the last entry does not shift the ones still to come.
      idx::remove(source, int32_t(i));
    }
    // Only the emptied source list is destroyed; its records live on in the target.
    idx::destroy(source);
    return 0;
  });
}

NV_ENTRY int32_t ZelILUndoEx(ZelImgHandle* image, ZelUndoItem* item) {
  return plat::guardedEntry(ZEL_UNDO_NONE, [&] { return undo::undo(image, item); });
}

NV_ENTRY int32_t ZelILUndoList(ZelImgHandle* image, ZelIdxInfo* list) {
  return plat::guardedEntry(ZEL_UNDO_NONE, [&] {
    if (!list) return ZEL_UNDO_NONE;
    // Newest first: the editing operations put each record at the head as
    // they make it, and a record may rely on the state the later ones
    // changed (a bookmark goes back under its page, then its children).
    uint32_t n = 0;
    idx::count(list, n);
    for (; n >= 1; --n) {
      void* item = nullptr;
      if (int32_t r = idx::get(list, 1, item)) return r;
      // A failure stops here with the failed record still at the head and the older ones behind
      // it. The list is not destroyed and remains the caller's.
      if (int32_t r = undo::undo(image, static_cast<ZelUndoItem*>(item))) return r;
      // Consumed: its entry goes, so that the list never names a freed record.
      idx::remove(list, 1);
    }
    idx::destroy(list);
    return 0;
  });
}

NV_ENTRY int32_t ZelILCancelUndoList(ZelIdxInfo* list) {
  return plat::guardedEntry(0, [&] {
    uint32_t n = 0;
    idx::count(list, n);
    for (uint32_t i = n; i >= 1; --i) {
      void* item = nullptr;
      // Entries stay in the list while their records are freed, so the list must not be read
      // between this loop and its destruction.
      if (idx::get(list, int32_t(i), item) == 0) undo::release(static_cast<ZelUndoItem*>(item));
    }
    idx::destroy(list);
    return 0;
  });
}

NV_ENTRY int32_t ZelILDeleteUndoEx(ZelUndoItem* item) {
  return plat::guardedEntry(0, [&] {
    // A null pointer or a record already freed is passed over, and the call still returns 0.
    if (ZelILIsValidUndoItem(item)) undo::release(item);
    return 0;
  });
}

NV_ENTRY int32_t ZelILDeleteUndo(ZelUndoItem* item) { return ZelILDeleteUndoEx(item); }

// Like ZelILCancelUndoList(), but goes from the head to the end. The records and the list are both
// gone afterwards.
NV_ENTRY int32_t ZelILDeleteUndoIdx(ZelIdxInfo* list) {
  return plat::guardedEntry(0, [&] {
    uint32_t n = 0;
    idx::count(list, n);
    for (uint32_t i = 1; i <= n; ++i) {
      void* item = nullptr;
      if (idx::get(list, int32_t(i), item) == 0) undo::release(static_cast<ZelUndoItem*>(item));
    }
    idx::destroy(list);
    return 0;
  });
}

NV_ENTRY int32_t ZelILGetUndoInfoEx(ZelUndoItem* item, uint32_t* pageNo, uint32_t* kind, uint32_t* operation,
                                    uint32_t* area, void** saved, void** bookmarkItem) {
  // Outputs are cleared before the item is checked, so a null item leaves zeros and not old
  // values. Each output pointer may be null.
  for (uint32_t* p : {pageNo, kind, operation, area})
    if (p) *p = 0;
  if (saved) *saved = nullptr;
  if (bookmarkItem) *bookmarkItem = nullptr;
  if (!item) return ZEL_UNDO_NONE;
  if (pageNo) *pageNo = item->pageNo;
  if (kind) *kind = item->kind;
  if (operation) *operation = item->operation;
  if (area) *area = item->area;
  // The record keeps its hold on this pointer; it becomes invalid if the record is released and
  // owned it.
  if (saved) *saved = item->saved;
  // For operation 1 this is the snapshot of the bookmark, not the item in the tree.
  if (bookmarkItem && item->kind == 3) *bookmarkItem = item->saved;
  if (bookmarkItem && item->kind == 2 && item->area == 3 && item->saved)
    *bookmarkItem = static_cast<ZelAntItem*>(item->saved)->bookmarkItem;
  return 0;
}

NV_ENTRY int32_t ZelILGetUndoInfo(ZelUndoItem* item, uint32_t* pageNo, uint32_t* kind, uint32_t* operation,
                                  uint32_t* area) {
  for (uint32_t* p : {pageNo, kind, operation, area})
    if (p) *p = 0;
  if (!item) return ZEL_UNDO_NONE;
  if (pageNo) *pageNo = item->pageNo;
  if (kind) *kind = item->kind;
  if (operation) *operation = item->operation;
  // The area is read from the kept annotation information, and for kind 4 alone. A kind 2 record
  // gives 0 here, while ZelILGetUndoInfoEx() gives its recorded area.
  if (area && item->kind == 4 && item->saved) {
    int32_t a = 0;
    AntGetInfoAreaKind(static_cast<ZelAntInfo*>(item->saved), &a);
    *area = uint32_t(a);
  }
  return 0;
}

NV_ENTRY int32_t ZelILCreateAntUndoInfo(ZelUndoItem** out, uint32_t operation, ZelAntInfo* info) {
  return plat::guardedEntry(ZEL_UNDO_NO_MEMORY, [&] {
    if (!out) return ZEL_UNDO_NONE;
    // The table has operation 1 as the sole row of kind 4; another operation gives
    // ZEL_UNDO_BAD_KIND and a null record.
    return undo::create(out, 4, operation, info);
  });
}
