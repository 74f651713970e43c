#pragma once
// The private window messages of the viewer's page view (ZelViewerMessages):
// what the page scroll window, the rulers, the zoom scale control, the
// thumbnail control, the bookmark tree and the pan window send to their
// parent and take from it.  A global block passed with a message is
// the sender's, freed when the send returns.
#include <cstdint>

namespace zelmsg {

inline constexpr uint32_t ScaleValueConfirmed = 11026;  // scale value edit to scale control
// Thumbnail control: a page drag left the client area (lParam 1 when at
// most one page is selected), a page drag ended outside it.
inline constexpr uint32_t PageDragLeft = 11032;
inline constexpr uint32_t PageDragOutside = 11033;
// wParam 0, lParam the menu: 4 thumbnails, 12 bookmark tree.
inline constexpr uint32_t ContextMenu = 11034;
// wParam the source (9 page scroll window, 5 scale control), lParam the
// address of five 32-bit words: zoom mode, zoom, 0, 0, zoom anchor.
inline constexpr uint32_t DisplayInfo = 11036;
// Thumbnail control: wParam the address of the clicked point (two 32-bit
// values, display-image pixels, valid during the call), lParam the new
// current page.
inline constexpr uint32_t CurrentPageClicked = 11037;
// To the bookmark tree: lParam a bookmark-info record to rebuild; wParam
// an operation (zelbmtree::) on the bookmark item in lParam; lParam a
// bookmark item whose node is selected.  11045 goes to the page scroll
// window too.
inline constexpr uint32_t BookmarkRebuild = 11042;
inline constexpr uint32_t BookmarkOperation = 11043;
inline constexpr uint32_t BookmarkSelect = 11045;
// Thumbnail control: the selected pages dropped to be moved or copied,
// wParam the page they go before (page count + 1 the end).
inline constexpr uint32_t PagesMove = 11050;
inline constexpr uint32_t PagesCopy = 11051;
// wParam the source (9, 4, 13), lParam the current page (9) or 0: the
// visible area moved.
inline constexpr uint32_t VisibleAreaChanged = 11052;
// Thumbnail control: lParam the new thumbnail size (width = height).
inline constexpr uint32_t ThumbSizeChanged = 11053;
// Pan window: close asked; the caption pressed, moved with the button
// held, released.
inline constexpr uint32_t PanClose = 11055;
inline constexpr uint32_t PanCaptionDown = 11059;
inline constexpr uint32_t PanCaptionMove = 11060;
inline constexpr uint32_t PanCaptionUp = 11061;
inline constexpr uint32_t Painted = 11424;
// Bookmark tree: lParam the bookmark item whose page is to be shown.
inline constexpr uint32_t BookmarkChosen = 11624;

// The annotation editors: the page scroll window's parent takes the undo
// record or list in lParam and owns it from then on (11038 snapshots of
// the annotation editor, 11342 the bookmark editor's records); 11340 a
// bookmark annotation made current (lParam its bookmark item), 11341 one
// placed (wParam 1 insert before, lParam the annotation item); 11081 to
// the frame: in-place text editing began (lParam 1) or ended (0).
inline constexpr uint32_t AntChanged = 11038;
inline constexpr uint32_t TextEditState = 11081;
inline constexpr uint32_t BkAntCurrent = 11340;
inline constexpr uint32_t BkAntPlaced = 11341;
inline constexpr uint32_t BkAntChanged = 11342;
// The page scroll window's mouse: the left button went down (lParam 11
// over an item, else 10), copy and save area requests, a stamp item
// without a stamp double-clicked.
inline constexpr uint32_t LeftButtonDown = 11075;
inline constexpr uint32_t SaveArea = 11072;
inline constexpr uint32_t CopyArea = 11073;
inline constexpr uint32_t LoadStamp = 11048;
inline constexpr int64_t OverItem = 11, NotOverItem = 10;

// The sources in wParam.
inline constexpr uint64_t FromPageScroll = 9;
inline constexpr uint64_t FromScaleCtrl = 5;
inline constexpr uint64_t FromThumbCtrl = 4;
inline constexpr uint64_t FromPanWnd = 13;

// The context menus of zelmsg::ContextMenu.
inline constexpr int64_t ThumbMenu = 4;
inline constexpr int64_t BookmarkTreeMenu = 12;

}  // namespace zelmsg
