// The engine's drawing services: halftoned stretches through the colour
// adjustment, raster operations on one-bit surfaces, bitmaps and brushes.
#include <plat/spool_ddi_draw.h>

#include <plat/bytes.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "bit_rows.h"

namespace plat::ddi {

namespace {

constexpr uint8_t kBayer8[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};

int drawBitsPerPixel(uint32_t format) {
  switch (format) {
    case BMF_1BPP: return 1;
    case BMF_8BPP: return 8;
    case BMF_16BPP: return 16;
    case BMF_24BPP: return 24;
    case BMF_32BPP: return 32;
    default: return 0;
  }
}

bool bitAt(const SURFOBJ* s, int x, int y) {
  const auto* row = static_cast<const uint8_t*>(s->pvScan0) + ptrdiff_t(y) * s->lDelta;
  return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

void setBitAt(SURFOBJ* s, int x, int y, bool on) {
  auto* row = static_cast<uint8_t*>(s->pvScan0) + ptrdiff_t(y) * s->lDelta;
  const uint8_t m = uint8_t(0x80 >> (x & 7));
  row[x >> 3] = on ? uint8_t(row[x >> 3] | m) : uint8_t(row[x >> 3] & ~m);
}

uint32_t pixelAt(const SURFOBJ* s, int x, int y) {
  const auto* row = static_cast<const uint8_t*>(s->pvScan0) + ptrdiff_t(y) * s->lDelta;
  switch (s->iBitmapFormat) {
    case BMF_1BPP: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case BMF_8BPP: return row[x];
    case BMF_16BPP: return plat::bytes::le16(row + 2 * ptrdiff_t(x));
    case BMF_24BPP: return plat::bytes::le24(row + 3 * ptrdiff_t(x));
    case BMF_32BPP: return plat::bytes::le24(row + 4 * ptrdiff_t(x));
    default: return 0;
  }
}

// The adjustment as three channel tables and the grey steps after them.
class Adjustment {
 public:
  explicit Adjustment(const COLORADJUSTMENT* ca) {
    identity_ = !ca || ca->caSize != sizeof(COLORADJUSTMENT) ||
                (ca->caFlags == 0 && ca->caRedGamma == 10000 && ca->caGreenGamma == 10000 &&
                 ca->caBlueGamma == 10000 && ca->caReferenceBlack == 0 && ca->caReferenceWhite == 10000 &&
                 ca->caContrast == 0 && ca->caBrightness == 0 && ca->caColorfulness == 0 && ca->caRedGreenTint == 0);
    if (identity_) return;
    colourfulness_ = 1.0 + std::clamp<int>(ca->caColorfulness, -100, 100) / 100.0;
    tint_ = std::clamp<int>(ca->caRedGreenTint, -100, 100) / 1000.0;
    contrast_ = 1.0 + std::clamp<int>(ca->caContrast, -100, 100) / 100.0;
    brightness_ = std::clamp<int>(ca->caBrightness, -100, 100) / 200.0;
    negative_ = (ca->caFlags & CA_NEGATIVE) != 0;
    const double black = std::clamp(ca->caReferenceBlack, uint16_t(0), uint16_t(4000)) / 10000.0;
    const double white = std::clamp(ca->caReferenceWhite, uint16_t(6000), uint16_t(10000)) / 10000.0;
    const uint16_t gammas[3] = {ca->caRedGamma, ca->caGreenGamma, ca->caBlueGamma};
    for (int c = 0; c < 3; ++c) {
      const double g = std::clamp<int>(gammas[c], 2500, 65000);
      for (int v = 0; v < 256; ++v) {
        double x = std::pow(v / 255.0, 10000.0 / g);
        table_[c][v] = float(std::clamp((x - black) / (white - black), 0.0, 1.0));
      }
    }
    // Without colourfulness and tint every channel is adjusted on its own:
    // one table a channel.
    separable_ = std::clamp<int>(ca->caColorfulness, -100, 100) == 0 && std::clamp<int>(ca->caRedGreenTint, -100, 100) == 0;
    if (separable_)
      for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v) channel_[c][v] = finish(table_[c][v]);
  }
  bool identity() const { return identity_; }
  // Colourfulness or tint mix the channels: each colour is worked out whole.
  bool mixesChannels() const { return !identity_ && !separable_; }
  // Grey level 0..255 of a 0x00RRGGBB colour.
  uint8_t grey(uint32_t rgb) const {
    const int R = (rgb >> 16) & 0xFF, G = (rgb >> 8) & 0xFF, B = rgb & 0xFF;
    if (identity_) return uint8_t((299 * R + 587 * G + 114 * B + 500) / 1000);
    double c[3];
    mixed(R, G, B, c);
    return finish(0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]);
  }
  // The adjusted 0x00RRGGBB colour: the same steps on each channel, without
  // the reduction to grey.
  uint32_t colour(uint32_t rgb) const {
    const int R = (rgb >> 16) & 0xFF, G = (rgb >> 8) & 0xFF, B = rgb & 0xFF;
    if (identity_) return rgb & 0xFFFFFF;
    if (separable_) return uint32_t(channel_[0][R] << 16 | channel_[1][G] << 8 | channel_[2][B]);
    double c[3];
    mixed(R, G, B, c);
    return uint32_t(finish(c[0]) << 16 | finish(c[1]) << 8 | finish(c[2]));
  }

