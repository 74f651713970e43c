#pragma once
// The bookmark API of image handles, the recorded (Ex) forms of the
// annotation edits, and the bookmark writer of documents.
//
// Results are 0 or a ZelILError code; out values are cleared first.  A
// "record of either kind" is a bookmark-info record or a page
// bookmark-info record (told apart by its tag).  An Ex form makes the
// change of its plain form and hands back the undo record (or undo list)
// through its last argument; without it the record is released at once.
// Lists of records are newest first, as ZelILUndoList undoes them.
#include <plat/export.h>
#include <zelcmn/annotation_records.h>
#include <zelcmn/bookmark.h>
#include <zelcmn/document.h>
#include <zelcmn/win32.h>

#include <cstdint>

// --- The bookmark tree ---------------------------------------------------------

NV_ENTRY int32_t ZelILGetBkInfo(ZelImgHandle* image, ZelBkInfo** out);
NV_ENTRY int32_t ZelILGetPageBkInfo(ZelImgHandle* image, int32_t pageNo, ZelPageBkInfo** out);
// 905 with count 0 for a record without items.
NV_ENTRY int32_t ZelILGetBkItemCount(void* record, int32_t* count);
NV_ENTRY int32_t ZelILGetChildBkItem(void* record, int32_t position, ZelBkItem** out);
NV_ENTRY int32_t ZelILGetChildBkAntItem(void* record, int32_t position, ZelAntItem** out);
// Mode 1: the position in the record that holds the item; else in its
// page's record.
NV_ENTRY int32_t ZelILGetBkItemPos(ZelBkItem* item, int32_t mode, int32_t* out);
NV_ENTRY int32_t ZelILGetParentBkItem(ZelBkInfo* info, ZelBkItem** out);
// None (and 905) when the item has no children.
NV_ENTRY int32_t ZelILGetChildBkInfo(ZelBkItem* item, ZelBkInfo** out);
NV_ENTRY int32_t ZelILGetParentBkInfo(ZelBkItem* item, ZelBkInfo** out);
NV_ENTRY int32_t ZelILGetParentPageBkInfo(ZelBkItem* item, ZelPageBkInfo** out);
NV_ENTRY int32_t ZelILGetPageNoFromBkItem(ZelBkItem* item, int32_t* pageNo);
// The title into a 260-byte buffer.
NV_ENTRY int32_t ZelILGetBkItemTitle(ZelBkItem* item, char* out);
NV_ENTRY int32_t ZelILGetBkItemFromAntItem(ZelAntItem* antItem, ZelBkItem** out);
NV_ENTRY int32_t ZelILGetAntItemFromBkItem(ZelBkItem* item, ZelAntItem** out);
// A bookmark label (kind 12) that no record holds.
NV_ENTRY int32_t ZelILCreateBkAntItem(ZelAntItem** out, const ZelCreateAntInfo* record);
NV_ENTRY int32_t ZelILCreateBkItem(ZelBkItem** out, ZelAntItem* antItem);
// Inserts after the reference item (first without one), or in front of it
// with `before` (last without one), and links the item to the page.
NV_ENTRY int32_t ZelILAddBkItem(ZelBkInfo* parent, ZelPageBkInfo* page, ZelBkItem* item, ZelBkItem* reference,
                                int32_t before, ZelUndoItem** undo);
// The item with its subtree; the list holds one record a bookmark.
NV_ENTRY int32_t ZelILDeleteBkItem(ZelBkItem* item, ZelIdxInfo** undo);
// Into `target` after `follow` (first without one); a move that cannot be
// made leaves the item where it was.
NV_ENTRY int32_t ZelILMoveBkItem(ZelBkInfo* target, ZelBkItem* item, ZelBkItem* follow, ZelUndoItem** undo);
// 1324 for the first of its list / 1325 at the top level.
NV_ENTRY int32_t ZelILLevelDownBkItem(ZelBkItem* item, ZelUndoItem** undo);
NV_ENTRY int32_t ZelILLevelUpBkItem(ZelBkItem* item, ZelIdxInfo** undo);
// The bookmarks of page a follow the page to position n.
NV_ENTRY int32_t ZelILMoveBkItemOfPage(ZelImgHandle* image, int32_t a, int32_t n, ZelIdxInfo** undo);

// Bookmark labels of a page in view coordinates (as zelcmn/ant_api.h).
NV_ENTRY int32_t ZelILGetAntItemByPosFromPageBkInfo(ZelPageBkInfo* page, POINT origin, int32_t x, int32_t y,
                                                    uint32_t xres, uint32_t yres, int32_t pageWidth,
                                                    int32_t pageHeight, uint32_t zoom, ZelAntItem** out);
NV_ENTRY int32_t ZelILGetBkAntItemIdxByPos(ZelPageBkInfo* page, POINT origin, int32_t x, int32_t y, uint32_t xres,
                                           uint32_t yres, int32_t pageWidth, int32_t pageHeight, uint32_t zoom,
                                           ZelIdxInfo** out);
NV_ENTRY int32_t ZelILGetBkAntItemIdxByRect(ZelPageBkInfo* page, POINT origin, const RECT* rect, uint32_t xres,
                                            uint32_t yres, int32_t pageWidth, int32_t pageHeight, uint32_t zoom,
                                            ZelIdxInfo** out);
