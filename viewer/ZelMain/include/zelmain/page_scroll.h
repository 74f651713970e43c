#pragma once
// The page scroll window: the current page of a document at a zoom, single
// or in a continuous strip of pages, scrolled, painted through one
// off-screen surface, reporting zoom and visible-area changes to its parent
// window (zelmain/messages.h).  Windows are the widgets the functions hand
// out (QWidget pointers); null or another kind of widget fails with the
// function's failure value.
#include <plat/export.h>
#include <zelcmn/colour.h>
#include <zelcmn/settings.h>
#include <zelcmn/win32.h>

#include <cstddef>
#include <cstdint>

class QWidget;
struct ZelImgHandle;

// The flags word of ZelPageScrollInfo: which members a call sets or reads.
namespace zelpsi {
inline constexpr uint32_t Image = 0x1;
inline constexpr uint32_t Page = 0x2;
inline constexpr uint32_t Zoom = 0x4;
inline constexpr uint32_t EditorScale = 0x8;
inline constexpr uint32_t Visible = 0x10;
inline constexpr uint32_t HighResolution = 0x40;
inline constexpr uint32_t SpeedMode = 0x80;
inline constexpr uint32_t GrayMode = 0x100;
inline constexpr uint32_t AntEditAllowed = 0x200;
inline constexpr uint32_t Preview = 0x400;
inline constexpr uint32_t Margins = 0x800;
inline constexpr uint32_t ColourManagement = 0x1000;
inline constexpr uint32_t Continuous = 0x2000;
inline constexpr uint32_t DefaultAntInfo = 0x4000;
inline constexpr uint32_t GrayZoomLimit = 0x8000;
inline constexpr uint32_t AntEditMode = 0x10000;
inline constexpr uint32_t DefaultFont = 0x20000;
}  // namespace zelpsi

// Zoom modes and the anchors of a fixed zoom.
namespace zelzoom {
inline constexpr int32_t Fixed = 0, FitWidth = 1, FitHeight = 2, FitPage = 3, ActualSize = 4;
inline constexpr int32_t Centre = 1, BottomRight = 2, BottomLeft = 3, TopLeft = 4, TopRight = 5;
}  // namespace zelzoom

// The correction preview: kind 0 none, 1 tone, 2 colour, 3 edge, 4 noise,
// 5 rotation (tenths of a degree), 6 black and white; 27 words.
#pragma pack(push, 4)
struct ZelPreviewInfo {
  int32_t kind;
  int32_t tone[10];    // (a1, b1) .. (a5, b5)
  int32_t colour[6];   // (a1, b1) .. (a3, b3)
  int32_t edge[2];
  int32_t noise;
  double rotation;
  int32_t bw[5];       // t1 .. t5
};
#pragma pack(pop)
static_assert(sizeof(ZelPreviewInfo) == 108 && offsetof(ZelPreviewInfo, rotation) == 80, "ZelPreviewInfo layout");

// In-process record: the image handle and the default attributes are
// native pointers.
struct ZelPageScrollInfo {
  ZelImgHandle* image;         // Image
  int32_t page;                // Page, from 1
  int32_t zoom;                // Zoom: 1/100 percent
  int32_t zoomMode;            // Zoom
  int32_t zoomAnchor;          // Zoom, set only
  int32_t editorScale[2];      // EditorScale
  int32_t visibleLeft;         // Visible: get the area in image pixels,
  int32_t visibleTop;          //   set the point to bring into view
  int32_t visibleRight;        //   (get only)
  int32_t visibleBottom;       //   (get only)
  int32_t positionMode;        // Visible, set only: 1 centre, 2 bottom-right, 3 bottom-left, 5 top-right, else top-left
  int32_t reserved1[4];
  int32_t highResolution;      // HighResolution: non-zero the full-resolution image
  int32_t speedMode;           // SpeedMode
  int32_t grayMode;            // GrayMode
  int32_t antEditAllowed;      // AntEditAllowed
  int32_t continuous;          // Continuous
  int32_t reserved2;
  ZelPreviewInfo preview;      // Preview, set only
  int32_t reserved3;
  int32_t margin[2];           // Margins: horizontal, vertical
  ZelCmmInfo cmm;              // ColourManagement, set only
  ZelDefAntInfo* defaultAnt;   // DefaultAntInfo: 13 records, kinds 1 to 13
  int32_t grayZoomLimit;       // GrayZoomLimit
  int32_t antEditMode;         // AntEditMode
  LOGFONTA defaultFont;        // DefaultFont
  uint32_t defaultTextColour;  // DefaultFont
  uint32_t flags;
};

// 0, or -1 with the out window null.
NV_ENTRY int32_t ZelPageScrollCreateWnd(QWidget* parent, const RECT* rect, int32_t appMode,
                                        const ZelPageScrollInfo* info, QWidget** out);
