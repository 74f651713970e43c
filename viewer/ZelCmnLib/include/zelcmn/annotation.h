#pragma once
// Annotation items, their item lists and the annotation-info records that
// hold them.  Geometry in view pixels is relative to the page's top-left
// corner; `pageWidth` and `pageHeight` are view pixels at 100 percent and
// matter only to bookmark labels (kind 12).
//
// Results are 0 or the codes of zelcmn/errors.h: 602 for a null item, 702
// for a null list, 802 for a null record; getters clear their outputs
// first; a failed list operation leaves the list as it was.  An item owns
// its parts, a list its items, a record its list.
#include <plat/export.h>
#include <zelcmn/annotation_parts.h>

#include <cstdint>

// --- Items --------------------------------------------------------------------

NV_ENTRY int32_t AntCreateItemRecord(ZelAntItem** out);
// Frees the four parts and the record.
NV_ENTRY void AntFreeItem(ZelAntItem* item);
// The parts are attached last; on failure the item goes with the parts
// already attached, and the caller frees the others.
NV_ENTRY int32_t AntBuildItem(ZelAntItem** out, int32_t order, int32_t extra, int32_t kind, int32_t listPosition,
                              int32_t x, int32_t y, int32_t height, int32_t width, const char* title, ZelAntText* text,
                              ZelAntDraw* draw, ZelAntStamp* stamp, ZelAntActive* active, uint32_t xres, uint32_t yres,
                              int32_t pageWidth, int32_t pageHeight, uint32_t zoom, ZelAntInfo* owner);
// A new item of the record's kind at the top of the info's list; 602 for
// a kind that cannot be created (0, 12, 14 and up), nothing made.  A stamp
// item made with x1 = x2 or y1 = y2 takes the bitmap's size and writes the
// end point back into the record.
NV_ENTRY int32_t AntCreateItemByKind(ZelAntInfo* info, ZelAntItem** out, ZelCreateAntInfo* record);
// An unlinked bookmark label (kind 12) with its text and frame.
NV_ENTRY int32_t AntCreateBookmarkItem(ZelAntItem** out, const ZelCreateAntInfo* record);

NV_ENTRY int32_t AntGetItemOwner(const ZelAntItem* item, ZelAntInfo** owner);
NV_ENTRY int32_t AntSetItemOwner(ZelAntItem* item, ZelAntInfo* owner);
// Sets the bookmark link and hands back the previous one.
NV_ENTRY int32_t AntExchangeItemBookmark(ZelAntItem* item, ZelBkItem* link, ZelBkItem** previous);
NV_ENTRY int32_t AntGetItemBookmark(const ZelAntItem* item, ZelBkItem** link);
NV_ENTRY int32_t AntGetItemOrder(const ZelAntItem* item, int32_t* order);
NV_ENTRY int32_t AntSetItemOrder(ZelAntItem* item, int32_t order);
NV_ENTRY int32_t AntGetItemExtra(const ZelAntItem* item, int32_t* extra);
NV_ENTRY int32_t AntSetItemExtra(ZelAntItem* item, int32_t extra);
NV_ENTRY int32_t AntGetItemListPosition(const ZelAntItem* item, int32_t* position);
NV_ENTRY int32_t AntGetItemKind(const ZelAntItem* item, int32_t* kind);
NV_ENTRY int32_t AntSetItemKind(ZelAntItem* item, int32_t kind);
NV_ENTRY int32_t AntGetItemRotation(const ZelAntItem* item, int32_t* rotation);
NV_ENTRY int32_t AntSetItemRotation(ZelAntItem* item, int32_t rotation);
// Titles: 260-byte buffers; a longer title is cut at a character boundary.
NV_ENTRY int32_t AntGetItemTitle(const ZelAntItem* item, char* out);
NV_ENTRY int32_t AntSetItemTitle(ZelAntItem* item, const char* title);
// Stored units.  The size getter gives width, then height; sizes are kept
// positive.
NV_ENTRY int32_t AntGetItemRawPos(const ZelAntItem* item, int32_t* x, int32_t* y);
NV_ENTRY int32_t AntSetItemRawPos(ZelAntItem* item, int32_t x, int32_t y);
NV_ENTRY int32_t AntGetItemRawSize(const ZelAntItem* item, int32_t* width, int32_t* height);
NV_ENTRY int32_t AntSetItemRawSize(ZelAntItem* item, int32_t width, int32_t height);
// Part records: the replaced part is freed unless it is the same one.
NV_ENTRY int32_t AntGetItemParts(const ZelAntItem* item, ZelAntText** text, ZelAntDraw** draw, ZelAntStamp** stamp,
                                 ZelAntActive** active);
