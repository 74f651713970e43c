// Thumbnails: a page reduced through the resolution kernels, black-and-white
// pages reduced both ways becoming grey and eight-colour ones full colour.
// Far reductions (more than six times both ways) go through an intermediate
// of six times the thumbnail's size, sampled first, then weighed.
#include <retouch/ic_functions.h>

#include "pixels.h"
#include "resolution/kernels.h"

namespace {

using retouch::areaFits;
using retouch::isImageType;

constexpr uint32_t kStage = 6;

enum class Case { Far, Reduction, Other };

Case caseOf(const IC_MEMINFO& s, const IC_MEMINFO& d) {
  if (s.dwWidth > uint64_t(kStage) * d.dwWidth && s.dwHeight > uint64_t(kStage) * d.dwHeight) return Case::Far;
  if (s.dwWidth > d.dwWidth && s.dwHeight > d.dwHeight) return Case::Reduction;
  return Case::Other;
}

void needed(IC_MEMINFO& w, const IC_MEMINFO& s, uint16_t type, uint32_t width, uint32_t height) {
  w.wImgType = type;
  w.wBGROrder = s.wBGROrder;
  w.wBottomUp = s.wBottomUp;
  w.dwX = w.dwY = 0;
  w.dwWidth = width;
  w.dwHeight = height;
  w.dwBytesPerLine = icCalculateBytesOf1Line(type, width);
  w.dwLines = height;
}
void notNeeded(IC_MEMINFO& w, const IC_MEMINFO& s) {
  uint8_t* bits = w.lpBits;
  w = IC_MEMINFO{};
  w.wImgType = s.wImgType;
  w.wBGROrder = s.wBGROrder;
  w.wBottomUp = s.wBottomUp;
  w.lpBits = bits;
}

// The fixed palette of a type, from the palette function.
IC_PALINFO fixedPalette(uint16_t type) {
  IC_PALINFO p{};
  p.wImgType = type;
  icGetColorPalette(&p);
  return p;
}

using Kernel = uint8_t (*)(const IC_MEMINFO*, const IC_MEMINFO*, IcProgressProc);
using Widen = uint8_t (*)(const IC_PALINFO*, const IC_MEMINFO*, IC_MEMINFO*, IcProgressProc);

// True when widening the BW work area would fill the whole grey one: a
// GRAY256 area of the same size, which the widening accepts.
bool widensWhole(const IC_MEMINFO& w1, const IC_MEMINFO& w2) {
  return w2.wImgType == IC_GRAY256 && w2.dwWidth == w1.dwWidth && w2.dwHeight == w1.dwHeight && areaFits(&w2);
}

// The grey levels the widening gives BW pixels 0 and 1, read from a pair of
// pixels widened.
bool widenedLevels(Widen widen, const IC_PALINFO& pal, int level[2]) {
  uint8_t bw = 0x40, grey[2] = {};
  IC_MEMINFO from{}, to{};
  from.wImgType = IC_BW;
  to.wImgType = IC_GRAY256;
  from.dwWidth = to.dwWidth = 2;
  from.dwHeight = to.dwHeight = from.dwLines = to.dwLines = 1;
  from.dwBytesPerLine = 1;
  to.dwBytesPerLine = 2;
  from.lpBits = &bw;
  to.lpBits = grey;
  if (widen(&pal, &from, &to, nullptr) != IC_OK) return false;
  level[0] = grey[0];
  level[1] = grey[1];
  return true;
}

// The staged roads of the two-level types: sampled down to work area 1,
// widened into work area 2, weighed into the thumbnail (far reduction);
// widened into work area 1, weighed into the thumbnail (reduction); or the
// type's own weighted kernel.  A BW page's far road weighs work area 1 as
// the greys it widens to, without widening it: work area 2 is not written.
uint8_t staged(Case c, const IC_MEMINFO* s, IC_MEMINFO* d, IC_MEMINFO* w1, IC_MEMINFO* w2, IcProgressProc progress,
               Kernel sample, Widen widen, Kernel weigh, Kernel own) {
  if (c == Case::Far) {
    if (uint8_t rc = sample(s, w1, nullptr)) return rc;
    const IC_PALINFO pal = fixedPalette(w1->wImgType);
    int level[2];
    if (w1->wImgType == IC_BW && widensWhole(*w1, *w2) && widenedLevels(widen, pal, level))
      return retouch::resolution::weighBWAsGrey(level[0], level[1], w1, d, progress);
    if (uint8_t rc = widen(&pal, w1, w2, nullptr)) return rc;
    return weigh(w2, d, progress);
  }
  if (c == Case::Reduction) {
    const IC_PALINFO pal = fixedPalette(s->wImgType);
    if (uint8_t rc = widen(&pal, s, w1, nullptr)) return rc;
    return weigh(w1, d, progress);
  }
  return own(s, d, progress);
}

// The full-tone roads: sampled to the intermediate first when far, then weighed.
uint8_t twoStep(Case c, const IC_MEMINFO* s, IC_MEMINFO* d, IC_MEMINFO* w1, IcProgressProc progress, Kernel sample,
                Kernel weigh) {
  if (c == Case::Far) {
    if (uint8_t rc = sample(s, w1, nullptr)) return rc;
    return weigh(w1, d, progress);
  }
  return weigh(s, d, progress);
}

bool fits(const IC_MEMINFO* a) { return a == nullptr || a->dwWidth == 0 || areaFits(a); }

}  // namespace

