// The image correction library's operations on bitmap handles: descriptors
// that point into the handle's mapped bits, a new handle for each result.
#include <plat/export.h>
#include <zelcmn/bitmap.h>
#include <zelcmn/correction.h>

#include <algorithm>
#include <cstring>

#include "bitmaps/bitmap_view.h"
#include "corrections/ic_ops.h"
#include "bitmaps/img_type_colours.h"

namespace zel::ic {
namespace {

using bmp::View;

// The descriptor of a mapped handle, of its whole image or a rectangle.
int32_t areaOf(ZelBmpHandle* h, const Area* rect, IC_MEMINFO& out) {
  out = IC_MEMINFO{};
  int32_t type = 0, width = 0, height = 0, row = 0;
  uint32_t size = 0;
  uint8_t* bits = nullptr;
  int32_t r = ZelBmpGetImgType(h, &type);
  if (!r) r = ZelBmpGetRectSize(h, &width, &height);
  if (!r) r = ZelBmpGetBitmapMemory(h, &row, &size, &bits);
  if (r) return r;
  out.wImgType = uint16_t(type);
  out.wBGROrder = 1;
  out.wBottomUp = 1;
  Area whole{0, 0, uint32_t(width), uint32_t(height)};
  const Area& a = rect ? *rect : whole;
  out.dwX = a.x;
  out.dwY = a.y;
  out.dwWidth = a.width;
  out.dwHeight = a.height;
  out.lpBits = bits;
  out.dwBytesPerLine = uint32_t(row);
  out.dwLines = uint32_t(height);
  return 0;
}

int32_t paletteOf(ZelBmpHandle* h, IC_PALINFO& out) {
  std::memset(&out, 0, sizeof out);
  int32_t type = 0;
  uint32_t count = 0;
  RGBQUAD table[256] = {};
  int32_t r = ZelBmpGetImgType(h, &type);
  if (!r) r = ZelBmpGetColor(h, &count, table);
  if (r) return r;
  out.wImgType = uint16_t(type);
  out.wColors = uint16_t(std::min<uint32_t>(count, 0xFFFF));
  if (count <= 256)
    for (uint32_t i = 0; i < count; ++i) out.aEntry[i] = {table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue};
  return 0;
}

// What an operation reads of its source.
struct Source {
  int32_t type = 0, xDpi = 0, yDpi = 0, width = 0, height = 0, bitCount = 0;
  uint32_t colorCount = 0;
  RGBQUAD table[256] = {};
  char title[260] = {};
};

int32_t describe(ZelBmpHandle* h, Source& s, bool colours) {
  int32_t r = ZelBmpGetImgType(h, &s.type);
  if (!r) r = ZelBmpGetResolution(h, &s.xDpi, &s.yDpi);
  if (!r) r = ZelBmpGetRectSize(h, &s.width, &s.height);
  if (!r) r = ZelBmpGetImgTitle(h, s.title);
  if (!r && colours) r = ZelBmpGetBpp(h, &s.bitCount);
  if (!r && colours) r = ZelBmpGetColor(h, &s.colorCount, s.table);
  return r;
}

// The new handle of an operation.
struct Target {
  int32_t type = -1;  // an image-type conversion's target; -1 keeps the source's
  uint32_t width = 0, height = 0;  // 0: the source's (or the rectangle's)
  bool swap = false;               // quarter turns: sizes and resolutions swapped
  const Area* rect = nullptr;      // the source area read
  uint32_t colorCount = 0;         // a caller's colour table for the new handle
  const RGBQUAD* table = nullptr;
  bool flush = false;
};

int32_t intoNew(ZelBmpHandle* source, ZelBmpHandle** out, const Target& t, const Step& step,
                IcProgressProc progress) {
  int32_t r = 0;
  if (out) *out = nullptr;
  const ZelRetouchProcs* p = bound(r);
  if (!p) return r;
  if (!out) return ZEL_BMP_NO_HANDLE;
  Source s;
  if ((r = describe(source, s, t.type < 0))) return r;
  int32_t width = t.width ? int32_t(t.width) : t.rect ? int32_t(t.rect->width) : s.width;
  int32_t height = t.height ? int32_t(t.height) : t.rect ? int32_t(t.rect->height) : s.height;
  int32_t xDpi = s.xDpi, yDpi = s.yDpi;
  if (t.swap) {
    std::swap(width, height);
    std::swap(xDpi, yDpi);
  }
  ZelBmpHandle* made = nullptr;
  r = t.type >= 0 ? ZelBmpCreateHandleEx(&made, s.title, t.type, width, height, xDpi, yDpi, 0, nullptr)
                  : ZelBmpCreateHandle(&made, s.title, s.type, width, height, s.bitCount, s.colorCount, s.table, xDpi,
                                       yDpi, 0, nullptr);
  if (r) return r;
  if (t.table) r = ZelBmpSetColor(made, t.colorCount, t.table);
  if (!r) {
    View sourceView(source), madeView(made);
    IC_MEMINFO from{}, to{};
    IC_PALINFO palette;
    if (!(r = sourceView.map()) && !(r = madeView.map()) && !(r = areaOf(source, t.rect, from)) &&
        !(r = areaOf(made, nullptr, to)) && !(r = paletteOf(source, palette)))
      r = step(*p, from, to, palette, progress);
    if (!r && t.flush) ZelBmpMapFlush(made);
  }
  if (r) {
    ZelBmpDeleteHandle(made);
    return r;
  }
  *out = made;
  return 0;
}

int32_t convert(ZelBmpHandle* source, ZelBmpHandle** out, const Conversion& c, IcProgressProc progress) {
  Target t;
  t.type = c.target;
  return intoNew(source, out, t, c.step, progress);
}

int32_t keep(ZelBmpHandle* source, ZelBmpHandle** out, const Step& step, IcProgressProc progress) {
  return intoNew(source, out, Target{}, step, progress);
}

int32_t inPlace(ZelBmpHandle* h, const InPlace& apply, IcProgressProc progress) {
  int32_t r = 0;
  const ZelRetouchProcs* p = bound(r);
  if (!p) return r;
  View view(h);
  IC_MEMINFO area{};
  if ((r = view.map()) || (r = areaOf(h, nullptr, area))) return r;
  return apply(*p, area, progress);
}

}  // namespace
}  // namespace zel::ic

