#pragma once
// What a drawing context holds between calls.
#include <plat/gfx/dc.h>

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
  Point position;
  int penStep = 0;  // place in the pattern of a broken pen, kept along a path

  // The rectangle that drawing may touch.
  Rect drawable(const Surface& s) const { return hasClip ? clip.intersected(s.bounds()) : s.bounds(); }
  bool opaque() const { return backgroundMode == BackgroundMode::Opaque; }
};

}  // namespace plat::gfx
