#pragma once
// Pixel values of the surface formats and the painting of spans, rectangles
// and coverage masks into them.  Every drawing call ends here.
#include <plat/gfx/objects.h>
#include <plat/gfx/region.h>
#include <plat/gfx/surface.h>

#include <cstdint>
#include <vector>

namespace plat::gfx::detail {

// A colour as the value the surface stores: a bit (1 black), a grey level,
// a palette index or 0xRRGGBB.
uint32_t valueOf(const Surface& s, Rgb colour);
Rgb colourOf(const Surface& s, uint32_t value);
uint32_t valueAt(const Surface& s, int x, int y);
void putValue(Surface& s, int x, int y, uint32_t value);
uint8_t nearestIndex(const Palette& palette, Rgb colour);

// Pixels x0..x1-1 of row y set to a value; the caller clips.
void fillSpan(Surface& s, int y, int x0, int x1, uint32_t value);

// How the pixels of a figure's inside, a line or a glyph are painted.
struct Paint {
  enum class Kind { None, Solid, Hatch } kind = Kind::None;
  uint32_t ink = 0;     // the value of the pen, brush or text colour
  uint32_t back = 0;    // the background value for hatch gaps
  bool opaque = false;  // hatch gaps take the background
  HatchStyle hatch = HatchStyle::Horizontal;
  const Region* region = nullptr;  // when set, only its pixels are painted

  bool none() const { return kind == Kind::None; }
};

Paint solidPaint(const Surface& s, Rgb colour);
// A brush's paint; hatch gaps take `background` when `opaque`.
Paint brushPaint(const Surface& s, const Brush& brush, Rgb background, bool opaque);

// True where an 8 x 8 hatch pattern, aligned to the surface origin, has ink.
bool hatchInk(HatchStyle h, int x, int y);

void paintSpan(Surface& s, int y, int x0, int x1, const Paint& p);
// Paints r limited to clip.
void paintRect(Surface& s, const Rect& r, const Rect& clip, const Paint& p);

// An 8-bit coverage mask over an area of the surface (>= 128 is covered).
struct Mask {
  Rect area;
  int stride = 0;
  std::vector<uint8_t> bits;
  bool covered(int x, int y) const {
    return bits[size_t(y - area.top) * size_t(stride) + size_t(x - area.left)] >= 128;
  }
};
void paintMask(Surface& s, const Mask& m, const Rect& clip, const Paint& p);

}  // namespace plat::gfx::detail
