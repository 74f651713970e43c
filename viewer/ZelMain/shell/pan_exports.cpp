// The ZelPanCtrl exports (ZelPanCtrlSetRect and ZelPanCtrlDelete are the
// window operations of several names).
#include <plat/export.h>
#include <zelmain/pan_ctrl.h>

#include <QWidget>

#include "geometry.h"
#include "pan_wnd.h"

using zelmain::CZelPanWnd;
using zelmain::panWndOf;

// Null rectangles count as empty ones, and without a parent nothing is created. The values of
// `info` go in before the window is shown, so its first paint already has the image and page. As a
// child widget the window is deleted with `parent`.
NV_ENTRY QWidget* ZelPanCtrlCreate(QWidget* parent, const char* caption, const RECT* floating, const RECT* docked,
                                   int32_t mode, int32_t visible, const ZelPanInfo* info) {
  return plat::guardedEntry<QWidget*>(nullptr, [&]() -> QWidget* {
    if (!parent) return nullptr;
    const RECT none{};
    auto* w = new CZelPanWnd(parent, mode, floating ? *floating : none, docked ? *docked : none);
    if (caption) w->setWindowTitle(QString::fromUtf8(caption));
    if (info) w->SetInfo(*info);
    w->setVisible(visible != 0);
    return w;
  });
}

NV_ENTRY int32_t ZelPanCtrlSetInfo(QWidget* pan, const ZelPanInfo* info) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    CZelPanWnd* w = panWndOf(pan);
    if (!w || !info) return 0;
    w->SetInfo(*info);
    return 1;
  });
}

// The flags in `info` are read, not written: the caller sets the flag of each value it wants, and
// the other fields stay as they were.
NV_ENTRY int32_t ZelPanCtrlGetInfo(QWidget* pan, ZelPanInfo* info) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    CZelPanWnd* w = panWndOf(pan);
    if (!w || !info) return 0;
    w->GetInfo(*info);
    return 1;
  });
}

NV_ENTRY int32_t ZelPanCtrlGetRect(QWidget* pan, RECT* out) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    CZelPanWnd* w = panWndOf(pan);
    if (!w || !out) return 0;
    // Both forms report screen coordinates, so a docked window's origin is mapped. Right and
    // bottom are sums because QRect::right() is one less: left 10 and width 200 give 210, not 209.
    const QRect g = w->isWindow() ? w->geometry() : QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    *out = RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    return 1;
  });
}

NV_ENTRY int32_t ZelPanCtrlRefresh(QWidget* pan) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    CZelPanWnd* w = panWndOf(pan);
    if (!w) return 0;
    w->Refresh();
    return 1;
  });
}

NV_ENTRY int32_t ZelPanCtrlSwitchMode(QWidget* pan, const RECT* rect, int32_t mode) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    CZelPanWnd* w = panWndOf(pan);
    if (!w || !rect) return 0;
    return w->SwitchMode(*rect, mode) ? 1 : 0;
  });
}
