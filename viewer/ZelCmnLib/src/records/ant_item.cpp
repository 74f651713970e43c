// The item record: its fields, its parts and its life.
#include <plat/export.h>
#include <plat/text.h>
#include <zelcmn/annotation.h>
#include <zelcmn/errors.h>

#include "records/ant_block.h"
#include "records/ant_common.h"

namespace {

using zel::clear;

template <class T>
int32_t getField(const ZelAntItem* item, T ZelAntItem::*field, T* out) {
  clear(out);
  if (!item) return ZEL_ITEM_NONE;
  if (out) *out = item->*field;
  return 0;
}

template <class T>
int32_t setField(ZelAntItem* item, T ZelAntItem::*field, T value) {
  if (!item) return ZEL_ITEM_NONE;
  item->*field = value;
  return 0;
}

template <class Part>
int32_t replacePart(ZelAntItem* item, Part* ZelAntItem::*field, Part* part, void (*free)(Part*)) {
  if (!item) return ZEL_ITEM_NONE;
  if (item->*field != part) free(item->*field);
  item->*field = part;
  return 0;
}

}  // namespace

NV_ENTRY int32_t AntCreateItemRecord(ZelAntItem** out) {
  if (!out) return ZEL_ITEM_NONE;
  *out = zel::block::make<ZelAntItem>();
  return *out ? 0 : ZEL_ITEM_NO_MEMORY;
}

NV_ENTRY void AntFreeItem(ZelAntItem* item) {
  if (!item) return;
  AntFreeText(item->text);
  AntFreeDraw(item->draw);
  AntFreeStamp(item->stamp);
  AntFreeActive(item->active);
  zel::block::release(item);
}

NV_ENTRY int32_t AntBuildItem(ZelAntItem** out, int32_t order, int32_t extra, int32_t kind, int32_t listPosition,
                              int32_t x, int32_t y, int32_t height, int32_t width, const char* title, ZelAntText* text,
                              ZelAntDraw* draw, ZelAntStamp* stamp, ZelAntActive* active, uint32_t xres, uint32_t yres,
                              int32_t pageWidth, int32_t pageHeight, uint32_t zoom, ZelAntInfo* owner) {
  if (out) *out = nullptr;
  ZelAntItem* item = nullptr;
  if (int32_t r = AntCreateItemRecord(&item); r != 0) return r;
  item->order = order;
  item->extra = extra;
  item->kind = kind;
  item->listPosition = listPosition;
  item->owner = owner;
  zel::putText(item->title, title);
  AntSetItemPos(item, x, y, xres, yres, pageWidth, pageHeight, zoom);
  AntSetItemSize(item, width, height, xres, yres, zoom);
  item->text = text;
  item->draw = draw;
  item->stamp = stamp;
  item->active = active;
  *out = item;
  return 0;
}

NV_ENTRY int32_t AntGetItemOwner(const ZelAntItem* item, ZelAntInfo** owner) {
  return getField(item, &ZelAntItem::owner, owner);
}
NV_ENTRY int32_t AntSetItemOwner(ZelAntItem* item, ZelAntInfo* owner) {
  return setField(item, &ZelAntItem::owner, owner);
}
NV_ENTRY int32_t AntGetItemBookmark(const ZelAntItem* item, ZelBkItem** link) {
  return getField(item, &ZelAntItem::bookmarkItem, link);
}
NV_ENTRY int32_t AntExchangeItemBookmark(ZelAntItem* item, ZelBkItem* link, ZelBkItem** previous) {
  clear(previous);
  if (!item) return ZEL_ITEM_NONE;
  if (previous) *previous = item->bookmarkItem;
  item->bookmarkItem = link;
  return 0;
}
NV_ENTRY int32_t AntGetItemOrder(const ZelAntItem* item, int32_t* order) {
  return getField(item, &ZelAntItem::order, order);
}
NV_ENTRY int32_t AntSetItemOrder(ZelAntItem* item, int32_t order) { return setField(item, &ZelAntItem::order, order); }
NV_ENTRY int32_t AntGetItemExtra(const ZelAntItem* item, int32_t* extra) {
  return getField(item, &ZelAntItem::extra, extra);
}
NV_ENTRY int32_t AntSetItemExtra(ZelAntItem* item, int32_t extra) { return setField(item, &ZelAntItem::extra, extra); }
NV_ENTRY int32_t AntGetItemListPosition(const ZelAntItem* item, int32_t* position) {
  return getField(item, &ZelAntItem::listPosition, position);
}
NV_ENTRY int32_t AntGetItemKind(const ZelAntItem* item, int32_t* kind) {
  return getField(item, &ZelAntItem::kind, kind);
}
NV_ENTRY int32_t AntSetItemKind(ZelAntItem* item, int32_t kind) { return setField(item, &ZelAntItem::kind, kind); }
NV_ENTRY int32_t AntGetItemRotation(const ZelAntItem* item, int32_t* rotation) {
  return getField(item, &ZelAntItem::rotation, rotation);
}
NV_ENTRY int32_t AntSetItemRotation(ZelAntItem* item, int32_t rotation) {
  return setField(item, &ZelAntItem::rotation, rotation);
}

