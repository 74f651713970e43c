// An item's place on the page in view pixels: position and size (with the
// points of bookmark labels), the oriented rectangle of lines, hit tests
// and quarter turns.
#include <plat/export.h>
#include <plat/gfx/dc.h>
#include <plat/gfx/fonts.h>
#include <zelcmn/annotation.h>
#include <zelcmn/errors.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "records/ant_common.h"
#include "records/ant_units.h"

namespace {

using zel::clear;
using zel::units::Pair;

// Places an item in view pixels and back again. Items other than bookmarks go through fromView and
// toView, while a bookmark's position is held in points counted upward from the page's bottom edge
// and its size comes from measuring its label. Bounds are built from position and size; the signed
// rectangle and both hit tests are built on the bounds. Reading a bookmark's size also writes the
// measured size into the item and its parts, so even a hit test can change the item. Quarter turns
// work on the stored fields alone and need no view.
bool isBookmark(const ZelAntItem* item) { return item->kind == ZEL_ANT_BOOKMARK; }

// Widened before the sign goes, so INT32_MIN has a positive value too. The position code rounds
// this magnitude and signedAs puts the sign back, so halves round away from zero on both sides:
// 2.5 gives 3 and -2.5 gives -3, where adding 5 to a negative value and dividing would give -2.
int64_t magnitude(int32_t v) { return std::llabs(int64_t(v)); }
int32_t signedAs(int64_t v, int32_t sign) { return zel::units::clamp32(sign < 0 ? -v : v); }

// The size of a bookmark label's text on the screen, with a blank after it
// and 8 pixels of margin each way.
zel::units::Pair measureLabel(const ZelAntItem* item) {
  // An item without a text part or string is measured as the single blank plus the margin, so its
  // size does not fall to zero.
  std::string text = item->text && item->text->text ? std::string(item->text->text) : std::string();
  // One pixel is enough: the context is only asked for text extents and nothing is drawn.
  auto surface = plat::gfx::Surface::create(1, 1, plat::gfx::PixelFormat::Bgr24);
  plat::gfx::DeviceContext dc(surface);
  dc.setFont(plat::gfx::fonts::fromLogFont(plat::gfx::fonts::defaultGuiFont()));
  plat::gfx::Size extent = dc.textExtent(text + " ");
  return {extent.width + 8, extent.height + 8};
}

// A point is on the segment [from, from + length] (edges included).
bool within(int64_t from, int64_t length, int64_t v) { return from <= v && v <= from + length; }

}  // namespace

// Only the bookmark branch uses the page height; other items return after fromView. At 400 dpi,
// zoom 10000 and page height 4400, a bookmark at pixel (100, 200) becomes (18, 756) points before
// aspectDown.
NV_ENTRY int32_t AntSetItemPos(ZelAntItem* item, int32_t x, int32_t y, uint32_t xres, uint32_t yres, int32_t,
                               int32_t pageHeight, uint32_t zoom) {
  if (!item) return ZEL_ITEM_NONE;
  if (!isBookmark(item)) {
    Pair s = zel::units::fromView({x, y}, {xres, yres, zoom});
    item->x = s.x, item->y = s.y;
    return 0;
  }
  // Points, y upward from the page's bottom edge.
  int64_t z = zel::units::atLeastOne(zoom);
  // Takes the zoom out with one extra decimal digit, which the +5 and /10 round away. At zoom
  // 5000, pixel 100 gives (2000 + 5) / 10 = 200 unzoomed pixels.
  int64_t px = (magnitude(x) * 100000 / z + 5) / 10, py = (magnitude(y) * 100000 / z + 5) / 10;
  int64_t sx = px, sy = py;
  // Without a page height there is no bottom edge to count from, so the unzoomed values go on as
  // they are, neither scaled to points nor flipped.
  if (pageHeight > 0) {
    sx = (px * 720 / zel::units::atLeastOne(xres) + 5) / 10;
    // The same rounding trick, with 720 for ten times 72 points to the inch. With py 200 on a page
    // 4400 high at 400 dpi: 4200 * 720 / 400 = 7560, which rounds to 756 points.
    sy = ((pageHeight - py) * 720 / zel::units::atLeastOne(yres) + 5) / 10;
  }
  Pair s = zel::units::aspectDown({signedAs(sx, x), signedAs(sy, y)}, xres, yres);
  item->x = s.x, item->y = s.y;
  return 0;
}

