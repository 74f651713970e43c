// The preview image from the host's block and the painting of the view.
#include "preview.h"

#include <plat/gfx/dc.h>
#include <plat/global_memory.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace operface {

namespace {

using plat::gfx::DeviceContext;
using plat::gfx::PixelFormat;
using plat::gfx::Rgb;
using plat::gfx::Surface;

// R2_NOT on one pixel of a BGR surface; nothing outside it.
void invert(Surface& s, int x, int y) {
  // Clipping here lets callers pass points off the surface. A second call on the same pixel
  // restores it, so a line that is to show must visit each of its pixels once.
  if (x < 0 || y < 0 || x >= s.width() || y >= s.height() || s.format() != PixelFormat::Bgr24) return;
  uint8_t* px = s.row(y) + 3 * x;
  px[0] = ~px[0];
  px[1] = ~px[1];
  px[2] = ~px[2];
}

void line(DeviceContext& dc, int x1, int y1, int x2, int y2) {
  dc.moveTo(x1, y1);
  dc.lineTo(x2, y2);
}

void paintRulers(DeviceContext& dc, const PreviewState& s) {
  const PreviewSize& z = s.size;
  const int width = dc.surface().width(), height = dc.surface().height();
  line(dc, 0, 16, width, 16);
  line(dc, 16, 0, 16, height);
  // Pixels between two ticks. The millimetre factor is ticks per millimetre: a 210 mm paper has
  // 105 ticks, so an image 840 pixels wide gets one every 8 pixels. In pixel units an image as
  // large as the view gets one every 5.
  const auto spacingOf = [&](int extent, double paper, int view) {
    switch (s.units) {
      case 0: return extent / (paper * 0.5);            // 2 mm
      case 1: return extent / (paper * 0.19685039);     // 0.2 inch
      default: return extent / (view * 0.2);
    }
  };
  plat::gfx::Font font;
  font.face = "Arial";
  // A character height of 16 gives 16 - 6 = 10; the font never gets smaller than 6.
  font.height = std::max(6, s.ch - static_cast<int>(std::lround(s.ch * 0.37)));
  const plat::gfx::Font old = dc.setFont(font);
  const auto mode = dc.setBackgroundMode(plat::gfx::BackgroundMode::Transparent);
  const auto ticks = [&](bool top) {
    const double spacing = top ? spacingOf(z.w, z.W, z.vw) : spacingOf(z.h, z.H, z.vh);
    // Written as a negation so that a spacing that is not a number ends here too, before the
    // divisions below.
    if (!(spacing > 0)) return;
    const int count = static_cast<int>((top ? z.vw : z.vh) / spacing);
    // Scrolling renumbers the ticks and leaves their places alone, as those depend on i only. With
    // hpos 100 and a spacing of 8 the first tick is number 13.
    const int first = static_cast<int>((top ? s.hpos : s.vpos) / spacing) + 1;
    for (int i = 0; i < count; ++i) {
      const int at = static_cast<int>(i * spacing + spacing * 2 / 3 + kViewOrigin);
      const int n = first + i;
      // A label on every 25th tick shows n / 5: tick 25 is 50 mm and reads 5, thus centimetres, or
      // 5 inches and reads 5. Pixel units have ticks but no labels.
      const bool labelled = n % 25 == 0 && s.units != 2;
      const int from = labelled ? 7 : n % 5 == 0 ? 10 : 13;
      if (top) line(dc, at, from, at, 16);
      else line(dc, from, at, 16, at);
      if (!labelled) continue;
      const std::string label = std::to_string(n / 5);
      if (top) dc.textOut(at + 2, 0, label);
      else dc.textOut(1, at + 1, label);
    }
  };
  ticks(true);
  ticks(false);
  dc.setBackgroundMode(mode);
  dc.setFont(old);
}

void paintSelection(Surface& out, const PreviewState& s) {
  const SelRect& r = s.rect;
  // The rectangle is kept in unscrolled view coordinates; taking off the scroll position gives
  // window coordinates. All four edges belong to the selection and are drawn.
  const int L = r.L - s.hpos, R = r.R - s.hpos, T = r.T - s.vpos, B = r.B - s.vpos;
  const auto inX = [&](int x) { return x >= s.left && x < s.right; };
  const auto inY = [&](int y) { return y >= s.top && y < s.bottom; };
  // When both edges fall on the same line only one is drawn, since inverting it twice would make
  // it vanish.
  const bool top = inY(T), bottom = inY(B) && B != T, left = inX(L), right = inX(R) && R != L;
  const int x1 = std::max(L, s.left), x2 = std::min(R, s.right - 1);
  // The vertical edges leave out rows T and B, whose corner pixels the horizontal edges have
  // already inverted.
  const int y1 = std::max(T + 1, s.top), y2 = std::min(B - 1, s.bottom - 1);
  for (int x = x1; x <= x2; ++x) {
    if (top) invert(out, x, T);
    if (bottom) invert(out, x, B);
  }
  for (int y = y1; y <= y2; ++y) {
    if (left) invert(out, L, y);
    if (right) invert(out, R, y);
  }
  // A handle of three 2-pixel lines just inside each corner whose sides show.
  const auto handle = [&](int cx, int cy, int dx, int dy) {
    // For a corner at 20, 20 with both directions 1 this covers x 21 to 22 and y 21 to 23, clear
    // of the edge lines.
    for (int k = 1; k <= 3; ++k)
      for (int j = 1; j <= 2; ++j) invert(out, cx + dx * j, cy + dy * k);
  };
  if (top && left) handle(L, T, 1, 1);
  if (top && right) handle(R, T, -1, 1);
  if (bottom && right) handle(R, B, -1, -1);
  if (bottom && left) handle(L, B, 1, -1);
}

}  // namespace

