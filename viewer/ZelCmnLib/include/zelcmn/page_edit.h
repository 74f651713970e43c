#pragma once
// Editing the pages of an image: asking for a page, adding, inserting,
// replicating, moving and removing pages, the trash box, and page-index
// lists (index lists of pages that never own them).  With an out undo
// record the change can be undone (ZelILUndoEx); without one no record is
// made.
#include <plat/export.h>
#include <zelcmn/document.h>

#include <cstdint>

NV_ENTRY int32_t ZelILGetPageImg(ZelImgHandle* image, int32_t pageNo, ZelPageImg** out, void* reserved);
// A copy of the page (of this image, another or none) at the end, or at n
// (before flag set) or n + 1; past the end appends.
NV_ENTRY int32_t ZelILAddPageImg(ZelImgHandle* image, ZelPageImg* page, ZelUndoItem** undo, void* reserved);
NV_ENTRY int32_t ZelILInsertPageImg(ZelImgHandle* image, ZelPageImg* page, int32_t n, int32_t before,
                                    ZelUndoItem** undo);
// A copy of page `pageNo` of the document at the path, or of page 1 of the
// one chosen in the open dialog (1311 when it is cancelled), at the end.
// A page made from a packed DIB (BITMAPINFOHEADER, colour table, bits),
// appended or inserted at n (before set) or n + 1; 1337 for no DIB.
NV_ENTRY int32_t ZelILAddPageImgFormDib(ZelImgHandle* image, const void* dib, ZelUndoItem** undo);
NV_ENTRY int32_t ZelILInsertPageImgFormDib(ZelImgHandle* image, int32_t n, int32_t before, const void* dib,
                                           ZelUndoItem** undo);
NV_ENTRY int32_t ZelILAddPageImgFromFile(ZelImgHandle* image, const char* path, int32_t pageNo, ZelUndoItem** undo);
NV_ENTRY int32_t ZelILAddPageImgFromFileWithCmnDlg(ZelImgHandle* image, const char* initialFolder, int32_t option,
                                                   HWND owner, ZelUndoItem** undo);
NV_ENTRY int32_t ZelILReplicatePageImg(ZelImgHandle* image, int32_t pageNo, ZelUndoItem** undo, void* reserved);
// The page ends at the target position (1 to the page count).
NV_ENTRY int32_t ZelILMovePageImg(ZelImgHandle* image, int32_t from, int32_t to, ZelUndoItem** undo);
// The page itself to the end of its image's trash box (a page of no image
// is destroyed).  No undo record is made: the trash box holds the page.
NV_ENTRY int32_t ZelILDeletePageImage(ZelPageImg* page, ZelUndoItem** undo);
NV_ENTRY int32_t ZelILIsHighResMode(ZelPageImg* page);

// Recorded in undo lists (undone newest record first; a null list pointer
// releases the records at once, the edit standing).  The bookmark flag
// takes the page's bookmarks along: into the tree for a replicated page's
// copy, to the page's new place for a move.
NV_ENTRY int32_t ZelILReplicatePageImgEx(ZelImgHandle* image, int32_t pageNo, int32_t bookmarks, ZelIdxInfo** undo,
                                         void* reserved);
NV_ENTRY int32_t ZelILMovePageImgEx(ZelImgHandle* image, int32_t from, int32_t to, int32_t bookmarks,
                                    ZelIdxInfo** undo);
// The page leaves the document, a copy of it going to trash position 1;
// bookmarks of other pages below its bookmarks move up in front of them,
// its own bookmarks go.
NV_ENTRY int32_t ZelILTrashPageImage(ZelImgHandle* image, int32_t pageNo, ZelIdxInfo** undo, void* reserved);
// A copy of trash page n at the end of the pages, its bookmarks at the top
// of the tree; the trash entry goes.
NV_ENTRY int32_t ZelILUndelPageImgEx(ZelImgHandle* image, int32_t n, ZelIdxInfo** undo);

// The trash box; an empty one answers 1103.
NV_ENTRY int32_t ZelILGetDelPageCount(ZelImgHandle* image, uint32_t* count);
NV_ENTRY int32_t ZelILGetDelPageImg(ZelImgHandle* image, int32_t n, ZelPageImg** out);
// Trash page n itself to the end of the pages (back to n when that fails).
NV_ENTRY int32_t ZelILUndelPageImg(ZelImgHandle* image, int32_t n);
NV_ENTRY int32_t ZelILKillPageImg(ZelImgHandle* image);

NV_ENTRY int32_t ZelILCreatePageImgIdx(ZelIdxInfo** out);
NV_ENTRY int32_t ZelILDeletePageImgIdx(ZelIdxInfo* list);
NV_ENTRY int32_t ZelILAddPageImgToIdx(ZelIdxInfo* list, ZelPageImg* page);
NV_ENTRY int32_t ZelILGetPageImgIdxItemCount(ZelIdxInfo* list, uint32_t* count);
NV_ENTRY int32_t ZelILGetPageImgFromIdx(ZelIdxInfo* list, int32_t position, ZelPageImg** page);
// Leaves a valid list as it is.
NV_ENTRY int32_t ZelILSortPageImgIdx(ZelIdxInfo* list, int32_t order);
NV_ENTRY int32_t ZelILGetPageNoFromPageImg(ZelPageImg* page, uint32_t* pageNo);