// The inverse of AntSetItemPos. A bookmark is also kept within the page, so one stored outside it
// shows at the nearest edge; other items are not clamped.
NV_ENTRY int32_t AntGetItemPos(const ZelAntItem* item, int32_t* x, int32_t* y, uint32_t xres, uint32_t yres,
                               int32_t pageWidth, int32_t pageHeight, uint32_t zoom) {
  clear(x, y);
  if (!item) return ZEL_ITEM_NONE;
  Pair v;
  if (!isBookmark(item)) {
    v = zel::units::toView({item->x, item->y}, {xres, yres, zoom});
  } else {
    int64_t z = zel::units::atLeastOne(zoom);
    Pair a = zel::units::aspectUp({item->x, item->y}, xres, yres);
    auto pixels = [z](int32_t points, uint32_t r) {
      // Points go to whole unzoomed pixels first and only then to the zoom, each step rounded. For
      // 18 points at 400 dpi: 1005 / 10 = 100 pixels, and zoom 10000 leaves 100.
      return signedAs((z * ((int64_t(r) * magnitude(points) * 10 / 72 + 5) / 10) + 5000) / 10000, points);
    };
    int64_t heightV = (int64_t(pageHeight) * z + 5000) / 10000, widthV = (int64_t(pageWidth) * z + 5000) / 10000;
    // The upper bound is held at zero or more because std::clamp needs its low bound not to exceed
    // its high one, which a negative page width would break.
    v.x = zel::units::clamp32(std::clamp<int64_t>(pixels(a.x, xres), 0, std::max<int64_t>(widthV, 0)));
    // Flips y back to count from the top: 756 points at 400 dpi are 4200 pixels, and 4400 - 4200
    // gives 200 again. The page height is zoomed as well, so both terms are in view pixels.
    v.y = zel::units::clamp32(std::clamp<int64_t>(heightV - pixels(a.y, yres), 0, std::max<int64_t>(heightV, 0)));
  }
  if (x) *x = v.x;
  if (y) *y = v.y;
  return 0;
}

NV_ENTRY int32_t AntSetItemSize(ZelAntItem* item, int32_t width, int32_t height, uint32_t xres, uint32_t yres,
                                uint32_t zoom) {
  if (!item) return ZEL_ITEM_NONE;
  // A bookmark's size only loses the zoom and is then adjusted for the aspect; unlike its position
  // it is not scaled to points.
  Pair s = isBookmark(item) ? zel::units::aspectDown(zel::units::unzoom({width, height}, zoom), xres, yres)
                            : zel::units::fromView({width, height}, {xres, yres, zoom});
  return AntSetItemRawSize(item, s.x, s.y);
}

// For a bookmark this is more than a read: the label is measured afresh each time and stored in
// the item, its text box and its draw run. That is why the item is not const here.
NV_ENTRY int32_t AntGetItemSize(ZelAntItem* item, int32_t* width, int32_t* height, uint32_t xres, uint32_t yres,
                                uint32_t zoom) {
  clear(width, height);
  if (!item) return ZEL_ITEM_NONE;
  Pair v;
  if (!isBookmark(item)) {
    v = zel::units::toView({item->width, item->height}, {xres, yres, zoom});
  } else {
    Pair label = measureLabel(item);
    AntSetItemSize(item, label.x, label.y, xres, yres, zoom);
    if (item->text) {
      // The text box is taken at 72 x 72 whatever the view's resolution, unlike the item's own
      // size, which uses xres and yres.
      Pair box = zel::units::fromView(label, {72, 72, zoom});
      item->text->width = box.x, item->text->height = box.y;
    }
    if (item->draw) AntSetDrawRunFromView(item->draw, label.x, label.y, xres, yres, zoom);
    // The answer is read back from the stored size instead of taken from the label, so the caller
    // gets what the item now holds, rounding included.
    Pair a = zel::units::aspectUp({item->width, item->height}, xres, yres);
    v = {zel::units::clamp32(zel::units::scaleRounded(a.x, zoom)),
         zel::units::clamp32(zel::units::scaleRounded(a.y, zoom))};
  }
  if (width) *width = v.x;
  if (height) *height = v.y;
  return 0;
}