Surface PreviewImage(const scanner::PrescanInfo& p, int bits, int w, int h) {
  if (w <= 0 || h <= 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 24)) return {};
  const uint8_t* data = plat::memory::globalLock(p.PreviewBits);
  const size_t have = plat::memory::globalSize(p.PreviewBits);
  const uint64_t stride = p.PreviewBytesPerLine;
  // Rows may be padded and the block may hold more lines than needed, but not fewer. The product
  // is formed in 64 bits, so it can't wrap at 32 bits and slip under the block's size.
  if (!data || stride < scanner::GetBytesPerLine(uint8_t(bits), uint32_t(w)) || p.PreviewLines < uint32_t(h) ||
      stride * p.PreviewLines > have)
    return {};
  if (bits != 24 && (p.Palette.Count == 0 || p.Palette.Count > 256)) return {};
  Surface out = Surface::create(w, h, PixelFormat::Bgr24);
  if (!out) return {};
  // Entries past Count stay black, so a pixel with such an index still reads a defined colour.
  Rgb palette[256] = {};
  for (int i = 0; i < 256 && bits != 24; ++i)
    if (i < p.Palette.Count) palette[i] = {p.Palette.Entries[i][0], p.Palette.Entries[i][1], p.Palette.Entries[i][2]};
  // The block is a bottom-up bitmap of h rows: its first row is the
  // image's last.
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = data + uint64_t(h - 1 - y) * stride;
    uint8_t* dst = out.row(y);
    if (bits == 24) {
      // 24-bit pixels are copied in the byte order they have, without the row's padding.
      std::memcpy(dst, src, size_t(3) * w);
      continue;
    }
    for (int x = 0; x < w; ++x) {
      // The leftmost pixel sits in the highest bits. At 4 bits an even x takes the upper half of
      // the byte; at 1 bit x = 10 is bit 5 of byte 1.
      const int index = bits == 8 ? src[x] : bits == 4 ? (src[x / 2] >> (x % 2 ? 0 : 4)) & 0xF
                                                       : (src[x / 8] >> (7 - x % 8)) & 1;
      const Rgb c = palette[index];
      dst[3 * x] = c.b;
      dst[3 * x + 1] = c.g;
      dst[3 * x + 2] = c.r;
    }
  }
  return out;
}

