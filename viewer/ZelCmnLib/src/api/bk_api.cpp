// The bookmark API of image handles: the tree's records and items, their
// insertion, deletion, moves and level changes with undo records, and the
// bookmark labels of a page in view coordinates.
#include <plat/export.h>
#include <plat/text.h>
#include <zelcmn/bk_api.h>
#include <zelcmn/errors.h>

#include <vector>

#include "records/ant_common.h"
#include "api/ant_select.h"
#include "page_edits/bk_moves.h"
#include "page_edits/bk_store.h"
#include "document/idx_list.h"
#include "document/undo.h"
#include "document/undo_recording.h"

namespace {

namespace bkmove = zel::bkmove;

// The list of a record of either kind.
ZelBkList* listOf(void* record) {
  if (!record) return nullptr;
  ZelBkList* list = nullptr;
  if (PageBkInfoIsValid(record)) PageBkInfoGetList(static_cast<ZelPageBkInfo*>(record), &list);
  else BkInfoGetList(static_cast<ZelBkInfo*>(record), &list);
  return list;
}

int32_t itemAt(void* record, int32_t position, ZelBkItem** out) {
  if (!record) return ZEL_BK_NO_INFO;
  return BkListGetItem(listOf(record), position, out);
}

ZelImgHandle* imageOf(ZelBkInfo* info) {
  ZelImgHandle* image = nullptr;
  BkInfoGetOwner(info, &image);
  return image;
}

}  // namespace

NV_ENTRY int32_t ZelILGetBkInfo(ZelImgHandle* image, ZelBkInfo** out) {
  return plat::guardedEntry(ZEL_BK_INFO_NO_MEMORY, [&]() -> int32_t {
    if (out) *out = nullptr;
    if (!out) return ZEL_BK_NO_INFO;
    return zel::bktree::get(image, out);
  });
}

NV_ENTRY int32_t ZelILGetPageBkInfo(ZelImgHandle* image, int32_t pageNo, ZelPageBkInfo** out) {
  return plat::guardedEntry(ZEL_BK_PAGE_NO_MEMORY, [&]() -> int32_t {
    if (out) *out = nullptr;
    if (!out) return ZEL_BK_NO_PAGE_INFO;
    return zel::bktree::pageBkInfo(image, pageNo, out);
  });
}

NV_ENTRY int32_t ZelILGetBkItemCount(void* record, int32_t* count) {
  if (count) *count = 0;
  if (!record) return ZEL_BK_NO_INFO;
  ZelBkList* list = listOf(record);
  if (!list) return ZEL_BK_LIST_EMPTY;
  return BkListGetCount(list, count);
}

NV_ENTRY int32_t ZelILGetChildBkItem(void* record, int32_t position, ZelBkItem** out) {
  if (out) *out = nullptr;
  return itemAt(record, position, out);
}

NV_ENTRY int32_t ZelILGetChildBkAntItem(void* record, int32_t position, ZelAntItem** out) {
  if (out) *out = nullptr;
  ZelBkItem* item = nullptr;
  if (int32_t r = itemAt(record, position, &item)) return r;
  return BkItemGetAntItem(item, out);
}

NV_ENTRY int32_t ZelILGetBkItemPos(ZelBkItem* item, int32_t mode, int32_t* out) {
  return mode == 1 ? BkItemGetTreePos(item, out) : BkItemGetPagePos(item, out);
}

NV_ENTRY int32_t ZelILGetParentBkItem(ZelBkInfo* info, ZelBkItem** out) { return BkInfoGetParentItem(info, out); }

NV_ENTRY int32_t ZelILGetChildBkInfo(ZelBkItem* item, ZelBkInfo** out) {
  if (out) *out = nullptr;
  if (!item) return ZEL_BK_NO_ITEM;
  int32_t count = 0;
  if (!item->childInfo) return ZEL_BK_LIST_EMPTY;
  if (int32_t r = BkInfoGetCount(item->childInfo, &count)) return r;
  if (out) *out = item->childInfo;
  return 0;
}

NV_ENTRY int32_t ZelILGetParentBkInfo(ZelBkItem* item, ZelBkInfo** out) { return BkItemGetParentInfo(item, out); }

NV_ENTRY int32_t ZelILGetParentPageBkInfo(ZelBkItem* item, ZelPageBkInfo** out) {
  return BkItemGetPageBkInfo(item, out);
}

NV_ENTRY int32_t ZelILGetPageNoFromBkItem(ZelBkItem* item, int32_t* pageNo) { return BkItemGetPageNo(item, pageNo); }

NV_ENTRY int32_t ZelILGetBkItemTitle(ZelBkItem* item, char* out) {
  return BkItemGetTitle(item, out, int32_t(ZEL_ITEM_TITLE_SIZE));
}

NV_ENTRY int32_t ZelILGetBkItemFromAntItem(ZelAntItem* antItem, ZelBkItem** out) {
  return AntGetItemBookmark(antItem, out);
}

