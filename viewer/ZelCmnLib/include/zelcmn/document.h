#pragma once
// The document engine: index lists and undo records, page memory blocks,
// the image file library bridge, the document-access bridge, page-image
// objects and image handles.  Handles are opaque to the viewer program; it
// changes them only through these functions.  Results are 0 or a
// ZelILError code (zelcmn/errors.h) unless a line says otherwise; out
// values are cleared first.
#include <plat/export.h>
#include <scribe/records.h>
#include <zelcmn/win32.h>

#include <cstdint>
#include <string>

struct ZelIdxInfo;
struct ZelUndoItem;
struct ZelImgHandle;
struct ZelPageImg;
struct ZelPageList;
struct ZelAntInfo;
struct ZelBmpHandle;
// A multi-image handle is an index list of image handles that owns them.
using ZelMultiImgHandle = ZelIdxInfo;

// Progress of readers and writers: (first line of the block, lines), and
// (0, 0) when the job stops.
using ZelProgressProc = void (*)(int32_t done, int32_t total);

// Page and thumbnail memory blocks: an II_MEMBLK of kind 3 (global memory)
// or kind 1 (a page file; hFile and hMapping are the suite's memory-block
// handles of scribe/memblk.h, so either library may release them).
using ZelPgImgInfoMem = II_MEMBLK;
using ZelThumbImgInfoMem = II_MEMBLK;

// --- Index lists ---------------------------------------------------------------

NV_ENTRY int32_t ZelILCreateIdxInfo(ZelIdxInfo** out);
NV_ENTRY int32_t ZelILGetIdxItemCount(ZelIdxInfo* list, uint32_t* count);
NV_ENTRY int32_t ZelILGetIdxItem(ZelIdxInfo* list, int32_t position, void** item);
NV_ENTRY int32_t ZelILDeleteIdxItem(ZelIdxInfo* list, int32_t position);
NV_ENTRY int32_t ZelILAddIdxItemToTop(ZelIdxInfo* list, void* item);
NV_ENTRY int32_t ZelILInsertIdxItem(ZelIdxInfo* list, int32_t position, void* item);
NV_ENTRY int32_t ZelILDeleteIdxInfo(ZelIdxInfo* list);
NV_ENTRY int32_t ZelILReplicateIdxInfo(ZelIdxInfo** copy, ZelIdxInfo* list);

// --- Undo records -------------------------------------------------------------
//
// Kinds: 1 page, 2 annotation item, 3 bookmark item, 4 annotation
// information, 5 trash box.  Areas: 0 a page's annotations, 1 header,
// 2 footer, 3 bookmark annotation item.

NV_ENTRY int32_t ZelILCreateUndoList(ZelIdxInfo** out);
NV_ENTRY int32_t ZelILIsValidUndoItem(const void* pointer);
NV_ENTRY int32_t ZelILGetUndoListCount(ZelIdxInfo* list, uint32_t* count);
NV_ENTRY int32_t ZelILGetUndoItem(ZelIdxInfo* list, int32_t position, ZelUndoItem** item);
NV_ENTRY int32_t ZelILAddUndoItemToTop(ZelIdxInfo* list, ZelUndoItem* item);
NV_ENTRY int32_t ZelILAddUndoListToTop(ZelIdxInfo* target, ZelIdxInfo* source);
NV_ENTRY int32_t ZelILUndoEx(ZelImgHandle* image, ZelUndoItem* item);
// Undoes every record from position 1 (the newest) on, then frees the list.
NV_ENTRY int32_t ZelILUndoList(ZelImgHandle* image, ZelIdxInfo* list);
NV_ENTRY int32_t ZelILCancelUndoList(ZelIdxInfo* list);
NV_ENTRY int32_t ZelILDeleteUndoEx(ZelUndoItem* item);
NV_ENTRY int32_t ZelILDeleteUndo(ZelUndoItem* item);
NV_ENTRY int32_t ZelILDeleteUndoIdx(ZelIdxInfo* list);
NV_ENTRY int32_t ZelILGetUndoInfoEx(ZelUndoItem* item, uint32_t* pageNo, uint32_t* kind, uint32_t* operation,
                                    uint32_t* area, void** saved, void** bookmarkItem);
NV_ENTRY int32_t ZelILGetUndoInfo(ZelUndoItem* item, uint32_t* pageNo, uint32_t* kind, uint32_t* operation,
                                  uint32_t* area);
