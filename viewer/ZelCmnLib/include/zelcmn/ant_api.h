#pragma once
// The annotation API of image handles: the records of pages and of the
// common header and footer, their items in view coordinates, hit tests and
// index lists of items, z-order moves, the annotation clipboard, and the
// factory creation and default-attribute records.  The drawing is in
// zelcmn/cmnsub.h, the recorded (Ex) forms in zelcmn/bk_api.h.
//
// View coordinates: `origin` is where the page's top-left corner lies in
// the view; the five view values are the horizontal and vertical
// resolution, the page width and height in pixels and the zoom (10000 =
// 100 percent, 0 counts as 1).  Rectangles are left, top, right, bottom.
// Positions in an item list run from 1, the top of the z-order.  Results
// are 0 or a ZelILError code; out values are cleared first.  Index lists
// are new ZelIdxInfo lists the caller frees with ZelILDeleteIdxInfo; their
// items are not copied.
#include <plat/export.h>
#include <zelcmn/annotation_records.h>
#include <zelcmn/document.h>
#include <zelcmn/settings.h>
#include <zelcmn/win32.h>

#include <cstdint>

// --- Records ----------------------------------------------------------------

// Page 0 means page 1; read from the page's document on first use.
NV_ENTRY int32_t ZelILGetAntInfo(ZelImgHandle* image, int32_t pageNo, ZelAntInfo** out);
NV_ENTRY int32_t ZelILGetCmnAntInfo(ZelImgHandle* image, ZelAntInfo** header, ZelAntInfo** footer);
// New header and footer bands of the page rectangle, installed in the
// image in place of the ones before.
NV_ENTRY int32_t ZelILCreateCmnAntInfo(ZelImgHandle* image, ZelAntInfo** header, ZelAntInfo** footer,
                                       const RECT* page, int32_t margin, int32_t reserve, int32_t band, uint32_t xres,
                                       uint32_t yres, uint32_t zoom);
NV_ENTRY int32_t ZelILDeleteAntInfo(ZelAntInfo* info);
NV_ENTRY int32_t ZelILAntUpdateCommit(ZelAntInfo* info);
NV_ENTRY int32_t ZelILGetAntItemCount(ZelAntInfo* info, int32_t* count);
NV_ENTRY int32_t ZelILGetAntItem(ZelAntInfo* info, int32_t position, ZelAntItem** out);
NV_ENTRY int32_t ZelILGetAntAreaRect(ZelAntInfo* info, const RECT* page, RECT* out, uint32_t xres, uint32_t yres,
                                     uint32_t zoom);
NV_ENTRY int32_t ZelILSetAntAreaRect(ZelAntInfo* info, const RECT* page, const RECT* area, uint32_t xres,
                                     uint32_t yres, uint32_t zoom);
// Turns every item (codes 1 to 3 quarter turns); the quarter turns swap the
// area's width and height.
NV_ENTRY int32_t ZelILRotateAnnotation(ZelAntInfo* info, int32_t code);

// --- Items ------------------------------------------------------------------

// The creation record's rectangle is made relative to its origin (in the
// caller's record), then the item of its kind goes on top.
NV_ENTRY int32_t ZelILCreateAntItem(ZelAntInfo* info, ZelAntItem** out, ZelCreateAntInfo* record);
NV_ENTRY int32_t ZelILDeleteAntItem(ZelAntItem* item);
NV_ENTRY int32_t ZelILGetAntItemType(ZelAntItem* item, int32_t* kind);
// The item's own record, read in place.
NV_ENTRY int32_t ZelILGetAntItemInfo(ZelAntItem* item, ZelAntItem** out);
// Applies the groups marked present; the record of the state before goes
// to `undo` (released when null).
NV_ENTRY int32_t ZelILSetAntItem(ZelAntItem* item, const ZelCreateAntInfo* record, ZelUndoItem** undo);
NV_ENTRY int32_t ZelILGetAntItemRect(ZelAntItem* item, POINT origin, RECT* out, uint32_t xres, uint32_t yres,
                                     int32_t pageWidth, int32_t pageHeight, uint32_t zoom);
NV_ENTRY int32_t ZelILGetAntItemRectForDraw(ZelAntItem* item, POINT origin, RECT* out, uint32_t xres, uint32_t yres,
                                            int32_t pageWidth, int32_t pageHeight, uint32_t zoom);
NV_ENTRY int32_t ZelILSetAntItemRect(ZelAntItem* item, POINT origin, const RECT* rect, uint32_t xres, uint32_t yres,
                                     int32_t pageWidth, int32_t pageHeight, uint32_t zoom);
// Titles: 260-byte buffers.
NV_ENTRY int32_t ZelILGetAntItemTitle(ZelAntItem* item, char* out);
NV_ENTRY int32_t ZelILSetAntItemTitle(ZelAntItem* item, const char* title);
NV_ENTRY int32_t ZelILGetAntItemDrawInfo(ZelAntItem* item, int32_t* lineStyle, uint32_t* lineColor,
                                         int32_t* lineWeight, int32_t* halftone, uint32_t* fillColor);
// Also sets the arrow style to 0.
NV_ENTRY int32_t ZelILSetAntItemDrawInfo(ZelAntItem* item, int32_t lineStyle, uint32_t lineColor, int32_t lineWeight,
                                         int32_t halftone, uint32_t fillColor);
// Without a buffer only the length is given; the buffer takes length + 1.
NV_ENTRY int32_t ZelILGetAntItemTextInfo(ZelAntItem* item, char* text, uint32_t* textColor, uint32_t* backColor,
                                         LOGFONTA* font, int32_t* length);
