#pragma once
// The painting pieces the document tiles and the dust tiles share.
#include <paperdesk/fdr_doc_ctrl.h>
#include <plat/gfx.h>

#include <cstdint>
#include <functional>
#include <string>

class QRect;
class QWidget;

struct II_TMBINFO;

namespace paperdesk::tile {

plat::gfx::Rect gr(const TileRect& r);
TileRect grown(const TileRect& r, int by);
// A 1-pixel frame inside `r`.
void frame(plat::gfx::DeviceContext& dc, const TileRect& r, plat::gfx::Rgb colour);
// The same, every other pixel: the keyboard focus.
void dottedFrame(plat::gfx::DeviceContext& dc, const TileRect& r, plat::gfx::Rgb colour);
void fill(plat::gfx::DeviceContext& dc, const TileRect& r, plat::gfx::Rgb colour);
// A thumbnail as a 24-bit picture; empty when its head does not fit its bits.
plat::gfx::Surface thumbnailPicture(const II_TMBINFO& t);
// An icon's opaque pixels at (x, y), `size` square; the icon is destroyed.
bool drawIcon(plat::gfx::DeviceContext& dc, uint32_t icon, int x, int y, int size);
// The three-dot mark, 8 x 8 at (x, y).
void drawDots(plat::gfx::DeviceContext& dc, int x, int y);
// Paints `w` through an off-screen surface of its size: `paint` draws the
// whole, then `area` is copied to the window (no flicker, one copy).
void paintOffscreen(QWidget& w, const QRect& area, const std::function<void(plat::gfx::DeviceContext&)>& paint);
// `name` as a tile `tileWidth` wide shows it in its band, drawn with `format`
// in `dc`'s font: whole when it fits with 2 pixels each side, else its start
// with "...".
std::string shownName(plat::gfx::DeviceContext& dc, const std::string& name, int tileWidth, uint32_t format);
// A name shown cut is shown whole in the tooltip of the tile's window `w`.
void showWholeNameInTooltip(QWidget* w, const std::string& shown, const std::string& whole);
// The missing-document text, black on white, centred in `q`.
void missingText(plat::gfx::DeviceContext& dc, const TileRect& q);

}  // namespace paperdesk::tile
