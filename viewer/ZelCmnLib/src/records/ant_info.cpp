// The annotation-info record: the annotation area of a page, header or
// footer and its items in z-order.
#include <plat/export.h>
#include <plat/text.h>
#include <zelcmn/annotation.h>
#include <zelcmn/errors.h>

#include <algorithm>
#include <cstring>

#include "records/ant_block.h"
#include "records/ant_common.h"
#include "records/ant_list.h"
#include "records/ant_units.h"

namespace {

using zel::clear;

void ownItems(ZelAntInfo* info) {
  int32_t count = 0;
  AntListCount(info->items, &count);
  for (int32_t n = 1; n <= count; ++n) {
    ZelAntItem* item = nullptr;
    if (AntListGet(info->items, n, &item) == 0 && item) item->owner = info;
  }
}

// The item's owner and its place there, for the z-order moves.
int32_t placeOf(ZelAntItem* item, ZelAntInfo** owner, int32_t* count) {
  if (!item) return ZEL_ITEM_NONE;
  if (!item->owner) return ZEL_INFO_NONE;
  *owner = item->owner;
  return AntListCount((*owner)->items, count);
}

int32_t moveTo(ZelAntItem* item, bool (*idle)(int32_t p, int32_t c), int32_t (*target)(int32_t p, int32_t c)) {
  ZelAntInfo* owner = nullptr;
  int32_t count = 0;
  if (int32_t r = placeOf(item, &owner, &count); r != 0) return r;
  int32_t p = item->listPosition;
  if (idle(p, count)) return 0;
  return AntListMove(owner->items, p, target(p, count));
}

}  // namespace

NV_ENTRY int32_t AntCreateInfo(ZelAntInfo** out) {
  if (!out) return ZEL_INFO_NONE;
  *out = nullptr;
  auto* info = zel::block::make<ZelAntInfo>();
  if (!info) return ZEL_INFO_NO_MEMORY;
  if (int32_t r = AntListCreate(&info->items); r != 0) {
    zel::block::release(info);
    return r;
  }
  *out = info;
  return 0;
}

NV_ENTRY int32_t AntBuildInfo(ZelAntInfo** out, void* owner, int32_t areaKind, const char* name, int32_t x, int32_t y,
                              int32_t width, int32_t height, uint32_t xres, uint32_t yres, uint32_t zoom) {
  if (out) *out = nullptr;
  ZelAntInfo* info = nullptr;
  if (int32_t r = AntCreateInfo(&info); r != 0) return r;
  info->owner = owner;
  info->areaKind = areaKind;
  zel::putText(info->name, name);
  AntSetAreaOrigin(info, x, y, xres, yres, zoom);
  AntSetAreaSize(info, width, height, xres, yres, zoom);
  info->xres = xres;
  info->yres = yres;
  *out = info;
  return 0;
}

NV_ENTRY void AntFreeInfo(ZelAntInfo* info) {
  if (!info) return;
  AntListDestroy(info->items);
  zel::block::release(info);
}

NV_ENTRY int32_t AntReplicateInfo(ZelAntInfo* info, ZelAntInfo** out) {
  if (out) *out = nullptr;
  if (!info || !out) return ZEL_INFO_NONE;
  ZelAntItemList* items = nullptr;
  if (info->items) {
    if (int32_t r = AntListReplicate(info->items, &items); r != 0) return r;
  }
  // At 400 x 400 dpi and 100 percent the stored area passes unchanged.
  ZelAntInfo* copy = nullptr;
  int32_t r = AntBuildInfo(&copy, nullptr, info->areaKind, info->name, info->areaX, info->areaY, info->areaWidth,
                           info->areaHeight, 400, 400, 10000);
  if (r != 0) {
    AntListDestroy(items);
    return r;
  }
  copy->changed = info->changed;
  if (items) AntSetInfoItemList(copy, items);
  *out = copy;
  return 0;
}

NV_ENTRY int32_t AntSetInfoItemList(ZelAntInfo* info, ZelAntItemList* list) {
  if (!info) return ZEL_INFO_NONE;
  if (list == info->items) return 0;
  AntListDestroy(info->items);
  info->items = list;
  if (list) ownItems(info);
  return 0;
}