using zel::ic::Area;
using zel::ic::areaOf;
using zel::ic::bound;
using zel::ic::clip;
using zel::ic::colour;
using zel::ic::Conversion;
using zel::ic::convert;
using zel::ic::describe;
using zel::ic::inPlace;
using zel::ic::InPlace;
using zel::ic::intoNew;
using zel::ic::keep;
using zel::ic::kInvertLevels;
using zel::ic::median;
using zel::ic::mtf;
using zel::ic::paletteOf;
using zel::ic::quarterTurn;
using zel::ic::resample;
using zel::ic::rotate;
using zel::ic::skew;
using zel::ic::Source;
using zel::ic::Target;
using zel::ic::Thumb;
using zel::ic::thumb;
using zel::ic::to16Gray;
using zel::ic::to16MRGB;
using zel::ic::to16RGB;
using zel::ic::to256Gray;
using zel::ic::to256GrayFromBW;
using zel::ic::to256RGB;
using zel::ic::to8RGB;
using zel::ic::to8RGBDiffusion;
using zel::ic::to8RGBDither;
using zel::ic::toBW;
using zel::ic::toBWDiffusion;
using zel::ic::toBWDither;
using zel::ic::toGray;
using zel::ic::tone;
using zel::ic::View;

NV_ENTRY int32_t ZelILibSetIC_MEMINFOFromBmpHandle(ZelBmpHandle* handle, IC_MEMINFO* out) {
  if (!out) return ZEL_BMP_NO_HANDLE;
  return plat::guardedEntry(ZEL_BMP_NO_HANDLE, [&] { return areaOf(handle, nullptr, *out); });
}

NV_ENTRY int32_t ZelILibSetIC_PALINFOFromBmpHandle(ZelBmpHandle* handle, IC_PALINFO* out) {
  if (!out) return ZEL_BMP_NO_HANDLE;
  return plat::guardedEntry(ZEL_BMP_NO_HANDLE, [&] { return paletteOf(handle, *out); });
}

