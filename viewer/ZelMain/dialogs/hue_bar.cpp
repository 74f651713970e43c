// The hue strip of the hue and chroma dialog.
#include "hue_bar.h"

#include <plat/gfx/surface.h>
#include <plat/ui/surface_view.h>
#include <retouch/ic_types.h>
#include <zelcmn/correction.h>
#include <zelcmn/page_bitmap.h>

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "dib_paint.h"

namespace zelmain {

namespace hue_bar {

// One column stands for one degree of hue. A row of 360 * 3 = 1080 bytes is already a multiple of
// four, so the DIB rows need no padding; another width could need a rounded stride in stripDib.
constexpr int kWidth = 360, kHeight = 10;

// The saturated colour of a hue in degrees, as blue, green, red.
void hueColour(int degrees, uint8_t* bgr) {
  // h is the position in sixths of the circle and x the ramp of the one channel that is neither
  // full nor zero. For 90 degrees h is 1.5 and x is 0.5, so case 1 gives red 0.5 and green 1,
  // stored as the bytes 0, 255, 128.
  const double h = std::fmod(degrees, 360) / 60.0;
  const double x = 1 - std::fabs(std::fmod(h, 2) - 1);
  double r = 0, g = 0, b = 0;
  switch (int(h)) {
    case 0: r = 1, g = x; break;
    case 1: r = x, g = 1; break;
    case 2: g = 1, b = x; break;
    case 3: g = x, b = 1; break;
    case 4: r = x, b = 1; break;
    default: r = 1, b = x; break;
  }
  bgr[0] = uint8_t(std::lround(b * 255)), bgr[1] = uint8_t(std::lround(g * 255)), bgr[2] = uint8_t(std::lround(r * 255));
}

// The strip as a packed DIB: header, then bottom-up rows.
std::vector<uint8_t> stripDib() {
  const int stride = kWidth * 3;
  std::vector<uint8_t> dib(sizeof(BITMAPINFOHEADER) + size_t(stride) * kHeight);
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = kWidth;
  h.biHeight = kHeight;
  h.biPlanes = 1;
  h.biBitCount = 24;
  h.biSizeImage = uint32_t(stride * kHeight);
  std::memcpy(dib.data(), &h, sizeof h);
  uint8_t* bits = dib.data() + sizeof h;
  // Only the first stored row is computed and the others are copies of it, so the bottom-up row
  // order makes no difference to the picture.
  for (int x = 0; x < kWidth; ++x) hueColour((x + 180) % 360, bits + x * 3);
  for (int y = 1; y < kHeight; ++y) std::memcpy(bits + y * stride, bits, size_t(stride));
  return dib;
}

}  // namespace hue_bar

CZelHueBar::CZelHueBar(QWidget* parent) : QWidget(parent) {}

// The strip and its corrected copy are separate bitmaps owned by this control, so each one is
// deleted.
CZelHueBar::~CZelHueBar() {
  if (working_) ZelILDeleteBitmapHandle(working_);
  if (source_) ZelILDeleteBitmapHandle(source_);
}

void CZelHueBar::SetMaxima(int32_t hue, int32_t chroma, int32_t brightness) {
  maxima_[0] = hue, maxima_[1] = chroma, maxima_[2] = brightness;
  update();
}

void CZelHueBar::SetValues(int32_t hue, int32_t chroma, int32_t brightness) {
  values_[0] = hue, values_[1] = chroma, values_[2] = brightness;
  update();
}

void CZelHueBar::SetHue(int32_t v) {
  values_[0] = v;
  update();
}

void CZelHueBar::SetChroma(int32_t v) {
  values_[1] = v;
  update();
}

void CZelHueBar::SetBrightness(int32_t v) {
  values_[2] = v;
  update();
}

int CZelHueBar::Load(int resource) {
  if (resource != kHueStripResource) return 1;
  const std::vector<uint8_t> dib = hue_bar::stripDib();
  ZelBmpHandle* made = nullptr;
  if (ZelILCreateBitmapHandleIndirect(&made, reinterpret_cast<const BITMAPINFOHEADER*>(dib.data()),
                                      dib.data() + sizeof(BITMAPINFOHEADER)) != 0 ||
      !made)
    return 3;
  // The old strip is released only once the new one exists, so a failed load leaves the control
  // showing what it had.
  if (source_) ZelILDeleteBitmapHandle(source_);
  source_ = made;
  // The order is three values, then three maxima, the same as in ApplyIfChanged. Recording them
  // here keeps the next paint from repeating the correction made below.
  std::copy(values_, values_ + 3, applied_);
  std::copy(maxima_, maxima_ + 3, applied_ + 3);
  Apply();
  update();
  return 0;
}

// The correction works on the bitmap it is given, so each run starts from a fresh copy of the
// source; correcting the working copy again would pile one correction on another.
bool CZelHueBar::Apply() {
  if (working_) ZelILDeleteBitmapHandle(working_);
  working_ = nullptr;
  if (!source_ || ZelILReplicateBitmapHandle(source_, &working_) != 0) {
    working_ = nullptr;
    return false;
  }
  const IC_FRACTION hue{values_[0], maxima_[0]}, chroma{values_[1], maxima_[1]}, brightness{values_[2], maxima_[2]};
  return ZelILibColorCorrection(working_, &hue, &chroma, &brightness, nullptr) == 0;
}

// The setters only store numbers and ask for a repaint. The comparison here lets several of them
// in a row cost a single correction, and a repaint without changes cost none.
void CZelHueBar::ApplyIfChanged() {
  const int32_t now[6] = {values_[0], values_[1], values_[2], maxima_[0], maxima_[1], maxima_[2]};
  if (std::equal(now, now + 6, applied_)) return;
  std::copy(now, now + 6, applied_);
  Apply();
}

plat::gfx::Surface CZelHueBar::Picture() const {
  const_cast<CZelHueBar*>(this)->ApplyIfChanged();
  namespace gfx = plat::gfx;
  // A control without any extent still asks for a surface of 1 x 1, never of zero size.
  gfx::Surface s = gfx::Surface::create(std::max(width(), 1), std::max(height(), 1), gfx::PixelFormat::Bgr24);
  if (!s.valid()) return s;
  s.fill(gfx::Rgb{255, 255, 255});
  BITMAPINFOHEADER* info = nullptr;
  uint8_t* bits = nullptr;
  if (working_) {
    ZelILBitmapMapView(working_);
    if (ZelILGetBitmapInfo(working_, &info, &bits) == 0 && info && bits) {
      // A DIB's height is negative when its rows run top-down, so the extent is taken without the
      // sign.
      const RECT source{0, 0, info->biWidth, std::abs(info->biHeight)};
      const RECT whole{0, 0, s.width(), s.height()};
      paintDib(s, whole, info, bits, source, whole);
    }
  }
  return s;
}

void CZelHueBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const plat::gfx::Surface s = Picture();
  if (s.valid()) p.drawImage(0, 0, plat::ui::toImage(s));
}

}  // namespace zelmain