NV_ENTRY int32_t ZelILCreateAntUndoInfo(ZelUndoItem** out, uint32_t operation, ZelAntInfo* info);

// --- Page memory blocks ----------------------------------------------------------

// Layout flags: 0 gives the device-independent bitmap layout (blue-green-red,
// bottom-up).  A file-backed block uses `path` when it is not empty, else a
// new temporary file.
NV_ENTRY int32_t ZelFLib5CreatePgImgInfoMem(ZelPgImgInfoMem* out, int32_t imgType, int32_t width, int32_t height,
                                            int32_t xres, int32_t yres, const RGBQUAD* colors, const void* bits,
                                            int32_t rgbOrder, int32_t topDown, int32_t fileBacked, const char* path);
NV_ENTRY int32_t ZelFLib5CreatePgImgInfoMemIndirect(ZelPgImgInfoMem* out, const II_PGIMGINFO* info, const void* bits,
                                                    int32_t fileBacked, const char* path);
NV_ENTRY int32_t ZelFLib5DeletePgImgInfoMem(ZelPgImgInfoMem* block);
NV_ENTRY int32_t ZelFLib5GetPgImgInfoFromPgImgInfoMem(ZelPgImgInfoMem* block, II_PGIMGINFO* out);
// Null output: the bytes the packed bitmap needs (not an error code).
NV_ENTRY int32_t ZelFLib5GetDibFromPgImgInfoMem(ZelPgImgInfoMem* block, void* out);
NV_ENTRY int32_t ZelFLib5GetDibitsFromPgImgInfoMem(ZelPgImgInfoMem* block, BITMAPINFOHEADER** info, void** bits);
NV_ENTRY int32_t ZelFLib5ConvertImgTypePgImgInfo(II_PGIMGINFO* info, int32_t imgType);
NV_ENTRY int32_t ZelFLib5CreateThumbImgInfoMem(ZelThumbImgInfoMem* out, int32_t imgType, int32_t width, int32_t height,
                                               const RGBQUAD* colors, const void* bitsBlock, int32_t rgbOrder,
                                               int32_t topDown, int32_t fileBacked, const char* path);
NV_ENTRY int32_t ZelFLib5CreateThumbImgInfoMemIndirect(ZelThumbImgInfoMem* out, const II_TMBINFO* info, void* unused,
                                                       int32_t fileBacked, const char* path);
NV_ENTRY int32_t ZelFLib5DeleteThumbImgInfoMem(ZelThumbImgInfoMem* block);
NV_ENTRY int32_t ZelFLib5GetDibitsFromThumbImgInfoMem(ZelThumbImgInfoMem* block, BITMAPINFOHEADER** info,
                                                      void** bits);
// `name` receives the file information's name (256 bytes) when not null.
NV_ENTRY int32_t ZelFLib5LoadPgImgInfoMem(ZelPgImgInfoMem* page, ZelThumbImgInfoMem* thumb, const char* path,
                                          int32_t format, int32_t compression, uint32_t pageNo, int32_t withThumb,
                                          int32_t fileBacked, const char* pagePath, const char* thumbPath,
                                          char* name, ZelProgressProc progress);
NV_ENTRY int32_t ZelFLib5LoadThumbImgInfoMem(ZelThumbImgInfoMem* thumb, const char* path, int32_t format,
                                             int32_t compression, uint32_t pageNo, int32_t fileBacked,
                                             const char* thumbPath, ZelProgressProc progress);

// --- Image file library bridge ---------------------------------------------------

NV_ENTRY int32_t ZelFLib5InitScribe(HWND owner, const char* libraryPath, const char* configPath);
NV_ENTRY void ZelFLib5ExitScribe(void);
NV_ENTRY int32_t ZelFLib5LoadBmpHandle(ZelBmpHandle** out, const char* path, uint32_t page, ZelProgressProc progress);
NV_ENTRY int32_t ZelFLib5LoadBmpHandleEx(ZelBmpHandle** out, const char* path, int32_t format, int32_t compression,
                                         int32_t quality, uint32_t page, ZelProgressProc progress);
NV_ENTRY int32_t ZelFLib5LoadBmpHandleEx2(ZelBmpHandle** out, const char* path, int32_t* format, int32_t* compression,
                                          int32_t* quality, uint32_t page, ZelProgressProc progress);
