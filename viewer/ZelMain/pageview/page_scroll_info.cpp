// The page scroll window's info record, zoom requests, the high-resolution
// change and positioning.
#include <plat/ui/metrics.h>
#include <plat/ui/scroll_bar.h>

#include <cstring>

#include "page_library.h"
#include "page_scroll_wnd.h"

namespace zelmain {

namespace {

// Held in 64 bits so that the fit arithmetic, which multiplies lengths by 10000, is not done in
// 32.
constexpr int64_t kInfoVBar = plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CXVSCROLL);
constexpr int64_t kInfoHBar = plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CYHSCROLL);

// A length on the axis of the lower resolution stretched by the ratio.
int64_t stretched(int64_t v, int64_t high, int64_t low) { return (v * high * 10 / low + 5) / 10; }

}  // namespace

int32_t CZelPageScrollWnd::PageCount() const {
  uint32_t count = 0;
  // The library is not asked without an image; a missing image and a failed query both count as 0
  // pages.
  if (!display_->Image() || pageLibrary().pageCount(display_->Image(), &count) != 0) return 0;
  return clamp32(count);
}

// continuous_ is only the requested setting. A one-page image is still treated as a single page,
// so layout decisions must ask here and not read the flag.
bool CZelPageScrollWnd::ContinuousInForce() const { return continuous_ && PageCount() > 1; }

// x and y are window pixels at the current zoom, and the size is the client area's. Nothing is
// repainted here; callers set layoutNeeded_ themselves.
void CZelPageScrollWnd::SetView(int32_t x, int32_t y) {
  display_->SetViewRect(sized(x, y, ClientWidth(), ClientHeight()));
}

// The negative origin leaves the margin free before the page: with margins of 10 the page corner
// lies 10 pixels inside the window.
void CZelPageScrollWnd::PutViewAtTopLeft() { SetView(-marginX_, -marginY_); }

