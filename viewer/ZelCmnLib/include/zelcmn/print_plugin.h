#pragma once
// Printing pages and running plug-in applications through the common
// sub-routine library.  Results are 0 or a ZelILError code (1502 while the
// library is not bound); progress is (position, total), (0, 0) at the end.
#include <plat/export.h>
#include <zelcmn/document.h>
#include <zelcmn/win32.h>

#include <cstdint>

// The print dialog (kind 1 a page range, 2 one document, 3 the selection);
// 1311 when cancelled.
NV_ENTRY int32_t ZelILOpenPrintDlg(HWND owner, int32_t kind, uint32_t pageCount, uint32_t* first, uint32_t* last);
// Pages first to last (all for first 0) as one job, at a standard paper's
// size with `paper` when a page is near one; 1314 when the print routine
// refuses a page (the job is aborted).  The current page is kept.
NV_ENTRY int32_t ZelILPrintImage(ZelImgHandle* image, const char* jobName, uint32_t first, uint32_t last,
                                 int32_t paper, ZelProgressProc progress);
NV_ENTRY int32_t ZelILPrintPageList(ZelIdxInfo* list, const char* jobName, int32_t paper, ZelProgressProc progress);
// The print dialog over the image's pages, then the range chosen; a
// cancelled dialog prints nothing and answers 0.
NV_ENTRY int32_t ZelILPrintImgInfoWithCmnDlg(HWND owner, ZelImgHandle* image, const char* jobName, int32_t paper,
                                             ZelProgressProc progress);
// A rectangle of one page as a job of one page.
NV_ENTRY int32_t ZelILPrintSelectArea(ZelImgHandle* image, int32_t pageNo, const RECT* rect, int32_t reserved,
                                      const char* jobName, ZelProgressProc progress);
NV_ENTRY int32_t ZelILOpenPrintSetDlg(HWND owner);
NV_ENTRY int32_t ZelILAbortPrint(void);
// Non-zero while a print job of the library runs.
NV_ENTRY int32_t ZelILGetPrintStatus(void);

NV_ENTRY int32_t ZelILCreatePluginWnd(HWND* out, HWND parent, const RECT* rect, uint32_t id, uint32_t base);
NV_ENTRY int32_t ZelILDestroyPluginWnd(void);
NV_ENTRY int32_t ZelILResizePluginWnd(const RECT* rect);
NV_ENTRY int32_t ZelILSetTrashBoxStat(int32_t state);
NV_ENTRY int32_t ZelILGetPluginAppCount(void);
NV_ENTRY int32_t ZelILGetPlugInAppName(uint32_t n, char* buffer, uint32_t size);
NV_ENTRY int32_t ZelILOpenPluginSetupDlg(HWND owner);
// 1 when plug-in n may run on that many pages (mode 0: only when the check
// answered 1), else 0; a library without the check lets it run.
NV_ENTRY int32_t ZelILExectionCheckPluginApp(uint32_t n, uint32_t documents, uint32_t* pages, int32_t mode);
// Runs plug-in n on the listed pages (none: without pages).  With the
// take-back flag, the pages it changed and their annotations come back
// into the image, recorded at the head of the undo list: the caller's
// (*undo), a new one (*undo null) or one released at the end (undo null).
// 1318 when the plug-in failed or a page did not come back, 1323 when a
// page was not prepared.
NV_ENTRY int32_t ZelILExecPluginAppByIdx(uint32_t n, ZelIdxInfo* pages, ZelIdxInfo** undo, int32_t takeBack,
                                         ZelProgressProc progress);
// The same over every page of the image; 1318 only when the plug-in failed.
NV_ENTRY int32_t ZelILExecPluginAppByImg(uint32_t n, ZelImgHandle* image, ZelIdxInfo** undo, int32_t takeBack,
                                         ZelProgressProc progress);
