// The four renderers.  Rectangular fills and stamps go straight into the
// work image through the image correction functions; ellipses, outlines,
// lines and text are drawn by the page drawing onto an off-screen surface
// filled with a key colour, which is then composed into the work image
// leaving the key-coloured pixels out.
#include "renderers.h"

#include <plat/gfx.h>
#include <plat/text.h>

#include <glib.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "line_geometry.h"

namespace adjunct {

namespace {

namespace gfx = plat::gfx;

constexpr uint8_t kShadowGrey[3] = {0x40, 0x40, 0x40};
// Figure coordinates handed to the rasteriser stay within this range, far
// outside every surface it draws on.
constexpr int64_t kFarOut = 1 << 22;

int clampFar(int64_t v) { return int(std::clamp<int64_t>(v, -kFarOut, kFarOut)); }

gfx::Rgb rgbOf(const uint8_t c[3]) { return gfx::Rgb{c[0], c[1], c[2]}; }

// Black when the drawing colour is exactly white, white otherwise.
gfx::Rgb keyFor(gfx::Rgb colour) { return colour == gfx::kWhite ? gfx::kBlack : gfx::kWhite; }

Box64 partRect(int32_t x, int32_t y, int32_t w, int32_t h) {
  int64_t x1 = int64_t(x) + w, y1 = int64_t(y) + h;
  return Box64{std::min<int64_t>(x, x1), std::min<int64_t>(y, y1), std::max<int64_t>(x, x1), std::max<int64_t>(y, y1)};
}

// One axis of a rectangle placed in the work image: where it lands, where
// its source (surface or bitmap) starts, and how much of it is kept.
struct Span64 {
  int64_t at = 0, from = 0, length = 0;
};

Span64 placeAxis(int64_t start, int64_t size, int64_t room) {
  Span64 s;
  if (start < 1) {
    s.at = 0;
    s.from = -start;
    s.length = std::max<int64_t>(size + start, 0);
  } else {
    s.at = start;
    s.length = size;
  }
  s.length = std::max<int64_t>(0, std::min(s.length, room - s.at));
  return s;
}

bool paintArea(const RenderContext& cx, const Image24& work, int64_t x, int64_t y, int64_t w, int64_t h,
               const uint8_t colour[3], bool translucent) {
  if (w <= 0 || h <= 0) return true;
  IC_IMAGE a = work.area(x, y, w, h);
  return cx.rt.maskingBySpecificationColor(translucent ? 1 : 0, colour, &a, nullptr) == 0;
}

// The translucent dark band along the bottom and right of (x, y, w, h).
bool tagShadow(const RenderContext& cx, const Image24& work, int64_t x, int64_t y, int64_t w, int64_t h, int64_t b) {
  if (!(b < w && b < h)) return true;
  if (!paintArea(cx, work, x + b, y + h - b, w - b, b, kShadowGrey, true)) return false;
  int64_t side = b < h - b ? h - 2 * b : h - b;
  return paintArea(cx, work, x + w - b, y + b, b, side, kShadowGrey, true);
}

// Copies the surface's (sx, sy, w, h) into the work image at (dx, dy),
// leaving out the pixels within `tolerance` of the key colour.
bool composeKeyed(const RenderContext& cx, const Image24& surface, int64_t sx, int64_t sy, Image24& work, int64_t dx,
                  int64_t dy, int64_t w, int64_t h, gfx::Rgb key, uint8_t tolerance) {
  w = std::min({w, int64_t(work.width()) - dx, int64_t(surface.width()) - sx});
  h = std::min({h, int64_t(work.height()) - dy, int64_t(surface.height()) - sy});
  if (w <= 0 || h <= 0 || dx < 0 || dy < 0 || sx < 0 || sy < 0) return true;
  IC_PALETTE palette{};
  palette.wImgType = IC_RGB16M;
  if (cx.rt.getColorPalette(&palette) != 0) return false;
  IC_IMAGE src = surface.area(sx, sy, w, h);
  IC_IMAGE dst = work.area(dx, dy, w, h);
  uint8_t k[3] = {key.r, key.g, key.b};
  return cx.rt.synthesizeToSpecificationArea(1, &src, &palette, k, tolerance, &dst, nullptr) == 0;
}

// An off-screen surface filled with the key colour, with a drawing
// context on it.
struct KeyedCanvas {
  Image24 image;
  gfx::Surface surface;
  std::optional<gfx::DeviceContext> dc;

