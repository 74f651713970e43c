// Skew detection: the page is brought to black and white, scaled to a
// 2000-pixel-wide picture unless it is large both ways, reduced to 500
// pixels across, and the staircase of its long, nearly horizontal strokes
// of ink is measured.
#include <retouch/ic_functions.h>

#include <cmath>

#include "pixels.h"
#include "resolution/kernels.h"

namespace {

using retouch::areaFits;
using retouch::BitWriter;
using retouch::getBit;
using retouch::Lines;
using retouch::linesOf;
using retouch::Progress;
using retouch::truncInto;

constexpr uint32_t kLargePage = 2000;  // both ways larger: no scaling step
constexpr uint32_t kAnalysedWidth = 500;

void bwWorkArea(IC_MEMINFO& w, uint32_t width, uint32_t height) {
  w.wImgType = IC_BW;
  w.wBGROrder = 0;
  w.wBottomUp = 0;
  w.dwX = w.dwY = 0;
  w.dwWidth = width;
  w.dwHeight = height;
  w.dwBytesPerLine = icCalculateBytesOf1Line(IC_BW, width);
  w.dwLines = height;
}
void unusedWorkArea(IC_MEMINFO& w, uint16_t pageType) {
  uint8_t* bits = w.lpBits;
  w = IC_MEMINFO{};
  w.wImgType = pageType;
  w.lpBits = bits;
}
// The height of the page scaled to a width, rounded half up.
uint32_t scaledHeight(uint32_t width, const IC_MEMINFO& page) {
  if (page.dwWidth == 0) return 0;
  return static_cast<uint32_t>(truncInto(double(width) / page.dwWidth * page.dwHeight + 0.5, 0, UINT32_MAX));
}
bool largePage(const IC_MEMINFO& p) { return p.dwWidth > kLargePage && p.dwHeight > kLargePage; }

// True when n pixels from x on are all white (1).
bool allWhite(const uint8_t* line, uint64_t x, uint64_t n) {
  while (n) {
    const unsigned off = x & 7, take = static_cast<unsigned>(std::min<uint64_t>(8 - off, n));
    const uint8_t mask = static_cast<uint8_t>((0xFFu >> off) & ~(0xFFu >> (off + take)));
    if ((line[x >> 3] & mask) != mask) return false;
    x += take, n -= take;
  }
  return true;
}

// Reduces a black-and-white picture into a smaller one: a reduced pixel is
// black when any pixel of its block is black, so thin strokes survive.
bool reduce(const IC_MEMINFO& pic, IC_MEMINFO& out, IcProgressProc progress) {
  if (pic.wImgType != IC_BW || out.wImgType != IC_BW || !areaFits(&pic) || !areaFits(&out)) return false;
  const uint32_t Ws = pic.dwWidth, Hs = pic.dwHeight, Wr = out.dwWidth, Hr = out.dwHeight;
  if (!(Wr < Ws && Hr < Hs)) return false;
  const uint32_t qx = Ws / Wr, qy = Hs / Hr;
  const double fx = double(Ws) / Wr - qx, fy = double(Hs) / Hr - qy;
  const Lines pl = linesOf(pic), ol = linesOf(out);
  Progress prog(progress, Hr);
  double sy = 0.0;
  for (uint32_t g = 0, F = 0; g < Hr && F < Hs; ++g) {
    uint32_t M = qy;
    if (sy >= 1.0) ++M, sy -= 1.0;
    if (uint64_t(F) + M >= Hs) M = Hs - F;
    BitWriter w(ol[g], out.dwX);
    double sx = 0.0;
    for (uint32_t c = 0, K = 0; c < Wr && K < Ws; ++c) {
      uint32_t P = qx;
      if (sx >= 1.0) ++P, sx -= 1.0;
      if (uint64_t(K) + P >= Ws) P = Ws - K;
      bool white = true;
      for (uint32_t i = 0; i < M && white; ++i) white = allWhite(pl[F + i], uint64_t(pic.dwX) + K, P);
      w.put(white);
      K += P;
      sx += fx;
    }
    w.flush();
    F += M;
    prog.lineDone(g);
    sy += fy;
  }
  return true;
}

// The staircase measurement on the reduced picture.
class Staircase {
 public:
  explicit Staircase(const IC_MEMINFO& a)
      : a_(a),
        lines_(linesOf(a)),
        W_(a.dwWidth),
        H_(a.dwHeight),
        minRun_(std::max<int64_t>(5, static_cast<int64_t>(double(W_) * double(0.025f) + 0.5))),
        minRise_(std::max<int64_t>(2, static_cast<int64_t>(double(H_) * double(0.005f) + 0.5))) {}

  double angle() {
    if (a_.wImgType != IC_BW || a_.wBottomUp != 0 || H_ == 0 || !areaFits(&a_)) return 0.0;
    // The ink is the rarer value: black on a white page, white on a dark one.
    uint64_t ones = 0;
    for (uint32_t r = 0; r < H_; ++r)
      for (uint32_t c = 0; c < W_; ++c) ones += pixel(r, c);
    ink_ = uint64_t(W_) * H_ - ones > ones ? 1 : 0;

    for (uint32_t r = 0; r < H_; ++r) {
      for (int64_t c = 0; c < W_;) {
        if (pixel(r, c) != ink_) {
          ++c;
          continue;
        }
        const int64_t s = c;
        while (c < W_ && pixel(r, c) == ink_) ++c;
        const int64_t e = c - 1;
        if (s != 0 && e - s + 1 >= minRun_) traceStroke(r, s, e);
      }
      if ((start_ - leftCol_ > 0 && leftLine_ - line_ > 0) || (rightCol_ - end_ > 0 && rightLine_ - line_ > 0))
        return combine();
    }
    return 0.0;
  }