// A fit mode applied again passes zoom 0, which is never the current one,
// so that the zoom is computed afresh.
void CZelPageScrollWnd::ApplyZoom(int32_t mode, int32_t z, int32_t anchor, bool explicitRequest) {
  CZelPageDisplay& d = *display_;
  // Without a page there is no size to fit, so the mode and zoom are just stored, with no layout
  // or notice.
  if (!d.Image() || d.Page() == 0) {
    d.SetZoom(z);
    zoomMode_ = mode;
    return;
  }
  d.LoadPageInfo();
  // z0 stays raw for comparisons, while zs is at least 1 because it is used as a divisor.
  const int64_t z0 = d.Zoom(), zs = std::max<int64_t>(z0, 1);
  const int64_t rx = d.Info().xDpi, ry = d.Info().yDpi;
  // The thickness of a bar now showing is added back, so a fit starts from the same area whether
  // or not the bars are visible.
  const int64_t cw = ClientWidth() + (vbar_->isHidden() ? 0 : kInfoVBar);
  const int64_t ch = ClientHeight() + (hbar_->isHidden() ? 0 : kInfoHBar);
  const bool strip = ContinuousInForce();
  int64_t w = d.Info().width, h = d.Info().height;
  // Inside the strip a fit that was not asked for explicitly uses the slot, whose size is in
  // pixels of the old zoom. A slot of 820 with margins of 10 at zoom 5000 gives 800 * 10000 / 5000
  // = 1600.
  if (strip && !explicitRequest) {
    w = int64_t(slotWidth_ - 2 * marginX_) * 10000 / zs;
    h = int64_t(slotHeight_ - 2 * marginY_) * 10000 / zs;
  }
  const int64_t aw = strip ? cw - 2 * marginX_ - kInfoVBar : cw - marginX_;
  const int64_t ah = strip ? ch - 2 * marginY_ - kInfoHBar : ch - marginY_;
  if (mode == zoomMode_ && z == z0 && z != 0) return;
  // Set before the checks below, so a request that ends early, such as Fixed with zoom 0, still
  // switches the mode.
  zoomMode_ = mode;
  if (mode == zelzoom::Fixed) {
    // A zoom that is not positive, or an unknown anchor, keeps the zoom.
    if (z == z0 || z <= 0) return;
    int32_t ox, oy;
    d.ViewOrigin(ox, oy);
    const int64_t sx = ClientWidth(), sy = ClientHeight();
    // Offsets go back to unzoomed units through zs and then to the new zoom. With origin 100,
    // client size 400 and zoom 10000 to 20000, centre gives 600 - 200 = 400, far gives 200 + 800 -
    // 400 = 600 and near gives 200.
    auto centre = [&](int64_t o, int64_t s) { return int64_t(zoomed((o + s / 2) * 10000 / zs, z)) - s / 2; };
    auto far = [&](int64_t o, int64_t s) {
      return int64_t(zoomed(o * 10000 / zs, z)) + zoomed(s * 10000 / zs, z) - s;
    };
    auto near = [&](int64_t o) { return int64_t(zoomed(o * 10000 / zs, z)); };
    int64_t nx, ny;
    switch (anchor) {
      case zelzoom::Centre: nx = centre(ox, sx), ny = centre(oy, sy); break;
      case zelzoom::BottomRight: nx = far(ox, sx), ny = far(oy, sy); break;
      case zelzoom::BottomLeft: nx = near(ox), ny = far(oy, sy); break;
      case zelzoom::TopLeft: nx = near(ox), ny = near(oy); break;
      case zelzoom::TopRight: nx = far(ox, sx), ny = near(oy); break;
      default: return;
    }
    // The new origin was computed from the old one, so the zoom may change now. This path sends no
    // NotifyZoom.
    d.SetZoom(z);
    SetView(clamp32(nx), clamp32(ny));
    layoutNeeded_ = true;
    return;
  }
  int64_t zoom = z0;
  const bool single = !strip;
  switch (mode) {
    case zelzoom::FitWidth:
      if (aw < 1 || w < 1) return;
      // The axis with the lower resolution has wider pixels and is stretched to match: 800 wide at
      // 100 by 200 dpi counts as 1600.
      if (rx > 0 && ry > 0 && rx < ry) w = stretched(w, ry, rx);
      // Zoom is in ten-thousandths: 800 available pixels for a width of 1600 give 5000.
      zoom = aw * 10000 / w;
      // Room for the vertical bar when the page will need it.
      if (single && zoomed(h, zoom) >= ah && aw > kInfoVBar) zoom = (aw * 10000 - kInfoVBar * 10000) / w;
      break;
    case zelzoom::FitHeight:
      if (ah < 1 || h < 1) return;
      if (rx > 0 && ry > 0 && ry < rx) h = stretched(h, rx, ry);
      zoom = ah * 10000 / h;
      // A page too wide at this zoom brings up the horizontal bar, which takes height. With 600
      // available, height 1000 and a bar of 20, 6000 drops to 5800.
      if (single && zoomed(w, zoom) > aw && ah > kInfoHBar) zoom = (ah * 10000 - kInfoHBar * 10000) / h;
      break;
    case zelzoom::FitPage:
      if (aw < 1 || ah < 1 || w < 1 || h < 1) return;
      if (rx > 0 && ry > 0 && rx < ry) {
        w = stretched(w, ry, rx);
      } else if (rx > 0 && ry > 0 && ry < rx) {
        h = stretched(h, rx, ry);
      }
      // The stretching has to come first, as h < w compares the corrected sizes.
      zoom = fitZoom(w, h, aw, ah, h < w);
      break;
    case zelzoom::ActualSize:
      // The resolution is a divisor below. The larger one is used: 96 logical dpi against 192
      // gives 5000.
      if (rx == 0 || ry == 0) return;
      zoom = int64_t(logicalDpiX()) * 10000 / std::max(rx, ry);
      break;
    default: return;
  }
  // An unchanged zoom stops here, so no view move, layout or notice follows.
  if (zoom == z0 || zoom <= 0) return;
  // The part of the page at the view's top-left corner stays there: the
  // offsets were window pixels of the old zoom.
  int32_t ox, oy;
  d.ViewOrigin(ox, oy);
  d.SetZoom(clamp32(zoom));
  // zs still holds the old zoom after SetZoom, which is what turns the old offsets back into page
  // units.
  SetView(zoomed(int64_t(ox) * 10000 / zs, zoom), zoomed(int64_t(oy) * 10000 / zs, zoom));
  layoutNeeded_ = true;
  NotifyZoom(mode, clamp32(zoom));
}

