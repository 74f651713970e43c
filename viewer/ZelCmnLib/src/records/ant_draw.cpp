// The draw part: the figure of an item, its line and fill, its arrowhead.
#include <plat/export.h>
#include <zelcmn/annotation_parts.h>
#include <zelcmn/errors.h>

#include <algorithm>

#include "records/ant_block.h"
#include "records/ant_common.h"
#include "records/ant_units.h"

namespace {

using zel::clear;
using zel::units::Pair;
using zel::units::View;

// The member pointers choose the pair, so start and run share one setter and one null check.
int32_t setPair(ZelAntDraw* part, int32_t ZelAntDraw::*fx, int32_t ZelAntDraw::*fy, Pair v) {
  if (!part) return ZEL_ANT_NO_DRAW;
  part->*fx = v.x;
  part->*fy = v.y;
  return 0;
}

// The out values are cleared before the part is checked, so after an error they read 0. A null
// view returns the stored units; otherwise the pair is converted for that resolution and zoom.
// Either out pointer may be null.
int32_t getPair(const ZelAntDraw* part, int32_t ZelAntDraw::*fx, int32_t ZelAntDraw::*fy, int32_t* x, int32_t* y,
                const View* view) {
  clear(x, y);
  if (!part) return ZEL_ANT_NO_DRAW;
  Pair v{part->*fx, part->*fy};
  if (view) v = zel::units::toView(v, *view);
  if (x) *x = v.x;
  if (y) *y = v.y;
  return 0;
}

}  // namespace

NV_ENTRY int32_t AntCreateDraw(ZelAntDraw** out) {
  if (!out) return ZEL_ANT_NO_DRAW;
  *out = zel::block::make<ZelAntDraw>();
  return *out ? 0 : ZEL_ANT_DRAW_NO_MEMORY;
}

NV_ENTRY void AntFreeDraw(ZelAntDraw* part) { zel::block::release(part); }

// Here view is a draw part whose positions and arrow sizes are in view units. The new part is
// built in a local and handed out only when complete.
NV_ENTRY int32_t AntCreateDrawFromView(ZelAntDraw** out, const ZelAntDraw* view, uint32_t xres, uint32_t yres,
                                       uint32_t zoom) {
  if (out) *out = nullptr;
  if (!out || !view) return ZEL_ANT_NO_DRAW;
  ZelAntDraw* part = nullptr;
  if (int32_t r = AntCreateDraw(&part); r != 0) return r;
  AntSetDrawStartFromView(part, view->startX, view->startY, xres, yres, zoom);
  AntSetDrawRunFromView(part, view->runX, view->runY, xres, yres, zoom);
  AntCopyDrawAttr(part, view);
  // Needed after AntCopyDrawAttr, which copies the arrow's style but not its sizes; those depend
  // on the resolution. Zoom plays no part in them.
  AntSetDrawArrowFromView(part, view->arrowStyle, view->arrowHalfWidth, view->arrowLength, xres, yres);
  *out = part;
  return 0;
}

// Copies only what does not depend on the view: arrowHalfWidth and arrowLength of the target stay
// as they were.
NV_ENTRY int32_t AntCopyDrawAttr(ZelAntDraw* target, const ZelAntDraw* source) {
  if (!target || !source) return ZEL_ANT_NO_DRAW;
  target->lineStyle = source->lineStyle;
  target->lineColor = source->lineColor;
  target->lineWeight = source->lineWeight;
  target->fillMode = source->fillMode;
  target->fillColor = source->fillColor;
  target->arrowStyle = source->arrowStyle;
  return 0;
}

NV_ENTRY int32_t AntReplicateDraw(const ZelAntDraw* source, ZelAntDraw** out) {
  // At 400 x 400 dpi and 100 percent every value passes unchanged.
  return AntCreateDrawFromView(out, source, 400, 400, 10000);
}

// The whole record is copied and the source freed, so the source pointer is dead afterwards.
// Without the test for the same part, its own record would be freed.
NV_ENTRY int32_t AntTakeOverDraw(ZelAntDraw* target, ZelAntDraw* source) {
  if (!target || !source) return ZEL_ANT_NO_DRAW;
  if (target != source) {
    *target = *source;
    AntFreeDraw(source);
  }
  return 0;
}