 private:
  // Steps 1-4 on the three channels: gamma and reference levels from the
  // tables, then colourfulness and tint; each clipped to 0..1.
  void mixed(int R, int G, int B, double (&c)[3]) const {
    double r = table_[0][R], g = table_[1][G], b = table_[2][B];
    const double y0 = 0.299 * r + 0.587 * g + 0.114 * b;
    const double f = colourfulness_;
    r = y0 + (r - y0) * f, g = y0 + (g - y0) * f, b = y0 + (b - y0) * f;
    const double tint = tint_ * (std::max({r, g, b}) - std::min({r, g, b}));
    r += tint, g -= tint;
    c[0] = std::clamp(r, 0.0, 1.0), c[1] = std::clamp(g, 0.0, 1.0), c[2] = std::clamp(b, 0.0, 1.0);
  }
  // Contrast, brightness and the negative flag on a level 0..1.
  uint8_t finish(double y) const {
    y = (y - 0.5) * contrast_ + 0.5;
    y += brightness_;
    y = std::clamp(y, 0.0, 1.0);
    if (negative_) y = 1.0 - y;
    return uint8_t(std::lround(y * 255.0));
  }

  bool identity_ = true, separable_ = false, negative_ = false;
  // The factors of steps 3 to 6.
  double colourfulness_ = 1.0, tint_ = 0.0, contrast_ = 1.0, brightness_ = 0.0;
  float table_[3][256]{};
  uint8_t channel_[3][256]{};
};

inline bool ditherWhite(uint8_t grey, int x, int y, const POINTL& org) {
  return grey >= kBayer8[(y - org.y) & 7][(x - org.x) & 7] * 4 + 2;
}

// The halftone of one grey level over a destination byte (eight pixels from
// a multiple of eight), `thresholds` the matrix row of its line.
uint8_t levelBits(uint8_t grey, const uint8_t* thresholds, int orgX) {
  uint8_t bits = 0;
  for (int k = 0; k < 8; ++k)
    if (grey >= thresholds[(k - orgX) & 7] * 4 + 2) bits |= uint8_t(0x80 >> k);
  return bits;
}

// The pixels of a rectangle that lie on the surface and in the clip.
bool clipped(const SURFOBJ* s, const CLIPOBJ* clip, RECTL& r) {
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, s->sizlBitmap.cx);
  r.bottom = std::min(r.bottom, s->sizlBitmap.cy);
  if (clip) {
    r.left = std::max(r.left, clip->rclBounds.left);
    r.top = std::max(r.top, clip->rclBounds.top);
    r.right = std::min(r.right, clip->rclBounds.right);
    r.bottom = std::min(r.bottom, clip->rclBounds.bottom);
  }
  return r.left < r.right && r.top < r.bottom;
}