void CZelPageScrollWnd::ChangeHighResolution(int32_t value) {
  CZelPageDisplay& d = *display_;
  if (value == d.HighResolution()) return;
  d.LoadPageInfo();
  // When the page does not pass PageInHighResolution, only the setting is stored and the zoom and
  // view stay.
  if (!d.PageInHighResolution()) return d.SetHighResolution(value);
  // Read before SetHighResolution, because the second LoadPageInfo refreshes the record.
  const int64_t r0 = d.Info().xDpi ? d.Info().xDpi : 1;
  d.SetHighResolution(value);
  d.LoadPageInfo();
  const int64_t r1 = d.Info().xDpi;
  if (r0 == r1 || r1 <= 0) return;
  // A fit mode is recomputed from the reloaded page record instead of being scaled by the ratio.
  if (zoomMode_ != zelzoom::Fixed) return ApplyZoom(zoomMode_, 0, zelzoom::Centre, true);
  // The page keeps its size on the screen.
  const int32_t z = d.Zoom(), zoom = clamp32(r0 * z / r1);
  // Going from 200 to 400 dpi turns zoom 10000 into 5000: twice the pixels at half the scale.
  if (zoom == z) return;
  int32_t ox, oy;
  d.ViewOrigin(ox, oy);
  d.SetZoom(zoom);
  // The page covers the same window pixels as before, so the origin is reused unscaled.
  SetView(ox, oy);
  layoutNeeded_ = true;
  NotifyZoom(0, zoom);
}

// The order of the blocks matters: margins come first because views and fits use them, and the
// zoom precedes the visible position, which is converted with it. A result of 0 does not undo the
// fields already applied.
int CZelPageScrollWnd::SetInfo(const ZelPageScrollInfo& in) {
  const uint32_t f = in.flags;
  CZelPageDisplay& d = *display_;
  bool changed = false;
  auto refit = [&] {
    // A zoom in the same record replaces the refit, since it is applied further down.
    if (!(f & zelpsi::Zoom) && zoomMode_ != zelzoom::Fixed) ApplyZoom(zoomMode_, 0, zelzoom::Centre, true);
  };
  if (f & zelpsi::Margins) {
    marginX_ = in.margin[0];
    marginY_ = in.margin[1];
  }
  if (f & zelpsi::Image) {
    d.SetImage(in.image);
    RefreshEditors();
    ClearNeighbours();
    // A new image without a page number starts at page 1; otherwise the Page block does the
    // positioning and refit.
    if (!(f & zelpsi::Page)) {
      d.SetPage(1);
      PutViewAtTopLeft();
      refit();
    }
    layoutNeeded_ = changed = true;
  }
  if (f & zelpsi::Page) {
    d.SetPage(in.page);
    PutViewAtTopLeft();
    refit();
    layoutNeeded_ = changed = true;
  }
  if (f & zelpsi::Zoom) {
    ApplyZoom(in.zoomMode, in.zoom, in.zoomAnchor, true);
    changed = true;
  }
  if (f & zelpsi::EditorScale) {
    editorScale_[0] = in.editorScale[0];
    editorScale_[1] = in.editorScale[1];
  }
  if (f & zelpsi::Visible) {
    // The given point is put at the view's centre (1), bottom right (2), bottom left (3), top
    // right (5) or else top left. In mode 2, x 1000 at zoom 5000 with a client width of 300 gives
    // 500 - 300 = 200.
    const int64_t z = std::max(d.Zoom(), 1);
    const int64_t x = in.visibleLeft, y = in.visibleTop, w = ClientWidth(), h = ClientHeight();
    int64_t nx, ny;
    switch (in.positionMode) {
      case 1: nx = zoomed(x - (w * 10000 / z) / 2, z), ny = zoomed(y - (h * 10000 / z) / 2, z); break;
      case 2: nx = zoomed(x, z) - w, ny = zoomed(y, z) - h; break;
      case 3: nx = zoomed(x, z), ny = zoomed(y, z) - h; break;
      case 5: nx = zoomed(x, z) - w, ny = zoomed(y, z); break;
      default: nx = zoomed(x, z), ny = zoomed(y, z); break;
    }
    SetView(clamp32(nx), clamp32(ny));
    layoutNeeded_ = changed = true;
  }
  if (f & zelpsi::HighResolution) {
    ChangeHighResolution(in.highResolution);
    changed = true;
  }
  // The neighbouring pages of the strip must look like the main one; only the first aboveCount_
  // and belowCount_ entries are visited.
  auto toAll = [&](auto apply) {
    apply(d);
    for (int k = 0; k < aboveCount_; ++k) apply(*above_[size_t(k)]);
    for (int k = 0; k < belowCount_; ++k) apply(*below_[size_t(k)]);
  };
  if (f & zelpsi::SpeedMode) {
    toAll([&](CZelPageDisplay& x) { x.SetSpeedMode(in.speedMode); });
    changed = true;
  }
  if (f & zelpsi::GrayMode) {
    toAll([&](CZelPageDisplay& x) { x.SetGrayMode(in.grayMode); });
    changed = true;
  }
  if (f & zelpsi::AntEditAllowed) antEditAllowed_ = in.antEditAllowed;
  if (f & zelpsi::Preview) {
    d.SetPreview(in.preview);
    changed = true;
  }
  if (f & zelpsi::ColourManagement) {
    toAll([&](CZelPageDisplay& x) { x.SetCmm(in.cmm); });
    changed = true;
  }
  if (f & zelpsi::Continuous) {
    if (in.continuous != continuous_) continuousChanged_ = true;
    continuous_ = in.continuous;
    layoutNeeded_ = changed = true;
  }
  // Returns from here on go through finish, so that fields already changed are painted even when
  // the result is 0.
  auto finish = [&](int result) {
    if (changed) InvalidateAndUpdate();
    return result;
  };
  if (f & zelpsi::GrayZoomLimit) {
    d.SetGrayZoomLimit(in.grayZoomLimit);
    changed = true;
  }
  // The default attributes, the edit mode and the default font belong to the annotation editor.
  if (f & zelpsi::DefaultAntInfo) {
    // A null array ends the call, and the edit mode and default font in the same record are then
    // not applied.
    if (!in.defaultAnt) return finish(0);
    antEditor_->SetDefAntInfo(in.defaultAnt, ZEL_ANT_KINDS);
  }
  if (f & zelpsi::AntEditMode) {
    if (in.antEditMode < 0 || in.antEditMode > 3) return finish(0);
    antEditor_->SetEditMode(in.antEditMode);
    changed = true;
  }
  if (f & zelpsi::DefaultFont) antEditor_->SetDefaultFont(in.defaultFont, in.defaultTextColour);
  return finish(1);
}

