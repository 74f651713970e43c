// Continuous mode of the page scroll window: the pages stacked in slots of
// one height and width, the vertical bar in thousandths of a page, the
// current page chosen while scrolling and the neighbour pages in view with
// page displays of their own.
#include <plat/ui/metrics.h>
#include <plat/ui/scroll_bar.h>

#include "page_scroll_wnd.h"

namespace zelmain {

namespace {

// The continuous layout sets the scroll bars, which may resize the window
// and come back here.
bool inContinuousLayout = false;

// Rounds up for a positive b: 7 / 3 gives 9 / 3 = 3. For a negative a, integer division already
// cuts towards zero, which is upwards: -5 / 3 gives -1.
int64_t ceilDiv(int64_t a, int64_t b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }

}  // namespace

// Grows the given slot size until the largest page of first..last fits with its margins. The
// scratch display carries the current settings, so the sizes are those of the present zoom. The
// current page is skipped, so callers pass its size in sh and sw. A page whose information can't
// be loaded doesn't count.
CZelPageScrollWnd::Measured CZelPageScrollWnd::Measure(int32_t first, int32_t last, int32_t sh, int32_t sw) const {
  CZelPageDisplay scratch;
  scratch.CopySettings(*display_);
  for (int32_t p = first; p <= last; ++p) {
    if (p == display_->Page()) continue;
    scratch.SetPage(p);
    if (!scratch.LoadPageInfo()) continue;
    const RECT r = scratch.PageRect();
    sh = std::max(sh, clamp32(int64_t(rectHeight(r)) + 2 * marginY_));
    sw = std::max(sw, clamp32(int64_t(rectWidth(r)) + 2 * marginX_));
  }
  return {sh, sw};
}

void CZelPageScrollWnd::ContinuousLayout() {
  // A nested call returns at once. Both ways out below must clear the flag again, or no later
  // layout would run.
  if (inContinuousLayout) return;
  inContinuousLayout = true;
  const bool hWas = !hbar_->isHidden(), vWas = !vbar_->isHidden();
  CZelPageDisplay& d = *display_;
  d.LoadPageInfo();
  const RECT p = d.PageRect();
  if (!d.Image() || d.Page() == 0 || emptyRect(p)) {
    layoutNeeded_ = continuousChanged_ = false;
    inContinuousLayout = false;
    HideBars();
    return;
  }
  // Both bars are always shown in this mode.
  ShowBar(hbar_, true);
  ShowBar(vbar_, true);
  // Read after both bars are shown, since showing them may change the client size.
  const int32_t vw = ClientWidth(), vh = ClientHeight();
  const int32_t ph = rectHeight(p), pw = rectWidth(p), cur = d.Page(), count = PageCount();
  int32_t sh = clamp32(int64_t(ph) + 2 * marginY_), sw = clamp32(int64_t(pw) + 2 * marginX_);
  int32_t o = (sh - ph) / 2, top = p.top;
  // Gives the current page's new top, with o the gap above a page centred in its slot. With sh =
  // 300, vh = 700 and ph = 280, n is 2 and o is 10: page 2 goes to 10 + 300 = 310, and the last
  // page to 700 - 300 + 10 = 410, so that its slot ends at 700.
  auto place = [&](int32_t pageTop) {
    o = (sh - ph) / 2;
    const int32_t n = vh / sh;
    if (cur <= n) return clamp32(o + int64_t(sh) * (cur - 1));
    // The last screenful: the end of the strip at the view's bottom.
    if (cur > count - n) return clamp32(int64_t(vh) - int64_t(count - cur + 1) * sh + o);
    // The first and last page get here only when n is 0, a slot higher than the view. These two
    // lines stop them from being pulled further into the view than their margin allows.
    if (cur == 1 && pageTop > o) return o;
    if (cur == count && vh - (pageTop + ph) > o) return o - sh + vh - 1;
    if (sh >= vh) return pageTop;
    return (vh - ph) / 2;
  };
  // Cuts the range to existing pages. The slot is made at least as wide as the view, so narrow
  // pages can be centred in it.
  auto measure = [&](int64_t first, int64_t last) {
    const Measured m = Measure(int32_t(std::max<int64_t>(1, first)), int32_t(std::min<int64_t>(count, last)), sh, sw);
    sh = m.sh;
    sw = std::max(m.sw, vw);
  };
  // The slot height depends on which pages are in view, and that depends on the slot height. So
  // measuring and placing alternate three times; sh can only grow, as Measure starts from the
  // value it is given.
  measure(int64_t(cur) - (vh - ph) / sh - ((top - o) % sh > 0 ? 1 : 0), cur + ceilDiv(int64_t(vh) - o - p.bottom, sh));
  top = place(top);
  measure(int64_t(cur) - (vh - ph) / sh - ((top - o) % sh > 0 ? 1 : 0),
          cur + ceilDiv(int64_t(vh) - o - top - ph, sh));
  top = place(top);
  measure(int64_t(cur) - (top - o) / sh, cur + (int64_t(vh) - o - top - ph) / sh);
  top = place(top);
  // Stored before the calls below, as SetContinuousBars and RebuildNeighbours read both members.
  slotHeight_ = sh;
  slotWidth_ = sw;
  const int32_t c = (sw - pw) / 2;
  int32_t left;
  // A page narrower than the view is centred. A wider one keeps its horizontal place unless that
  // would show more than the gap c beside it.
  if (pw < vw) {
    left = (vw - pw) / 2;
  } else if (p.left > c) {
    left = c;
  } else if (vw - p.right > c) {
    left = c + vw - sw - 1;
  } else {
    left = p.left;
  }
  PlaceCurrent(left, top);
  SetContinuousBars(top, left);
  RebuildNeighbours(top, left);
  RefreshEditors();
  continuousChanged_ = layoutNeeded_ = false;
  inContinuousLayout = false;
  AfterBarsChanged(hWas, vWas);
}

void CZelPageScrollWnd::PlaceCurrent(int32_t left, int32_t top) {
  // The view rectangle is given relative to the page, hence the minus signs: a page at left 20
  // needs a view starting at -20.
  display_->SetViewRect(sized(-left, -top, ClientWidth(), ClientHeight()));
}

void CZelPageScrollWnd::SetContinuousBars(int32_t top, int32_t left) {
  const int32_t sh = std::max(slotHeight_, 1), vw = ClientWidth(), vh = ClientHeight();
  const RECT p = display_->PageRect();
  const int32_t o = (sh - rectHeight(p)) / 2, c = (slotWidth_ - rectWidth(p)) / 2;
  plat::ui::ScrollInfo v;
  v.mask = plat::ui::sif::Range | plat::ui::sif::Page | plat::ui::sif::Pos;
  v.min = 0;
  v.max = clamp32(int64_t(PageCount()) * 1000);
  v.page = uint32_t(std::max<int64_t>(0, int64_t(vh) * 1000 / sh));
  // Each page counts 1000 whatever its height in pixels. With sh = 300, o = 10, top = -140 and
  // page 3, this is 150 * 1000 / 300 + 2000 = 2500: half of slot 3 is scrolled off.
  // ContinuousScroll takes the value apart again.
  v.pos = clamp32(int64_t(o - top) * 1000 / sh + int64_t(display_->Page() - 1) * 1000);
  vbar_->setScrollInfo(v);
  plat::ui::ScrollInfo h;
  h.mask = v.mask;
  h.min = 0;
  h.max = slotWidth_;
  h.page = uint32_t(std::max(vw, 0));
  h.pos = c - left;
  hbar_->setScrollInfo(h);
}

void CZelPageScrollWnd::RebuildNeighbours(int32_t top, int32_t left) {
  ClearNeighbours();
  CZelPageDisplay& d = *display_;
  const RECT p = d.PageRect();
  const int32_t sh = std::max(slotHeight_, 1), sw = slotWidth_, ph = rectHeight(p), pw = rectWidth(p);
  const int32_t o = (sh - ph) / 2, c = (sw - pw) / 2, vw = ClientWidth(), vh = ClientHeight();
  const int32_t cur = d.Page(), count = PageCount();
  auto make = [&](int32_t page, int64_t slotTop) {
    auto n = std::make_unique<CZelPageDisplay>();
    n->CopySettings(d);
    n->SetPage(page);
    n->LoadPageInfo();
    const RECT r = n->PageRect();
    // left - c is the slot's left edge. The page is centred in its slot both ways, as the current
    // page is, so pages of different sizes share one axis.
    const int64_t y = slotTop + (sh - rectHeight(r)) / 2, x = int64_t(left) - c + (sw - rectWidth(r)) / 2;
    n->SetViewRect(sized(clamp32(-x), clamp32(-y), vw, vh));
    return n;
  };
  // At most the slots of the tables on each side.
  if (top > o) {
    // With top = 410, o = 10 and sh = 300 the space of 400 above needs two slots. For page 10
    // these are pages 8 and 9, with slot tops -200 and 100; above_[0] is the topmost.
    const int64_t want = std::min<int64_t>({ceilDiv(int64_t(top) - o, sh), cur - 1, kNeighbourSlots});
    aboveCount_ = int32_t(std::max<int64_t>(want, 0));
    for (int32_t k = 0; k < aboveCount_; ++k) {
      const int32_t page = cur - aboveCount_ + k;
      above_[size_t(k)] = make(page, int64_t(top - o) - int64_t(cur - page) * sh);
    }
  }
  if (int64_t(vh) - (int64_t(top) + ph) > o) {
    const int64_t want =
        std::min<int64_t>({ceilDiv(int64_t(vh) - top - ph - o, sh), int64_t(count) - cur, kNeighbourSlots});
    belowCount_ = int32_t(std::max<int64_t>(want, 0));
    for (int32_t k = 0; k < belowCount_; ++k) below_[size_t(k)] = make(cur + 1 + k, int64_t(top - o) + int64_t(k + 1) * sh);
  }
}

void CZelPageScrollWnd::ContinuousScroll(int32_t position) {
  CZelPageDisplay& d = *display_;
  const int32_t vh = ClientHeight(), vw = ClientWidth(), count = PageCount();
  const int32_t oldSh = std::max(slotHeight_, 1), oldSw = slotWidth_;
  // Position 2500 with slots of 300 gives t = 3, the first page in view, and f = 150, the pixels
  // of its slot above the view. In a view 700 high, last is then 3 + ceil(550 / 300) = 5.
  const int32_t t = position / 1000 + 1;
  const int32_t f = clamp32(int64_t(oldSh) * (position % 1000) / 1000);
  const int32_t last = clamp32(std::min<int64_t>(count, t + ceilDiv(int64_t(f) + vh - oldSh, oldSh)));
  RECT p = d.PageRect();
  const Measured m = Measure(t, std::max(last, d.Page()), clamp32(int64_t(rectHeight(p)) + 2 * marginY_),
                             clamp32(int64_t(rectWidth(p)) + 2 * marginX_));
  const int32_t sh = m.sh, sw = std::max(m.sw, vw);
  slotHeight_ = sh;
  slotWidth_ = sw;
  int32_t hpos = hbar_->scrollPos();
  // Pages are centred in the slot, so when it widens by 40 they move 20 to the right; moving the
  // position by the same 20 keeps them still on the screen.
  if (sw != oldSw) hpos += (sw - oldSw) / 2;
  if ((sh != oldSh || sw != oldSw) && zoomMode_ != zelzoom::Fixed) ApplyZoom(zoomMode_, 0, zelzoom::Centre, false);
  // The current page stays while it is in view.
  int32_t cur = d.Page();
  if (cur < t) cur = t;
  if (cur > last) cur = last;
  if (cur != d.Page()) {
    d.SetPage(cur);
    d.LoadPageInfo();
    RefreshEditors();
  }
  // Read again, since the zoom or the page may have changed above.
  p = d.PageRect();
  const int32_t ph = rectHeight(p), pw = rectWidth(p);
  // Slot t begins f pixels above the view. For t = 3, cur = 4, f = 150, sh = 300 and ph = 280 the
  // top is 300 - 150 + 10 = 160.
  const int32_t top = clamp32(int64_t(sh) * (cur - t) - f + (sh - ph) / 2);
  const int32_t left = (sw - pw) / 2 - hpos;
  PlaceCurrent(left, top);
  RebuildNeighbours(top, left);
  plat::ui::ScrollInfo v;
  // The range is left out: it depends on the page count alone and was set by SetContinuousBars.
  v.mask = plat::ui::sif::Page | plat::ui::sif::Pos;
  v.page = uint32_t(std::max<int64_t>(0, int64_t(vh) * 1000 / sh));
  v.pos = position;
  vbar_->setScrollInfo(v);
  plat::ui::ScrollInfo h;
  h.mask = plat::ui::sif::Range | plat::ui::sif::Page | plat::ui::sif::Pos;
  h.max = sw;
  h.page = uint32_t(std::max(vw, 0));
  h.pos = hpos;
  hbar_->setScrollInfo(h);
  InvalidateAndUpdate();
  NotifyVisible();
}

void CZelPageScrollWnd::PaintContinuous(const RECT& clip) {
  auto paint = [&](CZelPageDisplay& n) {
    n.Paint(clip, surface_);
    const RECT r = n.PageRect();
    if (!emptyRect(r)) Frame(r, 0, 1);
  };
  for (int k = 0; k < aboveCount_; ++k) paint(*above_[size_t(k)]);
  display_->Paint(clip, surface_);
  const RECT r = display_->PageRect();
  const uint32_t highlight = plat::ui::metrics::systemColour(plat::ui::metrics::COLOR_HIGHLIGHT);
  // Two frames in the highlight colour tell the current page from its neighbours, which get one
  // frame in colour 0.
  if (!emptyRect(r)) {
    Frame(r, highlight, 1);
    Frame(r, highlight, 2);
  }
  for (int k = 0; k < belowCount_; ++k) paint(*below_[size_t(k)]);
}

}  // namespace zelmain