uint8_t rop3Bit(uint8_t rop, bool p, bool s, bool d) { return (rop >> ((p << 2) | (s << 1) | int(d))) & 1; }

// The nearest source column of each destination column of r.
std::vector<int> stretchColumns(const RECTL& r, const RECTL& dstRect, const RECTL& srcRect) {
  const int dw = dstRect.right - dstRect.left, sw = srcRect.right - srcRect.left;
  std::vector<int> sxOf(size_t(r.right - r.left));
  for (int x = r.left; x < r.right; ++x) sxOf[size_t(x - r.left)] = srcRect.left + int(int64_t(x - dstRect.left) * sw / dw);
  return sxOf;
}

// The mask bit at (mx, my); outside the mask counts as 0.
bool maskBitAt(const SURFOBJ* mask, int mx, int my) {
  return mx >= 0 && my >= 0 && mx < mask->sizlBitmap.cx && my < mask->sizlBitmap.cy && bitAt(mask, mx, my);
}

// 24-bit pixels: blue, green, red bytes; as 0x00RRGGBB.
uint32_t colourPixelAt(const uint8_t* row, int x) {
  return plat::bytes::le24(row + 3 * ptrdiff_t(x));
}
void putColourPixel(uint8_t* row, int x, uint32_t rgb) { plat::bytes::putLe24(row + 3 * ptrdiff_t(x), rgb); }

// The source stretched onto r of a 24-bit destination: nearest source
// pixel, its colour through the adjustment channel by channel.
void stretchIntoColour(SURFOBJ* dst, const SURFOBJ* src, const SURFOBJ* mask, const RECTL& r, const XLATEOBJ* xlate,
                       const Adjustment& adjust, const RECTL& dstRect, const RECTL& srcRect, const POINTL& mp) {
  const int dh = dstRect.bottom - dstRect.top, sh = srcRect.bottom - srcRect.top;
  const uint32_t format = src->iBitmapFormat;
  // The adjusted colours of the 256 values of an 8-bit or one-bit source, once.
  std::array<uint32_t, 256> indexed{};
  const bool small = format == BMF_8BPP || format == BMF_1BPP;
  if (small)
    for (uint32_t v = 0; v < 256; ++v) indexed[v] = adjust.colour(XLATEOBJ_iXlate(xlate, format, v));
  // Colours that mix their channels are worked out once each and kept in a
  // small table by colour: pages repeat their colours.
  constexpr uint32_t kNoColour = 0xFFFFFFFF;
  std::vector<uint32_t> seenKey, seenColour;
  if (!small && adjust.mixesChannels()) seenKey.assign(4096, kNoColour), seenColour.assign(4096, 0);
  auto adjusted = [&](uint32_t rgb) {
    if (seenKey.empty()) return adjust.colour(rgb);
    const size_t slot = (rgb * 2654435761u) >> 20;
    if (seenKey[slot] != rgb) seenKey[slot] = rgb, seenColour[slot] = adjust.colour(rgb);
    return seenColour[slot];
  };
  const std::vector<int> sxOf = stretchColumns(r, dstRect, srcRect);
  // An unadjusted, unmasked 24-bit copy at its own width moves whole row spans.
  const bool rowCopies = format == BMF_24BPP && adjust.identity() && !mask &&
                         dstRect.right - dstRect.left == srcRect.right - srcRect.left && sxOf.front() >= 0 &&
                         sxOf.back() < src->sizlBitmap.cx;
  for (int y = r.top; y < r.bottom; ++y) {
    const int sy = srcRect.top + int(int64_t(y - dstRect.top) * sh / dh);
    if (sy < 0 || sy >= src->sizlBitmap.cy) continue;
    uint8_t* out = static_cast<uint8_t*>(dst->pvScan0) + ptrdiff_t(y) * dst->lDelta;
    if (rowCopies) {
      const auto* in = static_cast<const uint8_t*>(src->pvScan0) + ptrdiff_t(sy) * src->lDelta;
      std::memcpy(out + 3 * ptrdiff_t(r.left), in + 3 * ptrdiff_t(sxOf.front()), 3 * size_t(r.right - r.left));
      continue;
    }
    for (int x = r.left; x < r.right; ++x) {
      const int sx = sxOf[size_t(x - r.left)];
      if (sx < 0 || sx >= src->sizlBitmap.cx) continue;
      if (mask && !maskBitAt(mask, mp.x + (x - dstRect.left), mp.y + (y - dstRect.top))) continue;
      const uint32_t v = pixelAt(src, sx, sy);
      putColourPixel(out, x, small ? indexed[v & 0xFF] : adjusted(XLATEOBJ_iXlate(xlate, format, v) & 0xFFFFFF));
    }
  }
}