NV_ENTRY int32_t ZelILibGetBppAndColorByImgType(int32_t imgType, int32_t* bitCount, uint32_t* colorCount,
                                                RGBQUAD* table) {
  int32_t bits = bitCount ? *bitCount : 0;
  uint32_t count = 0;
  RGBQUAD colours[256] = {};
  int32_t r = zel::imgTypeColours(imgType, bits, count, colours);
  if (r) return r;
  if (bitCount) *bitCount = bits;
  if (colorCount) *colorCount = count;
  if (table) std::memcpy(table, colours, 4 * size_t(count));
  return 0;
}

NV_ENTRY int32_t ZelILSetBmpHandleFromIC_MEMINFO(ZelBmpHandle* handle, const IC_MEMINFO* area) {
  if (!area) return ZEL_BMP_BAD_FORMAT;
  return plat::guardedEntry(ZEL_BMP_NO_MEMORY, [&] {
    int32_t r = ZelBmpSetRectSize(handle, int32_t(area->dwWidth), int32_t(area->dwLines));
    if (!r) r = ZelBmpSetImgType(handle, area->wImgType);
    uint64_t bytes = uint64_t(area->dwBytesPerLine) * area->dwLines;
    if (!r) r = bytes > UINT32_MAX ? ZEL_BMP_BAD_FORMAT : ZelBmpSetBitmapMemory(handle, uint32_t(bytes), area->lpBits);
    return r;
  });
}

// Every conversion takes (source, out new handle, its arguments, progress).
#define ZEL_CONVERSION(name, ...) \
  NV_ENTRY int32_t name(ZelBmpHandle* source, ZelBmpHandle** out __VA_OPT__(, ) __VA_ARGS__, IcProgressProc progress)

ZEL_CONVERSION(ZelILibImgTypeConvertToBW, int32_t level, int32_t scale) {
  return plat::guardedEntry(ZEL_ILIB_TO_BW, [&] { return convert(source, out, toBW(level, scale), progress); });
}
ZEL_CONVERSION(ZelILibImgTypeConvertToBWDith, int32_t kind) {
  return plat::guardedEntry(ZEL_ILIB_TO_BW_DITHER, [&] { return convert(source, out, toBWDither(kind), progress); });
}
ZEL_CONVERSION(ZelILibImgTypeConvertToBWErrDith, int16_t random) {
  return plat::guardedEntry(ZEL_ILIB_TO_BW_DIFFUSION,
                            [&] { return convert(source, out, toBWDiffusion(random), progress); });
}
ZEL_CONVERSION(ZelILibImgTypeConvertTo16Gray) {
  return plat::guardedEntry(ZEL_ILIB_TO_GRAY16, [&] { return convert(source, out, to16Gray(), progress); });
}
ZEL_CONVERSION(ZelILibImgTypeConvertTo256Gray, uint32_t channel) {
  return plat::guardedEntry(ZEL_ILIB_TO_GRAY256, [&] { return convert(source, out, to256Gray(channel), progress); });
}
ZEL_CONVERSION(ZelILibImgTypeConvertTo256GrayFromBW, uint32_t window) {
  return plat::guardedEntry(ZEL_ILIB_TO_GRAY256,
                            [&] { return convert(source, out, to256GrayFromBW(window), progress); });
}
ZEL_CONVERSION(ZelILibImgTypeConvertToGray) {
  return plat::guardedEntry(ZEL_ILIB_TO_GRAY256, [&] { return convert(source, out, toGray(), progress); });
}
ZEL_CONVERSION(ZelILibImgTypeConvertTo8RGB, int32_t level, int32_t scale) {
  return plat::guardedEntry(ZEL_ILIB_TO_RGB8, [&] { return convert(source, out, to8RGB(level, scale), progress); });
}
ZEL_CONVERSION(ZelILibImgTypeConvertTo8RGBDith, int32_t kind) {
  return plat::guardedEntry(ZEL_ILIB_TO_RGB8_DITHER,
                            [&] { return convert(source, out, to8RGBDither(kind), progress); });
}
ZEL_CONVERSION(ZelILibImgTypeConvertTo8RGBErrDith, int16_t random) {
  return plat::guardedEntry(ZEL_ILIB_TO_RGB8_DIFFUSION,
                            [&] { return convert(source, out, to8RGBDiffusion(random), progress); });
}
ZEL_CONVERSION(ZelILibImgTypeConvertTo16RGB) {
  return plat::guardedEntry(ZEL_ILIB_TO_RGB16, [&] { return convert(source, out, to16RGB(), progress); });
}
ZEL_CONVERSION(ZelILibImgTypeConvertTo256RGB) {
  return plat::guardedEntry(ZEL_ILIB_TO_RGB256, [&] { return convert(source, out, to256RGB(), progress); });
}
ZEL_CONVERSION(ZelILibImgTypeConvertTo256RGBEx, uint32_t colorCount, const RGBQUAD* table) {
  return plat::guardedEntry(ZEL_ILIB_TO_RGB256, [&] {
    Conversion c = to256RGB();
    Target t;
    t.type = c.target;
    t.colorCount = colorCount;
    t.table = table;
    return intoNew(source, out, t, c.step, progress);
  });
}
ZEL_CONVERSION(ZelILibImgTypeConvertTo16MRGB) {
  return plat::guardedEntry(ZEL_ILIB_TO_RGB16M, [&] {
    Conversion c = to16MRGB();
    Target t;
    t.type = c.target;
    t.flush = true;
    return intoNew(source, out, t, c.step, progress);
  });
}
#undef ZEL_CONVERSION