void LayOutView(PreviewState& s, int vscrollWidth, int hscrollHeight) {
  const PreviewSize& z = s.size;
  s.left = s.top = kViewOrigin;
  if (!s.scrollMode) {
    s.right = kViewOrigin + z.vw;
    s.bottom = kViewOrigin + z.vh;
    s.hpos = s.vpos = 0;
    return;
  }
  // In scroll mode the rectangle leaves room for the bars, or ends with the image if that is
  // smaller. It must be known before the scroll positions are limited.
  s.right = std::min(kViewOrigin + z.vw - vscrollWidth, kViewOrigin + z.w - 1);
  s.bottom = std::min(kViewOrigin + z.vh - hscrollHeight, kViewOrigin + z.h - 1);
  // An image 800 wide in a rectangle of 300 scrolls from 0 to 500; an image that fits stays at 0.
  s.hpos = std::clamp(s.hpos, 0, std::max(0, z.w - (s.right - s.left)));
  s.vpos = std::clamp(s.vpos, 0, std::max(0, z.h - (s.bottom - s.top)));
}

namespace {

// Rulers, image and edge onto the surface as the caller filled it.
void paintBackground(DeviceContext& dc, const PreviewState& s) {
  const PreviewSize& z = s.size;
  paintRulers(dc, s);
  const int vw = s.right - s.left, vh = s.bottom - s.top;
  if (s.image) {
    const int shift = s.scrollMode ? 1 : 0;
    // The size is cut to what the image still has beyond the scroll position, so the copy doesn't
    // read past its right or bottom end.
    dc.bitBlt(s.left + shift, s.top, std::min(vw, s.image.width() - s.hpos), std::min(vh, s.image.height() - s.vpos),
              s.image, s.hpos, s.vpos, plat::gfx::Rop::SrcCopy);
  } else {
    dc.fillRect({s.left, s.top, s.right, s.bottom}, plat::gfx::Brush::solid({255, 255, 255}));
  }
  // The sunken edge, bottom and right only.
  const plat::gfx::Pen old = dc.pen();
  // Placed from the full view size and not from s.right and s.bottom, so the edge stays put when
  // the scroll bars take room.
  const int x2 = kViewOrigin + 1 + z.vw, y2 = kViewOrigin + 1 + z.vh;
  dc.setPen({plat::gfx::PenStyle::Solid, 1, {255, 255, 255}});
  line(dc, kViewOrigin, y2, x2, y2);
  line(dc, x2, kViewOrigin, x2, y2 + 1);
  dc.setPen({plat::gfx::PenStyle::Solid, 1, {223, 223, 223}});
  line(dc, kViewOrigin, y2 - 1, x2 - 1, y2 - 1);
  line(dc, x2 - 1, kViewOrigin, x2 - 1, y2);
  dc.setPen(old);
}

}  // namespace

void PaintPreview(DeviceContext& dc, const PreviewState& s) {
  const PreviewSize& z = s.size;
  if (z.w <= 0 || z.h <= 0) return;
  Surface& out = dc.surface();
  // The selection is inverted directly in 3-byte pixels, so other formats get the background
  // alone, painted without the cache.
  if (out.format() != PixelFormat::Bgr24) {
    paintBackground(dc, s);
    return;
  }
  PreviewState::Background& b = s.background;
  // Units and scroll position are compared one by one; a new image is noticed through generation,
  // since it may have the same size as the last.
  if (!b.surface || b.surface.width() != out.width() || b.surface.height() != out.height() || b.hpos != s.hpos ||
      b.vpos != s.vpos || b.units != s.units || b.generation != s.generation) {
    b.surface = Surface::create(out.width(), out.height(), PixelFormat::Bgr24);
    if (!b.surface) return;
    // The cache starts from the caller's fill, because the rulers and the image don't cover the
    // whole surface.
    for (int y = 0; y < out.height(); ++y) std::memcpy(b.surface.row(y), out.row(y), size_t(3) * out.width());
    DeviceContext bdc(b.surface);
    paintBackground(bdc, s);
    b.hpos = s.hpos;
    b.vpos = s.vpos;
    b.units = s.units;
    b.generation = s.generation;
  }
  dc.bitBlt(0, 0, out.width(), out.height(), b.surface, 0, 0, plat::gfx::Rop::SrcCopy);
  // The selection goes onto the output and never into the cache, so a drag step costs one copy and
  // a few lines.
  paintSelection(out, s);
}

}  // namespace operface
