#pragma once
// The zoom scale control: a numeric edit of the zoom in percent, a "%"
// label and a slider, reporting each zoom the user chooses to its parent
// (zelmsg::DisplayInfo from zelmsg::FromScaleCtrl).  Zooms are in 1/100
// percent.  Controls are the widgets the functions hand out.
#include <plat/export.h>
#include <plat/message.h>
#include <zelcmn/win32.h>

#include <cstddef>
#include <cstdint>

class QWidget;

namespace zelscale {
inline constexpr uint32_t Position = 0x1;
inline constexpr uint32_t Maximum = 0x2;
inline constexpr uint32_t Minimum = 0x4;
inline constexpr uint32_t Font = 0x10;
// The children's control numbers.
inline constexpr int EditId = 11024;
inline constexpr int SliderId = 11025;
}  // namespace zelscale

struct ZelScaleInfo {
  int32_t position;
  int32_t maximum;
  int32_t minimum;
  int32_t reserved;  // taken with the position, not used
  LOGFONTA font;     // set only
  uint32_t flags;
};
static_assert(sizeof(ZelScaleInfo) == 80 && offsetof(ZelScaleInfo, flags) == 76, "ZelScaleInfo layout");

// 1 with the control in *out, else 0 with null there.
NV_ENTRY int32_t ZelScaleCtrlCreate(QWidget* parent, const RECT* rect, const ZelScaleInfo* info, QWidget** out);
NV_ENTRY void ZelScaleCtrlDelete(QWidget* control);
NV_ENTRY int32_t ZelScaleCtrlGetNeedSize(QWidget* control, int32_t* size);
NV_ENTRY int32_t ZelScaleCtrlGetInfo(QWidget* control, ZelScaleInfo* info);
NV_ENTRY int32_t ZelScaleCtrlSetInfo(QWidget* control, const ZelScaleInfo* info);
// Any widget: moved to (left, top, width, height) and repainted.
NV_ENTRY int32_t ZelScaleCtrlSetPos(QWidget* control, const RECT* rect);
NV_ENTRY int32_t ZelThumbCtrlSetRect(QWidget* control, const RECT* rect);
NV_ENTRY int32_t ZelPanCtrlSetRect(QWidget* control, const RECT* rect);
// Any widget: given the window of the handle as its parent.
NV_ENTRY int32_t ZelScaleCtrlSetParent(QWidget* control, plat::message::HWND parent);
NV_ENTRY int32_t ZelBmTreeWndSetParent(QWidget* control, plat::message::HWND parent);