 private:
  unsigned pixel(uint32_t r, int64_t c) const { return getBit(lines_[r], uint64_t(a_.dwX) + uint64_t(c)); }

  void traceStroke(uint32_t r, int64_t s, int64_t e) {
    start_ = s, end_ = e, line_ = r;
    // Down and to the left: each step needs a run of ink in the next line
    // that ends at a non-ink pixel left of the last step.
    leftCol_ = s, leftLine_ = r;
    for (int64_t k = int64_t(r) + 1; k < H_ && leftCol_ > 1; ++k) {
      int64_t x = leftCol_ - 1, count = 0;
      while (x >= 1 && pixel(uint32_t(k), x) == ink_) ++count, --x;
      if (x < 1 || count < minRun_) break;
      leftCol_ = x, leftLine_ = k;
    }
    if (leftLine_ - r <= minRise_) leftCol_ = s, leftLine_ = r;
    // Down and to the right, the same way.
    rightCol_ = e, rightLine_ = r;
    for (int64_t k = int64_t(r) + 1; k < H_ && rightCol_ + 1 < W_; ++k) {
      int64_t x = rightCol_ + 1, count = 0;
      while (x < W_ && pixel(uint32_t(k), x) == ink_) ++count, ++x;
      if (x >= W_ || count < minRun_) break;
      rightCol_ = x, rightLine_ = k;
    }
    if (rightLine_ - r <= minRise_) rightCol_ = e, rightLine_ = r;
  }

  double combine() const {
    constexpr double kDegrees = 57.29577951471995;
    const int64_t dxL = start_ - leftCol_, dyL = leftLine_ - line_, dxR = rightCol_ - end_, dyR = rightLine_ - line_;
    double left = 0.0, right = 0.0;
    if (dxL > 0 && dyL > 0)
      left = dxL > dyL ? std::atan(double(dyL) / double(dxL)) * kDegrees
                       : -std::atan(double(dxL) / double(dyL)) * kDegrees;
    if (dxR > 0 && dyR > 0)
      right = dxR > dyR ? -std::atan(double(dyR) / double(dxR)) * kDegrees
                        : std::atan(double(dxR) / double(dyR)) * kDegrees;
    double a = left == 0.0 ? right : right == 0.0 ? left : std::fabs(left) < std::fabs(right) ? left : right;
    return a > 6.0 || a < -6.0 ? 0.0 : a;
  }

  const IC_MEMINFO& a_;
  const Lines lines_;
  const int64_t W_, H_, minRun_, minRise_;
  unsigned ink_ = 0;
  // The last stroke found and where its traces ended.
  int64_t start_ = 0, end_ = 0, line_ = 0, leftCol_ = 0, leftLine_ = 0, rightCol_ = 0, rightLine_ = 0;
};

}  // namespace

NV_ENTRY uint8_t icCalculateMemorySizeForDetectionSlantAngle(const IC_MEMINFO* page, IC_MEMINFO* first,
                                                             IC_MEMINFO* second, IC_MEMINFO* third) {
  return plat::guardedEntry<uint8_t>(IC_REFUSED, [&]() -> uint8_t {
    const uint16_t type = page->wImgType;
    const bool bw = type == IC_BW, large = largePage(*page);
    bwWorkArea(*first, kAnalysedWidth, scaledHeight(kAnalysedWidth, *page));
    if (large) unusedWorkArea(*second, type);
    else bwWorkArea(*second, kLargePage, scaledHeight(kLargePage, *page));
    if (bw) unusedWorkArea(*third, type);
    else bwWorkArea(*third, page->dwWidth, page->dwHeight);
    return bw ? (large ? 1 : 4) : (large ? 5 : 7);
  });
}

NV_ENTRY uint8_t icDetectionSlantAngle(double* angle, const IC_MEMINFO* page, const IC_PALINFO* palette,
                                       IC_MEMINFO* first, IC_MEMINFO* second, IC_MEMINFO* third,
                                       IcProgressProc progress) {
  return plat::guardedEntry<uint8_t>(IC_REFUSED, [&]() -> uint8_t {
    if (angle == nullptr || page == nullptr || first == nullptr || second == nullptr || third == nullptr)
      return IC_REFUSED;
    *angle = 0.0;
    const IC_MEMINFO* picture = page;
    if (page->wImgType != IC_BW) {
      if (uint8_t rc = icImageTypeConvertToBW(palette, page, third, nullptr)) return rc;
      picture = third;
    }
    if (!largePage(*page)) {
      if (!areaFits(second)) return IC_REFUSED;
      if (uint8_t rc = icResolutionConvertBWMode0(picture, second, nullptr)) return rc;
      picture = second;
    }
    if (!reduce(*picture, *first, progress)) return IC_REFUSED;
    *angle = Staircase(*first).angle();
    return IC_OK;
  });
}
