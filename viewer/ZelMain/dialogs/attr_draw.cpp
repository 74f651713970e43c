// The pictures and texts of the attribute lists' items.
#include <plat/gfx/fonts.h>
#include <plat/ui/metrics.h>

#include <algorithm>
#include <string>

#include "attr_combos.h"

namespace zelmain {

namespace attr_draw {

namespace gfx = plat::gfx;
namespace m = plat::ui::metrics;

// Draws one list item in layers: background, picture, text, then focus frame. DrawAttrItem picks
// the colours from the item's state, sets font and pen on the caller's context, calls the picture
// routine for the kind of list and puts font and pen back at the end. The pictures are drawn with
// the context's current pen, so the pen must be set before them. The focus frame alone bypasses
// the context and changes the surface's pixels directly.
gfx::Rgb sysColour(int index) { return gfx::Rgb::fromColorRef(m::systemColour(index)); }

// Codes without a style of their own give the null pen, so such an item shows no line.
gfx::PenStyle penStyleOf(uint32_t code) {
  switch (code) {
    case kLineSolid: return gfx::PenStyle::Solid;
    case kLineDash: return gfx::PenStyle::Dash;
    case kLineDot: return gfx::PenStyle::Dot;
    case kLineDashDot: return gfx::PenStyle::DashDot;
    case kLineDashDotDot: return gfx::PenStyle::DashDotDot;
    default: return gfx::PenStyle::Null;
  }
}

void line(gfx::DeviceContext& dc, int x1, int y1, int x2, int y2) {
  dc.moveTo(x1, y1);
  dc.lineTo(x2, y2);
}

void arrowPicture(gfx::DeviceContext& dc, const RECT& r, uint32_t value, int yMid) {
  const int L = r.left;
  bool known = false;
  // Accepted are 0, the four single bits and the pairs 80 (64 + 16) and 160 (128 + 32). Another
  // value, such as 48, draws nothing at all, while 0 draws the bare shaft.
  for (const uint32_t v : {0u, 16u, 32u, 64u, 128u, 80u, 160u}) known = known || v == value;
  if (!known) return;
  line(dc, L + 2, yMid, L + 27, yMid);
  if (value & kArrowLeftOpen) {
    line(dc, L + 2, yMid, L + 12, yMid - 6);
    line(dc, L + 2, yMid, L + 12, yMid + 6);
  }
  // A filled head is a fan of 13 strokes from the tip, ending 10 pixels behind it at heights from
  // yMid - 6 to yMid + 6.
  if (value & kArrowLeftFilled)
    for (int i = 0; i <= 12; ++i) line(dc, L + 2, yMid, L + 12, yMid - 6 + i);
  if (value & kArrowRightOpen) {
    line(dc, L + 27, yMid, L + 17, yMid - 6);
    line(dc, L + 27, yMid, L + 17, yMid + 6);
  }
  if (value & kArrowRightFilled)
    for (int i = 0; i <= 12; ++i) line(dc, L + 27, yMid, L + 17, yMid - 6 + i);
}

void alignPicture(gfx::DeviceContext& dc, const RECT& r, uint32_t value) {
  const int L = r.left, T = r.top, B = r.bottom;
  const gfx::Point frame[] = {{L + 1, T + 1}, {L + 28, T + 1}, {L + 28, B - 1}, {L + 1, B - 1}, {L + 1, T + 1}};
  dc.polyline(frame);
  // The top left position has no case of its own: it and unknown values keep column 0 and row 0.
  int column = 0, row = 0;  // left, centre, right; top, centre, bottom
  switch (value) {
    case kAlignCenterTop: column = 1; break;
    case kAlignRightTop: column = 2; break;
    case kAlignLeftCenter: row = 1; break;
    case kAlignCenterCenter: column = 1, row = 1; break;
    case kAlignRightCenter: column = 2, row = 1; break;
    case kAlignLeftBottom: row = 2; break;
    case kAlignCenterBottom: column = 1, row = 2; break;
    case kAlignRightBottom: column = 2, row = 2; break;
    default: break;
  }
  // Three 3-pixel squares at a pitch of 5 move as a group by 6 per column. In the right column
  // they start at L + 14 and end at L + 27, just inside the frame's right side at L + 28.
  const int x = L + 2 + 6 * column;
  // For T = 0 and B = 20 the squares start at 1, 8 or 16.
  const int y = row == 0 ? T + 1 : row == 1 ? T + (B - T - 3) / 2 : B - 4;
  const gfx::Brush saved = dc.setBrush(gfx::Brush::hollow());
  for (int i = 0; i < 3; ++i) dc.rectangle({x + 5 * i, y, x + 5 * i + 3, y + 3});
  dc.setBrush(saved);
}

// DrawFocusRect: every other pixel of the outline inverted.
void focusFrame(gfx::Surface& s, const RECT& r) {
  auto invert = [&](int x, int y) {
    // Pixels are written straight to the surface, so the bounds are checked here.
    if (x < 0 || y < 0 || x >= s.width() || y >= s.height()) return;
    const gfx::Rgb c = s.pixel(x, y);
    s.setPixel(x, y, gfx::Rgb{uint8_t(255 - c.r), uint8_t(255 - c.g), uint8_t(255 - c.b)});
  };
  if (r.right <= r.left || r.bottom <= r.top) return;
  for (int x = r.left; x < r.right; x += 2) {
    invert(x, r.top);
    // The shift carries the every-other-pixel pattern on from the top row: with a height of 20 the
    // bottom row is 19 lines down, an odd distance, so it starts one pixel later. A frame one
    // pixel high skips this row, since a second inversion would undo the first.
    if (r.bottom - 1 > r.top) invert(x + ((r.bottom - 1 - r.top) & 1), r.bottom - 1);
  }
  // The row loop has already inverted the top left corner and the pixel below it is a gap, so the
  // left side starts at top + 2.
  for (int y = r.top + 2; y < r.bottom - 1; y += 2) {
    invert(r.left, y);
    if (r.right - 1 > r.left) invert(r.right - 1, y + ((r.right - 1 - r.left) & 1));
  }
}

}  // namespace attr_draw

// The array is static, so the pointer stays valid for good and must not be freed; count may be
// null. Red goes in the lowest byte: (255, 251, 240) becomes 0xF0FBFF.
const uint32_t* DefaultPaletteColours(int* count) {
  auto rgb = [](uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); };
  static const uint32_t kColours[] = {
      rgb(0, 0, 0),       rgb(128, 0, 0),     rgb(0, 128, 0),     rgb(128, 128, 0),   rgb(0, 0, 128),
      rgb(128, 0, 128),   rgb(0, 128, 128),   rgb(192, 192, 192), rgb(192, 220, 192), rgb(166, 202, 240),
      rgb(255, 251, 240), rgb(160, 160, 164), rgb(128, 128, 128), rgb(255, 0, 0),     rgb(0, 255, 0),
      rgb(255, 255, 0),   rgb(0, 0, 255),     rgb(255, 0, 255),   rgb(0, 255, 255),   rgb(255, 255, 255)};
  if (count) *count = int(std::size(kColours));
  return kColours;
}