NV_ENTRY int32_t AntGetItemBounds(ZelAntItem* item, int32_t* x, int32_t* y, int32_t* width, int32_t* height,
                                  uint32_t xres, uint32_t yres, int32_t pageWidth, int32_t pageHeight, uint32_t zoom) {
  clear(x, y, width, height);
  if (int32_t r = AntGetItemPos(item, x, y, xres, yres, pageWidth, pageHeight, zoom); r != 0) return r;
  return AntGetItemSize(item, width, height, xres, yres, zoom);
}

// Differs from AntGetItemBounds for lines only: x and y become the point where the line starts,
// and width and height carry its direction as signs. AntSetItemRect accepts the same form.
NV_ENTRY int32_t AntGetItemRect(ZelAntItem* item, int32_t* x, int32_t* y, int32_t* width, int32_t* height,
                                uint32_t xres, uint32_t yres, int32_t pageWidth, int32_t pageHeight, uint32_t zoom) {
  clear(x, y, width, height);
  int32_t ox = 0, oy = 0, w = 0, h = 0;
  if (int32_t r = AntGetItemBounds(item, &ox, &oy, &w, &h, xres, yres, pageWidth, pageHeight, zoom); r != 0) return r;
  if (item->kind == ZEL_ANT_LINE && item->draw) {
    Pair s = zel::units::toView({item->draw->startX, item->draw->startY}, {xres, yres, zoom});
    Pair run = zel::units::toView({item->draw->runX, item->draw->runY}, {xres, yres, zoom});
    bool flipWidth = false, flipHeight = false;
    // The start and run are kept in the upright frame, so the rotation decides which of their
    // values shows that a side runs backward on the page. These tests mirror the table in
    // AntSetItemRect; change the two together.
    switch (item->rotation) {
      case 0: flipWidth = s.x > 0, flipHeight = s.y > 0; break;
      case 1: flipWidth = run.y > 0, flipHeight = s.x > 0; break;
      case 2: flipWidth = run.x > 0, flipHeight = run.y > 0; break;
      case 3: flipWidth = s.y > 0, flipHeight = run.x > 0; break;
      default: break;
    }
    // Moves the origin to the far edge and negates the side. Bounds x 220 and width 80 with a
    // start of 80 at rotation 0 give x 300 and width -80.
    if (flipWidth) ox += w, w = -w;
    if (flipHeight) oy += h, h = -h;
  }
  if (x) *x = ox;
  if (y) *y = oy;
  if (width) *width = w;
  if (height) *height = h;
  return 0;
}

NV_ENTRY int32_t AntSetItemRect(ZelAntItem* item, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t xres,
                                uint32_t yres, int32_t pageWidth, int32_t pageHeight, uint32_t zoom) {
  if (!item) return ZEL_ITEM_NONE;
  int32_t w = width, h = height;
  // The item stores its top left corner, so a negative side moves the origin back: x 300 with
  // width -80 stores x 220 and size 80.
  AntSetItemPos(item, w <= 0 ? x + w : x, h <= 0 ? y + h : y, xres, yres, pageWidth, pageHeight, zoom);
  int32_t aw = std::abs(w), ah = std::abs(h);
  AntSetItemSize(item, aw, ah, xres, yres, zoom);
  if (item->kind == ZEL_ANT_LINE) {
    if (!item->draw) return 0;
    Pair start, run;
    switch (item->rotation) {
      // Turns the signed run back into the upright frame and puts the start in the corner that
      // keeps the line inside its box. At rotation 1, width -80 and height 40 give start (0, 0)
      // and run (40, 80).
      case 1: start = {h > 0 ? 0 : -h, w > 0 ? w : 0}, run = {h, -w}; break;
      case 2: start = {w > 0 ? w : 0, h > 0 ? h : 0}, run = {-w, -h}; break;
      case 3: start = {h > 0 ? h : 0, w > 0 ? 0 : -w}, run = {-h, w}; break;
      default: start = {w > 0 ? 0 : -w, h > 0 ? 0 : -h}, run = {w, h}; break;
    }
    AntSetDrawStartFromView(item->draw, start.x, start.y, xres, yres, zoom);
    AntSetDrawRunFromView(item->draw, run.x, run.y, xres, yres, zoom);
    return 0;
  }
  // The parts keep the content's own upright frame.
  if (item->rotation == 1 || item->rotation == 3) std::swap(aw, ah);
  if (item->text) AntSetTextBoxFromView(item->text, 0, 0, aw, ah, xres, yres, zoom);
  if (item->draw) {
    AntSetDrawStart(item->draw, 0, 0);
    AntSetDrawRunFromView(item->draw, aw, ah, xres, yres, zoom);
  }
  if (item->stamp) AntSetStampBoxFromView(item->stamp, 0, 0, aw, ah, xres, yres, zoom);
  return 0;
}

