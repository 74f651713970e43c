// The single-page layout of the page scroll window and its scrolling.
#include <plat/ui/metrics.h>
#include <plat/ui/scroll_bar.h>

#include <cstdlib>

#include "page_scroll_wnd.h"

namespace zelmain {

namespace sb = plat::ui::sb;

namespace {

// Lays out one page in the scroll window and moves the view when a bar is used. A layout pass
// first decides which bars the page needs, then shifts the view so the page is centred or its
// margins are kept, then sets the bars from the resulting rectangle. Scrolling reads that bar
// state back: OnScroll turns a bar code into a distance, which MoveBy cuts to the bar's range.
// Continuous mode branches off in Layout and, for vertical scrolling only, in OnScroll.
constexpr int32_t kLayoutVBar = plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CXVSCROLL);
constexpr int32_t kLayoutHBar = plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CYHSCROLL);
constexpr int32_t kLine = 40;

// The shift that brings a page side (low .. high, size s) into the view
// (full extent `full`, view extent `view`, margin m): centred when it fits.
int32_t shiftAlong(int32_t low, int32_t high, int32_t s, int32_t view, int32_t full, int32_t m, bool widthAxis) {
  const bool fits = widthAxis ? s + 2 < view : view >= s + 2;
  if (fits) return (view - s) / 2 - low;
  // The near side lies before its margin. If the far side leaves a gap, the smaller move wins: low
  // -300, high 700, full 800, m 5 gives 305 or 95, so 95, and high lands at 795.
  if (low < m) {
    if (high + m >= full) return 0;
    if (m - low < full - m - high) return m - low;
    if (m < full - high) return full - high - m;
    return 0;
  }
  if (widthAxis ? high <= full : high < full) return 0;
  return high - full < low - m ? full - high : m - low;
}

}  // namespace

// MoveBy dereferences each slot below the counts without a null check, so slots and counts must be
// cleared together.
void CZelPageScrollWnd::ClearNeighbours() {
  for (auto& n : above_) n.reset();
  for (auto& n : below_) n.reset();
  aboveCount_ = belowCount_ = 0;
}

void CZelPageScrollWnd::Layout() {
  if (ContinuousInForce()) return ContinuousLayout();
  SinglePageLayout();
}

void CZelPageScrollWnd::SinglePageLayout() {
  const bool hWas = !hbar_->isHidden(), vWas = !vbar_->isHidden();
  CZelPageDisplay& d = *display_;
  if (d.Image() && d.Page() > 0) d.LoadPageInfo();
  RECT p = d.PageRect();
  if (!d.Image() || d.Page() == 0 || emptyRect(p)) {
    layoutNeeded_ = false;
    HideBars();
    RefreshEditors();
    return;
  }
  // Cleared before the bars change, because AfterBarsChanged may run HandleResize, which sets the
  // flag and lays out again by itself.
  layoutNeeded_ = false;
  // The client size excludes bars now shown, so their thickness is added back; the choice below
  // then starts from the whole window.
  const int32_t fullH = ClientHeight() + (hWas ? kLayoutHBar : 0), fullW = ClientWidth() + (vWas ? kLayoutVBar : 0);
  const int32_t pw = rectWidth(p), ph = rectHeight(p);
  int32_t fh = fullH, fw = fullW;
  // The bars needed.
  if (fh < ph) {
    fw -= kLayoutVBar;
    if (fw < pw) fh -= kLayoutHBar;
  } else if (fw < pw) {
    fh -= kLayoutHBar;
    if (fh < ph) fw -= kLayoutVBar;
  }
  const int32_t vw = fw, vh = fh;
  const int32_t dy = shiftAlong(p.top, p.bottom, ph, vh, fh, marginY_, false);
  const int32_t dx = shiftAlong(p.left, p.right, pw, vw, fw, marginX_, true);
  if (dx || dy) {
    SetView(-p.left - dx, -p.top - dy);
    p = d.PageRect();
  }
  auto setBar = [](plat::ui::ScrollBar* bar, int32_t low, int32_t high, int32_t m, int32_t full) {
    // The range covers the page plus both margins: low -205, high 795, m 5, full 800 gives over
    // 210, max 1010 and pos 210.
    int32_t over = low < m ? std::abs(m - low) : 0;
    if (full < m + high) over += high + m - full;
    plat::ui::ScrollInfo i;
    i.mask = plat::ui::sif::Range | plat::ui::sif::Page | plat::ui::sif::Pos;
    i.min = 0;
    i.max = full + over;
    i.page = uint32_t(std::max(full, 0));
    i.pos = low < m ? std::abs(m - low) : 0;
    bar->setScrollInfo(i);
  };
  const bool vShow = ph >= vh, hShow = pw >= vw;
  if (vShow) setBar(vbar_, p.top, p.bottom, marginY_, fh);
  if (hShow) setBar(hbar_, p.left, p.right, marginX_, fw);
  ShowBar(vbar_, vShow);
  ShowBar(hbar_, hShow);
  // The view keeps its offsets over the new client size.
  int32_t ox, oy;
  d.ViewOrigin(ox, oy);
  SetView(ox, oy);
  RefreshEditors();
  // Comes last because a changed bar starts a nested layout; that ends once visibility stays the
  // same, or when resizeDepth_ stops it.
  AfterBarsChanged(hWas, vWas);
}