NV_ENTRY int32_t AntReplaceItemText(ZelAntItem* item, ZelAntText* text);
NV_ENTRY int32_t AntReplaceItemDraw(ZelAntItem* item, ZelAntDraw* draw);
NV_ENTRY int32_t AntReplaceItemStamp(ZelAntItem* item, ZelAntStamp* stamp);
NV_ENTRY int32_t AntReplaceItemActive(ZelAntItem* item, ZelAntActive* active);

// View geometry.
NV_ENTRY int32_t AntGetItemPos(const ZelAntItem* item, int32_t* x, int32_t* y, uint32_t xres, uint32_t yres,
                               int32_t pageWidth, int32_t pageHeight, uint32_t zoom);
NV_ENTRY int32_t AntSetItemPos(ZelAntItem* item, int32_t x, int32_t y, uint32_t xres, uint32_t yres, int32_t pageWidth,
                               int32_t pageHeight, uint32_t zoom);
// A bookmark label is measured first: its text in the default GUI font
// plus 8 pixels each way becomes its size (item, text box and frame).
NV_ENTRY int32_t AntGetItemSize(ZelAntItem* item, int32_t* width, int32_t* height, uint32_t xres, uint32_t yres,
                                uint32_t zoom);
NV_ENTRY int32_t AntSetItemSize(ZelAntItem* item, int32_t width, int32_t height, uint32_t xres, uint32_t yres,
                                uint32_t zoom);
NV_ENTRY int32_t AntGetItemBounds(ZelAntItem* item, int32_t* x, int32_t* y, int32_t* width, int32_t* height,
                                  uint32_t xres, uint32_t yres, int32_t pageWidth, int32_t pageHeight, uint32_t zoom);
// The oriented rectangle: for a line its start point and the signed run to
// its end; for other kinds origin and size.
NV_ENTRY int32_t AntGetItemRect(ZelAntItem* item, int32_t* x, int32_t* y, int32_t* width, int32_t* height,
                                uint32_t xres, uint32_t yres, int32_t pageWidth, int32_t pageHeight, uint32_t zoom);
NV_ENTRY int32_t AntSetItemRect(ZelAntItem* item, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t xres,
                                uint32_t yres, int32_t pageWidth, int32_t pageHeight, uint32_t zoom);
// 1 when the item lies wholly inside the rectangle / the point lies on it
// (edges included), else 0.
NV_ENTRY int32_t AntItemInRect(ZelAntItem* item, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t xres,
                               uint32_t yres, int32_t pageWidth, int32_t pageHeight, uint32_t zoom);
NV_ENTRY int32_t AntItemAtPoint(ZelAntItem* item, int32_t x, int32_t y, uint32_t xres, uint32_t yres, int32_t pageWidth,
                                int32_t pageHeight, uint32_t zoom);
// Turns the item by 1, 2 or 3 quarter turns clockwise inside an area of
// the given stored size; other turns change nothing.
NV_ENTRY int32_t AntRotateItem(ZelAntItem* item, int32_t areaWidth, int32_t areaHeight, int32_t turn);

// Parts' attributes.  The font buffer takes 60 bytes; the text buffer the
// part's length + 1.
NV_ENTRY int32_t AntGetItemDraw(const ZelAntItem* item, int32_t* lineStyle, uint32_t* lineColor, int32_t* lineWeight,
                                int32_t* fillMode, uint32_t* fillColor);
NV_ENTRY int32_t AntGetItemText(const ZelAntItem* item, char* text, uint32_t* textColor, uint32_t* backColor,
                                LOGFONTA* font, int32_t* length);
NV_ENTRY int32_t AntGetItemStamp(const ZelAntItem* item, uint32_t* transparentColor, int32_t* transparentRange,
                                 ZelBmpHandle** bitmap);
NV_ENTRY int32_t AntGetItemActive(const ZelAntItem* item, char* target, char* title);
// Replace the attributes of a present part, keeping its geometry; without
// the part 603 / 604 / 605 / 607, unless `create` makes one at the item's
// size.  `draw` and `text` are records in stored units (the text one
// string with 0x12 before a second).
NV_ENTRY int32_t AntSetItemDraw(ZelAntItem* item, const ZelAntDraw* draw, int32_t create);
NV_ENTRY int32_t AntSetItemText(ZelAntItem* item, const ZelAntText* text, int32_t create);
NV_ENTRY int32_t AntSetItemStamp(ZelAntItem* item, uint32_t transparentColor, int32_t transparentRange,
                                 ZelBmpHandle* bitmap, int32_t create);
