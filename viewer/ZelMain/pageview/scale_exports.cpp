// The ZelScaleCtrl exports and the window operations exported under
// several names.
#include <plat/export.h>
#include <plat/ui/window_handle.h>
#include <zelmain/scale_ctrl.h>

#include <QWidget>

#include "scale_ctrl.h"

using zelmain::CZelScaleCtrl;
using zelmain::scaleCtrlOf;

namespace {

// Works on any widget, which lets the scale, thumb and pan exports share it. The rectangle is in
// the parent's coordinates, and a reversed one gives size 0 instead of a negative size.
int32_t moveWindow(QWidget* w, const RECT* rect) {
  if (!w || !rect) return 0;
  w->setGeometry(rect->left, rect->top, std::max(0, rect->right - rect->left), std::max(0, rect->bottom - rect->top));
  w->update();
  return 1;
}

int32_t reparent(QWidget* w, plat::message::HWND parent) {
  QWidget* to = plat::ui::widgetOf(parent);
  if (!w || !to) return 0;
  // setParent hides a widget, so it has to be shown again afterwards. isHidden is asked rather
  // than isVisible, because the latter is also false when merely an ancestor is hidden.
  const bool shown = !w->isHidden();
  w->setParent(to);
  if (shown) w->show();
  return 1;
}

}  // namespace

NV_ENTRY int32_t ZelScaleCtrlCreate(QWidget* parent, const RECT* rect, const ZelScaleInfo* info, QWidget** out) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    // Cleared before the other checks, so a caller never reads an old pointer after a failure.
    if (out) *out = nullptr;
    if (!out || !parent) return 0;
    auto* c = new CZelScaleCtrl(parent);
    if (rect) moveWindow(c, rect);
    if (info) c->SetInfo(*info);
    // SetInfo lays out only when it gets a font, and Qt holds back resize events of hidden
    // widgets, so the children are placed here before the control is shown.
    c->LayOut();
    c->show();
    *out = c;
    return 1;
  });
}

NV_ENTRY void ZelScaleCtrlDelete(QWidget* control) {
  // Another widget becomes null in scaleCtrlOf, and deleting null does nothing.
  plat::guardedEntry([&] { delete scaleCtrlOf(control); });
}

// size must have room for two values, width then height. On failure the width is 0 and the height
// is left as it was.
NV_ENTRY int32_t ZelScaleCtrlGetNeedSize(QWidget* control, int32_t* size) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    if (size) size[0] = 0;
    CZelScaleCtrl* c = scaleCtrlOf(control);
    if (!c || !size) return 0;
    c->NeedSize(size[0], size[1]);
    return 1;
  });
}

NV_ENTRY int32_t ZelScaleCtrlGetInfo(QWidget* control, ZelScaleInfo* info) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    CZelScaleCtrl* c = scaleCtrlOf(control);
    if (!c || !info) return 0;
    c->GetInfo(*info);
    return 1;
  });
}

NV_ENTRY int32_t ZelScaleCtrlSetInfo(QWidget* control, const ZelScaleInfo* info) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    CZelScaleCtrl* c = scaleCtrlOf(control);
    if (!c || !info) return 0;
    c->SetInfo(*info);
    return 1;
  });
}

// Does not ask for a scale control, so the two exports below can pass their own windows.
NV_ENTRY int32_t ZelScaleCtrlSetPos(QWidget* control, const RECT* rect) {
  return plat::guardedEntry<int32_t>(0, [&] { return moveWindow(control, rect); });
}
NV_ENTRY int32_t ZelThumbCtrlSetRect(QWidget* control, const RECT* rect) { return ZelScaleCtrlSetPos(control, rect); }
NV_ENTRY int32_t ZelPanCtrlSetRect(QWidget* control, const RECT* rect) { return ZelScaleCtrlSetPos(control, rect); }

NV_ENTRY int32_t ZelScaleCtrlSetParent(QWidget* control, plat::message::HWND parent) {
  return plat::guardedEntry<int32_t>(0, [&] { return reparent(control, parent); });
}
NV_ENTRY int32_t ZelBmTreeWndSetParent(QWidget* control, plat::message::HWND parent) {
  return ZelScaleCtrlSetParent(control, parent);
}
