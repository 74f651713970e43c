#pragma once
// What a drawing context holds between calls.
#include <plat/gfx/dc.h>

#include <memory>

#include "pixels.h"

namespace plat::gfx {

struct DeviceContext::State {
  Pen pen;
  Brush brush;
  Font font;
  Rgb textColour = kBlack;
  Rgb backgroundColour = kWhite;
  BackgroundMode backgroundMode = BackgroundMode::Opaque;
  PolyFillMode polyFillMode = PolyFillMode::Alternate;
  StretchMode stretchMode = StretchMode::BlackOnWhite;
  bool hasClip = false;
  Rect clip;
  std::shared_ptr<const Region> region;  // the clip region, when one is set
  Point position;
  int penStep = 0;  // place in the pattern of a broken pen, kept along a path
  std::shared_ptr<void> lastTextLayout;  // drawText's last layout (text.cpp)

  // The rectangle that drawing may touch.
  Rect drawable(const Surface& s) const {
    Rect r = hasClip ? clip.intersected(s.bounds()) : s.bounds();
    return region ? r.intersected(region->bounds()) : r;
  }
  // A paint limited to the clip region.
  detail::Paint clipped(detail::Paint p) const {
    p.region = region.get();
    return p;
  }
  bool opaque() const { return backgroundMode == BackgroundMode::Opaque; }
};

}  // namespace plat::gfx