NV_ENTRY int32_t ZelFLib5LoadThumbBmpHandle(ZelBmpHandle** out, const char* path, uint32_t page, int32_t width,
                                            int32_t height, ZelProgressProc progress);
NV_ENTRY int32_t ZelFLib5LoadThumbBmpHandleEx(ZelBmpHandle** out, const char* path, uint32_t page, int32_t width,
                                              int32_t height, int32_t format, int32_t compression);
NV_ENTRY int32_t ZelFLib5SaveBmpHandle(ZelBmpHandle* bitmap, const char* path);
NV_ENTRY int32_t ZelFLib5SavePageImage(int8_t entry, ScribeAccessParam* access, ZelProgressProc progress);
NV_ENTRY int32_t ZelFLib5SaveZeroPageImage(int8_t entry, ScribeAccessParam* access, ZelProgressProc progress);
NV_ENTRY int32_t ZelFLib5GetPageImgInfo(const char* path, uint32_t page, int32_t* imgType, int32_t* width,
                                        int32_t* height, int32_t* xres, int32_t* yres, uint32_t* imageBytes);
// The annotations of a page as a page record at the resolutions (none,
// result 0, when the page's first group is no page group; 1613 without
// groups).
NV_ENTRY int32_t ZelFLib5GetAnnotationInfo(const char* path, uint32_t pageNo, uint32_t xres, uint32_t yres,
                                           ZelAntInfo** out);
// The common header, footer and bookmark records stored with page 0 (each
// null when the document has none), the header and footer at the given
// resolutions, the bookmarks at 72 dpi.
NV_ENTRY int32_t ZelFLib5GetCommonAnnotationInfo(const char* path, uint32_t xres, uint32_t yres, ZelAntInfo** header,
                                                 ZelAntInfo** footer, ZelAntInfo** bookmarks);
NV_ENTRY int32_t ZelFLib5GetImgInfo(const char* path, int32_t* format, int32_t* compression, int32_t* quality,
                                    uint32_t* pages);

// --- Outside document-access library ----------------------------------------------

NV_ENTRY int32_t ZelFleAcsInit(const char* libraryPath);
NV_ENTRY void ZelFleAcsExit(void);
NV_ENTRY int32_t ZelFleAcsIsConnected(void);
NV_ENTRY int32_t ZelFleAcsOpenInterface(void* context, const char* documentPath);
NV_ENTRY int32_t ZelFleAcsCloseInterface(void);

// --- Start and stop --------------------------------------------------------------

NV_ENTRY int32_t ZelILInit(HWND owner);
NV_ENTRY void ZelILExit(void);

// --- Image handles ---------------------------------------------------------------

NV_ENTRY int32_t ZelILCreateImgHandle(ZelImgHandle** out);
NV_ENTRY int32_t ZelILCreateImgHandleEx(ZelImgHandle** out, const char* path, int32_t documentAccess,
                                        const char* title, const char* keyword, void* reserved);
// 1332: the document was handed to the viewer window (a one-entry list) or
// to the page-list dialog; no image was made.
NV_ENTRY int32_t ZelILCreateImgHandleEx2(ZelImgHandle** out, const char* path, int32_t documentAccess,
                                         const char* title, const char* keyword, void* reserved, const char* caption,
                                         HWND viewer);
NV_ENTRY int32_t ZelILCreateImgHandleWithCmnDialog(const char* initialFolder, ZelImgHandle** out, int32_t option,
                                                   HWND owner);
// The same, giving back in `chosen` (when not null) the file the user chose
// ("" when the dialog was cancelled), so that a caller names it when it
// cannot be opened.
NV_ENTRY int32_t ZelILCreateImgHandleWithCmnDialogNamed(const char* initialFolder, ZelImgHandle** out,
                                                        int32_t option, HWND owner, std::string* chosen);
// The rectangle of the page-list dialog of ".mvpf" lists: read from the
// dialog while one is open, else the one remembered (all 0 until set).
NV_ENTRY void ZelILGetWinRectOfDplg(RECT* out);
// Remembers the rectangle and moves the open page-list dialog there.
NV_ENTRY void ZelILSetWinRectOfDplg(const RECT* rect);
NV_ENTRY int32_t ZelILLoadImgInfo(ZelImgHandle* image, const char* path);
NV_ENTRY int32_t ZelILDeleteImgHandle(ZelImgHandle* image);
NV_ENTRY int32_t ZelILIsImgUpdated(ZelImgHandle* image);