NV_ENTRY int32_t ZelILSetAntItemTextInfo(ZelAntItem* item, const char* text, uint32_t textColor, uint32_t backColor,
                                         const LOGFONTA* font);
// The bitmap is a new handle read from the stamp file (the caller frees it).
NV_ENTRY int32_t ZelILGetAntItemStampInfo(ZelAntItem* item, uint32_t* transparentColor, int32_t* transparentRange,
                                          ZelBmpHandle** bitmap);
NV_ENTRY int32_t ZelILSetAntItemStampInfo(ZelAntItem* item, uint32_t transparentColor, int32_t transparentRange,
                                          ZelBmpHandle* bitmap);
// Target 261 and caption 257 bytes.
NV_ENTRY int32_t ZelILGetAntItemActiveInfo(ZelAntItem* item, char* target, char* caption);
NV_ENTRY int32_t ZelILSetAntItemActiveInfo(ZelAntItem* item, const char* target, const char* caption);
// The item's font scaled from points to the larger resolution and the zoom.
NV_ENTRY int32_t ZelILGetAntModifyFont(ZelAntItem* item, uint32_t zoom, uint32_t xres, uint32_t yres, LOGFONTA* out);
// Opens the private copy of the link's target with the desktop's program
// for its type (never one that runs as a program); 2205 when refused.
NV_ENTRY int32_t ZelILExecAntItem(ZelAntItem* item, HWND owner);

// --- Hit tests and index lists -----------------------------------------------

NV_ENTRY int32_t ZelILGetAntItemByPos(ZelAntInfo* info, POINT origin, int32_t x, int32_t y, uint32_t xres,
                                      uint32_t yres, int32_t pageWidth, int32_t pageHeight, uint32_t zoom,
                                      ZelAntItem** out);
NV_ENTRY int32_t ZelILGetAntItemIdxByPos(ZelAntInfo* info, POINT origin, int32_t x, int32_t y, uint32_t xres,
                                         uint32_t yres, int32_t pageWidth, int32_t pageHeight, uint32_t zoom,
                                         ZelIdxInfo** out);
// No item inside: 0 and no list.
NV_ENTRY int32_t ZelILGetAntItemIdxByRect(ZelAntInfo* info, POINT origin, const RECT* rect, uint32_t xres,
                                          uint32_t yres, int32_t pageWidth, int32_t pageHeight, uint32_t zoom,
                                          ZelIdxInfo** out);
// Every item, top first: an empty record gives an empty list here and no
// list (result 0) from ZelILGetAllAntItemIdx.
NV_ENTRY int32_t ZelILCreateAntItemIdx(ZelAntInfo* info, ZelIdxInfo** out);
NV_ENTRY int32_t ZelILGetAllAntItemIdx(ZelAntInfo* info, ZelIdxInfo** out);
NV_ENTRY int32_t ZelILGetAntItemCountFromIdx(ZelIdxInfo* list, uint32_t* count);
NV_ENTRY int32_t ZelILGetAntItemFromIdx(ZelIdxInfo* list, int32_t position, ZelAntItem** out);
// The bounding rectangle of the listed items' rectangles.
NV_ENTRY int32_t ZelILGetAntItemRectByIdx(ZelIdxInfo* list, POINT origin, RECT* out, uint32_t xres, uint32_t yres,
                                          int32_t pageWidth, int32_t pageHeight, uint32_t zoom);
// The selection cut to the image rectangle, relative to its corner, in
// page pixels; all zero when they do not overlap.  Not an error code.
NV_ENTRY int32_t ZelILConvertClippingAreaRect(const RECT* image, RECT* selection, uint32_t zoom);

// --- Z-order, clipboard and deletion ------------------------------------------

NV_ENTRY int32_t ZelILMoveAntItemToForward(ZelAntItem* item);
NV_ENTRY int32_t ZelILMoveAntItemToBackward(ZelAntItem* item);
NV_ENTRY int32_t ZelILMoveAntItemToTop(ZelAntItem* item);
NV_ENTRY int32_t ZelILMoveAntItemToLast(ZelAntItem* item);
// The list holds items of one record, top first.
NV_ENTRY int32_t ZelILAntItemToForwardByIdx(ZelIdxInfo* list);
NV_ENTRY int32_t ZelILAntItemToBackwardByIdx(ZelIdxInfo* list);
NV_ENTRY int32_t ZelILAntItemToTopByIdx(ZelIdxInfo* list);
NV_ENTRY int32_t ZelILAntItemToLastByIdx(ZelIdxInfo* list);
// The clipboard is a new annotation-info record of copies in the list's
// order (free it with ZelILDeleteAntInfo).
NV_ENTRY int32_t ZelILCopyAntItemByIdx(ZelIdxInfo* list, ZelAntInfo** clipboard);
NV_ENTRY int32_t ZelILCutAntItemByIdx(ZelIdxInfo* list, ZelAntInfo** clipboard);
// Moves the sources 20 stored units right and down, then puts copies of
// them on top of the target in the list's order; `pasted` lists the copies.
NV_ENTRY int32_t ZelILPasteAntItemByIdx(ZelAntInfo* target, ZelIdxInfo* list, ZelIdxInfo** pasted);
NV_ENTRY int32_t ZelILDeleteAntItemByIdx(ZelIdxInfo* list);

// --- Factory records -----------------------------------------------------------

// Kinds 1 to 13; for others only the common fields are filled and the
// result is the kind minus one.
NV_ENTRY int32_t ZelILGetCreateAntInfo(int32_t kind, ZelCreateAntInfo* out);
NV_ENTRY int32_t ZelILGetDefAntInfo(int32_t kind, ZelDefAntInfo* out);
