// Eight-colour areas from full colour, each channel on or off: by one
// threshold, by ordered dither, or by error diffusion of each channel.
#include <retouch/ic_functions.h>

#include "halftone.h"

namespace {

using retouch::areaFits;
using retouch::commonHeight;
using retouch::commonWidth;
using retouch::diffuseArea;
using retouch::Dither;
using retouch::fractionThreshold;
using retouch::Lines;
using retouch::linesOf;
using retouch::Progress;
using retouch::putNibble;
using retouch::RgbOrder;
using retouch::rgbOrder;

// The null tests come first, so no field is read through a null pointer. The sizes of the two
// areas are not compared here, as each only has to fit its own buffer.
bool colourToEight(const IC_MEMINFO* s, const IC_MEMINFO* d) {
  return s && d && s->wImgType == IC_RGB16M && d->wImgType == IC_RGB8 && areaFits(s) && areaFits(d);
}

// Writes the common rectangle: threshold() gives the level of each pixel in
// turn, the same for its three channels; endLine() runs after each line.
template <class Threshold, class EndLine>
void writeByThreshold(const IC_MEMINFO& s, IC_MEMINFO& d, IcProgressProc progress, Threshold threshold,
                      EndLine endLine) {
  // Only the places of red and blue depend on the source's byte order; green is the middle byte in
  // both, hence the fixed p[1] below.
  const RgbOrder o = rgbOrder(s);
  const Lines sl = linesOf(s), dl = linesOf(d);
  const uint32_t W = commonWidth(s, d), H = commonHeight(s, d);
  Progress prog(progress, H);
  for (uint32_t r = 0; r < H; ++r) {
    const uint8_t* p = sl[r] + uint64_t(s.dwX) * 3;
    uint8_t* dst = dl[r];
    for (uint32_t c = 0; c < W; ++c, p += 3) {
      // Called once per pixel and in reading order, because dither.next() moves on with each call;
      // a call per channel would advance it three steps per pixel.
      const unsigned t = threshold();
      // A channel equal to the threshold counts as on: red 200, green 100 and blue 128 against 128
      // give 1 | 0 | 4 = 5. The column goes in as a pixel index and is not added to dst, because a
      // nibble has no address of its own.
      putNibble(dst, uint64_t(d.dwX) + c,
                unsigned(p[o.red] >= t) | unsigned(p[1] >= t) << 1 | unsigned(p[o.blue] >= t) << 2);
    }
    endLine();
    prog.lineDone(r);
  }
}

}  // namespace

NV_ENTRY uint8_t icImageTypeConvertTo8RGBNonHalftone(const IC_FRACTION* threshold, const IC_MEMINFO* s, IC_MEMINFO* d,
                                                     IcProgressProc progress) {
  return plat::guardedEntry<uint8_t>(IC_REFUSED, [&]() -> uint8_t {
    if (!colourToEight(s, d) || threshold == nullptr) return IC_REFUSED;
    const unsigned T = fractionThreshold(*threshold);
    writeByThreshold(
        *s, *d, progress, [T] { return T; }, [] {});
    return IC_OK;
  });
}

NV_ENTRY uint8_t icImageTypeConvertTo8RGBDitherHalftone(int16_t* columnPhase, int16_t* rowPhase,
                                                        const IC_DITHER* matrix, const IC_MEMINFO* s, IC_MEMINFO* d,
                                                        IcProgressProc progress) {
  return plat::guardedEntry<uint8_t>(IC_REFUSED, [&]() -> uint8_t {
    Dither dither;
    if (!colourToEight(s, d) || !dither.load(matrix, columnPhase, rowPhase)) return IC_REFUSED;
    writeByThreshold(
        *s, *d, progress, [&] { return dither.next(); }, [&] { dither.endLine(); });
    // Reached only after the last line, so a refused call never gets as far as storing phases.
    dither.store(columnPhase, rowPhase);
    return IC_OK;
  });
}

NV_ENTRY uint8_t icImageTypeConvertTo8RGBEDHalftone(uint32_t random, uint32_t count, const IC_EDWEIGHT* weights,
                                                    IC_ERRBUF* buffer, const IC_MEMINFO* s, IC_MEMINFO* d,
                                                    IcProgressProc progress) {
  return plat::guardedEntry<uint8_t>(IC_REFUSED, [&]() -> uint8_t {
    if (!colourToEight(s, d)) return IC_REFUSED;
    const RgbOrder o = rgbOrder(*s);
    const unsigned byteOf[3] = {o.red, 1, o.blue};  // red, green, blue: bits 0, 1, 2
    // The order of byteOf ties each channel to its bit, so a source stored blue first still puts
    // red in bit 0.
    return diffuseArea<3>(random, count, weights, buffer, *s, *d, byteOf, progress, putNibble);
  });
}
