// Rotation of an area by a quarter turn either way or a half turn into a
// second area of the same type.
#include <retouch/ic_functions.h>

#include "movers.h"

namespace {

using retouch::areaFits;
using retouch::isImageType;
using retouch::Lines;
using retouch::linesOf;
using retouch::Progress;
using retouch::withMover;

// Source pixel (j, i) goes to destination column dcol(i, j), line dline(i, j).
template <class Mover>
void turn(const Mover& mv, unsigned kind, const IC_MEMINFO& s, IC_MEMINFO& d, IcProgressProc progress) {
  const Lines sl = linesOf(s), dl = linesOf(d);
  const uint32_t Ws = s.dwWidth, Hs = s.dwHeight, Wd = d.dwWidth, Hd = d.dwHeight;
  const bool half = kind == 2;
  const uint32_t n = half ? std::min(Hs, Hd) : std::min(Hs, Wd);
  const uint32_t m = half ? std::min(Ws, Wd) : std::min(Ws, Hd);
  const uint64_t sx = s.dwX, dx = d.dwX;
  Progress prog(progress, n);
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* src = sl[i];
    switch (kind) {
      case 1: {  // down the destination column Wd - 1 - i
        const uint64_t col = dx + Wd - 1 - i;
        uint8_t* dst = dl.top;
        for (uint32_t j = 0; j < m; ++j, dst += dl.step) mv.move(src, sx + j, dst, col);
        break;
      }
      case 2: {  // leftwards along destination line Hd - 1 - i
        uint8_t* dst = dl[Hd - 1 - i];
        const uint64_t right = dx + Wd - 1;
        for (uint32_t j = 0; j < m; ++j) mv.move(src, sx + j, dst, right - j);
        break;
      }
      default: {  // up the destination column i
        const uint64_t col = dx + i;
        uint8_t* dst = m ? dl[Hd - 1] : dl.top;
        for (uint32_t j = 0; j < m; ++j, dst -= dl.step) mv.move(src, sx + j, dst, col);
        break;
      }
    }
    prog.lineDone(i);
  }
}

}  // namespace

NV_ENTRY uint8_t icRotationBySimpleAngle(uint32_t kind, const IC_MEMINFO* s, IC_MEMINFO* d, IcProgressProc progress) {
  return plat::guardedEntry<uint8_t>(IC_REFUSED, [&]() -> uint8_t {
    if (s == nullptr || d == nullptr || s->wImgType != d->wImgType || !isImageType(s->wImgType)) return IC_REFUSED;
    const unsigned k = kind & 0xFFFF;
    if (k < 1 || k > 3 || !areaFits(s) || !areaFits(d)) return IC_REFUSED;
    withMover(*s, *d, [&](const auto& mv) { turn(mv, k, *s, *d, progress); });
    return IC_OK;
  });
}