NV_ENTRY int32_t ZelILGetAntItemFromBkItem(ZelBkItem* item, ZelAntItem** out) { return BkItemGetAntItem(item, out); }

NV_ENTRY int32_t ZelILCreateBkAntItem(ZelAntItem** out, const ZelCreateAntInfo* record) {
  return AntCreateBookmarkItem(out, record);
}

NV_ENTRY int32_t ZelILCreateBkItem(ZelBkItem** out, ZelAntItem* antItem) { return BkItemCreate(out, antItem); }

NV_ENTRY int32_t ZelILAddBkItem(ZelBkInfo* parent, ZelPageBkInfo* page, ZelBkItem* item, ZelBkItem* reference,
                                int32_t before, ZelUndoItem** undo) {
  return plat::guardedEntry(ZEL_BK_LIST_NO_MEMORY, [&]() -> int32_t {
    if (undo) *undo = nullptr;
    if (!page) return ZEL_BK_NO_PAGE_INFO;
    if (!parent) return ZEL_BK_NO_INFO;
    if (!item) return ZEL_BK_NO_ITEM;
    int32_t at = 0;
    if (reference) BkInfoGetPos(parent, reference, &at);
    // After the reference (first without one); in front of it with the
    // flag (an absent reference appends).
    int32_t position = before ? (at > 0 ? at : INT32_MAX) : at + 1;
    int32_t count = 0;
    BkInfoGetCount(parent, &count);
    if (position > count) position = count + 1;
    if (int32_t r = BkInfoInsert(parent, position, item)) return r;
    if (int32_t r = PageBkInfoAppend(page, item)) {
      BkInfoRemove(parent, item);
      return r;
    }
    if (undo) {
      if (int32_t r = zel::undo::create(undo, 3, 2, item)) {
        *undo = nullptr;
        zel::bktree::unlink(imageOf(parent), item);
        return r;
      }
    }
    BkInfoSetChanged(parent, 1);
    PageBkInfoSetChanged(page, 1);
    return 0;
  });
}

NV_ENTRY int32_t ZelILDeleteBkItem(ZelBkItem* item, ZelIdxInfo** undo) {
  return plat::guardedEntry(ZEL_UNDO_NO_MEMORY, [&]() -> int32_t {
    if (undo) *undo = nullptr;
    if (!item) return ZEL_BK_NO_ITEM;
    ZelImgHandle* image = imageOf(item->parentInfo);
    zel::Recording rec(image);
    if (int32_t r = rec.result()) return r;
    if (int32_t r = bkmove::deleteTree(image, item, rec.list())) return r;
    return rec.finish(undo);
  });
}

NV_ENTRY int32_t ZelILMoveBkItem(ZelBkInfo* target, ZelBkItem* item, ZelBkItem* follow, ZelUndoItem** undo) {
  return plat::guardedEntry(ZEL_UNDO_NO_MEMORY, [&] { return bkmove::moveItem(target, item, follow, undo); });
}

NV_ENTRY int32_t ZelILLevelDownBkItem(ZelBkItem* item, ZelUndoItem** undo) {
  return plat::guardedEntry(ZEL_UNDO_NO_MEMORY, [&]() -> int32_t {
    if (undo) *undo = nullptr;
    if (!item || !item->parentInfo) return ZEL_BK_NO_ITEM;
    int32_t position = 0;
    if (int32_t r = BkItemGetTreePos(item, &position)) return r;
    if (position <= 1) return ZEL_DOC_BK_FIRST;
    ZelBkItem* previous = nullptr;
    if (int32_t r = BkInfoGetItem(item->parentInfo, position - 1, &previous)) return r;
    ZelBkInfo* children = nullptr;
    if (int32_t r = BkItemGetChildInfo(previous, &children)) return r;
    int32_t count = 0;
    ZelBkItem* last = nullptr;
    if (BkInfoGetCount(children, &count) == 0 && count > 0) BkInfoGetItem(children, count, &last);
    return bkmove::moveItem(children, item, last, undo);
  });
}