void CZelPageScrollWnd::OnScroll(bool vertical, int code) {
  // ThumbTrack has already moved the view during the drag.
  if (code == sb::ThumbPosition || code == sb::EndScroll) return;
  plat::ui::ScrollBar* bar = vertical ? vbar_ : hbar_;
  const plat::ui::ScrollInfo info = bar->scrollInfo();
  if (vertical && ContinuousInForce()) {
    int32_t to = info.pos;
    const int32_t line = std::max<int32_t>(int32_t(info.page) / 5, 50);
    const int32_t last = bar->maxPos();
    switch (code) {
      case sb::LineUp: to = info.pos - line; break;
      case sb::LineDown: to = info.pos + line; break;
      case sb::PageUp: to = info.pos - int32_t(info.page); break;
      case sb::PageDown: to = info.pos + int32_t(info.page); break;
      case sb::ThumbTrack: to = info.trackPos; break;
      case sb::Top: to = info.min; break;
      case sb::Bottom: to = last; break;
      default: break;
    }
    return ContinuousScroll(std::clamp(to, 0, last));
  }
  int32_t distance = 0;  // positive: towards the end
  switch (code) {
    case sb::LineUp: distance = -kLine; break;
    case sb::LineDown: distance = kLine; break;
    case sb::PageUp: distance = -int32_t(info.page); break;
    case sb::PageDown: distance = int32_t(info.page); break;
    case sb::ThumbTrack: distance = info.trackPos - info.pos; break;
    // To the start or the end of the page.
    case sb::Top: distance = info.min - info.pos; break;
    case sb::Bottom: distance = bar->maxPos() - info.pos; break;
    default: break;
  }
  MoveBy(vertical, distance);
}

// Moves the view by `distance` towards the end (negative: the start) as far
// as the bar goes, then repaints and reports the visible area.
void CZelPageScrollWnd::MoveBy(bool vertical, int32_t distance) {
  plat::ui::ScrollBar* bar = vertical ? vbar_ : hbar_;
  const plat::ui::ScrollInfo info = bar->scrollInfo();
  int32_t applied = 0, pos = info.pos;
  if (distance < 0) {
    // The view moves only by what the bar can still give: pos 30 and distance -100 apply -30 and
    // end at 0. Callers may therefore pass distances beyond the range.
    applied = -std::min(info.pos, -distance);
    pos = std::max(info.pos + distance, 0);
  } else if (distance > 0) {
    const int32_t last = bar->maxPos();
    applied = std::min(last - info.pos, distance);
    pos = std::min(last, info.pos + distance);
  }
  if (applied) {
    auto shift = [&](CZelPageDisplay& x) {
      const RECT v = x.ViewRect();
      x.SetViewRect(vertical ? offsetRect(v, 0, applied) : offsetRect(v, applied, 0));
    };
    shift(*display_);
    // Neighbours shift by the same amount as the current page, so the strip stays aligned.
    for (int k = 0; k < aboveCount_; ++k) shift(*above_[size_t(k)]);
    for (int k = 0; k < belowCount_; ++k) shift(*below_[size_t(k)]);
  }
  bar->setScrollPos(pos);
  InvalidateAndUpdate();
  NotifyVisible();
}

}  // namespace zelmain
