// An item's parts: reading and changing their attributes, the copies the
// clipboard and undo make, and opening a link.
#include <plat/export.h>
#include <zelcmn/annotation.h>
#include <zelcmn/errors.h>

#include <cstring>
#include <string>

#include "records/ant_block.h"
#include "records/ant_common.h"
#include "records/ant_files.h"
#include "base/gen.h"

namespace {

using zel::clear;

// Gives callers one entry for each kind of part an item can carry, then copies, snapshots and
// restores whole items. Setters change a part in place, or build one when asked and hang it on the
// item only once it is filled, so a failed build leaves the item without it. A replica is an
// independent item, while a snapshot also carries the owner and link of the live item and must end
// in AntRestoreItem or AntFreeItemSnapshot. Restoring moves the snapshot's parts into the item's
// existing records and uses the snapshot up.
template <class Part>
int32_t attach(ZelAntItem* item, Part* ZelAntItem::*field, Part* part, int32_t result, void (*free)(Part*)) {
  if (result == 0) item->*field = part;
  else free(part);
  return result;
}

// The copy of each present part; nothing stays on failure.
int32_t copyParts(const ZelAntItem* from, ZelAntItem* to, bool forUndo) {
  // Must come first: a snapshot starts as a plain copy of the item, so these still point at the
  // live item's parts. If a copy failed before they were cleared, freeing the snapshot would free
  // parts the item still uses.
  to->text = nullptr, to->draw = nullptr, to->stamp = nullptr, to->active = nullptr;
  int32_t r = 0;
  // Each step runs only while the earlier ones succeeded. Parts already copied stay on `to`, and
  // the caller frees them with it.
  if (from->text) r = AntReplicateText(from->text, &to->text);
  if (r == 0 && from->draw) r = AntReplicateDraw(from->draw, &to->draw);
  if (r == 0 && from->stamp)
    r = forUndo ? AntSnapshotStamp(from->stamp, &to->stamp) : AntReplicateStamp(from->stamp, &to->stamp);
  if (r == 0 && from->active) r = AntReplicateActive(from->active, &to->active);
  return r;
}

// The item's part takes the snapshot's back into its own record; the
// snapshot's record goes with a take-over that succeeds.
template <class Part>
void takeOver(Part* target, Part*& source, int32_t (*take)(Part*, Part*), int32_t& result) {
  // Both sides need the part. Otherwise nothing moves: the item's side stays as it is, and a part
  // only the snapshot has is freed with the snapshot.
  if (!target || !source) return;
  int32_t r = take(target, source);
  // The take-over has released the source record, so the pointer must go before
  // AntFreeItemSnapshot would free it again. On failure the record stays with the snapshot, and
  // the first error is kept while the remaining parts still get their turn.
  if (r == 0) source = nullptr;
  else if (result == 0) result = r;
}

}  // namespace

// The outputs are cleared before the checks, so a caller that ignores the error reads zeros and
// not old values.
NV_ENTRY int32_t AntGetItemDraw(const ZelAntItem* item, int32_t* lineStyle, uint32_t* lineColor, int32_t* lineWeight,
                                int32_t* fillMode, uint32_t* fillColor) {
  clear(lineStyle, lineColor, lineWeight, fillMode, fillColor);
  if (!item) return ZEL_ITEM_NONE;
  if (!item->draw) return ZEL_ITEM_NO_DRAW;
  return AntGetDrawAttr(item->draw, lineStyle, lineColor, lineWeight, fillMode, fillColor);
}

// `text` comes without a size, so the caller must provide enough room; passing null for it skips
// the string and still reports the length. Only the result of the length call is returned.
NV_ENTRY int32_t AntGetItemText(const ZelAntItem* item, char* text, uint32_t* textColor, uint32_t* backColor,
                                LOGFONTA* font, int32_t* length) {
  clear(textColor, backColor, length);
  if (font) std::memset(font, 0, ZEL_FONT_SIZE);
  if (text) *text = '\0';
  if (!item) return ZEL_ITEM_NONE;
  if (!item->text) return ZEL_ITEM_NO_TEXT;
  if (text) AntGetTextString(item->text, text);
  AntGetTextColors(item->text, textColor, backColor);
  AntGetTextFont(item->text, font);
  return AntGetTextLength(item->text, length);
}