NV_ENTRY int32_t ZelILLevelUpBkItem(ZelBkItem* item, ZelIdxInfo** undo) {
  return plat::guardedEntry(ZEL_UNDO_NO_MEMORY, [&]() -> int32_t {
    if (undo) *undo = nullptr;
    if (!item || !item->parentInfo) return ZEL_BK_NO_ITEM;
    ZelBkItem* owner = nullptr;
    BkInfoGetParentItem(item->parentInfo, &owner);
    if (!owner) return ZEL_DOC_BK_TOP;
    ZelImgHandle* image = imageOf(item->parentInfo);
    zel::Recording rec(image);
    if (int32_t r = rec.result()) return r;
    auto moved = [&](ZelBkInfo* to, ZelBkItem* what, ZelBkItem* after) -> int32_t {
      ZelUndoItem* record = nullptr;
      if (int32_t r = bkmove::moveItem(to, what, after, &record)) return r;
      return rec.atHead(record);
    };
    // The later siblings become the item's last children, in their order.
    ZelBkInfo* children = nullptr;
    if (int32_t r = BkItemGetChildInfo(item, &children)) return r;
    int32_t count = 0;
    ZelBkItem* last = nullptr;
    if (BkInfoGetCount(children, &count) == 0 && count > 0) BkInfoGetItem(children, count, &last);
    for (;;) {
      int32_t at = 0, siblings = 0;
      BkItemGetTreePos(item, &at);
      BkInfoGetCount(item->parentInfo, &siblings);
      if (at >= siblings) break;
      ZelBkItem* next = nullptr;
      if (int32_t r = BkInfoGetItem(item->parentInfo, at + 1, &next)) return r;
      if (int32_t r = moved(children, next, last)) return r;
      last = next;
    }
    if (int32_t r = moved(owner->parentInfo, item, owner)) return r;
    return rec.finish(undo);
  });
}

NV_ENTRY int32_t ZelILMoveBkItemOfPage(ZelImgHandle* image, int32_t a, int32_t n, ZelIdxInfo** undo) {
  return plat::guardedEntry(ZEL_UNDO_NO_MEMORY, [&]() -> int32_t {
    if (undo) *undo = nullptr;
    if (!image) return ZEL_IMG_NONE;
    zel::Recording rec(image);
    if (int32_t r = rec.result()) return r;
    if (int32_t r = bkmove::movePageItems(image, a, n, rec.list())) return r;
    return rec.finish(undo);
  });
}

NV_ENTRY int32_t ZelILGetAntItemByPosFromPageBkInfo(ZelPageBkInfo* page, POINT origin, int32_t x, int32_t y,
                                                    uint32_t xres, uint32_t yres, int32_t pageWidth,
                                                    int32_t pageHeight, uint32_t zoom, ZelAntItem** out) {
  return PageBkInfoGetAntItemAt(page, x - origin.x, y - origin.y, out, xres, yres, pageWidth, pageHeight, zoom);
}

NV_ENTRY int32_t ZelILGetBkAntItemIdxByPos(ZelPageBkInfo* page, POINT origin, int32_t x, int32_t y, uint32_t xres,
                                           uint32_t yres, int32_t pageWidth, int32_t pageHeight, uint32_t zoom,
                                           ZelIdxInfo** out) {
  return plat::guardedEntry(ZEL_IDX_NO_MEMORY, [&]() -> int32_t {
    if (out) *out = nullptr;
    if (!out) return ZEL_IDX_NONE;
    ZelAntItem* label = nullptr;
    if (int32_t r = ZelILGetAntItemByPosFromPageBkInfo(page, origin, x, y, xres, yres, pageWidth, pageHeight, zoom,
                                                       &label))
      return r;
    return zel::antsel::listOf({label}, out);
  });
}

NV_ENTRY int32_t ZelILGetBkAntItemIdxByRect(ZelPageBkInfo* page, POINT origin, const RECT* rect, uint32_t xres,
                                            uint32_t yres, int32_t pageWidth, int32_t pageHeight, uint32_t zoom,
                                            ZelIdxInfo** out) {
  return plat::guardedEntry(ZEL_IDX_NO_MEMORY, [&]() -> int32_t {
    if (out) *out = nullptr;
    if (!page) return ZEL_BK_NO_PAGE_INFO;
    return zel::antsel::listInRect(
        origin, rect,
        [&](int32_t x, int32_t y, int32_t w, int32_t h) {
          return PageBkInfoCountHits(page, x, y, w, h, xres, yres, pageWidth, pageHeight, zoom);
        },
        [&](int32_t x, int32_t y, int32_t w, int32_t h, int32_t n, ZelAntItem** label) {
          return PageBkInfoGetHitAntItem(page, x, y, w, h, n, label, xres, yres, pageWidth, pageHeight, zoom);
        },
        out);
  });
}

NV_ENTRY int32_t ZelILCreateBkAntItemIdx(ZelPageBkInfo* page, ZelIdxInfo** out) {
  return plat::guardedEntry(ZEL_IDX_NO_MEMORY, [&]() -> int32_t {
    if (out) *out = nullptr;
    if (!out) return ZEL_IDX_NONE;
    if (!page) return ZEL_BK_NO_PAGE_INFO;
    int32_t count = 0;
    if (int32_t r = PageBkInfoGetCount(page, &count)) return r;
    if (count == 0) return ZEL_BK_LIST_EMPTY;
    std::vector<ZelAntItem*> labels;
    for (int32_t p = 1; p <= count; ++p) {
      ZelBkItem* item = nullptr;
      if (int32_t r = PageBkInfoGetItem(page, p, &item)) return r;
      labels.push_back(item->antItem);
    }
    return zel::antsel::listOf(labels, out);
  });
}