NV_ENTRY int32_t ZelILibResolutionConvert(ZelBmpHandle* source, ZelBmpHandle** out, int32_t mode, uint32_t width,
                                          uint32_t height, IcProgressProc progress) {
  return plat::guardedEntry(ZEL_ILIB_RESAMPLE, [&] {
    Target t;
    t.width = width;
    t.height = height;
    return intoNew(source, out, t, resample(mode, ZEL_ILIB_RESAMPLE), progress);
  });
}

NV_ENTRY int32_t ZelILibGetSpecificationArea(ZelBmpHandle* source, ZelBmpHandle** out, uint32_t x, uint32_t y,
                                             uint32_t width, uint32_t height, IcProgressProc progress) {
  return plat::guardedEntry(ZEL_ILIB_COPY_AREA, [&] {
    if (out) *out = nullptr;
    int32_t w = 0, h = 0;
    if (int32_t r = ZelBmpGetRectSize(source, &w, &h)) return r;
    // A rectangle reaching outside the image is cut to it; nothing left of
    // it is refused.
    Area area;
    if (!clip(x, y, int64_t(x) + width, int64_t(y) + height, uint32_t(w), uint32_t(h), area))
      return ZEL_ILIB_COPY_AREA;
    Target t;
    t.rect = &area;
    return intoNew(source, out, t, resample(0, ZEL_ILIB_COPY_AREA), progress);
  });
}

NV_ENTRY int32_t ZelILibGammaCorrection(ZelBmpHandle* handle, const IC_FRACTION* level1, const IC_FRACTION* level2,
                                        const IC_FRACTION* level3, const IC_FRACTION* level4,
                                        const IC_FRACTION* level5, IcProgressProc progress) {
  return plat::guardedEntry(ZEL_ILIB_TONE, [&] {
    int32_t r = 0;
    const ZelRetouchProcs* p = bound(r);
    if (!p) return r;
    const IC_FRACTION* const levels[5] = {level1, level2, level3, level4, level5};
    InPlace apply;
    if ((r = tone(*p, levels, false, apply))) return r;
    return inPlace(handle, apply, progress);
  });
}

NV_ENTRY int32_t ZelILibInvert(ZelBmpHandle* handle, IcProgressProc progress) {
  return plat::guardedEntry(ZEL_ILIB_TONE, [&] {
    int32_t r = 0;
    const ZelRetouchProcs* p = bound(r);
    if (!p) return r;
    InPlace apply;
    if ((r = tone(*p, kInvertLevels, true, apply))) return r;
    return inPlace(handle, apply, progress);
  });
}

