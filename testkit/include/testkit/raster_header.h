#pragma once
// The header of a CUPS raster page as tests and benchmarks write it: chunked
// pixels, the page size in points from the pixels and the resolution.
#include <cups/raster.h>

namespace testkit {

inline cups_page_header2_t rasterHeader(unsigned dpi, unsigned w, unsigned h, cups_cspace_t cs, unsigned bpc,
                                        unsigned bpp) {
  cups_page_header2_t hd{};
  hd.HWResolution[0] = hd.HWResolution[1] = dpi;
  hd.cupsWidth = w;
  hd.cupsHeight = h;
  hd.cupsColorSpace = cs;
  hd.cupsBitsPerColor = bpc;
  hd.cupsBitsPerPixel = bpp;
  hd.cupsBytesPerLine = (w * bpp + 7) / 8;
  hd.cupsColorOrder = CUPS_ORDER_CHUNKED;
  hd.PageSize[0] = w * 72 / dpi;
  hd.PageSize[1] = h * 72 / dpi;
  return hd;
}

}  // namespace testkit
