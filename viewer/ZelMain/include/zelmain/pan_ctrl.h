#pragma once
// The pan window: the whole current page reduced to fit, with a frame on
// the part the page view shows.  The user moves the frame, drags its
// corners to zoom or clicks beside it to centre it there; each action goes
// to the owner window as a private message (zelmain/messages.h).  Docked it
// is a child with its own caption strip (grip bars and a close button),
// floating a tool window; it switches between the two keeping its content.
// Pan windows are the widgets the functions hand out.
#include <plat/export.h>
#include <zelcmn/win32.h>

#include <bit>
#include <cstddef>
#include <cstdint>

class QWidget;

namespace zelpan {
inline constexpr uint32_t Image = 0x01;
inline constexpr uint32_t Page = 0x02;
inline constexpr uint32_t Zoom = 0x04;
inline constexpr uint32_t Visible = 0x10;
inline constexpr uint32_t ImageSource = 0x20;  // set only
inline constexpr uint32_t Annotations = 0x40;
// Modes of ZelPanCtrlCreate and SwitchMode.
inline constexpr int32_t Floating = 1, Docked = 0;
}  // namespace zelpan

// 40 bytes, 32-bit little-endian fields; the image is its record handle
// (zelmain/record_handles.h).
static_assert(std::endian::native == std::endian::little, "the record's fields are little-endian");
#pragma pack(push, 1)
struct ZelPanInfo {
  uint32_t image;  // Image
  int32_t page;    // Page, from 1
  int32_t zoom;    // Zoom: the page view's, 1/100 percent
  int32_t visibleLeft;  // Visible: page pixels
  int32_t visibleTop;
  int32_t visibleRight;
  int32_t visibleBottom;
  int32_t imageSource;  // ImageSource: the page-bitmap calls' choice of picture
  int32_t annotations;  // Annotations: 1 draws the page's annotations
  uint32_t flags;
};
#pragma pack(pop)
static_assert(sizeof(ZelPanInfo) == 40 && offsetof(ZelPanInfo, visibleLeft) == 12 &&
                  offsetof(ZelPanInfo, imageSource) == 28 && offsetof(ZelPanInfo, flags) == 36,
              "ZelPanInfo layout");

// The window, or null.  `floating` and `docked` are the rectangles of the
// two forms (the floating one in screen coordinates).
NV_ENTRY QWidget* ZelPanCtrlCreate(QWidget* parent, const char* caption, const RECT* floating, const RECT* docked,
                                   int32_t mode, int32_t visible, const ZelPanInfo* info);
// 1, or 0 without a window.
NV_ENTRY int32_t ZelPanCtrlSetInfo(QWidget* pan, const ZelPanInfo* info);
NV_ENTRY int32_t ZelPanCtrlGetInfo(QWidget* pan, ZelPanInfo* info);
NV_ENTRY int32_t ZelPanCtrlGetRect(QWidget* pan, RECT* out);
NV_ENTRY int32_t ZelPanCtrlRefresh(QWidget* pan);
// Moves and sizes the window (1, or 0 without one); destroys it.
NV_ENTRY int32_t ZelPanCtrlSetRect(QWidget* pan, const RECT* rect);
NV_ENTRY int32_t ZelPanCtrlDelete(QWidget* pan);
// The other form at the rectangle (1), or 0 with the window kept.
NV_ENTRY int32_t ZelPanCtrlSwitchMode(QWidget* pan, const RECT* rect, int32_t mode);
