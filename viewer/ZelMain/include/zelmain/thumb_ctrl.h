#pragma once
// The thumbnail control: the pages of the current image as a grid of
// numbered thumbnails, the current and the selected pages marked, the part
// of the current page the page view shows as a rectangle on its thumbnail.
// The user selects pages, drags them to move or copy them, drags the
// thumbnail size and moves or resizes the visible area; each action goes
// to the parent window as a private message (zelmain/messages.h).
// Controls are the widgets the functions hand out.
#include <plat/export.h>
#include <plat/message.h>
#include <zelcmn/win32.h>

#include <cstdint>

class QWidget;
struct ZelIdxInfo;

// The flags word of ZelThumbInfo: which members a call sets or reads.
namespace zelthumb {
inline constexpr uint32_t ImageList = 0x1;
inline constexpr uint32_t ImageNumber = 0x2;
inline constexpr uint32_t CurrentPage = 0x4;  // set: scrolled into view
inline constexpr uint32_t Zoom = 0x8;
inline constexpr uint32_t ThumbSize = 0x10;
inline constexpr uint32_t VisibleArea = 0x20;
inline constexpr uint32_t ShowImages = 0x40;
inline constexpr uint32_t Selection = 0x80;
inline constexpr uint32_t TopIndex = 0x100;
inline constexpr uint32_t PageMoves = 0x200;
inline constexpr uint32_t CurrentPageInPlace = 0x400;  // set only: not scrolled
inline constexpr uint32_t DisplayMode = 0x800;         // set only
inline constexpr uint32_t Font = 0x1000;
inline constexpr uint32_t AntOnThumbs = 0x2000;
inline constexpr uint32_t Colours = 0x4000;
inline constexpr uint32_t AntMode = 0x8000;
}  // namespace zelthumb

// Colours (COLORREF) in the order of their bits 0x1 to 0x80 in `flags`.
namespace zelthumbcolour {
inline constexpr int Background = 0, ImageFrame = 1, Selected = 2, Current = 3, NumberBack = 4, NumberFrame = 5,
                     DropMark = 6, VisibleArea = 7;
}

struct ZelThumbColors {
  uint32_t colour[8];
  uint32_t flags;
};

// In-process record: the lists are native pointers.  The selection list is
// an index list of page numbers (as pointer-sized integers), ascending;
// the control takes over a list it is given and frees the one it replaces.
struct ZelThumbInfo {
  ZelIdxInfo* imageList;  // ImageList: an index list of image handles
  int32_t imageNumber;    // ImageNumber: from 1
  int32_t currentPage;    // CurrentPage, CurrentPageInPlace: 0 none
  int32_t zoom;           // Zoom: the page view's, 1/100 percent
  int32_t thumbWidth;     // ThumbSize
  int32_t thumbHeight;
  int32_t visibleLeft;  // VisibleArea: pixels of the current page's display image
  int32_t visibleTop;
  int32_t visibleRight;
  int32_t visibleBottom;
  int32_t showImages;      // ShowImages
  ZelIdxInfo* selection;   // Selection
  int32_t topIndex;        // TopIndex: the first thumbnail shown
  int32_t pageMoves;       // PageMoves
  int32_t displayMode;     // DisplayMode: the page view's high-resolution mode
  LOGFONTA font;           // Font: of the page numbers
  int32_t antOnThumbs;     // AntOnThumbs
  ZelThumbColors colours;  // Colours
  int32_t antMode;         // AntMode: the page view's annotation edit mode
  uint32_t flags;
};

// The control, or null (a control that cannot be made is destroyed).
NV_ENTRY QWidget* ZelThumbCtrlCreate(QWidget* parent, const RECT* rect, const ZelThumbInfo* info);
NV_ENTRY void ZelThumbCtrlDelete(QWidget* control);
// 1, or 0 without a control.
NV_ENTRY int32_t ZelThumbCtrlSetInfo(QWidget* control, const ZelThumbInfo* info);
NV_ENTRY int32_t ZelThumbCtrlGetInfo(QWidget* control, ZelThumbInfo* info);
NV_ENTRY int32_t ZelThumbCtrlShow(QWidget* control, int32_t show);
// Marks the layout for recomputing (reload 1) and repaints.
NV_ENTRY int32_t ZelThumbCtrlRefresh(QWidget* control, int32_t reload);
// A new page-index list of the selected pages' page objects, in the
// selection's order (the caller frees it); null without a selection.
NV_ENTRY ZelIdxInfo* ZelThumbCtrlGetSelectedPage(QWidget* control);
NV_ENTRY int32_t ZelThumbCtrlGetSelectedPageCount(QWidget* control);
NV_ENTRY void ZelThumbCtrlSelecteAllPage(QWidget* control);
NV_ENTRY void ZelThumbCtrlCancelSelectedPage(QWidget* control);
NV_ENTRY int32_t ZelThumbCtrlSetRect(QWidget* control, const RECT* rect);
NV_ENTRY int32_t ZelThumbCtrlSetParent(QWidget* control, plat::message::HWND parent);
// Also ZelBmTreeIsVisible: whether the widget is visible; 0 for null.
NV_ENTRY int32_t ZelThumbCtrlIsVisible(QWidget* control);
// 1 drawing on, 0 the present picture kept until then; 0, or -1 without a control.
NV_ENTRY int32_t ZelThumbCtrlEnableDraw(QWidget* control, int32_t on);
