// The ZelThumbCtrl exports.
#include <plat/export.h>
#include <zelmain/bm_tree.h>
#include <zelmain/scale_ctrl.h>
#include <zelmain/thumb_ctrl.h>

#include <QWidget>

#include "thumb_ctrl_wnd.h"

using zelmain::CZelThumbCtrl;
using zelmain::thumbCtrlOf;

// The control gets its rectangle and settings while hidden and is shown last. Both rect and info
// may be null; without a parent nothing is created. The parent owns the control, so it goes when
// the parent is destroyed.
NV_ENTRY QWidget* ZelThumbCtrlCreate(QWidget* parent, const RECT* rect, const ZelThumbInfo* info) {
  return plat::guardedEntry<QWidget*>(nullptr, [&]() -> QWidget* {
    if (!parent) return nullptr;
    auto* c = new CZelThumbCtrl(parent);
    if (rect) c->setGeometry(rect->left, rect->top, std::max(0, rect->right - rect->left),
                             std::max(0, rect->bottom - rect->top));
    if (info) c->SetInfo(*info);
    c->show();
    return c;
  });
}

NV_ENTRY void ZelThumbCtrlDelete(QWidget* control) {
  // A widget that is no thumb control is left alone.
  plat::guardedEntry([&] { delete thumbCtrlOf(control); });
}

NV_ENTRY int32_t ZelThumbCtrlSetInfo(QWidget* control, const ZelThumbInfo* info) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    CZelThumbCtrl* c = thumbCtrlOf(control);
    if (!c || !info) return 0;
    c->SetInfo(*info);
    return 1;
  });
}

NV_ENTRY int32_t ZelThumbCtrlGetInfo(QWidget* control, ZelThumbInfo* info) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    CZelThumbCtrl* c = thumbCtrlOf(control);
    if (!c || !info) return 0;
    c->GetInfo(*info);
    return 1;
  });
}

NV_ENTRY int32_t ZelThumbCtrlShow(QWidget* control, int32_t show) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    CZelThumbCtrl* c = thumbCtrlOf(control);
    if (!c) return 0;
    // Only the value 1 shows the control; others, 2 or -1 for instance, hide it. The result tells
    // that the control was found, not whether it was visible before.
    c->setVisible(show == 1);
    return 1;
  });
}

NV_ENTRY int32_t ZelThumbCtrlRefresh(QWidget* control, int32_t reload) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    CZelThumbCtrl* c = thumbCtrlOf(control);
    if (!c) return 0;
    // The layout is marked before the repaint is requested, so that the coming paint finds the
    // mark. With reload 0 the control is just painted again with the layout it has.
    if (reload) c->MarkLayoutDirty();
    c->update();
    return 1;
  });
}

// Null is returned for a widget that is no thumb control.
NV_ENTRY ZelIdxInfo* ZelThumbCtrlGetSelectedPage(QWidget* control) {
  return plat::guardedEntry<ZelIdxInfo*>(nullptr, [&]() -> ZelIdxInfo* {
    CZelThumbCtrl* c = thumbCtrlOf(control);
    return c ? c->SelectedPages() : nullptr;
  });
}

NV_ENTRY int32_t ZelThumbCtrlGetSelectedPageCount(QWidget* control) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    CZelThumbCtrl* c = thumbCtrlOf(control);
    // A result of 0 means either that nothing is selected or that the widget is no thumb control.
    return c ? c->SelectedCount() : 0;
  });
}

NV_ENTRY void ZelThumbCtrlSelecteAllPage(QWidget* control) {
  plat::guardedEntry([&] {
    if (CZelThumbCtrl* c = thumbCtrlOf(control)) c->SelectAll();
  });
}

NV_ENTRY void ZelThumbCtrlCancelSelectedPage(QWidget* control) {
  plat::guardedEntry([&] {
    if (CZelThumbCtrl* c = thumbCtrlOf(control)) c->CancelSelection();
  });
}

// The shared export moves any widget and shows it again if it was not hidden, so no check for a
// thumb control is made here.
NV_ENTRY int32_t ZelThumbCtrlSetParent(QWidget* control, plat::message::HWND parent) {
  return ZelScaleCtrlSetParent(control, parent);
}

NV_ENTRY int32_t ZelThumbCtrlIsVisible(QWidget* control) {
  // Asks Qt alone, without a check of the class, so the bookmark tree's export can share it. The
  // answer is 0 while an ancestor is hidden.
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t { return control && control->isVisible() ? 1 : 0; });
}
NV_ENTRY int32_t ZelBmTreeIsVisible(QWidget* tree) { return ZelThumbCtrlIsVisible(tree); }

NV_ENTRY int32_t ZelThumbCtrlEnableDraw(QWidget* control, int32_t on) {
  return plat::guardedEntry<int32_t>(-1, [&]() -> int32_t {
    CZelThumbCtrl* c = thumbCtrlOf(control);
    // Failure is -1 here instead of 0, which keeps it apart from a result of 0 from EnableDraw.
    return c ? c->EnableDraw(on != 0) : -1;
  });
}