NV_ENTRY uint8_t icCalculateThumbnailMemorySize(const IC_MEMINFO* s, IC_MEMINFO* d, IC_MEMINFO* w1, IC_MEMINFO* w2) {
  return plat::guardedEntry<uint8_t>(IC_REFUSED, [&]() -> uint8_t {
    const Case c = caseOf(*s, *d);
    const uint32_t farW = kStage * d->dwWidth, farH = kStage * d->dwHeight;
    uint16_t type = s->wImgType;
    uint8_t result = 0;
    notNeeded(*w1, *s);
    notNeeded(*w2, *s);
    switch (s->wImgType) {
      case IC_BW:
      case IC_RGB8: {
        const bool bw = s->wImgType == IC_BW;
        const uint16_t wide = bw ? IC_GRAY256 : IC_RGB16M;
        if (c == Case::Far) {
          type = wide;
          needed(*w1, *s, s->wImgType, farW, farH);
          needed(*w2, *s, wide, farW, farH);
          result = 3;
        } else if (c == Case::Reduction) {
          type = wide;
          needed(*w1, *s, wide, s->dwWidth, s->dwHeight);
          result = 1;
        }
        break;
      }
      case IC_GRAY256:
      case IC_RGB16M:
        if (c == Case::Far) {
          needed(*w1, *s, s->wImgType, farW, farH);
          result = 1;
        }
        break;
      default: break;
    }
    d->wImgType = type;
    d->wBGROrder = s->wBGROrder;
    d->wBottomUp = s->wBottomUp;
    d->dwBytesPerLine = icCalculateBytesOf1Line(type, d->dwX + d->dwWidth);
    d->dwLines = d->dwY + d->dwHeight;
    return result;
  });
}

NV_ENTRY uint8_t icCreateThubmnailImage(const IC_MEMINFO* s, IC_MEMINFO* d, IC_MEMINFO* w1, IC_MEMINFO* w2,
                                        IcProgressProc progress) {
  return plat::guardedEntry<uint8_t>(IC_REFUSED, [&]() -> uint8_t {
    if (s == nullptr || d == nullptr || w1 == nullptr || w2 == nullptr || !isImageType(s->wImgType)) return IC_REFUSED;
    if (!areaFits(s) || !areaFits(d) || !fits(w1) || !fits(w2)) return IC_REFUSED;
    const Case c = caseOf(*s, *d);
    switch (s->wImgType) {
      case IC_BW:
        return staged(c, s, d, w1, w2, progress, icResolutionConvertBWMode0, icImageTypeConvertToGrayscale,
                      icResolutionConvert256GrayMode1, icResolutionConvertBWMode1);
      case IC_RGB8:
        return staged(c, s, d, w1, w2, progress, icResolutionConvert8RGBMode0, icImageTypeConvertTo16MRGB,
                      icResolutionConvert16MRGBMode1, icResolutionConvert8RGBMode1);
      case IC_GRAY256:
        return twoStep(c, s, d, w1, progress, icResolutionConvert256GrayMode0, icResolutionConvert256GrayMode1);
      case IC_RGB16M:
        return twoStep(c, s, d, w1, progress, icResolutionConvert16MRGBMode0, icResolutionConvert16MRGBMode1);
      case IC_GRAY16: return icResolutionConvert16Gray(s, d, progress);
      case IC_RGB16: return icResolutionConvert16RGB(s, d, progress);
      default: return icResolutionConvert256RGB(s, d, progress);
    }
  });
}