  bool make(int64_t w, int64_t h, gfx::Rgb key) {
    if (!image.make(w, h)) return false;
    surface = image.surface();
    surface.fill(key);
    dc.emplace(surface);
    return true;
  }
};

// The Win32 font bytes, each checked as the font maker checked them.
uint8_t checkedCharset(uint8_t c) {
  constexpr uint8_t known[] = {0, 2, 77, 128, 129, 130, 134, 136, 161, 162, 163, 177, 178, 186, 204, 222, 238, 255};
  return std::find(std::begin(known), std::end(known), c) != std::end(known) ? c : 1;
}

uint8_t checkedPitchAndFamily(uint8_t v) {
  uint8_t pitch = (v & 8) ? 8 : (v & 2) ? 2 : (v & 1) ? 1 : 0;
  return uint8_t((v & 0xF0) | pitch);
}

// The text of a part as UTF-8: Shift-JIS for a Japanese font, otherwise
// UTF-8 when it is valid and Windows-1252 when not.
std::string partText(const II_ANNOTEXT* t, uint8_t charset) {
  uint64_t room = uint64_t(t->dwSize) - II_ANNOTEXT_TEXT;
  size_t n = size_t(std::min<uint64_t>({room, t->dwTextLen}));
  std::string_view raw(t->szText, n);
  raw = raw.substr(0, std::min(raw.find('\0'), raw.size()));
  std::string out;
  if (charset == gfx::fonts::kShiftJisCharset) {
    plat::text::convert(raw, plat::text::Encoding::ShiftJis, plat::text::Encoding::Utf8, out);
  } else if (g_utf8_validate(raw.data(), gssize(raw.size()), nullptr)) {
    out = std::string(raw);
  } else {
    plat::text::convert(raw, plat::text::Encoding::Windows1252, plat::text::Encoding::Utf8, out);
  }
  return out;
}

enum class Align { Start, Middle, End };

Align horizontalOf(uint32_t code) {
  if (code == 4 || code == 7 || code == 10) return Align::Middle;
  if (code == 5 || code == 8 || code == 11) return Align::End;
  return Align::Start;
}

Align verticalOf(uint32_t code) {
  if (code >= 6 && code <= 8) return Align::Middle;
  if (code >= 9 && code <= 11) return Align::End;
  return Align::Start;
}

// Where a text of `size` lands in a box: its offset in the box and the part
// of the text that shows.
Span64 alignIn(Align a, int64_t boxStart, int64_t boxSize, int64_t size) {
  Span64 s{boxStart, 0, std::min(size, boxSize)};
  if (a == Align::Middle) {
    if (size < boxSize) s.at = boxStart + (boxSize - size) / 2;
    else s.from = (size - boxSize) / 2;
  } else if (a == Align::End) {
    if (size < boxSize) s.at = boxStart + boxSize - size;
    else s.from = size - boxSize;
  }
  return s;
}

gfx::PenStyle brokenStyle(int32_t style) {
  switch (style) {
    case 2: return gfx::PenStyle::Dash;
    case 3: return gfx::PenStyle::Dot;
    case 4: return gfx::PenStyle::DashDot;
    case 5: return gfx::PenStyle::DashDotDot;
    default: return gfx::PenStyle::Solid;
  }
}

gfx::Point pointOf(const GeoPoint& p) { return gfx::Point{clampFar(p.x), clampFar(p.y)}; }

void outlinePolygon(gfx::DeviceContext& dc, const GeoPoint* pts, int n) {
  for (int i = 0; i < n; ++i) {
    gfx::Point a = pointOf(pts[i]), b = pointOf(pts[(i + 1) % n]);
    dc.moveTo(a.x, a.y);
    dc.lineTo(b.x, b.y);
  }
}

gfx::Region triangleRegion(const GeoPoint* tri, const gfx::Rect& limit) {
  gfx::Point p[3] = {pointOf(tri[0]), pointOf(tri[1]), pointOf(tri[2])};
  return gfx::Region::fromPolygon(p, gfx::PolyFillMode::Winding, limit);
}

// The line of a line item with its arrowheads, drawn on `dc`.
void drawLine(const RenderContext& cx, gfx::DeviceContext& dc, const II_ANNOFIG* f, const Box64& r1,
              const gfx::Pen& styled, gfx::Rgb colour) {
  LineFields fields{f->lX, f->lY, f->lWidth, f->lHeight, f->lLineWidth, f->dwArrow};
  LineGeometry g = computeLineGeometry(fields, GeometryUse::Renderer);
  gfx::Rect limit = dc.surface().bounds();
  gfx::Point body[4] = {pointOf(g.body[0]), pointOf(g.body[1]), pointOf(g.body[2]), pointOf(g.body[3])};
  gfx::Region clip = gfx::Region::fromPolygon(body, gfx::PolyFillMode::Winding, limit);
  if (g.arrows && (f->dwArrow & kFilledStartArrow)) {
    gfx::Region head = gfx::Region::combine(clip, triangleRegion(g.startGrown, limit), gfx::RegionOp::And);
    clip = gfx::Region::combine(clip, head, gfx::RegionOp::Diff);
  }
  if (g.arrows && (f->dwArrow & kFilledEndArrow)) {
    gfx::Region head = gfx::Region::combine(clip, triangleRegion(g.endGrown, limit), gfx::RegionOp::And);
    clip = gfx::Region::combine(clip, head, gfx::RegionOp::Diff);
  }
  int64_t left = r1.left, right = r1.right, top = r1.top, bottom = r1.bottom;
  if (r1.width() <= 1) right = left;
  if (r1.height() <= 1) bottom = top;
  if (f->lWidth < 0) std::swap(left, right);
  if (f->lHeight < 0) std::swap(top, bottom);
  dc.setClipRegion(clip);
  dc.setPen(styled);
  dc.moveTo(clampFar(left), clampFar(top));
  dc.lineTo(clampFar(right), clampFar(bottom));
  dc.clearClip();
  if (g.arrows) {
    dc.setPen(gfx::Pen{gfx::PenStyle::Solid, styled.width, colour});
    gfx::Brush brush = gfx::Brush::solid(colour);
    auto openHead = [&](const GeoPoint* tri) {
      gfx::Point tip = pointOf(tri[0]), c1 = pointOf(tri[1]), c2 = pointOf(tri[2]);
      dc.moveTo(tip.x, tip.y);
      dc.lineTo(c1.x, c1.y);
      dc.moveTo(tip.x, tip.y);
      dc.lineTo(c2.x, c2.y);
    };
    if (f->dwArrow & kOpenStartArrow) openHead(g.startPlain);
    if (f->dwArrow & kFilledStartArrow) dc.fillRegion(triangleRegion(g.startGrown, limit), brush);
    if (f->dwArrow & kOpenEndArrow) openHead(g.endPlain);
    if (f->dwArrow & kFilledEndArrow) dc.fillRegion(triangleRegion(g.endGrown, limit), brush);
  }
  if (cx.debug) {
    // Construction lines: the clip body and the plain heads in black, the
    // enlarged heads in blue.
    dc.setPen(gfx::Pen{gfx::PenStyle::Solid, 1, gfx::kBlack});
    outlinePolygon(dc, g.body, 4);
    if (g.arrows) {
      outlinePolygon(dc, g.startPlain, 3);
      outlinePolygon(dc, g.endPlain, 3);
      dc.setPen(gfx::Pen{gfx::PenStyle::Solid, 1, gfx::Rgb::fromColorRef(0xFF0000)});
      outlinePolygon(dc, g.startGrown, 3);
      outlinePolygon(dc, g.endGrown, 3);
    }
  }
}

}  // namespace

uint32_t AnnotationFigureFillDraw(const RenderContext& cx, uint32_t itemKind, const II_ANNOFIG* f, Image24& work,
                                  uint32_t b) {
  if (!f) return 1;
  uint32_t fill = f->dwArrow & 0xF;
  if (fill == 3) return 1;
  Box64 r = partRect(f->lX, f->lY, f->lWidth, f->lHeight);
  Span64 h = placeAxis(r.left, r.width(), work.width());
  Span64 v = placeAxis(r.top, r.height(), work.height());
  if (itemKind == II_ITEM_CIRCLE) {
    // Always opaque: the ellipse is drawn on a surface of its visible part.
    if (h.length <= 0 || v.length <= 0) return 1;
    gfx::Rgb colour = rgbOf(f->byFillColor), key = keyFor(colour);
    KeyedCanvas canvas;
    if (!canvas.make(h.length, v.length, key)) return 0;
    canvas.dc->setPen(gfx::Pen{gfx::PenStyle::Solid, 0, colour});
    canvas.dc->setBrush(gfx::Brush::solid(colour));
    canvas.dc->ellipse(
        gfx::Rect{clampFar(-h.from), clampFar(-v.from), clampFar(r.width() - h.from), clampFar(r.height() - v.from)});
    return composeKeyed(cx, canvas.image, 0, 0, work, h.at, v.at, h.length, v.length, key, 0) ? 1 : 0;
  }
  int64_t x = h.at, y = v.at, w = h.length, ht = v.length;
  if (b && (f->lStyle == 6 || f->lLineWidth == 0)) {
    if (!tagShadow(cx, work, x, y, w, ht, b)) return 0;
  }
  if (b < w && b < ht) {
    w -= b;
    ht -= b;
  }
  return paintArea(cx, work, x, y, w, ht, f->byFillColor, fill == 2) ? 1 : 0;
}

uint32_t AnnotationStampDraw(const RenderContext& cx, uint32_t, const II_ANNOSTAMP* st, Image24& work, uint32_t b) {
  if (!st) return 1;
  uint32_t type = st->dwImgType <= 5 ? st->dwImgType : uint32_t(IC_RGB16M);
  // The bitmap must lie within the record: its lines, and the pixels of
  // each line.
  uint64_t room = st->dwSize >= II_ANNOSTAMP_BITS ? uint64_t(st->dwSize) - II_ANNOSTAMP_BITS : 0;
  if (uint64_t(st->dwLineBytes) * st->dwNumLines > room || st->dwNumVPxl > st->dwNumLines ||
      cx.rt.bytesOf1Line(type, st->dwNumHPxl) > st->dwLineBytes) {
    return 0;
  }
  IC_IMAGE bitmap{};
  bitmap.wImgType = uint16_t(type);
  bitmap.wBGROrder = st->dwChannelOrder ? 1 : 0;
  bitmap.wBottomUp = st->dwBottomUp ? 1 : 0;
  bitmap.dwWidth = st->dwNumHPxl;
  bitmap.dwHeight = st->dwNumVPxl;
  bitmap.lpBits = const_cast<uint8_t*>(st->byBits);
  bitmap.dwBytesPerLine = st->dwLineBytes;
  bitmap.dwLines = st->dwNumLines;
  IC_PALETTE palette{};
  palette.wImgType = uint16_t(type);
  palette.wColors = std::min<uint16_t>(st->wNumColors, 256);
  for (int i = 0; i < palette.wColors; ++i) {
    palette.aEntry[i] = IC_PALENTRY{st->byPalette[3 * i], st->byPalette[3 * i + 1], st->byPalette[3 * i + 2]};
  }
  Box64 r = partRect(st->lX, st->lY, st->lWidth, st->lHeight);
  Span64 h = placeAxis(r.left, r.width(), work.width());
  Span64 v = placeAxis(r.top, r.height(), work.height());
  h.length = std::min<int64_t>(h.length, int64_t(st->dwNumHPxl) - h.from);
  v.length = std::min<int64_t>(v.length, int64_t(st->dwNumVPxl) - v.from);
  if (b < h.length && b < v.length) {
    h.length -= b;
    v.length -= b;
  }
  if (h.length <= 0 || v.length <= 0) return 1;
  bitmap.dwX = uint32_t(h.from);
  bitmap.dwY = uint32_t(v.from);
  bitmap.dwWidth = uint32_t(h.length);
  bitmap.dwHeight = uint32_t(v.length);
  IC_IMAGE dst = work.area(h.at, v.at, h.length, v.length);
  uint8_t key[3] = {st->byTransColor[0], st->byTransColor[1], st->byTransColor[2]};
  return cx.rt.synthesizeToSpecificationArea(1, &bitmap, &palette, key, st->dwTransFlag & 0xFF, &dst, nullptr) == 0 ? 1
                                                                                                                    : 0;
}

uint32_t AnnotationTextDraw(const RenderContext& cx, uint32_t, const II_ANNOTEXT* t, Image24& work, uint32_t b) {
  if (!t || t->dwTextLen == 0) return 1;
  // The font from the record's LOGFONT bytes, each byte checked.
  uint8_t lf[28];
  std::memcpy(lf, &t->lfHeight, sizeof lf);
  lf[23] = checkedCharset(t->lfCharSet);
  lf[27] = checkedPitchAndFamily(t->lfPitchAndFamily);
  gfx::Font font = gfx::fonts::fromLogFont(lf, t->szFaceName, sizeof t->szFaceName);
  std::string text = partText(t, lf[23]);
  uint32_t format = gfx::text::WordBreak | gfx::text::ExpandTabs;
  Align ha = horizontalOf(t->dwPartKind), va = verticalOf(t->dwPartKind);
  if (ha == Align::Middle) format |= gfx::text::Center;
  if (ha == Align::End) format |= gfx::text::Right;

  // Measured without word breaking, then widened by an average capital.
  gfx::Surface scratch = gfx::Surface::create(1, 1, gfx::PixelFormat::Bgr24);
  gfx::DeviceContext measure(scratch);
  measure.setFont(font);
  gfx::Rect box{0, 0, clampFar(t->lWidth), clampFar(t->lHeight)};
  measure.drawText(text, box, gfx::text::CalcRect);
  int v = measure.charWidth('A');
  for (char c = 'A'; c <= 'Z'; ++c) v = (v + measure.charWidth(char32_t(c))) / 2;
  box.right += std::min(measure.fontMetrics().aveCharWidth, v);
  int64_t textW = box.width(), textH = box.height();
  if (textW <= 0 || textH <= 0) return 1;

  Span64 bh = placeAxis(t->lX, t->lWidth, work.width());
  Span64 bv = placeAxis(t->lY, t->lHeight, work.height());
  if (b < bh.length && b < bv.length) {
    bh.length -= b;
    bv.length -= b;
  }
  Span64 ph = alignIn(ha, bh.at, bh.length, textW);
  Span64 pv = alignIn(va, bv.at, bv.length, textH);
  ph.length = std::min<int64_t>(ph.length, work.width() - ph.at);
  pv.length = std::min<int64_t>(pv.length, work.height() - pv.at);
  if (ph.length <= 0 || pv.length <= 0) return 1;

  // The text surface holds only the part of the text that shows: the text
  // is laid out in its full rectangle, shifted so that part lands on it.
  gfx::Rgb colour = rgbOf(t->byTextColor), key = keyFor(colour);
  KeyedCanvas canvas;
  if (!canvas.make(ph.length, pv.length, key)) return 0;
  canvas.dc->setFont(font);
  canvas.dc->setTextColour(colour);
  canvas.dc->setBackgroundColour(key);
  gfx::Rect all{clampFar(-ph.from), clampFar(-pv.from), clampFar(textW - ph.from), clampFar(textH - pv.from)};
  canvas.dc->drawText(text, all, format);
  return composeKeyed(cx, canvas.image, 0, 0, work, ph.at, pv.at, ph.length, pv.length, key, 0) ? 1 : 0;
}

uint32_t AnnotationFigureOutlineDraw(const RenderContext& cx, uint32_t itemKind, const II_ANNOFIG* f, Image24& work,
                                     uint32_t b) {
  if (!f || f->lStyle == 6 || f->lLineWidth <= 0) return 1;
  gfx::Rgb colour = rgbOf(f->byLineColor), key = keyFor(colour);
  KeyedCanvas canvas;
  if (!canvas.make(work.width(), work.height(), key)) return 0;
  gfx::DeviceContext& dc = *canvas.dc;
  bool broken = f->lStyle >= 2 && f->lStyle <= 5;
  gfx::PenStyle style = brokenStyle(f->lStyle);
  gfx::Pen thin{style, 1, colour};
  gfx::Pen styled{style, broken ? 1 : f->lLineWidth, colour};
  Box64 r = partRect(f->lX, f->lY, f->lWidth, f->lHeight);
  Box64 r1 = r;
  if (b < r.width() && b < r.height()) {
    r1.right -= b;
    r1.bottom -= b;
  }
  if (itemKind == II_ITEM_LINE) {
    drawLine(cx, dc, f, r1, styled, colour);
  } else {
    gfx::Rect rect{clampFar(r1.left), clampFar(r1.top), clampFar(r1.right), clampFar(r1.bottom)};
    dc.setBrush(gfx::Brush::solid(key));
    for (const gfx::Pen& pen : {thin, styled}) {
      dc.setPen(pen);
      if (itemKind == II_ITEM_CIRCLE) dc.ellipse(rect);
      else dc.rectangle(rect);
    }
  }
  int64_t w = work.width(), h = work.height();
  if (b) {
    if (!tagShadow(cx, work, 0, 0, w, h, b)) return 0;
    if (b < w && b < h) {
      w -= b;
      h -= b;
    }
  }
  return composeKeyed(cx, canvas.image, 0, 0, work, 0, 0, w, h, key, 0) ? 1 : 0;
}

}  // namespace adjunct
