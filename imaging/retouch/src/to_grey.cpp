// Conversion of an area of any type to 256 grey levels, palette pixels
// through the grey level of their palette entry.
#include <retouch/ic_functions.h>

#include "palette_lines.h"

NV_ENTRY uint8_t icImageTypeConvertToGrayscale(const IC_PALINFO* palette, const IC_MEMINFO* s, IC_MEMINFO* d,
                                               IcProgressProc progress) {
  return plat::guardedEntry<uint8_t>(IC_REFUSED, [&]() -> uint8_t {
    using namespace retouch;
    if (d == nullptr || d->wImgType != IC_GRAY256 || !areaFits(d)) return IC_REFUSED;
    if (s == nullptr || !isImageType(s->wImgType)) return IC_OK;  // nothing to convert
    const unsigned bits = bitsPerPixel(s->wImgType);
    if (!areaFits(s, bits) || (bits != 24 && palette == nullptr)) return IC_REFUSED;

    PaletteTables<1> t;
    if (bits != 24) {
      // Grey level of each entry, rounded; values past the palette stay black.
      for (unsigned k = 0; k < std::min<unsigned>(palette->wColors, 256); ++k) {
        const IC_PALENTRY& e = palette->aEntry[k];
        t.out[k][0] = static_cast<uint8_t>(double(kGreyRed) * e.red + double(kGreyGreen) * e.green +
                                           double(kGreyBlue) * e.blue + 0.5);
      }
      if (bits == 1) t.expandBits();
    }
    double red[256], green[256], blue[256];
    for (int v = 0; v < 256; ++v)
      red[v] = double(kGreyRed) * v, green[v] = double(kGreyGreen) * v, blue[v] = double(kGreyBlue) * v;

    const RgbOrder o = rgbOrder(*s);
    const Lines sl = linesOf(*s), dl = linesOf(*d);
    const uint32_t W = commonWidth(*s, *d), H = commonHeight(*s, *d);
    Progress prog(progress, H);
    for (uint32_t r = 0; r < H; ++r) {
      uint8_t* dst = dl[r] + d->dwX;
      if (bits == 24) {
        // Full colour is weighted in double precision and truncated.
        const uint8_t* p = sl[r] + uint64_t(s->dwX) * 3;
        for (uint32_t c = 0; c < W; ++c, p += 3)
          dst[c] = static_cast<uint8_t>(std::min(255.0, red[p[o.red]] + green[p[1]] + blue[p[o.blue]]));
      } else {
        paletteLine(bits, sl[r], s->dwX, dst, W, t);
      }
      prog.lineDone(r);
    }
    return IC_OK;
  });
}
