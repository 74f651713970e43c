#pragma once
// The ruler window: a thin strip along the top or the left edge of its
// parent with ticks and numbers in millimetres, inches or image pixels for
// the page shown beside it.  Rulers are the widgets the functions hand out.
#include <plat/export.h>
#include <zelcmn/win32.h>

#include <cstddef>
#include <cstdint>

class QWidget;

// Flags of ZelRulerInfo.  Reading with Unit gives the orientation too.
namespace zelruler {
inline constexpr uint32_t Orientation = 0x1;
inline constexpr uint32_t Unit = 0x2;
inline constexpr uint32_t Origin = 0x4;
inline constexpr uint32_t Extent = 0x8;
inline constexpr uint32_t Resolution = 0x10;
inline constexpr uint32_t Zoom = 0x20;
inline constexpr uint32_t Font = 0x40;
inline constexpr int32_t Horizontal = 0, Vertical = 1;
inline constexpr int32_t Millimetres = 0, Inches = 1, Pixels = 2;
}  // namespace zelruler

struct ZelRulerInfo {
  int32_t orientation;  // 0 horizontal, 1 vertical
  int32_t unit;         // 0 mm, 1 inch, any other image pixels
  int32_t origin;       // the page's edge, in ruler pixels after the ruler's base
  int32_t extent;       // the length over which ticks are drawn
  int32_t xResolution;
  int32_t yResolution;
  int32_t zoom;  // 1/100 percent
  LOGFONTA font;
  uint32_t flags;
};
static_assert(sizeof(ZelRulerInfo) == 92 && offsetof(ZelRulerInfo, flags) == 88, "ZelRulerInfo layout");

NV_ENTRY QWidget* ZelRulerCreateWin(QWidget* parent, int32_t orientation, int32_t unit, int32_t origin,
                                    int32_t extent, int32_t xResolution, int32_t yResolution, int32_t zoom,
                                    const LOGFONTA* font);
NV_ENTRY QWidget* ZelRulerCreateWinEx(QWidget* parent, const ZelRulerInfo* info);
// Destroys the window and the object (any widget; nothing for null).
NV_ENTRY int32_t ZelRulerDeleteWin(QWidget* window);
NV_ENTRY int32_t ZelPanCtrlDelete(QWidget* window);
NV_ENTRY void ZelRulerResize(QWidget* ruler);
NV_ENTRY void ZelRulerGetClientRectInParent(QWidget* ruler, RECT* out);
NV_ENTRY int32_t ZelRulerRedraw(QWidget* ruler, int32_t unit, int32_t origin, int32_t extent, int32_t xResolution,
                                int32_t yResolution, int32_t zoom);
NV_ENTRY int32_t ZelRulerIsVisible(QWidget* ruler);
NV_ENTRY int32_t ZelRulerShow(QWidget* ruler, int32_t show);
NV_ENTRY int32_t ZelRulerSetFont(QWidget* ruler, const LOGFONTA* font);
NV_ENTRY int32_t ZelRulerGetInfo(QWidget* ruler, ZelRulerInfo* info);
NV_ENTRY int32_t ZelRulerSetInfo(QWidget* ruler, const ZelRulerInfo* info);