// The whole item must lie inside, not merely touch: x 10 with width 50 holds an item from 20 to 60
// but not one to 61. A rectangle with a negative side holds nothing, and an item whose bounds fail
// counts as outside.
NV_ENTRY int32_t AntItemInRect(ZelAntItem* item, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t xres,
                               uint32_t yres, int32_t pageWidth, int32_t pageHeight, uint32_t zoom) {
  int32_t ix = 0, iy = 0, iw = 0, ih = 0;
  if (AntGetItemBounds(item, &ix, &iy, &iw, &ih, xres, yres, pageWidth, pageHeight, zoom) != 0) return 0;
  return within(x, width, ix) && within(x, width, int64_t(ix) + iw) && within(y, height, iy) &&
         within(y, height, int64_t(iy) + ih);
}

NV_ENTRY int32_t AntItemAtPoint(ZelAntItem* item, int32_t x, int32_t y, uint32_t xres, uint32_t yres, int32_t pageWidth,
                                int32_t pageHeight, uint32_t zoom) {
  int32_t ix = 0, iy = 0, iw = 0, ih = 0;
  if (AntGetItemBounds(item, &ix, &iy, &iw, &ih, xres, yres, pageWidth, pageHeight, zoom) != 0) return 0;
  // Tests the box with its edges, even for a line: an item at 10 with width 20 is hit at both 10
  // and 30.
  return within(ix, iw, x) && within(iy, ih, y);
}

// The area is the page before the turn, in the units of the item's fields. In an area of 100 x
// 200, turn 1 takes an item at (10, 20) sized 30 x 40 to (140, 10) sized 40 x 30; turn 3 in the
// resulting 200 x 100 area brings it back. The parts stay as they are, since the rotation covers
// them.
NV_ENTRY int32_t AntRotateItem(ZelAntItem* item, int32_t areaWidth, int32_t areaHeight, int32_t turn) {
  if (!item) return ZEL_ITEM_NONE;
  // Copies are needed because the cases overwrite fields that later assignments in the same case
  // still use.
  int32_t x = item->x, y = item->y, w = item->width, h = item->height;
  static constexpr int32_t kNext[3][4] = {{1, 2, 3, 0}, {2, 3, 0, 1}, {3, 0, 1, 2}};  // by turn, from rotation 0..3
  switch (turn) {
    case 1: item->x = areaHeight - y - h, item->y = x, item->width = h, item->height = w; break;
    case 2: item->x = areaWidth - x - w, item->y = areaHeight - y - h; break;
    case 3: item->x = y, item->y = areaWidth - x - w, item->width = h, item->height = w; break;
    default: return 0;
  }
  // The switch has returned for turns other than 1 to 3, so the row index is in range. A rotation
  // outside 1 to 3 counts as 0; rotation 1 with turn 3 gives 0.
  item->rotation = kNext[turn - 1][item->rotation >= 1 && item->rotation <= 3 ? item->rotation : 0];
  return 0;
}
