/*
 * Turns colours into the stored values of four surface formats and writes those values into pixel
 * rows. Drawing code takes a Paint from solidPaint or brushPaint, whose values valueOf has already
 * converted for one surface's format and palette. paintRect and paintMask clip to a rectangle and
 * pass rows or runs to paintSpan, which splits them by the paint's region before fillSpan or
 * putValue stores them. Coordinates must lie on the surface by then.
 */
#include <plat/bytes.h>
#include "pixels.h"

#include <algorithm>
#include <cstring>

namespace plat::gfx::detail {

uint8_t nearestIndex(const Palette& palette, Rgb c) {
  int best = 0;
  int bestDistance = 1 << 30;
  for (int i = 0; i < 256; ++i) {
    const Rgb& p = palette[size_t(i)];
    int dr = p.r - c.r, dg = p.g - c.g, db = p.b - c.b;
    int d = dr * dr + dg * dg + db * db;
    // The strict comparison lets the lowest index win among equally near entries, so a duplicate
    // later in the palette is never chosen.
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
      if (d == 0) break;
    }
  }
  return uint8_t(best);
}

uint32_t valueOf(const Surface& s, Rgb c) {
  switch (s.format()) {
    // There is no grey here: luma 127 becomes 1, black, and 128 becomes 0, white.
    case PixelFormat::Mono1: return c.luma() < 128 ? 1u : 0u;
    case PixelFormat::Grey8: return c.luma();
    case PixelFormat::Palette8: return nearestIndex(s.palette(), c);
    case PixelFormat::Bgr24: return (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
  }
  return 0;
}

Rgb colourOf(const Surface& s, uint32_t v) {
  switch (s.format()) {
    case PixelFormat::Mono1: return v ? kBlack : kWhite;
    case PixelFormat::Grey8: return Rgb{uint8_t(v), uint8_t(v), uint8_t(v)};
    case PixelFormat::Palette8: return s.palette()[v & 0xFF];
    case PixelFormat::Bgr24: return Rgb{uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
  }
  return kBlack;
}

uint32_t valueAt(const Surface& s, int x, int y) {
  const uint8_t* row = s.row(y);
  switch (s.format()) {
    // The leftmost pixel of a byte is its top bit: x = 10 reads bit 5 of byte 1.
    case PixelFormat::Mono1: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case PixelFormat::Grey8:
    case PixelFormat::Palette8: return row[x];
    case PixelFormat::Bgr24: return plat::bytes::le24(row + size_t(x) * 3);
  }
  return 0;
}

void putValue(Surface& s, int x, int y, uint32_t v) {
  uint8_t* row = s.row(y);
  switch (s.format()) {
    case PixelFormat::Mono1: {
      uint8_t bit = uint8_t(0x80u >> (x & 7));
      if (v) row[x >> 3] |= bit;
      else row[x >> 3] &= uint8_t(~bit);
      break;
    }
    case PixelFormat::Grey8:
    case PixelFormat::Palette8: row[x] = uint8_t(v); break;
    case PixelFormat::Bgr24: {
      uint8_t* p = row + size_t(x) * 3;
      p[0] = uint8_t(v);
      p[1] = uint8_t(v >> 8);
      p[2] = uint8_t(v >> 16);
      break;
    }
  }
}

void fillSpan(Surface& s, int y, int x0, int x1, uint32_t v) {
  if (x1 <= x0) return;
  uint8_t* row = s.row(y);
  switch (s.format()) {
    case PixelFormat::Mono1: {
      int b0 = x0 >> 3, b1 = (x1 - 1) >> 3;
      // For x0 = 3 and x1 = 6, b0 and b1 are both 0, head is 0x1F and tail is 0xFC. Their overlap,
      // 0x1C, covers pixels 3 to 5 and leaves the rest of the byte alone.
      uint8_t head = uint8_t(0xFFu >> (x0 & 7));
      uint8_t tail = uint8_t(0xFFu << (7 - ((x1 - 1) & 7)));
      auto apply = [&](int b, uint8_t mask) {
        if (v) row[b] |= mask;
        else row[b] &= uint8_t(~mask);
      };
      if (b0 == b1) {
        apply(b0, uint8_t(head & tail));
        return;
      }
      apply(b0, head);
      if (b1 > b0 + 1) std::memset(row + b0 + 1, v ? 0xFF : 0x00, size_t(b1 - b0 - 1));
      apply(b1, tail);
      break;
    }
    case PixelFormat::Grey8:
    case PixelFormat::Palette8: std::memset(row + x0, int(v & 0xFF), size_t(x1 - x0)); break;
    case PixelFormat::Bgr24: {
      // One pixel, then the filled part copied onto the rest, doubling.
      uint8_t* p = row + size_t(x0) * 3;
      p[0] = uint8_t(v);
      p[1] = uint8_t(v >> 8);
      p[2] = uint8_t(v >> 16);
      const size_t bytes = size_t(x1 - x0) * 3;
      // Five pixels take 15 bytes, copied in steps of 3, 6 and 3. At most `done` bytes are copied
      // at a time, so source and target never overlap, as memcpy requires.
      for (size_t done = 3; done < bytes; done *= 2) std::memcpy(p + done, p, std::min(done, bytes - done));
      break;
    }
  }
}

Paint solidPaint(const Surface& s, Rgb colour) {
  Paint p;
  p.kind = Paint::Kind::Solid;
  p.ink = valueOf(s, colour);
  return p;
}

Paint brushPaint(const Surface& s, const Brush& brush, Rgb background, bool opaque) {
  switch (brush.style) {
    case BrushStyle::Solid: return solidPaint(s, brush.colour);
    case BrushStyle::Hatched: {
      Paint p;
      p.kind = Paint::Kind::Hatch;
      p.ink = valueOf(s, brush.colour);
      p.back = valueOf(s, background);
      p.opaque = opaque;
      p.hatch = brush.hatch;
      int h = static_cast<int>(brush.hatch);
      // A style outside the range would match no case in hatchInk and give no ink, so it becomes
      // Horizontal.
      if (h < 0 || h > 5) p.hatch = HatchStyle::Horizontal;
      return p;
    }
    // Falls through to a default Paint of kind None, which paintRect and paintMask skip.
    case BrushStyle::Hollow: break;
  }
  return Paint{};
}

bool hatchInk(HatchStyle h, int x, int y) {
  // The low three bits repeat the pattern every 8 pixels, for negative coordinates too: -1 & 7 is
  // 7.
  int px = x & 7, py = y & 7;
  switch (h) {
    case HatchStyle::Horizontal: return py == 0;
    case HatchStyle::Vertical: return px == 0;
    case HatchStyle::FDiagonal: return px == py;
    case HatchStyle::BDiagonal: return px + py == 7;
    case HatchStyle::Cross: return px == 0 || py == 0;
    case HatchStyle::DiagCross: return px == py || px + py == 7;
  }
  return false;
}

namespace {

void paintUnclipped(Surface& s, int y, int x0, int x1, const Paint& p) {
  switch (p.kind) {
    case Paint::Kind::None: return;
    case Paint::Kind::Solid: fillSpan(s, y, x0, x1, p.ink); return;
    case Paint::Kind::Hatch:
      for (int x = x0; x < x1; ++x) {
        if (hatchInk(p.hatch, x, y)) putValue(s, x, y, p.ink);
        else if (p.opaque) putValue(s, x, y, p.back);
      }
      return;
  }
}

}  // namespace

void paintSpan(Surface& s, int y, int x0, int x1, const Paint& p) {
  if (!p.region) {
    paintUnclipped(s, y, x0, x1, p);
    return;
  }
  for (const Region::Span& span : p.region->row(y)) {
    if (span.right <= x0) continue;
    // Spans run from left to right, so once one starts at or past x1 no later one can overlap.
    if (span.left >= x1) break;
    paintUnclipped(s, y, std::max(x0, span.left), std::min(x1, span.right), p);
  }
}

void paintRect(Surface& s, const Rect& r, const Rect& clip, const Paint& p) {
  Rect a = r.normalized().intersected(clip);
  if (a.empty() || p.none()) return;
  for (int y = a.top; y < a.bottom; ++y) paintSpan(s, y, a.left, a.right, p);
}

void paintMask(Surface& s, const Mask& m, const Rect& clip, const Paint& p) {
  Rect a = m.area.intersected(clip);
  if (a.empty() || p.none()) return;
  for (int y = a.top; y < a.bottom; ++y) {
    // Shifted back by the area's left edge so that mr takes surface coordinates: with area.left =
    // 10, mr[10] is the first byte of the mask row.
    const uint8_t* mr = m.bits.data() + size_t(y - m.area.top) * size_t(m.stride) - m.area.left;
    int x = a.left;
    while (x < a.right) {
      while (x < a.right && mr[x] < 128) ++x;
      int start = x;
      while (x < a.right && mr[x] >= 128) ++x;
      if (x > start) paintSpan(s, y, start, x, p);
    }
  }
}

}  // namespace plat::gfx::detail