NV_ENTRY int32_t AntGetInfoItemList(const ZelAntInfo* info, ZelAntItemList** list) {
  clear(list);
  if (!info) return ZEL_INFO_NONE;
  if (list) *list = info->items;
  return 0;
}

NV_ENTRY int32_t AntGetInfoName(const ZelAntInfo* info, char* out) {
  if (out) *out = '\0';
  if (!info) return ZEL_INFO_NONE;
  if (out) plat::text::copyToBuffer(out, ZEL_INFO_NAME_SIZE, plat::text::terminatedText(info->name));
  return 0;
}

NV_ENTRY int32_t AntSetInfoName(ZelAntInfo* info, const char* name) {
  if (!info) return ZEL_INFO_NONE;
  zel::putText(info->name, name);
  return 0;
}

NV_ENTRY int32_t AntGetInfoOwner(const ZelAntInfo* info, void** owner) {
  clear(owner);
  if (!info) return ZEL_INFO_NONE;
  if (owner) *owner = info->owner;
  return 0;
}

NV_ENTRY int32_t AntSetInfoOwner(ZelAntInfo* info, void* owner) {
  if (!info) return ZEL_INFO_NONE;
  info->owner = owner;
  return 0;
}

NV_ENTRY int32_t AntGetInfoAreaKind(const ZelAntInfo* info, int32_t* areaKind) {
  clear(areaKind);
  if (!info) return ZEL_INFO_NONE;
  if (areaKind) *areaKind = info->areaKind;
  return 0;
}

NV_ENTRY int32_t AntSetInfoAreaKind(ZelAntInfo* info, int32_t areaKind) {
  if (!info) return ZEL_INFO_NONE;
  info->areaKind = areaKind;
  return 0;
}

NV_ENTRY int32_t AntGetInfoChanged(const ZelAntInfo* info, int32_t* changed) {
  clear(changed);
  if (!info) return ZEL_INFO_NONE;
  if (changed) *changed = info->changed;
  return 0;
}

NV_ENTRY int32_t AntSetInfoChanged(ZelAntInfo* info, int32_t changed) {
  if (!info) return ZEL_INFO_NONE;
  info->changed = changed;
  return 0;
}

NV_ENTRY int32_t AntGetInfoResolution(const ZelAntInfo* info, uint32_t* xres, uint32_t* yres) {
  clear(xres, yres);
  if (!info) return ZEL_INFO_NONE;
  if (xres) *xres = info->xres;
  if (yres) *yres = info->yres;
  return 0;
}

NV_ENTRY int32_t AntSetInfoResolution(ZelAntInfo* info, uint32_t xres, uint32_t yres) {
  if (!info) return ZEL_INFO_NONE;
  info->xres = xres;
  info->yres = yres;
  return 0;
}

NV_ENTRY int32_t AntGetInfoRawArea(const ZelAntInfo* info, int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
  clear(x, y, width, height);
  if (!info) return ZEL_INFO_NONE;
  if (x) *x = info->areaX;
  if (y) *y = info->areaY;
  if (width) *width = info->areaWidth;
  if (height) *height = info->areaHeight;
  return 0;
}

NV_ENTRY int32_t AntSetInfoRawArea(ZelAntInfo* info, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!info) return ZEL_INFO_NONE;
  info->areaX = x, info->areaY = y, info->areaWidth = width, info->areaHeight = height;
  return 0;
}

NV_ENTRY int32_t AntGetAreaOrigin(const ZelAntInfo* info, int32_t* x, int32_t* y, uint32_t xres, uint32_t yres,
                                  uint32_t zoom) {
  clear(x, y);
  if (!info) return ZEL_INFO_NONE;
  auto v = zel::units::toView({info->areaX, info->areaY}, {xres, yres, zoom});
  if (x) *x = v.x;
  if (y) *y = v.y;
  return 0;
}

NV_ENTRY int32_t AntSetAreaOrigin(ZelAntInfo* info, int32_t x, int32_t y, uint32_t xres, uint32_t yres, uint32_t zoom) {
  if (!info) return ZEL_INFO_NONE;
  auto s = zel::units::fromView({x, y}, {xres, yres, zoom});
  info->areaX = s.x;
  info->areaY = s.y;
  return 0;
}