// 905 and no list for a record without items.
NV_ENTRY int32_t ZelILCreateBkAntItemIdx(ZelPageBkInfo* page, ZelIdxInfo** out);

// --- Recorded annotation edits ----------------------------------------------------

// The record is made only when `undo` is given.
NV_ENTRY int32_t ZelILCreateAntItemEx(ZelAntInfo* info, ZelAntItem** out, ZelCreateAntInfo* record,
                                      ZelUndoItem** undo);
// An undo record, or for a bookmark label with its bookmark the undo list
// of the bookmark's deletion (tell them apart with ZelILIsValidUndoItem);
// a label without a bookmark is freed and gives nothing.
NV_ENTRY int32_t ZelILDeleteAntItemEx(ZelAntItem* item, void** undo);
NV_ENTRY int32_t ZelILMoveAntItemToForwardEx(ZelAntItem* item, ZelUndoItem** undo);
NV_ENTRY int32_t ZelILMoveAntItemToTopEx(ZelAntItem* item, ZelUndoItem** undo);
NV_ENTRY int32_t ZelILMoveAntItemToBackwardEx(ZelAntItem* item, ZelUndoItem** undo);
NV_ENTRY int32_t ZelILMoveAntItemToLastEx(ZelAntItem* item, ZelUndoItem** undo);
// A bookmark label's change, recorded, marks its bookmark's two records;
// any other marks the item's annotation-info record.
NV_ENTRY int32_t ZelILSetAntItemRectEx(ZelAntItem* item, POINT origin, const RECT* rect, uint32_t xres, uint32_t yres,
                                       int32_t pageWidth, int32_t pageHeight, uint32_t zoom, ZelUndoItem** undo);
NV_ENTRY int32_t ZelILSetAntItemTextInfoEx(ZelAntItem* item, const char* text, uint32_t textColor,
                                           uint32_t backColor, const LOGFONTA* font, ZelUndoItem** undo);
NV_ENTRY int32_t ZelILSetAntItemTitleEx(ZelAntItem* item, const char* title, ZelUndoItem** undo);
NV_ENTRY int32_t ZelILSetAntItemDrawInfoEx(ZelAntItem* item, int32_t lineStyle, uint32_t lineColor,
                                           int32_t lineWeight, int32_t halftone, uint32_t fillColor,
                                           ZelUndoItem** undo);
NV_ENTRY int32_t ZelILSetAntItemStampInfoEx(ZelAntItem* item, uint32_t transparentColor, int32_t transparentRange,
                                            ZelBmpHandle* bitmap, ZelUndoItem** undo);
NV_ENTRY int32_t ZelILSetAntAreaRectEx(ZelAntInfo* info, const RECT* page, const RECT* area, uint32_t xres,
                                       uint32_t yres, uint32_t zoom, ZelUndoItem** undo);

// By index list (items of one record, top first), into a new undo list; a
// failure part-way releases the records made (the changes made stay).
NV_ENTRY int32_t ZelILDeleteAntItemByIdxEx(ZelIdxInfo* list, ZelIdxInfo** undo);
NV_ENTRY int32_t ZelILAntItemToForwardByIdxEx(ZelIdxInfo* list, ZelIdxInfo** undo);
NV_ENTRY int32_t ZelILAntItemToBackwardByIdxEx(ZelIdxInfo* list, ZelIdxInfo** undo);
NV_ENTRY int32_t ZelILAntItemToTopByIdxEx(ZelIdxInfo* list, ZelIdxInfo** undo);
NV_ENTRY int32_t ZelILAntItemToLastByIdxEx(ZelIdxInfo* list, ZelIdxInfo** undo);
NV_ENTRY int32_t ZelILCutAntItemByIdxEx(ZelIdxInfo* list, ZelAntInfo** clipboard, ZelIdxInfo** undo);
// Copies of the sources on top of the target; the sources stay where they
// are.
NV_ENTRY int32_t ZelILPasteAntItemByIdxEx(ZelAntInfo* target, ZelIdxInfo* list, ZelIdxInfo** pasted,
                                          ZelIdxInfo** undo);

// --- The bookmark writer ------------------------------------------------------------

// A document's bookmarks written anew: the handle keeps the document's
// header and footer, and the bookmarks added replace the stored ones at
// the close.
struct ZelBookmarkHandle {
  ZelAntInfo* bookmarks;  // none until the first is added
  ZelAntInfo* header;
  ZelAntInfo* footer;
  char path[260];
  uint32_t format;
  uint32_t compression;
  uint32_t quality;
  uint32_t pages;
};

NV_ENTRY int32_t ZelILOpenBookmark(const char* path, ZelBookmarkHandle** out);
// Level 1 is the top; a level deeper than the last bookmark's plus one
// opens levels numbered 1.
NV_ENTRY int32_t ZelILAddBookmark(ZelBookmarkHandle* handle, int32_t pageNo, int32_t level, int32_t x, int32_t y,
                                  const char* title);
// Writes the page-0 entry and frees the handle; 1313 when it is not
// written (the handle is freed all the same).
NV_ENTRY int32_t ZelILCloseBookmark(ZelBookmarkHandle* handle);
NV_ENTRY int32_t ZelILDeleteBookmark(ZelBookmarkHandle* handle);
