// The factory values of the creation record and of the default-attribute
// record of each annotation kind.
#include <plat/export.h>
#include <zelcmn/ant_api.h>
#include <zelcmn/errors.h>

#include "base/app.h"
#include "base/sys_colours.h"

namespace {

using zel::sys::kWindowColour;
using zel::sys::kWindowTextColour;

struct KindValues {
  bool text, draw, stamp, active;
  int32_t lineStyle;
  uint32_t fillColour;
  int32_t halftone;
  int32_t arrow;
};

// The creation record's values of kinds 1 to 13.  A new line points where
// the drag that drew it ended: its arrowhead is at the end point.
constexpr KindValues kCreation[13] = {
    {true, false, false, false, 6, kWindowColour, 3, 0},   // 1 text
    {false, true, false, false, 1, kWindowColour, 3, 64},  // 2 line: open arrowhead at the end
    {false, true, false, false, 1, kWindowColour, 1, 0},   // 3 rectangle
    {false, true, false, false, 1, kWindowColour, 1, 0},   // 4 circle
    {false, true, false, false, 6, 0xFFFFFF, 1, 0},        // 5 white
    {false, true, false, false, 6, 0x000000, 1, 0},        // 6 black
    {true, true, false, false, 1, 0x00FFFF, 1, 0},         // 7 tag
    {false, true, false, false, 6, 0x00FFFF, 2, 0},        // 8 marker
    {false, false, true, false, 6, kWindowColour, 3, 0},   // 9 stamp
    {true, false, false, false, 6, kWindowColour, 3, 0},   // 10 date
    {true, false, false, false, 6, kWindowColour, 3, 0},   // 11 page number
    {true, true, false, false, 1, kWindowColour, 1, 0},    // 12 bookmark
    {false, true, false, true, 6, 0x00FFFF, 2, 0},         // 13 link
};

// The default record's values: white and black have the fills the other
// way round from the creation record's.
struct DefaultValues {
  int32_t lineStyle;
  uint32_t fillColour;
  int32_t halftone;
  int32_t arrow;
};
constexpr DefaultValues kDefault[13] = {
    {6, kWindowColour, 3, 0},  {1, kWindowColour, 3, 64}, {1, kWindowColour, 1, 0}, {1, kWindowColour, 1, 0},
    {6, 0x000000, 1, 0},       {6, 0xFFFFFF, 1, 0},       {1, 0x00FFFF, 1, 0},      {6, 0x00FFFF, 2, 0},
    {6, kWindowColour, 3, 0},  {6, kWindowColour, 3, 0},  {6, kWindowColour, 3, 0}, {1, kWindowColour, 1, 0},
    {6, 0x00FFFF, 2, 0},
};

bool known(int32_t kind) { return kind >= 1 && kind <= 13; }

}  // namespace

NV_ENTRY int32_t ZelILGetCreateAntInfo(int32_t kind, ZelCreateAntInfo* out) {
  if (!out) return ZEL_ITEM_NONE;
  ZelCreateAntInfo& r = *out;
  r.kind = kind;
  r.pageX = r.pageY = 0;
  r.x1 = 0, r.x2 = 100, r.y1 = 0, r.y2 = 20;
  r.title = "";
  r.textOffsetX = r.textOffsetY = 0;
  r.xres = r.yres = 400;
  r.pageWidth = 3456, r.pageHeight = 4574;
  r.zoom = 10000;
  r.textColor = kWindowTextColour;
  r.backColor = kWindowColour;
  r.alignment = 0;
  r.font = zel::app::defaultFont();
  r.text = "";
  r.lineColor = kWindowTextColour;
  r.arrowHalfWidth = 45, r.arrowLength = 90;
  r.stampFolder = nullptr;
  r.transparentColor = 0xFFFFFF;
  if (!known(kind)) return kind - 1;
  const KindValues& v = kCreation[kind - 1];
  r.hasText = v.text, r.hasDraw = v.draw, r.hasStamp = v.stamp, r.hasActive = v.active;
  r.lineWeight = 1;
  r.lineStyle = v.lineStyle;
  r.fillColor = v.fillColour;
  r.fillMode = v.halftone;
  r.arrowStyle = v.arrow;
  return 0;
}

NV_ENTRY int32_t ZelILGetDefAntInfo(int32_t kind, ZelDefAntInfo* out) {
  if (!out) return ZEL_ITEM_NONE;
  ZelDefAntInfo& d = *out;
  d.Kind = kind;
  d.TextColor = kWindowTextColour;
  d.BackColor = kWindowColour;
  d.Font = zel::app::defaultFont();
  d.ArrowSize[0] = 45, d.ArrowSize[1] = 90;
  if (!known(kind)) return kind - 1;
  const DefaultValues& v = kDefault[kind - 1];
  d.TextValue = 0;
  d.LineWeight = 1;
  d.LineColor = kWindowTextColour;
  d.LineStyle = v.lineStyle;
  d.FillColor = v.fillColour;
  d.Halftone = v.halftone;
  d.ArrowStyle = v.arrow;
  d.StampValue = 0;
  d.TransparentColor = 0xFFFFFF;
  d.TransparentRange = 38;
  return 0;
}