// A three-operand operation on every bit of three-byte pixels.
uint32_t rop3Colour(uint8_t rop, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t out = 0;
  for (int k = 0; k < 8; ++k)
    if ((rop >> k) & 1) out |= ((k & 4) ? p : ~p) & ((k & 2) ? s : ~s) & ((k & 1) ? d : ~d);
  return out & 0xFFFFFF;
}

// A raster operation on r of a 24-bit destination.  The pattern is the
// brush's colour (a halftone brush's bits as white and black pixels), the
// source each pixel's colour through the translation.
void bitBltColour(SURFOBJ* dst, const SURFOBJ* src, const SURFOBJ* mask, const RECTL& r, const XLATEOBJ* xlate,
                  const RECTL& dstRect, const POINTL& sp, const POINTL& mp, const BRUSHOBJ* brush, const POINTL& bo,
                  uint8_t fore, uint8_t back) {
  const bool halftoneBrush = brush && brush->iSolidColor == kHalftoneBrush;
  const uint32_t solid = brush && !halftoneBrush ? brush->iSolidColor & 0xFFFFFF : 0;
  const bool withSource = src && drawBitsPerPixel(src->iBitmapFormat);
  for (int y = r.top; y < r.bottom; ++y) {
    uint8_t* out = static_cast<uint8_t*>(dst->pvScan0) + ptrdiff_t(y) * dst->lDelta;
    const int dy = y - dstRect.top, sy = sp.y + dy;
    const uint8_t patternRow = halftoneBrush ? brush->pattern[(y - bo.y) & 7] : 0;
    for (int x = r.left; x < r.right; ++x) {
      const int dx = x - dstRect.left, sx = sp.x + dx;
      const uint32_t p = halftoneBrush ? (((patternRow >> (7 - ((x - bo.x) & 7))) & 1) ? 0xFFFFFFu : 0u) : solid;
      uint32_t s = 0;
      if (withSource && sx >= 0 && sy >= 0 && sx < src->sizlBitmap.cx && sy < src->sizlBitmap.cy)
        s = XLATEOBJ_iXlate(xlate, src->iBitmapFormat, pixelAt(src, sx, sy));
      const uint8_t rop = !mask || maskBitAt(mask, mp.x + dx, mp.y + dy) ? fore : back;
      putColourPixel(out, x, rop3Colour(rop, p, s, colourPixelAt(out, x)));
    }
  }
}

}  // namespace

uint32_t XLATEOBJ_iXlate(const XLATEOBJ* xlate, uint32_t format, uint32_t pixel) {
  if (xlate && xlate->pulXlate && xlate->cEntries && (format == BMF_1BPP || format == BMF_8BPP))
    return pixel < xlate->cEntries ? xlate->pulXlate[pixel] & 0xFFFFFF : 0;
  switch (format) {
    case BMF_1BPP: return pixel ? 0xFFFFFF : 0;
    case BMF_8BPP: return pixel * 0x010101u;
    case BMF_16BPP: {
      const uint32_t r = (pixel >> 11) & 31, g = (pixel >> 5) & 63, b = pixel & 31;
      return (r * 255 / 31) << 16 | (g * 255 / 63) << 8 | (b * 255 / 31);
    }
    default: return pixel & 0xFFFFFF;
  }
}