NV_ENTRY int32_t AntGetItemTitle(const ZelAntItem* item, char* out) {
  if (out) *out = '\0';
  if (!item) return ZEL_ITEM_NONE;
  if (out) plat::text::copyToBuffer(out, ZEL_ITEM_TITLE_SIZE, plat::text::terminatedText(item->title));
  return 0;
}

NV_ENTRY int32_t AntSetItemTitle(ZelAntItem* item, const char* title) {
  if (!item) return ZEL_ITEM_NONE;
  zel::putText(item->title, title);
  return 0;
}

NV_ENTRY int32_t AntGetItemRawPos(const ZelAntItem* item, int32_t* x, int32_t* y) {
  clear(x, y);
  if (!item) return ZEL_ITEM_NONE;
  if (x) *x = item->x;
  if (y) *y = item->y;
  return 0;
}

NV_ENTRY int32_t AntSetItemRawPos(ZelAntItem* item, int32_t x, int32_t y) {
  if (!item) return ZEL_ITEM_NONE;
  item->x = x;
  item->y = y;
  return 0;
}

NV_ENTRY int32_t AntGetItemRawSize(const ZelAntItem* item, int32_t* width, int32_t* height) {
  clear(width, height);
  if (!item) return ZEL_ITEM_NONE;
  if (width) *width = item->width;
  if (height) *height = item->height;
  return 0;
}

NV_ENTRY int32_t AntSetItemRawSize(ZelAntItem* item, int32_t width, int32_t height) {
  if (!item) return ZEL_ITEM_NONE;
  item->width = width < 0 ? -width : width;
  item->height = height < 0 ? -height : height;
  return 0;
}

NV_ENTRY int32_t AntGetItemParts(const ZelAntItem* item, ZelAntText** text, ZelAntDraw** draw, ZelAntStamp** stamp,
                                 ZelAntActive** active) {
  clear(text, draw, stamp, active);
  if (!item) return ZEL_ITEM_NONE;
  if (text) *text = item->text;
  if (draw) *draw = item->draw;
  if (stamp) *stamp = item->stamp;
  if (active) *active = item->active;
  return 0;
}

NV_ENTRY int32_t AntReplaceItemText(ZelAntItem* item, ZelAntText* text) {
  return replacePart(item, &ZelAntItem::text, text, AntFreeText);
}
NV_ENTRY int32_t AntReplaceItemDraw(ZelAntItem* item, ZelAntDraw* draw) {
  return replacePart(item, &ZelAntItem::draw, draw, AntFreeDraw);
}
NV_ENTRY int32_t AntReplaceItemStamp(ZelAntItem* item, ZelAntStamp* stamp) {
  return replacePart(item, &ZelAntItem::stamp, stamp, AntFreeStamp);
}
NV_ENTRY int32_t AntReplaceItemActive(ZelAntItem* item, ZelAntActive* active) {
  return replacePart(item, &ZelAntItem::active, active, AntFreeActive);
}
