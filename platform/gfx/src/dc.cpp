#include <plat/gfx/dc.h>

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
BackgroundMode DeviceContext::setBackgroundMode(BackgroundMode m) {
  return exchange(state_->backgroundMode, m);
}
PolyFillMode DeviceContext::setPolyFillMode(PolyFillMode m) { return exchange(state_->polyFillMode, m); }
StretchMode DeviceContext::setStretchMode(StretchMode m) { return exchange(state_->stretchMode, m); }

const Pen& DeviceContext::pen() const { return state_->pen; }
const Brush& DeviceContext::brush() const { return state_->brush; }
const Font& DeviceContext::font() const { return state_->font; }
Rgb DeviceContext::textColour() const { return state_->textColour; }
Rgb DeviceContext::backgroundColour() const { return state_->backgroundColour; }

void DeviceContext::setClipRect(const Rect& clip) {
  state_->hasClip = true;
  state_->clip = clip.normalized();
}

void DeviceContext::clearClip() { state_->hasClip = false; }

}  // namespace plat::gfx
