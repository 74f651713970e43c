// Rotation of an area about its centre by any angle, sampling the nearest
// source pixel (by truncation) for every destination pixel.
#include <retouch/ic_functions.h>

#include <cmath>

#include "movers.h"

namespace {

using retouch::areaFits;
using retouch::isImageType;
using retouch::Lines;
using retouch::linesOf;
using retouch::Progress;
using retouch::withMover;

// Works backwards from destination to source: each destination pixel looks up the one source pixel
// it shows, so the turned picture has no holes. Destination pixels whose source falls outside the
// area are not written and keep what they held.
template <class Mover>
void rotate(const Mover& mv, double angle, const IC_MEMINFO& s, IC_MEMINFO& d, IcProgressProc progress) {
  // Degrees to radians by the ten-decimal pi, as pages have always been turned.
  const double a = angle * 0.017453292519444445;
  const float sn = static_cast<float>(std::sin(a)), cs = static_cast<float>(std::cos(a));
  const int64_t Ws = s.dwWidth, Hs = s.dwHeight, Wd = d.dwWidth, Hd = d.dwHeight;
  const int64_t cxs = Ws / 2, cys = Hs / 2, cxd = Wd / 2, cyd = Hd / 2;
  const Lines sl = linesOf(s), dl = linesOf(d);
  const uint64_t sx0 = s.dwX, dx0 = d.dwX;
  Progress prog(progress, d.dwHeight);
  for (int64_t t = 0; t < Hd; ++t) {
    // Counted upwards from the centre, so a positive angle turns clockwise. At 90 degrees the
    // pixel one above the centre (dx 0, dy 1) gets source offset -1 across and 0 down: the left
    // side goes to the top.
    const int64_t dy = cyd - t;
    const float p = static_cast<float>(static_cast<double>(dy) * sn);
    const double q = static_cast<double>(dy) * cs;
    uint8_t* dst = dl[static_cast<uint32_t>(t)];
    for (int64_t i = 0; i < Wd; ++i) {
      const double dx = static_cast<double>(i - cxd);
      // The cast truncates the offset towards zero before the centre is added: -0.7 gives cxs, not
      // cxs - 1.
      const int64_t sx = cxs + static_cast<int64_t>(dx * cs - p);
      const int64_t sy = cys - static_cast<int64_t>(dx * sn + q);
      if (sx >= 0 && sx < Ws && sy >= 0 && sy < Hs)
        mv.move(sl[static_cast<uint32_t>(sy)], sx0 + uint64_t(sx), dst, dx0 + uint64_t(i));
    }
    prog.lineDone(static_cast<uint32_t>(t));
  }
}

}  // namespace

NV_ENTRY uint8_t icRotationBySpecificationAngle(double angle, const IC_MEMINFO* s, IC_MEMINFO* d,
                                                IcProgressProc progress) {
  return plat::guardedEntry<uint8_t>(IC_REFUSED, [&]() -> uint8_t {
    if (s == nullptr || d == nullptr || s->wImgType != d->wImgType || !isImageType(s->wImgType)) return IC_REFUSED;
    // A NaN or infinite angle would make the casts to int64_t in rotate() undefined.
    if (!std::isfinite(angle) || !areaFits(s) || !areaFits(d)) return IC_REFUSED;
    withMover(*s, *d, [&](const auto& mv) { rotate(mv, angle, *s, *d, progress); });
    return IC_OK;
  });
}
