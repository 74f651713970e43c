// Conversion of an area of any type to full colour: palette pixels through
// the caller's palette, full colour copied with its byte order changed
// where the two areas differ.
#include <retouch/ic_functions.h>

#include "palette_lines.h"

NV_ENTRY uint8_t icImageTypeConvertTo16MRGB(const IC_PALINFO* palette, const IC_MEMINFO* s, IC_MEMINFO* d,
                                            IcProgressProc progress) {
  return plat::guardedEntry<uint8_t>(IC_REFUSED, [&]() -> uint8_t {
    using namespace retouch;
    if (s == nullptr || d == nullptr || d->wImgType != IC_RGB16M || !isImageType(s->wImgType)) return IC_REFUSED;
    const unsigned bits = bitsPerPixel(s->wImgType);
    if (!bothFit(s, bits, d, 24) || (bits != 24 && palette == nullptr)) return IC_REFUSED;

    // The palette in the destination's byte order; values past it stay black.
    PaletteTables<3> t;
    const RgbOrder o = rgbOrder(*d);
    if (bits != 24) {
      for (unsigned k = 0; k < std::min<unsigned>(palette->wColors, 256); ++k) {
        const IC_PALENTRY& e = palette->aEntry[k];
        t.out[k][o.red] = e.red;
        t.out[k][1] = e.green;
        t.out[k][o.blue] = e.blue;
      }
      if (bits == 1) t.expandBits();
    }
    const bool swap = (s->wBGROrder != 0) != (d->wBGROrder != 0);
    const Lines sl = linesOf(*s), dl = linesOf(*d);
    const uint32_t W = commonWidth(*s, *d), H = commonHeight(*s, *d);
    Progress prog(progress, H);
    for (uint32_t r = 0; r < H; ++r) {
      uint8_t* dst = dl[r] + uint64_t(d->dwX) * 3;
      if (bits != 24) {
        paletteLine(bits, sl[r], s->dwX, dst, W, t);
      } else if (!swap) {
        std::memcpy(dst, sl[r] + uint64_t(s->dwX) * 3, uint64_t(W) * 3);
      } else {
        const uint8_t* p = sl[r] + uint64_t(s->dwX) * 3;
        for (uint32_t c = 0; c < W; ++c, p += 3, dst += 3) dst[0] = p[2], dst[1] = p[1], dst[2] = p[0];
      }
      prog.lineDone(r);
    }
    return IC_OK;
  });
}