int CZelPageScrollWnd::GetInfo(ZelPageScrollInfo& out) {
  const uint32_t f = out.flags;
  const CZelPageDisplay& d = *display_;
  if (f & zelpsi::Image) out.image = d.Image();
  if (f & zelpsi::Page) out.page = d.Page();
  if (f & zelpsi::Zoom) {
    out.zoom = d.Zoom();
    out.zoomMode = zoomMode_;
  }
  if (f & zelpsi::EditorScale) {
    out.editorScale[0] = editorScale_[0];
    out.editorScale[1] = editorScale_[1];
  }
  if (f & zelpsi::Visible) {
    // The reverse of the positioning in SetInfo: origin 200 at zoom 5000 gives left 400, and a
    // client width of 300 gives right 1000.
    const int64_t z = std::max(d.Zoom(), 1);
    int32_t ox, oy;
    d.ViewOrigin(ox, oy);
    out.visibleLeft = clamp32(int64_t(ox) * 10000 / z);
    out.visibleTop = clamp32(int64_t(oy) * 10000 / z);
    out.visibleRight = clamp32((int64_t(ox) + ClientWidth()) * 10000 / z);
    out.visibleBottom = clamp32((int64_t(oy) + ClientHeight()) * 10000 / z);
  }
  if (f & zelpsi::HighResolution) out.highResolution = d.HighResolution();
  if (f & zelpsi::SpeedMode) out.speedMode = d.SpeedMode();
  if (f & zelpsi::GrayMode) out.grayMode = d.GrayMode();
  if (f & zelpsi::AntEditAllowed) out.antEditAllowed = antEditAllowed_;
  if (f & zelpsi::Margins) {
    out.margin[0] = marginX_;
    out.margin[1] = marginY_;
  }
  if (f & zelpsi::Continuous) out.continuous = continuous_;
  if (f & zelpsi::GrayZoomLimit) out.grayZoomLimit = d.GrayZoomLimit();
  if (f & zelpsi::DefaultAntInfo) {
    // The fields above are already filled when this returns 0; the edit mode and font are not.
    if (!out.defaultAnt) return 0;
    antEditor_->GetDefAntInfo(out.defaultAnt, ZEL_ANT_KINDS);
  }
  if (f & zelpsi::AntEditMode) out.antEditMode = antEditor_->GetEditMode();
  if (f & zelpsi::DefaultFont) antEditor_->GetDefaultFont(out.defaultFont, out.defaultTextColour);
  return 1;
}

}  // namespace zelmain