NV_ENTRY int32_t ZelILibColorCorrection(ZelBmpHandle* handle, const IC_FRACTION* level1, const IC_FRACTION* level2,
                                        const IC_FRACTION* level3, IcProgressProc progress) {
  return plat::guardedEntry(ZEL_ILIB_COLOUR, [&] {
    int32_t r = 0;
    const ZelRetouchProcs* p = bound(r);
    if (!p) return r;
    const IC_FRACTION* const levels[3] = {level1, level2, level3};
    InPlace apply;
    if ((r = colour(*p, levels, apply))) return r;
    return inPlace(handle, apply, progress);
  });
}

NV_ENTRY int32_t ZelILibMTFCorrection(ZelBmpHandle* source, ZelBmpHandle** out, int16_t mode, uint32_t strength,
                                      IcProgressProc progress) {
  return plat::guardedEntry(ZEL_ILIB_MTF, [&] { return keep(source, out, mtf(mode, strength), progress); });
}

NV_ENTRY int32_t ZelILibMedianFiltering(ZelBmpHandle* source, ZelBmpHandle** out, uint32_t parameter,
                                        IcProgressProc progress) {
  return plat::guardedEntry(ZEL_ILIB_MEDIAN, [&] { return keep(source, out, median(parameter), progress); });
}

NV_ENTRY int32_t ZelILibRotationBySimpleAngle(ZelBmpHandle* source, ZelBmpHandle** out, uint32_t turn,
                                              IcProgressProc progress) {
  return plat::guardedEntry(ZEL_ILIB_QUARTER_TURN, [&] {
    Target t;
    t.swap = turn == 1 || turn == 3;
    return intoNew(source, out, t, quarterTurn(turn), progress);
  });
}

NV_ENTRY int32_t ZelILibDetectionSlantAngle(ZelBmpHandle* handle, double* angle, IcProgressProc progress) {
  if (angle) *angle = 0;
  return plat::guardedEntry(ZEL_ILIB_SKEW, [&] {
    int32_t r = 0;
    const ZelRetouchProcs* p = bound(r);
    if (!p) return r;
    View view(handle);
    IC_MEMINFO area{};
    IC_PALINFO palette;
    if ((r = view.map()) || (r = areaOf(handle, nullptr, area)) || (r = paletteOf(handle, palette))) return r;
    double measured = 0;
    if ((r = skew(*p, area, palette, measured, progress))) return r;
    if (angle) *angle = measured;
    return 0;
  });
}

NV_ENTRY int32_t ZelILibRotationByAngle(ZelBmpHandle* source, ZelBmpHandle** out, double angle,
                                        IcProgressProc progress) {
  return plat::guardedEntry(ZEL_ILIB_ROTATE, [&] { return keep(source, out, rotate(angle), progress); });
}

NV_ENTRY int32_t ZelILibCreateThumbBmpHandle(ZelBmpHandle* source, ZelBmpHandle** out, uint32_t maxWidth,
                                             uint32_t maxHeight, IcProgressProc progress) {
  return plat::guardedEntry(ZEL_ILIB_THUMB, [&] {
    int32_t r = 0;
    if (out) *out = nullptr;
    const ZelRetouchProcs* p = bound(r);
    if (!p) return r;
    if (!out) return ZEL_BMP_NO_HANDLE;
    Source s;
    if ((r = describe(source, s, true))) return r;
    // The longer side fills its box; the other follows the proportions.
    uint32_t width = maxWidth, height = maxHeight;
    if (s.width > s.height)
      height = uint32_t(double(maxWidth) / s.width * s.height);
    else
      width = uint32_t(double(maxHeight) / s.height * s.width);
    width = std::max(width, 1u);
    height = std::max(height, 1u);
    View view(source);
    IC_MEMINFO area{};
    if ((r = view.map()) || (r = areaOf(source, nullptr, area))) return r;
    Thumb t;
    if ((r = thumb(*p, area, width, height, t, progress))) return r;
    if (t.area.wImgType != s.type) {
      if ((r = zel::imgTypeColours(t.area.wImgType, s.bitCount, s.colorCount, s.table))) return r;
    }
    return ZelBmpCreateHandle(out, "", t.area.wImgType, int32_t(width), int32_t(height), s.bitCount, s.colorCount,
                              s.table, s.xDpi, s.yDpi, uint32_t(t.bits.size()), t.bits.data());
  });
}
