// The ZelPageScroll exports over the page scroll window.
#include <plat/export.h>
#include <plat/ui/window_handle.h>
#include <zelmain/page_scroll.h>

#include "page_scroll_wnd.h"

using zelmain::CZelPageScrollWnd;
using zelmain::pageScrollOf;

// Returns 0 with the new window in *out, or -1 when out or parent is null or handleOf yields
// nothing for the window, which is then deleted here.
NV_ENTRY int32_t ZelPageScrollCreateWnd(QWidget* parent, const RECT* rect, int32_t appMode,
                                        const ZelPageScrollInfo* info, QWidget** out) {
  return plat::guardedEntry<int32_t>(-1, [&]() -> int32_t {
    // Cleared ahead of the checks, so a caller that gets -1 finds null rather than an old pointer.
    if (out) *out = nullptr;
    if (!out || !parent) return -1;
    auto* w = new CZelPageScrollWnd(parent, appMode);
    if (!plat::ui::handleOf(w)) {
      delete w;
      return -1;
    }
    // Right and bottom are exclusive edges, and an inverted rectangle collapses: left 50 with
    // right 20 gives width 0.
    if (rect) w->setGeometry(rect->left, rect->top, std::max(0, rect->right - rect->left),
                             std::max(0, rect->bottom - rect->top));
    w->show();
    // Comes after the geometry because SetInfo works out fit zooms and the view from the client
    // size. A 0 from it does not fail the creation.
    if (info) w->SetInfo(*info);
    *out = w;
    return 0;
  });
}

NV_ENTRY void ZelPageScrollResize(QWidget* window, const RECT* rect) {
  plat::guardedEntry([&] {
    // A window that pageScrollOf does not resolve, or a null rect, makes the call do nothing.
    if (CZelPageScrollWnd* w = pageScrollOf(window); w && rect) w->ResizeTo(*rect);
  });
}

NV_ENTRY int32_t ZelPageScrollGetZoomMode(QWidget* window, int32_t* zoomMode, int32_t* zoom) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    CZelPageScrollWnd* w = pageScrollOf(window);
    if (!w) return 0;
    // Both locals start without a value and rely on GetZoomMode to fill them. Either output
    // pointer may be null.
    int32_t m, z;
    w->GetZoomMode(m, z);
    if (zoomMode) *zoomMode = m;
    if (zoom) *zoom = z;
    return 1;
  });
}

NV_ENTRY int32_t ZelPageScrollGetImageRect(QWidget* window, RECT* out) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    CZelPageScrollWnd* w = pageScrollOf(window);
    if (!w) return 0;
    // The result is 1 even when out is null.
    if (out) *out = w->ImageRect();
    return 1;
  });
}

NV_ENTRY int32_t ZelPageScrollRedraw(QWidget* window) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    CZelPageScrollWnd* w = pageScrollOf(window);
    return w ? w->Redraw() : 0;
  });
}

NV_ENTRY int32_t ZelPageScrollRedrawForAnt(QWidget* window) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    CZelPageScrollWnd* w = pageScrollOf(window);
    return w ? w->RedrawForAnt() : 0;
  });
}

NV_ENTRY int32_t ZelPageScrollSetStampHandle(QWidget* window, void* stamp) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    CZelPageScrollWnd* w = pageScrollOf(window);
    if (!w) return 0;
    w->SetStampHandle(stamp);
    return 1;
  });
}

NV_ENTRY int32_t ZelPageScrollGetResolution(QWidget* window, int32_t* xDpi, int32_t* yDpi) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    CZelPageScrollWnd* w = pageScrollOf(window);
    if (!w) return 0;
    zelmain::CZelPageDisplay* d = w->Display();
    // The page record is loaded only with an image, a page from 1 up and drawing enabled;
    // otherwise the resolution already held is reported.
    if (d && d->Image() && d->Page() > 0 && w->DrawEnabled()) d->LoadPageInfo();
    if (xDpi) *xDpi = d ? d->Info().xDpi : 0;
    if (yDpi) *yDpi = d ? d->Info().yDpi : 0;
    return 1;
  });
}

NV_ENTRY int32_t ZelPageScrollGetHighResolution(QWidget* window) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    CZelPageScrollWnd* w = pageScrollOf(window);
    if (!w) return 0;
    // A window without a display answers 1, while an unresolved window answers 0.
    return w->Display() ? w->Display()->HighResolution() : 1;
  });
}

NV_ENTRY int32_t ZelPageScrollIsGrayMode(QWidget* window) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    CZelPageScrollWnd* w = pageScrollOf(window);
    return w && w->Display() ? w->Display()->GrayMode() : 0;
  });
}

NV_ENTRY int32_t ZelPageScrollGetSpeedMode(QWidget* window) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    CZelPageScrollWnd* w = pageScrollOf(window);
    if (!w) return 0;
    return w->Display() ? w->Display()->SpeedMode() : 1;
  });
}

NV_ENTRY int32_t ZelPageScrollSetInfo(QWidget* window, const ZelPageScrollInfo* info) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    CZelPageScrollWnd* w = pageScrollOf(window);
    // 0 stands for an unresolved window, a null record, or a SetInfo that stopped at a refused
    // annotation field.
    return w && info ? w->SetInfo(*info) : 0;
  });
}

NV_ENTRY int32_t ZelPageScrollGetInfo(QWidget* window, ZelPageScrollInfo* info) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    CZelPageScrollWnd* w = pageScrollOf(window);
    // The record goes both ways: its flags must be set by the caller, since they choose the fields
    // GetInfo fills.
    return w && info ? w->GetInfo(*info) : 0;
  });
}

NV_ENTRY int32_t ZelPageScrollEnableDraw(QWidget* window, int32_t on) {
  return plat::guardedEntry<int32_t>(-1, [&]() -> int32_t {
    CZelPageScrollWnd* w = pageScrollOf(window);
    // An unresolved window gives -1 here, not the 0 of the getters.
    return w ? w->EnableDraw(on != 0) : -1;
  });
}

NV_ENTRY int32_t ZelPageScrollEnable(QWidget* window, int32_t on) {
  return plat::guardedEntry<int32_t>(-1, [&]() -> int32_t {
    CZelPageScrollWnd* w = pageScrollOf(window);
    if (!w) return -1;
    // Qt withholds mouse and keyboard input from a disabled widget; this is separate from
    // EnableDraw.
    w->setEnabled(on != 0);
    return 0;
  });
}