BRUSHOBJ::~BRUSHOBJ() { std::free(pvRbrush); }

void* BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* brush, size_t size) {
  if (!brush) return nullptr;
  void* p = std::calloc(1, size ? size : 1);
  if (!p) return nullptr;
  std::free(brush->pvRbrush);
  brush->pvRbrush = p;
  return p;
}

void engDitherBrush(BRUSHOBJ* brush, uint32_t rgb, const COLORADJUSTMENT* ca, uint32_t targetFormat) {
  if (!brush) return;
  if (targetFormat != BMF_24BPP) return engHalftoneBrush(brush, rgb, ca);
  brush->iSolidColor = Adjustment(ca).colour(rgb);
  std::memset(brush->pattern, 0, sizeof brush->pattern);
}

void engHalftoneBrush(BRUSHOBJ* brush, uint32_t rgb, const COLORADJUSTMENT* ca) {
  if (!brush) return;
  const uint8_t g = Adjustment(ca).grey(rgb);
  brush->iSolidColor = kHalftoneBrush;
  for (int y = 0; y < 8; ++y) {
    uint8_t row = 0;
    for (int x = 0; x < 8; ++x)
      if (ditherWhite(g, x, y, POINTL{0, 0})) row |= uint8_t(0x80 >> x);
    brush->pattern[y] = row;
  }
}

SURFOBJ* EngCreateBitmap(SIZEL size, uint32_t format) {
  const int bpp = drawBitsPerPixel(format);
  if (!bpp || size.cx <= 0 || size.cy <= 0 || size.cx > 0xFFFF || size.cy > 0xFFFF) return nullptr;
  const size_t stride = (size_t(size.cx) * size_t(bpp) + 31) / 32 * 4;
  auto* so = new (std::nothrow) SURFOBJ;
  if (!so) return nullptr;
  void* bits = std::calloc(stride, size_t(size.cy));
  if (!bits) {
    delete so;
    return nullptr;
  }
  so->hsurf = so;
  so->sizlBitmap = size;
  so->cjBits = uint32_t(stride * size_t(size.cy));
  so->pvBits = so->pvScan0 = bits;
  so->lDelta = int32_t(stride);
  so->iBitmapFormat = format;
  return so;
}

void EngDeleteSurface(SURFOBJ* surface) {
  if (!surface) return;
  std::free(surface->pvBits);
  delete surface;
}

