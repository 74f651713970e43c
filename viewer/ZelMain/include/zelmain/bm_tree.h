#pragma once
// The bookmark tree: the bookmark items of the current image as a tree,
// one node per item, built lazily (a node's children on its first
// expansion).  A click on a node asks the parent to show the bookmark's
// page (message 11624); the owner keeps the tree in step with edits of the
// bookmarks by messages 11042 (rebuild a record's nodes), 11043 (retitle,
// insert, delete, move or expand one item's node) and 11045 (select an
// item's node).  Trees are the widgets the functions hand out.
#include <plat/export.h>
#include <plat/message.h>
#include <zelcmn/win32.h>

#include <cstdint>

class QWidget;
struct ZelBkItem;
struct ZelImgHandle;

namespace zelbmtree {
// The operations of message 11043.
inline constexpr uint64_t Retitle = 1, Insert = 2, Delete = 3, Move = 4, Expand = 5;
}  // namespace zelbmtree

// The tree, or null; `parent` is a window handle.
NV_ENTRY QWidget* ZelBmTreeCreateWnd(plat::message::HWND parent, const RECT* rect, int32_t parameter);
NV_ENTRY plat::message::HWND ZelBmTreeGetHwnd(QWidget* tree);
NV_ENTRY int32_t ZelBmTreeChangeWndSize(QWidget* tree, const RECT* rect);
// 0 with the selected node's item (0 when none is selected), -2 when the
// tree has no nodes, -1 (item 0) without a tree.
NV_ENTRY int32_t ZelBmTreeGetCurrentBkItem(QWidget* tree, ZelBkItem** item);
// 0, or -1 without a tree.
NV_ENTRY int32_t ZelBmTreeSetImageHandle(QWidget* tree, ZelImgHandle* image);
NV_ENTRY void ZelBmTreeWndRedraw(QWidget* tree);
NV_ENTRY void ZelBmTreeWndShow(QWidget* tree, int32_t show);
// 1, or 0 without a tree.
NV_ENTRY int32_t ZelBmTreeSetFont(QWidget* tree, const LOGFONTA* font);
NV_ENTRY int32_t ZelBmTreeIsVisible(QWidget* tree);
// 1, or 0 without a tree or parent.
NV_ENTRY int32_t ZelBmTreeWndSetParent(QWidget* tree, plat::message::HWND parent);