NV_ENTRY int32_t AntGetDrawStart(const ZelAntDraw* part, int32_t* x, int32_t* y) {
  return getPair(part, &ZelAntDraw::startX, &ZelAntDraw::startY, x, y, nullptr);
}
NV_ENTRY int32_t AntSetDrawStart(ZelAntDraw* part, int32_t x, int32_t y) {
  return setPair(part, &ZelAntDraw::startX, &ZelAntDraw::startY, {x, y});
}
NV_ENTRY int32_t AntGetDrawRun(const ZelAntDraw* part, int32_t* x, int32_t* y) {
  return getPair(part, &ZelAntDraw::runX, &ZelAntDraw::runY, x, y, nullptr);
}
NV_ENTRY int32_t AntSetDrawRun(ZelAntDraw* part, int32_t x, int32_t y) {
  return setPair(part, &ZelAntDraw::runX, &ZelAntDraw::runY, {x, y});
}
// The stored start does not change; only the returned values are converted.
NV_ENTRY int32_t AntGetDrawStartForView(const ZelAntDraw* part, int32_t* x, int32_t* y, uint32_t xres, uint32_t yres,
                                        uint32_t zoom) {
  View at{xres, yres, zoom};
  return getPair(part, &ZelAntDraw::startX, &ZelAntDraw::startY, x, y, &at);
}
// The opposite direction: view values are converted to the stored units before they are kept.
NV_ENTRY int32_t AntSetDrawStartFromView(ZelAntDraw* part, int32_t x, int32_t y, uint32_t xres, uint32_t yres,
                                         uint32_t zoom) {
  return setPair(part, &ZelAntDraw::startX, &ZelAntDraw::startY, zel::units::fromView({x, y}, {xres, yres, zoom}));
}
NV_ENTRY int32_t AntGetDrawRunForView(const ZelAntDraw* part, int32_t* x, int32_t* y, uint32_t xres, uint32_t yres,
                                      uint32_t zoom) {
  View at{xres, yres, zoom};
  return getPair(part, &ZelAntDraw::runX, &ZelAntDraw::runY, x, y, &at);
}
NV_ENTRY int32_t AntSetDrawRunFromView(ZelAntDraw* part, int32_t x, int32_t y, uint32_t xres, uint32_t yres,
                                       uint32_t zoom) {
  return setPair(part, &ZelAntDraw::runX, &ZelAntDraw::runY, zel::units::fromView({x, y}, {xres, yres, zoom}));
}

NV_ENTRY int32_t AntGetDrawWeightForView(const ZelAntDraw* part, uint32_t zoom, int32_t* weight) {
  clear(weight);
  if (!part) return ZEL_ANT_NO_DRAW;
  // Rounds to the nearest whole weight, with 10000 as full size: weight 3 at zoom 5000 gives
  // (15000 + 5000) / 10000 = 2. A weight of 0 or less counts as 1 at any zoom.
  int64_t w = part->lineWeight > 0 ? (int64_t(zoom) * part->lineWeight + 5000) / 10000 : 1;
  // Weight 1 at zoom 2500 would round to 0, so it is raised to 1 and the line does not vanish.
  if (weight) *weight = w == 0 ? 1 : zel::units::clamp32(w);
  return 0;
}

// Works in 64 bits through four steps: grow with the line, even out unequal resolutions, convert
// from 400 dpi units, apply the zoom. At 200 x 200 dpi and full zoom, half width 10 and length 20
// on a line of weight 5 become 14 and 24, then 7 and 12.
NV_ENTRY int32_t AntGetDrawArrowForView(const ZelAntDraw* part, uint32_t xres, uint32_t yres, uint32_t zoom,
                                        int32_t* style, int32_t* halfWidth, int32_t* length) {
  clear(style, halfWidth, length);
  if (!part) return ZEL_ANT_NO_DRAW;
  int64_t h = part->arrowHalfWidth, l = part->arrowLength;
  // Lines up to weight 2 leave the head as stored; weight 3 adds 2 to both sizes.
  if (part->lineWeight > 2) h += part->lineWeight - 1, l += part->lineWeight - 1;
  int64_t rx = zel::units::atLeastOne(xres), ry = zel::units::atLeastOne(yres);
  // Only one of the two sizes is stretched, by the ratio of the resolutions. At 400 x 200 dpi a
  // half width of 10 becomes 20, which the next step turns into 10 pixels. The factor 10 with + 5
  // rounds to the nearest unit.
  if (ry < rx) h = (rx * h * 10 / ry + 5) / 10;
  if (rx < ry) l = (ry * l * 10 / rx + 5) / 10;
  int64_t hv = (int64_t(zoom) * ((ry * h * 10 / 400 + 5) / 10) + 5000) / 10000;
  int64_t lv = (int64_t(zoom) * ((rx * l * 10 / 400 + 5) / 10) + 5000) / 10000;
  // The file form packs both sizes into 12-bit fields.
  if (style) *style = part->arrowStyle;
  // The lower limits also apply to an arrow without size: stored zeros on a thin line come out as
  // 3 and 6.
  if (halfWidth) *halfWidth = int32_t(std::clamp<int64_t>(hv, 3, 4095));
  if (length) *length = int32_t(std::clamp<int64_t>(lv, 6, 4095));
  return 0;
}

