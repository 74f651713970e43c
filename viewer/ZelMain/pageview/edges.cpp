/*
 * Paints borders as one-pixel rings in system colours and builds the caption of a docked window
 * from them. drawEdge puts an outer ring on the rectangle and an inner one just inside it, each
 * raised or sunken by its own flag. drawDockedCaption uses it for the close box, the two bars
 * beside it and the outline. No state is kept between calls.
 */
#include "edges.h"

#include <plat/ui/metrics.h>

namespace zelmain {

namespace {

namespace m = plat::ui::metrics;

plat::gfx::Brush brushOf(int colour) {
  return plat::gfx::Brush::solid(plat::gfx::Rgb::fromColorRef(m::systemColour(colour)));
}

// One ring of the edge: the colours of its left-top and right-bottom sides.
void ring(plat::gfx::DeviceContext& dc, const RECT& r, int leftTop, int rightBottom, uint32_t sides) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  // The order matters at the corners: right and bottom are painted last, so the top-right and
  // bottom-left pixels take their colour when those sides are drawn.
  if (sides & edge::Left) dc.fillRect({r.left, r.top, r.left + 1, r.bottom}, brushOf(leftTop));
  if (sides & edge::Top) dc.fillRect({r.left, r.top, r.right, r.top + 1}, brushOf(leftTop));
  if (sides & edge::Right) dc.fillRect({r.right - 1, r.top, r.right, r.bottom}, brushOf(rightBottom));
  if (sides & edge::Bottom) dc.fillRect({r.left, r.bottom - 1, r.right, r.bottom}, brushOf(rightBottom));
}

}  // namespace

void drawEdge(plat::gfx::DeviceContext& dc, const RECT& r, uint32_t kind, uint32_t sides) {
  if (kind & (edge::RaisedOuter | edge::SunkenOuter)) {
    const bool raised = kind & edge::RaisedOuter;
    ring(dc, r, raised ? m::COLOR_3DLIGHT : m::COLOR_BTNSHADOW, raised ? m::COLOR_3DDKSHADOW : m::COLOR_BTNHIGHLIGHT,
         sides);
  }
  // The inner ring moves in only on sides that are drawn; on a side left out it reaches the
  // rectangle's edge.
  const RECT in{r.left + ((sides & edge::Left) ? 1 : 0), r.top + ((sides & edge::Top) ? 1 : 0),
                r.right - ((sides & edge::Right) ? 1 : 0), r.bottom - ((sides & edge::Bottom) ? 1 : 0)};
  if (kind & (edge::RaisedInner | edge::SunkenInner)) {
    const bool raised = kind & edge::RaisedInner;
    ring(dc, in, raised ? m::COLOR_BTNHIGHLIGHT : m::COLOR_3DDKSHADOW, raised ? m::COLOR_BTNSHADOW : m::COLOR_3DLIGHT,
         sides);
  }
}

void drawDockedCaption(plat::gfx::DeviceContext& dc, int32_t w, int32_t h, bool closePushed, int32_t x, int32_t y) {
  namespace m = plat::ui::metrics;
  // Positions are worked out in the caption's own coordinates and shifted by (x, y): with x = 5,
  // column 6 is drawn at 1.
  const auto at = [x, y](int32_t l, int32_t t, int32_t r, int32_t b) { return RECT{l - x, t - y, r - x, b - y}; };
  const RECT b{w - 16, 3, w - 4, 15};
  drawEdge(dc, at(b.left, b.top, b.right, b.bottom), closePushed ? edge::Sunken : edge::Raised, edge::All);
  const plat::gfx::Brush ink = plat::gfx::Brush::solid(plat::gfx::Rgb::fromColorRef(m::systemColour(m::COLOR_WINDOWTEXT)));
  // The cross moves one pixel right and down while the button is pushed.
  const int32_t d = closePushed ? 1 : 0;
  const auto fill = [&](const RECT& r) { dc.fillRect({r.left, r.top, r.right, r.bottom}, ink); };
  // Six rows of two-pixel runs, one run stepping right and the other left, form the cross.
  for (int i = 0; i < 6; ++i) {
    fill(at(b.left + 3 + i + d, b.top + 3 + i + d, b.left + 5 + i + d, b.top + 4 + i + d));
    fill(at(b.right - 5 - i + d, b.top + 3 + i + d, b.right - 3 - i + d, b.top + 4 + i + d));
  }
  // The bars end two pixels before the close box: for w = 200 the box starts at 184 and they span
  // 6 to 182.
  drawEdge(dc, at(6, 3, b.left - 2, 8), edge::Raised, edge::All);
  drawEdge(dc, at(6, 9, b.left - 2, 14), edge::Raised, edge::All);
  drawEdge(dc, at(0, 0, w, h), edge::Etched, edge::All);
}

}  // namespace zelmain