void DrawAttrItem(plat::gfx::DeviceContext& dc, AttrList list, const RECT& r, uint32_t value, std::string_view text,
                  const AttrItemState& state) {
  namespace gfx = plat::gfx;
  namespace m = plat::ui::metrics;
  using attr_draw::sysColour;
  gfx::Rgb ink, paper;
  // An enabled item that is selected but not focused keeps the plain window colours.
  if (state.enabled && state.focused && state.selected) {
    ink = sysColour(m::COLOR_HIGHLIGHTTEXT);
    paper = sysColour(m::COLOR_HIGHLIGHT);
  } else if (state.enabled) {
    ink = sysColour(m::COLOR_WINDOWTEXT);
    paper = sysColour(m::COLOR_WINDOW);
  } else {
    ink = sysColour(m::COLOR_HIGHLIGHTTEXT);
    paper = sysColour(m::COLOR_BTNFACE);
  }
  dc.fillRect({r.left, r.top, r.right, r.bottom}, gfx::Brush::solid(paper));
  // A disabled item is only its background, without picture, text or focus frame; alignments alone
  // are still drawn, in the disabled colours.
  if (!state.enabled && list != AttrList::Align) return;

  const gfx::Font savedFont = dc.setFont(gfx::fonts::fromLogFont(gfx::fonts::defaultGuiFont()));
  gfx::Pen pen;
  pen.colour = ink;
  pen.width = 1;
  // The line style shows in the pen itself; the other pictures need a solid pen for their
  // outlines.
  pen.style = list == AttrList::LineStyle ? attr_draw::penStyleOf(value) : gfx::PenStyle::Solid;
  const gfx::Pen savedPen = dc.setPen(pen);
  const int yMid = r.top + (r.bottom - r.top) / 2;
  switch (list) {
    case AttrList::Colour:
      // The no-colour item gets no swatch, so its row stays blank.
      if (value != kNoColour) {
        const gfx::Brush saved = dc.setBrush(gfx::Brush::solid(gfx::Rgb::fromColorRef(value)));
        dc.rectangle({r.left + 2, r.top + 2, r.left + 25, r.bottom - 2});
        dc.setBrush(saved);
      }
      break;
    case AttrList::LineStyle: attr_draw::line(dc, r.left + 2, yMid, r.left + 92, yMid); break;
    case AttrList::Arrow: attr_draw::arrowPicture(dc, r, value, yMid); break;
    case AttrList::Align: attr_draw::alignPicture(dc, r, value); break;
  }
  // The text starts clear of the picture: the line sample ends at 92, the other pictures by 28.
  const int textX = r.left + (list == AttrList::LineStyle ? 98 : 33);
  if (!text.empty()) {
    dc.setTextColour(ink);
    dc.setBackgroundColour(paper);
    const int h = dc.fontMetrics().height;
    // Keeps a label wider or taller than the item from running into its surroundings.
    dc.setClipRect({r.left, r.top, r.right, r.bottom});
    dc.textOut(textX, r.top + (r.bottom - r.top - h) / 2, text);
    dc.clearClip();
  }
  // The frame inverts what is already there, so it comes after the text. It starts 2 pixels left
  // of the text and leaves the picture out.
  if (state.focused && !state.focusChangeOnly)
    attr_draw::focusFrame(dc.surface(), RECT{r.left + (list == AttrList::LineStyle ? 96 : 31), r.top, r.right, r.bottom});
  dc.setPen(savedPen);
  dc.setFont(savedFont);
}

}  // namespace zelmain
