// Drawing calls: images and colour reach the one-bit page through the
// engine's halftoning with the job's colour adjustment; raster operations
// that combine a colour source with the page are applied after it.  On a
// colour device printing in colour the page is a 24-bit band: the same
// stretch puts the images' colours through the adjustment into it, and
// raster operations of any source go to the engine as they are.
#include <plat/bytes.h>
#include <plat/spool_ddi_draw.h>

#include <cstring>

#include "device.h"

namespace renderer {

namespace {

namespace ddi = plat::ddi;

RendererDevice* deviceOf(ddi::SURFOBJ* so) { return so ? validDevice(so->dhpdev) : nullptr; }

// The halftoned stretch behind every image call; refused while another
// stretch of the device is under way.
int halftonedStretch(ddi::SURFOBJ* dst, ddi::SURFOBJ* src, ddi::SURFOBJ* mask, ddi::CLIPOBJ* clip,
                     ddi::XLATEOBJ* xlate, ddi::COLORADJUSTMENT* ca, ddi::POINTL* htOrg, ddi::RECTL* dstRect,
                     ddi::RECTL* srcRect, ddi::POINTL* maskPt) {
  RendererDevice* dev = deviceOf(dst);
  if (!dev || !dev->halftone || (dev->halftone->busy & 1)) return 0;
  dev->halftone->busy |= 1;
  const ddi::POINTL origin = htOrg ? *htOrg : ddi::POINTL{0, 0};
  const int ok = ddi::EngStretchBlt(dst, src, mask, clip, xlate, ca ? ca : &dev->halftone->colorAdjustment, &origin,
                                    dstRect, srcRect, maskPt, ddi::HALFTONE);
  dev->halftone->busy &= uint8_t(~1);
  return ok;
}

int sameSizeStretch(ddi::SURFOBJ* dst, ddi::SURFOBJ* src, ddi::SURFOBJ* mask, ddi::CLIPOBJ* clip,
                    ddi::XLATEOBJ* xlate, ddi::RECTL* dstRect, ddi::POINTL* srcPt, ddi::POINTL* maskPt) {
  if (!dstRect) return 0;
  const ddi::POINTL at = srcPt ? *srcPt : ddi::POINTL{0, 0};
  ddi::RECTL srcRect{at.x, at.y, at.x + (dstRect->right - dstRect->left), at.y + (dstRect->bottom - dstRect->top)};
  return halftonedStretch(dst, src, mask, clip, xlate, nullptr, nullptr, dstRect, &srcRect, maskPt);
}

// A one-bit bitmap freed with the scope.
struct EngineBitmap {
  ddi::SURFOBJ* so;
  explicit EngineBitmap(ddi::SIZEL size) : so(ddi::EngCreateBitmap(size, ddi::BMF_1BPP)) {}
  ~EngineBitmap() { ddi::EngDeleteSurface(so); }
  EngineBitmap(const EngineBitmap&) = delete;
  EngineBitmap& operator=(const EngineBitmap&) = delete;
};

constexpr uint32_t kSourceCopy = 0xCCCC, kSourceCopyMasked = 0xCCAA;

}  // namespace

int drvBitBlt(ddi::SURFOBJ* dst, ddi::SURFOBJ* src, ddi::SURFOBJ* mask, ddi::CLIPOBJ* clip, ddi::XLATEOBJ* xlate,
              ddi::RECTL* dstRect, ddi::POINTL* srcPt, ddi::POINTL* maskPt, ddi::BRUSHOBJ* brush,
              ddi::POINTL* brushOrg, uint32_t rop4) {
  const RendererDevice* dev = deviceOf(dst);
  if (!dev || !dstRect) return 0;
  if (rop4 == kSourceCopy || rop4 == kSourceCopyMasked)
    return sameSizeStretch(dst, src, rop4 == kSourceCopyMasked ? mask : nullptr, clip, xlate, dstRect, srcPt, maskPt);
  const bool readsSource = ddi::ropReadsSource(uint8_t(rop4)) || ddi::ropReadsSource(uint8_t(rop4 >> 8));
  const bool atOrigin = !srcPt || (srcPt->x == 0 && srcPt->y == 0);
  if (!readsSource || !src || src->iBitmapFormat == ddi::BMF_1BPP || !atOrigin || dev->colourPages)
    return ddi::EngBitBlt(dst, src, mask, clip, xlate, dstRect, srcPt, maskPt, brush, brushOrg, rop4);
  // A colour source combined with a one-bit page: halftone it in place,
  // keep that rectangle, put the page back and combine the kept one-bit
  // source.  A colour page combines the colours themselves (above).
  const int w = dstRect->right - dstRect->left, h = dstRect->bottom - dstRect->top;
  EngineBitmap saved({w, h}), halftoned({w, h});
  if (!saved.so || !halftoned.so) return 0;
  ddi::RECTL whole{0, 0, w, h};
  ddi::POINTL corner{dstRect->left, dstRect->top}, origin{0, 0};
  ddi::EngBitBlt(saved.so, dst, nullptr, nullptr, nullptr, &whole, &corner, nullptr, nullptr, nullptr, kSourceCopy);
  if (!sameSizeStretch(dst, src, nullptr, clip, xlate, dstRect, &origin, nullptr)) return 0;
  ddi::EngBitBlt(halftoned.so, dst, nullptr, nullptr, nullptr, &whole, &corner, nullptr, nullptr, nullptr, kSourceCopy);
  ddi::EngBitBlt(dst, saved.so, nullptr, nullptr, nullptr, dstRect, &origin, nullptr, nullptr, nullptr, kSourceCopy);
  return ddi::EngBitBlt(dst, halftoned.so, mask, clip, nullptr, dstRect, &origin, maskPt, brush, brushOrg, rop4);
}

int drvCopyBits(ddi::SURFOBJ* dst, ddi::SURFOBJ* src, ddi::CLIPOBJ* clip, ddi::XLATEOBJ* xlate, ddi::RECTL* dstRect,
                ddi::POINTL* srcPt) {
  return sameSizeStretch(dst, src, nullptr, clip, xlate, dstRect, srcPt, nullptr);
}

int drvStretchBlt(ddi::SURFOBJ* dst, ddi::SURFOBJ* src, ddi::SURFOBJ* mask, ddi::CLIPOBJ* clip, ddi::XLATEOBJ* xlate,
                  ddi::COLORADJUSTMENT* ca, ddi::POINTL* htOrg, ddi::RECTL* dstRect, ddi::RECTL* srcRect,
                  ddi::POINTL* maskPt, uint32_t) {
  return halftonedStretch(dst, src, mask, clip, xlate, ca, htOrg, dstRect, srcRect, maskPt);
}

int drvRealizeBrush(ddi::BRUSHOBJ* brush, ddi::SURFOBJ* target, ddi::SURFOBJ* pattern, ddi::SURFOBJ*,
                    ddi::XLATEOBJ* xlate, uint32_t hatch) {
  if (!deviceOf(target) || !brush) return 0;
  const bool patterned = hatch >= 6 && pattern && pattern->pvScan0;
  const uint32_t format = patterned ? pattern->iBitmapFormat : 0;
  const bool convert = format == ddi::BMF_16BPP || format == ddi::BMF_32BPP;
  const uint32_t bpp = format == ddi::BMF_1BPP ? 1 : format == ddi::BMF_8BPP ? 8 : patterned ? 24 : 0;
  const uint32_t w = patterned ? uint32_t(pattern->sizlBitmap.cx) : 0, h = patterned ? uint32_t(pattern->sizlBitmap.cy) : 0;
  const uint32_t rowBytes = (w * bpp + 31) / 32 * 4;
  const uint32_t bitmapBytes = rowBytes * h;
  const uint32_t entries = xlate && xlate->pulXlate ? xlate->cEntries : 0;
  auto* rb = static_cast<uint8_t*>(
      ddi::BRUSHOBJ_pvAllocRbrush(brush, size_t(32) + bitmapBytes + size_t(entries) * 4));
  if (!rb) return 0;
  const uint32_t header[7] = {w, h, convert ? ddi::BMF_24BPP : format, (patterned ? pattern->fjBitmap : 0) | (convert ? 1u : 0u),
                              entries, bitmapBytes + 32, hatch};
  std::memcpy(rb, header, sizeof header);
  uint8_t* bits = rb + sizeof header;
  for (uint32_t y = 0; y < h; ++y) {
    const auto* in = static_cast<const uint8_t*>(pattern->pvScan0) + ptrdiff_t(y) * pattern->lDelta;
    uint8_t* out = bits + size_t(y) * rowBytes;
    if (!convert) {
      std::memcpy(out, in, std::min<size_t>(rowBytes, size_t(std::abs(pattern->lDelta))));
      continue;
    }
    for (uint32_t x = 0; x < w; ++x) {
      const uint32_t px = format == ddi::BMF_16BPP ? plat::bytes::le16(in + 2 * x) : plat::bytes::le24(in + 4 * x);
      plat::bytes::putLe24(out + 3 * x, ddi::XLATEOBJ_iXlate(nullptr, format, px));
    }
  }
  if (entries) std::memcpy(rb + bitmapBytes + 32, xlate->pulXlate, size_t(entries) * 4);
  return 1;
}

}  // namespace renderer