NV_ENTRY int32_t AntSetItemActive(ZelAntItem* item, const char* title, const char* target, int32_t create);

// Copies.  A replica has its own parts and files, no owner and no link; a
// snapshot keeps every field, with its own copies of the parts, until
// AntRestoreItem puts it back into the item (or it is freed).
NV_ENTRY int32_t AntReplicateItem(const ZelAntItem* item, ZelAntItem** out);
NV_ENTRY int32_t AntSnapshotItem(const ZelAntItem* item, ZelAntItem** out);
NV_ENTRY int32_t AntRestoreItem(ZelAntItem* item, ZelAntItem* snapshot);
NV_ENTRY void AntFreeItemSnapshot(ZelAntItem* snapshot);
// Opens the linked file of the item's active part (607 without one).
NV_ENTRY int32_t AntExecItem(ZelAntItem* item, HWND window);

// --- Item lists ---------------------------------------------------------------

NV_ENTRY int32_t AntListCreate(ZelAntItemList** out);
// Frees every item and node, then the list.
NV_ENTRY void AntListDestroy(ZelAntItemList* list);
// -1 is the tail; 703 empty, 704 no such position (the cursor stays).
NV_ENTRY int32_t AntListSeek(ZelAntItemList* list, int32_t position);
NV_ENTRY int32_t AntListGet(ZelAntItemList* list, int32_t position, ZelAntItem** item);
NV_ENTRY int32_t AntListCount(const ZelAntItemList* list, int32_t* count);
NV_ENTRY int32_t AntListAppend(ZelAntItemList* list, ZelAntItem* item);
NV_ENTRY int32_t AntListPrepend(ZelAntItemList* list, ZelAntItem* item);
NV_ENTRY int32_t AntListDelete(ZelAntItemList* list, int32_t position);
// Unlinks a node without freeing it (the only node stays as the empty
// node and its item is handed out with it) / links a node in: at a
// position inside the list before that node, else after the tail.
NV_ENTRY int32_t AntListDetach(ZelAntItemList* list, int32_t position, ZelAntItemNode** node);
NV_ENTRY int32_t AntListInsert(ZelAntItemList* list, int32_t position, ZelAntItemNode* node);
NV_ENTRY int32_t AntListMove(ZelAntItemList* list, int32_t from, int32_t to);
NV_ENTRY int32_t AntListTakeOut(ZelAntItemList* list, int32_t position, ZelAntItem** item);
NV_ENTRY int32_t AntListPutIn(ZelAntItemList* list, int32_t position, ZelAntItem* item);
NV_ENTRY int32_t AntListReplicate(ZelAntItemList* list, ZelAntItemList** out);

// --- Annotation information ---------------------------------------------------

NV_ENTRY int32_t AntCreateInfo(ZelAntInfo** out);
// The area in view pixels; a copy's owner is null.
NV_ENTRY int32_t AntBuildInfo(ZelAntInfo** out, void* owner, int32_t areaKind, const char* name, int32_t x, int32_t y,
                              int32_t width, int32_t height, uint32_t xres, uint32_t yres, uint32_t zoom);
NV_ENTRY void AntFreeInfo(ZelAntInfo* info);
// A copy of the record and all its items, with no owner, at 400 x 400.
NV_ENTRY int32_t AntReplicateInfo(ZelAntInfo* info, ZelAntInfo** out);
NV_ENTRY int32_t AntSetInfoItemList(ZelAntInfo* info, ZelAntItemList* list);
NV_ENTRY int32_t AntGetInfoItemList(const ZelAntInfo* info, ZelAntItemList** list);
NV_ENTRY int32_t AntGetInfoName(const ZelAntInfo* info, char* out);  // 264 bytes
NV_ENTRY int32_t AntSetInfoName(ZelAntInfo* info, const char* name);
NV_ENTRY int32_t AntGetInfoOwner(const ZelAntInfo* info, void** owner);
NV_ENTRY int32_t AntSetInfoOwner(ZelAntInfo* info, void* owner);
NV_ENTRY int32_t AntGetInfoAreaKind(const ZelAntInfo* info, int32_t* areaKind);
NV_ENTRY int32_t AntSetInfoAreaKind(ZelAntInfo* info, int32_t areaKind);
NV_ENTRY int32_t AntGetInfoChanged(const ZelAntInfo* info, int32_t* changed);
NV_ENTRY int32_t AntSetInfoChanged(ZelAntInfo* info, int32_t changed);
NV_ENTRY int32_t AntGetInfoResolution(const ZelAntInfo* info, uint32_t* xres, uint32_t* yres);
NV_ENTRY int32_t AntSetInfoResolution(ZelAntInfo* info, uint32_t xres, uint32_t yres);
NV_ENTRY int32_t AntGetInfoRawArea(const ZelAntInfo* info, int32_t* x, int32_t* y, int32_t* width, int32_t* height);
NV_ENTRY int32_t AntSetInfoRawArea(ZelAntInfo* info, int32_t x, int32_t y, int32_t width, int32_t height);
NV_ENTRY int32_t AntGetAreaOrigin(const ZelAntInfo* info, int32_t* x, int32_t* y, uint32_t xres, uint32_t yres,
                                  uint32_t zoom);
