/*
 * Keeps a context's drawing state and fills regions with a brush. The pen, brush, font, colour and
 * mode setters store the new value in the State object and return the earlier one, so that a
 * caller can put it back. The target is held by pointer and must outlive the context.
 */
#include <plat/gfx/dc.h>

#include <algorithm>

#include "state.h"

namespace plat::gfx {

Pen Pen::fromStyleNumber(int32_t style, int width, Rgb colour) {
  Pen p;
  p.style = style >= 0 && style <= 6 ? static_cast<PenStyle>(style) : PenStyle::Null;
  p.width = width;
  p.colour = colour;
  return p;
}

DeviceContext::DeviceContext(Surface& target) : target_(&target), state_(std::make_unique<State>()) {}
DeviceContext::~DeviceContext() = default;

namespace {
template <class T>
T exchange(T& slot, const T& value) {
  // Copying the old value out first also keeps setPen(pen()) right, where `value` refers to the
  // slot itself.
  T old = slot;
  slot = value;
  return old;
}
}  // namespace

Pen DeviceContext::setPen(const Pen& pen) { return exchange(state_->pen, pen); }
Brush DeviceContext::setBrush(const Brush& brush) { return exchange(state_->brush, brush); }
Font DeviceContext::setFont(const Font& font) { return exchange(state_->font, font); }
Rgb DeviceContext::setTextColour(Rgb c) { return exchange(state_->textColour, c); }
Rgb DeviceContext::setBackgroundColour(Rgb c) { return exchange(state_->backgroundColour, c); }
BackgroundMode DeviceContext::setBackgroundMode(BackgroundMode m) { return exchange(state_->backgroundMode, m); }
PolyFillMode DeviceContext::setPolyFillMode(PolyFillMode m) { return exchange(state_->polyFillMode, m); }
StretchMode DeviceContext::setStretchMode(StretchMode m) { return exchange(state_->stretchMode, m); }

const Pen& DeviceContext::pen() const { return state_->pen; }
const Brush& DeviceContext::brush() const { return state_->brush; }
const Font& DeviceContext::font() const { return state_->font; }
Rgb DeviceContext::textColour() const { return state_->textColour; }
Rgb DeviceContext::backgroundColour() const { return state_->backgroundColour; }

void DeviceContext::setClipRect(const Rect& clip) {
  state_->hasClip = true;
  // Edges given in reverse are put in order, as the rectangle would otherwise count as empty. A
  // clip region that is set stays set.
  state_->clip = clip.normalized();
}

// Stores a copy, so later changes to the caller's region have no effect here.
void DeviceContext::setClipRegion(const Region& clip) { state_->region = std::make_shared<const Region>(clip); }

void DeviceContext::clearClip() {
  state_->hasClip = false;
  state_->region.reset();
}

void DeviceContext::fillRegion(const Region& region, const Brush& brush) {
  detail::Paint paint =
      state_->clipped(detail::brushPaint(*target_, brush, state_->backgroundColour, state_->opaque()));
  // Limits the rows visited; the spans are cut to the same area below, and `paint` carries the
  // clip.
  Rect area = region.bounds().intersected(state_->drawable(*target_));
  for (int y = area.top; y < area.bottom; ++y) {
    for (const Region::Span& span : region.row(y)) {
      int x0 = std::max(span.left, area.left), x1 = std::min(span.right, area.right);
      if (x0 < x1) detail::paintSpan(*target_, y, x0, x1, paint);
    }
  }
}

}  // namespace plat::gfx