NV_ENTRY int32_t ZelILGetFileFormatType(ZelImgHandle* image, uint32_t* value);
NV_ENTRY int32_t ZelILSetFileFormatType(ZelImgHandle* image, uint32_t value);
NV_ENTRY int32_t ZelILGetCompType(ZelImgHandle* image, uint32_t* value);
NV_ENTRY int32_t ZelILSetCompType(ZelImgHandle* image, uint32_t value);
NV_ENTRY int32_t ZelILGetQuality(ZelImgHandle* image, uint32_t* value);
NV_ENTRY int32_t ZelILSetQuality(ZelImgHandle* image, uint32_t value);
// Texts are at least 261 bytes.
NV_ENTRY int32_t ZelILGetImgFilePath(ZelImgHandle* image, char* out);
NV_ENTRY int32_t ZelILSetImgFilePath(ZelImgHandle* image, const char* path);
NV_ENTRY int32_t ZelILGetImgTitle(ZelImgHandle* image, char* out);
NV_ENTRY int32_t ZelILSetImgTitle(ZelImgHandle* image, const char* title);
NV_ENTRY int32_t ZelILGetImgKeywordName(ZelImgHandle* image, char* out);
NV_ENTRY int32_t ZelILGetPageCount(ZelImgHandle* image, uint32_t* count);
NV_ENTRY int32_t ZelILGetCurrentPageNo(ZelImgHandle* image, uint32_t* page);
NV_ENTRY int32_t ZelILSetCurrentPageNo(ZelImgHandle* image, uint32_t page);

NV_ENTRY int32_t ZelILCreateMultiImageHandle(ZelMultiImgHandle** out, ZelImgHandle* first);
NV_ENTRY int32_t ZelILDeleteMultiImageHandle(ZelMultiImgHandle* handle);
NV_ENTRY int32_t ZelILGetMImgCount(ZelMultiImgHandle* handle, uint32_t* count);
NV_ENTRY int32_t ZelILAddImgToMImg(ZelMultiImgHandle* handle, ZelImgHandle* image);
NV_ENTRY int32_t ZelILGetImgFromMImgByPos(ZelMultiImgHandle* handle, int32_t position, ZelImgHandle** image);
NV_ENTRY int32_t ZelILGetImgFromMImgByPageNo(ZelMultiImgHandle* handle, uint32_t pageNo, ZelImgHandle** image);
NV_ENTRY int32_t ZelILGetPageCountOFMImg(ZelMultiImgHandle* handle, uint32_t* total);
NV_ENTRY int32_t ZelILGetPageImgFromMImgByPageNo(ZelMultiImgHandle* handle, uint32_t pageNo, ZelPageImg** page);

// --- Page files ----------------------------------------------------------------

NV_ENTRY void ZelILSetThumbSize(int32_t width, int32_t height);
NV_ENTRY int32_t ZelILUnmapPageImage(ZelImgHandle* image, int32_t pageNo);
// Trash-box page n's files unmapped and closed (they stay on disk).
NV_ENTRY int32_t ZelILUnmapPageImageInTrashBox(ZelImgHandle* image, int32_t pageNo);
NV_ENTRY int32_t ZelILUnmapAllPageImage(ZelImgHandle* image);
NV_ENTRY int32_t ZelILClearPageImageTempFile(ZelPageImg* page);
NV_ENTRY int32_t ZelILClearAllPageImageTempFile(ZelImgHandle* image, int32_t keepPageNo);
NV_ENTRY int32_t ZelILIsPageImgLoaded(ZelImgHandle* image, int32_t pageNo);
NV_ENTRY int32_t ZelILIsPageImgLoadedInTrashBox(ZelImgHandle* image, int32_t pageNo);
// 1 when page n's thumbnail is made: a document's first page is loaded
// without it, which is made when first asked for.
NV_ENTRY int32_t ZelILIsThumbImgLoaded(ZelImgHandle* image, int32_t pageNo);
// The number of trash-box pages walked.
NV_ENTRY int32_t ZelILResetThumbLoadStat(ZelImgHandle* image);