NV_ENTRY void ZelPageScrollResize(QWidget* window, const RECT* rect);
NV_ENTRY int32_t ZelPageScrollGetZoomMode(QWidget* window, int32_t* zoomMode, int32_t* zoom);
NV_ENTRY int32_t ZelPageScrollGetImageRect(QWidget* window, RECT* out);
NV_ENTRY int32_t ZelPageScrollRedraw(QWidget* window);
NV_ENTRY int32_t ZelPageScrollRedrawForAnt(QWidget* window);
NV_ENTRY int32_t ZelPageScrollSetStampHandle(QWidget* window, void* stamp);
NV_ENTRY int32_t ZelPageScrollGetResolution(QWidget* window, int32_t* xDpi, int32_t* yDpi);
NV_ENTRY int32_t ZelPageScrollGetHighResolution(QWidget* window);
NV_ENTRY int32_t ZelPageScrollIsGrayMode(QWidget* window);
NV_ENTRY int32_t ZelPageScrollGetSpeedMode(QWidget* window);
NV_ENTRY int32_t ZelPageScrollSetInfo(QWidget* window, const ZelPageScrollInfo* info);
NV_ENTRY int32_t ZelPageScrollGetInfo(QWidget* window, ZelPageScrollInfo* info);
NV_ENTRY int32_t ZelPageScrollEnableDraw(QWidget* window, int32_t on);
NV_ENTRY int32_t ZelPageScrollEnable(QWidget* window, int32_t on);

// The page view's editing: mouse modes (1 pan, 2 selection area, 3
// annotation editing, 4 bookmark editing, 6 copy-area and 7 save-area
// tools; others refused with -1), the active editor's selection
// operations, clip modes (0 none, 1 copy area, 2 save area) and the
// selection area.  Unless stated, -1 for a null window and 0 on success.
struct ZelBkItem;
NV_ENTRY int32_t ZelImgSetImageInfo(QWidget* window, ZelImgHandle* image, int32_t page, void* stamp, int32_t zoom,
                                    int32_t highRes, int32_t* editorScale);
NV_ENTRY void ZelImgUnloadImage(QWidget* window);
NV_ENTRY int32_t ZelImgGetEditMode(QWidget* window, int32_t* mode);
NV_ENTRY int32_t ZelImgSetEditMode(QWidget* window, int32_t mouseMode);
NV_ENTRY int32_t ZelImgGetEditItemType(QWidget* window, int32_t* kind);
NV_ENTRY int32_t ZelImgStartCreationAnnotation(QWidget* window, int32_t kind);
NV_ENTRY int32_t ZelImgCancelAntEdit(QWidget* window);
NV_ENTRY int32_t ZelImgGetCountSelectAntItem(QWidget* window, int32_t* count);
NV_ENTRY int32_t ZelILIsExistCopyAnt(QWidget* window);
NV_ENTRY int32_t ZelImgGetSelectedAntItemType(QWidget* window);
NV_ENTRY int32_t ZelImgSetSelectedAntItemProperty(QWidget* window);
NV_ENTRY int32_t ZelImgSetSelectedAntDrawProperty(QWidget* window);
NV_ENTRY int32_t ZelImgSetSelectedAntTextProperty(QWidget* window);
NV_ENTRY int32_t ZelImgDeleteSelectedAnt(QWidget* window);
NV_ENTRY int32_t ZelImgCutSelectedAnt(QWidget* window);
NV_ENTRY int32_t ZelImgCopySelectedAnt(QWidget* window);
NV_ENTRY int32_t ZelImgPasteSelectedAnt(QWidget* window);
NV_ENTRY int32_t ZelImgIsClippingArea(QWidget* window);
NV_ENTRY int32_t ZelImgGetClippingArea(QWidget* window, RECT* out);
NV_ENTRY int32_t ZelImgReleaseClippingArea(QWidget* window);
NV_ENTRY int32_t ZelImgUnselectAntItem(QWidget* window);
NV_ENTRY int32_t ZelImgMoveAntItemToForward(QWidget* window);
NV_ENTRY int32_t ZelImgMoveAntItemToTop(QWidget* window);
NV_ENTRY int32_t ZelImgMoveAntItemToBackward(QWidget* window);
NV_ENTRY int32_t ZelImgMoveAntItemToLast(QWidget* window);
NV_ENTRY int32_t ZelImgSetViewMode(QWidget* window, int32_t mode);
NV_ENTRY int32_t ZelImgGetViewMode(QWidget* window, int32_t* mode);
NV_ENTRY int32_t ZelImgGetBookmarkStat(QWidget* window, int32_t* state);
NV_ENTRY int32_t ZelImgGetCurrentBkItem(QWidget* window, ZelBkItem** item);
NV_ENTRY int32_t ZelImgCreateBookmark(QWidget* window);
NV_ENTRY int32_t ZelImgGetAntTypeAtPos(QWidget* window, int32_t* kind);
NV_ENTRY int32_t ZelImgSelectAllAntItem(QWidget* window);
NV_ENTRY int32_t ZelImgSetClipMode(QWidget* window, int32_t mode);
NV_ENTRY int32_t ZelImgIsTextAttrSelectedAnt(QWidget* window);
NV_ENTRY int32_t ZelImgEditTextSelectedAnt(QWidget* window);