NV_ENTRY int32_t AntGetItemStamp(const ZelAntItem* item, uint32_t* transparentColor, int32_t* transparentRange,
                                 ZelBmpHandle** bitmap) {
  clear(transparentColor, transparentRange, bitmap);
  if (!item) return ZEL_ITEM_NONE;
  if (!item->stamp) return ZEL_ITEM_NO_STAMP;
  AntGetStampTransparent(item->stamp, transparentColor, transparentRange);
  // Without a bitmap pointer the stamp file is not read. A loaded bitmap is the caller's to
  // delete, as AntReplicateStamp does with ZelBmpDeleteHandle.
  return bitmap ? AntLoadStampBitmap(item->stamp, bitmap) : 0;
}

// Here the target comes before the title, while AntSetItemActive takes the title first. Both are
// char pointers, so the compiler will not notice a swap.
NV_ENTRY int32_t AntGetItemActive(const ZelAntItem* item, char* target, char* title) {
  if (target) *target = '\0';
  if (title) *title = '\0';
  if (!item) return ZEL_ITEM_NONE;
  if (!item->active) return ZEL_ITEM_NO_ACTIVE;
  AntGetActiveTarget(item->active, target);
  return AntGetActiveTitle(item->active, title);
}

// Two errors tell the cases apart: ZEL_ANT_NO_DRAW means no attributes were given,
// ZEL_ITEM_NO_DRAW that the item has no such part and `create` is zero.
NV_ENTRY int32_t AntSetItemDraw(ZelAntItem* item, const ZelAntDraw* draw, int32_t create) {
  if (!item) return ZEL_ITEM_NONE;
  if (!draw) return ZEL_ANT_NO_DRAW;
  if (item->draw) return AntCopyDrawAttr(item->draw, draw);
  if (!create) return ZEL_ITEM_NO_DRAW;
  ZelAntDraw* part = nullptr;
  if (int32_t r = AntCreateDraw(&part); r != 0) return r;
  AntCopyDrawAttr(part, draw);
  // The run comes from this item's size and not from `draw`, so the new part fits the item it is
  // put on. The arrow sizes are set only when a part is made here.
  part->runX = item->width, part->runY = item->height;
  part->arrowHalfWidth = draw->arrowHalfWidth, part->arrowLength = draw->arrowLength;
  item->draw = part;
  return 0;
}

NV_ENTRY int32_t AntSetItemText(ZelAntItem* item, const ZelAntText* text, int32_t create) {
  if (!item) return ZEL_ITEM_NONE;
  if (!text) return ZEL_ANT_NO_TEXT;
  if (item->text) return AntSetTextAttr(item->text, text);
  if (!create) return ZEL_ITEM_NO_TEXT;
  ZelAntText* part = nullptr;
  if (int32_t r = AntCreateText(&part); r != 0) return r;
  // The box covers the whole item, from its own corner. The attributes are set before attach runs,
  // and on their failure attach frees the part.
  AntSetTextBox(part, 0, 0, item->width, item->height);
  return attach(item, &ZelAntItem::text, part, AntSetTextAttr(part, text), AntFreeText);
}

NV_ENTRY int32_t AntSetItemStamp(ZelAntItem* item, uint32_t transparentColor, int32_t transparentRange,
                                 ZelBmpHandle* bitmap, int32_t create) {
  if (!item) return ZEL_ITEM_NONE;
  // An existing stamp keeps its file path; a given bitmap is written over the file's contents, and
  // without one only the transparency changes.
  if (item->stamp) {
    AntSetStampTransparent(item->stamp, transparentColor, transparentRange);
    return bitmap ? AntSaveStampBitmap(item->stamp, bitmap) : 0;
  }
  if (!create) return ZEL_ITEM_NO_STAMP;
  return plat::guardedEntry(ZEL_ITEM_NO_TEMP_NAME, [&]() -> int32_t {
    std::string path = zel::antfiles::makeFile(zel::gen::userTempFolder(), zel::antfiles::kStampPrefix);
    if (path.empty()) return ZEL_ITEM_NO_TEMP_NAME;
    ZelAntStamp* part = nullptr;
    int32_t r = AntCreateStamp(&part);
    if (r != 0) {
      // No part knows the file yet, so it has to be released by hand.
      zel::antfiles::release(path);
      return r;
    }
    // From here the part owns the file, so AntFreeStamp, which attach calls if saving fails,
    // releases both. The path must be set before AntSaveStampBitmap, which writes to it.
    AntSetStampPath(part, path.c_str());
    AntSetStampBox(part, 0, 0, item->width, item->height);
    AntSetStampTransparent(part, transparentColor, transparentRange);
    return attach(item, &ZelAntItem::stamp, part, bitmap ? AntSaveStampBitmap(part, bitmap) : 0, AntFreeStamp);
  });
}