NV_ENTRY int32_t AntGetAreaSize(const ZelAntInfo* info, int32_t* width, int32_t* height, uint32_t xres, uint32_t yres,
                                uint32_t zoom) {
  clear(width, height);
  if (!info) return ZEL_INFO_NONE;
  auto v = zel::units::toView({info->areaWidth, info->areaHeight}, {xres, yres, zoom});
  if (width) *width = std::max(v.x, 1);
  if (height) *height = std::max(v.y, 1);
  return 0;
}

NV_ENTRY int32_t AntSetAreaSize(ZelAntInfo* info, int32_t width, int32_t height, uint32_t xres, uint32_t yres,
                                uint32_t zoom) {
  if (!info) return ZEL_INFO_NONE;
  auto s = zel::units::fromView({width, height}, {xres, yres, zoom});
  info->areaWidth = s.x;
  info->areaHeight = s.y;
  return 0;
}

NV_ENTRY int32_t AntInsertItemAtTop(ZelAntInfo* info, ZelAntItem* item) {
  if (!info) return ZEL_INFO_NONE;
  if (int32_t r = AntListPrepend(info->items, item); r != 0) return r;
  if (item) item->owner = info;
  return 0;
}

int32_t zel::antlist::insertAllAtTop(ZelAntInfo* info, const std::vector<ZelAntItem*>& topFirst) {
  if (!info) return ZEL_INFO_NONE;
  if (int32_t r = prependAll(info->items, topFirst); r != 0) return r;
  for (ZelAntItem* item : topFirst)
    if (item) item->owner = info;
  return 0;
}

NV_ENTRY int32_t AntAppendItem(ZelAntInfo* info, ZelAntItem* item) {
  if (!info) return ZEL_INFO_NONE;
  if (int32_t r = AntListAppend(info->items, item); r != 0) return r;
  if (item) item->owner = info;
  return 0;
}

NV_ENTRY int32_t AntGetItemCount(const ZelAntInfo* info, int32_t* count) {
  clear(count);
  if (!info) return ZEL_INFO_NONE;
  return AntListCount(info->items, count);
}

NV_ENTRY int32_t AntGetItemAt(const ZelAntInfo* info, int32_t position, ZelAntItem** item) {
  clear(item);
  if (!info) return ZEL_INFO_NONE;
  return AntListGet(info->items, position, item);
}

NV_ENTRY int32_t AntFindItemInRect(const ZelAntInfo* info, int32_t x, int32_t y, int32_t width, int32_t height,
                                   int32_t n, int32_t* position, uint32_t xres, uint32_t yres, int32_t pageWidth,
                                   int32_t pageHeight, uint32_t zoom) {
  clear(position);
  int32_t count = 0;
  if (int32_t r = AntGetItemCount(info, &count); r != 0) return r;
  if (count <= 0) return ZEL_INFO_NO_MATCH;
  int32_t wanted = n <= 0 ? 1 : n, hits = 0;
  for (int32_t p = 1; p <= count; ++p) {
    ZelAntItem* item = nullptr;
    if (int32_t r = AntGetItemAt(info, p, &item); r != 0) return r;
    if (AntItemInRect(item, x, y, width, height, xres, yres, pageWidth, pageHeight, zoom) && ++hits == wanted) {
      if (position) *position = p;
      return 0;
    }
  }
  return ZEL_INFO_NO_MATCH;
}

NV_ENTRY int32_t AntFindItemInRectEx(const ZelAntInfo* info, int32_t x, int32_t y, int32_t width, int32_t height,
                                     int32_t n, ZelAntItem** item, uint32_t xres, uint32_t yres, int32_t pageWidth,
                                     int32_t pageHeight, uint32_t zoom) {
  clear(item);
  int32_t position = 0;
  if (int32_t r = AntFindItemInRect(info, x, y, width, height, n, &position, xres, yres, pageWidth, pageHeight, zoom);
      r != 0)
    return r;
  return AntGetItemAt(info, position, item);
}

