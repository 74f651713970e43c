#pragma once
// The library's page windows: the page window of one document ("ZelDdePageWnd",
// a card with the page number or thumbnail, a page field and the previous
// and next buttons) speaking the viewer command protocol over DDE or as
// window messages to its owner; the page list window ("ZelDdePageListWnd")
// of many page windows, filled from a .mvpf list; and the page list dialog
// ("ZelDdePageListDlg") that holds one.  The pointers are the handles the
// callers keep; rectangles are in the parent's client coordinates (the
// dialog's in screen coordinates).
#include <plat/export.h>
#include <zelcmn/win32.h>

#include <cstdint>

namespace zel::pagewnd {
class PageWindow;
class PageListWindow;
class PageListDialog;
}  // namespace zel::pagewnd
using ZelDdePageWnd = zel::pagewnd::PageWindow;
using ZelDdePageListWnd = zel::pagewnd::PageListWindow;
using ZelDdePageListDlg = zel::pagewnd::PageListDialog;

inline constexpr int ZEL_PAGE_NO_WINDOW = 2001;       // a page window cannot be created
inline constexpr int ZEL_PAGE_NO_LIST_WINDOW = 2002;  // the page list window or dialog cannot be created
inline constexpr int ZEL_PAGE_LIST_NOT_OPENED = 2003;  // the .mvpf list cannot be opened
inline constexpr int ZEL_PAGE_LIST_NO_COUNT = 2004;    // the list's records cannot be counted
inline constexpr int ZEL_PAGE_BAD_REPLY = 2005;        // a page count from the viewer out of range

NV_ENTRY int32_t ZelGuiCreateDdePageWnd(ZelDdePageWnd** out, HWND owner, const char* service, const RECT* rect,
                                        int32_t bar, uint32_t messageBase);
NV_ENTRY HWND ZelGuiDpwGetWnd(ZelDdePageWnd* window);
NV_ENTRY int32_t ZelGuiDpwLoadImage(ZelDdePageWnd* window, const char* document);
NV_ENTRY int32_t ZelGuiDpwSetPageJumpList(ZelDdePageWnd* window, const char* jumpText);

NV_ENTRY int32_t ZelGuiCreateDdePageListWnd(ZelDdePageListWnd** out, HWND parent, const char* service,
                                            const RECT* rect, int32_t layoutMode);
NV_ENTRY int32_t ZelGuiDplAddDpw(ZelDdePageListWnd* list, const char* document, const char* jumpText);
NV_ENTRY int32_t ZelGuiDplSetRect(ZelDdePageListWnd* list, const RECT* rect);
NV_ENTRY int32_t ZelGuiDplOpenMvpf(ZelDdePageListWnd* list, const char* path);

NV_ENTRY int32_t ZelGuiCreateDdePageListDlg(ZelDdePageListDlg** out, HWND owner, const char* service,
                                            const RECT* rect, int32_t child);
NV_ENTRY int32_t ZelGuiDplgOpenMvpf(ZelDdePageListDlg* dialog, const char* path);
NV_ENTRY void ZelGuiCloseDdePageListDlg(ZelDdePageListDlg* dialog);
NV_ENTRY RECT* ZelGuiDplgGetWinRect(ZelDdePageListDlg* dialog, RECT* out);
NV_ENTRY void ZelGuiDplgSetWinRect(ZelDdePageListDlg* dialog, const RECT* rect);
