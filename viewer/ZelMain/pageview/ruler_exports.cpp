// The ZelRuler exports over the ruler window.
#include <plat/export.h>
#include <zelmain/ruler.h>

#include "ruler_wnd.h"

using zelmain::CZelRulerWnd;
using zelmain::rulerOf;

namespace {

// Creates the ruler hidden and sets it up before show, so the first paint already has its values
// and place. Place is called here as well because SetInfo places the ruler only when it takes an
// orientation. The parent owns the new widget, as with any Qt child.
QWidget* createRuler(QWidget* parent, const ZelRulerInfo& info) {
  if (!parent) return nullptr;
  auto* r = new CZelRulerWnd(parent);
  r->SetInfo(info);
  r->Place();
  r->show();
  return r;
}

}  // namespace

NV_ENTRY QWidget* ZelRulerCreateWin(QWidget* parent, int32_t orientation, int32_t unit, int32_t origin,
                                    int32_t extent, int32_t xResolution, int32_t yResolution, int32_t zoom,
                                    const LOGFONTA* font) {
  return plat::guardedEntry<QWidget*>(nullptr, [&] {
    ZelRulerInfo info{orientation, unit, origin, extent, xResolution, yResolution, zoom, {}, 0x3F};
    if (font) {
      info.font = *font;
      info.flags |= zelruler::Font;
    }
    return createRuler(parent, info);
  });
}

NV_ENTRY QWidget* ZelRulerCreateWinEx(QWidget* parent, const ZelRulerInfo* info) {
  return plat::guardedEntry<QWidget*>(nullptr, [&] {
    // With a null info no flag is set, so SetInfo takes nothing and the ruler keeps its initial
    // values: vertical, zoom 10000 and extent 0, which paints the frame without a scale.
    ZelRulerInfo none{};
    return createRuler(parent, info ? *info : none);
  });
}

// Deletes the widget whatever its class, which lets ZelPanCtrlDelete share it. Null is accepted
// and also returns 1.
NV_ENTRY int32_t ZelRulerDeleteWin(QWidget* window) {
  return plat::guardedEntry<int32_t>(0, [&] {
    delete window;
    return 1;
  });
}

NV_ENTRY int32_t ZelPanCtrlDelete(QWidget* window) { return ZelRulerDeleteWin(window); }

// Place reads the parent's current size, so call this after the parent has been resized.
NV_ENTRY void ZelRulerResize(QWidget* ruler) {
  plat::guardedEntry([&] {
    if (CZelRulerWnd* r = rulerOf(ruler)) r->Place();
  });
}

NV_ENTRY void ZelRulerGetClientRectInParent(QWidget* ruler, RECT* out) {
  plat::guardedEntry([&] {
    if (!out) return;
    *out = RECT{};
    // Right and bottom are exclusive: a horizontal ruler in a parent 400 wide gives 0, 0, 400, 18.
    // For a widget that is no ruler the rectangle stays zero.
    if (CZelRulerWnd* r = rulerOf(ruler)) *out = RECT{r->x(), r->y(), r->x() + r->width(), r->y() + r->height()};
  });
}

NV_ENTRY int32_t ZelRulerRedraw(QWidget* ruler, int32_t unit, int32_t origin, int32_t extent, int32_t xResolution,
                                int32_t yResolution, int32_t zoom) {
  return plat::guardedEntry<int32_t>(0, [&] {
    CZelRulerWnd* r = rulerOf(ruler);
    if (!r) return 0;
    ZelRulerInfo info{0, unit, origin, extent, xResolution, yResolution, zoom, {}, 62};
    return r->SetInfo(info);
  });
}

NV_ENTRY int32_t ZelRulerIsVisible(QWidget* ruler) {
  return plat::guardedEntry<int32_t>(0, [&] {
    CZelRulerWnd* r = rulerOf(ruler);
    return r && r->isVisible() ? 1 : 0;
  });
}

// Returns the visibility before the call, not success; 0 also stands for a widget that is no
// ruler.
NV_ENTRY int32_t ZelRulerShow(QWidget* ruler, int32_t show) {
  return plat::guardedEntry<int32_t>(0, [&] {
    CZelRulerWnd* r = rulerOf(ruler);
    if (!r) return 0;
    const int32_t was = r->isVisible() ? 1 : 0;
    r->setVisible(show != 0);
    return was;
  });
}

NV_ENTRY int32_t ZelRulerSetFont(QWidget* ruler, const LOGFONTA* font) {
  return plat::guardedEntry<int32_t>(0, [&] {
    CZelRulerWnd* r = rulerOf(ruler);
    if (!r || !font) return 0;
    ZelRulerInfo info{};
    info.font = *font;
    // With the font flag alone, the zeros in the other fields never reach the ruler.
    info.flags = zelruler::Font;
    return r->SetInfo(info);
  });
}

// The caller sets info->flags beforehand, since they choose which fields GetInfo fills.
NV_ENTRY int32_t ZelRulerGetInfo(QWidget* ruler, ZelRulerInfo* info) {
  return plat::guardedEntry<int32_t>(0, [&] {
    CZelRulerWnd* r = rulerOf(ruler);
    if (!r || !info) return 0;
    r->GetInfo(*info);
    return 1;
  });
}

NV_ENTRY int32_t ZelRulerSetInfo(QWidget* ruler, const ZelRulerInfo* info) {
  return plat::guardedEntry<int32_t>(0, [&] {
    CZelRulerWnd* r = rulerOf(ruler);
    return r && info ? r->SetInfo(*info) : 0;
  });
}