// Converts pixels to 400 dpi units and takes back the stretching for unequal resolutions that
// AntGetDrawArrowForView applies. There is no zoom, so the sizes must be given for full size.
NV_ENTRY int32_t AntSetDrawArrowFromView(ZelAntDraw* part, int32_t style, int32_t halfWidth, int32_t length,
                                         uint32_t xres, uint32_t yres) {
  if (!part) return ZEL_ANT_NO_DRAW;
  // A resolution of 0 counts as 1, since both are divisors below.
  int64_t rx = zel::units::atLeastOne(xres), ry = zel::units::atLeastOne(yres);
  // 10 pixels at 200 dpi give 10 * 4000 / 200 = 200, and (200 + 5) / 10 = 20 units.
  int64_t l = (int64_t(length) * 4000 / rx + 5) / 10, h = (int64_t(halfWidth) * 4000 / ry + 5) / 10;
  // With 400 x 200 dpi the 20 units from a half width of 10 pixels shrink back to 10.
  if (ry < rx) h = (ry * h * 10 / rx + 5) / 10;
  if (rx < ry) l = (rx * l * 10 / ry + 5) / 10;
  part->arrowStyle = style;
  part->arrowHalfWidth = zel::units::clamp32(h);
  part->arrowLength = zel::units::clamp32(l);
  return 0;
}

// Gives the sizes as stored, without the line's growth or the limits that the view form applies.
NV_ENTRY int32_t AntGetDrawArrow(const ZelAntDraw* part, int32_t* style, int32_t* halfWidth, int32_t* length) {
  clear(style, halfWidth, length);
  if (!part) return ZEL_ANT_NO_DRAW;
  if (style) *style = part->arrowStyle;
  if (halfWidth) *halfWidth = part->arrowHalfWidth;
  if (length) *length = part->arrowLength;
  return 0;
}

// Stores the values as given: they must already be in the part's units, and no range is checked.
NV_ENTRY int32_t AntSetDrawArrow(ZelAntDraw* part, int32_t style, int32_t halfWidth, int32_t length) {
  if (!part) return ZEL_ANT_NO_DRAW;
  part->arrowStyle = style;
  part->arrowHalfWidth = halfWidth;
  part->arrowLength = length;
  return 0;
}

// Each out pointer may be null when its value is not wanted; those given read 0 if there is no
// part.
NV_ENTRY int32_t AntGetDrawAttr(const ZelAntDraw* part, int32_t* lineStyle, uint32_t* lineColor, int32_t* lineWeight,
                                int32_t* fillMode, uint32_t* fillColor) {
  clear(lineStyle, lineColor, lineWeight, fillMode, fillColor);
  if (!part) return ZEL_ANT_NO_DRAW;
  if (lineStyle) *lineStyle = part->lineStyle;
  if (lineColor) *lineColor = part->lineColor;
  if (lineWeight) *lineWeight = part->lineWeight;
  if (fillMode) *fillMode = part->fillMode;
  if (fillColor) *fillColor = part->fillColor;
  return 0;
}

// Replaces all five values at once, so a caller changing one must first read the others with
// AntGetDrawAttr. The arrow is not touched.
NV_ENTRY int32_t AntSetDrawAttr(ZelAntDraw* part, int32_t lineStyle, uint32_t lineColor, int32_t lineWeight,
                                int32_t fillMode, uint32_t fillColor) {
  if (!part) return ZEL_ANT_NO_DRAW;
  part->lineStyle = lineStyle;
  part->lineColor = lineColor;
  part->lineWeight = lineWeight;
  part->fillMode = fillMode;
  part->fillColor = fillColor;
  return 0;
}