NV_ENTRY int32_t AntSetAreaOrigin(ZelAntInfo* info, int32_t x, int32_t y, uint32_t xres, uint32_t yres, uint32_t zoom);
// At least 1 x 1.
NV_ENTRY int32_t AntGetAreaSize(const ZelAntInfo* info, int32_t* width, int32_t* height, uint32_t xres, uint32_t yres,
                                uint32_t zoom);
NV_ENTRY int32_t AntSetAreaSize(ZelAntInfo* info, int32_t width, int32_t height, uint32_t xres, uint32_t yres,
                                uint32_t zoom);

NV_ENTRY int32_t AntInsertItemAtTop(ZelAntInfo* info, ZelAntItem* item);
NV_ENTRY int32_t AntAppendItem(ZelAntInfo* info, ZelAntItem* item);
NV_ENTRY int32_t AntGetItemCount(const ZelAntInfo* info, int32_t* count);
NV_ENTRY int32_t AntGetItemAt(const ZelAntInfo* info, int32_t position, ZelAntItem** item);
// Items lying wholly inside a rectangle: their number (0 on any error), the
// position of the n-th (n of 0 or less counts as 1; 803 when there are
// fewer), or that item.
NV_ENTRY int32_t AntCountItemsInRect(const ZelAntInfo* info, int32_t x, int32_t y, int32_t width, int32_t height,
                                     uint32_t xres, uint32_t yres, int32_t pageWidth, int32_t pageHeight,
                                     uint32_t zoom);
NV_ENTRY int32_t AntFindItemInRect(const ZelAntInfo* info, int32_t x, int32_t y, int32_t width, int32_t height,
                                   int32_t n, int32_t* position, uint32_t xres, uint32_t yres, int32_t pageWidth,
                                   int32_t pageHeight, uint32_t zoom);
NV_ENTRY int32_t AntFindItemInRectEx(const ZelAntInfo* info, int32_t x, int32_t y, int32_t width, int32_t height,
                                     int32_t n, ZelAntItem** item, uint32_t xres, uint32_t yres, int32_t pageWidth,
                                     int32_t pageHeight, uint32_t zoom);
// The topmost item the point lies on; 803 for none.
NV_ENTRY int32_t AntFindItemAtPoint(const ZelAntInfo* info, int32_t x, int32_t y, ZelAntItem** item, uint32_t xres,
                                    uint32_t yres, int32_t pageWidth, int32_t pageHeight, uint32_t zoom);
// Unlinks and frees the item (an item without an owner is freed: 802).
NV_ENTRY int32_t AntDeleteItem(ZelAntItem* item);
NV_ENTRY int32_t AntDeleteAllItems(ZelAntInfo* info);
// Z-order moves inside the owner's list (position 1 is the top).
NV_ENTRY int32_t AntMoveItemForward(ZelAntItem* item);
NV_ENTRY int32_t AntMoveItemBackward(ZelAntItem* item);
NV_ENTRY int32_t AntMoveItemToTop(ZelAntItem* item);
NV_ENTRY int32_t AntMoveItemToLast(ZelAntItem* item);
// For undo: the item leaves or rejoins the list; its owner field stays.
NV_ENTRY int32_t AntTakeOutItemAt(ZelAntInfo* info, int32_t position, ZelAntItem** item);
NV_ENTRY int32_t AntPutBackItemAt(ZelAntInfo* info, int32_t position, ZelAntItem* item);
// Turns every item inside the area, then the area itself for turns 1, 3.
NV_ENTRY int32_t AntRotateAll(ZelAntInfo* info, int32_t turn);