int EngStretchBlt(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, const CLIPOBJ* clip, const XLATEOBJ* xlate,
                  const COLORADJUSTMENT* ca, const POINTL* htOrg, const RECTL* dstRect, const RECTL* srcRect,
                  const POINTL* maskPt, uint32_t) {
  const bool colour = dst && dst->iBitmapFormat == BMF_24BPP;
  if (!dst || !src || !dstRect || !srcRect || (dst->iBitmapFormat != BMF_1BPP && !colour) ||
      !drawBitsPerPixel(src->iBitmapFormat))
    return 0;
  const int dw = dstRect->right - dstRect->left, dh = dstRect->bottom - dstRect->top;
  const int sw = srcRect->right - srcRect->left, sh = srcRect->bottom - srcRect->top;
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return 0;
  RECTL r = *dstRect;
  if (!clipped(dst, clip, r)) return 1;
  const Adjustment adjust(ca);
  if (colour) {
    stretchIntoColour(dst, src, mask, r, xlate, adjust, *dstRect, *srcRect, maskPt ? *maskPt : POINTL{0, 0});
    return 1;
  }
  const POINTL org = htOrg ? *htOrg : POINTL{0, 0};
  // Grey levels of the 256 values of an 8-bit or one-bit source, once.
  std::array<uint8_t, 256> indexed{};
  const bool small = src->iBitmapFormat == BMF_8BPP || src->iBitmapFormat == BMF_1BPP;
  if (small)
    for (uint32_t v = 0; v < 256; ++v) indexed[v] = adjust.grey(XLATEOBJ_iXlate(xlate, src->iBitmapFormat, v));
  const std::vector<int> sxOf = stretchColumns(r, *dstRect, *srcRect);
  for (int y = r.top; y < r.bottom; ++y) {
    const int sy = srcRect->top + int(int64_t(y - dstRect->top) * sh / dh);
    if (sy < 0 || sy >= src->sizlBitmap.cy) continue;
    if (!mask && src->iBitmapFormat == BMF_1BPP && sw == dw) {
      // One-bit rows at their own size: a destination byte takes eight
      // source bits at once, each through the row's bits for its value.
      const uint8_t* in = static_cast<const uint8_t*>(src->pvScan0) + ptrdiff_t(sy) * src->lDelta;
      const uint8_t* thresholds = kBayer8[(y - org.y) & 7];
      const uint8_t oneBits = levelBits(indexed[1], thresholds, org.x);
      const uint8_t zeroBits = levelBits(indexed[0], thresholds, org.x);
      uint8_t* out = static_cast<uint8_t*>(dst->pvScan0) + ptrdiff_t(y) * dst->lDelta;
      // Source column sx = x + shift; the whole bytes whose eight source
      // bits are all inside the source go in one run.
      const int shift = srcRect->left - dstRect->left;
      const int runFrom = std::max((r.left + 7) & ~7, (std::max(0, -shift) + 7) & ~7);
      const int runTo = std::max(runFrom, std::min(r.right, src->sizlBitmap.cx - shift) & ~7);
      auto onePixel = [&](int x) {
        const int sx = x + shift;
        if (sx >= 0 && sx < src->sizlBitmap.cx)
          setBitAt(dst, x, y, ditherWhite(indexed[(in[sx >> 3] >> (7 - (sx & 7))) & 1], x, y, org));
      };
      for (int x = r.left; x < std::min(runFrom, r.right); ++x) onePixel(x);
      // The bits past a shift are inside the source.
      uint8_t* run = out + (runFrom >> 3);
      const size_t runBytes = size_t((runTo - runFrom) >> 3);
      spool::copyShiftedBits(run, in + ((runFrom + shift) >> 3), unsigned(runFrom + shift) & 7, runBytes);
      spool::mapBits(run, runBytes, oneBits, zeroBits);
      for (int x = std::max(runTo, r.left); x < r.right; ++x) onePixel(x);
      continue;
    }
    if (!mask && src->iBitmapFormat == BMF_8BPP) {
      // Grey or indexed rows: one table look-up and one threshold a pixel,
      // the destination byte written once per eight pixels.
      const uint8_t* in = static_cast<const uint8_t*>(src->pvScan0) + ptrdiff_t(sy) * src->lDelta;
      uint8_t* out = static_cast<uint8_t*>(dst->pvScan0) + ptrdiff_t(y) * dst->lDelta;
      const uint8_t* thresholds = kBayer8[(y - org.y) & 7];
      // A whole destination byte over eight white or eight black source
      // pixels of an unscaled copy takes the row's bits for that level.
      const uint8_t whiteBits = levelBits(indexed[255], thresholds, org.x);
      const uint8_t blackBits = levelBits(indexed[0], thresholds, org.x);
      const bool unscaled = sw == dw;
      int x = r.left;
      while (x < r.right) {
        const int byte = x >> 3;
        if (unscaled && (x & 7) == 0 && x + 8 <= r.right) {
          const int sx = sxOf[size_t(x - r.left)];
          uint64_t eight = 1;
          if (sx >= 0 && sx + 8 <= src->sizlBitmap.cx) std::memcpy(&eight, in + sx, 8);
          if (eight == ~uint64_t(0) || eight == 0) {
            out[byte] = eight ? whiteBits : blackBits;
            x += 8;
            continue;
          }
        }
        uint8_t keep = 0xFF, bits = 0;
        for (; x < r.right && (x >> 3) == byte; ++x) {
          const int sx = sxOf[size_t(x - r.left)];
          if (sx < 0 || sx >= src->sizlBitmap.cx) continue;
          const uint8_t m = uint8_t(0x80 >> (x & 7));
          keep &= uint8_t(~m);
          if (indexed[in[sx]] >= thresholds[(x - org.x) & 7] * 4 + 2) bits |= m;
        }
        out[byte] = uint8_t((out[byte] & keep) | bits);
      }
      continue;
    }
    for (int x = r.left; x < r.right; ++x) {
      const int sx = sxOf[size_t(x - r.left)];
      if (sx < 0 || sx >= src->sizlBitmap.cx) continue;
      if (mask) {
        const int mx = (maskPt ? maskPt->x : 0) + (x - dstRect->left), my = (maskPt ? maskPt->y : 0) + (y - dstRect->top);
        if (mx < 0 || my < 0 || mx >= mask->sizlBitmap.cx || my >= mask->sizlBitmap.cy || !bitAt(mask, mx, my))
          continue;
      }
      const uint32_t v = pixelAt(src, sx, sy);
      const uint8_t g = small ? indexed[v & 0xFF] : adjust.grey(XLATEOBJ_iXlate(xlate, src->iBitmapFormat, v));
      setBitAt(dst, x, y, ditherWhite(g, x, y, org));
    }
  }
  return 1;
}