NV_ENTRY int32_t AntSetItemActive(ZelAntItem* item, const char* title, const char* target, int32_t create) {
  if (!item) return ZEL_ITEM_NONE;
  if (item->active) {
    AntSetActiveTitle(item->active, title);
    // Only the target's result is returned; that of the title is dropped.
    return AntSetActiveTarget(item->active, target);
  }
  if (!create) return ZEL_ITEM_NO_ACTIVE;
  return AntCreateActive(&item->active, title, target);
}

// Copies the fields by name and leaves out the owner and the bookmark link, so the replica belongs
// to no one until it is placed. The list position is copied but is overwritten when the replica
// enters a list.
NV_ENTRY int32_t AntReplicateItem(const ZelAntItem* item, ZelAntItem** out) {
  if (out) *out = nullptr;
  if (!item || !out) return ZEL_ITEM_NONE;
  ZelAntItem* copy = nullptr;
  if (int32_t r = AntCreateItemRecord(&copy); r != 0) return r;
  copy->order = item->order, copy->extra = item->extra, copy->kind = item->kind;
  copy->listPosition = item->listPosition, copy->rotation = item->rotation;
  copy->x = item->x, copy->y = item->y, copy->width = item->width, copy->height = item->height;
  std::memcpy(copy->title, item->title, ZEL_ITEM_TITLE_SIZE);
  if (int32_t r = copyParts(item, copy, false); r != 0) {
    AntFreeItem(copy);
    return r;
  }
  *out = copy;
  return 0;
}

NV_ENTRY int32_t AntSnapshotItem(const ZelAntItem* item, ZelAntItem** out) {
  if (out) *out = nullptr;
  if (!item || !out) return ZEL_ITEM_NONE;
  ZelAntItem* snapshot = nullptr;
  if (int32_t r = AntCreateItemRecord(&snapshot); r != 0) return r;
  *snapshot = *item;
  // Unlike a replica, this asks for stamp copies that also work when the stamp's file is missing.
  // On failure the record already holds the live item's owner and link, hence AntFreeItemSnapshot
  // and not AntFreeItem.
  if (int32_t r = copyParts(item, snapshot, true); r != 0) {
    AntFreeItemSnapshot(snapshot);
    return r;
  }
  *out = snapshot;
  return 0;
}

// The snapshot is gone afterwards even when an error is returned, so the caller must not use or
// free it. The exceptions are a null argument and a snapshot that is the item itself, where
// nothing happens.
NV_ENTRY int32_t AntRestoreItem(ZelAntItem* item, ZelAntItem* snapshot) {
  if (!item || !snapshot) return ZEL_ITEM_NONE;
  if (item == snapshot) return 0;
  int32_t result = 0;
  // The item's part records stay where they are and only their contents change, so pointers to
  // them remain good.
  takeOver(item->text, snapshot->text, AntTakeOverText, result);
  takeOver(item->draw, snapshot->draw, AntTakeOverDraw, result);
  takeOver(item->stamp, snapshot->stamp, AntTakeOverStamp, result);
  takeOver(item->active, snapshot->active, AntTakeOverActive, result);
  // The rest of the fields; the owner, the link and the place in the list
  // stay the item's (the list keeps the place current).
  item->order = snapshot->order, item->extra = snapshot->extra, item->kind = snapshot->kind;
  item->rotation = snapshot->rotation;
  item->x = snapshot->x, item->y = snapshot->y, item->width = snapshot->width, item->height = snapshot->height;
  std::memcpy(item->title, snapshot->title, ZEL_ITEM_TITLE_SIZE);
  // By now the parts taken over are null in the snapshot, so this frees only what was left behind.
  AntFreeItemSnapshot(snapshot);
  return result;
}

NV_ENTRY void AntFreeItemSnapshot(ZelAntItem* snapshot) {
  if (!snapshot) return;
  // The owner and link are borrowed from the live item, so they are cleared before AntFreeItem
  // sees the record.
  snapshot->owner = nullptr;
  snapshot->bookmarkItem = nullptr;
  AntFreeItem(snapshot);
}

NV_ENTRY int32_t AntExecItem(ZelAntItem* item, HWND window) {
  if (!item) return ZEL_ITEM_NONE;
  if (!item->active) return ZEL_ITEM_NO_ACTIVE;
  return AntOpenActive(item->active, window);
}
