#pragma once
// The preview's picture: the prescan image the host handed over, checked
// against its buffer and turned into a surface once per rebuild, and the
// painting of the view (rulers, image, edge, selection rectangle) from a
// plain state, so that the window and the benchmarks paint alike.
#include "geometry.h"

#include <plat/gfx/surface.h>

#include <scanner/records.h>

namespace plat::gfx {
class DeviceContext;
}

namespace operface {

struct PreviewState {
  PreviewSize size;
  Scale scale;
  Bounds bounds;
  plat::gfx::Surface image;  // top-down BGR; invalid: the preview stays white
  bool scrollMode = false;
  int hpos = 0, vpos = 0;
  // The image rectangle in window coordinates, right and bottom excluded.
  int left = kViewOrigin, top = kViewOrigin, right = kViewOrigin, bottom = kViewOrigin;
  SelRect rect;
  uint8_t units = 0;  // 0 millimetres, 1 inches, 2 pixels
  int ch = 16, cw = 8;
  uint32_t generation = 0;  // counts the rebuilds: a new image

  // The view without the selection, kept while the area is dragged: made
  // again when the scroll position, unit, image or window size changes.
  struct Background {
    plat::gfx::Surface surface;
    int hpos = -1, vpos = -1, units = -1;
    uint32_t generation = 0;
  };
  mutable Background background;
};

// The image of the record's preview block (a bitmap whose rows run bottom
// up) upright, `w` × `h` pixels of the given depth; invalid when the block,
// its extents, depth or palette do not fit.
plat::gfx::Surface PreviewImage(const scanner::PrescanInfo& p, int bitsPerPixel, int w, int h);

// The image rectangle and scroll ranges of a state's size and mode.
void LayOutView(PreviewState& s, int vscrollWidth, int hscrollHeight);

// Paints the view onto a surface filled with the window's face colour.
void PaintPreview(plat::gfx::DeviceContext& dc, const PreviewState& s);

}  // namespace operface
