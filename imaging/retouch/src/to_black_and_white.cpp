// Black-and-white areas from 256 grey levels (threshold, ordered dither,
// error diffusion) and from any type by the lightness of each colour.
#include <retouch/ic_functions.h>

#include "halftone.h"

namespace {

using retouch::areaFits;
using retouch::bitsPerPixel;
using retouch::BitWriter;
using retouch::bothFit;
using retouch::commonHeight;
using retouch::commonWidth;
using retouch::diffuseArea;
using retouch::Dither;
using retouch::fractionThreshold;
using retouch::getBit;
using retouch::getNibble;
using retouch::isImageType;
using retouch::kGreyGreen;
using retouch::kGreyRed;
using retouch::Lines;
using retouch::linesOf;
using retouch::Progress;
using retouch::putBit;
using retouch::rgbOrder;
using retouch::RgbOrder;

// The shared gate of the three grey entries. The null tests come first because the later terms
// dereference both pointers.
bool greyToBw(const IC_MEMINFO* s, const IC_MEMINFO* d) {
  return s && d && s->wImgType == IC_GRAY256 && d->wImgType == IC_BW && areaFits(s) && areaFits(d);
}

// Writes the common rectangle line by line: white(line, c) decides pixel c
// of the source line, endLine() runs after each line.
template <class White, class EndLine>
void writeBits(const IC_MEMINFO& s, IC_MEMINFO& d, IcProgressProc progress, White white, EndLine endLine) {
  const Lines sl = linesOf(s), dl = linesOf(d);
  const uint32_t W = commonWidth(s, d), H = commonHeight(s, d);
  Progress prog(progress, H);
  for (uint32_t r = 0; r < H; ++r) {
    const uint8_t* src = sl[r];
    // Each line gets its own writer, starting at pixel dwX, which need not lie on a byte boundary.
    // flush() follows the last pixel because a line can also end in the middle of a byte.
    BitWriter out(dl[r], d.dwX);
    // white() runs exactly once per pixel, left to right. The ordered dither relies on this: its
    // next() is given no position and can only follow the order of calls.
    for (uint32_t c = 0; c < W; ++c) out.put(white(src, c));
    out.flush();
    endLine();
    prog.lineDone(r);
  }
}
void noLineEnd() {}

// Lightness 0.33 (red + blue) + 0.34 green with the weights in single
// precision; the products and the sum are exact in double precision.
bool light(unsigned red, unsigned green, unsigned blue) {
  // A grey of 128 is the first light one, 127 is dark. Pure green gives 0.34 * 255 = 86.7 and
  // turns black, while yellow gives 84.15 + 86.7 = 170.85 and turns white.
  return double(kGreyRed) * (red + blue) + double(kGreyGreen) * green >= 128.0;
}

}  // namespace

NV_ENTRY uint8_t icImageTypeConvertToBWNonHalftone(const IC_FRACTION* threshold, const IC_MEMINFO* s, IC_MEMINFO* d,
                                                   IcProgressProc progress) {
  return plat::guardedEntry<uint8_t>(IC_REFUSED, [&]() -> uint8_t {
    if (!greyToBw(s, d) || threshold == nullptr) return IC_REFUSED;
    // Worked out once for the whole area. A pixel equal to T becomes white.
    const unsigned T = fractionThreshold(*threshold);
    const uint32_t sx = s->dwX;
    writeBits(
        *s, *d, progress, [&](const uint8_t* src, uint32_t c) { return src[sx + c] >= T; }, noLineEnd);
    return IC_OK;
  });
}

NV_ENTRY uint8_t icImageTypeConvertToBWDitherHalftone(int16_t* columnPhase, int16_t* rowPhase, const IC_DITHER* matrix,
                                                      const IC_MEMINFO* s, IC_MEMINFO* d, IcProgressProc progress) {
  return plat::guardedEntry<uint8_t>(IC_REFUSED, [&]() -> uint8_t {
    Dither dither;
    if (!greyToBw(s, d) || !dither.load(matrix, columnPhase, rowPhase)) return IC_REFUSED;
    const uint32_t sx = s->dwX;
    writeBits(
        *s, *d, progress, [&](const uint8_t* src, uint32_t c) { return src[sx + c] >= dither.next(); },
        [&] { dither.endLine(); });
    // Hands the phases back through the caller's pointers once the last line is done. A refusal
    // returns earlier and does not reach this step.
    dither.store(columnPhase, rowPhase);
    return IC_OK;
  });
}

NV_ENTRY uint8_t icImageTypeConvertToBWEDHalftone(uint32_t random, uint32_t count, const IC_EDWEIGHT* weights,
                                                  IC_ERRBUF* buffer, const IC_MEMINFO* s, IC_MEMINFO* d,
                                                  IcProgressProc progress) {
  return plat::guardedEntry<uint8_t>(IC_REFUSED, [&]() -> uint8_t {
    if (!greyToBw(s, d)) return IC_REFUSED;
    // One channel, found at byte 0 of a pixel, since a grey pixel is a single byte.
    const unsigned byteOf[1] = {0};
    return diffuseArea<1>(random, count, weights, buffer, *s, *d, byteOf, progress, putBit);
  });
}

NV_ENTRY uint8_t icImageTypeConvertToBW(const IC_PALINFO* palette, const IC_MEMINFO* s, IC_MEMINFO* d,
                                        IcProgressProc progress) {
  return plat::guardedEntry<uint8_t>(IC_REFUSED, [&]() -> uint8_t {
    if (s == nullptr || d == nullptr || d->wImgType != IC_BW || !isImageType(s->wImgType)) return IC_REFUSED;
    const unsigned bits = bitsPerPixel(s->wImgType);
    // Pixels of 24 bits carry their own colour, so a null palette is accepted for them alone.
    if (!bothFit(s, bits, d, 1) || (bits != 24 && palette == nullptr)) return IC_REFUSED;
    const uint64_t sx = s->dwX;
    if (bits == 24) {
      // Only red and blue change places between the two byte orders; green is the middle byte in
      // both.
      const RgbOrder o = rgbOrder(*s);
      writeBits(
          *s, *d, progress,
          [&](const uint8_t* src, uint32_t c) {
            // sx is 64 bits wide, so the product by 3 cannot wrap at 32 bits.
            const uint8_t* p = src + (sx + c) * 3;
            return light(p[o.red], p[1], p[o.blue]);
          },
          noLineEnd);
      return IC_OK;
    }
    // The lightness test runs once per palette entry and the pixel loops only look up its result.
    // All 256 entries are read whatever the type, though a BW source uses just entries 0 and 1 and
    // a 4-bit one 0 to 15.
    bool white[256];
    for (int n = 0; n < 256; ++n)
      white[n] = light(palette->aEntry[n].red, palette->aEntry[n].green, palette->aEntry[n].blue);
    if (bits == 1)
      writeBits(
          *s, *d, progress, [&](const uint8_t* src, uint32_t c) { return white[getBit(src, sx + c)]; }, noLineEnd);
    else if (bits == 4)
      writeBits(
          *s, *d, progress, [&](const uint8_t* src, uint32_t c) { return white[getNibble(src, sx + c)]; }, noLineEnd);
    else
      writeBits(
          *s, *d, progress, [&](const uint8_t* src, uint32_t c) { return white[src[sx + c]]; }, noLineEnd);
    return IC_OK;
  });
}