int EngBitBlt(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, const CLIPOBJ* clip, const XLATEOBJ* xlate,
              const RECTL* dstRect, const POINTL* srcPt, const POINTL* maskPt, const BRUSHOBJ* brush,
              const POINTL* brushOrg, uint32_t rop4) {
  const bool colour = dst && dst->iBitmapFormat == BMF_24BPP;
  if (!dst || !dstRect || (dst->iBitmapFormat != BMF_1BPP && !colour)) return 0;
  const uint8_t fore = uint8_t(rop4), back = uint8_t(rop4 >> 8);
  const bool readsSource = ropReadsSource(fore) || (mask && ropReadsSource(back));
  // A one-bit page combines one-bit sources only; a colour page any source
  // the translation knows.
  if (readsSource && (!src || (colour ? !drawBitsPerPixel(src->iBitmapFormat) : src->iBitmapFormat != BMF_1BPP)))
    return 0;
  RECTL r = *dstRect;
  if (!clipped(dst, clip, r)) return 1;
  const POINTL sp = srcPt ? *srcPt : POINTL{0, 0}, mp = maskPt ? *maskPt : POINTL{0, 0};
  const POINTL bo = brushOrg ? *brushOrg : POINTL{0, 0};
  if (colour) {
    bitBltColour(dst, src, mask, r, xlate, *dstRect, sp, mp, brush, bo, fore, back);
    return 1;
  }
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      const int dx = x - dstRect->left, dy = y - dstRect->top;
      bool p = false;
      if (brush) {
        if (brush->iSolidColor == kHalftoneBrush)
          p = (brush->pattern[(y - bo.y) & 7] >> (7 - ((x - bo.x) & 7))) & 1;
        else
          p = brush->iSolidColor & 1;
      }
      bool s = false;
      if (src) {
        const int sx = sp.x + dx, sy = sp.y + dy;
        if (sx >= 0 && sy >= 0 && sx < src->sizlBitmap.cx && sy < src->sizlBitmap.cy && src->iBitmapFormat == BMF_1BPP)
          s = bitAt(src, sx, sy);
      }
      uint8_t rop = fore;
      if (mask) {
        const int mx = mp.x + dx, my = mp.y + dy;
        const bool m = mx >= 0 && my >= 0 && mx < mask->sizlBitmap.cx && my < mask->sizlBitmap.cy && bitAt(mask, mx, my);
        rop = m ? fore : back;
      }
      setBitAt(dst, x, y, rop3Bit(rop, p, s, bitAt(dst, x, y)));
    }
  }
  return 1;
}

}  // namespace plat::ddi