NV_ENTRY int32_t AntCountItemsInRect(const ZelAntInfo* info, int32_t x, int32_t y, int32_t width, int32_t height,
                                     uint32_t xres, uint32_t yres, int32_t pageWidth, int32_t pageHeight,
                                     uint32_t zoom) {
  int32_t count = 0, hits = 0;
  if (AntGetItemCount(info, &count) != 0) return 0;
  for (int32_t p = 1; p <= count; ++p) {
    ZelAntItem* item = nullptr;
    if (AntGetItemAt(info, p, &item) != 0) return 0;
    hits += AntItemInRect(item, x, y, width, height, xres, yres, pageWidth, pageHeight, zoom) ? 1 : 0;
  }
  return hits;
}

NV_ENTRY int32_t AntFindItemAtPoint(const ZelAntInfo* info, int32_t x, int32_t y, ZelAntItem** item, uint32_t xres,
                                    uint32_t yres, int32_t pageWidth, int32_t pageHeight, uint32_t zoom) {
  clear(item);
  int32_t count = 0;
  if (int32_t r = AntGetItemCount(info, &count); r != 0) return r;
  for (int32_t p = 1; p <= count; ++p) {
    ZelAntItem* found = nullptr;
    if (int32_t r = AntGetItemAt(info, p, &found); r != 0) return r;
    if (AntItemAtPoint(found, x, y, xres, yres, pageWidth, pageHeight, zoom)) {
      if (item) *item = found;
      return 0;
    }
  }
  return ZEL_INFO_NO_MATCH;
}

NV_ENTRY int32_t AntDeleteItem(ZelAntItem* item) {
  if (!item) return ZEL_ITEM_NONE;
  if (!item->owner) {
    AntFreeItem(item);
    return ZEL_INFO_NONE;
  }
  return AntListDelete(item->owner->items, item->listPosition);
}

NV_ENTRY int32_t AntDeleteAllItems(ZelAntInfo* info) {
  int32_t count = 0;
  if (int32_t r = AntGetItemCount(info, &count); r != 0) return r;
  for (int32_t p = count; p >= 1; --p) {
    ZelAntItem* item = nullptr;
    int32_t r = AntGetItemAt(info, p, &item);
    if (r == 0) r = AntDeleteItem(item);
    if (r != 0) return r;
  }
  return 0;
}

NV_ENTRY int32_t AntMoveItemForward(ZelAntItem* item) {
  return moveTo(
      item, [](int32_t p, int32_t) { return p <= 1; }, [](int32_t p, int32_t) { return p - 1; });
}

NV_ENTRY int32_t AntMoveItemBackward(ZelAntItem* item) {
  return moveTo(
      item, [](int32_t p, int32_t c) { return p >= c; }, [](int32_t p, int32_t) { return p + 1; });
}

NV_ENTRY int32_t AntMoveItemToTop(ZelAntItem* item) {
  return moveTo(
      item, [](int32_t p, int32_t) { return p <= 1; }, [](int32_t, int32_t) { return 1; });
}

NV_ENTRY int32_t AntMoveItemToLast(ZelAntItem* item) {
  return moveTo(
      item, [](int32_t p, int32_t c) { return p >= c; }, [](int32_t, int32_t c) { return c; });
}

NV_ENTRY int32_t AntTakeOutItemAt(ZelAntInfo* info, int32_t position, ZelAntItem** item) {
  clear(item);
  if (!info) return ZEL_INFO_NONE;
  return AntListTakeOut(info->items, position, item);
}

NV_ENTRY int32_t AntPutBackItemAt(ZelAntInfo* info, int32_t position, ZelAntItem* item) {
  if (!info) return ZEL_INFO_NONE;
  return AntListPutIn(info->items, position, item);
}

NV_ENTRY int32_t AntRotateAll(ZelAntInfo* info, int32_t turn) {
  if (!info) return ZEL_INFO_NONE;
  int32_t count = 0;
  if (int32_t r = AntGetItemCount(info, &count); r != 0) return r;
  for (int32_t p = 1; p <= count; ++p) {
    ZelAntItem* item = nullptr;
    int32_t r = AntGetItemAt(info, p, &item);
    if (r == 0) r = AntRotateItem(item, info->areaWidth, info->areaHeight, turn);
    if (r != 0) return r;
  }
  if (turn == 1 || turn == 3) std::swap(info->areaWidth, info->areaHeight);
  return 0;
}
